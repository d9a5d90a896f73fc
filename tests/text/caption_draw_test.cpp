/*
 * Tests CaptionPainter's place and draw on RGBA tiles. Each test fills a tile of some width with
 * one colour, copies it, draws a caption into the copy and passes both to ink_of to learn which
 * pixels changed and where. The box that place returns is checked against those pixels, so place
 * and draw must agree for the same path, width and cell height. The fonts come from one
 * find_caption_fonts call shared by every test, and SetUp stops a test when either face is
 * missing. Further tests cover wide names cut at both edges, blending into a transparent tile,
 * refused widths, unusual file names and painters on two threads.
 */
#include "text/caption.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/run_error.h"

namespace mosavo {
namespace {

// Divides by about 4/3, so a cell is three quarters as tall as it is wide: 250 gives 187.5, which
// filled_tile truncates to 187 rows.
double cell_height(long long width) {
    return static_cast<double>(width) / 1.33333333333333;
}

// Repeats rgba over the whole buffer, channel i taking rgba[i % 4], so each pixel gets the four
// values in order; the row count is cell_height truncated.
Raster filled_tile(long long width, std::array<std::uint8_t, 4> rgba) {
    Raster tile(static_cast<int>(width), static_cast<int>(cell_height(width)), 4);
    for (std::size_t i = 0; i < tile.pixels.size(); ++i) tile.pixels[i] = rgba[i % 4];
    return tile;
}

// The pixels a caption changed, and their bounds.
struct Ink {
    int changed = 0;
    // Changed pixels that ended exactly at opaque red (255, 0, 0, 255), that is, under full
    // caption coverage.
    int pure_red = 0;
    // Left and top start at INT_MAX and right and bottom at -1, so the first changed pixel sets
    // all four and an untouched tile keeps these values.
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;  // inclusive
};

// Walks after's rows and columns and reads before at the same place, so both tiles must have the
// same size and four channels; a pixel counts as changed when any of its four bytes differs.
Ink ink_of(const Raster& before, const Raster& after) {
    Ink ink;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const std::uint8_t* a = before.at(x, y);
            const std::uint8_t* b = after.at(x, y);
            if (std::equal(a, a + 4, b)) continue;
            ++ink.changed;
            if (b[0] == 255 && b[1] == 0 && b[2] == 0 && b[3] == 255) ++ink.pure_red;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class CaptionDraw : public ::testing::Test {
protected:
    // The function-local static is filled on the first call and then shared by every test of the
    // fixture, so the font search runs once per process.
    static const CaptionFonts& fonts() {
        static const CaptionFonts found = find_caption_fonts();
        return found;
    }
    // An ASSERT failing in SetUp ends the test before its body runs, so no test draws without both
    // faces.
    void SetUp() override {
        ASSERT_FALSE(fonts().bold.empty()) << "scripts/install-deps installs Liberation Sans";
        ASSERT_FALSE(fonts().regular.empty());
    }
};

TEST_F(CaptionDraw, SitsCentredOnTheBottomEdge) {
    // The box height comes from Arial's metrics (ascender 0.905 em, descender 0.212 em), which
    // Liberation Sans and Arimo share: each rounded outward to whole pixels.
    struct Case {
        long long width;
        long long box_height;
        long long box_top;  // floor(H - th)
    };
    // At width 250 the tile has 187 rows and the box is 29 tall, so its top 158 puts its bottom on
    // the edge; 255 gives 191 rows and top 162; 100 and 101 both give 75 rows, box 13 and top 62.
    const Case cases[] = {{250, 29, 158}, {255, 29, 162}, {100, 13, 62}, {101, 13, 62}};
    struct Name {
        const char* path;
        bool descends;
    };
    // Names marked descends must reach close to the bottom row; the others must stop a set
    // distance above it.
    const Name names[] = {
        {"DSC_123.JPG", false}, {"I.jpg", false}, {"holiday_jpgyq.jpg", true}, {"Wg.jpg", true}};
    const std::array<std::uint8_t, 4> grey = {128, 128, 128, 255};
    for (const Case& c : cases) {
        // Integer division: 250 and 255 both give size 25, 100 and 101 both give 10.
        const double size = static_cast<double>(c.width / 10);
        for (const Name& name : names) {
            SCOPED_TRACE(std::to_string(c.width) + " " + name.path);
            CaptionPainter painter(fonts());
            const CaptionBox box = painter.place(name.path, c.width, cell_height(c.width));
            const Raster before = filled_tile(c.width, grey);
            Raster tile = before;
            painter.draw(tile, name.path, c.width, cell_height(c.width));

            EXPECT_EQ(box.height, c.box_height);
            EXPECT_EQ(box.y, c.box_top);
            EXPECT_EQ(box.y + box.height, tile.height);
            // Centring with integer halves: at width 250 a box 101 wide starts at 125 - 50 = 75.
            EXPECT_EQ(box.x, c.width / 2 - box.width / 2);

            const Ink ink = ink_of(before, tile);
            ASSERT_GT(ink.changed, 0);
            EXPECT_GE(ink.left, box.x);
            EXPECT_LT(ink.right, box.x + box.width);
            EXPECT_GE(ink.top, box.y);
            // The ink bounds are inclusive, hence the +1; the middle of the inked columns must lie
            // within two pixels of the tile's centre.
            EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, c.width / 2.0, 2.0);
            if (name.descends) {
                // At width 250 (size 25) the lowest ink must be at row 183.5 or below, so row 184
                // or lower.
                EXPECT_GE(ink.bottom, tile.height - 1 - 0.1 * size);
            } else {
                // The baseline sits one descent above the edge.
                EXPECT_LE(ink.bottom, tile.height - 1 - 0.15 * size);
                EXPECT_GE(ink.bottom, tile.height - 1 - 0.35 * size);
            }

            // Every touched pixel moved toward opaque red; stems are fully covered.
            for (int y = 0; y < tile.height; ++y) {
                for (int x = 0; x < tile.width; ++x) {
                    const std::uint8_t* p = tile.at(x, y);
                    // The grey is 128 in every colour channel, so untouched pixels pass too;
                    // covered ones may only raise red, lower green and blue together and keep
                    // alpha at 255. ASSERT stops at the first bad pixel.
                    ASSERT_TRUE(p[0] >= 128 && p[1] <= 128 && p[1] == p[2] && p[3] == 255)
                        << x << "," << y;
                }
            }
            // Full coverage is only demanded from width 250 up; at 100 and 101 this check is left
            // out.
            if (c.width >= 250) {
                EXPECT_GT(ink.pure_red, 0);
            }
        }
    }

    // 250 and 255 share the font size, so a caption measures the same on both.
    CaptionPainter painter(fonts());
    // One painter is reused for all three placements, and width 100 (size 10) must give a narrower
    // box than 250.
    const long long narrow = painter.place("DSC_123.JPG", 250, cell_height(250)).width;
    EXPECT_EQ(painter.place("DSC_123.JPG", 255, cell_height(255)).width, narrow);
    EXPECT_LT(painter.place("DSC_123.JPG", 100, cell_height(100)).width, narrow);
}

TEST_F(CaptionDraw, WideCaptionIsCutAtBothSides) {
    // A run of W leaves no column without ink, so the cut shows at the very edges.
    const std::string path = "camera_roll/" + std::string(40, 'W') + ".jpg";
    // These widths give sizes 10 and 25, and 251 is odd.
    for (long long width : {100LL, 251LL}) {
        SCOPED_TRACE(width);
        CaptionPainter painter(fonts());
        const CaptionBox box = painter.place(path, width, cell_height(width));
        EXPECT_LT(box.x, 0);
        EXPECT_GT(box.x + box.width, width);
        // The overhangs on the left (-box.x) and on the right may differ by at most one pixel.
        EXPECT_LE(std::abs(-box.x - (box.x + box.width - width)), 1) << "overhangs differ";

        const Raster before = filled_tile(width, {0, 160, 0, 255});
        Raster tile = before;
        painter.draw(tile, path, width, cell_height(width));
        ASSERT_EQ(tile.pixels.size(), before.pixels.size());
        const Ink ink = ink_of(before, tile);
        // Ink reaches the first and the last column but the buffer keeps its size, so the text is
        // clipped to the tile.
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.right, width - 1);
        EXPECT_GE(ink.top, box.y);
    }
}

TEST_F(CaptionDraw, CoverageMovesColourAndAlphaTowardOpaqueRed) {
    // A transparent blue tile: red and alpha rise together, blue falls by as much.
    const Raster before = filled_tile(250, {0, 0, 255, 0});
    Raster tile = before;
    CaptionPainter(fonts()).draw(tile, "Beach_Mg.jpg", 250, cell_height(250));
    const Ink ink = ink_of(before, tile);
    ASSERT_GT(ink.changed, 0);
    EXPECT_GT(ink.pure_red, 0);
    int partial = 0;
    for (int y = 0; y < tile.height; ++y) {
        for (int x = 0; x < tile.width; ++x) {
            const std::uint8_t* p = tile.at(x, y);
            // With coverage c the pixel becomes (c, 0, 255 - c, c): coverage 100 gives (100, 0,
            // 155, 100), and untouched pixels (0, 0, 255, 0) fit the same rule.
            EXPECT_EQ(p[0], p[3]);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[0] + p[2], 255);
            if (p[0] > 0 && p[0] < 255) ++partial;
        }
    }
    // At least one pixel must be only partly covered.
    EXPECT_GT(partial, 0) << "edges are antialiased";
}

