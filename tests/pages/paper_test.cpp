#include "pages/paper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "pages/page_geometry.h"
#include "run/make_mosavo.h"
#include "run/run_check.h"
#include "run/run_plan.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;

TEST(Paper, EveryPresetAndOrientationGivesItsCanvas) {
    struct Case {
        std::string paper;
        bool portrait;
        std::int64_t dpi;
        std::string margin;
        CanvasSize canvas;
    };
    const Case cases[] = {
        {"letter", false, 300, "0", {3300, 2550}},
        {"letter", true, 300, "0", {2550, 3300}},
        {"legal", false, 300, "0", {4200, 2550}},
        {"legal", true, 300, "0", {2550, 4200}},
        {"tabloid", false, 300, "0", {5100, 3300}},
        {"tabloid", true, 300, "0", {3300, 5100}},
        {"a5", false, 300, "0", {2480, 1748}},
        {"a5", true, 300, "0", {1748, 2480}},
        {"a4", false, 300, "0", {3508, 2480}},
        {"a4", true, 300, "0", {2480, 3508}},
        {"a3", false, 300, "0", {4961, 3508}},
        {"a3", true, 300, "0", {3508, 4961}},
        {"letter", false, 72, "0", {792, 612}},
        {"letter", false, 600, "0.5in", {6000, 4500}},
        {"a4", true, 300, "10mm", {2244, 3272}},
        // A custom size lies as asked, whichever side it names first.
        {"210x297mm", false, 300, "0", {3508, 2480}},
        {"8.5x11in", true, 300, "0", {2550, 3300}},
        {"100x100mm", true, 300, "0", {1181, 1181}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper + (c.portrait ? " portrait " : " landscape ") + std::to_string(c.dpi) +
                     " dpi, margin " + c.margin);
        EXPECT_EQ(sheet_paper(c.paper, c.portrait, c.dpi, c.margin).canvas(), c.canvas);
    }
    // The defaults are today's canvas, and no band is taken from it.
    SheetFrame frame = sheet_frame(RunSettings{});
    EXPECT_EQ(frame.canvas, CanvasSize{});
    EXPECT_EQ(frame.tile_area(), (CanvasSize{3300, 2550}));
}

TEST(Paper, TextsThatAreNoPaperOrLength) {
    for (const char* text : {"", "A4", "letterx", "x297mm", "210x297", "210x297pt", "0x297mm",
                             "210x-297mm", "1e3x2mm", "9000x9000mm", "210 x 297mm"})
        EXPECT_FALSE(parse_paper(text)) << text;
    for (const char* text : {"", "mm", "10", "-1mm", "1.2.3in", "10 mm", "inf in", "5pt"})
        EXPECT_FALSE(parse_length(text)) << text;
    // More digits than a double holds: a length too large for any paper, never an endless one.
    const std::optional<double> huge = parse_length(std::string(400, '9') + "mm");
    ASSERT_TRUE(huge);
    EXPECT_TRUE(std::isfinite(*huge));
    EXPECT_DOUBLE_EQ(*parse_length("25.4mm"), 1.0);
    EXPECT_DOUBLE_EQ(*parse_length("0.5in"), 0.5);
    EXPECT_DOUBLE_EQ(*parse_length("0"), 0.0);
}

