#pragma once

#include <string>

namespace mosavo {

/// `text` with the letters A to Z in lower case and every other byte as it is: for names that
/// users may type in any case (extensions, label names, keywords), the same in every locale.
inline std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace mosavo
