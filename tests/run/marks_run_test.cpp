// Runs that read the photographer's marks: the filters, the log, the CSV index, the captions and
// the label bars; and plain runs, which read none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;
using testing::write_file;

// Runs exiftool through the shell, quietly and without leaving a backup copy beside the edited
// file; any non-zero exit fails the calling test.
void exiftool(const std::string& arguments) {
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + arguments).c_str()), 0)
        << arguments;
}

// This is expected once in every run that reads marks. e's broken sidecar outweighs its embedded
// rating, so e counts as having no marks at all.
const char* const kInvalidLine =
    "Ignoring the XMP of e.jpg: e.xmp is invalid or cannot be read, so the photograph has no "
    "rating, label or keywords.";

class MarksRun : public ::testing::Test {
protected:
    // a: 4 stars, Red, "beach" (embedded); b: 2 stars, Green (a sidecar); c: rejected; d: nothing;
    // e: an invalid sidecar over 5 stars embedded.
    void make_marked() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
            make_jpeg(input / name, 400, 300);
        exiftool("-XMP-xmp:Rating=4 -XMP-xmp:Label=Red -XMP-dc:Subject=beach '" +
                 (input / "a.jpg") + "'");
        // -o writes a new sidecar holding only these tags, beside b.jpg.
        ASSERT_EQ(std::system(("exiftool -q -o '" + (input / "b.xmp") +
                               "' -XMP-xmp:Rating=2 -XMP-xmp:Label=Green")
                                  .c_str()),
                  0);
        // A rating of -1 marks c as rejected.
        exiftool("-XMP-xmp:Rating=-1 '" + (input / "c.jpg") + "'");
        exiftool("-XMP-xmp:Rating=5 '" + (input / "e.jpg") + "'");
        write_file(input / "e.xmp", "<x:xmpmeta> not XMP");
    }
    RecordingReporter run(bool* finished = nullptr) {
        RecordingReporter reporter;
        const bool done = make_mosavo(settings, reporter, environment);
        // Lets a test also see make_mosavo's own return value.
        if (finished) *finished = done;
        return reporter;
    }
    // The photographs processed, in order, by name.
    static std::vector<std::string> processed(const RecordingReporter& reporter) {
        std::vector<std::string> names;
        for (const std::string& line : reporter.lines)
            if (line.rfind("Processing ", 0) == 0) names.push_back(line.substr(11, 5));
        return names;
    }
    static long count_of(const RecordingReporter& reporter, const std::string& line) {
        return std::count(reporter.lines.begin(), reporter.lines.end(), line);
    }

    TempDir input, output;
    RunEnvironment environment = testing::quiet_environment();
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

TEST_F(MarksRun, EachFilterLeavesOutItsPhotographsBeforeTheyAreCounted) {
    make_marked();
    struct Case {
        std::int64_t min_rating;
        std::string labels;
        std::string keyword;
        std::vector<std::string> placed;
        std::vector<std::string> left_out_lines;
    };
    // A min_rating of -1 sets no rating filter. 0 leaves out only the rejected c. 3 also drops b
    // (2 stars) and the unrated d and e.
    const Case cases[] = {
        {-1, "", "", {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}, {}},
        {0, "", "", {"a.jpg", "b.jpg", "d.jpg", "e.jpg"}, {"Left out 1 rejected photograph."}},
        {3, "", "", {"a.jpg"}, {"Left out 4 photographs rated below 3 stars or rejected."}},
        {-1,
         "green,red",
         "",
         {"a.jpg", "b.jpg"},
         {"Left out 3 photographs without the label green or red."}},
        {-1, "", "BEACH", {"a.jpg"}, {"Left out 4 photographs without the keyword \"BEACH\"."}},
        {1,
         "Green",
         "",
         {"b.jpg"},
         {"Left out 3 photographs rated below 1 star or rejected.",
          "Left out 1 photograph without the label Green."}},
    };
    // In the last case the filters apply in turn: the rating drops c, d and e (3), and the label
    // then drops only a of the remaining a and b (1).
    for (const Case& c : cases) {
        settings.min_rating = c.min_rating;
        settings.labels = c.labels;
        settings.keyword = c.keyword;
        RecordingReporter reporter = run();
        const std::string what = c.labels + c.keyword + std::to_string(c.min_rating);
        EXPECT_EQ(processed(reporter), c.placed) << what;
        const int placed = static_cast<int>(c.placed.size());
        // The count is taken after filtering, so it equals the number placed.
        EXPECT_EQ(count_of(reporter, "There are " + std::to_string(placed) +
                                         " pics to be mosavoed. Or is it mosavat?"),
                  1)
            << what;
        for (const std::string& line : c.left_out_lines)
            EXPECT_EQ(count_of(reporter, line), 1) << line;
        // Any one of these settings makes the run read the marks.
        const bool filters = c.min_rating >= 0 || !c.labels.empty() || !c.keyword.empty();
        // The invalid sidecar is told once, and only by a run that reads the marks.
        EXPECT_EQ(std::count(reporter.errors.begin(), reporter.errors.end(), kInvalidLine),
                  filters ? 1 : 0)
            << what;
        ASSERT_EQ(reporter.finished.size(), 1u);
        EXPECT_EQ(reporter.finished[0].rfind(
                      "Done! Created 1 pages from " + std::to_string(placed) + " images", 0),
                  0u)
            << reporter.finished[0];
    }
}

