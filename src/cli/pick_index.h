#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/sheet_code.h"

namespace mosavo {

/// The placed photographs of a run's CSV index, by their codes.
struct PickIndex {
    /// Each code's photograph: its path as the index has it when absolute, else taken from the
    /// index's own folder.
    std::map<std::pair<int, int>, std::string> paths;

    /// The photograph of `code`; nothing when no placed photograph has it.
    std::optional<std::string> path_of(SheetCode code) const;
};

/// Reads the CSV index at `csv_path`, finding its columns by the names in its first row. Gives
/// nothing, and the user's text in `problem`, when the file cannot be read, is not CSV or has no
/// "path" and "code" columns.
std::optional<PickIndex> read_pick_index(const std::string& csv_path, std::string& problem);

}  // namespace mosavo
