/*
 * Holds the program folder in one function-local string, set once from the first argument or
 * directly, and read back by reference.
 */
#include "ui/program_folder.h"

#include <filesystem>
#include <system_error>

namespace mosavo {

namespace {

// A function-local static is built on first use, so callers during static initialisation still
// find it.
std::string& folder() {
    static std::string value;
    return value;
}

}  // namespace

const std::string& program_folder() {
    return folder();
}

void set_program_folder(std::string value) {
    folder() = std::move(value);
}

void set_program_folder_from(const std::string& first_argument) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path program(first_argument);
    if (!program.has_parent_path()) {
        // Started through the search path: the argument says nothing of where we live.
        fs::path real = fs::read_symlink("/proc/self/exe", error);
        if (!error) {
            set_program_folder(real.parent_path().string());
            return;
        }
    }
    // If making the path absolute fails, the working folder stands in, and an empty string if that
    // fails too.
    fs::path absolute = fs::absolute(program, error);
    set_program_folder(error ? fs::current_path(error).string()
                             : absolute.lexically_normal().parent_path().string());
}

}  // namespace mosavo
