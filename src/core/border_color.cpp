/*
 * Turns a border colour given by the user into RGB, either from a fixed table of names or from
 * three comma-separated numbers from 0 to 255. border_color_names lists the names from the same
 * table, so the names offered always match the names parse_border_color accepts.
 */
#include "core/border_color.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/whole_number.h"

namespace mosavo {

namespace {

constexpr std::array<std::pair<std::string_view, Rgb>, 8> kNamedColors{{
    {"red", {255, 0, 0}},
    {"blue", {0, 0, 255}},
    {"yellow", {255, 255, 0}},
    {"green", {0, 128, 0}},
    {"black", {0, 0, 0}},
    {"white", {255, 255, 255}},
    {"purple", {128, 0, 128}},
    {"brown", {165, 42, 42}},
}};

}  // namespace

std::optional<Rgb> parse_border_color(const std::string& text) {
    // Names match exactly, so "Red" is not found here and falls through to the number parsing.
    for (const auto& [name, rgb] : kNamedColors)
        if (text == name) return rgb;

    // Parentheses and spaces are dropped wherever they appear. For example, "(255, 0, 0)" becomes
    // "255,0,0", but "25 5,0,0" becomes "255,0,0" too.
    std::string stripped;
    for (char c : text)
        if (c != '(' && c != ')' && c != ' ') stripped += c;

    std::array<int, 3> parts{};
    std::size_t count = 0;
    std::string_view rest = stripped;
    while (true) {
        std::size_t comma = rest.find(',');
        std::string_view piece = rest.substr(0, comma);
        // Blanks are gone already; a piece with other white space inside is no number here.
        if (piece.find_first_of("\t\n\r\f\v") != std::string_view::npos) return std::nullopt;
        std::optional<std::int64_t> value = parse_whole_number(piece);
        // Checking the count before storing refuses a fourth number without writing past the
        // array.
        if (!value || *value < 0 || *value > 255 || count == parts.size()) return std::nullopt;
        parts[count++] = static_cast<int>(*value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Fewer than three numbers, such as "255,0", are refused.
    if (count != parts.size()) return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
               static_cast<std::uint8_t>(parts[2])};
}

std::span<const std::string_view> border_color_names() {
    // The list is built once, in the table's order.
    static constexpr auto names = [] {
        std::array<std::string_view, kNamedColors.size()> all{};
        for (std::size_t n = 0; n < all.size(); ++n) all[n] = kNamedColors[n].first;
        return all;
    }();
    return names;
}

}  // namespace mosavo
