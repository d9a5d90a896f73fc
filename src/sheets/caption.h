#pragma once

#include <memory>
#include <string>

#include "sheets/raster.h"

namespace mosavo {

/// The caption's font files in order of preference: a bold face, then a regular one. An empty
/// path, or one that cannot be loaded, counts as missing.
struct CaptionFonts {
    std::string bold;
    std::string regular;
};

/// Arial Bold and Arial, or faces metric-compatible with them (Liberation Sans, Arimo), as
/// fontconfig finds them on this machine.
CaptionFonts find_caption_fonts();

/// The caption of a picture: its file name with ".jpeg", ".jpg", ".JPG" and ".JPEG" removed
/// (in that order, everywhere in the name) and every "_" turned into a blank.
std::string caption_text(const std::string& path);

/// Where a caption goes on a tile, in tile pixels: the measured box of the text, tw × th, with its
/// top-left corner at (x, y). x is negative when the text is wider than the tile.
struct CaptionBox {
    long long x = 0;
    long long y = 0;
    long long width = 0;
    long long height = 0;
};

/// Draws file-name captions onto tiles for one run, or one worker of a run. Each painter loads
/// its own font face, so painters on different threads share nothing; a painter itself serves
/// one thread at a time.
class CaptionPainter {
public:
    explicit CaptionPainter(CaptionFonts fonts);
    ~CaptionPainter();
    CaptionPainter(const CaptionPainter&) = delete;
    CaptionPainter& operator=(const CaptionPainter&) = delete;

    /// Draws the caption of `path` in opaque red, centred along the bottom edge of `tile` (RGBA,
    /// picture_width × floor(cell_height)), cut off at the tile's edges. Throws PictureError of
    /// kind "font" when neither font can be loaded, and of kind "value" when the font size
    /// picture_width / 10 rounds down to nothing (widths below 10).
    void draw(Raster& tile, const std::string& path, long long picture_width, double cell_height);

    /// The box that draw() fills for `path`, without drawing; fails as draw() does.
    CaptionBox place(const std::string& path, long long picture_width, double cell_height);

private:
    struct Face;
    CaptionFonts fonts_;
    std::unique_ptr<Face> face_;
};

/// One caption with a painter of its own.
void draw_caption(Raster& tile, const std::string& path, long long picture_width,
                  double cell_height, const CaptionFonts& fonts);

}  // namespace mosavo
