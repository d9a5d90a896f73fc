/*
 * Parses a placeholder text into lines of literal and field pieces, and expands those lines
 * against a lookup function. parse splits lines at real line breaks and at a backslash followed by
 * "n", turns doubled braces into one literal brace, and collects every unknown field name before
 * reporting them all in one translated problem. shown_pieces decides which literal pieces survive
 * around empty fields. expand_pieces applies it to each line and drops lines whose fields all came
 * out empty, and expand joins each remaining line into one string.
 */
#include "text/caption_template.h"

#include <algorithm>

#include "core/translation.h"

namespace mosavo {

namespace {

// Adds literal text to the line, joined with any literal text just before it.
void add_text(TextTemplate::Line& line, std::string_view text) {
    if (text.empty()) return;
    // Joining means two literal pieces never sit side by side, which shown_pieces relies on when
    // it takes the piece after a literal to be a field.
    if (!line.empty() && !line.back().is_field) {
        line.back().text += text;
    } else {
        line.push_back({false, std::string(text)});
    }
}

}  // namespace

TextTemplate TextTemplate::parse(std::string_view text,
                                 const std::vector<std::string>& known_fields,
                                 std::string& problem) {
    problem.clear();
    TextTemplate parsed;
    // The template starts with one empty line, so an empty text parses to one line with no pieces,
    // and a trailing break leaves an empty last line.
    parsed.lines_.emplace_back();
    std::vector<std::string> unknown;
    std::size_t i = 0;
    while (i < text.size()) {
        Line& line = parsed.lines_.back();
        const char c = text[i];
        // A backslash followed by anything other than "n" is not a break; it falls to the literal
        // branch below and starts a run of plain text.
        if (c == '\n' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n')) {
            parsed.lines_.emplace_back();
            i += c == '\n' ? 1 : 2;
        } else if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            // The doubled case is tested before the lone "}" check, so "}}" gives one "}" and only
            // an odd one is a problem.
            add_text(line, text.substr(i, 1));
            i += 2;
        } else if (c == '}') {
            problem = tr("a lone \"}\" (write \"}}\" for a brace)");
            return {};
        } else if (c == '{') {
            // The next brace of either kind ends the name, so "{a{b}" is a problem rather than a
            // field named "a{b".
            const std::size_t end = text.find_first_of("{}", i + 1);
            if (end == std::string_view::npos || text[end] != '}') {
                problem = tr("a \"{\" without its \"}\" (write \"{{\" for a brace)");
                return {};
            }
            std::string name(text.substr(i + 1, end - i - 1));
            // Parsing goes on past an unknown name so that the problem can list every one, each
            // only once; the template built meanwhile is thrown away below.
            if (std::find(known_fields.begin(), known_fields.end(), name) == known_fields.end()) {
                if (std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                    unknown.push_back(name);
            }
            line.push_back({true, std::move(name)});
            i = end + 1;
        } else {
            const std::size_t end = text.find_first_of("{}\n\\", i + 1);
            add_text(line, text.substr(i, end == std::string_view::npos ? end : end - i));
            i = end == std::string_view::npos ? text.size() : end;
        }
    }
    if (!unknown.empty()) {
        std::string names;
        // For unknown a, b and c the list grows as "{a}", then "{a}, {b}", then the last step
        // gives "{a}, {b} and {c}"; a single name stays "{a}".
        for (std::size_t n = 0; n < unknown.size(); ++n) {
            const std::string name = "{" + unknown[n] + "}";
            if (n > 0 && n + 1 == unknown.size())
                names = fill_in(tr("%1$s and %2$s"), names, name);
            else
                names += (n > 0 ? ", " : "") + name;
        }
        problem = fill_in(tr_plural("unknown placeholder %s", "unknown placeholders %s",
                                    static_cast<unsigned long>(unknown.size())),
                          names);
        return {};
    }
    return parsed;
}

TextTemplate::Line TextTemplate::shown_pieces(const Line& line, const ValueOf& value_of) {
    // Each field is looked up exactly once here, and the results are reused by the second pass.
    std::vector<std::string> values(line.size());
    std::size_t first_field = line.size(), last_field = line.size();
    bool any_filled = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!line[i].is_field) continue;
        values[i] = value_of(line[i].text);
        if (first_field == line.size()) first_field = i;
        last_field = i;
        any_filled = any_filled || !values[i].empty();
    }
    // A line without fields is returned unchanged, even when it is empty.
    if (first_field == line.size()) return line;
    if (!any_filled) return {};

    // A literal piece belongs to the field after it, except for the text after the last field,
    // which belongs to that field.
    Line shown;
    // Example "(", {a}, " - ", {b}, " - ", {c}, ")" with only b empty: "(" shows because a is
    // filled, the first " - " leads to empty b and goes, the second leads to filled c after filled
    // a and stays, and ")" follows filled c, giving "(A - C)".
    bool filled_before = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i].is_field) {
            if (!values[i].empty()) {
                shown.push_back({true, values[i]});
                filled_before = true;
            }
            continue;
        }
        if (i > last_field) {
            // Text after the last field depends on that field alone, even when earlier fields are
            // filled.
            if (!values[last_field].empty()) add_text(shown, line[i].text);
            continue;
        }
        // Literal pieces alternate with fields, so the piece after this one is the field it
        // leads to; between fields it also needs a filled field before it.
        const bool leads_to_filled = !values[i + 1].empty();
        // Merged literals mean only the piece at index 0 can lie before the first field, and it
        // shows whenever that first field is filled.
        if (leads_to_filled && (filled_before || i < first_field)) add_text(shown, line[i].text);
    }
    return shown;
}

std::string TextTemplate::joined(const Line& pieces) {
    std::string text;
    for (const Piece& piece : pieces) text += piece.text;
    return text;
}

std::vector<TextTemplate::Line> TextTemplate::expand_pieces(const ValueOf& value_of) const {
    std::vector<Line> expanded;
    for (const Line& line : lines_) {
        const bool has_field =
            std::any_of(line.begin(), line.end(), [](const Piece& p) { return p.is_field; });
        Line shown = shown_pieces(line, value_of);
        // Only lines with fields drop out, so a blank line written into the template still gives
        // an empty line.
        if (has_field && joined(shown).empty()) continue;
        expanded.push_back(std::move(shown));
    }
    return expanded;
}

// Built on expand_pieces, so both always give the same lines.
std::vector<std::string> TextTemplate::expand(const ValueOf& value_of) const {
    std::vector<std::string> expanded;
    for (const Line& line : expand_pieces(value_of)) expanded.push_back(joined(line));
    return expanded;
}

}  // namespace mosavo
