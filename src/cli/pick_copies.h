#pragma once

#include <string>
#include <vector>

namespace mosavo {

/// One photograph to be copied into the folder of `mosavo-cli picks --copy-to`.
struct PlannedCopy {
    std::string from;
    std::string to;
    /// The same bytes are there under that name already: nothing to do.
    bool already_there = false;
};

/// The copies of `photographs` into `folder`, each under its file name. A problem for each one
/// that cannot be made without harm: a photograph that cannot be read, a different file of that
/// name in the folder, two photographs of the same name, a folder that is a file.
std::vector<PlannedCopy> plan_copies(const std::vector<std::string>& photographs,
                                     const std::string& folder, std::vector<std::string>& problems);

/// Makes the folder when missing and each copy not already there, each written beside its final
/// name and renamed to it once whole. Throws RunError ("write" or "read") naming the file.
void make_copies(const std::vector<PlannedCopy>& copies, const std::string& folder);

}  // namespace mosavo
