#include "settings/shell_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

namespace mosavo {

namespace fs = std::filesystem;

namespace {

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// One value of user-dirs.dirs, a shell assignment such as "$HOME/Desktop" or "/data/Pictures".
// Only the two forms that xdg-user-dirs writes are folders: relative to $HOME, or absolute.
std::optional<fs::path> folder_value(std::string_view value, const fs::path& home) {
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    std::string text;
    std::size_t i = 1;
    for (; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    if (i >= value.size()) return std::nullopt;  // no closing quote
    std::string_view path = text;
    constexpr std::string_view home_variable = "$HOME";
    if (path.substr(0, home_variable.size()) == home_variable) {
        path.remove_prefix(home_variable.size());
        if (home.empty() || (!path.empty() && path.front() != '/')) return std::nullopt;
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        return path.empty() ? home : home / path;
    }
    if (path.empty() || path.front() != '/') return std::nullopt;
    return fs::path(path);
}

struct UserDirs {
    std::optional<fs::path> desktop;
    std::optional<fs::path> pictures;
};

UserDirs read_user_dirs(const fs::path& file, const fs::path& home) {
    UserDirs dirs;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest = trim_blanks(line);
        if (rest.empty() || rest.front() == '#') continue;
        std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view name = trim_blanks(rest.substr(0, equals));
        std::optional<fs::path> folder = folder_value(trim_blanks(rest.substr(equals + 1)), home);
        if (!folder) continue;
        // Later assignments win, as when the shell reads the file.
        if (name == "XDG_DESKTOP_DIR") dirs.desktop = folder;
        if (name == "XDG_PICTURES_DIR") dirs.pictures = folder;
    }
    return dirs;
}

std::string pick_folder(const std::optional<fs::path>& named, const fs::path& home,
                        const char* usual_name) {
    std::error_code error;
    if (named && fs::is_directory(*named, error)) return named->string();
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
    return read_shell_folders(home, config_home(std::getenv("XDG_CONFIG_HOME"), home));
}

ShellFolders read_shell_folders(const fs::path& home, const fs::path& config_folder) {
    UserDirs dirs;
    if (!config_folder.empty()) dirs = read_user_dirs(config_folder / "user-dirs.dirs", home);
    return {pick_folder(dirs.desktop, home, "Desktop"),
            pick_folder(dirs.pictures, home, "Pictures")};
}

}  // namespace mosavo
