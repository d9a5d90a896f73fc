#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sheets/caption.h"
#include "sheets/raster.h"

namespace mosavo {

/// How every picture of a run becomes a tile.
struct TileRecipe {
    std::int64_t picture_width = 250;
    double cell_height = 0;
    bool any_proportions = false;
    /// Draws captions when set; one painter per thread.
    CaptionPainter* captions = nullptr;
};

/// What became of one picture before placing: a tile, a skip for its proportions, or a failure.
struct PreparedTile {
    std::optional<Raster> tile;
    double ratio = 0;
    bool failed = false;
    std::string error_kind;
    std::string error_text;
};

/// Decodes, turns, filters, resizes and captions one picture. Never throws: failures come back
/// as values, so that tiles can be prepared on any thread and reported in order.
PreparedTile prepare_tile(const std::string& path, const TileRecipe& recipe);

}  // namespace mosavo
