/*
 * Tests caption options: templates read by parse_caption_template, placement, colour, size in
 * points, a background band and the three ways of fitting text that is too wide. Most checks go
 * through CaptionPainter::plan, which gives the lines' text and boxes, the pixel size and the band
 * rows without drawing; draw is checked with the same ink comparison on a mid-grey tile 250 wide.
 * Metadata comes from read_header_metadata on JPEGs made in a TempDir and tagged with exiftool.
 * Where a test checks a bottom edge it uses 187, the row count of a tile 250 wide.
 */
#include "text/caption.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "pages/page_geometry.h"
#include "photographs/photograph_header.h"
#include "support/test_support.h"
#include "tiles/tile_decode.h"

namespace mosavo {
namespace {

using testing::TempDir;

const double kCell = cell_height(250);

Raster grey_tile(long long width = 250) {
    Raster tile(static_cast<int>(width), static_cast<int>(cell_height(width)), 4);
    // Alpha bytes (i % 4 == 3) are 255 and the colour bytes 128.
    for (std::size_t i = 0; i < tile.pixels.size(); ++i) tile.pixels[i] = i % 4 == 3 ? 255 : 128;
    return tile;
}

// The pixels a caption changed: their bounds, and how many took the caption's colour outright.
struct Ink {
    int changed = 0;
    // Changed pixels whose colour channels equal the caption colour exactly; alpha is not
    // compared.
    int solid = 0;
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;  // inclusive
};

// The default colour is the red the painter draws with when no colour is set; ColourSizeAndBand
// passes its yellow.
Ink ink_of(const Raster& before, const Raster& after, Rgb color = {255, 0, 0}) {
    Ink ink;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const std::uint8_t* a = before.at(x, y);
            const std::uint8_t* b = after.at(x, y);
            if (std::equal(a, a + 4, b)) continue;
            ++ink.changed;
            if (b[0] == color.red && b[1] == color.green && b[2] == color.blue) ++ink.solid;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class CaptionLook : public ::testing::Test {
protected:
    static const CaptionFonts& fonts() {
        static const CaptionFonts found = find_caption_fonts();
        return found;
    }
    void SetUp() override { ASSERT_FALSE(fonts().bold.empty()) << "install-deps installs fonts"; }

    // A parse problem fails the test, but the options are still returned so the remaining checks
    // run.
    static CaptionOptions options(const std::string& text) {
        CaptionOptions options;
        std::string problem;
        options.text = parse_caption_template(text, problem);
        EXPECT_EQ(problem, "") << text;
        return options;
    }
};

TEST_F(CaptionLook, TemplatesSayWhatThePhotographTells) {
    // One photograph with every tag, one with none, made on the fly.
    TempDir dir;
    std::filesystem::create_directory(dir / "trip");
    testing::make_jpeg(dir / "trip/IMG_0042.jpg", 60, 40);
    testing::make_jpeg(dir / "trip/bare_one.jpeg", 30, 20);
    // Only IMG_0042 is tagged; an exposure time of 0.004 s is what the cases below expect to see
    // as 1/250 s.
    const std::string tags =
        "exiftool -q -overwrite_original '-DateTimeOriginal=2026:05:12 14:03:22' -Make=Canon "
        "'-Model=Canon EOS R5' '-LensModel=RF24-70mm F2.8 L' -ExposureTime=0.004 -FNumber=8 "
        "-ISO=200 " +
        (dir / "trip/IMG_0042.jpg");
    ASSERT_EQ(std::system(tags.c_str()), 0);
    // Both results are dereferenced unchecked, so each file must give metadata, even the untagged
    // one.
    const PhotographMetadata full = *read_header_metadata(dir / "trip/IMG_0042.jpg");
    const PhotographMetadata bare = *read_header_metadata(dir / "trip/bare_one.jpeg");

    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines with_tags;
        Lines without;
    };
    // The first list is expected for the tagged photograph, the second for the bare one. A field
    // without a value drops out together with its separator, so "#{n} {date} {time}" leaves "#7",
    // the camera line vanishes and "({exposure})" loses its brackets; the number 7 is the third
    // value passed to plan.
    const Case cases[] = {
        {"{caption}", {"IMG 0042"}, {"bare one"}},
        {"{name} | {stem} | {relpath}",
         {"IMG_0042.jpg | IMG_0042 | trip/IMG_0042.jpg"},
         {"bare_one.jpeg | bare_one | trip/bare_one.jpeg"}},
        {"#{n} {date} {time}", {"#7 2026-05-12 14:03:22"}, {"#7"}},
        {"{camera} · {lens}", {"Canon EOS R5 · RF24-70mm F2.8 L"}, {}},
        {"{stem}\\n{exposure}", {"IMG_0042", "1/250 s f/8 ISO 200"}, {"bare_one"}},
        {"{size}", {"60×40"}, {"30×20"}},
        {"{stem} ({exposure})", {"IMG_0042 (1/250 s f/8 ISO 200)"}, {"bare_one"}},
    };
    for (const Case& c : cases) {
        CaptionPainter painter(fonts(), [&] {
            CaptionOptions o = options(c.text);
            // The trailing slash makes {relpath} start below the folder, as in trip/IMG_0042.jpg.
            o.input_folder = dir.path() + "/";
            return o;
        }());
        for (const auto& [path, metadata, expected] :
             {std::tuple{dir / "trip/IMG_0042.jpg", &full, c.with_tags},
              std::tuple{dir / "trip/bare_one.jpeg", &bare, c.without}}) {
            Lines lines;
            for (const auto& line : painter.plan({path, metadata, 7}, 250, kCell).lines)
                lines.push_back(line.text);
            EXPECT_EQ(lines, expected) << c.text << " on " << path;
        }
    }

    // --date-format writes {date}.
    CaptionOptions dotted = options("{date}");
    dotted.date_format = DateFormat("%d.%m.%Y");
    EXPECT_EQ(
        CaptionPainter(fonts(), dotted).plan({"x.jpg", &full, 1}, 250, kCell).lines.at(0).text,
        "12.05.2026");

    // Names with control characters show them escaped in every field that comes from the name.
    CaptionPainter painter(fonts(), options("{name} {stem} {relpath}"));
    // The newline in the name comes out as a backslash and n in {name}, {stem} and {relpath}
    // alike.
    EXPECT_EQ(painter.plan({"/x/a\nb.jpg", nullptr, 1}, 250, kCell).lines.at(0).text,
              "a\\nb.jpg a\\nb a\\nb.jpg");
}

TEST_F(CaptionLook, TwoLinesStackInsideTheTile) {
    CaptionOptions two = options("{stem}\\nWg");
    for (CaptionPosition position : {CaptionPosition::bottom, CaptionPosition::top}) {
        two.position = position;
        CaptionPainter painter(fonts(), two);
        // The template holds a backslash and n, which splits it into the stem line and a line
        // reading Wg.
        const CaptionPlan plan = painter.plan({"DSC_1.jpg"}, 250, kCell);
        ASSERT_EQ(plan.lines.size(), 2u);
        const CaptionBox& first = plan.lines[0].box;
        const CaptionBox& second = plan.lines[1].box;
        // The second line starts on the row where the first ends, for top and bottom placement
        // alike.
        EXPECT_EQ(second.y, first.y + first.height);
        if (position == CaptionPosition::top)
            EXPECT_EQ(first.y, 0);
        else
            EXPECT_EQ(second.y + second.height, 187);

        const Raster before = grey_tile();
        Raster tile = before;
        painter.draw(tile, "DSC_1.jpg", 250, kCell);
        const Ink ink = ink_of(before, tile);
        EXPECT_GE(ink.top, first.y);
        EXPECT_LT(ink.top, first.y + first.height);
        EXPECT_GE(ink.bottom, second.y);
    }

    // Lines that could not all stand on the tile at the size asked for are made smaller.
    CaptionOptions tall = options("1\\n2\\n3\\n4\\n5");
    tall.points = 12;  // 50 pixels a line
    const CaptionPlan plan = CaptionPainter(fonts(), tall).plan({"x.jpg"}, 250, kCell);
    // Five lines of 50 pixels would need 250 rows, more than the 187 the tile has, so the size
    // must drop and every line stay on the tile.
    EXPECT_LT(plan.pixel_size, 50);
    EXPECT_GE(plan.lines.front().box.y, 0);
    EXPECT_LE(plan.lines.back().box.y + plan.lines.back().box.height, 187);
}

TEST_F(CaptionLook, EachPositionPutsTheInkInItsCorner) {
    struct Case {
        CaptionPosition position;
        bool top;
        bool left;
    };
    const Case cases[] = {{CaptionPosition::bottom, false, false},
                          {CaptionPosition::bottom_left, false, true},
                          {CaptionPosition::top, true, false},
                          {CaptionPosition::top_left, true, true}};
    for (const Case& c : cases) {
        CaptionOptions look;
        look.position = c.position;
        const Raster before = grey_tile();
        Raster tile = before;
        CaptionPainter(fonts(), look).draw(tile, "DSC_123.JPG", 250, kCell);
        const Ink ink = ink_of(before, tile);
        ASSERT_GT(ink.changed, 0);
        if (c.top) {
            // Top captions keep their ink within the first 40 rows, bottom ones below row 150.
            EXPECT_LT(ink.bottom, 40);
        } else {
            EXPECT_GT(ink.top, 150);
        }
        if (c.left) {
            // Left-aligned ink starts a small margin in, between columns 1 and 10; other
            // placements are centred on column 125.
            EXPECT_GE(ink.left, 1);
            EXPECT_LE(ink.left, 10);
        } else {
            EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 125, 2.0);
        }
    }
}

TEST_F(CaptionLook, ColourSizeAndBand) {
    // A yellow caption at 10 points (42 pixels) over a dark band, on a mid-grey tile.
    CaptionOptions look;
    look.color = {255, 255, 0};
    look.points = 10;
    look.band = true;
    CaptionPainter painter(fonts(), look);
    const CaptionPlan plan = painter.plan({"DSC_1.jpg"}, 250, kCell);
    EXPECT_EQ(plan.pixel_size, 42);
    const Raster before = grey_tile();
    Raster tile = before;
    painter.draw(tile, "DSC_1.jpg", 250, kCell);
    const Ink ink = ink_of(before, tile, look.color);
    EXPECT_GT(ink.solid, 50);
    // The band: every pixel of its rows moved, at the sides to dark grey; the rows above stayed.
    EXPECT_EQ(plan.band_top, plan.lines[0].box.y);
    EXPECT_EQ(plan.band_bottom, 187);
    // The topmost changed pixel is the band's top row, and the changes span columns 0 to 249, so
    // the band covers whole rows.
    EXPECT_EQ(ink.top, plan.band_top);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 249);
    // At the left edge of the last row the grey turns to a neutral grey (red equals blue) darker
    // than 64.
    EXPECT_LT(tile.at(0, 186)[0], 64);
    EXPECT_EQ(tile.at(0, 186)[0], tile.at(0, 186)[2]);

