/*
 * Converts between numbers and text with std::from_chars and std::to_chars, which ignore the
 * locale; each reader accepts only text that is wholly the number.
 */
#include "core/number_text.h"

#include <charconv>

namespace mosavo {

std::optional<double> read_decimal(std::string_view text) {
    double number = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, number, std::chars_format::fixed);
    // Empty text, a blank, a leading "+", an exponent such as "1e5" (fixed format stops at the
    // "e") or an out-of-range value all give nothing.
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
}

std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    std::uint64_t number = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, number);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
}

std::string decimal_text(double number) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    // A failed conversion shows as "0" rather than as partial text.
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace mosavo
