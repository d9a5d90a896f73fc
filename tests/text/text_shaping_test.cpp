#include "text/text_shaping.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/raster.h"
#include "text/caption.h"
#include "text/caption_detail.h"
#include "text/sheet_lettering.h"

namespace mosavo {
namespace {

// The caption's regular face at 40 pixels, and a chain of faces around it.
class TextShaping : public ::testing::Test {
protected:
    void SetUp() override {
        const CaptionFonts fonts = find_caption_fonts();
        ASSERT_FALSE(fonts.regular.empty()) << "scripts/install-deps installs Liberation Sans";
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(FT_New_Face(library_, fonts.regular.c_str(), 0, &face_), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 0, 40), 0);
        chain_ = std::make_unique<FontChain>(library_, face_, false);
    }
    void TearDown() override {
        chain_.reset();
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }

    // The own face's glyphs of `text`, one per character, in the order written.
    std::vector<FT_UInt> nominal(std::u32string_view text) const {
        std::vector<FT_UInt> glyphs;
        for (char32_t code : text) glyphs.push_back(FT_Get_Char_Index(face_, code));
        return glyphs;
    }

    std::vector<FT_UInt> shaped(std::u32string_view text) {
        std::vector<FT_UInt> glyphs;
        for (const ShapedGlyph& glyph : shape_line(text, *chain_).glyphs) {
            EXPECT_EQ(glyph.slot, 0u);
            glyphs.push_back(glyph.index);
        }
        return glyphs;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::unique_ptr<FontChain> chain_;
};

TEST_F(TextShaping, OnlyTextBeyondTheFacesOwnLettersIsShaped) {
    for (const char32_t* plain :
         {U"DSC_123 (1)", U"Straße München Ærø", U"Ωmega Привет", U"1/250 s · 60×40 — “x” …", U""})
        EXPECT_FALSE(needs_shaping(plain, face_)) << encode_utf8(plain);
    for (const char32_t* shaped : {U"שלום", U"a بيت", U"e\u0301", U"\u202Dabc\u202C", U"写真"})
        EXPECT_TRUE(needs_shaping(shaped, face_)) << encode_utf8(shaped);
}

TEST_F(TextShaping, RightToLeftTextComesOutInVisualOrder) {
    struct Case {
        std::u32string text;
        std::u32string seen;  // the characters from left to right, as a reader sees them
    };
    const Case cases[] = {
        {U"שלום", U"םולש"},
        // A number after right-to-left letters reads with them, even in a left-to-right line.
        {U"abc שלום 12", U"abc 12 םולש"},
        {U"abc שלום def", U"abc םולש def"},
        {U"שלום abc", U"abc םולש"},
        {U"תמונה 12", U"12 הנומת"},
        // Brackets in right-to-left text turn to face their contents.
        {U"(שלום)", U"(םולש)"},
    };
    for (const Case& c : cases) EXPECT_EQ(shaped(c.text), nominal(c.seen)) << encode_utf8(c.text);
}

TEST_F(TextShaping, ArabicLettersJoinInAFontThatHasThem) {
    // Liberation Sans has no Arabic: the letters come from a fallback face, in their joined
    // forms (initial, medial, final), none of them the isolated form the character map gives.
    const std::u32string word = U"بيت";
    const ShapedLine line = shape_line(word, *chain_);
    ASSERT_EQ(line.glyphs.size(), 3u);
    const std::size_t slot = line.glyphs[0].slot;
    ASSERT_NE(slot, 0u);
    std::set<FT_UInt> isolated;
    for (char32_t code : word) isolated.insert(FT_Get_Char_Index(chain_->face(slot), code));
    ASSERT_EQ(isolated.count(0), 0u);
    for (const ShapedGlyph& glyph : line.glyphs) {
        EXPECT_EQ(glyph.slot, slot);
        EXPECT_EQ(isolated.count(glyph.index), 0u) << glyph.index;
    }
    EXPECT_GT(line.advance, 0);
}

// Canvases for a header: white, with one line drawn across.
Raster header_of(const std::u32string& text) {
    Raster canvas(600, 80, 3);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 255);
    Lettering lettering(find_caption_fonts(), 40);
    lettering.draw_line(canvas, encode_utf8(text), {0, 0, 600, 80}, {0, 0, 0});
    return canvas;
}

Raster caption_of(const std::u32string& text) {
    Raster tile(400, 300, 4);
    std::fill(tile.pixels.begin(), tile.pixels.end(), 128);
    CaptionPainter(find_caption_fonts()).draw(tile, encode_utf8(text) + ".jpg", 400, 300);
    return tile;
}

TEST(TextDirection, HeadersAndCaptionsDrawWhatAReaderExpects) {
    // A left-to-right override (U+202D … U+202C) draws the letters just as they are written:
    // the reference for the order a reader sees.
    auto as_written = [](const std::u32string& text) { return U"\u202D" + text + U"\u202C"; };
    struct Case {
        std::u32string text;
        std::u32string seen;
    };
    const Case cases[] = {
        {U"שלום", U"םולש"},
        {U"תמונה 12", U"12 הנומת"},
        {U"Roll 12 — שלום", U"Roll 12 — םולש"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(encode_utf8(c.text));
        const Raster header = header_of(c.text);
        EXPECT_EQ(header.pixels, header_of(as_written(c.seen)).pixels);
        EXPECT_NE(header.pixels, header_of(as_written(c.text)).pixels);
        const Raster caption = caption_of(c.text);
        EXPECT_EQ(caption.pixels, caption_of(as_written(c.seen)).pixels);
        EXPECT_NE(caption.pixels, caption_of(as_written(c.text)).pixels);
    }
    // Arabic draws in real letters, not as the boxes of characters no font has.
    const std::u32string unknown = U"\U000F0000\U000F0001\U000F0002";
    EXPECT_NE(header_of(U"بيت").pixels, header_of(unknown).pixels);
    EXPECT_NE(caption_of(U"بيت").pixels, caption_of(unknown).pixels);
}

}  // namespace
}  // namespace mosavo
