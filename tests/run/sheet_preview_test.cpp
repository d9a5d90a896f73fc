// The options dialog's small sheet: its plan must match what a run writes, its first pictures
// must be the ones a run places first.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

#include "run/make_mosavo.h"
#include "run/run_plan.h"
#include "run/sheet_preview.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;
namespace fs = std::filesystem;

// The photographs a document map lists, in its order.
std::vector<std::string> paths_in_map(const std::string& path) {
    // getline splits at \n only, so the \r of each CRLF ending is dropped here. Blank lines and
    // lines beginning "Row " are skipped, and every other line is a photograph's path.
    std::istringstream lines(read_file(path));
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.rfind("Row ", 0) != 0) paths.push_back(line);
    }
    return paths;
}

// The photographs a document map lists.
int photographs_in_map(const std::string& path) {
    // Counts with the same filter as paths_in_map.
    std::istringstream lines(read_file(path));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.rfind("Row ", 0) != 0) ++count;
    }
    return count;
}

// One first-sheet setup. Columns above zero must show as that many distinct tile left edges, and
// an empty header or footer must give a band of no height.
struct PlanCase {
    const char* what;
    std::int64_t width;
    std::int64_t columns;
    const char* paper;
    bool portrait;
    const char* header;
    const char* footer;
    int pictures;
};

// Each case runs a full make_mosavo, then plans the first sheet from the same settings and picture
// count. The plan's tile count must equal the paths in mosavo1.txt, and its sheet must match
// mosavo1.jpg's pixel size.
TEST(SheetPreview, PlanMatchesTheFirstPageARunWrites) {
    const PlanCase cases[] = {
        {"today's sheet, one full page and more", 1000, 0, "letter", false, "", "", 12},
        {"a part-filled first page", 1000, 0, "letter", false, "", "", 4},
        {"columns on A4 upright with both bands", 250, 5, "a4", true, "{folder}", "Page {page}",
         40},
        {"a header alone, a few pictures", 600, 0, "a5", false, "{count} photographs", "", 7},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir input, output;
        for (int i = 0; i < c.pictures; ++i)
            make_jpeg(input / ("photo" + std::to_string(100 + i) + ".jpg"), 200, 150);
        RunSettings settings = testing::settings_for(input.path(), output.path());
        settings.tile_width = c.width;
        settings.columns = c.columns;
        settings.paper = c.paper;
        settings.portrait = c.portrait;
        settings.header = c.header;
        settings.footer = c.footer;
        RecordingReporter reporter;
        RunEnvironment environment = testing::quiet_environment();
        make_mosavo(settings, reporter, environment);
        ASSERT_TRUE(reporter.errors.empty());

        const SheetPlan plan =
            plan_first_sheet(plan_run(settings).plan.value(), static_cast<std::size_t>(c.pictures));
        EXPECT_EQ(static_cast<int>(plan.tiles.size()), photographs_in_map(output / "mosavo1.txt"));
        const Raster page = read_photograph(output / "mosavo1.jpg");
        EXPECT_EQ(plan.sheet.width, page.width);
        EXPECT_EQ(plan.sheet.height, page.height);
        EXPECT_EQ(plan.header.height > 0, *c.header != '\0');
        EXPECT_EQ(plan.footer.height > 0, *c.footer != '\0');
        // Every tile lies on the sheet, between the bands.
        for (const PlanBox& tile : plan.tiles) {
            EXPECT_GE(tile.left, plan.sheet.left);
            EXPECT_GE(tile.top, plan.sheet.top + plan.header.height);
            EXPECT_LE(tile.left + tile.width, plan.sheet.left + plan.sheet.width);
            EXPECT_LE(tile.top + tile.height,
                      plan.sheet.top + plan.sheet.height - plan.footer.height);
        }
        // The columns case places enough pictures that every fixed column is used, so the distinct
        // left edges number exactly the columns asked.
        if (c.columns > 0) {
            std::set<double> lefts;
            for (const PlanBox& tile : plan.tiles) lefts.insert(tile.left);
            EXPECT_EQ(static_cast<std::int64_t>(lefts.size()), c.columns);
        }
    }
}

