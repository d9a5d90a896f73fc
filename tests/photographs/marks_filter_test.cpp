// Which marks each filter keeps, and what it says of those it leaves out.
#include "photographs/marks_filter.h"

#include <gtest/gtest.h>

namespace mosavo {
namespace {

// Only the three filter fields are set, the rest keep their defaults; in these tests a min_rating
// of -1 asks for no rating filter.
MarksFilter filter_of(std::int64_t min_rating, const std::string& labels,
                      const std::string& keyword) {
    RunSettings settings;
    settings.min_rating = min_rating;
    settings.labels = labels;
    settings.keyword = keyword;
    return marks_filter_of(settings);
}

// A filter made only of blanks filters nothing. Labels are split at commas and trimmed, empty
// entries are dropped, and their case is kept.
TEST(MarksFilter, SettingsWithoutFiltersFilterNothing) {
    EXPECT_FALSE(marks_filter_of(RunSettings{}).filters());
    EXPECT_FALSE(filter_of(-1, " , ", "  ").filters());
    EXPECT_EQ(filter_of(-1, " Red,green ,, Blue", "").labels,
              (std::vector<std::string>{"Red", "green", "Blue"}));
}

TEST(MarksFilter, EachFilterLeavesOutWhatItShould) {
    using K = MarksFilterKind;
    struct Case {
        PhotographMarks marks;
        MarksFilter filter;
        std::optional<MarksFilterKind> left_out;
        std::string reason;
    };
    // rejected carries a label and a keyword, so that only a rating filter can leave it out.
    const PhotographMarks unmarked;
    const PhotographMarks rejected{-1, "Red", {"beach"}};
    const PhotographMarks three_red{3, "Red", {"Beach", "sunset"}};
    // A rating of 0 and no rating differ: with a minimum of 1 the first reads "rated below 1 star"
    // and the second "unrated". A label list reads "Green, Blue or Purple".
    const Case cases[] = {
        {unmarked, filter_of(-1, "", ""), std::nullopt, ""},
        {rejected, filter_of(-1, "Red", "beach"), std::nullopt, ""},
        // Any minimum rating leaves out rejected photographs; 0 keeps the unrated ones.
        {rejected, filter_of(0, "", ""), K::rating, "rejected"},
        {unmarked, filter_of(0, "", ""), std::nullopt, ""},
        {unmarked, filter_of(1, "", ""), K::rating, "unrated"},
        {three_red, filter_of(3, "", ""), std::nullopt, ""},
        {three_red, filter_of(4, "", ""), K::rating, "rated below 4 stars"},
        {PhotographMarks{0, "", {}}, filter_of(1, "", ""), K::rating, "rated below 1 star"},
        // Labels in any case, one of several.
        {three_red, filter_of(-1, "green,RED", ""), std::nullopt, ""},
        {three_red, filter_of(-1, "Green,Blue,Purple", ""), K::label,
         "no label Green, Blue or Purple"},
        {unmarked, filter_of(-1, "Red", ""), K::label, "no label Red"},
        // Keywords whole, in any case.
        {three_red, filter_of(-1, "", "beach"), std::nullopt, ""},
        {three_red, filter_of(-1, "", "sun"), K::keyword, "no keyword \"sun\""},
        // The first filter that leaves a photograph out names it.
        {three_red, filter_of(4, "Green", "sun"), K::rating, "rated below 4 stars"},
        {three_red, filter_of(2, "Green", "sun"), K::label, "no label Green"},
    };
    for (const Case& c : cases) {
        // The last two cases show rating is checked before label and label before keyword, with
        // the first that fails returned. A reason is only asked for when a kind was returned.
        const std::optional<MarksFilterKind> kind = left_out_by(c.marks, c.filter);
        EXPECT_EQ(kind, c.left_out) << c.reason;
        if (kind) {
            EXPECT_EQ(left_out_reason(*kind, c.marks, c.filter), c.reason);
        }
    }
}

TEST(MarksFilter, TheLogSaysHowManyEachFilterLeftOut) {
    using K = MarksFilterKind;
    struct Case {
        MarksFilterKind kind;
        int count;
        MarksFilter filter;
        std::string line;
    };
    // The count picks photograph or photographs, a minimum of 1 says star, and a minimum of 0
    // leaves only the rejected ones to name.
    const Case cases[] = {
        {K::rating, 12, filter_of(3, "", ""),
         "Left out 12 photographs rated below 3 stars or rejected."},
        {K::rating, 1, filter_of(3, "", ""),
         "Left out 1 photograph rated below 3 stars or rejected."},
        {K::rating, 2, filter_of(1, "", ""),
         "Left out 2 photographs rated below 1 star or rejected."},
        {K::rating, 1, filter_of(0, "", ""), "Left out 1 rejected photograph."},
        {K::rating, 4, filter_of(0, "", ""), "Left out 4 rejected photographs."},
        {K::label, 5, filter_of(-1, "Red,Green", ""),
         "Left out 5 photographs without the label Red or Green."},
        {K::label, 1, filter_of(-1, "Red", ""), "Left out 1 photograph without the label Red."},
        {K::keyword, 3, filter_of(-1, "", "beach"),
         "Left out 3 photographs without the keyword \"beach\"."},
        {K::keyword, 1, filter_of(-1, "", "beach"),
         "Left out 1 photograph without the keyword \"beach\"."},
    };
    for (const Case& c : cases) EXPECT_EQ(left_out_line(c.kind, c.count, c.filter), c.line);
}

}  // namespace
}  // namespace mosavo
