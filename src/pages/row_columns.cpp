#include "pages/row_columns.h"

#include <algorithm>

namespace mosavo {

std::int64_t tiles_per_row(std::int64_t tile_width, std::int64_t border,
                           std::int64_t canvas_width) {
    // Each tile takes its width and a border on either side; the row starts one border in, and
    // wraps once the next cell would reach past the edge: n tiles fit while B + n (W + 2B) <= C.
    const std::int64_t cell = tile_width + 2 * border;
    if (cell <= 0) return 1;
    return std::max<std::int64_t>(1, (canvas_width - border) / cell);
}

std::optional<std::int64_t> width_for_columns(std::int64_t columns, std::int64_t border,
                                              std::int64_t canvas_width) {
    if (columns < 1 || canvas_width - border < columns) return std::nullopt;
    std::int64_t width = std::min((canvas_width - border) / columns - 2 * border, kWidestTile);
    if (width < kNarrowestTile) return std::nullopt;
    // A narrower tile can only add tiles to a row: when the widest that fits N gives more, no
    // width gives exactly N.
    if (tiles_per_row(width, border, canvas_width) != columns) return std::nullopt;
    return width;
}

std::int64_t run_tile_width(const RunSettings& settings, std::int64_t canvas_width) {
    if (settings.columns <= 0) return settings.tile_width;
    return width_for_columns(settings.columns, settings.border_thickness, canvas_width)
        .value_or(settings.tile_width);
}

}  // namespace mosavo
