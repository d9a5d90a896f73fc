#pragma once

#include <string>

namespace mosavo {

/// The folder that holds the program file, where its settings file and artwork are looked up.
const std::string& current_directory();

/// Sets current_directory from the program's first argument: the folder part of its absolute
/// form (relative paths count from the working folder). When the argument has no folder part,
/// as when the program was found through the search path, the program's real location is used.
void set_current_directory_from(const std::string& first_argument);

/// Sets current_directory directly.
void set_current_directory(std::string folder);

}  // namespace mosavo
