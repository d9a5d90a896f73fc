/*
 * Drives make_mosavo end to end on small generated photographs and checks what it reports and what
 * it writes. The reports are the log lines, statuses, thumbnails and finish messages a
 * RecordingReporter collects; the written output is the pages read back as rasters, the row maps
 * and the PDFs. Each test fills the fixture's input folder, may change its settings or swap parts
 * of its environment (clock, pause, shuffle, file opener, caption fonts), and then runs. Pixel
 * checks allow a tolerance because the pages come back through JPEG compression.
 */
#include "run/make_mosavo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "support/test_support.h"
#include "text/caption.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;
using testing::write_file;

class MakeMosavo : public ::testing::Test {
protected:
    // Each call gets a fresh reporter, so a second run in one test starts with no lines, statuses
    // or thumbnails. The fixture's environment is shared, so changes to it carry over to later
    // runs.
    RecordingReporter run(const RunSettings& settings) {
        RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        return reporter;
    }
    // Reads the fixture's settings as they stand at the call, so a test edits settings first and
    // then runs.
    RecordingReporter run() { return run(settings); }
    std::string in(const std::string& name) const { return input / name; }
    std::string out(const std::string& name) const { return output / name; }
    // Needs an exact match of a whole line; where the line falls and how often it appears are not
    // checked.
    bool has_line(const RecordingReporter& reporter, const std::string& line) const {
        return std::find(reporter.lines.begin(), reporter.lines.end(), line) !=
               reporter.lines.end();
    }

    TempDir input, output;
    RunEnvironment environment = testing::quiet_environment();
    // This relies on input and output being declared above it: members are built in declaration
    // order, so their paths exist when this initializer runs.
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

TEST_F(MakeMosavo, LogOfASmallRun) {
    // Of the four listed files only this 400x300 one (1.33:1) is placed. The 16:9 and the square
    // ones fall outside the accepted proportions, and each skip is numbered in turn.
    make_jpeg(in("a.jpg"), 400, 300);
    make_jpeg(in("b.jpg"), 192, 108);
    // This text file is still counted among the 4 pictures and only fails at decoding, which logs
    // an error line followed by a debug line naming the stage.
    write_file(in("notes.jpg.txt"), "not a picture");
    make_jpeg(in("square.jpg"), 100, 100);

    RecordingReporter reporter = run();
    const std::string notes = in("notes.jpg.txt");
    // The count after "from" covers every listed file, not just the one placed; the trailing
    // spaces are part of the message.
    const std::string finish =
        "Done! Created 1 pages from 4 images in 0 seconds, averaging 0.0 seconds per picture.   ";
    EXPECT_EQ(reporter.lines,
              (std::vector<std::string>{
                  "Building list of pictures...",
                  "There are 4 pics to be mosavoed. Or is it mosavat?",
                  "",
                  "Starting...",
                  "Processing a.jpg (1 of 4)",
                  "Processing b.jpg (2 of 4)",
                  "Skipping b.jpg since it's aspect ratio is 1.78:1 (skipped file # 1)",
                  "Processing notes.jpg.txt (3 of 4)",
                  "Error processing pic " + notes + " cannot identify image file",
                  "Debug info: decode, cannot identify image file",
                  "Processing square.jpg (4 of 4)",
                  "Skipping square.jpg since it's aspect ratio is 1.0:1 (skipped file # 2)",
                  "",
                  finish,
              }));
    EXPECT_EQ(reporter.statuses, std::vector<std::string>{"Starting page 1"});
    EXPECT_EQ(reporter.finished, std::vector<std::string>{finish});
    // 400x300 scaled to a 250-pixel width gives 300 × 250 / 400 = 187.5, reported as 187.
    EXPECT_EQ(reporter.thumbnails, (std::vector<std::pair<int, int>>{{250, 187}}));
    EXPECT_EQ(read_file(out("mosavo1.txt")), "Row 1:\r\n" + in("a.jpg"));
    Raster page = read_photograph(out("mosavo1.jpg"));
    // The widths in these tests fit a 250-pixel tile with 10 pixels of border around it: 250 + 2 ×
    // 10 = 270.
    EXPECT_EQ(page.width, 270);
    EXPECT_EQ(page.height, 202);
}

TEST_F(MakeMosavo, ThirteenPicturesWrapTheRowAndMapIt) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        // Zero-padded names make the listing order match the numeric order that paths holds.
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        paths.push_back(in(name));
        make_jpeg(paths.back(), 40, 30);
    }
    RecordingReporter reporter = run();
    std::string map = "Row 1:";
    // Twelve tiles fill row 1 and the thirteenth opens row 2. Map entries are CRLF-separated, with
    // a blank line between rows.
    for (int i = 0; i < 12; ++i) map += "\r\n" + paths[i];
    map += "\r\n\r\nRow 2:\r\n" + paths[12];
    EXPECT_EQ(read_file(out("mosavo1.txt")), map);
    EXPECT_TRUE(has_line(reporter, "Finished row 1 on page 1"));
    EXPECT_EQ(reporter.statuses,
              (std::vector<std::string>{"Starting page 1", "Finished row 1 on page 1"}));
    Raster page = read_photograph(out("mosavo1.jpg"));
    // A full row is 12 × 250 + 13 × 10 = 3130.
    EXPECT_EQ(page.width, 3130);
    EXPECT_EQ(page.height, 400);
}