TEST_F(CaptionDraw, WidthsBelowTenAreRefused) {
    for (long long width : {9LL, 1LL, 0LL, -20LL}) {
        // The tile gets at least one column even for 0 and -20, while draw is still handed the
        // original width.
        Raster tile = filled_tile(std::max(width, 1LL), {10, 20, 30, 255});
        const Raster before = tile;
        CaptionPainter painter(fonts());
        try {
            painter.draw(tile, "DSC_123.JPG", width, cell_height(width));
            ADD_FAILURE() << width << " was drawn";
        } catch (const RunError& error) {
            // The error is of kind value and names the width as too small; the tile compare below
            // shows nothing was written before the refusal.
            EXPECT_EQ(error.kind(), FailureKind::value);
            EXPECT_NE(std::string(error.what()).find("too small"), std::string::npos);
        }
        EXPECT_EQ(tile.pixels, before.pixels);
    }
    // Ten is the smallest width with a font: one pixel tall, but drawn.
    Raster tile = filled_tile(10, {10, 20, 30, 255});
    EXPECT_NO_THROW(CaptionPainter(fonts()).draw(tile, "DSC_123.JPG", 10, cell_height(10)));
}

TEST_F(CaptionDraw, AnyFileNameDrawsInsideTheBox) {
    std::string every_byte;
    // Every byte value from 1 to 255 in order; the zero byte is covered by the last name, whose
    // length 14 keeps the NUL inside the string.
    for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
    const std::string names[] = {
        "Straße.jpg",
        "日本.jpg",
        "caf\xC3\xA9\xCC\x81_\xF0\x9F\x93\xB7.png",  // combining accent, emoji
        "bad\xFF\xFE\xC0_name\xE6\x97.jpg",
        every_byte,
        "line\nbreak\ttab\r.jpg",
        std::string(5000, 'W') + ".jpg",
        std::string("nul\0inside.jpg", 14),
    };
    CaptionPainter painter(fonts());
    for (const std::string& name : names) {
        const Raster before = filled_tile(250, {200, 200, 200, 255});
        Raster tile = before;
        painter.draw(tile, name, 250, cell_height(250));
        // place runs after draw on the same painter and must still describe the box that draw
        // filled.
        const CaptionBox box = painter.place(name, 250, cell_height(250));
        const Ink ink = ink_of(before, tile);
        EXPECT_GT(ink.changed, 0) << name;
        EXPECT_GE(ink.top, box.y) << name;
        // box.x is negative when the name is cut, so the bound is clamped to the first column that
        // can hold ink.
        EXPECT_GE(ink.left, std::max(box.x, 0LL)) << name;
    }

    // Glyphs the font has take their own room; others at least show as boxes.
    EXPECT_GT(painter.place("Straße", 250, 187.5).width, painter.place("Strae", 250, 187.5).width);
    // 187.5 is cell_height(250) written out.
    EXPECT_GT(painter.place("日本", 250, 187.5).width, 0);

    // Nothing left of the name once the extensions are gone: nothing drawn.
    Raster tile = filled_tile(250, {200, 200, 200, 255});
    const Raster before = tile;
    painter.draw(tile, "trip/.jpg", 250, cell_height(250));
    EXPECT_EQ(tile.pixels, before.pixels);
}

