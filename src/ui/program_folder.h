#pragma once

#include <string>

namespace mosavo {

/// The folder that holds the program file, where its settings file and artwork are looked up.
const std::string& program_folder();

/// Sets program_folder() from the program's first argument: the folder part of its absolute
/// form (relative paths count from the working folder). When the argument has no folder part,
/// as when the program was found through the search path, the program's real location is used.
void set_program_folder_from(const std::string& first_argument);

/// Sets program_folder() directly.
void set_program_folder(std::string folder);

}  // namespace mosavo
