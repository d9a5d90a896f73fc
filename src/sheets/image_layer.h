#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sheets/page_geometry.h"
#include "sheets/picture_metadata.h"
#include "sheets/proportions.h"
#include "sheets/raster.h"
#include "sheets/run_settings.h"
#include "sheets/staged_file.h"
#include "sheets/tile_cache.h"

namespace mosavo {

/// Starts the image library once per process: no operation cache (the run holds one photo at a
/// time), and its warnings about damaged files kept off the terminal.
void init_image_library();

/// A picture made ready for the page, or the proportion that keeps it off.
struct LoadedPicture {
    /// The RGBA tile, picture_width × floor(cell_height); absent when the picture is skipped.
    std::optional<Raster> tile;
    /// The whole picture's shape as shown, after the portrait turn.
    Proportions proportions;
    /// What its metadata says, read from the header the decode opened anyway.
    PictureMetadata metadata;
};

/// Decodes the file at `path` by its content, shows it the way up its camera recorded, turns a
/// portrait a quarter counter-clockwise, skips proportions outside 1.3 to 1.6 unless
/// `include_odd_proportions`, and resizes it to the tile as `fit` says (a picture shown with its
/// own proportions is never skipped). An embedded colour profile is applied: the tile is sRGB.
/// With `raw_preview`, the file is a camera raw file shown through its embedded preview.
/// With a `cache`, the decode is taken from it when it holds it and kept in it when not: the
/// tile is the same to the byte either way. Throws PictureError (read, decode, memory) on
/// failure.
LoadedPicture load_tile(const std::string& path, std::int64_t picture_width, double cell_height,
                        bool include_odd_proportions, TileFit fit = TileFit::stretch,
                        bool raw_preview = false, TileCache* cache = nullptr);

/// Opens the file at `path` for its header alone, as load_tile opens it, and reads its
/// metadata: for work before the pictures are decoded (ordering by date); a file named like a
/// camera raw file is read as one. Nothing when it is no picture the library knows or cannot be
/// opened.
std::optional<PictureMetadata> read_header_metadata(const std::string& path);

/// Writes the top-left `box` of `canvas` (RGB) into `page` as a JPEG at `quality` (1 to 100)
/// whose JFIF header gives `dpi` dots per inch; any part of the box beyond the canvas shows
/// `background`. Throws PictureError ("write").
void write_page_jpeg(const Raster& canvas, CropBox box, Rgb background, std::int64_t dpi,
                     std::int64_t quality, StagedFile& page);

/// The JPEG that write_page_jpeg writes, in memory, for a page that also goes into a PDF.
/// `name` names the page in a failure's text. Throws PictureError ("write").
std::string page_jpeg_bytes(const Raster& canvas, CropBox box, Rgb background, std::int64_t dpi,
                            std::int64_t quality, const std::string& name);

}  // namespace mosavo
