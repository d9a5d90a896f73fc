#include "pages/justified_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace mosavo {
namespace {

// A canvas 1000 × 600 with gaps of 10 and rows that start 100 high: numbers easy to follow.
const JustifiedFrame kFrame{100, 5, {1000, 600}};

std::vector<RowCell> placed(const std::vector<std::optional<RowCell>>& cells) {
    std::vector<RowCell> all;
    for (const auto& cell : cells) {
        EXPECT_TRUE(cell.has_value());
        if (cell) all.push_back(*cell);
    }
    return all;
}

// What every layout keeps, whatever the photographs: rows in order, tiles one gap apart from
// the left, one height per row; a full row spans the canvas exactly and stays within the bound;
// a sheet's last row keeps the start height (unless it is one photograph scaled to the canvas);
// every tile keeps its proportions to the pixel and lies on the canvas.
void expect_well_laid(const std::vector<double>& aspects, const JustifiedFrame& frame) {
    const std::vector<RowCell> cells = placed(justified_rows(aspects, {}, frame));
    ASSERT_EQ(cells.size(), aspects.size());
    const std::int64_t gap = 2 * frame.border;
    std::map<std::pair<int, int>, std::vector<std::size_t>> rows;
    std::map<int, int> last_row;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        rows[{cells[n].sheet, cells[n].row}].push_back(n);
        last_row[cells[n].sheet] = std::max(last_row[cells[n].sheet], cells[n].row);
    }
    for (const auto& [key, members] : rows) {
        SCOPED_TRACE("sheet " + std::to_string(key.first) + " row " + std::to_string(key.second));
        std::int64_t left = gap;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const RowCell& cell = cells[members[k]];
            EXPECT_EQ(cell.column, static_cast<int>(k) + 1);
            EXPECT_EQ(cell.left, left);
            EXPECT_EQ(cell.height, cells[members.front()].height);
            EXPECT_EQ(cell.top, cells[members.front()].top);
            EXPECT_LE(cell.top + cell.height + gap, frame.canvas.height);
            EXPECT_NEAR(static_cast<double>(cell.width),
                        static_cast<double>(cell.height) * aspects[members[k]],
                        aspects[members[k]] / 2 + 1);
            left += cell.width + gap;
        }
        const RowCell& first = cells[members.front()];
        const bool sheet_last = key.second == last_row[key.first];
        const bool alone_too_wide =
            members.size() == 1 && first.width == frame.canvas.width - 2 * gap;
        // A sheet's last row may also be a full one, when the photographs end with the one
        // that filled it.
        const bool spans = left == frame.canvas.width &&
                           first.height <= kTallestRow * static_cast<double>(frame.start_height);
        if (!sheet_last) {
            EXPECT_TRUE(spans);
        } else if (!alone_too_wide && !spans) {
            EXPECT_EQ(first.height, frame.start_height);
            EXPECT_LE(left, frame.canvas.width);
        }
    }
    for (std::size_t n = 1; n < cells.size(); ++n) {
        const RowCell &a = cells[n - 1], &b = cells[n];
        EXPECT_TRUE(b.sheet > a.sheet || (b.sheet == a.sheet && b.row >= a.row));
        if (b.sheet == a.sheet && b.row == a.row + 1) {
            EXPECT_EQ(b.top, a.top + a.height + gap);
        }
    }
}

TEST(JustifiedRows, EveryMixOfShapesIsWellLaid) {
    const double landscape = 1.5, four_three = 4.0 / 3, square = 1, portrait = 2.0 / 3,
                 panorama = 12;
    const std::vector<std::vector<double>> mixes = {
        {landscape},
        std::vector<double>(40, landscape),
        std::vector<double>(40, four_three),
        std::vector<double>(60, portrait),
        {landscape, four_three, square, portrait, panorama, landscape, portrait, square},
        {panorama, panorama, landscape, panorama},
        {portrait, portrait, portrait, portrait, portrait, panorama, square, square, square},
        {3, 4, 3, 3, 4, 3, 0.2, 0.2, 5, 1},
    };
    for (const auto& aspects : mixes) {
        SCOPED_TRACE("mix of " + std::to_string(aspects.size()));
        expect_well_laid(aspects, kFrame);
        expect_well_laid(aspects, {187, 5, {3300, 2550}});
        expect_well_laid(aspects, {150, 0, {800, 400}});
    }
}

