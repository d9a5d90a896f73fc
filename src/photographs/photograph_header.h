#pragma once

#include <optional>
#include <string>

#include "photographs/photograph_metadata.h"

namespace mosavo {

/// Opens the file at `path` for its header alone, as load_tile opens it, and reads its
/// metadata: for work before the pictures are decoded (ordering by date); a file named like a
/// camera raw file is read as one. Nothing when it is no picture the library knows or cannot be
/// opened.
std::optional<PhotographMetadata> read_header_metadata(const std::string& path);

}  // namespace mosavo
