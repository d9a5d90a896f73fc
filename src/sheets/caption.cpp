/*
 * Provides captions without fonts or drawing: no font paths are found, the caption text is the
 * path unchanged, and every draw throws a PictureError of kind "font", which draw_caption passes
 * on.
 */
#include "sheets/caption.h"

#include "sheets/picture_error.h"

namespace mosavo {

struct CaptionPainter::Face {};

CaptionFonts find_caption_fonts() {
    return {};
}

std::string caption_text(const std::string& path) {
    return path;
}

CaptionPainter::CaptionPainter(CaptionFonts fonts) : fonts_(std::move(fonts)) {}
CaptionPainter::~CaptionPainter() = default;

void CaptionPainter::draw(Raster&, const std::string&, long long, double) {
    throw PictureError("font", "captions are not available yet");
}

void draw_caption(Raster& tile, const std::string& path, long long picture_width,
                  double cell_height, const CaptionFonts& fonts) {
    CaptionPainter(fonts).draw(tile, path, picture_width, cell_height);
}

}  // namespace mosavo
