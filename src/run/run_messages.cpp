/*
 * Turns run results into the texts a user reads: aspect ratios, elapsed times, per-picture
 * averages, the finish and stop messages, and the hint about photographs that other settings would
 * find. Every sentence goes through tr or tr_plural and is filled by position with fill_in, so
 * translators may reorder the values. The number helpers round by hand or on integers before
 * printing, so the printed digits do not depend on how printf rounds a binary fraction.
 */
#include "run/run_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/translation.h"

namespace mosavo {

namespace {

// Halves go away from zero, as people round by hand (std::round does exactly that).
double round_to(double value, int decimals) {
    // Example: round_to(0.25, 1) scales to 2.5, rounds to 3 and gives 0.3, where printing 0.25
    // straight with "%.1f" could give "0.2".
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The 64-byte buffer holds any value these formats are given here; snprintf cuts a longer text
// short rather than writing past it.
std::string printf_string(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string format_ratio(Proportions proportions) {
    // Rounded on the exact fraction: in floating point 41 / 40 is a hair below 1.025.
    const std::int64_t width = proportions.width, height = proportions.height;
    // Integer form of floor(100 * width / height + 0.5), so height must be positive. Example:
    // 41:40 gives (8200 + 40) / 80 = 103, printed "1.03"; 16:9 gives 3209 / 18 = 178, "1.78"; 1:1
    // gives 100, "1.0".
    const std::int64_t hundredths = (200 * width + height) / (2 * height);
    std::string text = std::to_string(hundredths / 100) + '.';
    text += static_cast<char>('0' + hundredths % 100 / 10);
    // The tenths digit is always written and the hundredths digit only when it is not zero, so 120
    // gives "1.2".
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
    return text;
}

std::string format_duration(double seconds) {
    // Negative times count as zero, and rounding comes before the choice of unit: 119.6 rounds to
    // 120 and shows as minutes.
    double whole = std::round(std::max(seconds, 0.0));
    if (whole < 120)
        return fill_in(tr_plural("%s seconds", "%s seconds", static_cast<unsigned long>(whole)),
                       printf_string("%.0f", whole));
    // Minutes are cut down, not rounded: 179 seconds give 2 minutes.
    const double minutes = std::floor(whole / 60);
    return fill_in(tr_plural("%s minutes", "%s minutes", static_cast<unsigned long>(minutes)),
                   printf_string("%.0f", minutes));
}

std::string format_average(double seconds, int pictures) {
    // No pictures gives "0.0" rather than a division by zero.
    if (pictures <= 0) return "0.0";
    // Example: 10 seconds over 3 pictures is 3.333, rounded to 3.3 and printed "3.3".
    return printf_string("%.1f", round_to(std::max(seconds, 0.0) / pictures, 1));
}

// The plural form is chosen by the number of pages; the other three values only fill the text.
std::string finish_message(int pages, int pictures, double seconds) {
    // TRANSLATORS: %3$s is a time such as "12 seconds"; keep the three spaces at the end.
    return fill_in(tr_plural("Done! Created %1$d pages from %2$d images in %3$s, averaging %4$s "
                             "seconds per picture.   ",
                             "Done! Created %1$d pages from %2$d images in %3$s, averaging %4$s "
                             "seconds per picture.   ",
                             static_cast<unsigned long>(pages)),
                   pages, pictures, format_duration(seconds), format_average(seconds, pictures));
}

// The plural form follows the photographs of the lost page; the second sentence leaves out the
// count after it when nothing followed.
std::string page_lost_line(int page, int tiles_on_page, int photographs_after) {
    const auto count = static_cast<unsigned long>(tiles_on_page);
    if (photographs_after > 0)
        return fill_in(tr_plural("Stopped: page %1$d could not be written, so its %2$d photographs "
                                 "and the %3$d after them are on no page.",
                                 "Stopped: page %1$d could not be written, so its %2$d photographs "
                                 "and the %3$d after them are on no page.",
                                 count),
                       page, tiles_on_page, photographs_after);
    return fill_in(tr_plural("Stopped: page %1$d could not be written, so its %2$d photographs are "
                             "on no page.",
                             "Stopped: page %1$d could not be written, so its %2$d photographs are "
                             "on no page.",
                             count),
                   page, tiles_on_page);
}

std::string stopped_message(int pages, int pictures, int lost_page) {
    // TRANSLATORS: keep the three spaces at the end.
    return fill_in(tr_plural("Stopped! Created %1$d pages from %2$d images: page %3$d could not be "
                             "written.   ",
                             "Stopped! Created %1$d pages from %2$d images: page %3$d could not be "
                             "written.   ",
                             static_cast<unsigned long>(pages)),
                   pages, pictures, lost_page);
}

std::string missed_photographs_hint(const MissedPhotographs& missed, const std::string& subdirs,
                                    const std::string& all_formats) {
    // TRANSLATORS: %1$s is a setting that is off, such as "--subdirs".
    std::string hint;
    // Both counts are -1 when their setting is already on, so the tests against zero leave out
    // settings that are on as well as those that find nothing.
    if (missed.in_subfolders > 0)
        hint = fill_in(tr_plural("%1$s would find %2$d photograph in a subfolder",
                                 "%1$s would find %2$d photographs in subfolders",
                                 static_cast<unsigned long>(missed.in_subfolders)),
                       subdirs, missed.in_subfolders);
    if (missed.of_other_formats > 0) {
        const auto count = static_cast<unsigned long>(missed.of_other_formats);
        if (hint.empty()) {
            hint = fill_in(tr_plural("%1$s would find %2$d photograph of another format",
                                     "%1$s would find %2$d photographs of other formats", count),
                           all_formats, missed.of_other_formats);
        } else {
            // TRANSLATORS: the second half of a hint after "--subdirs would find 3 photographs
            // in subfolders, ": %1$s is a setting such as "--formats all".
            std::string other = fill_in(tr_plural("%1$s %2$d photograph of another format",
                                                  "%1$s %2$d photographs of other formats", count),
                                        all_formats, missed.of_other_formats);
            // With both halves the result reads like "--subdirs would find 3 photographs in
            // subfolders, --formats all 2 photographs of other formats".
            hint = fill_in(tr("%1$s, %2$s"), hint, other);
        }
    }
    // The count with both settings is used only when neither setting alone gave a hint.
    if (hint.empty() && missed.with_both > 0)
        hint = fill_in(tr_plural("%1$s with %2$s would find %3$d photograph of another format in a "
                                 "subfolder",
                                 "%1$s with %2$s would find %3$d photographs of other formats in "
                                 "subfolders",
                                 static_cast<unsigned long>(missed.with_both)),
                       subdirs, all_formats, missed.with_both);
    // The "Hint: …." frame is added only around a hint, so no setting finding anything gives an
    // empty text.
    return hint.empty() ? hint : fill_in(tr("Hint: %s."), hint);
}

}  // namespace mosavo