    // A dark caption gets a light band.
    look.color = {0, 0, 128};
    Raster light = before;
    CaptionPainter(fonts(), look).draw(light, "DSC_1.jpg", 250, kCell);
    // With the dark blue caption the same pixel turns lighter than 192.
    EXPECT_GT(light.at(0, 186)[0], 192);

    // Nothing to say: no band either.
    for (const char* text : {"", "{lens}"}) {
        CaptionOptions silent = options(text);
        silent.band = true;
        Raster untouched = before;
        CaptionPainter(fonts(), silent).draw(untouched, "DSC_1.jpg", 250, kCell);
        EXPECT_EQ(untouched.pixels, before.pixels) << text;
    }
}

TEST_F(CaptionLook, EachFitOnANameFarTooLongForTheTile) {
    const std::string name = "IMG_20240512_a_very_long_name_from_a_phone_camera_final_0042.jpg";
    struct Case {
        CaptionFit fit;
        bool cut;
    };
    // Shrink is expected to stop at 17 pixels on this name and still overflow, so its ink runs off
    // both edges like cut.
    for (const Case& c : {Case{CaptionFit::cut, true}, Case{CaptionFit::shrink, true},
                          Case{CaptionFit::ellipsis, false}}) {
        CaptionOptions look = options("{stem}");
        look.fit = c.fit;
        CaptionPainter painter(fonts(), look);
        const CaptionPlan plan = painter.plan({name}, 250, kCell);
        const Raster before = grey_tile();
        Raster tile = before;
        painter.draw(tile, name, 250, kCell);
        const Ink ink = ink_of(before, tile);
        ASSERT_EQ(plan.lines.size(), 1u);
        const std::string& text = plan.lines[0].text;
        // Cut lines run off both edges; an ellipsis keeps the start and the frame number inside.
        EXPECT_EQ(ink.left == 0 && ink.right == 249, c.cut) << int(c.fit);
        // Cut and ellipsis keep the size that a name that fits gets, 25 pixels at width 250.
        EXPECT_EQ(plan.pixel_size, c.fit == CaptionFit::shrink ? 17 : 25);
        if (c.fit == CaptionFit::ellipsis) {
            EXPECT_TRUE(text.starts_with("IMG_")) << text;
            EXPECT_TRUE(text.ends_with("_0042")) << text;
            EXPECT_NE(text.find("…"), std::string::npos);
            // The ellipsis line keeps at least five columns clear at each side.
            EXPECT_GE(ink.left, 5);
            EXPECT_LE(ink.right, 244);
        } else {
            // Cut and shrink keep the whole stem, the name less its four-character extension.
            EXPECT_EQ(text, name.substr(0, name.size() - 4));
        }
    }

    // With several fields on the line, the long name gives way and the exposure and the date
    // stay whole.
    PhotographMetadata metadata;
    metadata.exposure = "1/250 s f/8 ISO 200";
    metadata.taken = CaptureTime{2026, 5, 12, 14, 3, 22};
    CaptionOptions fields = options("{stem} {exposure} {date}");
    fields.fit = CaptionFit::ellipsis;
    fields.points = 6;
    const CaptionPlan planned =
        CaptionPainter(fonts(), fields).plan({name, &metadata, 1}, 500, cell_height(500));
    const std::string line = planned.lines.at(0).text;
    const std::string whole = " 1/250 s f/8 ISO 200 2026-05-12";
    // Only the name is shortened; the exposure and the date must end the line unchanged.
    ASSERT_TRUE(line.ends_with(whole)) << line;
    const std::string shortened_name = line.substr(0, line.size() - whole.size());
    EXPECT_TRUE(shortened_name.starts_with("IMG")) << line;
    EXPECT_TRUE(shortened_name.ends_with("0042")) << line;
    EXPECT_NE(shortened_name.find("…"), std::string::npos) << line;
    // The line must fit the 500-pixel tile less a margin of a fifth of the pixel size on each
    // side.
    EXPECT_LE(planned.lines[0].box.width, 500 - 2 * (planned.pixel_size / 5));

    // A name a little too long shrinks just enough and is not cut; one that fits is left alone.
    CaptionOptions shrink = options("{stem}");
    shrink.fit = CaptionFit::shrink;
    CaptionPainter painter(fonts(), shrink);
    const CaptionPlan plan = painter.plan({"IMG_20240512_0042.jpg"}, 250, kCell);
    // A moderately long name settles between the smallest size (17) and the full size (25) and
    // keeps its box within the tile's 250 columns.
    EXPECT_GT(plan.pixel_size, 17);
    EXPECT_LT(plan.pixel_size, 25);
    EXPECT_GE(plan.lines[0].box.x, 0);
    EXPECT_LE(plan.lines[0].box.x + plan.lines[0].box.width, 250);
    EXPECT_EQ(painter.plan({"DSC_1.jpg"}, 250, kCell).pixel_size, 25);
}

}  // namespace
}  // namespace mosavo