TEST(JustifiedRows, WorkedExamples) {
    struct Case {
        const char* what;
        std::vector<double> aspects;
        std::vector<RowCell> cells;
    };
    const Case cases[] = {
        // Six 3:2 frames of 150 fit in 930 and a seventh does not: the six grow to 103 high and
        // share the width evenly; the seventh is the last row, at the start height.
        {"stretched row",
         std::vector<double>(7, 1.5),
         {{1, 1, 1, 10, 10, 155, 103},
          {1, 1, 2, 175, 10, 155, 103},
          {1, 1, 3, 340, 10, 155, 103},
          {1, 1, 4, 505, 10, 155, 103},
          {1, 1, 5, 670, 10, 155, 103},
          {1, 1, 6, 835, 10, 155, 103},
          {1, 2, 1, 10, 123, 150, 100}}},
        // 300 + 400 fit, the third does not; stretching two would make the row 139 high, more
        // than 125: the row takes the third as well and shrinks to 96.
        {"row that takes one more",
         {3, 4, 3, 1},
         {{1, 1, 1, 10, 10, 288, 96},
          {1, 1, 2, 308, 10, 384, 96},
          {1, 1, 3, 702, 10, 288, 96},
          {1, 2, 1, 10, 116, 100, 100}}},
        // Wider than the canvas on its own: scaled to it, a row of its own.
        {"panorama", {12, 1.5}, {{1, 1, 1, 10, 10, 980, 82}, {1, 2, 1, 10, 102, 150, 100}}},
        // Stretching the 3:2 frame alone would make it 653 high: the row takes the panorama
        // and shrinks to 72.
        {"panorama second", {1.5, 12}, {{1, 1, 1, 10, 10, 108, 72}, {1, 1, 2, 128, 10, 862, 72}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placed(justified_rows(c.aspects, {}, {100, 5, {1000, 2000}})), c.cells);
    }
}

TEST(JustifiedRows, ASheetEndsWithARowOfTheStartHeight) {
    // Room for two rows of about 100: the second full row is the sheet's last, at the start
    // height, and what does not fit at that height starts the next sheet.
    const JustifiedFrame frame{100, 5, {1000, 250}};
    const std::vector<RowCell> cells =
        placed(justified_rows(std::vector<double>(14, 1.5), {}, frame));
    ASSERT_EQ(cells.size(), 14u);
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(cells[n], (RowCell{1, 1, n + 1, 10 + 165 * n, 10, 155, 103}));
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(cells[6 + n], (RowCell{1, 2, n + 1, 10 + 160 * n, 123, 150, 100}));
    EXPECT_EQ(cells[12], (RowCell{2, 1, 1, 10, 10, 150, 100}));
    EXPECT_EQ(cells[13], (RowCell{2, 1, 2, 170, 10, 150, 100}));
    EXPECT_EQ(justified_sheet_box({cells.begin(), cells.begin() + 12}, frame),
              (CropBox{1000, 233}));
    EXPECT_EQ(justified_sheet_box({cells.begin() + 12, cells.end()}, frame), (CropBox{330, 120}));

    // A row that shrank to take one more photograph does not fit at the start height: the
    // photographs that overflow it go on.
    const std::vector<RowCell> shrunk =
        placed(justified_rows({3, 4, 3, 1}, {}, {100, 5, {1000, 150}}));
    EXPECT_EQ(shrunk[0], (RowCell{1, 1, 1, 10, 10, 300, 100}));
    EXPECT_EQ(shrunk[1], (RowCell{1, 1, 2, 320, 10, 400, 100}));
    EXPECT_EQ(shrunk[2], (RowCell{2, 1, 1, 10, 10, 300, 100}));
    EXPECT_EQ(shrunk[3], (RowCell{2, 1, 2, 320, 10, 100, 100}));
}

TEST(JustifiedRows, FoldersStartSheetsAndUnknownShapesGetNoPlace) {
    const std::vector<std::optional<RowCell>> cells =
        justified_rows({1.5, 0, 1.5, 1.5}, {false, false, true, false}, kFrame);
    EXPECT_EQ(cells[0], (RowCell{1, 1, 1, 10, 10, 150, 100}));
    EXPECT_FALSE(cells[1].has_value());
    EXPECT_EQ(cells[2], (RowCell{2, 1, 1, 10, 10, 150, 100}));
    EXPECT_EQ(cells[3], (RowCell{2, 1, 2, 170, 10, 150, 100}));
    EXPECT_TRUE(justified_rows({}, {}, kFrame).empty());
}

}  // namespace
}  // namespace mosavo
