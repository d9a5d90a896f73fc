/*
 * Tests filling of heading placeholders and the problems reported for bad headings. Also tests the
 * lettering helpers that shorten text to a width and pick a text colour for a background.
 */
#include "sheets/sheet_heading.h"

#include <gtest/gtest.h>

#include "sheets/sheet_lettering.h"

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
    // Expected dates come from short_date itself, so the cases hold whatever date form it
    // produces.
    const std::string first = short_date(2026, 5, 2);
    const std::string last = short_date(2026, 5, 9);
    struct Case {
        std::string text, filled;
    };
    // Doubled braces stand for single ones, so "{{page}}" fills to the literal "{page}" and "}}{{"
    // fills to "}{".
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
    // With no capture times, both placeholders fill to empty text, leaving only the brackets and
    // the dash.
    EXPECT_EQ(fill_heading("[{first}–{last}]", facts), "[–]");
}

TEST(SheetHeading, ProblemsNameWhatIsWrong) {
    EXPECT_EQ(heading_problem("sheet {Page}"), "Unknown placeholder {Page}");
    EXPECT_EQ(heading_problem("{}"), "Unknown placeholder {}");
    EXPECT_EQ(heading_problem("a { b"), "Unmatched \"{\": write {{ for a brace");
    EXPECT_EQ(heading_problem("a } b"), "Unmatched \"}\": write }} for a brace");
    // Only checks that the day appears, whatever the order of day, month and year.
    EXPECT_NE(short_date(2026, 5, 12).find("12"), std::string::npos);
}

TEST(SheetLettering, LongTextIsShortenedInTheMiddle) {
    Lettering lettering(find_caption_fonts(), 50);
    const std::string text = "Roll 12 - Lisbon, May 2026 - a long walk along the river - sheet 3";
    const std::int64_t whole = lettering.measure(text);
    // At exactly its measured width the text comes back whole. At half that width it keeps both
    // ends around an ellipsis, and at zero width nothing is left.
    EXPECT_EQ(lettering.fit(text, whole), text);
    std::string shortened = lettering.fit(text, whole / 2);
    EXPECT_LE(lettering.measure(shortened), whole / 2);
    EXPECT_NE(shortened.find("…"), std::string::npos);
    EXPECT_TRUE(shortened.starts_with("Roll 12")) << shortened;
    EXPECT_TRUE(shortened.ends_with("sheet 3")) << shortened;
    EXPECT_EQ(lettering.fit(text, 0), "");
}

TEST(SheetLettering, BlackOnLightColoursWhiteOnDarkOnes) {
    // Pure red gets black text while pure blue gets white, so the choice is not the plain mean of
    // the three channels.
    EXPECT_EQ(text_color_on({255, 255, 255}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({255, 255, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({255, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({0, 0, 0}), (Rgb{255, 255, 255}));
    EXPECT_EQ(text_color_on({0, 0, 255}), (Rgb{255, 255, 255}));
    EXPECT_EQ(text_color_on({40, 40, 40}), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace mosavo