// Thirty photographs cycle through ten shapes, wide, tall and square. make_preview_tiles hands
// each finished tile to the first callback and the photographs' shapes to the last one. Given
// those shapes, plan_first_sheet must lay out the first page the run wrote.
TEST(SheetPreview, JustifiedRowsFollowThePhotographsShapesAsTheRunDoes) {
    TempDir input, output;
    const int shapes[][2] = {{300, 200}, {200, 300}, {200, 200}, {800, 200}, {320, 240},
                             {300, 200}, {150, 300}, {300, 200}, {200, 200}, {300, 100}};
    std::vector<std::string> paths;
    for (int n = 0; n < 30; ++n) {
        paths.push_back(input / (std::to_string(100 + n) + ".jpg"));
        make_jpeg(paths.back(), shapes[n % 10][0], shapes[n % 10][1]);
    }
    RunSettings settings = testing::settings_for(input.path(), output.path());
    settings.layout = SheetLayout::justified;
    settings.tile_width = 600;
    settings.header = "{folder}";
    RecordingReporter reporter;
    make_mosavo(settings, reporter, testing::quiet_environment());
    ASSERT_TRUE(reporter.errors.empty());
    const RunPlan run = plan_run(settings).plan.value();

    // The picture's tiles keep their photographs' shapes, at the scale of the set width.
    std::vector<double> aspects;
    std::vector<Raster> tiles;
    make_preview_tiles(
        paths, run, CaptionFonts{}, 60, 45, 2,
        [&](std::size_t, const Raster& tile) {
            tiles.push_back(tile);
            return true;
        },
        nullptr, [&](const std::vector<double>& shaped) { aspects = shaped; });
    ASSERT_EQ(aspects.size(), paths.size());
    const SheetPlan plan = plan_first_sheet(run, paths.size(), aspects);
    EXPECT_EQ(static_cast<int>(plan.tiles.size()), photographs_in_map(output / "mosavo1.txt"));
    const Raster page = read_photograph(output / "mosavo1.jpg");
    EXPECT_EQ(plan.sheet.width, page.width);
    EXPECT_EQ(plan.sheet.height, page.height);
    // Tiles asked at 60 by 45 against a tile width of 600 come out a tenth of their planned boxes,
    // within a pixel. Tiles and boxes are compared by index, so both follow the same order.
    for (std::size_t n = 0; n < plan.tiles.size(); ++n) {
        EXPECT_NEAR(tiles[n].width, plan.tiles[n].width / 10, 1) << n;
        EXPECT_NEAR(tiles[n].height, plan.tiles[n].height / 10, 1) << n;
        EXPECT_GE(plan.tiles[n].top, plan.sheet.top + plan.header.height);
    }

    // Before the photographs are read, sample shapes fill the sheet in rows of varied widths.
    const SheetPlan sample = plan_first_sheet(run, 1000);
    std::set<double> widths;
    for (const PlanBox& tile : sample.tiles) {
        widths.insert(tile.width);
        EXPECT_LE(tile.left + tile.width, sample.sheet.left + sample.sheet.width);
        EXPECT_LE(tile.top + tile.height, sample.sheet.top + sample.sheet.height);
    }
    EXPECT_GT(widths.size(), 3u);
}

// The picture's header and footer name the input folder as the run's pages do: by its own name
// and its full path, however its text ends, with control characters shown as the log shows them.
TEST(SheetPreview, HeadingsNameTheInputFolderAsTheRunDoes) {
    // The folder's name holds a tab. A trailing slash, a trailing "/./", a detour through "x/.."
    // and a doubled slash must all reduce to the same folder. {folder} gives its own name and
    // {path} the full path, each with the tab shown as \t; {count} is the 3 passed in and {page}
    // is 1.
    TempDir top;
    const std::string folder = top / "in\tout";
    fs::create_directory(folder);
    for (const std::string& input :
         {folder, folder + "/", folder + "/./", top / "x/../in\tout//"}) {
        SCOPED_TRACE(input);
        RunSettings settings = testing::settings_for(input, top.path());
        settings.header = "{folder} | {path} | {count} on page {page}";
        const RunPlan plan = plan_run(settings).plan.value();
        EXPECT_EQ(first_sheet_heading(plan, plan.header, 3),
                  "in\\tout | " + top.path() + "/in\\tout | 3 on page 1");
    }
}

