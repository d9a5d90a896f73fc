/*
 * Reads header and footer texts that may use a fixed set of placeholders, and fills them in for
 * each sheet. read_heading runs walk over the text and gathers its plain runs and field names into
 * the pieces of a HeadingText. fill_heading hands those pieces to TextTemplate::shown_pieces with
 * value_of as the lookup, so an empty placeholder drops its surrounding text as it would in a
 * caption. heading_problem and the string form of fill_heading read the text anew on every call.
 */
#include "text/sheet_heading.h"

#include <string_view>

#include "core/translation.h"

namespace mosavo {

namespace {

// walk accepts exactly these names and value_of answers them, so a new placeholder needs an entry
// in both.
constexpr std::string_view kPlaceholders[] = {"folder", "path", "page", "date",
                                              "first",  "last", "count"};

bool known(std::string_view name) {
    for (std::string_view placeholder : kPlaceholders)
        if (name == placeholder) return true;
    return false;
}

std::string capture_day(const std::optional<CaptureTime>& time, const DateFormat& dates) {
    return time ? dates.format(*time) : std::string();
}

std::string value_of(std::string_view name, const SheetFacts& facts) {
    if (name == "folder") return facts.folder;
    if (name == "path") return facts.path;
    // Page and count always give digits, so they never make their neighbouring text disappear; a
    // sheet without a capture time gives empty {first} and {last}.
    if (name == "page") return std::to_string(facts.page);
    if (name == "date") return facts.dates.format(facts.today);
    if (name == "first") return capture_day(facts.first, facts.dates);
    if (name == "last") return capture_day(facts.last, facts.dates);
    if (name == "count") return std::to_string(facts.count);
    return {};
}

// Walks the text, handing each plain run of characters and each placeholder to the callbacks;
// stops with the problem at the first brace that is neither doubled nor a known placeholder.
template <typename Plain, typename Placeholder>
std::optional<std::string> walk(const std::string& text, Plain plain, Placeholder placeholder) {
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            plain(std::string_view(&text[i], 1));
            i += 2;
        } else if (c == '}') {
            return tr("Unmatched \"}\": write }} for a brace");
        } else if (c == '{') {
            // Only a "}" ends the name, so "{a{b}" gives the name "a{b", which then fails as
            // unknown.
            std::size_t close = text.find('}', i);
            if (close == std::string::npos) return tr("Unmatched \"{\": write {{ for a brace");
            std::string_view name(text.data() + i + 1, close - i - 1);
            // Reading stops at the first unknown name, so the problem names only that one.
            if (!known(name))
                return fill_in(tr("Unknown placeholder %s"), "{" + std::string(name) + "}");
            placeholder(name);
            i = close + 1;
        } else {
            std::size_t next = text.find_first_of("{}", i);
            if (next == std::string::npos) next = text.size();
            plain(std::string_view(text.data() + i, next - i));
            i = next;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read_heading(const std::string& text, HeadingText& heading) {
    heading.pieces.clear();
    std::optional<std::string> problem = walk(
        text,
        [&](std::string_view plain) {
            // Doubled braces and the text around them make one run of plain text.
            if (heading.pieces.empty() || heading.pieces.back().is_field)
                heading.pieces.push_back({false, {}});
            // Example: "a{{b" arrives as "a", "{" and "b" and becomes the single piece "a{b", so
            // plain pieces never sit side by side.
            heading.pieces.back().text += plain;
        },
        [&](std::string_view name) {
            heading.pieces.push_back({true, std::string(name)});
        });
    // A text with a problem leaves no partly read pieces behind.
    if (problem) heading.pieces.clear();
    return problem;
}

std::string fill_heading(const HeadingText& heading, const SheetFacts& facts) {
    return TextTemplate::joined(TextTemplate::shown_pieces(
        heading.pieces, [&](const std::string& name) { return value_of(name, facts); }));
}

std::optional<std::string> heading_problem(const std::string& text) {
    HeadingText ignored;
    return read_heading(text, ignored);
}

std::string fill_heading(const std::string& text, const SheetFacts& facts) {
    HeadingText heading;
    // The problem is ignored; with one, the heading has no pieces and fills to an empty string.
    read_heading(text, heading);
    return fill_heading(heading, facts);
}

}  // namespace mosavo
