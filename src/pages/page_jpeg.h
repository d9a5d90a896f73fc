#pragma once

#include <cstdint>
#include <string>

#include "core/raster.h"
#include "pages/page_geometry.h"
#include "pages/staged_file.h"

namespace mosavo {

/// Writes the top-left `box` of `canvas` (RGB) into `page` as a JPEG at `quality` (1 to 100)
/// whose JFIF header gives `dpi` dots per inch; any part of the box beyond the canvas shows
/// `background`. Throws RunError ("write").
void write_page_jpeg(const Raster& canvas, CropBox box, Rgb background, std::int64_t dpi,
                     std::int64_t quality, StagedFile& page);

/// The JPEG that write_page_jpeg writes, in memory, for a page that also goes into a PDF.
/// `name` names the page in a failure's text. Throws RunError ("write").
std::string page_jpeg_bytes(const Raster& canvas, CropBox box, Rgb background, std::int64_t dpi,
                            std::int64_t quality, const std::string& name);

}  // namespace mosavo
