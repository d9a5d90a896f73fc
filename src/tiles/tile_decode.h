#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/proportions.h"
#include "core/raster.h"
#include "core/run_settings.h"
#include "photographs/photograph_metadata.h"
#include "tiles/tile_cache.h"

namespace mosavo {

/// A picture made ready for the page, or the proportion that keeps it off.
struct LoadedPhotograph {
    /// The RGBA tile, tile_width × floor(cell_height); absent when the picture is skipped.
    std::optional<Raster> tile;
    /// The whole picture's shape as shown, long edge across.
    Proportions proportions;
    /// What its metadata says, read from the header the decode opened anyway.
    PhotographMetadata metadata;
};

/// Decodes the file at `path` by its content, shows it the way up its camera recorded, turns a
/// portrait a quarter counter-clockwise when it is stretched to a landscape tile (never when
/// `upright`: a tile in the photograph's own proportions, whose reduced decode may leave a
/// little less to the resize, as a justified row stretches its tiles), skips proportions
/// outside 1.3 to 1.6 unless `include_odd_proportions`, and resizes it to the tile as `fit` says (a
/// picture shown with its own proportions is never skipped). An embedded colour profile is applied:
/// the tile is sRGB. With `raw_preview`, the file is a camera raw file shown through its embedded
/// preview. With a `cache`, the finished tile, else the decode, is taken from it when it holds
/// it, and both are kept in it when not: the tile is the same to the byte either way. Throws
/// RunError (read, decode, memory) on failure.
LoadedPhotograph load_tile(const std::string& path, std::int64_t tile_width, double cell_height,
                           bool include_odd_proportions, TileFit fit = TileFit::stretch,
                           bool raw_preview = false, TileCache* cache = nullptr,
                           bool upright = false);

}  // namespace mosavo
