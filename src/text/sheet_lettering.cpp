#include "text/sheet_lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/run_error.h"
#include "text/caption_detail.h"
#include "text/text_shaping.h"

namespace mosavo {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

}  // namespace

struct Lettering::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::unique_ptr<FontChain> chain;
    std::string failure;
    bool tried = false;
    // A header is measured many times over while it is shortened; its letters are few.
    std::unordered_map<char32_t, FT_Pos> advances;

    ~Face() {
        chain.reset();
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // The regular face reads best in a running line; the bold one serves when it is all there is.
    void load(const CaptionFonts& fonts, std::int64_t pixel_size) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            failure = "Cannot start the font renderer";
            return;
        }
        for (const std::string* path : {&fonts.regular, &fonts.bold}) {
            if (path->empty() || FT_New_Face(library, path->c_str(), 0, &face) != 0) {
                face = nullptr;
                continue;
            }
            if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
                FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) == 0) {
                chain = std::make_unique<FontChain>(library, face, path == &fonts.bold);
                return;
            }
            FT_Done_Face(face);
            face = nullptr;
        }
        failure =
            "No font for the header and footer: neither Arial nor a font with its metrics "
            "(Liberation Sans, Arimo) can be loaded";
    }

    FT_Pos advance(char32_t code) {
        if (auto it = advances.find(code); it != advances.end()) return it->second;
        FT_Pos value = 0;
        if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) == 0) value = face->glyph->advance.x;
        advances.emplace(code, value);
        return value;
    }

    std::int64_t width(const std::u32string& text) {
        if (needs_shaping(text, face)) return (shape_line(text, *chain).advance + 63) >> 6;
        FT_Pos pen = 0;
        for (char32_t c : text) pen += advance(c);
        return (pen + 63) >> 6;
    }
};

Lettering::Lettering(CaptionFonts fonts, std::int64_t pixel_size)
    : fonts_(std::move(fonts)), pixel_size_(pixel_size), face_(std::make_unique<Face>()) {}
Lettering::~Lettering() = default;

std::int64_t Lettering::measure(const std::string& text) {
    if (!face_->tried) face_->load(fonts_, pixel_size_);
    if (!face_->failure.empty()) throw RunError(FailureKind::font, face_->failure);
    return face_->width(decode_utf8(text));
}

std::string Lettering::fit(const std::string& text, std::int64_t width) {
    if (measure(text) <= width) return text;
    // Keep as much of both ends as fits: the start and the end of a path or title say most.
    const std::u32string whole = decode_utf8(text);
    auto keeping = [&](std::size_t keep) {
        std::u32string shortened = whole.substr(0, (keep + 1) / 2);
        shortened += kEllipsis;
        shortened += whole.substr(whole.size() - keep / 2);
        return shortened;
    };
    // The width grows with every character kept, so halving the range finds the most that fit
    // in a few measurements where trying each count would take as many as the text is long.
    if (whole.empty() || face_->width(keeping(0)) > width) return {};
    std::size_t fits = 0, too_many = whole.size();
    while (too_many - fits > 1) {
        const std::size_t middle = fits + (too_many - fits) / 2;
        if (face_->width(keeping(middle)) <= width)
            fits = middle;
        else
            too_many = middle;
    }
    return encode_utf8(keeping(fits));
}

namespace {

// Lays the coverage of the glyph rendered in `slot` on the canvas with its first column at `left`
// and its first row at `top`; what falls outside the canvas is cut off.
void lay_glyph(Raster& canvas, const FT_GlyphSlot slot, std::int64_t left, std::int64_t top,
               Rgb color) {
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const std::int64_t y = top + row;
        if (y < 0 || y >= canvas.height) continue;
        const unsigned char* coverage =
            bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const std::int64_t x = left + column;
            const unsigned c = coverage[column];
            if (c == 0 || x < 0 || x >= canvas.width) continue;
            std::uint8_t* pixel = canvas.at(static_cast<int>(x), static_cast<int>(y));
            pixel[0] = blend(pixel[0], color.red, c);
            pixel[1] = blend(pixel[1], color.green, c);
            pixel[2] = blend(pixel[2], color.blue, c);
        }
    }
}

}  // namespace

void Lettering::draw_line(Raster& canvas, const std::string& text, PixelBox box, Rgb color) {
    const std::u32string line = decode_utf8(fit(text, box.width));
    FT_Face face = face_->face;
    const FT_Size_Metrics& metrics = face->size->metrics;
    const std::int64_t ascent = (metrics.ascender + 63) >> 6;
    const std::int64_t height = ascent + ((-metrics.descender + 63) >> 6);
    const std::int64_t baseline = box.top + (box.height - height) / 2 + ascent;
    const FT_Pos start = (box.left + (box.width - face_->width(line)) / 2) * 64;

    if (needs_shaping(line, face)) {
        for (const ShapedGlyph& glyph : shape_line(line, *face_->chain).glyphs) {
            const FT_Face source = face_->chain->face(glyph.slot);
            if (FT_Load_Glyph(source, glyph.index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
                continue;
            const FT_GlyphSlot slot = source->glyph;
            lay_glyph(canvas, slot, ((start + glyph.x + 32) >> 6) + slot->bitmap_left,
                      baseline - ((glyph.y + 32) >> 6) - slot->bitmap_top, color);
        }
        return;
    }
    FT_Pos pen = start;
    for (char32_t code : line) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        lay_glyph(canvas, slot, ((pen + 32) >> 6) + slot->bitmap_left, baseline - slot->bitmap_top,
                  color);
        pen += slot->advance.x;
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
    const double with_black = (luminance + 0.05) / 0.05;
    const double with_white = 1.05 / (luminance + 0.05);
    return with_white > with_black ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

}  // namespace mosavo
