// The PDF's index pages: every name there whole, on pages that end, as a reader extracts them.
#include "pages/sheet_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>

#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::output_of;
using testing::TempDir;

class SheetPdfIndex : public ::testing::Test {
protected:
    // One sheet holding a tile for each name, then the index.
    void write(SheetPaper paper, const std::vector<std::string>& names,
               const std::function<void()>& between_pages = {}) {
        Raster tile(200, 150, 3);
        std::fill(tile.pixels.begin(), tile.pixels.end(), 128);
        const std::string jpeg = testing::jpeg_of(tile);
        FinishedSheet sheet{1, &jpeg, 200, 150, {}, {}};
        for (std::size_t i = 0; i < names.size(); ++i)
            sheet.pictures.push_back({"/photos/" + names[i], static_cast<int>(i / 4) + 1,
                                      static_cast<int>(i % 4) + 1, 0, 0, 20, 15});
        SheetPdf pdf(path, paper, "photos", "someone");
        pdf.add_sheet(sheet);
        pdf.commit(true, between_pages);
    }
    // The text of the index as a reader extracts it, one line of the page to a line.
    std::string text() { return output_of("pdftotext -raw '" + path + "' -"); }
    int pages() {
        std::smatch found;
        const std::string info = output_of("pdfinfo '" + path + "'");
        return std::regex_search(info, found, std::regex("Pages: +(\\d+)")) ? std::stoi(found[1])
                                                                            : -1;
    }

    TempDir folder;
    const std::string path = folder / "sheets.pdf";
};

TEST_F(SheetPdfIndex, LongNamesWrapWithinThePageAndReadWhole) {
    const std::vector<std::string> names{
        "Holiday_in_the_mountains_with_the_whole_family_and_all_our_friends_from_the_village_"
        "summer_2024_day_three_IMG_0041.jpg",
        std::string(200, 'x') + ".jpg",
        "Sommerfest im Garten der Großeltern mit Kuchen, Kaffee und Blasmusik – "
        "Aufnahme Nummer 0042 aus dem Jahr.jpg",
        // Two bytes a character and no break: wrapped between characters, never inside one.
        [] {
            std::string accents;
            for (int i = 0; i < 70; ++i) accents += "\xC3\x89";
            return accents + ".jpg";
        }(),
        "short.jpg",
    };
    ASSERT_EQ(names[0].size(), 118u);
    write(sheet_paper("a4", true, 300, "0"), names);
    testing::expect_valid_pdf(path);
    const std::string lines = text();
    // Readers join the lines of a name wrapped at a space with a space, and of one wrapped
    // inside a word without one.
    std::string joined = lines, spaced = lines;
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    std::replace(spaced.begin(), spaced.end(), '\n', ' ');
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Nothing cut off: the lines joined give the whole name.
        const bool has_space = name.find(' ') != std::string::npos;
        EXPECT_NE((has_space ? spaced : joined).find(name), std::string::npos) << lines;
        // Too long for a line, the name wrapped rather than shrank.
        const bool long_name = name != "short.jpg";
        EXPECT_EQ(lines.find(name) == std::string::npos, long_name) << lines;
    }
    // Where a name has breaks, it wraps at one.
    EXPECT_NE(lines.find("_\n"), std::string::npos) << lines;
    EXPECT_EQ(pages(), 2);
}

TEST_F(SheetPdfIndex, WideMarginsStillGiveIndexPagesThatEnd) {
    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i)
        names.push_back("photograph_number_" + std::to_string(i) + "_of_thirty_taken_today.jpg");
    struct Case {
        const char* paper;
        bool portrait;
        const char* margin;
        int most_pages;
    };
    const Case cases[] = {
        // Without room for a single line at this margin, the index used to never end.
        {"letter", false, "4.1in", 4},
        {"letter", true, "4.24in", 4},
        {"a5", false, "2.9in", 4},
        // A margin with room for the index keeps it as it was: all thirty on one page.
        {"letter", true, "1in", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " " + c.margin);
        write(sheet_paper(c.paper, c.portrait, 300, c.margin), names);
        testing::expect_valid_pdf(path);
        EXPECT_LE(pages(), c.most_pages);
        std::string joined = text();
        joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
        for (const std::string& name : names) EXPECT_NE(joined.find(name), std::string::npos);
    }
}

TEST_F(SheetPdfIndex, AStopBetweenIndexPagesLeavesNoPdf) {
    std::vector<std::string> names;
    for (int i = 1; i <= 150; ++i) names.push_back("IMG_" + std::to_string(1000 + i) + ".jpg");
    const SheetPaper paper = sheet_paper("letter", false, 300, "0");
    int calls = 0;
    write(paper, names, [&] { ++calls; });
    testing::expect_valid_pdf(path);
    EXPECT_EQ(calls, pages() - 2) << "once before each index page after the first";
    ASSERT_GE(calls, 2);

    struct Stop {};
    std::filesystem::remove(path);
    calls = 0;
    EXPECT_THROW(write(paper, names,
                       [&] {
                           if (++calls == 2) throw Stop{};
                       }),
                 Stop);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace mosavo