// The picture's {date} is a day of its own, written as the run writes its days, and the run's
// captions take the same pattern.
TEST(SheetPreview, HeadingsAndCaptionsWriteDaysInTheDateFormat) {
    // The heading's day is the preview's own, so each pattern has one fixed expected text. An
    // empty pattern falls back to %Y-%m-%d in both the heading and the captions.
    TempDir top;
    RunSettings settings = testing::settings_for(top.path(), top.path());
    settings.header = "printed {date}";
    // A cleared field in the dialog leaves the pattern empty: the ISO default.
    for (const auto& [pattern, printed, used] :
         {std::tuple{"%Y-%m-%d", "printed 2026-01-01", "%Y-%m-%d"},
          std::tuple{"%d/%m/%y", "printed 01/01/26", "%d/%m/%y"},
          std::tuple{"", "printed 2026-01-01", "%Y-%m-%d"}}) {
        settings.date_format = pattern;
        const RunPlan plan = plan_run(settings).plan.value();
        EXPECT_EQ(first_sheet_heading(plan, plan.header, 3), printed);
        EXPECT_EQ(plan.captions.date_format.pattern(), used);
    }
}

// Default order compares bytes, so IMG_1 comes before IMG_10 and IMG_10 before IMG_2. Natural
// order reversed gives IMG_10, IMG_2, IMG_1, and a count past the total returns just those three.
// Subfolders add later/IMG_0 for four, while a sheet per folder keeps the first sheet to the top
// folder's three. A missing folder yields an empty list, not an error.
TEST(SheetPreview, FirstPicturesFollowTheRunsOrderAndFolders) {
    TempDir input, output;
    make_jpeg(input / "IMG_10.jpg", 40, 30);
    make_jpeg(input / "IMG_2.jpg", 40, 30);
    make_jpeg(input / "IMG_1.jpg", 40, 30);
    fs::create_directory(input / "later");
    make_jpeg(input / "later/IMG_0.jpg", 40, 30);
    RunSettings settings = testing::settings_for(input.path(), output.path());

    EXPECT_EQ(first_photographs(settings, 2),
              (std::vector<std::string>{input / "IMG_1.jpg", input / "IMG_10.jpg"}));
    settings.order = PhotographOrder::natural;
    settings.reverse_order = true;
    EXPECT_EQ(
        first_photographs(settings, 10),
        (std::vector<std::string>{input / "IMG_10.jpg", input / "IMG_2.jpg", input / "IMG_1.jpg"}));
    settings.reverse_order = false;
    settings.subdirs = true;
    EXPECT_EQ(first_photographs(settings, 10).size(), 4u);
    settings.per_folder = true;
    EXPECT_EQ(first_photographs(settings, 10).size(), 3u);

    settings.input_directory = input / "missing";
    EXPECT_TRUE(first_photographs(settings, 10).empty());
}

