#pragma once

#include <string>
#include <vector>

namespace mosavo {

/// Whether the name of `path` ends (in any case) in the extension of a format the program reads
/// besides JPEG: PNG, TIFF, WebP, HEIC/HEIF/AVIF, JPEG XL, GIF, or a camera raw format. JPEG
/// extensions count too.
bool has_photograph_extension(const std::string& path);

/// Whether the name of `path` ends (in any case) in a camera raw format's extension: CR2, CR3,
/// NEF, ARW, RAF, ORF, RW2, DNG or PEF. Such a file is shown through its embedded preview.
bool is_raw_file(const std::string& path);

/// Leaves out each camera raw file whose folder holds a JPEG of the same stem among `paths`
/// (IMG_1.CR2 beside IMG_1.JPG): the camera's two copies of one photograph are shown once.
void drop_raw_beside_jpeg(std::vector<std::string>& paths);

}  // namespace mosavo
