#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/raster.h"
#include "text/caption.h"

namespace mosavo {

/// A box on a canvas, in pixels.
struct PixelBox {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

/// Draws single lines of text (a sheet's header and footer) onto canvases, in the caption's
/// fonts at one size. Loads its font on first use; one thread at a time.
class Lettering {
public:
    Lettering(CaptionFonts fonts, std::int64_t pixel_size);
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    /// The width in pixels that `text` takes.
    std::int64_t measure(const std::string& text);
    /// `text` as it fits in `width` pixels: whole, or shortened in the middle with "…".
    std::string fit(const std::string& text, std::int64_t width);
    /// Draws `text`, shortened to fit, centred in `box` of `canvas` (RGB or RGBA) in `color`;
    /// what falls outside the canvas is cut off. Throws RunError ("font") when no font can
    /// be loaded.
    void draw_line(Raster& canvas, const std::string& text, PixelBox box, Rgb color);

private:
    struct Face;
    CaptionFonts fonts_;
    std::int64_t pixel_size_;
    std::unique_ptr<Face> face_;
};

/// The colour that text on `background` is drawn in: black, or white on a dark background.
Rgb text_color_on(Rgb background);

}  // namespace mosavo
