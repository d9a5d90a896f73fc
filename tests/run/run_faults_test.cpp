// What a run does when the disk, the folders or the settings let it down: it never leaves a
// damaged page, never puts a different page under a lost page's name, and never reports a
// failure as success.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "core/shown_name.h"
#include "run/make_mosavo.h"
#include "run/run_check.h"
#include "run/run_plan.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::make_jpeg;
using testing::read_file;
using testing::RecordingReporter;
using testing::TempDir;
using testing::write_file;

// Each test gets its own empty input and output folders, settings aimed at them and a quiet
// environment. run() hands make_mosavo whatever the settings hold at that moment, so a test
// changes settings first and runs after.
class RunFaults : public ::testing::Test {
protected:
    bool run(RecordingReporter& reporter) { return make_mosavo(settings, reporter, environment); }
    std::string in(const std::string& name) const { return input / name; }
    std::string out(const std::string& name) const { return output / name; }
    // Writes p1.jpg to pN.jpg, each 40 by 30. Up to nine of them, byte order matches their
    // numbers; p10 would sort before p2.
    void make_photographs(int count) {
        for (int i = 1; i <= count; ++i) make_jpeg(in("p" + std::to_string(i) + ".jpg"), 40, 30);
    }
    std::vector<std::string> output_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(output.path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The lines after the last "Processing" line.
    static std::vector<std::string> ending(const RecordingReporter& reporter) {
        // Searching from the back finds the last such line, and base() of that reverse iterator
        // points one past it, so the range starts just after it. With no Processing line, find_if
        // returns rend, whose base is begin, and the whole log comes back.
        auto last = std::find_if(reporter.lines.rbegin(), reporter.lines.rend(),
                                 [](auto& line) { return line.starts_with("Processing "); });
        return {last.base(), reporter.lines.end()};
    }

    TempDir input, output;
    RunEnvironment environment = testing::quiet_environment();
    // Built from input and output, which works only because they are declared above it and so are
    // constructed first; moving them below would hand settings_for unbuilt folders.
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

// Only plan_run is called, with no folders, so these cases test the settings check alone. Each
// case lists every expected message in order. The ".." case with border 2000 and width 0 shows
// that name, border and width problems are reported together. Only "." and ".." are refused as
// whole names: "..." plans.
TEST(SettingsProblems, SettingsThatKeepEveryPictureOffThePage) {
    struct Case {
        const char* name;
        std::int64_t border, width;
        std::vector<std::string> problems;
    };
    const std::string too_thick =
        "Invalid value for border size: use at most 1274, or no picture lands on the page...";
    const std::string bad_name =
        "Invalid output filename: use a name without \"/\" that is not \".\" or \"..\"...";
    const Case cases[] = {
        {"mosavo", 5, 250, {}},
        {"", 1274, 2, {}},
        {"x", 5, 3300, {}},   // larger than the page: cut at its edge
        {"x", -93, 250, {}},  // 2 * -93 + 187 leaves one pixel line of the first tile
        {"x", 1275, 250, {too_thick}},
        {"x", 10000, 250, {too_thick}},
        {"x",
         -94,
         250,
         {"Invalid value for border size: use at least -93 with a picture width of 250, or no "
          "picture lands on the page..."}},
        {"x", 5, 1, {"Invalid value for picture width: use at least 2..."}},
        {"x", 5, -250, {"Invalid value for picture width: use at least 2..."}},
        {"x", 5, 10001, {"Invalid value for picture width: use at most 10000..."}},
        {"../x", 5, 250, {bad_name}},
        {"a/b", 5, 250, {bad_name}},
        {".", 5, 250, {bad_name}},
        {"..",
         2000,
         0,
         {bad_name, too_thick, "Invalid value for picture width: use at least 2..."}},
        {"...", 5, 250, {}},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.output_filename = c.name;
        settings.border_thickness = c.border;
        settings.tile_width = c.width;
        std::vector<std::string> problems;
        for (const SettingsProblem& problem : plan_run(settings).problems)
            problems.push_back(problem.message);
        EXPECT_EQ(problems, c.problems) << c.name << " " << c.border << " " << c.width;
    }
}

// The hint under a bare refusal tells the very range the check holds the value to: a width
// just inside each end of it plans, one just outside is refused.
TEST(SettingsProblems, TheHintOfAWidthIsTheRangeTheCheckTakes) {
    const std::string hint = refusal_hint(Setting::tile_width);
    ASSERT_EQ(hint, "Use a whole number from 2 to 10000.");
    // The border is 0 so any refusal comes from the width alone; the four widths sit on each side
    // of both ends, 2 and 10000.
    for (auto [width, takes] : {std::pair{1, false}, {2, true}, {10000, true}, {10001, false}}) {
        RunSettings settings;
        settings.border_thickness = 0;
        settings.tile_width = width;
        EXPECT_EQ(plan_run(settings).plan.has_value(), takes) << width;
    }
    EXPECT_TRUE(refusal_hint(Setting::dpi).empty()) << "its messages say the range themselves";
}

TEST_F(RunFaults, SettingsThatShowNoPictureAreRefusedBeforeAnythingIsWritten) {
    make_photographs(2);
    // A border of 2000 or 10000 and a width of 0 are each refused before any photograph is read.
    // The log holds three lines, and the finish message repeats the refusal after "No pages
    // created. " with three trailing spaces.
    for (auto [border, width] : {std::pair{2000, 250}, {5, 0}, {10000, 250}}) {
        settings.border_thickness = border;
        settings.tile_width = width;
        RecordingReporter reporter;
        EXPECT_FALSE(run(reporter));
        ASSERT_EQ(reporter.lines.size(), 3u);
        EXPECT_TRUE(reporter.lines[0].starts_with("Invalid value for ")) << reporter.lines[0];
        EXPECT_EQ(reporter.finished.at(0), "No pages created. " + reporter.lines[0] + "   ");
    }
    settings.border_thickness = 5;
    settings.tile_width = 250;
    // A name that climbs out of the output folder is refused: nothing appears in the output
    // folder, nor beside it one level up.
    settings.output_filename = "../escaped";
    RecordingReporter reporter;
    EXPECT_FALSE(run(reporter));
    EXPECT_TRUE(output_names().empty());
    EXPECT_FALSE(fs::exists(output.path() + "/../escaped1.jpg"));
}

// The input folder is set to a JPEG file, so listing it fails with the system's "Not a directory"
// text, with and without subfolders. The page left by an earlier run must come through byte for
// byte.
TEST_F(RunFaults, AnInputFolderThatCannotBeListedWritesNothing) {
    write_file(out("mosavo1.jpg"), "an earlier page");
    make_jpeg(in("a.jpg"), 400, 300);
    settings.input_directory = in("a.jpg");
    for (bool subdirs : {false, true}) {
        settings.subdirs = subdirs;
        RecordingReporter reporter;
        EXPECT_FALSE(run(reporter));
        const std::string what = in("a.jpg") + ": Not a directory";
        // The first log line is taken as it stands. The rest must be exactly the listing error, a
        // blank line and the finish message, which the reporter also keeps in finished.
        EXPECT_EQ(reporter.lines,
                  (std::vector<std::string>{reporter.lines.at(0), "Cannot list " + what, "",
                                            reporter.finished.at(0)}));
        EXPECT_EQ(reporter.finished[0], "No pages created: cannot list " + what + ".   ");
        EXPECT_EQ(read_file(out("mosavo1.jpg")), "an earlier page");
    }
}

// The output folder is the input folder, so the second run finds the first run's page and map
// among its files. It must leave out one file as its own and still count three photographs. Its
// map's single row lists p1 to p3, joined by CRLF with no line break after the last.
TEST_F(RunFaults, ARunNeverTakesItsOwnPagesForPictures) {
    make_photographs(3);
    settings.output_directory = input.path();
    RecordingReporter first;
    ASSERT_TRUE(run(first));
    RecordingReporter second;
    ASSERT_TRUE(run(second));
    EXPECT_EQ(std::count(second.lines.begin(), second.lines.end(),
                         "Left out 1 files named like this run's own pages and maps in the "
                         "output folder."),
              1);
    EXPECT_NE(std::find(second.lines.begin(), second.lines.end(),
                        "There are 3 pics to be mosavoed. Or is it mosavat?"),
              second.lines.end());
    EXPECT_EQ(read_file(in("mosavo1.txt")),
              "Row 1:\r\n" + in("p1.jpg") + "\r\n" + in("p2.jpg") + "\r\n" + in("p3.jpg"));
}

// A folder created under a page's name makes writing that page fail with "Is a directory". With
// border 0, width 1700 puts one photograph on each page and width 250 puts both on page 1, as the
// expected messages count them.
TEST_F(RunFaults, APageThatCannotBeWrittenStopsTheRunAndSaysSo) {
    struct Case {
        const char* what;
        int pictures;
        std::int64_t width;
        const char* blocked;
        std::vector<std::string> ending;
    };
    const Case cases[] = {
        {"the first full page",
         3,
         1700,
         "mosavo1.jpg",
         {"Finished row 1 on page 1", "Error: cannot write {out}/mosavo1.jpg: Is a directory",
          "Stopped: page 1 could not be written, so its 1 photographs and the 2 after them are "
          "on no page.",
          "", "Stopped! Created 0 pages from 3 images: page 1 could not be written.   "}},
        {"a later full page",
         3,
         1700,
         "mosavo2.jpg",
         {"Finished row 1 on page 2", "Error: cannot write {out}/mosavo2.jpg: Is a directory",
          "Stopped: page 2 could not be written, so its 1 photographs and the 1 after them are "
          "on no page.",
          "", "Stopped! Created 1 pages from 3 images: page 2 could not be written.   "}},
        {"the last page",
         2,
         250,
         "mosavo1.jpg",
         {"Error: cannot write {out}/mosavo1.jpg: Is a directory",
          "Stopped: page 1 could not be written, so its 2 photographs are on no page.", "",
          "Stopped! Created 0 pages from 2 images: page 1 could not be written.   "}},
    };
    for (const Case& c : cases) {
        TempDir pictures, pages;
        settings = testing::settings_for(pictures.path(), pages.path());
        for (int i = 1; i <= c.pictures; ++i)
            make_jpeg(pictures / ("p" + std::to_string(i) + ".jpg"), 40, 30);
        settings.tile_width = c.width;
        settings.border_thickness = 0;
        fs::create_directory(pages / c.blocked);
        RecordingReporter reporter;
        EXPECT_FALSE(run(reporter)) << c.what;
        std::vector<std::string> expected = c.ending;
        // Lines naming {out} get the pages folder's real path in its place; one replace per line
        // is enough, as no line names it twice.
        for (std::string& line : expected)
            if (std::size_t at = line.find("{out}"); at != std::string::npos)
                line.replace(at, 5, pages.path());
        EXPECT_EQ(ending(reporter), expected) << c.what;
        EXPECT_EQ(reporter.finished, std::vector<std::string>{expected.back()});
        // Nothing half-written is left behind, and no later page took the lost page's place.
        for (const auto& entry : fs::directory_iterator(pages.path())) {
            std::string name = entry.path().filename();
            EXPECT_FALSE(name.starts_with(".")) << c.what << ": " << name;
            EXPECT_TRUE(name == "mosavo1.jpg" || name == "mosavo1.txt" || name == c.blocked)
                << c.what << ": " << name;
        }
    }
}

TEST_F(RunFaults, AFullDiskLeavesTheEarlierPageOfThatNameWhole) {
    write_file(out("mosavo1.jpg"), "the page of an earlier run");
    write_file(out("mosavo1.txt"), "its map");
    make_photographs(5);
    // Any file that grows past 4 kB fails to grow, as on a full disk. A page is larger, a map
    // of five lines is not.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of SIGXFSZ ends the process; ignoring it makes a write past the limit
    // fail with an error the run can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{4096, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RecordingReporter reporter;
    bool complete = run(reporter);
    // Limit and handler are restored straight after the run and before any check, so nothing else
    // in the process writes under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(complete);
    EXPECT_EQ(reporter.finished.at(0),
              "Stopped! Created 0 pages from 5 images: page 1 could not be written.   ");
    // Page and map keep the earlier run's text and no other name is in the folder: the failed page
    // replaced nothing and left nothing.
    EXPECT_EQ(read_file(out("mosavo1.jpg")), "the page of an earlier run");
    EXPECT_EQ(read_file(out("mosavo1.txt")), "its map");
    EXPECT_EQ(output_names(), (std::vector<std::string>{"mosavo1.jpg", "mosavo1.txt"}));
}

// shown_name writes newline, carriage return and tab as a backslash and a letter, and ESC and DEL
// as a backslash and three octal digits. A backslash and non-ASCII letters are left as they are.
// The run must show each name that way in the log and in the map.
TEST_F(RunFaults, ControlCharactersInNamesAreShownEscaped) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"a\nb.jpg", "a\\nb.jpg"},
        {"c\rd\te.jpg", "c\\rd\\te.jpg"},
        {std::string("\x1b[2Jf\x7f.jpg"), "\\033[2Jf\\177.jpg"},
        {"back\\slash and ünïcode.jpg", "back\\slash and ünïcode.jpg"},
    };
    std::string map = "Row 1:";
    for (const auto& c : cases) {
        EXPECT_EQ(shown_name(c.name), c.shown);
        make_jpeg(in(c.name), 40, 30);
    }
    RecordingReporter reporter;
    ASSERT_TRUE(run(reporter));
    // Listed in byte order of the real names.
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string shown = shown_name(names[i]);
        // Four log lines come before the first Processing line, so the photograph counted i + 1 of
        // 5 is at index 4 + i.
        EXPECT_EQ(reporter.lines.at(4 + i),
                  "Processing " + shown + " (" + std::to_string(i + 1) + " of 5)");
        map += "\r\n" + shown_name(in(names[i]));
    }
    EXPECT_EQ(read_file(out("mosavo1.txt")), map);
}

}  // namespace
}  // namespace mosavo
