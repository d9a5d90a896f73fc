/*
 * Tests DateFormat's output for strftime-style patterns and date_format_problem's verdict on
 * patterns that cannot write a day. The fixture forces LC_ALL to the C locale for each test, so
 * patterns that write month and weekday names give the same English names on any machine. SetUp
 * remembers the previous LC_ALL, and TearDown puts it back or removes it, so other tests see the
 * environment unchanged.
 */
#include "text/date_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace mosavo {
namespace {

// Month and weekday names as the C locale writes them, whatever the machine's.
class DateText : public ::testing::Test {
protected:
    void SetUp() override {
        // saved_ stays empty when LC_ALL was unset, which tells TearDown to unset it rather than
        // write an empty value.
        if (const char* all = std::getenv("LC_ALL")) saved_ = all;
        // The overwrite flag 1 replaces any LC_ALL already in the environment.
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(DateText, PatternsWriteTheDayAndItsNames) {
    const CaptureTime taken{2026, 5, 12, 14, 3, 22};
    // A default DateFormat writes the year, the zero-padded month and the zero-padded day, joined
    // by hyphens.
    EXPECT_EQ(DateFormat().format(taken), "2026-05-12");
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"%Y-%m-%d", "2026-05-12"},
        {"%d.%m.%Y", "12.05.2026"},
        {"%A %-d %B %Y", "Tuesday 12 May 2026"},  // the weekday comes from the calendar
        {"%a %j", "Tue 132"},
        {"%Y-%m-%d %H:%M", "2026-05-12 14:03"},
        {"100%% %y", "100% 26"},
        {"day%n%d\t%m", "day\\n12\\t05"},  // no control character reaches a sheet
    };
    for (const Case& c : cases) EXPECT_EQ(DateFormat(c.pattern).format(taken), c.text) << c.pattern;
    // The weekday of a leap day checks that the calendar counts the extra February day.
    EXPECT_EQ(DateFormat("%a").format({2024, 2, 29}), "Thu");
}

TEST_F(DateText, PatternsThatCannotWriteADayAreTold) {
    struct Case {
        std::string pattern;
        DateFormatProblem problem;
    };
    // The limit is on the text a pattern can write, not on the pattern itself. Sixty-four plain
    // characters pass and sixty-five do not, and so do repeated %Y and a huge field width. With
    // %B, 56 characters plus the longest month name of nine letters makes 65, which is too long.
    // %b writes at most three letters, so 56 + 3 = 59 passes. A flag, %E or a width without a
    // conversion letter counts as unfinished.
    const Case cases[] = {
        {"%d.%m.%Y", DateFormatProblem::none},
        {"%%", DateFormatProblem::none},
        {"", DateFormatProblem::empty},
        {"%", DateFormatProblem::unfinished},
        {"%Y-%", DateFormatProblem::unfinished},
        {"%Y %E", DateFormatProblem::unfinished},
        {"%d %-", DateFormatProblem::unfinished},
        {"%10", DateFormatProblem::unfinished},
        {std::string(64, 'x'), DateFormatProblem::none},
        {std::string(65, 'x'), DateFormatProblem::too_long},
        {"%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y", DateFormatProblem::too_long},
        {"%999999999Y", DateFormatProblem::too_long},
        // Long only in some months: September is the longest name.
        {std::string(56, 'x') + "%B", DateFormatProblem::too_long},
        {std::string(56, 'x') + "%b", DateFormatProblem::none},
    };
    for (const Case& c : cases) EXPECT_EQ(date_format_problem(c.pattern), c.problem) << c.pattern;
}

}  // namespace
}  // namespace mosavo
