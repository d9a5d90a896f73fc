#pragma once

#include <filesystem>
#include <string>

namespace mosavo {

/// The user's desktop and pictures folders, the defaults of the output and input folders.
struct ShellFolders {
    std::string desktop;
    std::string pictures;
};

/// The user's home folder: $HOME, else the account's home; empty when neither is known.
std::filesystem::path home_folder();

/// The user's configuration folder: $XDG_CONFIG_HOME when it holds an absolute path, else
/// .config in the home folder; empty when neither is known.
std::filesystem::path config_home();

/// As above, from the value of $XDG_CONFIG_HOME (null when unset) and the home folder.
std::filesystem::path config_home(const char* xdg_config_home, const std::filesystem::path& home);

/// The user's desktop and pictures folders as this user's environment gives them: each is the
/// folder that the desktop's user folders name (XDG_DESKTOP_DIR, XDG_PICTURES_DIR in
/// user-dirs.dirs) when it exists, else Desktop or Pictures in the home folder when that exists,
/// else the home folder itself.
ShellFolders read_shell_folders();

}  // namespace mosavo
