#include "text/caption_face.h"

#include <algorithm>

#include "core/run_error.h"
#include "text/caption_detail.h"

namespace mosavo {

// FreeType is built without its own error texts; this spells them out from its error list.
const char* freetype_error_text(FT_Error error_code) {
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (error_code) {
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "unknown error";
}

CaptionPainter::Face::~Face() {
    // The chain's faces live in the library and lean on the own face.
    chain.reset();
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
}

// Empty on success, otherwise why `path` is no usable caption font.
std::string CaptionPainter::Face::open(const std::string& path) {
    if (path.empty()) return "not installed";
    FT_Face candidate = nullptr;
    if (const FT_Error error = FT_New_Face(library, path.c_str(), 0, &candidate)) {
        return freetype_error_text(error);
    }
    const char* flaw = nullptr;
    if (!FT_IS_SCALABLE(candidate)) {
        flaw = "not a scalable font";
    } else if (FT_Select_Charmap(candidate, FT_ENCODING_UNICODE) != 0) {
        flaw = "no Unicode character map";
    }
    if (flaw != nullptr) {
        FT_Done_Face(candidate);
        return flaw;
    }
    face = candidate;
    return {};
}

void CaptionPainter::Face::load(const CaptionFonts& fonts) {
    tried = true;
    if (const FT_Error error = FT_Init_FreeType(&library)) {
        library = nullptr;
        failure = std::string("Cannot start the font renderer: ") + freetype_error_text(error);
        return;
    }
    const std::string bold_flaw = open(fonts.bold);
    if (bold_flaw.empty()) {
        chain = std::make_unique<FontChain>(library, face, true);
        return;
    }
    const std::string regular_flaw = open(fonts.regular);
    if (regular_flaw.empty()) {
        chain = std::make_unique<FontChain>(library, face, false);
        return;
    }
    // Name the last font that was there to try; with neither, say what is missing.
    if (!fonts.regular.empty()) {
        failure = "Cannot load the caption font \"" + fonts.regular + "\": " + regular_flaw;
    } else if (!fonts.bold.empty()) {
        failure = "Cannot load the caption font \"" + fonts.bold + "\": " + bold_flaw;
    } else {
        failure =
            "No caption font: neither Arial nor a font with its metrics (Liberation Sans, "
            "Arimo) is installed";
    }
}

// The font is loaded on first use and a failure kept, so that every caption of a run without a
// usable font fails alike without touching the disk again.
void CaptionPainter::Face::prepare(const CaptionFonts& fonts) {
    if (!tried) load(fonts);
    if (!failure.empty()) throw RunError(FailureKind::font, failure);
}

void CaptionPainter::Face::set_size(long long wanted) {
    if (static_cast<unsigned long long>(wanted) == size) return;
    size = 0;
    const FT_Error error = wanted > 0xFFFF
                               ? FT_Err_Invalid_Pixel_Size
                               : FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(wanted));
    if (error != 0) {
        throw RunError(FailureKind::value, "Cannot draw a caption at font size " +
                                               std::to_string(wanted) + ": " +
                                               freetype_error_text(error));
    }
    size = static_cast<FT_UInt>(wanted);
    chain->follow_size();
    // Each size keeps its own glyphs: a run that shrinks some captions goes back and forth.
    glyphs = &glyphs_by_size[size];
}

const Glyph& CaptionPainter::Face::glyph(std::size_t slot, FT_UInt index) {
    const std::uint64_t key = (std::uint64_t{slot} << 32) | index;
    if (auto it = glyphs->find(key); it != glyphs->end()) return it->second;
    Glyph& glyph = (*glyphs)[key];
    const FT_Face source = chain->face(slot);
    // Outlines only: embedded bitmaps would come in other pixel formats and sizes.
    FT_Error error = FT_Load_Glyph(source, index, FT_LOAD_NO_BITMAP);
    if (error != 0) return glyph;  // drawn as nothing and taking no room
    const FT_GlyphSlot loaded = source->glyph;
    glyph.advance = loaded->advance.x;
    error = FT_Render_Glyph(loaded, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bitmap = loaded->bitmap;
    if (error != 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256) {
        return glyph;
    }
    glyph.left = loaded->bitmap_left;
    glyph.top = loaded->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + glyph.width, glyph.coverage.begin() + std::ptrdiff_t{y} * glyph.width);
    }
    return glyph;
}

// The measured box: from the pen's start (or the first ink left of it) to the pen's end (or the
// last ink right of it), and from the face's ascender down to its descender, each rounded
// outward to whole pixels. The baseline and every descender thus lie inside it.
Layout CaptionPainter::Face::lay_out(std::string_view text) {
    Layout layout;
    const FT_Size_Metrics& metrics = face->size->metrics;
    layout.ascent = (metrics.ascender + 63) >> 6;
    layout.height = layout.ascent + ((-metrics.descender + 63) >> 6);

    FT_Pos pen = 0;
    long long ink_left = 0, ink_right = 0;
    auto place = [&](const Glyph& g, FT_Pos origin, FT_Pos rise) {
        const long long column = ((origin + 32) >> 6) + g.left;
        layout.glyphs.push_back({&g, column, (rise + 32) >> 6});
        if (g.width > 0) {
            ink_left = std::min(ink_left, column);
            ink_right = std::max(ink_right, column + g.width);
        }
    };
    const std::u32string characters = decode_utf8(text);
    if (needs_shaping(characters, face)) {
        const ShapedLine line = shape_line(characters, *chain);
        for (const ShapedGlyph& shaped : line.glyphs)
            place(glyph(shaped.slot, shaped.index), shaped.x, shaped.y);
        pen = line.advance;
    } else {
        // Text of the face's own letters from left to right keeps the look captions always
        // had: its advances, and its kerning table's pairs.
        const bool kerning = FT_HAS_KERNING(face);
        FT_UInt previous = 0;
        for (const char32_t code : characters) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (kerning && previous != 0 && index != 0) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0) {
                    pen += delta.x;
                }
            }
            const Glyph& g = glyph(0, index);
            place(g, pen, 0);
            pen += g.advance;
            previous = index;
        }
    }
    const long long left = std::min(0LL, ink_left);
    const long long right = std::max<long long>((pen + 32) >> 6, ink_right);
    layout.width = right - left;
    for (PlacedGlyph& placed : layout.glyphs) placed.column -= left;
    return layout;
}

}  // namespace mosavo
