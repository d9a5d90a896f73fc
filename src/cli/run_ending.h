#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/run_settings.h"

namespace mosavo {

/// What mosavo-cli says of a run stopped before its end: "mosavo-cli: the run was stopped",
/// naming the PDF and the CSV index that it did not write.
std::string stopped_line(const RunSettings& settings);

/// The folders that making `folder` with every missing parent would create, deepest first.
std::vector<std::filesystem::path> missing_folders(const std::string& folder);

/// Removes those of `made` (deepest first) that are empty, up to the first that is not.
void remove_empty_folders(const std::vector<std::filesystem::path>& made);

}  // namespace mosavo
