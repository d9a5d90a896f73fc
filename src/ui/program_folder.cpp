#include "ui/program_folder.h"

#include <filesystem>
#include <system_error>

namespace mosavo {

namespace {

std::string& folder() {
    static std::string value;
    return value;
}

}  // namespace

const std::string& current_directory() {
    return folder();
}

void set_current_directory(std::string value) {
    folder() = std::move(value);
}

void set_current_directory_from(const std::string& first_argument) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path program(first_argument);
    if (!program.has_parent_path()) {
        // Started through the search path: the argument says nothing of where we live.
        fs::path real = fs::read_symlink("/proc/self/exe", error);
        if (!error) {
            set_current_directory(real.parent_path().string());
            return;
        }
    }
    fs::path absolute = fs::absolute(program, error);
    set_current_directory(error ? fs::current_path(error).string()
                                : absolute.lexically_normal().parent_path().string());
}

}  // namespace mosavo
