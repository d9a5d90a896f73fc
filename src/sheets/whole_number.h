#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mosavo {

/// Reads a whole number as typed into a form field: optional white space, an optional "+" or
/// "-", one or more decimal digits, optional white space. Anything else, and numbers that do not
/// fit in 64 bits, give nothing.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

}  // namespace mosavo
