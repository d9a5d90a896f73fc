#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pages/page_geometry.h"

namespace mosavo {

/// Where one photograph goes in justified rows: its sheet, row and column (each from 1, in the
/// run's order) and its tile's rectangle on the canvas, in pixels.
struct RowCell {
    int sheet = 1;
    int row = 1;
    int column = 1;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const RowCell&, const RowCell&) = default;
};

/// What justified rows are laid out from, as numbers only.
struct JustifiedFrame {
    /// The height every row starts from: the grid's tile height.
    std::int64_t start_height = 187;
    /// The border thickness; tiles stand twice as far apart, and as far from the canvas's edges,
    /// as in the grid.
    std::int64_t border = 5;
    CanvasSize canvas;
};

/// A full row may grow this much above the start height, and no more.
inline constexpr double kTallestRow = 1.25;

/// Lays photographs out in justified rows, in order. `aspects` holds each photograph's width over
/// its height as it is shown (0 when it is not known: it gets no place); `starts_sheet`, when not
/// empty, marks the photographs that begin a sheet of their own (each folder's first).
///
/// A row takes photographs at the start height until the next one would reach past the canvas;
/// it is then scaled to span the canvas's width exactly. When that would make it more than
/// kTallestRow times the start height, the row takes that next photograph as well and is scaled
/// down instead, so every full row spans the width and none grows beyond the bound. Tile widths
/// are whole pixels, the rounding spread over the row so that it ends exactly at the edge. A
/// photograph wider than the canvas on its own is scaled to it. The last row of a sheet (where
/// the photographs or the folder end, or where a row of the start height would not fit below)
/// keeps the start height and starts at the left: its photographs that do not fit at that height
/// go on to the next sheet.
std::vector<std::optional<RowCell>> justified_rows(const std::vector<double>& aspects,
                                                   const std::vector<bool>& starts_sheet,
                                                   const JustifiedFrame& frame);

/// The part of the canvas a sheet of justified rows keeps: the tiles with the gap around them.
CropBox justified_sheet_box(const std::vector<RowCell>& cells, const JustifiedFrame& frame);

}  // namespace mosavo