// The picture of the first sheet shows the photographs that the run places first, in the run's
// order, for every order, a seeded shuffle, subfolders with and without a sheet per folder, and
// every format.
TEST(SheetPreview, FirstPicturesAreTheRunsFirstPhotographs) {
    // Top-level names mix case and numbers so the orders differ, and the PNG below is found only
    // when every format is taken. For each change the run's map gives the placed order, and
    // first_photographs must return its first 1, 3 and all.
    TempDir input;
    for (const char* name : {"IMG_10.jpg", "IMG_2.jpg", "img_1.jpg", "B.jpg", "a.jpg"})
        make_jpeg(input / name, 40, 30);
    fs::create_directories(input / "later/deeper");
    make_jpeg(input / "later/IMG_0.jpg", 40, 30);
    make_jpeg(input / "later/deeper/IMG_3.jpg", 40, 30);
    testing::make_png_with_hole(input / "later/flat.png", 40, 30, {0, 200, 0});
    struct Case {
        const char* what;
        void (*change)(RunSettings&);
    };
    const Case cases[] = {
        {"names", [](RunSettings&) {}},
        {"natural names", [](RunSettings& s) { s.order = PhotographOrder::natural; }},
        {"reversed", [](RunSettings& s) { s.reverse_order = true; }},
        {"shuffled with a seed",
         [](RunSettings& s) {
             s.randomize = true;
             // The largest 64-bit seed: run and preview must shuffle alike even at the top of the
             // seed's range.
             s.shuffle_seed = 18446744073709551615u;
         }},
        {"subfolders", [](RunSettings& s) { s.subdirs = true; }},
        {"a sheet per folder",
         [](RunSettings& s) {
             s.subdirs = true;
             s.per_folder = true;
             s.order = PhotographOrder::natural;
         }},
        {"every format, shuffled",
         [](RunSettings& s) {
             s.subdirs = true;
             s.formats = PhotographFormats::all;
             s.randomize = true;
             s.shuffle_seed = 7;
         }},
    };
    for (const Case& c : cases) {
        TempDir output;
        RunSettings settings = testing::settings_for(input.path(), output.path());
        c.change(settings);
        RecordingReporter reporter;
        ASSERT_TRUE(make_mosavo(settings, reporter, testing::quiet_environment())) << c.what;
        const std::vector<std::string> placed = paths_in_map(output / "mosavo1.txt");
        ASSERT_FALSE(placed.empty()) << c.what;
        // placed.begin() + count needs count no more than placed.size(), which holds only while
        // the first page has at least three photographs.
        for (std::size_t count : {std::size_t{1}, std::size_t{3}, placed.size()}) {
            std::vector<std::string> first = first_photographs(settings, count);
            EXPECT_EQ(first, std::vector<std::string>(placed.begin(), placed.begin() + count))
                << c.what << ", first " << count;
        }
    }
}

// b.jpg is not a picture, so no tile comes for it. Places count delivered tiles, so c.jpg arrives
// at place 1, not 2. The tile has the asked 20 by 15, and its middle pixel is strongly green like
// c.jpg.
TEST(SheetPreview, TilesSkipWhatTheRunLeavesOutAndArriveShrunk) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 400, 300, {0, 0, 255}, {0, 0, 255});
    testing::write_file(input / "b.jpg", "not a picture");
    make_jpeg(input / "c.jpg", 400, 300, {0, 255, 0}, {0, 255, 0});
    const RunPlan settings =
        plan_run(testing::settings_for(input.path(), output.path())).plan.value();
    std::vector<std::pair<std::size_t, Raster>> shown;
    make_preview_tiles({input / "a.jpg", input / "b.jpg", input / "c.jpg"}, settings,
                       CaptionFonts{}, 20, 15, 2, [&](std::size_t place, const Raster& tile) {
                           shown.emplace_back(place, tile);
                           return true;
                       });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, 0u);
    EXPECT_EQ(shown[1].first, 1u);
    EXPECT_EQ(shown[1].second.width, 20);
    EXPECT_EQ(shown[1].second.height, 15);
    const std::uint8_t* middle = shown[1].second.at(10, 7);
    EXPECT_LT(middle[0], 40);
    EXPECT_GT(middle[1], 200);

    // Through the tile cache: the first pass keeps the decodes, the second reads them, and the
    // tiles are the same.
    TempDir cache_folder;
    TileCache cache(cache_folder.path(), 1 << 30);
    // Two passes through one cache: the first fills the cache folder, and the second must deliver
    // the very same pixel bytes.
    std::vector<std::vector<std::uint8_t>> passes[2];
    for (auto& pass : passes)
        make_preview_tiles(
            {input / "a.jpg", input / "c.jpg"}, settings, CaptionFonts{}, 20, 15, 2,
            [&](std::size_t, const Raster& tile) {
                pass.push_back(tile.pixels);
                return true;
            },
            &cache);
    EXPECT_FALSE(std::filesystem::is_empty(cache_folder.path()));
    EXPECT_EQ(passes[0].size(), 2u);
    EXPECT_EQ(passes[0], passes[1]);

    // The callback's return value decides whether delivery goes on. It returns false on the first
    // tile, so exactly one arrives.
    int delivered = 0;
    make_preview_tiles({input / "a.jpg", input / "c.jpg"}, settings, CaptionFonts{}, 20, 15, 1,
                       [&](std::size_t, const Raster&) { return ++delivered < 1; });
    EXPECT_EQ(delivered, 1);
}

}  // namespace
}  // namespace mosavo
