/*
 * Fills each "{}" of the text in turn with the next value; stops when either the holes or the
 * values run out, so extra holes stay as "{}" and extra values are dropped.
 */
#include "cli/filled_text.h"

namespace mosavo {

std::string filled_text(std::string_view text, std::initializer_list<std::string> values) {
    std::string filled;
    const std::string* value = values.begin();
    std::size_t at = 0;
    while (true) {
        const std::size_t hole = text.find("{}", at);
        if (hole == std::string_view::npos || value == values.end()) break;
        filled.append(text.substr(at, hole - at));
        filled += *value++;
        // The next search starts in the source text, not in the filled result, so braces inside a
        // value are never filled.
        at = hole + 2;
    }
    filled.append(text.substr(at));
    return filled;
}

}  // namespace mosavo
