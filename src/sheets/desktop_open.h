#pragma once

#include <string>

namespace mosavo {

/// Opens a file or folder with the desktop's default application (xdg-open), without a shell and
/// without waiting for the application. Gives the failure's text, or an empty text when it was
/// started.
std::string open_with_default_application(const std::string& path);

/// As above, for callers that only need to know whether the application started.
inline bool open_in_desktop(const std::string& path) {
    return open_with_default_application(path).empty();
}

}  // namespace mosavo
