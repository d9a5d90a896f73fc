#include "pages/page_geometry.h"

#include <algorithm>
#include <cmath>

namespace mosavo {

namespace {

// A page file can be no larger than a JPEG allows, and no smaller than one pixel.
constexpr std::int64_t kLargestPageSide = 65500;

// After rows 3, 5, 7, ... of a page the next row starts one pixel higher: the pages keep this
// rhythm of rows, which decides how many rows fit.
bool lifts_next_row(int finished_row) {
    return finished_row % 2 == 1 && finished_row != 1;
}

std::int64_t whole_part(double value) {
    double clamped = std::clamp(std::trunc(value), -1e15, 1e15);
    return static_cast<std::int64_t>(clamped);
}

CropBox page_box(double width, double height) {
    return {std::clamp<std::int64_t>(whole_part(width), 1, kLargestPageSide),
            std::clamp<std::int64_t>(whole_part(height), 1, kLargestPageSide)};
}

}  // namespace

PageGeometry::PageGeometry(std::int64_t tile_width, double cell_height, std::int64_t border,
                           CanvasSize canvas)
    : width_(tile_width),
      height_(cell_height),
      border_(border),
      canvas_(canvas),
      x_(border),
      y_(border) {}

std::int64_t PageGeometry::paste_y() const {
    return whole_part(y_ + border_);
}

void PageGeometry::advance() {
    x_ = x_ + width_ + 2 * border_;
    width_limit_ = x_ + border_;
    highest_point_ = y_ + 2 * border_ + height_;
}

bool PageGeometry::row_full() const {
    return x_ > canvas_.width - width_ - 2 * border_;
}

void PageGeometry::wrap_row() {
    widest_point_ = x_ + border_;
    x_ = border_;
    // Summed in the order the row height is defined, (y + H) + 2B: in floating point another
    // order can differ in the last bit and decide whether one more row fits.
    y_ = y_ + height_ + 2 * border_;
    if (lifts_next_row(row_counter_)) y_ -= 1;
    ++row_counter_;
}

bool PageGeometry::page_full() const {
    return y_ + height_ + 2 * border_ > canvas_.height;
}

bool PageGeometry::last_row() const {
    // Where wrap_row would start the next row, in its order of sums.
    double next = y_ + height_ + 2 * border_;
    if (lifts_next_row(row_counter_)) next -= 1;
    return next + height_ + 2 * border_ > canvas_.height;
}

CropBox PageGeometry::full_page_box() {
    height_limit_ = y_ + border_;
    return page_box(static_cast<double>(width_limit_), height_limit_);
}

void PageGeometry::new_page() {
    x_ = border_;
    y_ = border_;
    row_counter_ = 1;
    ++canvas_counter_;
    widest_point_ = 0;
}

CropBox PageGeometry::last_page_box() {
    height_limit_ = y_ + border_;
    double width = static_cast<double>(std::max(width_limit_, widest_point_));
    if (width < 20) width = static_cast<double>(canvas_.width);
    double height = std::max(height_limit_, highest_point_);
    if (height < 20) height = height_ + 4 * border_;
    return page_box(width, height);
}

}  // namespace mosavo
