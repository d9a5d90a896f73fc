#include "photographs/photograph_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pages/page_geometry.h"
#include "pages/row_columns.h"

namespace mosavo {
namespace {

TEST(PhotographOrder, NaturalOrderComparesNumbersAsNumbersAndLettersInAnyCase) {
    const std::vector<std::string> expected = {
        "A.jpg",
        "a.jpg",
        "b9",
        "b10c2",
        "b10c10",
        "IMG_1.jpg",
        "IMG_01.jpg",
        "img_001.jpg",
        "img_2.jpg",
        "IMG_10.jpg",
        "IMG_10a.jpg",
        "IMG_10B.jpg",
        "x99999999999999999999",
        "x100000000000000000000",
    };
    std::vector<std::string> names = expected;
    std::reverse(names.begin(), names.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    EXPECT_EQ(names, expected);
    // A strict order: no name before itself, never both ways round.
    for (const std::string& a : expected)
        for (const std::string& b : expected)
            EXPECT_FALSE(natural_less(a, b) && natural_less(b, a)) << a << " " << b;
}

TEST(PhotographOrder, ASeededShuffleRepeatsAndSeedsDiffer) {
    std::vector<std::string> listed;
    for (int i = 0; i < 20; ++i) listed.push_back(std::to_string(i));
    std::vector<std::string> first = listed, again = listed, other = listed;
    shuffle_with_seed(first, 12345);
    shuffle_with_seed(again, 12345);
    shuffle_with_seed(other, 12346);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_NE(first, listed);
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> listed_sorted = listed;
    std::sort(listed_sorted.begin(), listed_sorted.end());
    EXPECT_EQ(sorted, listed_sorted);
    // The order for a seed is the program's own: a seed logged today replays on any machine and
    // in any later version.
    std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    shuffle_with_seed(five, 1);
    EXPECT_EQ(five, (std::vector<std::string>{"b", "e", "a", "c", "d"}));
}

// The width of the default canvas, US Letter in landscape at 300 dpi.
constexpr std::int64_t canvas_width = CanvasSize{}.width;

// The tiles that the first row of a page holds, counted the way the page layout places them.
std::int64_t first_row_tiles(std::int64_t width, std::int64_t border) {
    PageGeometry geometry(width, cell_height(width), border);
    std::int64_t tiles = 0;
    do {
        geometry.advance();
        ++tiles;
    } while (!geometry.row_full());
    return tiles;
}

TEST(RowColumns, TheWidestWidthForNColumnsPutsExactlyNInARow) {
    struct Case {
        std::int64_t columns, border;
    };
    const Case cases[] = {{1, 5},  {2, 5},  {3, 5},  {4, 0},  {5, 5},  {7, 12}, {10, 5},
                          {13, 5}, {16, 1}, {20, 3}, {25, 5}, {40, 0}, {6, -20}};
    for (const Case& c : cases) {
        std::optional<std::int64_t> width = width_for_columns(c.columns, c.border, canvas_width);
        ASSERT_TRUE(width) << c.columns << " columns, border " << c.border;
        EXPECT_EQ(first_row_tiles(*width, c.border), c.columns)
            << c.columns << " columns, border " << c.border << ", width " << *width;
        // One pixel wider and the row no longer fits: fewer tiles, or a lone tile cut off.
        if (c.columns > 1)
            EXPECT_LT(first_row_tiles(*width + 1, c.border), c.columns)
                << "a wider picture still fits " << c.columns << " columns";
        else
            EXPECT_GT(c.border + (*width + 1 + 2 * c.border), canvas_width);
        EXPECT_EQ(tiles_per_row(*width, c.border, canvas_width), c.columns);
    }
    // Beyond the narrowest picture, or where the widths for N + 1 already give more than N.
    EXPECT_FALSE(width_for_columns(0, 5, canvas_width));
    EXPECT_FALSE(width_for_columns(2000, 5, canvas_width));
    EXPECT_FALSE(width_for_columns(300, 5, canvas_width));
    EXPECT_FALSE(width_for_columns(100, 5, canvas_width));
    // Any canvas: the width follows the canvas it is given.
    EXPECT_EQ(width_for_columns(2, 0, 1000), 500);
}

}  // namespace
}  // namespace mosavo
