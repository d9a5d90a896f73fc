#pragma once

#include <string>

namespace mosavo {

/// Opens a folder or file with the desktop's default application, without a shell and without
/// waiting for it. Gives false when nothing could be started.
bool open_in_desktop(const std::string& path);

/// Opens a web address in the default browser. Gives false when no browser could be started.
bool open_in_browser(const std::string& address);

}  // namespace mosavo
