#pragma once

#include <string>

#include "core/run_settings.h"

namespace mosavo {

/// The desktop program's surroundings: real pauses, the wall clock, a fresh seed for each
/// shuffle, the desktop's viewer, the installed caption fonts and the user's tile cache.
RunEnvironment desktop_environment();
/// Headless surroundings: the same, without pauses.
RunEnvironment headless_environment();

/// Opens a file or folder with the desktop's default application (xdg-open), without a shell and
/// without waiting for the application. Gives the failure's text, or an empty text when it was
/// started.
std::string open_with_default_application(const std::string& path);

/// As above, for callers that only need to know whether the application started.
inline bool open_in_desktop(const std::string& path) {
    return open_with_default_application(path).empty();
}

}  // namespace mosavo
