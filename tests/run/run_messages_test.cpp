/*
 * Checks the helpers that turn a run's numbers into text (aspect ratios, durations, per-picture
 * averages and the closing line built from them) and the parser that reads a border colour from
 * its name or three numbers. Each test walks a table of inputs against the exact text or value
 * expected.
 */
#include "run/run_messages.h"

#include <gtest/gtest.h>

#include "core/border_color.h"

namespace mosavo {
namespace {

TEST(RunMessages, NumberFormats) {
    struct Case {
        double value;
        const char* text;
    };
    // Width over height to two decimals, with a trailing zero dropped but one kept after the
    // point. 261/200 = 1.305 gives 1.31, and 399/200 = 1.995 gives 2.0. 2049/2000 = 1.0245 gives
    // 1.02.
    const struct {
        Proportions proportions;
        const char* text;
    } ratios[] = {{{1920, 1080}, "1.78"},
                  {{1200, 1000}, "1.2"},
                  {{100, 100}, "1.0"},
                  {{3000, 1000}, "3.0"},
                  {{4000, 3000}, "1.33"},
                  {{1600, 1000}, "1.6"},
                  {{399, 200}, "2.0"},
                  {{261, 200}, "1.31"},
                  // Exactly halfway: the fraction is rounded, not a double a hair below it.
                  {{41, 40}, "1.03"},
                  {{2051, 2000}, "1.03"},
                  {{2049, 2000}, "1.02"}};
    for (const auto& r : ratios)
        EXPECT_EQ(format_ratio(r.proportions), r.text)
            << r.proportions.width << " x " << r.proportions.height;

    // Seconds are rounded whole first, and from 120 on they are shown as whole minutes by
    // division. 119.5 rounds to 120, giving 2 minutes. 179.6 rounds to 180, giving 3. 7199 / 60
    // gives 119. A negative time shows as 0 seconds.
    const Case durations[] = {{0.3, "0 seconds"},   {0.5, "1 seconds"},   {119.4, "119 seconds"},
                              {119.5, "2 minutes"}, {179.6, "3 minutes"}, {7199, "119 minutes"},
                              {-0.2, "0 seconds"}};
    for (const Case& c : durations) EXPECT_EQ(format_duration(c.value), c.text) << c.value;

    // Total over count to one decimal, halves up: 47.3 / 100 = 0.473 gives 0.5, and 2.5 / 10 =
    // 0.25 gives 0.3. A count of 0 gives 0.0 instead of dividing.
    EXPECT_EQ(format_average(47.3, 100), "0.5");
    EXPECT_EQ(format_average(30, 10), "3.0");
    EXPECT_EQ(format_average(2.5, 10), "0.3");  // halves go up
    EXPECT_EQ(format_average(12, 0), "0.0");
}

// 185 seconds over 300 pictures: the time shows as 3 minutes and 0.617 per picture as 0.6.
TEST(RunMessages, FinishMessage) {
    EXPECT_EQ(finish_message(1, 5, 3.2),
              "Done! Created 1 pages from 5 images in 3 seconds, averaging 0.6 seconds per "
              "picture.   ");
    EXPECT_EQ(finish_message(3, 300, 185),
              "Done! Created 3 pages from 300 images in 3 minutes, averaging 0.6 seconds per "
              "picture.   ");
    EXPECT_EQ(finish_message(1, 0, 3.1),
              "Done! Created 1 pages from 0 images in 3 seconds, averaging 0.0 seconds per "
              "picture.   ");
}

// Exactly eight lowercase names, or three whole numbers from 0 to 255 split by commas.
// Parentheses, spaces and a leading + are allowed. A capital, a trailing space, a tab, a fraction,
// an empty field or a wrong count is refused.
TEST(BorderColor, NamesAndNumbers) {
    struct Case {
        const char* text;
        std::optional<Rgb> color;
    };
    const Case cases[] = {
        {"red", Rgb{255, 0, 0}},
        {"blue", Rgb{0, 0, 255}},
        {"yellow", Rgb{255, 255, 0}},
        {"green", Rgb{0, 128, 0}},
        {"black", Rgb{0, 0, 0}},
        {"white", Rgb{255, 255, 255}},
        {"purple", Rgb{128, 0, 128}},
        {"brown", Rgb{165, 42, 42}},
        {"(0, 128, 0)", Rgb{0, 128, 0}},
        {"0,64,128", Rgb{0, 64, 128}},
        {"(0, 64, 128)", Rgb{0, 64, 128}},
        {"( 255 ,0 , 7 )", Rgb{255, 0, 7}},
        {"(+1, 2, 3)", Rgb{1, 2, 3}},
        {"Green", std::nullopt},
        {"orange", std::nullopt},
        {"red ", std::nullopt},
        {"(256, 0, 0)", std::nullopt},
        {"(-1, 0, 0)", std::nullopt},
        {"(1, 2)", std::nullopt},
        {"(1, 2, 3, 4)", std::nullopt},
        {"(1,, 3)", std::nullopt},
        {"(1.5, 2, 3)", std::nullopt},
        {"", std::nullopt},
        {"(1,\t2, 3)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_border_color(c.text), c.color) << '"' << c.text << '"';
}

}  // namespace
}  // namespace mosavo
