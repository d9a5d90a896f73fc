/*
 * Chooses where the settings file lives, merges it into the settings at start-up and saves it at
 * close. settings_file_path picks between the file beside the program and the one in the user's
 * configuration folder, with writability tested by may_write or a test the caller passes in.
 * persistent_config_load either takes a read file whole or leaves the map untouched. Every save
 * goes through save_to, which creates missing folders, writes the file and turns each failure into
 * one printed line and false. save_program_settings lets it divert, at most once, to the user
 * folder.
 */
#include "settings/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "core/translation.h"
#include "settings/file_replace.h"
#include "settings/settings_file.h"
#include "settings/shell_folders.h"

namespace mosavo {

namespace fs = std::filesystem;

namespace {

// Missing folders are made private to the user, as is usual for configuration folders.
void create_folders(const fs::path& folder) {
    // Collects the missing folders from the deepest upward until an existing ancestor is reached.
    // For example, with only /home/u present, /home/u/.config/mosavo gives [mosavo, .config], and
    // they are created in reverse.
    std::vector<fs::path> missing;
    std::error_code error;
    // With an error code, exists returns false instead of throwing, so an unreadable ancestor
    // counts as missing and mkdir then reports why. A bare file name has an empty parent, so
    // nothing is made.
    for (fs::path path = folder; !path.empty() && !fs::exists(path, error);
         path = path.parent_path()) {
        missing.push_back(path);
        // The root is its own parent; without this stop, a missing root would loop forever.
        if (path == path.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "creating " + it->string());
}

// The program ends right after a save, possibly without flushing standard output.
void report_save_failure(const fs::path& path, const char* reason) noexcept {
    std::printf(tr_c("Could not save the settings to %s: %s\n"), path.c_str(), reason);
    std::fflush(stdout);
}

void report_refused_link(const LinkNotToRegularFile& link) noexcept {
    if (link.missing())
        std::printf(tr_c("Did not save the settings to %s: it is a link to %s, which does not "
                         "exist; it was left alone\n"),
                    link.link().c_str(), link.target().c_str());
    else
        std::printf(tr_c("Did not save the settings to %s: it is a link to %s, which is not a "
                         "regular file; it was left alone\n"),
                    link.link().c_str(), link.target().c_str());
    std::fflush(stdout);
}

void report_diverted_save(const fs::path& path, const fs::path& refused,
                          const char* reason) noexcept {
    std::printf(
        tr_c("Saved the settings to %s instead of %s, whose folder refuses new files: %s\n"),
        path.c_str(), refused.c_str(), reason);
    std::fflush(stdout);
}

fs::path user_settings_folder() {
    fs::path user_folder = config_home();
    if (!user_folder.empty()) user_folder /= "mosavo";
    return user_folder;
}

// Saves to the path; when its folder refuses a new file and a fallback is given, saves there
// instead.
bool save_to(const fs::path& path, const Config& config, const fs::path& fallback) noexcept {
    // The outer handler catches what the inner handlers themselves throw, such as an allocation
    // failure while building a message, so the function stays noexcept.
    try {
        try {
            create_folders(path.parent_path());
            write_settings_file(path, config);
            return true;
        } catch (const FolderRefusesNewFile& refused) {
            if (fallback.empty()) {
                report_save_failure(path, refused.code().message().c_str());
                return false;
            }
            // An empty fallback stops a second diversion; a failure there is reported against the
            // fallback path, and the diversion is reported only after success.
            bool saved = save_to(fallback, config, fs::path());
            if (saved) report_diverted_save(fallback, path, refused.code().message().c_str());
            return saved;
        } catch (const LinkNotToRegularFile& link) {
            // Falls through to the final false, like the two handlers after it.
            report_refused_link(link);
        } catch (const std::system_error& failure) {
            report_save_failure(path, failure.code().message().c_str());
        } catch (const std::exception& failure) {
            report_save_failure(path, failure.what());
        }
    } catch (...) {
        report_save_failure(path, tr_c("out of memory"));
    }
    return false;
}

}  // namespace

bool may_write(const fs::path& path) {
    std::error_code error;
    // Adding entries to a folder needs search as well as write permission; a file needs only
    // write. When the test fails, the path is treated as a file.
    int mode = fs::is_directory(path, error) ? W_OK | X_OK : W_OK;
    return !path.empty() && ::access(path.c_str(), mode) == 0;
}

fs::path settings_file_path(const fs::path& program_folder) {
    return settings_file_path(program_folder, user_settings_folder(), may_write);
}

fs::path settings_file_path(const fs::path& program_folder, const fs::path& user_folder,
                            const std::function<bool(const fs::path&)>& writable) {
    fs::path beside_program = program_folder / settings_file_name;
    // Without any user folder the program's folder is still the best guess; saving will say
    // why it failed.
    if (writable(program_folder) || user_folder.empty()) return beside_program;
    fs::path in_user_folder = user_folder / settings_file_name;
    std::error_code error;
    // Keeps using a writable file beside the program in a read-only folder until something exists
    // in the user folder. symlink_status makes even a dangling link there count, so once a save
    // has gone to the user folder, that file wins.
    if (fs::is_regular_file(beside_program, error) && writable(beside_program) &&
        !fs::exists(fs::symlink_status(in_user_folder, error)))
        return beside_program;
    return in_user_folder;
}

void persistent_config_load(Config& config, const fs::path& path) noexcept {
    try {
        std::optional<Config> file = read_settings_file(path);
        if (!file) return;
        // The merge goes into a copy, so a failure partway leaves config as it was; keys absent
        // from the file keep their values.
        Config merged = config;
        for (const auto& [name, value] : *file) merged.set(name, value);
        config = std::move(merged);
    } catch (...) {
        // Out of memory while merging: the settings stay as they were, like any unreadable file.
    }
}

bool save_settings(const fs::path& path, const Config& config) noexcept {
    return save_to(path, config, fs::path());
}

bool save_program_settings(const fs::path& program_folder, const Config& config) noexcept {
    fs::path user_folder;
    try {
        user_folder = user_settings_folder();
    } catch (...) {
        // Out of memory: no user folder to fall back to; saving says so if it fails.
    }
    return save_program_settings(program_folder, user_folder, config);
}

bool save_program_settings(const fs::path& program_folder, const fs::path& user_folder,
                           const Config& config) noexcept {
    try {
        fs::path path = settings_file_path(program_folder, user_folder, may_write);
        fs::path beside_program = program_folder / settings_file_name;
        std::error_code error;
        // A link names the file that the user wants written; it is not moved elsewhere.
        bool may_divert = path == beside_program && !user_folder.empty() &&
                          !fs::is_symlink(beside_program, error);
        return save_to(path, config, may_divert ? user_folder / settings_file_name : fs::path());
    } catch (...) {
        std::printf(tr_c("Could not save the settings to %s/%s: out of memory\n"),
                    program_folder.c_str(), settings_file_name.data());
        std::fflush(stdout);
        return false;
    }
}

}  // namespace mosavo
