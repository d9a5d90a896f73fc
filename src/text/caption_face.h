#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/caption.h"
#include "text/text_shaping.h"

// The caption painter's font: loading it, its glyphs, and the layout of a line.

namespace mosavo {

/// FreeType's text for one of its error codes.
const char* freetype_error_text(FT_Error error_code);

/// One glyph at the painter's size, rendered once and kept: a run captions hundreds of tiles
/// with the same few letters.
struct Glyph {
    int left = 0;  ///< from the pen position to the first column of the bitmap
    int top = 0;   ///< from the baseline up to the first row of the bitmap
    int width = 0;
    int rows = 0;
    FT_Pos advance = 0;  ///< 26.6
    std::vector<std::uint8_t> coverage;
};

/// A glyph where a line puts it.
struct PlacedGlyph {
    const Glyph* glyph;
    long long column;  ///< of the bitmap's first column, within the box
    long long rise;    ///< of its origin above the baseline, in pixels
};

/// A line laid out in its measured box.
struct Layout {
    long long width = 0;
    long long height = 0;
    long long ascent = 0;  ///< rows from the top of the box to the baseline
    std::vector<PlacedGlyph> glyphs;
};

/// The painter's font, loaded on first use, with the faces that stand in for characters it
/// lacks.
struct CaptionPainter::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::unique_ptr<FontChain> chain;
    bool tried = false;
    std::string failure;  ///< why no font could be loaded, once tried
    FT_UInt size = 0;
    std::unordered_map<FT_UInt, std::unordered_map<std::uint64_t, Glyph>> glyphs_by_size;
    std::unordered_map<std::uint64_t, Glyph>* glyphs = nullptr;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face();

    /// Throws RunError ("font") when neither font can be loaded.
    void prepare(const CaptionFonts& fonts);
    /// Throws RunError ("value") for a size FreeType refuses.
    void set_size(long long wanted);
    /// The glyph `index` of the face in the chain's `slot`, at the current size.
    const Glyph& glyph(std::size_t slot, FT_UInt index);
    /// `text` laid out at the current size.
    Layout lay_out(std::string_view text);

private:
    std::string open(const std::string& path);
    void load(const CaptionFonts& fonts);
};

}  // namespace mosavo
