/*
 * Builds a shell completion script by putting one case arm per option that has value words in
 * place of the marked line of a template.
 */
#include "cli/completion_script.h"

#include <span>

#include "run/option_table.h"

namespace mosavo {

std::string completion_value_words() {
    std::string arms;
    for (const OptionRow& row : option_table()) {
        std::span<const std::string_view> words = option_words(row);
        // An option without choice words falls back to its suggestions; an option with neither
        // gets no arm.
        if (words.empty()) words = row.suggestions;
        if (words.empty()) continue;
        arms += "        ";
        if (row.short_name != 0) arms += std::string("-") + row.short_name + " | ";
        arms += "--" + std::string(row.name) + ") choices='";
        for (std::size_t n = 0; n < words.size(); ++n) {
            if (n > 0) arms += ' ';
            arms += words[n];
        }
        arms += "' ;;\n";
    }
    return arms;
}

std::optional<std::string> completion_script(std::string_view script_template) {
    // The mark stands alone on its line, indentation and all, so that the arms keep their own.
    const std::size_t mark = script_template.find(kValueWordsMark);
    if (mark == std::string_view::npos) return std::nullopt;
    // When the mark is on the first line, rfind gives npos and npos + 1 wraps to 0, the template's
    // start.
    const std::size_t line_start = script_template.rfind('\n', mark) + 1;
    std::size_t line_end = script_template.find('\n', mark);
    // A mark on a last line without a newline takes the line to the template's end.
    line_end = line_end == std::string_view::npos ? script_template.size() : line_end + 1;
    return std::string(script_template.substr(0, line_start)) + completion_value_words() +
           std::string(script_template.substr(line_end));
}

}  // namespace mosavo