TEST_F(MakeMosavo, AFullPageIsFollowedByABlankLastPage) {
    // A 1700-pixel tile with no border fills the whole width. The next position therefore falls on
    // a new row, listed empty in page 1's map, and then on a second page that stays blank.
    settings.tile_width = 1700;
    settings.border_thickness = 0;
    settings.border_color = "green";
    make_jpeg(in("only.jpg"), 400, 300);
    RecordingReporter reporter = run();
    EXPECT_EQ(reporter.finished.at(0).substr(0, 30), "Done! Created 2 pages from 1 i");
    EXPECT_EQ(read_file(out("mosavo1.txt")), "Row 1:\r\n" + in("only.jpg") + "\r\n\r\nRow 2:");
    EXPECT_EQ(read_file(out("mosavo2.txt")), "Row 1:");
    Raster blank = read_photograph(out("mosavo2.jpg"));
    EXPECT_EQ(blank.width, 1700);
    // 1700 × 300 / 400 = 1275, so the blank page keeps the size of the full one.
    EXPECT_EQ(blank.height, 1275);
    const std::uint8_t* pixel = blank.at(850, 600);
    // The blank page is filled with the border colour, and "green" is read as (0, 128, 0).
    EXPECT_NEAR(pixel[0], 0, 3);
    EXPECT_NEAR(pixel[1], 128, 3);
    EXPECT_NEAR(pixel[2], 0, 3);
    auto starting = std::find(reporter.lines.begin(), reporter.lines.end(), "Starting page 2");
    ASSERT_NE(starting, reporter.lines.end());
    // A later page's start is logged after an empty line, besides being sent as a status.
    EXPECT_EQ(*(starting - 1), "");
    EXPECT_EQ(reporter.statuses.back(), "Starting page 2");
}

TEST_F(MakeMosavo, TilesSitInsideTheBorderAndTransparencyShowsIt) {
    // The border colour may also be given as an (r, g, b) triple.
    settings.border_color = "(0, 64, 128)";
    // This is a PNG with a transparent hole saved under a .jpg name: the listing goes by the name,
    // and decoding goes by the content.
    testing::make_png_with_hole(in("hole.jpg"), 400, 300, {250, 250, 250});
    run();
    Raster page = read_photograph(out("mosavo1.jpg"));
    ASSERT_EQ(page.width, 270);
    auto near = [&](int x, int y, Rgb expected) {
        const std::uint8_t* p = page.at(x, y);
        return std::abs(p[0] - expected.red) < 8 && std::abs(p[1] - expected.green) < 8 &&
               std::abs(p[2] - expected.blue) < 8;
    };
    EXPECT_TRUE(near(4, 4, {0, 64, 128})) << "border";
    EXPECT_TRUE(near(20, 20, {250, 250, 250})) << "opaque part of the tile";
    // This point lies in the hole, so it must show the border colour through the tile.
    EXPECT_TRUE(near(135, 100, {0, 64, 128})) << "transparent hole";
    EXPECT_TRUE(near(265, 100, {0, 64, 128})) << "border right of the tile";
}

TEST_F(MakeMosavo, PicturesShowTheWayTheCameraMeantThem) {
    // The red quarter is stored top left; where it ends up on the tile tells the turns applied.
    struct Case {
        int orientation;
        int width, height;
        bool red_top_left;
    };
    const Case cases[] = {
        {1, 400, 300, true},   // as stored
        {3, 400, 300, false},  // upside down: red shows bottom right
        {8, 400, 300, false},  // shown as a portrait, then laid down counter-clockwise
        {1, 300, 400, false},  // a plain portrait laid down: red goes bottom left
    };
    for (const Case& c : cases) {
        // Fresh folders for each case keep every run to one photograph.
        TempDir folder, pages;
        make_jpeg(folder / "p.jpg", c.width, c.height, {0, 0, 255}, {255, 0, 0}, c.orientation);
        RecordingReporter reporter = run(testing::settings_for(folder.path(), pages.path()));
        Raster page = read_photograph(pages / "mosavo1.jpg");
        // Every case gives a 270-wide page, the portrait too, so a portrait ends up laid down as a
        // landscape tile.
        ASSERT_EQ(page.width, 270) << c.orientation;
        // A high red channel with a low blue one at 40,40 means the red quarter landed top left.
        bool red_top_left = page.at(40, 40)[0] > 200 && page.at(40, 40)[2] < 60;
        EXPECT_EQ(red_top_left, c.red_top_left) << "orientation " << c.orientation;
    }
}

