// PDF, CSV index, header and footer, as a reader outside the program sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::output_of;
using testing::read_file;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SheetOutput : public ::testing::Test {
protected:
    // Ten photographs at width 1000: eight or nine to a sheet, so the tenth is on sheet 2.
    void make_ten() {
        for (int i = 1; i <= 10; ++i)
            make_jpeg(input / ("photo" + std::to_string(100 + i) + ".jpg"), 400, 300);
        settings.tile_width = 1000;
    }
    RecordingReporter run() {
        RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        return reporter;
    }
    TempDir input, output;
    RunEnvironment environment = testing::quiet_environment();
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

TEST_F(SheetOutput, APdfOpensInAReaderWithItsPagesAndText) {
    make_ten();
    settings.sheet_format = SheetFormat::pdf;
    settings.paper = "a4";
    settings.portrait = true;
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.errors, std::vector<std::string>{});
    // One file: no page files, no maps, nothing half-written left beside it.
    EXPECT_EQ(names_in(output.path()), std::vector<std::string>{"mosavo.pdf"});

    testing::expect_valid_pdf(output / "mosavo.pdf");
    const std::string pdf = quoted(output / "mosavo.pdf");
    std::string info = output_of("pdfinfo " + pdf);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;  // 2 sheets, 1 index
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +595\\.2\\d* x 841\\.8\\d* pts")))
        << info;
    EXPECT_TRUE(std::regex_search(
        info, std::regex("Title: +mosavo: contact sheets of " +
                         input.path().substr(input.path().rfind('/') + 1) + "\n")))
        << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("\nAuthor: +[^ \n]"))) << info;

    // The sheets went in as JPEG data, at 300 dpi.
    std::string images = output_of("pdfimages -list " + pdf);
    EXPECT_TRUE(
        std::regex_search(images, std::regex("\\n +1 +0 image +2030 +3049 .* jpeg .* 300 +300 ")))
        << images;
    EXPECT_TRUE(std::regex_search(images, std::regex("\\n +2 +1 image +2030 +770 .* jpeg ")))
        << images;

    // A file on sheet 2 is found by searching the text, with its sheet and row.
    std::string text = output_of("pdftotext -layout " + pdf + " -");
    EXPECT_TRUE(std::regex_search(text, std::regex("2 +1 +photo110\\.jpg"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("1 +4 +photo108\\.jpg"))) << text;

    // Bookmarks for the sheets and their rows, and links to the photographs.
    std::string pdf_bytes = read_file(output / "mosavo.pdf");
    EXPECT_NE(pdf_bytes.find("(Sheet 2)"), std::string::npos);
    EXPECT_NE(pdf_bytes.find("(Row 3)"), std::string::npos);
    EXPECT_NE(pdf_bytes.find("/URI (file://" + (input / "photo110.jpg") + ")"), std::string::npos);

    // Every bookmark leads to a place: a sheet and the index to the top of their page, a row to
    // where it starts on its sheet's page, lower than the row before.
    std::string outline = output_of("mutool show " + pdf + " outline");
    std::vector<std::string> seen;
    int sheet_page = 0;
    double row_y = -1;
    std::istringstream lines(outline);
    for (std::string line; std::getline(lines, line);) {
        std::smatch item;
        ASSERT_TRUE(std::regex_search(
            line, item,
            std::regex(R"re("(\w+) ?(\d*)"\t#page=(\d+)&zoom=100,([-\d.]+),([-\d.]+)$)re")))
            << outline;
        const int page = std::stoi(item[3]);
        if (item[1] == "Row") {
            EXPECT_EQ(page, sheet_page) << line;
            EXPECT_GT(std::stod(item[5]), row_y) << line;
            row_y = std::stod(item[5]);
        } else {
            EXPECT_EQ(item[4].str() + "," + item[5].str(), "0,0") << line;
            sheet_page = page;
            row_y = -1;
        }
        seen.push_back(item[1].str() + " " + item[2].str() + " p" + item[3].str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Sheet 1 p1", "Row 1 p1", "Row 2 p1", "Row 3 p1",
                                              "Row 4 p1", "Sheet 2 p2", "Row 1 p2", "Index  p3"}))
        << outline;
}

TEST_F(SheetOutput, WithAPageForEachFolderTheBookmarksNameTheirFolders) {
    fs::create_directories(input / "Lisbon");
    fs::create_directories(input / "Por\tto");
    make_jpeg(input / "Lisbon/a.jpg", 400, 300);
    make_jpeg(input / "Por\tto/b.jpg", 400, 300);
    make_jpeg(input / "top.jpg", 400, 300);
    settings.subdirs = true;
    settings.sheet_format = SheetFormat::pdf;
    const std::string pdf = output / "mosavo.pdf";
    auto sheets = [&] {
        std::vector<std::string> titles;
        std::istringstream lines(output_of("mutool show " + quoted(pdf) + " outline"));
        for (std::string line; std::getline(lines, line);) {
            std::smatch item;
            if (std::regex_search(line, item, std::regex(R"re(^[^"]*"(Sheet [^"]*)")re")))
                titles.push_back(item[1]);
        }
        return titles;
    };
    for (bool per_folder : {true, false}) {
        settings.per_folder = per_folder;
        RecordingReporter reporter = run();
        ASSERT_EQ(reporter.errors, std::vector<std::string>{});
        testing::expect_valid_pdf(pdf);
        const std::string top = input.path().substr(input.path().rfind('/') + 1);
        // The folder as the log shows it (mutool doubles the backslash); the input folder,
        // whose photographs come first, by its own name.
        const std::vector<std::string> expected =
            per_folder ? std::vector<std::string>{"Sheet 1 — " + top, "Sheet 2 — Lisbon",
                                                  "Sheet 3 — Por\\\\tto"}
                       : std::vector<std::string>{"Sheet 1"};
        EXPECT_EQ(sheets(), expected);
    }
}

