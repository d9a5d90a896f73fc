#include "settings/shell_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <glib.h>

#include <cstdlib>

namespace mosavo {

namespace fs = std::filesystem;

namespace {

// The folder the desktop names for `which` when it exists, else the usual folder in the home
// folder when that exists, else the home folder itself.
std::string pick_folder(GUserDirectory which, const fs::path& home, const char* usual_name) {
    std::error_code error;
    // GLib reads user-dirs.dirs, the file that xdg-user-dirs keeps, as the desktop does.
    const char* named = g_get_user_special_dir(which);
    if (named && fs::is_directory(named, error)) return named;
    if (!home.empty() && fs::is_directory(home / usual_name, error))
        return (home / usual_name).string();
    return home.string();
}

}  // namespace

fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return {};
}

fs::path config_home(const char* xdg_config_home, const fs::path& home) {
    if (xdg_config_home && *xdg_config_home == '/') return xdg_config_home;
    return home.empty() ? fs::path() : home / ".config";
}

fs::path config_home() {
    return config_home(std::getenv("XDG_CONFIG_HOME"), home_folder());
}

ShellFolders read_shell_folders() {
    fs::path home = home_folder();
    return {pick_folder(G_USER_DIRECTORY_DESKTOP, home, "Desktop"),
            pick_folder(G_USER_DIRECTORY_PICTURES, home, "Pictures")};
}

}  // namespace mosavo