TEST_F(MakeMosavo, ProportionsAtTheLimitsPassAndIncludebadKeepsAll) {
    // 130:100 = 1.3:1 and 160:100 = 1.6:1 are both accepted; only 300:100 = 3.0:1 is skipped.
    make_jpeg(in("a.jpg"), 130, 100);
    make_jpeg(in("b.jpg"), 160, 100);
    make_jpeg(in("c.jpg"), 300, 100);
    RecordingReporter reporter = run();
    EXPECT_EQ(std::count_if(reporter.lines.begin(), reporter.lines.end(),
                            [](const std::string& l) { return l.starts_with("Skipping"); }),
              1);
    EXPECT_TRUE(
        has_line(reporter, "Skipping c.jpg since it's aspect ratio is 3.0:1 (skipped file # 1)"));
    settings.include_odd_proportions = true;
    reporter = run();
    // With odd proportions included c is placed too, so each of the three photographs yields a
    // thumbnail.
    EXPECT_EQ(reporter.thumbnails.size(), 3u);
}

TEST_F(MakeMosavo, ABadBorderColorEndsTheRunBeforeAnyPage) {
    make_jpeg(in("a.jpg"), 400, 300);
    // An empty colour too: the front ends put in the default, a caller of the run must.
    for (const char* color : {"Green", "orange", "(1, 2)", ""}) {
        settings.border_color = color;
        RecordingReporter reporter = run();
        // The three lines are the error, an empty line, and the finish message, which is also the
        // only finished entry.
        ASSERT_EQ(reporter.lines.size(), 3u) << color;
        EXPECT_TRUE(reporter.lines[0].starts_with("Invalid border color \"" + std::string(color)));
        EXPECT_EQ(reporter.lines[1], "");
        EXPECT_EQ(reporter.finished, std::vector<std::string>{reporter.lines[2]});
        EXPECT_NE(reporter.finished[0].find("invalid"), std::string::npos);
    }
    // This is checked after all four runs: none of them wrote a page or a map.
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST_F(MakeMosavo, AnUnknownCaptionPlaceholderEndsTheRunBeforeAnyPage) {
    make_jpeg(in("a.jpg"), 400, 300);
    settings.overlay = true;
    settings.caption_template = "{stem} {iso}";
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.lines.size(), 3u);
    // The message goes on to list the placeholders that may be used.
    EXPECT_TRUE(reporter.lines[0].starts_with("Invalid caption: unknown placeholder {iso}; use "))
        << reporter.lines[0];
    EXPECT_EQ(reporter.finished, std::vector<std::string>{reporter.lines[2]});
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST_F(MakeMosavo, AnEmptyFolderStillGivesPageOne) {
    // Even with nothing to place, the run writes page 1 and a map holding only the first row's
    // header.
    RecordingReporter reporter = run();
    EXPECT_EQ(reporter.finished.at(0),
              "Done! Created 1 pages from 0 images in 0 seconds, averaging 0.0 seconds per "
              "picture.   ");
    Raster page = read_photograph(out("mosavo1.jpg"));
    EXPECT_EQ(page.width, 3300);
    EXPECT_EQ(page.height, 207);
    EXPECT_EQ(read_file(out("mosavo1.txt")), "Row 1:");
}

TEST_F(MakeMosavo, ElapsedTimeIncludesTheLaterPausesOnly) {
    std::vector<double> pauses;
    double now = 100;
    // The fake clock moves only when the run pauses, so the elapsed time is exactly the sum of the
    // pauses counted by the run.
    environment.pause = [&](double seconds) {
        pauses.push_back(seconds);
        now += seconds;
    };
    environment.clock = [&] { return now; };
    make_jpeg(in("a.jpg"), 400, 300);
    RecordingReporter reporter = run();
    // The first pause of 0.5 seconds is not counted: 2 + 1 = 3 seconds, and 3 / 1 image = 3.0 per
    // picture.
    EXPECT_EQ(pauses, (std::vector<double>{0.5, 2, 1}));
    EXPECT_EQ(reporter.finished.at(0),
              "Done! Created 1 pages from 1 images in 3 seconds, averaging 3.0 seconds per "
              "picture.   ");
}

TEST_F(MakeMosavo, ShufflingHappensOnlyWhenAsked) {
    for (char c : std::string("abcdef")) make_jpeg(in(std::string(1, c) + ".jpg"), 40, 30);
    // A reversing shuffle makes its effect plain: f comes first only when randomize is on.
    environment.shuffle = [](std::vector<std::string>& paths, std::uint64_t) {
        std::reverse(paths.begin(), paths.end());
    };
    run();
    EXPECT_TRUE(read_file(out("mosavo1.txt")).starts_with("Row 1:\r\n" + in("a.jpg")));
    settings.randomize = true;
    run();
    EXPECT_TRUE(read_file(out("mosavo1.txt")).starts_with("Row 1:\r\n" + in("f.jpg")));

    // The real shuffle draws anew every run.
    environment = testing::quiet_environment();
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%03d.jpg", i);
        make_jpeg(in(name), 40, 30);
    }
    settings.write_document_maps = true;
    run();
    std::string first = read_file(out("mosavo1.txt"));
    run();
    EXPECT_NE(read_file(out("mosavo1.txt")), first);
}

