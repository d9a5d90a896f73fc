/*
 * Measures, fits and draws one-line captions with FreeType onto an RGB raster, and picks black or
 * white text for a background colour. Lettering keeps its fonts and pixel size and a Face that is
 * loaded only on the first measure. fit measures before it shortens from the middle, and draw_line
 * goes through fit, so the face is loaded, or a PictureError thrown, before its metrics are read.
 */
#include "sheets/sheet_lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "sheets/caption_detail.h"
#include "sheets/picture_error.h"

namespace mosavo {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

}  // namespace

struct Lettering::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string failure;
    bool tried = false;

    ~Face() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // The regular face reads best in a running line; the bold one serves when it is all there is.
    void load(const CaptionFonts& fonts, std::int64_t pixel_size) {
        // tried is set first, so a failed load is not repeated and every later measure throws the
        // same failure text.
        tried = true;
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            failure = "Cannot start the font renderer";
            return;
        }
        for (const std::string& path : {fonts.regular, fonts.bold}) {
            // A face that fails to load, to take a Unicode charmap or to take the pixel size is
            // released, and the next path is tried.
            if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
                face = nullptr;
                continue;
            }
            if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
                FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) == 0)
                return;
            FT_Done_Face(face);
            face = nullptr;
        }
        failure =
            "No font for the header and footer: neither Arial nor a font with its metrics "
            "(Liberation Sans, Arimo) can be loaded";
    }

    FT_Pos advance(char32_t code) {
        // A character whose glyph cannot be loaded adds no width.
        if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) != 0) return 0;
        return face->glyph->advance.x;
    }

    std::int64_t width(const std::u32string& text) {
        FT_Pos pen = 0;
        for (char32_t c : text) pen += advance(c);
        // Advances are in 64ths of a pixel and the total rounds up: a pen of 1000 gives (1000 +
        // 63) >> 6 = 16 pixels.
        return (pen + 63) >> 6;
    }
};

Lettering::Lettering(CaptionFonts fonts, std::int64_t pixel_size)
    : fonts_(std::move(fonts)), pixel_size_(pixel_size), face_(std::make_unique<Face>()) {}
Lettering::~Lettering() = default;

std::int64_t Lettering::measure(const std::string& text) {
    if (!face_->tried) face_->load(fonts_, pixel_size_);
    if (!face_->failure.empty()) throw PictureError(FailureKind::font, face_->failure);
    return face_->width(decode_utf8(text));
}

std::string Lettering::fit(const std::string& text, std::int64_t width) {
    if (measure(text) <= width) return text;
    // Keep as much of both ends as fits: the start and the end of a path or title say most.
    const std::u32string whole = decode_utf8(text);
    // Each try keeps keep characters, with the odd one at the start. For the 8 characters
    // "abcdefgh" the first try is "abcd…fgh". keep 0 leaves the ellipsis alone, and when even that
    // is too wide the result is empty.
    for (std::size_t keep = whole.size(); keep-- > 0;) {
        std::u32string shortened = whole.substr(0, (keep + 1) / 2);
        shortened += kEllipsis;
        shortened += whole.substr(whole.size() - keep / 2);
        if (face_->width(shortened) <= width) return encode_utf8(shortened);
    }
    return {};
}

void Lettering::draw_line(Raster& canvas, const std::string& text, PixelBox box, Rgb color) {
    // fit calls measure, which loads the face or throws, before face_->face is read below.
    const std::u32string line = decode_utf8(fit(text, box.width));
    FT_Face face = face_->face;
    const FT_Size_Metrics& metrics = face->size->metrics;
    const std::int64_t ascent = (metrics.ascender + 63) >> 6;
    const std::int64_t height = ascent + ((-metrics.descender + 63) >> 6);
    // The line's height, ascent plus descent each rounded up, is centred in the box. The pen
    // starts in 64ths, so a box at left 100 and 500 wide holding a 300-pixel line begins at 200 *
    // 64.
    const std::int64_t baseline = box.top + (box.height - height) / 2 + ascent;
    FT_Pos pen = (box.left + (box.width - face_->width(line)) / 2) * 64;

    for (char32_t code : line) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const std::int64_t left = ((pen + 32) >> 6) + slot->bitmap_left;
        const std::int64_t top = baseline - slot->bitmap_top;
        // The pen moves on before the pixel-mode check, so a glyph not rendered in grey still
        // keeps its space.
        pen += slot->advance.x;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const std::int64_t y = top + row;
            if (y < 0 || y >= canvas.height) continue;
            const unsigned char* coverage =
                bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const std::int64_t x = left + column;
                const unsigned c = coverage[column];
                // Pixels outside the canvas are skipped. Each kept one is mixed towards the text
                // colour with the glyph's coverage c as the weight.
                if (c == 0 || x < 0 || x >= canvas.width) continue;
                std::uint8_t* pixel = canvas.at(static_cast<int>(x), static_cast<int>(y));
                pixel[0] = blend(pixel[0], color.red, c);
                pixel[1] = blend(pixel[1], color.green, c);
                pixel[2] = blend(pixel[2], color.blue, c);
            }
        }
    }
}

Rgb text_color_on(Rgb background) {
    // Whichever of black and white stands out more, by the contrast ratio of WCAG 2: black on
    // red, white on blue, green, brown and purple.
    auto linear = [](std::uint8_t channel) {
        double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(background.red) + 0.7152 * linear(background.green) +
                             0.0722 * linear(background.blue);
    // With luminance L, white wins when 1.05 / (L + 0.05) exceeds (L + 0.05) / 0.05, which is
    // below about L = 0.179.
    const double with_black = (luminance + 0.05) / 0.05;
    const double with_white = 1.05 / (luminance + 0.05);
    return with_white > with_black ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

}  // namespace mosavo
