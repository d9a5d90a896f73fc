#pragma once

#include "core/raster.h"
#include "text/caption.h"
#include "text/caption_face.h"

namespace mosavo {

/// Black or white, whichever stands out more from the text by the contrast of their relative
/// luminances: red, yellow and white get a dark band, blue, purple and black a light one.
Rgb band_color_for(Rgb text);

/// Moves every pixel of the rows [top, bottom) of `tile` toward `color` by the band's
/// coverage, alpha toward opaque.
void paint_band(Raster& tile, long long top, long long bottom, Rgb color);

/// Paints one laid-out line with its box at `box` in `color`, only where it lies on the tile.
void paint_line(Raster& tile, const Layout& layout, const CaptionBox& box, Rgb color);

}  // namespace mosavo
