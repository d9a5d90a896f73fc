#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/proportions.h"
#include "core/raster.h"
#include "core/run_error.h"
#include "core/run_settings.h"
#include "photographs/photograph_marks.h"
#include "photographs/photograph_metadata.h"
#include "text/caption.h"
#include "tiles/tile_cache.h"

namespace mosavo {

/// The size of a tile in its photograph's own proportions; 0 × 0 where that is not known.
struct TileSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

/// How every picture of a run becomes a tile.
struct TileRecipe {
    std::int64_t tile_width = 250;
    double cell_height = 0;
    bool include_odd_proportions = false;
    /// Draws captions when set; one painter per thread.
    CaptionPainter* captions = nullptr;
    /// How the picture fills its tile.
    TileFit fit = TileFit::stretch;
    /// Camera raw files (by their names) are shown through their embedded previews.
    bool raw_previews = false;
    /// Decoded pictures are taken from and kept in it when set; shared by every thread.
    TileCache* cache = nullptr;
    /// When set, each photograph's own tile by its number in the run (from 1): upright, resized
    /// to that size, never skipped. A photograph without one gets the tile above.
    std::shared_ptr<const std::vector<TileSize>> own_sizes = nullptr;
};

/// The tile of the `number`th photograph of the run (from 1) when it has one of its own;
/// nothing when it takes the recipe's tile.
std::optional<TileSize> own_tile_size(const TileRecipe& recipe, int number);

/// A picture made into its tile, ready to be placed.
struct TileReady {
    Raster tile;
    PhotographMetadata metadata;
};

/// A picture left out for its shape (only when pictures of any shape are not wanted).
struct SkippedForShape {
    Proportions proportions;
    PhotographMetadata metadata;
};

/// What became of one picture before placing: its tile, a skip for its shape, or a failure.
using PreparedTile = std::variant<TileReady, SkippedForShape, PhotographFailure>;

/// Decodes, turns, filters, resizes and captions one picture, the `number`th of its run (from 1;
/// a caption may show it). Never throws: failures come back as values, so that tiles can be
/// prepared on any thread and reported in order.
/// `marks` are what a caption may show of the photographer's marks; not read when null.
PreparedTile prepare_tile(const std::string& path, const TileRecipe& recipe, int number = 0,
                          const PhotographMarks* marks = nullptr);

}  // namespace mosavo
