// Lengths in mm, cm and in: the picture width at any resolution, paper and margins in cm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pages/paper.h"
#include "run/make_mosavo.h"
#include "run/option_table.h"
#include "run/run_plan.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;

// The pixels a width length makes at a resolution, or the check's one message.
std::string width_at(const std::string& length, std::int64_t dpi, bool overlay = false) {
    // Only the length, the resolution and the caption flag change from call to call; every other
    // setting keeps its default.
    RunSettings settings;
    settings.tile_length = length;
    settings.dpi = dpi;
    settings.overlay = overlay;
    // A plan means the length was accepted. Its pixel width comes back as text, so one string can
    // be compared with either a number or a message.
    PlannedRun planned = plan_run(settings);
    if (planned.plan) return std::to_string(planned.plan->tile_width);
    std::string messages;
    // Without a plan, each problem must be about the width; their messages are joined, and every
    // case below expects just one.
    for (const SettingsProblem& problem : planned.problems) {
        EXPECT_EQ(problem.setting, Setting::tile_width) << problem.message;
        messages += problem.message;
    }
    return messages;
}

TEST(PhysicalSize, AWidthLengthPrintsAsWideAtEveryResolution) {
    // Each case gives the text typed, the inches it stands for, and the expected width or message
    // at 300 and at 600 dpi.
    struct Case {
        std::string length;
        double inches;
        std::string at_300;
        std::string at_600;
    };
    // Worked example: 42mm is 1.6535in, which is 496.06 pixels at 300 dpi and 992.1 at 600, so 496
    // and 992. Likewise 1.65in gives 495 and 990.
    const Case cases[] = {
        {"42mm", 42 / 25.4, "496", "992"},
        {"4.2cm", 42 / 25.4, "496", "992"},
        {"1.65in", 1.65, "495", "990"},
        // Halves round away from zero: 0.005in is 1.5 pixels at 300 dpi.
        {"0.015in", 0.015, "5", "9"},
        // The form's pixels, as with no length.
        {"", 250 / 300.0, "250", "250"},
        {"0", 250 / 300.0, "250", "250"},
        {"0mm", 0, "Invalid picture width \"0mm\": use at least 0.2mm at 300 dpi...",
         "Invalid picture width \"0mm\": use at least 0.1mm at 600 dpi..."},
        {"900mm", 900 / 25.4, "Invalid picture width \"900mm\": use at most 846.7mm at 300 dpi...",
         "Invalid picture width \"900mm\": use at most 423.3mm at 600 dpi..."},
        {"100cm", 100 / 2.54, "Invalid picture width \"100cm\": use at most 84.67cm at 300 dpi...",
         "Invalid picture width \"100cm\": use at most 42.33cm at 600 dpi..."},
        {"40in", 40, "Invalid picture width \"40in\": use at most 33.33in at 300 dpi...",
         "Invalid picture width \"40in\": use at most 16.66in at 600 dpi..."},
        {"42", 0, "Invalid picture width \"42\": use a length such as 42mm, 4.2cm or 1.65in...",
         "Invalid picture width \"42\": use a length such as 42mm, 4.2cm or 1.65in..."},
        {"5pt", 0, "Invalid picture width \"5pt\": use a length such as 42mm, 4.2cm or 1.65in...",
         "Invalid picture width \"5pt\": use a length such as 42mm, 4.2cm or 1.65in..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(width_at(c.length, 300), c.at_300);
        EXPECT_EQ(width_at(c.length, 600), c.at_600);
        // A refusal has no width to measure, so the tolerance check is skipped.
        if (c.at_300.starts_with("Invalid")) continue;
        // Printed, the tile is the length to within half a pixel at either resolution.
        if (!c.length.empty() && c.length != "0") {
            // The tolerance is half a pixel in inches plus a little for floating point: 496/300 is
            // 1.6533in against 1.6535in. The empty and "0" rows are left out because their inches
            // hold only at 300 dpi.
            EXPECT_NEAR(std::stod(c.at_300) / 300, c.inches, 0.5 / 300 + 1e-9);
            EXPECT_NEAR(std::stod(c.at_600) / 600, c.inches, 0.5 / 600 + 1e-9);
        }
    }
    // The limits a refusal gives are the ones that work, and a caption asks for more.
    EXPECT_EQ(width_at("846.7mm", 300), "10000");
    // 846.7mm is 10000.4 pixels at 300 dpi, which rounds to the largest width the refusal offers.
    // 0.2mm is 2.36 pixels, which rounds to 2.
    EXPECT_EQ(width_at("0.2mm", 300), "2");
    // With a caption, 0.5mm (5.9 pixels) is refused, while 0.9mm (10.63 pixels) rounds to 11 and
    // passes.
    EXPECT_EQ(width_at("0.5mm", 300, true),
              "Invalid picture width \"0.5mm\": use at least 0.9mm at 300 dpi for a caption...");
    EXPECT_EQ(width_at("0.9mm", 300, true), "11");
    // Columns choose the width over a length as over pixels.
    RunSettings columns;
    // The same 42mm that alone gives 496 pixels at 300 dpi yields 1088 once three columns are
    // asked for.
    columns.tile_length = "42mm";
    columns.columns = 3;
    EXPECT_EQ(plan_run(columns).plan->tile_width, 1088);
}

TEST(PhysicalSize, TheWidthFlagTakesPixelsOrALength) {
    // The width option is looked up by name and dereferenced at once, so the table must hold it.
    const OptionRow& width = *option_row("width");
    struct Case {
        std::vector<std::string> given;
        bool reads;
        std::int64_t pixels;
        std::string length;
    };
    // An unread text leaves both fields as they were: the default 250 pixels and no length. A
    // length keeps the pixels already read, while pixels clear any length.
    const Case cases[] = {
        {{"300"}, true, 300, ""},
        {{"42mm"}, true, 250, "42mm"},
        {{"4.2cm"}, true, 250, "4.2cm"},
        {{"1.65in"}, true, 250, "1.65in"},
        // The last one given wins, whichever kind it is.
        {{"42mm", "300"}, true, 300, ""},
        {{"300", "1in"}, true, 300, "1in"},
        {{"4.2"}, false, 250, ""},
        {{"42 mm"}, false, 250, ""},
        {{"42pt"}, false, 250, ""},
        {{"mm"}, false, 250, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.back());
        RunSettings run;
        bool reads = true;
        // Only the last read's result is kept, so reads tells whether the final text was taken.
        for (const std::string& text : c.given) reads = read_option_text(width, text, run);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(run.tile_width, c.pixels);
        EXPECT_EQ(run.tile_length, c.length);
    }
}

TEST(PhysicalSize, ARunLaysTilesOutAtTheLengthsPixels) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 400, 300);
    RunSettings settings = testing::settings_for(input.path(), output.path());
    settings.tile_length = "42mm";
    // At 150 dpi the length turns into about half the pixels it would at 300, which the page width
    // shows.
    settings.dpi = 150;
    RecordingReporter reporter;
    make_mosavo(settings, reporter, testing::quiet_environment());
    ASSERT_TRUE(reporter.errors.empty());
    // 42mm at 150 dpi is 248 pixels; one tile and its borders: 5 + 248 + 10 + 5.
    EXPECT_EQ(read_photograph(output / "mosavo1.jpg").width, 268);
}

