#pragma once

#include <cstdint>

namespace mosavo {

/// The canvas that a run's tiles are laid out on, in pixels. The default is US Letter in
/// landscape at 300 dots per inch.
struct CanvasSize {
    std::int64_t width = 3300;
    std::int64_t height = 2550;
    friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};

/// The cell height for a picture width: a little more than three quarters of it (the division by
/// 1.33333333333333 rather than by 4/3 decides some row counts, so it stays exactly this).
inline double cell_height(std::int64_t tile_width) {
    return static_cast<double>(tile_width) / 1.33333333333333;
}

/// The part of a canvas that a page file keeps, from its top-left corner.
struct CropBox {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const CropBox&, const CropBox&) = default;
};

/// Where tiles go on the pages of one run, as numbers only: positions, row wrap, the page-full
/// test and the crop boxes. The page layout applies its answers to pixels. Positions stay
/// fractional and are cut to whole pixels only for pasting and cropping.
class PageGeometry {
public:
    PageGeometry(std::int64_t tile_width, double cell_height, std::int64_t border,
                 CanvasSize canvas = {});

    /// Top-left corner of the next tile on the canvas.
    std::int64_t paste_x() const { return x_ + border_; }
    std::int64_t paste_y() const;

    /// Moves past the tile just placed.
    void advance();
    /// Whether a further cell would reach past the right edge of the canvas.
    bool row_full() const;
    /// Starts the next row; one pixel higher after rows 3, 5, 7, ...
    void wrap_row();
    /// Whether a row of cells at the current position would reach past the bottom of the canvas.
    bool page_full() const;
    /// Whether no row of cells would fit below the current one.
    bool last_row() const;
    /// The crop box of a page written because it is full.
    CropBox full_page_box();
    /// Starts the next page.
    void new_page();
    /// The crop box of the run's last page.
    CropBox last_page_box();

    int row() const { return row_counter_; }
    int page() const { return canvas_counter_; }

private:
    std::int64_t width_;
    double height_;
    std::int64_t border_;
    CanvasSize canvas_;

    std::int64_t x_;
    double y_;
    int row_counter_ = 1;
    int canvas_counter_ = 1;
    std::int64_t width_limit_ = 0;
    std::int64_t widest_point_ = 0;
    double height_limit_ = 0;
    double highest_point_ = 0;
};

}  // namespace mosavo
