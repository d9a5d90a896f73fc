#include "sheets/run_check.h"

#include <algorithm>
#include <cmath>

#include "sheets/border_color.h"
#include "sheets/page_geometry.h"
#include "sheets/row_columns.h"

namespace mosavo {

namespace {

// A tile needs at least one pixel line (the cell height of width 1 rounds down to 0); past this
// width one tile alone would take hundreds of MB.
constexpr std::int64_t kNarrowestPicture = 2;
constexpr std::int64_t kWidestPicture = 10000;

// The page name is put together with the output folder: it must stay a name inside it.
bool is_plain_file_name(const std::string& name) {
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

std::vector<SettingsProblem> settings_problems(const RunSettings& settings) {
    std::vector<SettingsProblem> problems;
    if (!settings.output_filename.empty() && !is_plain_file_name(settings.output_filename))
        problems.push_back(
            {Setting::output_filename,
             "Invalid output filename: use a name without \"/\" that is not \".\" or \"..\"..."});

    const std::int64_t width = run_picture_width(settings);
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

    // Which photographs, in what order, and how each fills its tile.
    if (settings.columns > 0 && !width_for_columns(settings.columns, border, canvas_width))
        problems.push_back({Setting::columns, "Invalid number of columns: no picture width puts " +
                                                  std::to_string(settings.columns) +
                                                  " photographs in each row of a page " +
                                                  std::to_string(canvas_width) +
                                                  " pixels wide with a border of " +
                                                  std::to_string(border) + " pixels..."});
    if (settings.shuffle_seed && !settings.randomize)
        problems.push_back(
            {Setting::shuffle_seed, "Invalid setting: a seed needs the random order..."});
    return problems;
}

}  // namespace mosavo
