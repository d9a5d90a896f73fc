#include "run/output_folder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace mosavo {

namespace fs = std::filesystem;

bool could_make_folder(const std::string& path) {
    if (path.empty()) return false;
    fs::path folder(path);
    for (;;) {
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (fs::exists(status))
            return fs::is_directory(status) && access(folder.c_str(), W_OK | X_OK) == 0;
        // Anything but a missing name (a file where a folder should be, no permission to look,
        // a name too long) stops create_directories as well.
        if (error && error != std::errc::no_such_file_or_directory) return false;
        fs::path parent = folder.parent_path();
        if (parent.empty()) parent = ".";
        if (parent == folder) return false;
        folder = parent;
    }
}

bool make_folder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    fs::create_directories(path, error);
    return !error && fs::exists(path, error);
}

}  // namespace mosavo
