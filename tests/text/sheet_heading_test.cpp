#include "text/sheet_heading.h"

#include <gtest/gtest.h>

#include "text/caption_detail.h"
#include "text/sheet_lettering.h"

namespace mosavo {
namespace {

TEST(SheetHeading, PlaceholdersAreFilledPerSheet) {
    SheetFacts facts;
    facts.folder = "Lisbon";
    facts.path = "/photos/Lisbon";
    facts.page = 3;
    facts.date = "12/17/26";
    facts.first = CaptureTime{2026, 5, 2, 9, 0, 0};
    facts.last = CaptureTime{2026, 5, 9, 18, 30, 0};
    facts.count = 144;
    const std::string first = short_date(2026, 5, 2);
    const std::string last = short_date(2026, 5, 9);
    struct Case {
        std::string text, filled;
    };
    const Case cases[] = {
        {"Roll 12 — {folder}, May 2026 — sheet {page}", "Roll 12 — Lisbon, May 2026 — sheet 3"},
        {"{path}: {count} photos, {first}–{last}",
         "/photos/Lisbon: 144 photos, " + first + "–" + last},
        {"printed {date}", "printed 12/17/26"},
        {"{{page}} is {page}", "{page} is 3"},
        {"}}{{", "}{"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(heading_problem(c.text)) << c.text;
        EXPECT_EQ(fill_heading(c.text, facts), c.filled);
    }
    // A sheet without dated photographs leaves {first} and {last} empty.
    facts.first.reset();
    facts.last.reset();
    EXPECT_EQ(fill_heading("[{first}–{last}]", facts), "[–]");
}

TEST(SheetHeading, ProblemsNameWhatIsWrong) {
    EXPECT_EQ(heading_problem("sheet {Page}"), "Unknown placeholder {Page}");
    EXPECT_EQ(heading_problem("{}"), "Unknown placeholder {}");
    EXPECT_EQ(heading_problem("a { b"), "Unmatched \"{\": write {{ for a brace");
    EXPECT_EQ(heading_problem("a } b"), "Unmatched \"}\": write }} for a brace");
    EXPECT_NE(short_date(2026, 5, 12).find("12"), std::string::npos);
}

TEST(SheetLettering, LongTextIsShortenedInTheMiddle) {
    Lettering lettering(find_caption_fonts(), 50);
    const std::string text = "Roll 12 - Lisbon, May 2026 - a long walk along the river - sheet 3";
    const std::int64_t whole = lettering.measure(text);
    EXPECT_EQ(lettering.fit(text, whole), text);
    std::string shortened = lettering.fit(text, whole / 2);
    EXPECT_LE(lettering.measure(shortened), whole / 2);
    EXPECT_NE(shortened.find("…"), std::string::npos);
    EXPECT_TRUE(shortened.starts_with("Roll 12")) << shortened;
    EXPECT_TRUE(shortened.ends_with("sheet 3")) << shortened;
    EXPECT_EQ(lettering.fit(text, 0), "");
}

TEST(SheetLettering, AHeaderOfFortyThousandCharactersKeepsTheMostThatFit) {
    Lettering lettering(find_caption_fonts(), 50);
    std::string latin, hebrew;
    for (int i = 0; latin.size() < 40000; ++i) latin += "frame " + std::to_string(i) + " — ";
    while (decode_utf8(hebrew).size() < 40000) hebrew += "תמונה של הים ";
    for (const std::string& text : {latin, hebrew}) {
        const std::u32string whole = decode_utf8(text);
        // As many characters kept as fit, the start taking the odd one.
        auto keeping = [&](std::size_t keep) {
            return encode_utf8(whole.substr(0, (keep + 1) / 2) + U"…" +
                               whole.substr(whole.size() - keep / 2));
        };
        for (const std::int64_t width : {0, 1000, 30000}) {
            SCOPED_TRACE(std::to_string(width));
            const std::string fitted = lettering.fit(text, width);
            if (width == 0) {
                EXPECT_EQ(fitted, "");
                continue;
            }
            const std::size_t keep = decode_utf8(fitted).size() - 1;
            EXPECT_EQ(fitted, keeping(keep));
            EXPECT_LE(lettering.measure(fitted), width);
            EXPECT_GT(lettering.measure(keeping(keep + 1)), width);
        }
    }
}

TEST(SheetLettering, BlackOnLightColoursWhiteOnDarkOnes) {
    EXPECT_EQ(text_color_on({255, 255, 255}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({255, 255, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({255, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({0, 0, 0}), (Rgb{255, 255, 255}));
    EXPECT_EQ(text_color_on({0, 0, 255}), (Rgb{255, 255, 255}));
    EXPECT_EQ(text_color_on({40, 40, 40}), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace mosavo
