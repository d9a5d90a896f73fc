/*
 * Hands a UTF-8 path or address to wx's default-application or default-browser launcher and gives
 * back whether it started.
 */
#include "ui/desktop_launch.h"

#include <wx/utils.h>

namespace mosavo {

bool open_in_desktop(const std::string& path) {
    return wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

bool open_in_browser(const std::string& address) {
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

}  // namespace mosavo
