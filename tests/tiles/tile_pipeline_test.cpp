#include "tiles/tile_pipeline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <variant>

#include "run/make_mosavo.h"
#include "support/test_support.h"
#include "text/caption_font.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::RecordingReporter;
using testing::TempDir;

TEST(TilePipeline, AnyNumberOfWorkersGivesTheSameRun) {
    TempDir input;
    // Enough pictures for two pages at this width, with skips, failures and captions among them.
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic_%02d.jpg", i);
        if (i % 7 == 3)
            testing::write_file(input / name, "no picture");
        else if (i % 5 == 1)
            make_jpeg(input / name, 200, 100);  // 2:1, skipped
        else
            make_jpeg(input / name, 120 + i / 2, 90, Rgb{std::uint8_t(i * 6), 90, 200});
    }
    // Damaged files that the image library takes for pictures and then fails on, each kind with
    // its own text, many of them failing at the same time: no text may stray to another
    // picture or get lost.
    const std::string damaged[] = {
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect",
        std::string("RIFF\x40\0\0\0WEBPVP8 \x30\0\0\0", 20) + std::string(48, 'x'),
        std::string("GIF89a\x10\0\x10\0\0\0\0,", 14) + "garbage",
        std::string("\xff\xd8\xff\xc0\0\x11\x08\0\0\0\0\x03\x01\x22\0\x02\x11\x01\x03\x11"
                    "\x01\xff\xd9",
                    23),
    };
    for (int i = 0; i < 60; ++i) {
        for (std::size_t kind = 0; kind < std::size(damaged); ++kind) {
            char name[32];
            std::snprintf(name, sizeof name, "damaged_%zu_%02d.jpg", kind, i);
            testing::write_file(input / name, damaged[kind]);
        }
    }
    RunEnvironment environment = testing::quiet_environment();

    struct Outcome {
        std::vector<std::string> lines, statuses;
        std::vector<std::string> files;
    };
    auto run_with = [&](int jobs) {
        TempDir output;
        RunSettings settings = testing::settings_for(input.path(), output.path());
        settings.tile_width = 600;
        settings.overlay = true;
        environment.jobs = jobs;
        RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        Outcome outcome{reporter.lines, reporter.statuses, {}};
        for (const char* file : {"mosavo1.jpg", "mosavo1.txt", "mosavo2.jpg", "mosavo2.txt"})
            outcome.files.push_back(read_file(output / file));
        return outcome;
    };
    Outcome one = run_with(1);
    ASSERT_FALSE(one.files[2].empty()) << "the run fills a page";
    for (const std::string& line : one.lines)
        ASSERT_EQ(line.find("could not be decoded"), std::string::npos) << line;
    for (int jobs : {4, 3, 8}) {
        Outcome many = run_with(jobs);
        EXPECT_EQ(many.lines, one.lines) << jobs;
        EXPECT_EQ(many.statuses, one.statuses) << jobs;
        EXPECT_TRUE(many.files == one.files) << jobs << " workers wrote other pages or maps";
    }
}

TEST(TilePipeline, CaptionsShowTheCodeTheRunGivesAsTheTileIsTaken) {
    TempDir input;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(input / ("p" + std::to_string(i) + ".jpg"));
        make_jpeg(paths.back(), 400, 300);
    }
    const CaptionFonts fonts = find_caption_fonts();
    ASSERT_FALSE(fonts.bold.empty()) << "install-deps installs fonts";
    auto caption = [](const std::string& text) {
        CaptionOptions options;
        std::string problem;
        options.text = parse_caption_template(text, problem);
        EXPECT_EQ(problem, "") << text;
        return options;
    };
    TileRecipe recipe;
    recipe.tile_width = 300;
    recipe.cell_height = 225;
    // Each tile says the code it was taken with, as a tile whose caption is that text does;
    // taken without one, the field is empty and so is the text around it.
    TilePipeline pipeline(paths, recipe, fonts, 2, caption("#{code}"));
    const std::string codes[] = {"3-17", "12-1", ""};
    for (std::size_t n = 0; n < paths.size(); ++n) {
        const PreparedTile taken = pipeline.take_next(codes[n]);
        ASSERT_TRUE(std::holds_alternative<TileReady>(taken)) << n;
        CaptionPainter painter(fonts, caption(codes[n].empty() ? "" : "#" + codes[n]));
        TileRecipe literal = recipe;
        literal.captions = &painter;
        const PreparedTile expected = prepare_tile(paths[n], literal, int(n) + 1);
        EXPECT_EQ(testing::jpeg_of(std::get<TileReady>(taken).tile),
                  testing::jpeg_of(std::get<TileReady>(expected).tile))
            << codes[n];
    }
}

TEST(TilePipeline, HoldsTwoTilesPerWorkerWithinABudgetInBytes) {
    const std::uint64_t mb = 1 << 20;
    struct Case {
        std::size_t workers;
        std::uint64_t tile_bytes;
        std::size_t window;
    } cases[] = {
        {4, 250 * 187 * 4, 8},       // the usual tile: two per worker
        {16, 1000 * 750 * 4, 32},    // still within the budget
        {16, 5000 * 3750 * 4, 2},    // wide tiles: what the budget holds, whatever the workers
        {256, 10000 * 7500 * 4, 1},  // one tile alone beyond the budget is still allowed
        {3, 0, 6},
        {1, 4096 * mb, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tile_window(c.workers, c.tile_bytes), c.window)
            << c.workers << " workers, tiles of " << c.tile_bytes;
}

TEST(TilePipeline, StopsPromptlyWhenDroppedHalfWay) {
    TempDir input;
    std::vector<std::string> paths;
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        paths.push_back(input / name);
        make_jpeg(paths.back(), 400, 300);
    }
    TileRecipe recipe{250, 187.5, false, nullptr};
    {
        TilePipeline pipeline(paths, recipe, std::nullopt, 3);
        for (int i = 0; i < 5; ++i) {
            PreparedTile prepared = pipeline.take_next();
            ASSERT_TRUE(std::holds_alternative<TileReady>(prepared));
            EXPECT_EQ(std::get<TileReady>(prepared).tile.width, 250);
        }
    }  // joins its workers: each finishes at most the picture in hand
    TilePipeline empty({}, recipe, std::nullopt, 2);
}

}  // namespace
}  // namespace mosavo
