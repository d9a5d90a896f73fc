#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mosavo {

/// Reads a whole number as typed into a form field: optional white space, an optional "+" or
/// "-", one or more decimal digits, optional white space. Anything else, and numbers that do not
/// fit in 64 bits, give nothing.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

/// Reads a whole number from 0 to 2^64 - 1 in the same form ("-0" is 0). Anything else gives
/// nothing.
std::optional<std::uint64_t> parse_unsigned_whole_number(std::string_view text);

}  // namespace mosavo
