#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "photographs/photograph_metadata.h"

namespace mosavo {

/// The preview a camera embedded in a raw file: what it showed on its screen.
struct RawPreview {
    /// A JPEG's bytes, when the preview is one.
    std::string jpeg;
    /// Otherwise 8-bit pixels, `bands` to a pixel, row by row.
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    int bands = 3;
    /// How to turn it upright, as an EXIF orientation (1: as it is).
    int orientation = 1;
    /// What the raw file's own metadata says.
    PhotographMetadata metadata;
};

/// Reads the embedded preview of the camera raw file open as `fd`, and its metadata. Throws
/// RunError (decode) when the file has no preview the program can show.
RawPreview read_raw_preview(int fd);

/// Reads the metadata of the camera raw file open as `fd` without its preview. Throws
/// RunError (decode) when it is no raw file the library knows.
PhotographMetadata read_raw_metadata(int fd);

}  // namespace mosavo
