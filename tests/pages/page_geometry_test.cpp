/*
 * Checks the sheet layout: cell_height derived from a tile width, pages_for turning a width,
 * border and picture count into each page's crop box, and PageGeometry stepped tile by tile. The
 * tile test shows the call order the geometry needs: advance after each tile, wrap_row when
 * row_full, then full_page_box followed by new_page when page_full.
 */
#include "pages/page_geometry.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::pages_for;

// The exact double is pinned, so any change in how the fractional cell height is computed shows up
// here.
TEST(PageGeometry, CellHeightKeepsItsFraction) {
    EXPECT_DOUBLE_EQ(cell_height(250), 187.50000000000048);
    EXPECT_GT(cell_height(270), 202.5);
}

TEST(PageGeometry, PageSizesOfTheWorkedExamples) {
    struct Case {
        std::int64_t width, border;
        int pictures;
        std::vector<CropBox> pages;
    };
    // full is a filled page; blank is the page still emitted after a run fills its last page
    // exactly, as with 144 and 288 pictures.
    const CropBox full{3130, 2375}, blank{3130, 2370};
    // With width 250 and border 5 each tile steps 260, so twelve fit a row: 12 × 260 + 10 = 3130
    // wide, while a thirteenth picture opens a second row and the page grows to 400 high.
    const Case cases[] = {
        {250, 5, 1, {{270, 202}}},
        {250, 5, 5, {{1310, 202}}},
        {250, 5, 12, {{3130, 207}}},
        {250, 5, 13, {{3130, 400}}},
        {250, 5, 144, {full, blank}},
        {250, 5, 145, {full, {270, 202}}},
        {250, 5, 288, {full, full, blank}},
        {250, 5, 300, {full, full, {3130, 207}}},
        {270, 5, 121, {{3090, 2342}, {3090, 2338}}},
        {250, 0, 169, {{3250, 2431}, {3250, 2432}}},
        {1700, 0, 2, {{1700, 1275}, {1700, 1275}, {1700, 1275}}},
        {3300, 5, 2, {{3320, 2495}, {3320, 2495}, {3320, 2490}}},
        {649, 5, 5, {{3305, 506}}},
        {10, 1, 1, {{3300, 11}}},
        {250, 5, 0, {{3300, 207}}},
        {250, 10, 0, {{3300, 20}}},
        {200, 3, 1, {{212, 159}}},
        // (y + H) + 2B, in that order: adding (H + 2B) to y instead rounds differently here and
        // leaves one row fewer on the page.
        {8, 12, 8772, {{3288, 2562}, {3288, 2550}}},
    };
    for (const Case& c : cases) {
        std::vector<CropBox> pages = pages_for(c.width, c.border, c.pictures);
        // The page count is asserted first, so the loop below never indexes past the expected
        // pages.
        ASSERT_EQ(pages.size(), c.pages.size())
            << "W=" << c.width << " B=" << c.border << " N=" << c.pictures;
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(pages[i], c.pages[i])
                << "W=" << c.width << " B=" << c.border << " N=" << c.pictures << " page " << i + 1
                << ": " << pages[i].width << " x " << pages[i].height;
    }
}

// With 2000 pictures the first page is always full, and for these widths it ends past the 3300 ×
// 2550 canvas, such as 3302 wide for width 200 and border 3.
TEST(PageGeometry, FullPagesMayReachPastTheCanvas) {
    struct Case {
        std::int64_t width, border;
        CropBox full_page;
    };
    const Case cases[] = {
        {200, 3, {3302, 2495}},
        {248, 5, {3106, 2552}},
        {649, 5, {3305, 2491}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pages_for(c.width, c.border, 2000).front(), c.full_page)
            << "W=" << c.width << " B=" << c.border;
}

TEST(PageGeometry, TilePositionsOnAFullPage) {
    struct Case {
        std::int64_t width, border;
        std::vector<std::int64_t> row_tops;
        std::int64_t tiles_per_row;
        std::int64_t first_x, step_x;
    };
    const Case cases[] = {
        {250, 5, {10, 207, 405, 601, 799, 995, 1193, 1389, 1587, 1783, 1981, 2177}, 12, 10, 260},
        {250,
         0,
         {0, 187, 375, 561, 749, 935, 1123, 1309, 1497, 1683, 1871, 2057, 2245},
         13,
         0,
         250},
    };
    for (const Case& c : cases) {
        PageGeometry geometry(c.width, cell_height(c.width), c.border);
        std::vector<std::int64_t> tops;
        std::set<std::int64_t> xs;
        // The loop stops when new_page moves the geometry to page 2. A row top is recorded each
        // time x returns to first_x, and the empty set catches the very first tile.
        while (geometry.page() == 1) {
            if (xs.empty() || geometry.paste_x() == c.first_x) tops.push_back(geometry.paste_y());
            xs.insert(geometry.paste_x());
            // Every tile in a row must share the top recorded when that row started.
            EXPECT_EQ(geometry.paste_y(), tops.back());
            geometry.advance();
            // Wrapping before the page check lets page_full see the row that has just ended.
            if (geometry.row_full()) geometry.wrap_row();
            if (geometry.page_full()) {
                geometry.full_page_box();
                geometry.new_page();
            }
        }
        // Row steps vary (197, 198, 196 for border 5) because the cell height carries a fraction
        // that is rounded row by row.
        EXPECT_EQ(tops, c.row_tops) << "W=" << c.width << " B=" << c.border;
        ASSERT_EQ(static_cast<std::int64_t>(xs.size()), c.tiles_per_row);
        std::int64_t k = 0;
        // The set is sorted, so k counts the tiles from left to right and each x must sit one even
        // step after the last.
        for (std::int64_t x : xs) EXPECT_EQ(x, c.first_x + c.step_x * k++);
    }
}

// Negative and very large borders must still yield every page between 1 and 65500 pixels on each
// side.
TEST(PageGeometry, NegativeAndHugeBordersGiveUsablePages) {
    for (std::int64_t border : {-5, -125, -10000, 10000}) {
        std::vector<CropBox> pages = pages_for(250, border, 300);
        for (const CropBox& box : pages) {
            EXPECT_GE(box.width, 1) << border;
            EXPECT_GE(box.height, 1) << border;
            EXPECT_LE(box.width, 65500) << border;
            EXPECT_LE(box.height, 65500) << border;
        }
    }
}

}  // namespace
}  // namespace mosavo
