/*
 * Tests the tile pipeline that prepares tiles on worker threads. A whole run must give the same
 * report lines, page statuses and output files for any number of workers, and a pipeline dropped
 * with tiles still pending must shut down.
 */
#include "sheets/tile_pipeline.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "sheets/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::RecordingReporter;
using testing::TempDir;

TEST(TilePipeline, AnyNumberOfWorkersGivesTheSameRun) {
    TempDir input, temp;
    // Enough pictures for two pages at this width, with skips, failures and captions among them.
    for (int i = 0; i < 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic_%02d.jpg", i);
        // Of the 40 files, indices with i % 7 == 3 (six of them, 31 included) are not pictures,
        // and seven more with i % 5 == 1 are 2:1 and skipped. The other 27 vary in width and
        // colour.
        if (i % 7 == 3)
            testing::write_file(input / name, "no picture");
        else if (i % 5 == 1)
            make_jpeg(input / name, 200, 100);  // 2:1, skipped
        else
            make_jpeg(input / name, 120 + i / 2, 90, Rgb{std::uint8_t(i * 6), 90, 200});
    }
    RunEnvironment environment = testing::quiet_environment(temp.path());

    struct Outcome {
        std::vector<std::string> lines, statuses;
        std::vector<std::string> files;
    };
    auto run_with = [&](int jobs) {
        // Each run writes into a fresh output folder. read_file gives empty text for a page that
        // was not written, so the four files still compare when fewer exist.
        TempDir output;
        RunSettings settings = testing::settings_for(input.path(), output.path());
        settings.picture_width = 600;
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
    // The single-worker run must reach a second page, or the comparisons would cover only one.
    ASSERT_FALSE(one.files[2].empty()) << "the run fills a page";
    for (int jobs : {4, 3}) {
        Outcome many = run_with(jobs);
        EXPECT_EQ(many.lines, one.lines) << jobs;
        EXPECT_EQ(many.statuses, one.statuses) << jobs;
        EXPECT_TRUE(many.files == one.files) << jobs << " workers wrote other pages or maps";
    }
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
            PreparedTile tile = pipeline.take_next();
            ASSERT_TRUE(tile.tile.has_value());
            EXPECT_EQ(tile.tile->width, 250);
        }
    }  // joins its workers: each finishes at most the picture in hand
    // A pipeline with no paths must also be built and destroyed without waiting on its two
    // workers.
    TilePipeline empty({}, recipe, std::nullopt, 2);
}

}  // namespace
}  // namespace mosavo
