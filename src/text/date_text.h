#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "photographs/photograph_metadata.h"

namespace mosavo {

/// The pattern dates are written in unless the user gives another: ISO 8601, "2026-05-12".
inline constexpr const char* kIsoDateFormat = "%Y-%m-%d";

/// The longest text, in bytes, that a date pattern may write.
inline constexpr std::size_t kLongestDateText = 64;

/// What keeps a pattern from writing dates.
enum class DateFormatProblem {
    none,
    empty,
    /// It stops after a "%" (or its flags, width or modifier) without saying what to write.
    unfinished,
    /// It writes more than kLongestDateText bytes for some day.
    too_long,
};

/// How the captions and headings write a day: an strftime pattern, read once for a run, with the
/// names of months and weekdays from the user's locale (LC_TIME, else LANG). Copies share
/// nothing that changes, so each thread may hold its own.
class DateFormat {
public:
    /// ISO 8601 dates.
    DateFormat();
    /// Dates in `pattern`, which should have no date_format_problem.
    explicit DateFormat(std::string pattern);

    /// The day (and, where the pattern asks, the time) of `time` as the pattern writes it, with
    /// control characters escaped as names are; empty when it would be longer than
    /// kLongestDateText bytes.
    std::string format(const CaptureTime& time) const;

    /// The strftime pattern as given.
    const std::string& pattern() const { return pattern_; }

private:
    friend DateFormatProblem date_format_problem(std::string_view pattern);
    std::string pattern_;
    struct Locale;
    std::shared_ptr<const Locale> locale_;
};

/// Whether `pattern` can write dates, and if not, why.
DateFormatProblem date_format_problem(std::string_view pattern);

}  // namespace mosavo
