/*
 * Keeps, from a listing of photographs, the ones a run's filters of marks let through, and holds
 * on to the marks it read for later stages. select_by_marks reads each listed photograph's marks
 * only when run_reads_marks says the run uses them, and reports each XMP that does not read. Every
 * listed path goes into one map with its marks, whether kept or left out, while the kept paths and
 * the left-out reasons stay in listing order. marks_in_order then looks paths up in that map, in
 * whatever order a later stage gives them.
 */
#include "run/marks_stage.h"

#include <array>

#include "core/shown_name.h"
#include "core/translation.h"
#include "text/caption_fields.h"

namespace mosavo {

bool run_reads_marks(const RunPlan& plan) {
    const RunSettings& settings = plan.settings;
    return marks_filter_of(settings).filters() || settings.label_marks ||
           settings.write_csv_index || (settings.overlay && shows_marks(plan.captions.text));
}

MarkedListing select_by_marks(std::vector<std::string> listing, const RunPlan& plan,
                              ReportChannel& channel) {
    MarkedListing marked;
    // When nothing uses marks, the listing passes through whole and the map stays empty;
    // marks_in_order answers an empty map with an empty vector.
    if (!run_reads_marks(plan)) {
        marked.paths = std::move(listing);
        return marked;
    }
    start_marks_reader();
    const MarksFilter filter = marks_filter_of(plan.settings);
    // One count for each filter kind, indexed by the kind's value.
    std::array<int, 3> left_out_counts{};
    marked.paths.reserve(listing.size());
    for (std::string& path : listing) {
        MarksReading reading = read_marks(path);
        if (!reading.unreadable.empty())
            channel.write_error(fill_in(tr("Ignoring the XMP of %1$s: %2$s is invalid or cannot be "
                                           "read, so the photograph has no rating, label or "
                                           "keywords."),
                                        shown_name(file_name_of(path)),
                                        shown_name(file_name_of(reading.unreadable))));
        if (std::optional<MarksFilterKind> kind = left_out_by(reading.marks, filter)) {
            ++left_out_counts[static_cast<std::size_t>(*kind)];
            marked.left_out.emplace_back(path, left_out_reason(*kind, reading.marks, filter));
        } else {
            marked.paths.push_back(path);
        }
        marked.marks.emplace(std::move(path), std::move(reading.marks));
    }
    // A line for each kind that left out any, always in the order rating, label, keyword: counts
    // of 2, 0 and 1 write a rating line and a keyword line.
    for (MarksFilterKind kind :
         {MarksFilterKind::rating, MarksFilterKind::label, MarksFilterKind::keyword}) {
        const int count = left_out_counts[static_cast<std::size_t>(kind)];
        if (count > 0) channel.write(left_out_line(kind, count, filter));
    }
    return marked;
}

std::vector<PhotographMarks> marks_in_order(const std::vector<std::string>& paths,
                                            const MarkedListing& marked) {
    std::vector<PhotographMarks> marks;
    if (marked.marks.empty()) return marks;
    marks.reserve(paths.size());
    for (const std::string& path : paths) {
        auto found = marked.marks.find(path);
        // A path that is not in the map gets default, empty marks.
        marks.push_back(found != marked.marks.end() ? found->second : PhotographMarks{});
    }
    return marks;
}

}  // namespace mosavo