TEST_F(SheetOutput, PageFilesGiveTheRunsResolution) {
    make_jpeg(input / "a.jpg", 400, 300);
    // Units 1 (dots per inch), the same density across and down, no thumbnail.
    auto jfif = [](int dpi) {
        const char density[] = {static_cast<char>(dpi >> 8), static_cast<char>(dpi & 255)};
        return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01", 14) +
               std::string(density, 2) + std::string(density, 2) + std::string(2, '\0');
    };
    struct Case {
        int dpi;
        SheetFormat format;
    };
    for (const Case& c : {Case{300, SheetFormat::jpeg}, Case{150, SheetFormat::both},
                          Case{600, SheetFormat::jpeg}}) {
        SCOPED_TRACE(c.dpi);
        settings.dpi = c.dpi;
        settings.sheet_format = c.format;
        RecordingReporter reporter = run();
        ASSERT_EQ(reporter.errors, std::vector<std::string>{});
        const std::string page = read_file(output / "mosavo1.jpg");
        EXPECT_EQ(page.substr(0, 20), jfif(c.dpi));
        // Behind it, the coded picture starts as the image library writes it.
        EXPECT_EQ(page.substr(20, 2), "\xFF\xDB");
        if (c.format == SheetFormat::both) {
            testing::expect_valid_pdf(output / "mosavo.pdf");
            EXPECT_NE(read_file(output / "mosavo.pdf").find(page), std::string::npos);
        }
    }
}

TEST_F(SheetOutput, BothFormatsAndNoMapsLeaveOutTheIndexPages) {
    make_ten();
    settings.sheet_format = SheetFormat::both;
    settings.write_document_maps = false;
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.errors, std::vector<std::string>{});
    EXPECT_EQ(names_in(output.path()),
              (std::vector<std::string>{"mosavo.pdf", "mosavo1.jpg", "mosavo2.jpg"}));
    testing::expect_valid_pdf(output / "mosavo.pdf");
    std::string info = output_of("pdfinfo " + quoted(output / "mosavo.pdf"));
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       792 x 612 pts (letter)"), std::string::npos) << info;
    // The PDF holds the page files' own bytes.
    std::string pdf = read_file(output / "mosavo.pdf");
    EXPECT_NE(pdf.find(read_file(output / "mosavo2.jpg")), std::string::npos);
}

TEST_F(SheetOutput, ACancelledPdfRunLeavesNoFile) {
    make_ten();
    make_jpeg(input / "photo111.jpg", 400, 300);
    make_jpeg(input / "photo112.jpg", 400, 300);
    settings.sheet_format = SheetFormat::pdf;
    RecordingReporter reporter;
    // Past the first sheet, before the last.
    reporter.cancel_after_reports = 36;
    make_mosavo(settings, reporter, environment);
    EXPECT_TRUE(reporter.finished.empty());
    EXPECT_NE(std::find(reporter.lines.begin(), reporter.lines.end(), "Starting page 2"),
              reporter.lines.end())
        << ::testing::PrintToString(reporter.lines);
    EXPECT_TRUE(fs::is_empty(output.path())) << names_in(output.path()).front();
}

TEST_F(SheetOutput, ARunThatStopsLeavesNoPdfAndSaysSo) {
    make_ten();
    settings.sheet_format = SheetFormat::both;
    settings.write_csv_index = true;
    // A folder in the way of page 2: it cannot be written, and the run stops there.
    fs::create_directory(output / "mosavo2.jpg");
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.finished.size(), 1u);
    EXPECT_TRUE(reporter.finished[0].starts_with("Stopped! Created 1 pages"))
        << reporter.finished[0];
    EXPECT_NE(
        std::find(reporter.errors.begin(), reporter.errors.end(),
                  "No PDF written: " + (output / "mosavo.pdf") + " would have missed that page."),
        reporter.errors.end())
        << ::testing::PrintToString(reporter.errors);
    EXPECT_EQ(names_in(output.path()),
              (std::vector<std::string>{"mosavo1.jpg", "mosavo1.txt", "mosavo2.jpg"}));
}