TEST(PhysicalSize, PaperAndMarginsInCentimetres) {
    // Upright with no margin, 13x18cm is 1535.4 x 2126.0 pixels at 300 dpi. Lying down with 1cm
    // margins it is 16 x 11cm, or 1889.8 x 1299.2, so 1890 x 1299.
    EXPECT_EQ(sheet_paper("13x18cm", true, 300, "0").canvas(), (CanvasSize{1535, 2126}));
    EXPECT_EQ(sheet_paper("13x18cm", false, 300, "1cm").canvas(), (CanvasSize{1890, 1299}));
    EXPECT_EQ(sheet_paper("a4", true, 300, "1cm").canvas(),
              sheet_paper("a4", true, 300, "10mm").canvas());
    // Lengths parse to inches: 2.54cm is exactly one.
    EXPECT_DOUBLE_EQ(*parse_length("2.54cm"), 1.0);
    // The refused forms are: no unit, a space before the unit, a unit on each side, and a zero
    // side.
    for (const char* text : {"13x18", "13x18 cm", "13cmx18cm", "0x18cm"})
        EXPECT_FALSE(parse_paper(text)) << text;
    // Refusals that give a length give it in the unit typed.
    struct Case {
        std::string paper;
        std::string margin;
        std::string message;
    };
    // Letter's short side is 21.59cm, so two 11cm margins overlap across it; 10.78cm stays under
    // half of it.
    const Case cases[] = {
        {"letter", "11cm",
         "Invalid margin \"11cm\": it leaves nothing of the paper to print on; use at most "
         "10.78cm..."},
        {"500x500cm", "0",
         "Invalid paper \"500x500cm\": the sheet at 300 dpi is more than 150 million pixels, and "
         "more at any lower dpi; use at most 432.06x432.06cm..."},
        {"letter", "1pt",
         "Invalid margin \"1pt\": use 0 or a length in mm, cm or in, such as 10mm, 1cm or "
         "0.5in..."},
    };
    // Each case starts from default settings and changes only the paper and margin, so the single
    // problem is the one the case is about.
    for (const Case& c : cases) {
        RunSettings settings;
        settings.paper = c.paper;
        settings.margin = c.margin;
        std::vector<SettingsProblem> problems = plan_run(settings).problems;
        ASSERT_EQ(problems.size(), 1u) << c.message;
        EXPECT_EQ(problems[0].message, c.message);
    }
}

}  // namespace
}  // namespace mosavo
