#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

bool near_color(const std::uint8_t* pixel, Rgb color) {
    return std::abs(pixel[0] - color.red) < 50 && std::abs(pixel[1] - color.green) < 50 &&
           std::abs(pixel[2] - color.blue) < 50;
}

// Where the pixels of one colour lie on a page.
Box box_of(const Raster& page, Rgb color) {
    int left = page.width, top = page.height, right = -1, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (near_color(page.at(x, y), color)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void expect_box_near(const Box& found, const Box& expected) {
    EXPECT_NEAR(found.left, expected.left, 1);
    EXPECT_NEAR(found.top, expected.top, 1);
    EXPECT_NEAR(found.width, expected.width, 2);
    EXPECT_NEAR(found.height, expected.height, 2);
}

const Rgb kDark{0, 0, 0};

class JustifiedRun : public ::testing::Test {
protected:
    RecordingReporter run() {
        RecordingReporter reporter;
        make_mosavo(settings, reporter, testing::quiet_environment());
        return reporter;
    }
    TempDir input, output;
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

TEST_F(JustifiedRun, EveryShapeLandsUprightInItsOwnProportions) {
    // A canvas of 792 × 612 (Letter at 72 dpi) and rows that start 225 high, with gaps of 10.
    struct Photograph {
        const char* name;
        int width, height, orientation;
        Rgb color;
        int sheet;
        Box place;
    };
    const Photograph photographs[] = {
        // 3:2 and 4:3 fill the first row (a square more would overflow it): stretched to 269
        // high, they span the canvas.
        {"a_3x2.jpg", 300, 200, 1, {200, 40, 40}, 1, {10, 10, 403, 269}},
        {"b_4x3.jpg", 320, 240, 1, {40, 160, 40}, 1, {423, 10, 359, 269}},
        // No second row fits below the next one: it is the sheet's last, at the start height,
        // from the left; the panorama that overflowed it goes on to the next sheet.
        {"c_square.jpg", 200, 200, 1, {40, 40, 200}, 1, {10, 289, 225, 225}},
        {"d_portrait.jpg", 200, 300, 1, {230, 200, 30}, 1, {245, 289, 150, 225}},
        {"e_turned.jpg", 300, 200, 6, {200, 40, 200}, 1, {405, 289, 150, 225}},
        // Wider than the canvas: scaled to it.
        {"f_panorama.jpg", 800, 200, 1, {40, 200, 200}, 2, {10, 10, 772, 193}},
        {"g_3x2.jpg", 300, 200, 1, {240, 140, 0}, 2, {10, 213, 338, 225}},
    };
    for (const Photograph& p : photographs)
        make_jpeg(input / p.name, p.width, p.height, p.color, p.orientation == 1 ? p.color : kDark,
                  p.orientation);
    // The portraits carry a dark quarter where their top left is when shown.
    make_jpeg(input / "d_portrait.jpg", 200, 300, {230, 200, 30}, kDark);
    settings.dpi = 72;
    settings.tile_width = 300;
    settings.border_color = "white";
    settings.layout = SheetLayout::justified;
    settings.sheet_format = SheetFormat::both;
    settings.write_csv_index = true;

    RecordingReporter reporter = run();
    EXPECT_TRUE(reporter.errors.empty());

    const Raster pages[] = {read_photograph(output / "mosavo1.jpg"),
                            read_photograph(output / "mosavo2.jpg")};
    EXPECT_EQ(pages[0].width, 792);
    EXPECT_EQ(pages[0].height, 524);
    EXPECT_EQ(pages[1].width, 792);
    EXPECT_EQ(pages[1].height, 448);
    for (const Photograph& p : photographs) {
        SCOPED_TRACE(p.name);
        const Raster& page = pages[p.sheet - 1];
        expect_box_near(box_of(page, p.color), p.place);
        // Upright: the dark quarter shows at the top left (the plain portrait) or, for the one
        // the camera recorded turned (EXIF 6, a quarter clockwise), at the top right.
        const Box& b = p.place;
        const std::uint8_t* top_left = page.at(b.left + b.width / 4, b.top + b.height / 4);
        const std::uint8_t* top_right = page.at(b.left + 3 * b.width / 4, b.top + b.height / 4);
        if (std::string(p.name) == "d_portrait.jpg") {
            EXPECT_TRUE(near_color(top_left, kDark));
            EXPECT_TRUE(near_color(top_right, p.color));
        } else if (p.orientation == 6) {
            EXPECT_TRUE(near_color(top_left, p.color));
            EXPECT_TRUE(near_color(top_right, kDark));
        }
    }

    auto path = [&](const char* name) { return input / name; };
    EXPECT_EQ(read_file(output / "mosavo1.txt"),
              "Row 1:\r\n" + path("a_3x2.jpg") + "\r\n" + path("b_4x3.jpg") + "\r\n\r\nRow 2:\r\n" +
                  path("c_square.jpg") + "\r\n" + path("d_portrait.jpg") + "\r\n" +
                  path("e_turned.jpg"));
    EXPECT_EQ(read_file(output / "mosavo2.txt"),
              "Row 1:\r\n" + path("f_panorama.jpg") + "\r\n\r\nRow 2:\r\n" + path("g_3x2.jpg"));
    const std::string csv = read_file(output / "mosavo.csv");
    const char* places[] = {"1,1,1,", "1,1,2,", "1,2,1,", "1,2,2,", "1,2,3,", "2,1,1,", "2,2,1,"};
    for (std::size_t n = 0; n < std::size(photographs); ++n)
        EXPECT_NE(csv.find(std::string("\r\n") + places[n] + path(photographs[n].name) + ",placed"),
                  std::string::npos)
            << photographs[n].name;
    for (const char* line : {"Finished row 1 on page 1", "Finished row 2 on page 1",
                             "Starting page 2", "Finished row 1 on page 2"})
        EXPECT_NE(std::find(reporter.lines.begin(), reporter.lines.end(), line),
                  reporter.lines.end())
            << line;
    testing::expect_valid_pdf(output / "mosavo.pdf");
}

TEST_F(JustifiedRun, CaptionsFitTilesOfEveryWidthAndFoldersStartSheets) {
    std::filesystem::create_directories(input / "one");
    std::filesystem::create_directories(input / "two");
    make_jpeg(input / "one/wide.jpg", 900, 200);
    make_jpeg(input / "one/tall.jpg", 40, 1000);
    make_jpeg(input / "two/square.jpg", 200, 200);
    settings.subdirs = true;
    settings.per_folder = true;
    settings.overlay = true;
    settings.layout = SheetLayout::justified;
    RecordingReporter reporter = run();
    EXPECT_TRUE(reporter.errors.empty());
    // A tile 7 pixels wide takes its caption at the size of the set width, cut at its edges: a
    // tenth of its own width would be no size at all.
    EXPECT_EQ(read_file(output / "mosavo1.txt"),
              "Row 1:\r\n" + input / "one/tall.jpg" + "\r\n" + input / "one/wide.jpg");
    EXPECT_EQ(read_file(output / "mosavo2.txt"), "Row 1:\r\n" + input / "two/square.jpg");
}

TEST(UprightPortraits, WholeAndFillKeepAPortraitUprightInItsTile) {
    // A landscape tile of 250 × 187 at (10, 10) on a white sheet. The portrait's red quarter is
    // its top left as shown.
    struct Case {
        TileFit fit;
        int width, height, orientation;
        bool letterboxed;
        int red_x, blue_x, y;  // on the page: where red and blue show side by side
    };
    const Case cases[] = {
        // Whole: 140 × 187 in the middle of the tile, white beside it.
        {TileFit::whole, 300, 400, 1, true, 100, 170, 56},
        // Recorded turned a quarter clockwise: its top left is stored bottom left.
        {TileFit::whole, 400, 300, 6, true, 170, 100, 56},
        // Fill: 250 wide, the middle 187 rows of it; the red quarter reaches the top half.
        {TileFit::fill, 300, 400, 1, false, 70, 200, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.fit)) + " orientation " + std::to_string(c.orientation));
        TempDir folder, pages;
        make_jpeg(folder / "p.jpg", c.width, c.height, {0, 0, 255}, {255, 0, 0}, c.orientation);
        RunSettings settings = testing::settings_for(folder.path(), pages.path());
        settings.fit = c.fit;
        settings.border_color = "white";
        RecordingReporter reporter;
        make_mosavo(settings, reporter, testing::quiet_environment());
        Raster page = read_photograph(pages / "mosavo1.jpg");
        ASSERT_EQ(page.width, 270);
        EXPECT_TRUE(near_color(page.at(c.red_x, c.y), {255, 0, 0}));
        EXPECT_TRUE(near_color(page.at(c.blue_x, c.y), {0, 0, 255}));
        EXPECT_TRUE(near_color(page.at(c.red_x, 180), {0, 0, 255}));
        EXPECT_EQ(near_color(page.at(20, 100), {255, 255, 255}), c.letterboxed);
        EXPECT_EQ(near_color(page.at(250, 100), {255, 255, 255}), c.letterboxed);
    }
}

TEST(UprightPortraits, ACacheFilledWhilePortraitsWereTurnedGivesTheUprightPages) {
    // The cache keeps decodes from before any turn: a cache filled by a stretched run (portraits
    // turned) gives the very pages of an uncached run that keeps them upright.
    TempDir input, cache;
    make_jpeg(input / "portrait.jpg", 1200, 1600, {200, 30, 30}, {0, 0, 0});
    make_jpeg(input / "turned.jpg", 1600, 1200, {20, 140, 60}, {250, 200, 0}, 6);
    make_jpeg(input / "wide.jpg", 1500, 1000);
    auto pages = [&](TileFit fit, SheetLayout layout, bool use_cache) {
        TempDir output;
        RunSettings settings = testing::settings_for(input.path(), output.path());
        settings.fit = fit;
        settings.layout = layout;
        settings.use_tile_cache = use_cache;
        RunEnvironment environment = testing::quiet_environment();
        environment.cache_folder = cache.path();
        RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        return read_file(output / "mosavo1.jpg");
    };
    pages(TileFit::stretch, SheetLayout::grid, true);
    ASSERT_FALSE(std::filesystem::is_empty(cache.path()));
    for (auto [fit, layout] :
         {std::pair{TileFit::whole, SheetLayout::grid}, std::pair{TileFit::fill, SheetLayout::grid},
          std::pair{TileFit::stretch, SheetLayout::justified}}) {
        SCOPED_TRACE(std::to_string(int(fit)) + " " + std::to_string(int(layout)));
        EXPECT_TRUE(pages(fit, layout, true) == pages(fit, layout, false));
    }
}

}  // namespace
}  // namespace mosavo
