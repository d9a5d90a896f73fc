#pragma once

#include <cstdint>
#include <optional>

#include "core/run_settings.h"

namespace mosavo {

/// The tile widths a run accepts: a tile needs at least one pixel line (the cell height of width
/// 1 rounds down to 0), and past the widest one tile alone would take hundreds of MB.
inline constexpr std::int64_t kNarrowestTile = 2;
inline constexpr std::int64_t kWidestTile = 10000;

/// How many tiles `tile_width` wide each row of a canvas `canvas_width` wide holds with
/// `border`, as PageGeometry wraps its rows: at least one, since a row always takes its first
/// tile.
std::int64_t tiles_per_row(std::int64_t tile_width, std::int64_t border, std::int64_t canvas_width);

/// The largest picture width that puts exactly `columns` tiles in each row (within the widths a
/// run accepts); nothing when no width does.
std::optional<std::int64_t> width_for_columns(std::int64_t columns, std::int64_t border,
                                              std::int64_t canvas_width);

/// The picture width a run uses on a canvas `canvas_width` wide: the one its columns ask for
/// when they are set and possible, else its own.
std::int64_t run_tile_width(const RunSettings& settings, std::int64_t canvas_width);

}  // namespace mosavo
