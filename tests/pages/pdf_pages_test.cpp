// Where the PDF puts its sheets on the paper, and its index pages' folders and links, as a
// reader draws and follows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::output_of;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;

// The rows and columns of a page's drawing that hold anything but white paper.
struct Inked {
    int top = -1, bottom = -1, left = -1, right = -1;
};

class PdfPages : public ::testing::Test {
protected:
    RecordingReporter run() {
        RecordingReporter reporter;
        make_mosavo(settings, reporter, testing::quiet_environment());
        EXPECT_EQ(reporter.errors, std::vector<std::string>{});
        testing::expect_valid_pdf(pdf());
        return reporter;
    }
    std::string pdf() const { return output / "mosavo.pdf"; }
    // A page as a reader draws it at `dpi`.
    Inked inked(int page, int dpi) {
        const std::string prefix = drawn / ("page" + std::to_string(page));
        output_of("pdftoppm -png -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                  " -l " + std::to_string(page) + " -singlefile '" + pdf() + "' '" + prefix + "'");
        const Raster drawing = read_photograph(prefix + ".png");
        Inked ink;
        for (int y = 0; y < drawing.height; ++y)
            for (int x = 0; x < drawing.width; ++x) {
                const std::uint8_t* pixel = drawing.at(x, y);
                if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200) continue;
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
            }
        return ink;
    }
    // The links of a page, in their order: the rectangle (in points, from the bottom left) and
    // where each leads, "page N" or the URI.
    struct Link {
        std::vector<double> rect;
        std::string target;
    };
    std::vector<Link> links(int page) {
        const std::string quoted = "'" + pdf() + "'";
        // Page objects by number, to name the pages that links lead to.
        std::map<std::string, std::string> pages;
        const std::string listed = output_of("mutool show " + quoted + " pages");
        const std::regex page_line("page (\\d+) = (\\d+) 0 R");
        for (std::sregex_iterator it(listed.begin(), listed.end(), page_line), end; it != end; ++it)
            pages[(*it)[2]] = "page " + (*it)[1].str();
        std::vector<Link> found;
        const std::string shown =
            output_of("mutool show " + quoted + " 'pages/" + std::to_string(page) + "/Annots/*'");
        const std::regex annotation(
            "/Rect \\[ ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) \\]"
            "[^]*?(?:/URI \\(([^)]*)\\)|/Dest \\[ (\\d+) 0 R)");
        for (std::sregex_iterator it(shown.begin(), shown.end(), annotation), end; it != end;
             ++it) {
            const std::smatch& match = *it;
            found.push_back({{std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                              std::stod(match[4])},
                             match[5].matched ? match[5].str() : pages[match[6]]});
        }
        return found;
    }
    TempDir input, output, drawn;
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

TEST_F(PdfPages, APartFilledSheetSitsAtTheTopOfThePrintableArea) {
    // On Letter with half-inch margins, tiles 1000 wide go two to a row and two rows to a sheet:
    // five photographs fill sheet 1 and put one tile on sheet 2.
    for (int i = 1; i <= 5; ++i) make_jpeg(input / ("p" + std::to_string(i) + ".jpg"), 400, 300);
    settings.tile_width = 1000;
    settings.margin = "0.5in";
    settings.sheet_format = SheetFormat::pdf;
    run();
    // At 30 dpi the page is 330 x 255 and the margin 15.
    const Inked full = inked(1, 30);
    const Inked part = inked(2, 30);
    // The full sheet (2030 x 1530 at 300 dpi) stays centred: as much paper above as below.
    EXPECT_NEAR(full.top, 255 - 1 - full.bottom, 1);
    EXPECT_NEAR(full.left, 330 - 1 - full.right, 1);
    // The part-filled one (1020 x 765) starts at the top margin, centred across.
    EXPECT_NEAR(part.top, 15, 1);
    EXPECT_NEAR(part.bottom, 15 + 76, 1);
    EXPECT_NEAR(part.left, 330 - 1 - part.right, 1);
    EXPECT_NEAR(part.left, 114, 1);
    // Its tile's link covers the tile where it now is: 10 pixels into the sheet, 0.24 points a
    // pixel, on a page 792 x 612 points.
    const std::vector<Link> tile = links(2);
    ASSERT_EQ(tile.size(), 1u);
    EXPECT_EQ(tile[0].target, "file://" + (input / "p5.jpg"));
    const double left = (792 - 1020 * 0.24) / 2 + 10 * 0.24;
    const double top = 612 - 36 - 10 * 0.24;
    const std::vector<double> rect{left, top - 750 * 0.24, left + 1000 * 0.24, top};
    for (std::size_t side = 0; side < 4; ++side) EXPECT_NEAR(tile[0].rect[side], rect[side], 1);
}

TEST_F(PdfPages, ALastSheetWithEveryRowStaysCentred) {
    // Three photographs: two rows, the second part-filled, and no room for a third row.
    for (int i = 1; i <= 3; ++i) make_jpeg(input / ("p" + std::to_string(i) + ".jpg"), 400, 300);
    settings.tile_width = 1000;
    settings.margin = "0.5in";
    settings.sheet_format = SheetFormat::pdf;
    run();
    const Inked last = inked(1, 30);
    EXPECT_NEAR(last.top, 255 - 1 - last.bottom, 1);
    EXPECT_GT(last.top, 20);
}

TEST_F(PdfPages, TheIndexNamesFoldersAndLeadsToTheSheets) {
    std::filesystem::create_directories(input / "2024/june");
    make_jpeg(input / "top.jpg", 400, 300);
    make_jpeg(input / "2024/june/IMG_0041.jpg", 400, 300);
    make_jpeg(input / "2024/late.jpg", 400, 300);
    settings.subdirs = true;
    settings.per_folder = true;
    settings.sheet_format = SheetFormat::pdf;
    run();
    // A sheet per folder, then the index: its entries name their folders below the input one.
    const std::string text = output_of("pdftotext -layout -f 4 -l 4 '" + pdf() + "' -");
    EXPECT_TRUE(std::regex_search(text, std::regex("Sheet +Row +Folder and file\n"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\n1 +1 +top\\.jpg\n"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\n2 +1 +2024/late\\.jpg\n"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\n3 +1 +2024/june/IMG_0041\\.jpg\n"))) << text;
    // Each entry leads to its sheet's page, the entries from the top down.
    const std::vector<Link> index = links(4);
    ASSERT_EQ(index.size(), 3u);
    for (std::size_t n = 0; n < index.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(index[n].target, "page " + std::to_string(n + 1));
        EXPECT_NEAR(index[n].rect[0], 36, 1);
        EXPECT_NEAR(index[n].rect[3] - index[n].rect[1], 12, 1);
        if (n > 0) {
            EXPECT_NEAR(index[n - 1].rect[1] - index[n].rect[1], 12, 1);
        }
    }
}

TEST_F(PdfPages, WithOneFolderTheIndexNamesFilesAloneAndStillLeads) {
    make_jpeg(input / "a.jpg", 400, 300);
    make_jpeg(input / "b.jpg", 400, 300);
    settings.subdirs = true;
    settings.sheet_format = SheetFormat::pdf;
    run();
    const std::string text = output_of("pdftotext -layout -f 2 -l 2 '" + pdf() + "' -");
    EXPECT_TRUE(std::regex_search(text, std::regex("Sheet +Row +File\n"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\n1 +1 +b\\.jpg\n"))) << text;
    EXPECT_EQ(text.find('/'), std::string::npos) << text;
    const std::vector<Link> index = links(2);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[1].target, "page 1");
}

}  // namespace
}  // namespace mosavo
