#include "core/sheet_code.h"

#include <cctype>

namespace mosavo {

namespace {

// Larger numbers are no sheet or place of any run, and could overflow.
constexpr std::size_t kMostDigits = 9;

bool is_blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void skip_blanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_blank(text[at])) ++at;
}

// A whole number from 1 at `at`, which moves past it.
std::optional<int> read_number(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        if (at - start == kMostDigits) return std::nullopt;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == start || value < 1) return std::nullopt;
    return value;
}

}  // namespace

std::string sheet_code_text(SheetCode code) {
    if (code.sheet < 1 || code.place < 1) return {};
    return std::to_string(code.sheet) + "-" + std::to_string(code.place);
}

std::optional<SheetCode> parse_sheet_code(std::string_view text) {
    std::size_t at = 0;
    skip_blanks(text, at);
    const std::optional<int> sheet = read_number(text, at);
    if (!sheet) return std::nullopt;
    skip_blanks(text, at);
    // Hand-written codes come with whichever joint the writer is used to.
    if (at == text.size() || (text[at] != '-' && text[at] != '.' && text[at] != '/'))
        return std::nullopt;
    ++at;
    skip_blanks(text, at);
    const std::optional<int> place = read_number(text, at);
    if (!place) return std::nullopt;
    skip_blanks(text, at);
    if (at != text.size()) return std::nullopt;
    return SheetCode{*sheet, *place};
}

}  // namespace mosavo
