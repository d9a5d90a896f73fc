#pragma once

#include <string>

namespace mosavo {

/// Whether a missing folder could be made with all its missing parents, told without making it:
/// its nearest existing parent is a folder this process may add to. A run that is refused for
/// other settings leaves the file system as it was, yet names an output folder that would fail.
bool could_make_folder(const std::string& path);

/// Makes the folder with all its missing parents; gives whether it exists afterwards.
bool make_folder(const std::string& path);

}  // namespace mosavo
