#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/run_settings.h"
#include "photographs/photograph_marks.h"

namespace mosavo {

/// The filters of a run that choose photographs by their marks.
enum class MarksFilterKind { rating, label, keyword };

/// Which photographs a run keeps by their marks; keeps every one when it filters nothing.
struct MarksFilter {
    /// Photographs rated below it, unrated ones and rejected ones are left out.
    std::optional<int> min_rating;
    /// A photograph needs one of these labels (any case); none asked when empty.
    std::vector<std::string> labels;
    /// A photograph needs this keyword, whole, in any case; none asked when empty.
    std::string keyword;

    /// Whether any filter is set.
    bool filters() const { return min_rating || !labels.empty() || !keyword.empty(); }
};

/// The filters `settings` ask for: --label's names split at commas, blanks around them trimmed.
MarksFilter marks_filter_of(const RunSettings& settings);

/// The first filter, in the order rating, label, keyword, that leaves out a photograph with
/// these marks; nothing when it is kept.
std::optional<MarksFilterKind> left_out_by(const PhotographMarks& marks, const MarksFilter& filter);

/// Why one photograph was left out, for the CSV index: "rejected", "rated below 3 stars", "no
/// label Red or Green", "no keyword \"beach\"".
std::string left_out_reason(MarksFilterKind kind, const PhotographMarks& marks,
                            const MarksFilter& filter);

/// The log line of how many photographs a filter left out (count above 0).
std::string left_out_line(MarksFilterKind kind, int count, const MarksFilter& filter);

}  // namespace mosavo
