#include "settings/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "settings/settings_file.h"
#include "settings/shell_folders.h"

namespace mosavo {

namespace fs = std::filesystem;

namespace {

// Missing folders are made private to the user, as is usual for configuration folders.
void create_folders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path path = folder; !path.empty() && !fs::exists(path, error);
         path = path.parent_path()) {
        missing.push_back(path);
        if (path == path.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "creating " + it->string());
}

void report_save_failure(const fs::path& path, const char* reason) noexcept {
    std::printf("Could not save the settings to %s: %s\n", path.c_str(), reason);
    // The program ends right after this, possibly without flushing standard output.
    std::fflush(stdout);
}

}  // namespace

bool may_write(const fs::path& path) {
    std::error_code error;
    int mode = fs::is_directory(path, error) ? W_OK | X_OK : W_OK;
    return !path.empty() && ::access(path.c_str(), mode) == 0;
}

fs::path settings_file_path(const fs::path& current_directory) {
    fs::path user_folder = config_home();
    if (!user_folder.empty()) user_folder /= "mosavo";
    return settings_file_path(current_directory, user_folder, may_write);
}

fs::path settings_file_path(const fs::path& current_directory, const fs::path& user_folder,
                            const std::function<bool(const fs::path&)>& writable) {
    fs::path beside_program = current_directory / settings_file_name;
    std::error_code error;
    if (writable(current_directory) ||
        (fs::is_regular_file(beside_program, error) && writable(beside_program)))
        return beside_program;
    // Without any user folder the program's folder is still the best guess; saving will say
    // why it failed.
    return user_folder.empty() ? beside_program : user_folder / settings_file_name;
}

void persistent_config_load(Config& config, const fs::path& path) noexcept {
    try {
        std::optional<Config> file = read_settings_file(path);
        if (!file) return;
        Config merged = config;
        for (const auto& [name, value] : *file) merged.set(name, value);
        config = std::move(merged);
    } catch (...) {
        // Out of memory while merging: the settings stay as they were, like any unreadable file.
    }
}

bool save_settings(const fs::path& path, const Config& config) noexcept {
    try {
        try {
            create_folders(path.parent_path());
            write_settings_file(path, config);
            return true;
        } catch (const std::system_error& failure) {
            report_save_failure(path, failure.code().message().c_str());
        } catch (const std::exception& failure) {
            report_save_failure(path, failure.what());
        }
    } catch (...) {
        report_save_failure(path, "out of memory");
    }
    return false;
}

}  // namespace mosavo
