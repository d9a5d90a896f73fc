/*
 * Lays a caption's pixels onto an RGB or RGBA tile. band_color_for picks a black or white band by
 * its contrast with the text colour, paint_band blends whole rows toward that colour, and
 * paint_line merges one laid-out line's glyph coverages into a mask clipped to the tile, then
 * blends the text colour in by that mask. All ink goes through blend() with a coverage of 0 to
 * 255, and alpha, when the tile has it, moves toward opaque by the same amount.
 */
#include "text/caption_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "text/caption_detail.h"

// A caption's pixels: the band and the glyphs of each line, laid on the tile by coverage.

namespace mosavo {

namespace {

// Undoes the sRGB curve to get linear light: 128 gives about 0.216.
double linear_light(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// Relative luminance with the sRGB weights, then the contrast ratio against black and against
// white, with ties going to black. For pure red the luminance is 0.2126, giving 5.25 against black
// and 4.0 against white, so the band is black.
Rgb band_color_for(Rgb text) {
    const double luminance = 0.2126 * linear_light(text.red) + 0.7152 * linear_light(text.green) +
                             0.0722 * linear_light(text.blue);
    const double against_black = (luminance + 0.05) / 0.05;
    const double against_white = 1.05 / (luminance + 0.05);
    return against_black >= against_white ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

void paint_band(Raster& tile, long long top, long long bottom, Rgb color) {
    // The band lets a fraction of the photograph show through.
    const unsigned coverage = 192;
    // Rows are clipped to the tile, so a band reaching past either edge paints only what lies
    // inside; an empty or inverted range paints nothing.
    for (long long y = std::max(0LL, top); y < std::min<long long>(bottom, tile.height); ++y) {
        std::uint8_t* pixel = tile.row(static_cast<int>(y));
        for (int x = 0; x < tile.width; ++x, pixel += tile.bands) {
            pixel[0] = blend(pixel[0], color.red, coverage);
            pixel[1] = blend(pixel[1], color.green, coverage);
            pixel[2] = blend(pixel[2], color.blue, coverage);
            if (tile.bands == 4) pixel[3] = blend(pixel[3], 255, coverage);
        }
    }
}

void paint_line(Raster& tile, const Layout& layout, const CaptionBox& box, Rgb color) {
    // The box is clipped to the tile first, so a line wider than the tile, with a negative x,
    // loses its ends here.
    const long long left = std::max(box.x, 0LL);
    const long long right = std::min(box.x + box.width, static_cast<long long>(tile.width));
    const long long top = std::max(box.y, 0LL);
    const long long bottom = std::min(box.y + box.height, static_cast<long long>(tile.height));
    if (left >= right || top >= bottom) return;
    const int mask_width = static_cast<int>(right - left);
    const int mask_height = static_cast<int>(bottom - top);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(mask_width) * mask_height);

    // Glyphs that touch share the mask by the larger coverage, so an overlap is not painted twice.
    for (const PlacedGlyph& placed : layout.glyphs) {
        const Glyph& g = *placed.glyph;
        const long long glyph_left = box.x + placed.column;
        // The baseline lies at box.y + ascent; the glyph's origin sits rise rows above it and its
        // bitmap starts top rows above that. With ascent 40, rise 0 and top 30, the bitmap starts
        // 10 rows below the box top.
        const long long glyph_top = box.y + layout.ascent - placed.rise - g.top;
        const long long x0 = std::max(glyph_left, left);
        const long long x1 = std::min(glyph_left + g.width, right);
        const long long y0 = std::max(glyph_top, top);
        const long long y1 = std::min(glyph_top + g.rows, bottom);
        for (long long y = y0; y < y1; ++y) {
            const std::uint8_t* source =
                g.coverage.data() + (y - glyph_top) * g.width + (x0 - glyph_left);
            std::uint8_t* target = mask.data() + (y - top) * mask_width + (x0 - left);
            for (long long x = x0; x < x1; ++x, ++source, ++target) {
                *target = std::max(*target, *source);
            }
        }
    }

    for (int y = 0; y < mask_height; ++y) {
        const std::uint8_t* coverage = mask.data() + static_cast<std::size_t>(y) * mask_width;
        for (int x = 0; x < mask_width; ++x) {
            const unsigned c = coverage[x];
            // Pixels that no glyph covers are skipped, so the tile keeps its exact values around
            // the letters.
            if (c == 0) continue;
            std::uint8_t* pixel = tile.at(static_cast<int>(left) + x, static_cast<int>(top) + y);
            pixel[0] = blend(pixel[0], color.red, c);
            pixel[1] = blend(pixel[1], color.green, c);
            pixel[2] = blend(pixel[2], color.blue, c);
            if (tile.bands == 4) pixel[3] = blend(pixel[3], 255, c);
        }
    }
}

}  // namespace mosavo