TEST_F(SheetOutput, TheCsvIndexReadsBackWithEveryListedPhotograph) {
    make_jpeg(input / "a.jpg", 400, 300);
    make_jpeg(input / "wide.jpg", 1920, 1080);
    write_file(input / "notes.jpg.txt", "not a picture");
    make_jpeg(input / "b, \"quoted\"\nname.jpg", 400, 300);
    ASSERT_EQ(
        std::system(("exiftool -q -overwrite_original -DateTimeOriginal='2026:05:12 14:03:22' " +
                     quoted(input / "a.jpg"))
                        .c_str()),
        0);
    settings.write_csv_index = true;
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.finished.size(), 1u);

    // Python's csv module reads it; each row comes back as its fields, with the path in repr().
    std::string rows = output_of(
        "python3 -c 'import csv,sys\n"
        "for r in csv.reader(open(sys.argv[1], newline=\"\")): print(\"|\".join(r[:3] + "
        "[repr(r[3])] + r[4:]))' " +
        quoted(output / "mosavo.csv"));
    const std::string header =
        "sheet|row|column|'path'|outcome|reason|taken|width|height|code|rating|label\n";
    const std::string expected =
        header + "1|1|1|'" + (input / "a.jpg") + "'|placed||2026-05-12 14:03:22|400|300|1-1||\n" +
        "1|1|2|'" + (input / "b, \"quoted\"\\nname.jpg") + "'|placed|||400|300|1-2||\n" + "|||'" +
        (input / "notes.jpg.txt") + "'|failed|cannot identify image file||||||\n" + "|||'" +
        (input / "wide.jpg") + "'|skipped|aspect ratio is 1.78:1||1920|1080|||\n";
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(names_in(output.path()),
              (std::vector<std::string>{"mosavo.csv", "mosavo1.jpg", "mosavo1.txt"}));
}

TEST_F(SheetOutput, EveryPlacedPhotographHasTheCodeOfItsSheetAndPlace) {
    // Two sheets in one folder with a photograph that fails among them, then a folder of its own.
    fs::create_directory(input / "a");
    fs::create_directory(input / "b");
    for (int i = 1; i <= 10; ++i)
        make_jpeg(input / ("a/photo" + std::to_string(100 + i) + ".jpg"), 400, 300);
    write_file(input / "a/photo102b.jpg", "not a picture");
    make_jpeg(input / "b/last.jpg", 400, 300);
    settings.tile_width = 1000;
    settings.subdirs = true;
    settings.per_folder = true;
    settings.write_csv_index = true;
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.errors.size(), 2u) << ::testing::PrintToString(reporter.errors);

    std::istringstream rows(
        output_of("python3 -c 'import csv,sys\n"
                  "for r in csv.reader(open(sys.argv[1], newline=\"\")): print(\"|\".join([r[0], "
                  "r[4], r[9]]))' " +
                  quoted(output / "mosavo.csv")));
    std::string line, sheet, outcome, code;
    std::getline(rows, line);
    EXPECT_EQ(line, "sheet|outcome|code");
    // Places count up from 1 on each sheet; a photograph that is not placed takes none.
    std::map<std::string, int> placed_on;
    std::vector<std::string> first_codes;
    int rows_read = 0;
    while (std::getline(rows, line)) {
        ++rows_read;
        std::istringstream fields(line);
        std::getline(fields, sheet, '|');
        std::getline(fields, outcome, '|');
        std::getline(fields, code);
        if (outcome != "placed") {
            EXPECT_EQ(line, "|failed|") << "no sheet and no code";
            continue;
        }
        const int place = ++placed_on[sheet];
        EXPECT_EQ(code, sheet + "-" + std::to_string(place)) << line;
        if (place == 1) first_codes.push_back(code);
    }
    EXPECT_EQ(rows_read, 12);
    EXPECT_EQ(first_codes, (std::vector<std::string>{"1-1", "2-1", "3-1"}));
}

TEST_F(SheetOutput, HeaderAndFooterFrameTheTiles) {
    make_jpeg(input / "a.jpg", 400, 300);
    make_jpeg(input / "b.jpg", 400, 300);
    settings.border_color = "white";
    settings.header = "{folder} - sheet {page}";
    settings.footer = "{count} photographs";
    RecordingReporter reporter = run();
    ASSERT_EQ(reporter.errors, std::vector<std::string>{});
    // Two tiles make a page 530 x 202; the header and footer add 75 each at 300 dpi.
    Raster page = read_photograph(output / "mosavo1.jpg");
    ASSERT_EQ(page.width, 530);
    ASSERT_EQ(page.height, 75 + 202 + 75);
    auto dark_in = [&](int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width; ++x) dark += page.at(x, y)[0] < 100;
        return dark;
    };
    EXPECT_GT(dark_in(0, 75), 200);  // black text on white
    EXPECT_GT(dark_in(277, 352), 200);
    // The first tile starts two borders below the header band.
    const std::uint8_t* tile = page.at(200, 75 + 100);
    EXPECT_GT(tile[2], 200);
    EXPECT_LT(tile[0], 60);
    // The document map is as without them.
    EXPECT_EQ(read_file(output / "mosavo1.txt"),
              "Row 1:\r\n" + (input / "a.jpg") + "\r\n" + (input / "b.jpg"));
}

}  // namespace
}  // namespace mosavo
