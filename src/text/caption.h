#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster.h"
#include "core/run_settings.h"
#include "text/caption_fields.h"
#include "text/caption_font.h"
#include "text/caption_template.h"
#include "text/caption_text.h"

namespace mosavo {

/// What every caption of a run says and how it looks. Made without arguments, it is the plain
/// file-name caption: {caption} in red, a tenth of the picture width high, centred along the
/// bottom, cut off at the tile's edges.
struct CaptionOptions {
    TextTemplate text = default_text();
    Rgb color{255, 0, 0};
    /// The font size in points; 0 for a tenth of the picture width in pixels.
    double points = 0;
    /// The sheet's resolution, which turns points into pixels.
    std::int64_t dpi = 300;
    CaptionPosition position = CaptionPosition::bottom;
    /// A translucent band across the tile behind the text, dark or light against the colour.
    bool band = false;
    CaptionFit fit = CaptionFit::cut;
    /// The width whose tenth is the default font size, when tiles differ in width; 0 for each
    /// tile's own.
    long long size_width = 0;
    /// The run's input folder, which {relpath} is relative to.
    std::string input_folder;
    /// How {date} writes the day.
    DateFormat date_format;

    static TextTemplate default_text();
};

/// Where a caption goes on a tile, in tile pixels: the measured box of the text, tw × th, with its
/// top-left corner at (x, y). x is negative when the text is wider than the tile.
struct CaptionBox {
    long long x = 0;
    long long y = 0;
    long long width = 0;
    long long height = 0;
};

/// A caption as it will be drawn: its lines after fitting, each with its box, and the font size.
struct CaptionPlan {
    struct Line {
        std::string text;
        CaptionBox box;
    };
    std::vector<Line> lines;
    long long pixel_size = 0;
    /// The rows the band covers (across the whole tile), when there is a band.
    long long band_top = 0;
    long long band_bottom = 0;
};

/// Draws captions onto tiles for one run, or one worker of a run. Each painter loads its own
/// font face, so painters on different threads share nothing; a painter itself serves one thread
/// at a time.
class CaptionPainter {
public:
    explicit CaptionPainter(CaptionFonts fonts, CaptionOptions options = {});
    ~CaptionPainter();
    CaptionPainter(const CaptionPainter&) = delete;
    CaptionPainter& operator=(const CaptionPainter&) = delete;

    /// Draws the caption of `subject` onto `tile` (RGBA, tile_width × floor(cell_height)) as
    /// the painter's options say; with the plain options, the file-name caption in opaque red,
    /// centred along the bottom edge, cut off at the tile's edges. Throws RunError of kind
    /// "font" when neither font can be loaded, and of kind "value" when the font size
    /// tile_width / 10 rounds down to nothing (widths below 10).
    void draw(Raster& tile, const CaptionSubject& subject, long long tile_width,
              double cell_height);
    /// Draws the caption of the picture at `path` with nothing else known of it.
    void draw(Raster& tile, const std::string& path, long long tile_width, double cell_height);

    /// The lines, boxes and size that draw() uses for `subject`, without drawing; fails as
    /// draw() does.
    CaptionPlan plan(const CaptionSubject& subject, long long tile_width, double cell_height);

    /// The box that draw() fills for `path` (around all its lines), without drawing.
    CaptionBox place(const std::string& path, long long tile_width, double cell_height);

private:
    struct Face;
    CaptionFonts fonts_;
    CaptionOptions options_;
    std::unique_ptr<Face> face_;
};

/// One caption with a painter of its own.
void draw_caption(Raster& tile, const std::string& path, long long tile_width, double cell_height,
                  const CaptionFonts& fonts);

}  // namespace mosavo
