#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mosavo {

/// A font file and the face within it, as fontconfig names them.
struct FontFile {
    std::string path;
    int index = 0;
};

/// A font that has `code`, in the wanted weight, as fontconfig's fallback for sans-serif text
/// offers it; an empty path when no installed font has it.
FontFile find_fallback_font(char32_t code, bool bold);

/// The faces one painter draws a line with: its own face first (slot 0), then faces that
/// fontconfig offers for the characters that face lacks, opened as lines need them, all at the
/// own face's size. The own face and its library stay the caller's and must outlive the chain.
/// One thread at a time.
class FontChain {
public:
    FontChain(FT_Library library, FT_Face own, bool bold);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    /// Brings every face to the own face's size, after the caller set that one.
    void follow_size();
    /// The face in `slot`.
    FT_Face face(std::size_t slot) const { return faces_[slot].face; }
    /// The slot of the first face that has `code`; the own face's when none has it.
    std::size_t slot_for(char32_t code);
    /// The shaper's view of the face in `slot`.
    hb_font_t* shaper(std::size_t slot);

private:
    struct Entry {
        FT_Face face = nullptr;
        hb_font_t* font = nullptr;
    };
    FT_Library library_;
    bool bold_;
    std::vector<Entry> faces_;
    std::unordered_map<char32_t, std::size_t> slots_;
    std::vector<FontFile> opened_;  // the fallback faces tried, kept or not
};

/// Whether `text` needs more than the own face's glyphs set one after the other from left to
/// right: right-to-left or joining scripts, marks, bidirectional controls, or characters the
/// face lacks. Text that does not is drawn as it always was, glyph by glyph.
bool needs_shaping(std::u32string_view text, FT_Face own);

/// One glyph of a shaped line: the face's slot, its index in that face, and where its origin
/// lies from the line's start, in 26.6 pixels (y upward).
struct ShapedGlyph {
    std::size_t slot = 0;
    FT_UInt index = 0;
    FT_Pos x = 0;
    FT_Pos y = 0;
};

/// A line of glyphs from left to right and the pen's advance over all of it (26.6).
struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    FT_Pos advance = 0;
};

/// `text` as one line for display: put in visual order by the bidirectional algorithm (the
/// line's direction is its first strong character's), each run of one direction, script and
/// face shaped by HarfBuzz.
ShapedLine shape_line(std::u32string_view text, FontChain& fonts);

}  // namespace mosavo
