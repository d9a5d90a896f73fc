/*
 * Turns a run's settings into a MarksFilter, decides which filter, if any, leaves out a
 * photograph, and words that outcome for the CSV index and for the log. marks_filter_of is called
 * once per run. left_out_by is then asked for each photograph, and the kind it returns goes to
 * left_out_reason or left_out_line together with the same filter. Labels and keywords are compared
 * with both sides lower-cased by ascii_lower.
 */
#include "photographs/marks_filter.h"

#include <algorithm>

#include "core/ascii_case.h"
#include "core/translation.h"

namespace mosavo {

namespace {

// Only spaces and tabs are trimmed, so "  Red\t" gives "Red" and an all-blank text gives an empty
// string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "Red", "Red or Green", "Red, Green or Blue".
std::string label_names(const std::vector<std::string>& labels) {
    std::string names;
    for (std::size_t n = 0; n < labels.size(); ++n) {
        if (n > 0) names += n + 1 == labels.size() ? " or " : ", ";
        names += labels[n];
    }
    return names;
}

}  // namespace

MarksFilter marks_filter_of(const RunSettings& settings) {
    MarksFilter filter;
    // A negative minimum in the settings leaves the rating filter unset, so photographs are not
    // filtered by rating at all.
    if (settings.min_rating >= 0) filter.min_rating = static_cast<int>(settings.min_rating);
    std::size_t start = 0;
    // The test uses <= so that the segment after the last comma, or the whole text when there is
    // no comma, is still read. For "Red, ,Green" the segments are "Red", " " and "Green", and the
    // blank one is dropped.
    while (start <= settings.labels.size()) {
        std::size_t comma = settings.labels.find(',', start);
        if (comma == std::string::npos) comma = settings.labels.size();
        std::string name = trimmed(settings.labels.substr(start, comma - start));
        if (!name.empty()) filter.labels.push_back(name);
        start = comma + 1;
    }
    filter.keyword = trimmed(settings.keyword);
    return filter;
}

std::optional<MarksFilterKind> left_out_by(const PhotographMarks& marks,
                                           const MarksFilter& filter) {
    // An unrated photograph counts as rated 0; a rejected one is below every rating.
    const int rating = marks.rating.value_or(0);
    // A rejected photograph (-1) is left out whenever any minimum is set, even 0. For example,
    // with a minimum of 0 an unrated photograph counts as 0 and is kept, while a rejected one is
    // left out.
    if (filter.min_rating && (rating < 0 || rating < *filter.min_rating))
        return MarksFilterKind::rating;
    if (!filter.labels.empty()) {
        // marks_filter_of never stores an empty name, so with its filter a photograph without a
        // label matches nothing and is left out.
        const std::string label = ascii_lower(marks.label);
        if (std::none_of(filter.labels.begin(), filter.labels.end(),
                         [&](const std::string& name) { return ascii_lower(name) == label; }))
            return MarksFilterKind::label;
    }
    if (!filter.keyword.empty()) {
        const std::string keyword = ascii_lower(filter.keyword);
        if (std::none_of(marks.keywords.begin(), marks.keywords.end(),
                         [&](const std::string& word) { return ascii_lower(word) == keyword; }))
            return MarksFilterKind::keyword;
    }
    return std::nullopt;
}

std::string left_out_reason(MarksFilterKind kind, const PhotographMarks& marks,
                            const MarksFilter& filter) {
    switch (kind) {
        case MarksFilterKind::rating:
            // The checks run from most to least specific. An unrated photograph only reaches this
            // case when the minimum is above 0.
            if (marks.rating && *marks.rating < 0) return "rejected";
            if (!marks.rating) return "unrated";
            // The rating kind is only returned when min_rating is set, so dereferencing it here is
            // sound. With a minimum of 3 and a rating of 2, the reason is "rated below 3 stars".
            return *filter.min_rating == 1
                       ? "rated below 1 star"
                       : "rated below " + std::to_string(*filter.min_rating) + " stars";
        case MarksFilterKind::label:
            return "no label " + label_names(filter.labels);
        case MarksFilterKind::keyword:
            return "no keyword \"" + filter.keyword + "\"";
    }
    return {};
}

std::string left_out_line(MarksFilterKind kind, int count, const MarksFilter& filter) {
    switch (kind) {
        case MarksFilterKind::rating: {
            const int stars = filter.min_rating.value_or(0);
            // With a minimum of 0, only rejected photographs can fail the rating test, so the line
            // names only them.
            if (stars == 0)
                return fill_in(tr_plural("Left out %d rejected photograph.",
                                         "Left out %d rejected photographs.", count),
                               count);
            if (stars == 1)
                return fill_in(
                    tr_plural("Left out %d photograph rated below 1 star or rejected.",
                              "Left out %d photographs rated below 1 star or rejected.", count),
                    count);
            // The positional %1$d and %2$d let a translation put the count and the stars in either
            // order.
            return fill_in(
                tr_plural("Left out %1$d photograph rated below %2$d stars or rejected.",
                          "Left out %1$d photographs rated below %2$d stars or rejected.", count),
                count, stars);
        }
        case MarksFilterKind::label:
            return fill_in(tr_plural("Left out %1$d photograph without the label %2$s.",
                                     "Left out %1$d photographs without the label %2$s.", count),
                           count, label_names(filter.labels));
        case MarksFilterKind::keyword:
            return fill_in(
                tr_plural("Left out %1$d photograph without the keyword \"%2$s\".",
                          "Left out %1$d photographs without the keyword \"%2$s\".", count),
                count, filter.keyword);
    }
    return {};
}

}  // namespace mosavo