TEST_F(MakeMosavo, CancellingStopsAtTheNextReport) {
    make_jpeg(in("a.jpg"), 400, 300);
    make_jpeg(in("b.jpg"), 400, 300);
    // Closed during the two-second pause: the run ends before its next line.
    RecordingReporter reporter;
    // Cancelling during the two-second pause, which falls after the count line, ends the run
    // before anything more is logged, finished or written.
    environment.pause = [&](double seconds) {
        if (seconds == 2) reporter.cancel_now = true;
    };
    make_mosavo(settings, reporter, environment);
    EXPECT_EQ(reporter.lines,
              (std::vector<std::string>{"Building list of pictures...",
                                        "There are 2 pics to be mosavoed. Or is it mosavat?"}));
    EXPECT_TRUE(reporter.finished.empty());
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));

    // Cancelled at every later report in turn: nothing more is reported, and no finish.
    environment = testing::quiet_environment();
    for (int after = 3; after < 12; ++after) {
        RecordingReporter cancelled;
        // cancel_after_reports counts lines, statuses and thumbnails together. Each cut-off from 3
        // to 11 comes before the finish, so exactly that many reports arrive and no finish message
        // is sent.
        cancelled.cancel_after_reports = after;
        make_mosavo(settings, cancelled, environment);
        EXPECT_EQ(
            int(cancelled.lines.size() + cancelled.statuses.size() + cancelled.thumbnails.size()),
            after);
        EXPECT_TRUE(cancelled.finished.empty());
    }
}

TEST_F(MakeMosavo, TilesThatCannotBeShownAreToldOnceAndPlacedAllTheSame) {
    make_jpeg(in("a.jpg"), 400, 300, {255, 255, 0});
    make_jpeg(in("b.jpg"), 400, 300, {0, 0, 255});
    make_jpeg(in("c.jpg"), 400, 300, {0, 0, 255});
    RecordingReporter reporter;
    // The reporter fails to show two thumbnails, yet the run still returns true and places all
    // three photographs.
    reporter.failing_thumbnails = 2;
    EXPECT_TRUE(make_mosavo(settings, reporter, environment));
    // Indexes 0 to 3 hold the listing, count, empty and Starting lines. The notice follows a's
    // processing line and is not repeated for b.
    ASSERT_EQ(reporter.lines.at(4), "Processing a.jpg (1 of 3)");
    EXPECT_TRUE(reporter.lines.at(5).starts_with(
        "Cannot show tiles in the progress window: the picture area cannot read "));
    EXPECT_TRUE(reporter.lines.at(5).ends_with(". The photographs are placed all the same."));
    EXPECT_EQ(reporter.lines.at(6), "Processing b.jpg (2 of 3)");
    EXPECT_EQ(reporter.lines.at(7), "Processing c.jpg (3 of 3)");
    EXPECT_EQ(reporter.thumbnails.size(), 1u) << "the picture area shows what it can";
    EXPECT_EQ(read_file(out("mosavo1.txt")),
              "Row 1:\r\n" + in("a.jpg") + "\r\n" + in("b.jpg") + "\r\n" + in("c.jpg"));
    Raster page = read_photograph(out("mosavo1.jpg"));
    // 3 × 250 + 4 × 10 = 790.
    EXPECT_EQ(page.width, 790);
    // x = 100 lies in the first tile, and only a is yellow, so a high green channel shows that a
    // was placed.
    EXPECT_GT(page.at(100, 150)[1], 200) << "a is on the page";
}

