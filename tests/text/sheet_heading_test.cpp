/*
 * Tests fill_heading, which fills a sheet heading's placeholders from SheetFacts, and
 * heading_problem, which names any unknown placeholder or lone brace. It also tests Lettering,
 * whose fit shortens a line in the middle to the width that measure reports, and text_color_on,
 * which chooses black or white text for a background colour. The lettering tests compare fit
 * against measure on the same Lettering, so they hold for whatever fonts find_caption_fonts finds.
 */
#include "text/sheet_heading.h"

#include <gtest/gtest.h>

#include "text/caption_detail.h"
#include "text/sheet_lettering.h"

namespace mosavo {
namespace {

TEST(SheetHeading, PlaceholdersAreFilledPerSheet) {
    // A default SheetFacts starts with empty first and last days, as the second test relies on.
    SheetFacts facts;
    facts.folder = "Lisbon";
    facts.path = "/photos/Lisbon";
    facts.page = 3;
    // today fills {date}, and first and last fill {first} and {last}; all three are written in the
    // default year-month-day form until dates is set.
    facts.today = CaptureTime{2026, 12, 17, 15, 4, 5};
    facts.first = CaptureTime{2026, 5, 2, 9, 0, 0};
    facts.last = CaptureTime{2026, 5, 9, 18, 30, 0};
    facts.count = 144;
    struct Case {
        std::string text, filled;
    };
    const Case cases[] = {
        {"Roll 12 — {folder}, May 2026 — sheet {page}", "Roll 12 — Lisbon, May 2026 — sheet 3"},
        {"{path}: {count} photos, {first}–{last}",
         "/photos/Lisbon: 144 photos, 2026-05-02–2026-05-09"},
        {"printed {date}", "printed 2026-12-17"},
        {"{{page}} is {page}", "{page} is 3"},
        {"}}{{", "}{"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Every case here is valid, so heading_problem must give a value that tests false for it
        // before the filled text is compared.
        EXPECT_FALSE(heading_problem(c.text)) << c.text;
        EXPECT_EQ(fill_heading(c.text, facts), c.filled);
    }
    // The pattern of --date-format writes all three days.
    facts.dates = DateFormat("%d.%m.%Y");
    EXPECT_EQ(fill_heading("{first} to {last}, printed {date}", facts),
              "02.05.2026 to 09.05.2026, printed 17.12.2026");
}

TEST(SheetHeading, TheTextAroundAnEmptyPlaceholderGoesWithItAsInACaption) {
    // A sheet without dated photographs: {first} and {last} are empty.
    SheetFacts facts;
    facts.folder = "Lisbon";
    facts.page = 3;
    facts.count = 2;
    struct Case {
        std::string text, filled;
    };
    const Case cases[] = {
        {"{first} to {last}", ""},
        {"[{first}–{last}]", ""},
        {"sheet {page}, {first} to {last}", "sheet 3"},
        {"sheet {page} of {folder}, {first} to {last}", "sheet 3 of Lisbon"},
        {"{folder}: {first}", "Lisbon"},
        {"Contact sheets", "Contact sheets"},
    };
    // As in captions, the separators and text around an empty placeholder are dropped. A heading
    // whose placeholders are all empty comes out as an empty string, and plain text with no
    // placeholders is kept whole.
    for (const Case& c : cases) EXPECT_EQ(fill_heading(c.text, facts), c.filled) << c.text;
}

TEST(SheetHeading, ProblemsNameWhatIsWrong) {
    // Placeholder names are case-sensitive, so {Page} is unknown, and an empty name {} is reported
    // as unknown too.
    EXPECT_EQ(heading_problem("sheet {Page}"), "Unknown placeholder {Page}");
    EXPECT_EQ(heading_problem("{}"), "Unknown placeholder {}");
    EXPECT_EQ(heading_problem("a { b"), "Unmatched \"{\": write {{ for a brace");
    EXPECT_EQ(heading_problem("a } b"), "Unmatched \"}\": write }} for a brace");
}

TEST(SheetLettering, LongTextIsShortenedInTheMiddle) {
    Lettering lettering(find_caption_fonts(), 50);
    const std::string text = "Roll 12 - Lisbon, May 2026 - a long walk along the river - sheet 3";
    const std::int64_t whole = lettering.measure(text);
    // A width equal to the measured width is enough, so fit returns the text unchanged.
    EXPECT_EQ(lettering.fit(text, whole), text);
    std::string shortened = lettering.fit(text, whole / 2);
    EXPECT_LE(lettering.measure(shortened), whole / 2);
    EXPECT_NE(shortened.find("…"), std::string::npos);
    EXPECT_TRUE(shortened.starts_with("Roll 12")) << shortened;
    EXPECT_TRUE(shortened.ends_with("sheet 3")) << shortened;
    // At width zero not even the ellipsis is kept, and the result is an empty string.
    EXPECT_EQ(lettering.fit(text, 0), "");
}

TEST(SheetLettering, AHeaderOfFortyThousandCharactersKeepsTheMostThatFit) {
    Lettering lettering(find_caption_fonts(), 50);
    std::string latin, hebrew;
    // The Latin text grows until it has 40000 bytes, and the Hebrew text until it has 40000 code
    // points.
    for (int i = 0; latin.size() < 40000; ++i) latin += "frame " + std::to_string(i) + " — ";
    while (decode_utf8(hebrew).size() < 40000) hebrew += "תמונה של הים ";
    for (const std::string& text : {latin, hebrew}) {
        const std::u32string whole = decode_utf8(text);
        // As many characters kept as fit, the start taking the odd one.
        auto keeping = [&](std::size_t keep) {
            // The start keeps the odd character. For keep = 5, (5 + 1) / 2 = 3 characters come
            // from the start and 5 / 2 = 2 from the end.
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
            // One is subtracted for the ellipsis, which is counted among the fitted code points.
            const std::size_t keep = decode_utf8(fitted).size() - 1;
            EXPECT_EQ(fitted, keeping(keep));
            EXPECT_LE(lettering.measure(fitted), width);
            // Keeping one character more would overflow the width, so fit keeps the most that fit
            // and not merely some that fit.
            EXPECT_GT(lettering.measure(keeping(keep + 1)), width);
        }
    }
}

TEST(SheetLettering, BlackOnLightColoursWhiteOnDarkOnes) {
    // Pure yellow and even pure red count as light and get black text; pure blue and dark grey get
    // white.
    EXPECT_EQ(text_color_on({255, 255, 255}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({255, 255, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({255, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(text_color_on({0, 0, 0}), (Rgb{255, 255, 255}));
    EXPECT_EQ(text_color_on({0, 0, 255}), (Rgb{255, 255, 255}));
    EXPECT_EQ(text_color_on({40, 40, 40}), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace mosavo
