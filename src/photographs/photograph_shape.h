#pragma once

#include <string>
#include <vector>

namespace mosavo {

/// A photograph's width over its height as it is shown, the way up its camera recorded, from
/// its header alone (a file named like a camera raw file: its embedded preview's); 0 when the
/// header cannot be read.
double read_shown_aspect(const std::string& path);

/// The shown aspects of `paths`, in their order, read on `jobs` threads (0: one per core).
std::vector<double> read_shown_aspects(const std::vector<std::string>& paths, int jobs);

}  // namespace mosavo
