/*
 * Escapes control bytes in names for one-line display, and takes a path's last component.
 */
#include "core/shown_name.h"

namespace mosavo {

std::string shown_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 128 up pass through as well, so multi-byte UTF-8 names keep their characters.
        if (byte >= 32 && byte != 127) {
            shown += c;
            continue;
        }
        shown += '\\';
        switch (byte) {
            case '\a':
                shown += 'a';
                break;
            case '\b':
                shown += 'b';
                break;
            case '\t':
                shown += 't';
                break;
            case '\n':
                shown += 'n';
                break;
            case '\v':
                shown += 'v';
                break;
            case '\f':
                shown += 'f';
                break;
            case '\r':
                shown += 'r';
                break;
            default:
                // Three octal digits for any other control byte: byte 27 gives 27>>6 = 0,
                // (27>>3)&7 = 3, 27&7 = 3, so "\033".
                shown += static_cast<char>('0' + (byte >> 6));
                shown += static_cast<char>('0' + ((byte >> 3) & 7));
                shown += static_cast<char>('0' + (byte & 7));
        }
    }
    return shown;
}

std::string file_name_of(const std::string& path) {
    // Without a slash the whole path is the name; a path ending in "/" gives an empty name, as
    // "a/b/" gives "".
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace mosavo
