#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mosavo {

/// Reads a decimal number that takes the whole text ("12", "7.5", "-3"), as the settings file and
/// the option table keep numbers with a fraction; nothing for anything else.
std::optional<double> read_decimal(std::string_view text);

/// Reads a whole number from 0 to 2^64 - 1 that takes the whole text, digits alone; nothing for
/// anything else.
std::optional<std::uint64_t> read_unsigned(std::string_view text);

/// The shortest decimal text that reads back as the same number.
std::string decimal_text(double number);

}  // namespace mosavo
