/*
 * Parses whole numbers typed into form fields. A shared helper trims white space, takes one
 * optional sign, checks that only decimal digits remain and reads them as an unsigned 64-bit
 * magnitude. The signed and unsigned readers then test that magnitude against their own ranges.
 */
#include "core/whole_number.h"

#include <charconv>

namespace mosavo {

namespace {
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The sign and the digits of a whole number as a form field holds it; the digits read as
// unsigned so that the most negative number still fits.
std::optional<std::uint64_t> read_magnitude(std::string_view text, bool& negative) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // Set before any early return, so the caller never keeps a stale sign.
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Catches a second sign or inner space, as in "+-5" or "1 2".
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A magnitude past 2^64 - 1 fails here as out of range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return magnitude;
}
}  // namespace

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
    bool negative = false;
    const std::optional<std::uint64_t> read = read_magnitude(text, negative);
    if (!read) return std::nullopt;
    const std::uint64_t magnitude = *read;
    constexpr std::uint64_t max_positive = INT64_MAX;
    if (!negative && magnitude > max_positive) return std::nullopt;
    // "-9223372036854775808" gives 2^63, one past max_positive: 0 - 2^63 wraps to 2^63, which
    // converts to INT64_MIN.
    if (negative && magnitude > max_positive + 1) return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

std::optional<std::uint64_t> parse_unsigned_whole_number(std::string_view text) {
    bool negative = false;
    const std::optional<std::uint64_t> magnitude = read_magnitude(text, negative);
    // "-0" passes, since its magnitude is 0.
    if (!magnitude || (negative && *magnitude != 0)) return std::nullopt;
    return magnitude;
}

}  // namespace mosavo
