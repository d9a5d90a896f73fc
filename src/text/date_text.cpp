#include "text/date_text.h"

#include <locale.h>

#include <array>
#include <ctime>
#include <optional>

#include "core/shown_name.h"

namespace mosavo {

// The user's locale for dates alone: the program's own stays "C" for everything else. Only
// read once made, so copies of a format on other threads may share it.
struct DateFormat::Locale {
    locale_t handle;
    Locale() {
        handle = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (!handle) handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }
    ~Locale() {
        if (handle) freelocale(handle);
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
};

namespace {

// The time with the weekday and the day of the year that %a, %A, %j and %U need, which only a
// calendar can tell.
std::tm calendar_time(const CaptureTime& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    std::tm normal = parts;
    if (timegm(&normal) != static_cast<std::time_t>(-1)) {
        parts.tm_wday = normal.tm_wday;
        parts.tm_yday = normal.tm_yday;
    }
    return parts;
}

// The pattern's text, or nothing when it does not fit in kLongestDateText bytes. strftime
// gives 0 both for an empty text and for one too long, so a character goes first.
std::optional<std::string> formatted(const CaptureTime& time, const std::string& pattern,
                                     locale_t locale) {
    const std::tm parts = calendar_time(time);
    std::array<char, kLongestDateText + 2> text{};
    const std::string marked = "x" + pattern;
    const std::size_t length = strftime_l(text.data(), text.size(), marked.c_str(), &parts, locale);
    if (length == 0) return std::nullopt;
    return std::string(text.data() + 1, length - 1);
}

// Whether the pattern stops inside a conversion: after a "%", its flags, width or modifier.
bool ends_inside_conversion(std::string_view pattern) {
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i++] != '%') continue;
        while (i < pattern.size() &&
               std::string_view("_-0^#").find(pattern[i]) != std::string_view::npos)
            ++i;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') ++i;
        if (i < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O')) ++i;
        if (i == pattern.size()) return true;
        ++i;
    }
    return false;
}

}  // namespace

DateFormat::DateFormat() : DateFormat(kIsoDateFormat) {}

DateFormat::DateFormat(std::string pattern)
    : pattern_(std::move(pattern)), locale_(std::make_shared<const Locale>()) {}

std::string DateFormat::format(const CaptureTime& time) const {
    return shown_name(formatted(time, pattern_, locale_->handle).value_or(std::string()));
}

DateFormatProblem date_format_problem(std::string_view pattern) {
    if (pattern.empty()) return DateFormatProblem::empty;
    if (ends_inside_conversion(pattern)) return DateFormatProblem::unfinished;
    // Every month and every weekday, at the last second of a day: their names differ in length.
    const std::string text(pattern);
    const DateFormat::Locale locale;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 7; ++day)
            if (!formatted({2026, month, day, 23, 59, 59}, text, locale.handle))
                return DateFormatProblem::too_long;
    return DateFormatProblem::none;
}

}  // namespace mosavo
