#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mosavo {

/// A text with placeholders such as "{stem}  {exposure}", read once and expanded for every
/// picture. "{{" and "}}" stand for braces, and "\n" (a backslash and an n) or a line break
/// starts a new line.
///
/// Empty fields leave no separators behind. On each line, the text before the first placeholder
/// shows only when that first field is filled, and the text after the last placeholder only when
/// that last field is filled. Text between two placeholders shows only when a filled field comes
/// somewhere before it and somewhere after it on the line; where empty fields lie between two
/// filled ones, only the text right before the later filled field shows. A line whose fields are
/// all empty is left out; a line without any placeholder always stays.
class TextTemplate {
public:
    /// One piece of a line: literal text, or the name of a field.
    struct Piece {
        bool is_field = false;
        std::string text;
    };
    using Line = std::vector<Piece>;

    /// Reads `text`. Fills `problem` (and gives an empty template) when the text is not a
    /// template: a brace that is neither doubled nor part of a placeholder, or placeholders whose
    /// names are not among `known_fields` (all of them named, as "{foo}", in the problem).
    static TextTemplate parse(std::string_view text, const std::vector<std::string>& known_fields,
                              std::string& problem);

    /// Looks a field up by its name; empty when the subject lacks it.
    using ValueOf = std::function<std::string(const std::string& field)>;

    /// The lines of the text, with every field looked up by its name.
    std::vector<std::string> expand(const ValueOf& value_of) const;

    /// The lines as expand() gives them, each as the pieces that show: its literal text, and
    /// each filled field with `text` its value.
    std::vector<Line> expand_pieces(const ValueOf& value_of) const;

    /// The pieces of one line that show, by the rule for empty fields above; none when the line
    /// has fields and all of them are empty.
    static Line shown_pieces(const Line& line, const ValueOf& value_of);

    /// The pieces' texts one after the other.
    static std::string joined(const Line& pieces);

    const std::vector<Line>& lines() const { return lines_; }

private:
    std::vector<Line> lines_;
};

}  // namespace mosavo