TEST_F(CaptionDraw, PaintersOnTwoThreadsDrawAsOneAlone) {
    const std::vector<std::string> names = {"DSC_123.JPG", "Straße.jpg", "holiday_jpgyq.jpg",
                                            "日本.jpg", "a_very_long_file_name_2024.jpg"};
    const long long widths[] = {250, 100};
    // Each call builds its own painter and draws 40 rounds over five names, giving 200 tiles in a
    // fixed order.
    auto draw_all = [&](long long width) {
        CaptionPainter painter(fonts());
        std::vector<Raster> tiles;
        for (int round = 0; round < 40; ++round) {
            for (const std::string& name : names) {
                tiles.push_back(filled_tile(width, {90, 120, 150, 255}));
                painter.draw(tiles.back(), name, width, cell_height(width));
            }
        }
        return tiles;
    };
    // The same work is first done one width at a time for reference pixels, then again on two
    // threads at once; equal tiles show that one painter's drawing does not change the other's
    // output.
    std::vector<Raster> alone[2] = {draw_all(widths[0]), draw_all(widths[1])};
    std::vector<Raster> together[2];
    std::thread first([&] { together[0] = draw_all(widths[0]); });
    std::thread second([&] { together[1] = draw_all(widths[1]); });
    first.join();
    second.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(together[t].size(), alone[t].size());
        for (std::size_t i = 0; i < alone[t].size(); ++i) {
            ASSERT_EQ(together[t][i].pixels, alone[t][i].pixels) << t << " " << i;
        }
    }
}

}  // namespace
}  // namespace mosavo
