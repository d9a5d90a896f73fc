#include "run/run_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mosavo {

namespace {

// Halves go away from zero, as people round by hand (std::round does exactly that).
double round_to(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string printf_string(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// "1 photograph of another format", "3 photographs of other formats".
std::string photographs(int count, const char* where_one, const char* where_more) {
    if (count == 1) return "1 photograph" + std::string(where_one);
    return std::to_string(count) + " photographs" + where_more;
}

}  // namespace

std::string format_ratio(Proportions proportions) {
    // Rounded on the exact fraction: in floating point 41 / 40 is a hair below 1.025.
    const std::int64_t width = proportions.width, height = proportions.height;
    const std::int64_t hundredths = (200 * width + height) / (2 * height);
    std::string text = std::to_string(hundredths / 100) + '.';
    text += static_cast<char>('0' + hundredths % 100 / 10);
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
    return text;
}

std::string format_duration(double seconds) {
    double whole = std::round(std::max(seconds, 0.0));
    if (whole < 120) return printf_string("%.0f", whole) + " seconds";
    return printf_string("%.0f", std::floor(whole / 60)) + " minutes";
}

std::string format_average(double seconds, int pictures) {
    if (pictures <= 0) return "0.0";
    return printf_string("%.1f", round_to(std::max(seconds, 0.0) / pictures, 1));
}

std::string finish_message(int pages, int pictures, double seconds) {
    return "Done! Created " + std::to_string(pages) + " pages from " + std::to_string(pictures) +
           " images in " + format_duration(seconds) + ", averaging " +
           format_average(seconds, pictures) + " seconds per picture.   ";
}

std::string page_lost_line(int page, int tiles_on_page, int photographs_after) {
    std::string line = "Stopped: page " + std::to_string(page) + " could not be written, so its " +
                       std::to_string(tiles_on_page) + " photographs";
    if (photographs_after > 0)
        line += " and the " + std::to_string(photographs_after) + " after them";
    return line + " are on no page.";
}

std::string stopped_message(int pages, int pictures, int lost_page) {
    return "Stopped! Created " + std::to_string(pages) + " pages from " + std::to_string(pictures) +
           " images: page " + std::to_string(lost_page) + " could not be written.   ";
}

std::string missed_photographs_hint(const MissedPhotographs& missed, const std::string& subdirs,
                                    const std::string& all_formats) {
    std::string hint;
    if (missed.in_subfolders > 0)
        hint = subdirs + " would find " +
               photographs(missed.in_subfolders, " in a subfolder", " in subfolders");
    if (missed.of_other_formats > 0) {
        std::string other =
            photographs(missed.of_other_formats, " of another format", " of other formats");
        hint +=
            hint.empty() ? all_formats + " would find " + other : ", " + all_formats + " " + other;
    }
    if (hint.empty() && missed.with_both > 0)
        hint = subdirs + " with " + all_formats + " would find " +
               photographs(missed.with_both, " of another format in a subfolder",
                           " of other formats in subfolders");
    return hint.empty() ? hint : "Hint: " + hint + ".";
}

}  // namespace mosavo