TEST(Paper, SettingsThatLeaveNothingToPrintAreRefused) {
    struct Case {
        void (*change)(RunSettings&);
        Setting setting;
        std::string message;
    };
    const Case cases[] = {
        {[](RunSettings& s) { s.paper = "b5"; }, Setting::paper,
         "Invalid paper \"b5\": use letter, legal, tabloid, a5, a4, a3 or a size such as "
         "210x297mm, 13x18cm or 8.5x11in..."},
        {[](RunSettings& s) { s.dpi = 71; }, Setting::dpi,
         "Invalid value for dpi: use 72 to 1200..."},
        {[](RunSettings& s) { s.dpi = 1201; }, Setting::dpi,
         "Invalid value for dpi: use 72 to 1200..."},
        {[](RunSettings& s) { s.margin = "1pt"; }, Setting::margin,
         "Invalid margin \"1pt\": use 0 or a length in mm, cm or in, such as 10mm, 1cm or "
         "0.5in..."},
        {[](RunSettings& s) { s.margin = "4.25in"; }, Setting::margin,
         "Invalid margin \"4.25in\": it leaves nothing of the paper to print on; use at most "
         "4.24in..."},
        {[](RunSettings& s) { s.margin = "99999999999999999999999999mm"; }, Setting::margin,
         "Invalid margin \"99999999999999999999999999mm\": it leaves nothing of the paper to "
         "print on; use at most 107.8mm..."},
        {[](RunSettings& s) {
             s.margin = std::string(400, '9') + "in";
             s.dpi = 72;
         },
         Setting::margin,
         "Invalid margin \"" + std::string(400, '9') +
             "in\": it leaves nothing of the paper to print on; use at most 4.23in..."},
        // Sheets past what a PDF page, or the memory of a run, can hold.
        {[](RunSettings& s) {
             s.paper = "legal";
             s.dpi = 1200;
         },
         Setting::dpi,
         "Invalid value for dpi: the sheet at 1200 dpi is more than 150 million pixels; use at "
         "most 1122..."},
        {[](RunSettings& s) {
             s.paper = "legal";
             s.dpi = 1200;
             s.sheet_format = SheetFormat::both;
         },
         Setting::dpi,
         "Invalid value for dpi: the sheet at 1200 dpi is more than 150 million pixels; use at "
         "most 1122..."},
        {[](RunSettings& s) {
             s.paper = "190x190in";
             s.margin = "1in";
         },
         Setting::paper,
         "Invalid paper \"190x190in\": the sheet at 300 dpi is more than 150 million pixels, "
         "and more at any lower dpi; use at most 170.1x170.1in..."},
        {[](RunSettings& s) {
             s.overlay = true;
             s.tile_width = 9;
         },
         Setting::tile_width, "Invalid value for picture width: use at least 10 for a caption..."},
        // On A5 in portrait the canvas is 1748 wide: a border of 874 puts the first tile past it.
        {[](RunSettings& s) {
             s.paper = "a5";
             s.portrait = true;
             s.border_thickness = 874;
         },
         Setting::border_thickness,
         "Invalid value for border size: use at most 873, or no picture lands on the page..."},
        {[](RunSettings& s) { s.header = "Roll {roll}"; }, Setting::header,
         "Unknown placeholder {roll} in the header: use {folder}, {path}, {page}, {date}, "
         "{first}, {last}, {count}, and {{ or }} for a brace..."},
        {[](RunSettings& s) { s.footer = "sheet {page"; }, Setting::footer,
         "Unmatched \"{\": write {{ for a brace in the footer: use {folder}, {path}, {page}, "
         "{date}, {first}, {last}, {count}, and {{ or }} for a brace..."},
        {[](RunSettings& s) {
             s.dpi = 72;
             s.paper = "10x10mm";
             s.header = "h";
             s.footer = "f";
         },
         Setting::header, "The header and footer leave no room for the pictures on the paper..."},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        c.change(settings);
        std::vector<SettingsProblem> problems = plan_run(settings).problems;
        ASSERT_EQ(problems.size(), 1u) << c.message;
        EXPECT_EQ(problems[0].setting, c.setting);
        EXPECT_EQ(problems[0].message, c.message);
    }
    // A tile larger than the canvas is cut at its edge, as on Letter.
    RunSettings wide;
    wide.paper = "a5";
    wide.tile_width = 4000;
    EXPECT_TRUE(plan_run(wide).problems.empty());
    // The most the run takes: Letter at the highest resolution, a PDF sheet wider than 32767
    // pixels, the narrowest picture with a caption of its own size.
    RunSettings largest;
    largest.dpi = kHighestDpi;
    EXPECT_TRUE(plan_run(largest).problems.empty());
    RunSettings long_pdf;
    long_pdf.paper = "3000x300mm";
    long_pdf.tile_width = 1200;
    long_pdf.sheet_format = SheetFormat::both;
    EXPECT_TRUE(plan_run(long_pdf).problems.empty());
    RunSettings small_caption;
    small_caption.overlay = true;
    small_caption.tile_width = 2;
    small_caption.caption_size = 5;
    EXPECT_TRUE(plan_run(small_caption).problems.empty());
}

TEST(Paper, TheCanvasDecidesRowsAndPages) {
    // A4 portrait: 9 tiles of 260 a row, 17 rows: 153 tiles a page.
    std::vector<CropBox> a4 = testing::pages_for(250, 5, 154, {2480, 3508});
    ASSERT_EQ(a4.size(), 2u);
    EXPECT_EQ(a4[0], (CropBox{2350, 3359}));
    EXPECT_EQ(a4[1], (CropBox{270, 202}));
    // Letter with half-inch margins: 11 tiles a row.
    std::vector<CropBox> margin = testing::pages_for(250, 5, 12, {3000, 2250});
    EXPECT_EQ(margin, (std::vector<CropBox>{{2870, 400}}));
    // An empty last page is as wide as the canvas.
    EXPECT_EQ(testing::pages_for(250, 5, 0, {2480, 3508}), (std::vector<CropBox>{{2480, 207}}));
}

TEST(Paper, AMarginMovesTheSecondRowStart) {
    TempDir input, output;
    for (int i = 0; i < 12; ++i) {
        std::string name = "p";
        name += std::to_string(10 + i) + ".jpg";
        make_jpeg(input / name, 400, 300);
    }
    RunSettings settings = testing::settings_for(input.path(), output.path());
    settings.margin = "0.5in";
    RecordingReporter reporter;
    make_mosavo(settings, reporter, testing::quiet_environment());
    ASSERT_TRUE(reporter.errors.empty());
    // Eleven tiles fill the first row of the narrower canvas; the twelfth starts the second.
    Raster page = read_photograph(output / "mosavo1.jpg");
    EXPECT_EQ(page.width, 2870);
    EXPECT_EQ(page.height, 400);
    EXPECT_NE(std::find(reporter.lines.begin(), reporter.lines.end(), "Finished row 1 on page 1"),
              reporter.lines.end());
    // The twelfth tile sits at the start of row 2 (blue), where on Letter a border would be.
    const std::uint8_t* pixel = page.at(200, 350);
    EXPECT_LT(pixel[0], 60);
    EXPECT_GT(pixel[2], 200);
}

}  // namespace
}  // namespace mosavo