TEST_F(MarksRun, TheCsvIndexHasTheMarksAndARowForEveryPhotographLeftOut) {
    make_marked();
    // At 3 stars only a is placed; each left-out row keeps its reason and whatever marks were
    // read.
    settings.min_rating = 3;
    settings.write_csv_index = true;
    run();
    const std::string in = input.path();
    // Left-out rows leave sheet, row and column empty, and only the placed row has a size. c's
    // rejection shows as -1. e shows as unrated, without its embedded 5 stars, because its sidecar
    // is invalid.
    EXPECT_EQ(read_file(output / "mosavo.csv"),
              "sheet,row,column,path,outcome,reason,taken,width,height,code,rating,label\r\n"
              "1,1,1," +
                  in +
                  "/a.jpg,placed,,,400,300,1-1,4,Red\r\n"
                  ",,," +
                  in +
                  "/b.jpg,left out,rated below 3 stars,,,,,2,Green\r\n"
                  ",,," +
                  in +
                  "/c.jpg,left out,rejected,,,,,-1,\r\n"
                  ",,," +
                  in +
                  "/d.jpg,left out,unrated,,,,,,\r\n"
                  ",,," +
                  in + "/e.jpg,left out,unrated,,,,,,\r\n");
}

TEST_F(MarksRun, FiltersThatLeaveNothingEndARunThatStopsWithoutPhotographs) {
    make_marked();
    settings.keyword = "nowhere";
    // With this setting on, a run left without photographs returns false and writes nothing.
    environment.stops_without_photographs = true;
    bool finished = true;
    RecordingReporter reporter = run(&finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(
        reporter.finished,
        std::vector<std::string>{"No pages created: the filters left out every photograph.   "});
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST_F(MarksRun, APlainRunOrACaptionWithoutMarksOpensNoXmp) {
    make_jpeg(input / "e.jpg", 400, 300);
    write_file(input / "e.xmp", "<x:xmpmeta> not XMP");
    // Only {rating} needs the marks, so only that caption opens the sidecar and reports it as
    // invalid.
    for (const std::string caption : {"{caption}", "{stem} {exposure}", "{stem} {rating}"}) {
        settings.overlay = true;
        settings.caption_template = caption;
        RecordingReporter reporter = run();
        const bool reads = caption.find("{rating}") != std::string::npos;
        EXPECT_EQ(reporter.errors,
                  reads ? std::vector<std::string>{kInvalidLine} : std::vector<std::string>{})
            << caption;
    }
}

TEST_F(MarksRun, StarsInTheCaptionAndTheLabelAsABarOnThePage) {
    // Blue tiles on a white border: a's caption shows its stars in red and its Green label as a
    // bar down the tile's left edge; b has neither.
    make_jpeg(input / "a.jpg", 400, 300);
    make_jpeg(input / "b.jpg", 400, 300);
    exiftool("-XMP-xmp:Rating=3 -XMP-xmp:Label=Green '" + (input / "a.jpg") + "'");
    settings.border_color = "white";
    settings.tile_width = 400;
    settings.overlay = true;
    // The caption holds just the stars.
    settings.caption_template = "{rating}";
    settings.label_marks = true;
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.errors, std::vector<std::string>{});
    const Raster page = read_photograph(output / "mosavo1.jpg");
    // Tiles start two borders in, and two borders apart.
    const int border = 10, tile_height = 300;
    // Counts red pixels in a tile's lower half, keeping 20 pixels in from each side so the label
    // bar is left out.
    auto red_pixels = [&](int tile_left) {
        int red = 0;
        // The bottom half: the top-left quarter of these photographs is red of its own.
        for (int y = border + tile_height / 2; y < border + tile_height; ++y)
            for (int x = tile_left + 20; x < tile_left + 380; ++x) {
                const std::uint8_t* p = page.at(x, y);
                red += p[0] > 180 && p[2] < 100;
            }
        return red;
    };
    const int second_left = border + 400 + border;  // 420
    EXPECT_GT(red_pixels(border), 300);
    // b has no rating, so it gets no stars.
    EXPECT_EQ(red_pixels(second_left), 0);
    // The bar: a fortieth of the tile's height (8 pixels), in the label's green, on a alone.
    auto near = [](const std::uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
    };
    // Below the photographs' other-coloured top-left quarter, above the caption.
    for (int y : {border + 160, border + 220}) {
        // 3 pixels in is on a's 8-pixel bar and 14 pixels in is past it, while b's edge stays
        // plain blue.
        EXPECT_TRUE(near(page.at(border + 3, y), 50, 170, 60)) << y;
        EXPECT_TRUE(near(page.at(border + 14, y), 0, 0, 255)) << y;
        EXPECT_TRUE(near(page.at(second_left + 3, y), 0, 0, 255)) << y;
    }
}

}  // namespace
}  // namespace mosavo
