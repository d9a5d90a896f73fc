#include "sheets/run_check.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "sheets/border_color.h"
#include "sheets/page_geometry.h"

namespace mosavo {

namespace {

// A tile needs at least one pixel line (the cell height of width 1 rounds down to 0); past this
// width one tile alone would take hundreds of MB.
constexpr std::int64_t kNarrowestPicture = 2;
constexpr std::int64_t kWidestPicture = 10000;

// Caption sizes in points: from barely legible on paper to a quarter of the page's height.
constexpr double kSmallestCaptionSize = 2;
constexpr double kLargestCaptionSize = 150;

// The page name is put together with the output folder: it must stay a name inside it.
bool is_plain_file_name(const std::string& name) {
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string known_placeholders() {
    std::string text;
    const std::vector<std::string>& fields = caption_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += i + 1 == fields.size() ? " or " : ", ";
        text += "{" + fields[i] + "}";
    }
    return text;
}

std::string shortest_number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::vector<SettingsProblem> settings_problems(const RunSettings& settings) {
    std::vector<SettingsProblem> problems;
    if (!settings.output_filename.empty() && !is_plain_file_name(settings.output_filename))
        problems.push_back(
            {Setting::output_filename,
             "Invalid output filename: use a name without \"/\" that is not \".\" or \"..\"..."});

    const std::int64_t width = settings.picture_width;
    // The first tile sits at twice the border from the page's top-left corner. Past the page's
    // shorter side it lands wholly outside; a negative border can push it out past the top-left
    // corner. A tile larger than the page is fine: it is cut at the page's edge.
    const std::int64_t border = settings.border_thickness;
    const std::int64_t largest = (std::min(canvas_width, canvas_height) - 1) / 2;
    if (border > largest) {
        problems.push_back({Setting::border_thickness,
                            "Invalid value for border size: use at most " +
                                std::to_string(largest) + ", or no picture lands on the page..."});
    } else if (width >= kNarrowestPicture && width <= kWidestPicture) {
        const auto tile_height = static_cast<std::int64_t>(std::floor(cell_height(width)));
        const std::int64_t smallest = -((tile_height - 1) / 2);
        if (border < smallest)
            problems.push_back({Setting::border_thickness,
                                "Invalid value for border size: use at least " +
                                    std::to_string(smallest) + " with a picture width of " +
                                    std::to_string(width) +
                                    ", or no picture lands on the page..."});
    }

    if (width < kNarrowestPicture)
        problems.push_back(
            {Setting::picture_width, "Invalid value for picture width: use at least " +
                                         std::to_string(kNarrowestPicture) + "..."});
    else if (width > kWidestPicture)
        problems.push_back(
            {Setting::picture_width, "Invalid value for picture width: use at most " +
                                         std::to_string(kWidestPicture) + "..."});

    if (!settings.border_color.empty() && !parse_border_color(settings.border_color))
        problems.push_back({Setting::border_color, "Invalid border color..."});

    std::string template_problem;
    parse_caption_template(settings.caption_template, template_problem);
    if (!template_problem.empty())
        problems.push_back(
            {Setting::caption_template,
             "Invalid caption: " + template_problem + "; use " + known_placeholders() + "..."});
    if (!settings.caption_color.empty() && !parse_border_color(settings.caption_color))
        problems.push_back({Setting::caption_color, "Invalid caption color..."});
    if (settings.caption_size != 0 && !(settings.caption_size >= kSmallestCaptionSize &&
                                        settings.caption_size <= kLargestCaptionSize))
        problems.push_back({Setting::caption_size,
                            "Invalid caption size: use " + shortest_number(kSmallestCaptionSize) +
                                " to " + shortest_number(kLargestCaptionSize) + " points..."});
    return problems;
}

CaptionOptions caption_options(const RunSettings& settings) {
    CaptionOptions options;
    std::string ignored;
    options.text = parse_caption_template(settings.caption_template, ignored);
    if (std::optional<Rgb> color = parse_border_color(settings.caption_color))
        options.color = *color;
    options.points = settings.caption_size;
    options.position = settings.caption_position;
    options.band = settings.caption_band;
    options.fit = settings.caption_fit;
    options.input_folder = settings.input_directory;
    return options;
}

}  // namespace mosavo
