#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/report_channel.h"
#include "photographs/marks_filter.h"
#include "photographs/photograph_marks.h"
#include "run/run_plan.h"

namespace mosavo {

/// Whether a run with this plan reads the photographers' marks: for a filter, a caption that
/// shows them, the label bars or the CSV index. Any other run opens no XMP at all.
bool run_reads_marks(const RunPlan& plan);

/// The listing after the filters of marks, with the marks of what it keeps.
struct MarkedListing {
    /// The photographs kept, in listing order.
    std::vector<std::string> paths;
    /// The marks of every listed photograph by its path; empty when the run reads none.
    std::unordered_map<std::string, PhotographMarks> marks;
    /// The photographs the filters left out, in listing order, each with the reason.
    std::vector<std::pair<std::string, std::string>> left_out;
};

/// Reads the marks of the listed photographs when the run needs them, says once per photograph
/// when its XMP does not read (its marks are then empty), and leaves out what the filters do
/// not keep, with a line for each filter that left out any.
MarkedListing select_by_marks(std::vector<std::string> listing, const RunPlan& plan,
                              ReportChannel& channel);

/// The marks of each path, in their order, from those read; empty when none were.
std::vector<PhotographMarks> marks_in_order(const std::vector<std::string>& paths,
                                            const MarkedListing& marked);

}  // namespace mosavo