TEST_F(MakeMosavo, OpensEachWrittenPageWhenAsked) {
    settings.tile_width = 1700;
    settings.border_thickness = 0;
    make_jpeg(in("a.jpg"), 400, 300);
    std::vector<std::string> opened;
    // Every open fails with a reason, and each call records the path it was given.
    environment.open_file = [&](const std::string& path) {
        opened.push_back(path);
        return std::string("no viewer here");
    };
    RecordingReporter reporter;
    reporter.open_pages = true;
    make_mosavo(settings, reporter, environment);
    EXPECT_EQ(opened, (std::vector<std::string>{out("mosavo1.jpg"), out("mosavo2.jpg")}));
    // Only the full page's failure comes with its reason.
    EXPECT_EQ(reporter.not_opened, (std::vector<std::string>{"no viewer here", ""}));

    // A PDF opens once it is complete, after the pages opened as they came.
    for (SheetFormat format : {SheetFormat::pdf, SheetFormat::both}) {
        settings.sheet_format = format;
        opened.clear();
        RecordingReporter again;
        again.open_pages = true;
        make_mosavo(settings, again, environment);
        std::vector<std::string> expected{out("mosavo.pdf")};
        if (format == SheetFormat::both)
            expected.insert(expected.begin(), {out("mosavo1.jpg"), out("mosavo2.jpg")});
        EXPECT_EQ(opened, expected);
        testing::expect_valid_pdf(out("mosavo.pdf"));
    }
}

TEST_F(MakeMosavo, CaptionsFollowTheOverlaySettingAndTheFonts) {
    // Both colours are blue, so any red on the page can only come from a caption.
    make_jpeg(in("a_1.jpg"), 400, 300, {0, 0, 255}, {0, 0, 255});
    make_jpeg(in("b_2.jpg"), 400, 300, {0, 0, 255}, {0, 0, 255});
    const CaptionFonts found = find_caption_fonts();
    ASSERT_FALSE(found.regular.empty()) << "the set-up installs a caption font";
    struct Case {
        const char* what;
        bool overlay;
        CaptionFonts fonts;
        bool captioned;
        // Each font failure adds a pair of log lines, one of them a "Debug info: font, " line.
        int error_pairs;
    };
    const Case cases[] = {
        {"overlay off", false, found, false, 0},
        {"both fonts", true, found, true, 0},
        {"bold missing", true, {"/nonexistent/bold.ttf", found.regular}, true, 0},
        {"both missing", true, {"/nonexistent/bold.ttf", "/nonexistent/regular.ttf"}, false, 2},
    };
    for (const Case& c : cases) {
        TempDir pages;
        RunSettings run_settings = testing::settings_for(input.path(), pages.path());
        run_settings.overlay = c.overlay;
        environment.caption_fonts = c.fonts;
        RecordingReporter reporter = run(run_settings);
        int errors = int(std::count_if(reporter.lines.begin(), reporter.lines.end(), [](auto& l) {
            return l.starts_with("Debug info: font, ");
        }));
        EXPECT_EQ(errors, c.error_pairs) << c.what;
        // Eight lines without errors: listing, count, empty, Starting, two Processing lines, empty
        // and finish. Each font error adds two more.
        EXPECT_EQ(reporter.lines.size(), 8u + 2 * c.error_pairs) << c.what;
        ASSERT_EQ(reporter.finished.size(), 1u) << c.what;
        Raster page = read_photograph(pages / "mosavo1.jpg");
        if (c.error_pairs > 0) {
            // Without a usable font no tile is placed, and the page keeps the 3300 width of a run
            // with no photographs.
            EXPECT_EQ(page.width, 3300) << c.what << ": no tile placed";
            continue;
        }
        // Red caption pixels along the bottom of the first tile, none in its upper part.
        int red_bottom = 0, red_top = 0;
        // The scan stays inside the first tile, 10 to 260 across and 10 to 197 down; rows below y
        // = 160 count as the caption band.
        for (int y = 10; y < 197; ++y)
            for (int x = 10; x < 260; ++x) {
                const std::uint8_t* p = page.at(x, y);
                if (p[0] > 180 && p[2] < 90) (y > 160 ? red_bottom : red_top)++;
            }
        EXPECT_EQ(red_bottom > 20, c.captioned) << c.what;
        EXPECT_EQ(red_top, 0) << c.what;
    }
}

}  // namespace
}  // namespace mosavo
