#include "pages/justified_rows.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace mosavo {

namespace {

// Lays out the rows of one run; the sheet, the row and the height reached carry from row to row.
class RowFiller {
public:
    RowFiller(const std::vector<double>& aspects, const JustifiedFrame& frame,
              std::vector<std::optional<RowCell>>& cells)
        : aspects_(aspects),
          frame_(frame),
          gap_(2 * frame.border),
          start_(std::max<std::int64_t>(frame.start_height, 1)),
          cells_(cells),
          top_(gap_) {}

    // Takes the next photograph; rows that fill are laid out as they fill.
    void add(std::size_t photograph) {
        pending_.push_back(photograph);
        while (!pending_.empty() && overflows(pending_)) {
            std::vector<std::size_t> row(pending_.begin(), pending_.end());
            std::vector<std::size_t> rest;
            // The row as it was before the photograph that overflowed it, when stretching it to
            // the width keeps it within the bound; else with it, shrunk.
            if (row.size() > 1 && justified_height(row, row.size() - 1) <=
                                      kTallestRow * static_cast<double>(start_)) {
                rest.push_back(row.back());
                row.pop_back();
            }
            pending_.assign(rest.begin(), rest.end());
            std::vector<std::size_t> left_over = lay_full_row(row);
            pending_.insert(pending_.begin(), left_over.begin(), left_over.end());
        }
    }

    // Ends the sheet: what is pending is its last row.
    void end_sheet() {
        if (!pending_.empty()) {
            std::vector<std::size_t> row(pending_.begin(), pending_.end());
            pending_.clear();
            lay_last_row(row);
        }
        if (row_ > 1) new_sheet();
    }

private:
    std::int64_t room(std::size_t count) const {
        return frame_.canvas.width - gap_ * static_cast<std::int64_t>(count + 1);
    }
    // The sum of the first `count` photographs' aspects.
    double aspect_sum(const std::vector<std::size_t>& row, std::size_t count) const {
        double sum = 0;
        for (std::size_t k = 0; k < count; ++k) sum += aspects_[row[k]];
        return sum;
    }
    template <class Row>
    bool overflows(const Row& row) const {
        double sum = 0;
        for (std::size_t photograph : row) sum += aspects_[photograph];
        return sum * static_cast<double>(start_) > static_cast<double>(room(row.size()));
    }
    // The height at which the first `count` photographs of the row span the canvas's width.
    double justified_height(const std::vector<std::size_t>& row, std::size_t count) const {
        return static_cast<double>(room(count)) / aspect_sum(row, count);
    }
    bool next_row_fits_below(std::int64_t height) const {
        return top_ + height + gap_ + start_ + gap_ <= frame_.canvas.height;
    }

    // A full row spans the width; when no row of the start height would fit below it, it is
    // the sheet's last row instead. Gives the photographs that go on to the next sheet.
    std::vector<std::size_t> lay_full_row(const std::vector<std::size_t>& row) {
        const double exact = justified_height(row, row.size());
        const auto tallest =
            static_cast<std::int64_t>(std::floor(kTallestRow * static_cast<double>(start_)));
        const std::int64_t height =
            std::clamp<std::int64_t>(std::llround(exact), 1, std::max<std::int64_t>(tallest, 1));
        if (!next_row_fits_below(height)) {
            // As many as fit at the start height (at least one); the rest start the next sheet.
            std::size_t fitting = 1;
            while (fitting < row.size() &&
                   aspect_sum(row, fitting + 1) * static_cast<double>(start_) <=
                       static_cast<double>(room(fitting + 1)))
                ++fitting;
            lay_last_row({row.begin(), row.begin() + fitting});
            new_sheet();
            return {row.begin() + fitting, row.end()};
        }
        // Each tile ends where its share of the width ends, so the rounding never adds up.
        const double total = aspect_sum(row, row.size());
        const std::int64_t width = room(row.size());
        double reached = 0;
        std::int64_t left = gap_;
        std::int64_t ended = 0;
        for (std::size_t k = 0; k < row.size(); ++k) {
            reached += aspects_[row[k]];
            const std::int64_t end =
                k + 1 == row.size() ? width
                                    : std::llround(static_cast<double>(width) * reached / total);
            const std::int64_t tile = std::max<std::int64_t>(1, end - ended);
            place(row[k], k, left, tile, height);
            left += tile + gap_;
            ended += tile;
        }
        top_ += height + gap_;
        ++row_;
        return {};
    }

    // The start height, from the left; a photograph wider than the canvas alone is scaled to it.
    void lay_last_row(const std::vector<std::size_t>& row) {
        if (row.size() == 1 && overflows(row)) {
            const std::int64_t width = room(1);
            const auto height = std::max<std::int64_t>(
                1, std::llround(static_cast<double>(width) / aspects_[row[0]]));
            place(row[0], 0, gap_, width, height);
            top_ += height + gap_;
            ++row_;
            return;
        }
        std::int64_t left = gap_;
        const std::int64_t right = frame_.canvas.width - gap_;
        for (std::size_t k = 0; k < row.size(); ++k) {
            std::int64_t width = std::max<std::int64_t>(
                1, std::llround(static_cast<double>(start_) * aspects_[row[k]]));
            width = std::max<std::int64_t>(1, std::min(width, right - left));
            place(row[k], k, left, width, start_);
            left += width + gap_;
        }
        top_ += start_ + gap_;
        ++row_;
    }

    void place(std::size_t photograph, std::size_t column, std::int64_t left, std::int64_t width,
               std::int64_t height) {
        cells_[photograph] =
            RowCell{sheet_, row_, static_cast<int>(column) + 1, left, top_, width, height};
    }

    void new_sheet() {
        ++sheet_;
        row_ = 1;
        top_ = gap_;
    }

    const std::vector<double>& aspects_;
    const JustifiedFrame& frame_;
    const std::int64_t gap_;
    const std::int64_t start_;
    std::vector<std::optional<RowCell>>& cells_;
    std::deque<std::size_t> pending_;
    int sheet_ = 1;
    int row_ = 1;
    std::int64_t top_;
};

}  // namespace

std::vector<std::optional<RowCell>> justified_rows(const std::vector<double>& aspects,
                                                   const std::vector<bool>& starts_sheet,
                                                   const JustifiedFrame& frame) {
    std::vector<std::optional<RowCell>> cells(aspects.size());
    RowFiller filler(aspects, frame, cells);
    for (std::size_t n = 0; n < aspects.size(); ++n) {
        if (n < starts_sheet.size() && starts_sheet[n]) filler.end_sheet();
        if (aspects[n] > 0 && std::isfinite(aspects[n])) filler.add(n);
    }
    filler.end_sheet();
    return cells;
}

CropBox justified_sheet_box(const std::vector<RowCell>& cells, const JustifiedFrame& frame) {
    const std::int64_t gap = 2 * frame.border;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    for (const RowCell& cell : cells) {
        right = std::max(right, cell.left + cell.width + gap);
        bottom = std::max(bottom, cell.top + cell.height + gap);
    }
    return {std::clamp<std::int64_t>(right, 1, frame.canvas.width),
            std::clamp<std::int64_t>(bottom, 1, frame.canvas.height)};
}

}  // namespace mosavo
