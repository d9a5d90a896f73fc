#include "sheets/run_check.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "sheets/border_color.h"
#include "sheets/page_geometry.h"
#include "sheets/paper.h"
#include "sheets/sheet_heading.h"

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

// A JPEG holds no more than this many pixels a side.
constexpr std::int64_t kLargestCanvasSide = 65500;

// The paper, its resolution and margin, and the header and footer. Gives the area the tiles are
// laid out on, or nothing when there is none to check them against.
std::optional<CanvasSize> check_paper(const RunSettings& settings,
                                      std::vector<SettingsProblem>& problems) {
    const std::size_t before = problems.size();
    if (!parse_paper(settings.paper))
        problems.push_back({Setting::paper, "Invalid paper \"" + settings.paper +
                                                "\": use letter, legal, tabloid, a5, a4, a3 or a "
                                                "size such as 210x297mm or 8.5x11in..."});
    if (settings.dpi < kLowestDpi || settings.dpi > kHighestDpi)
        problems.push_back({Setting::dpi, "Invalid value for dpi: use " +
                                              std::to_string(kLowestDpi) + " to " +
                                              std::to_string(kHighestDpi) + "..."});
    if (!parse_length(settings.margin))
        problems.push_back({Setting::margin, "Invalid margin \"" + settings.margin +
                                                 "\": use 0 or a length in mm or in, such as "
                                                 "10mm or 0.5in..."});
    for (auto [text, setting, name] : {std::tuple{&settings.header, Setting::header, "header"},
                                       std::tuple{&settings.footer, Setting::footer, "footer"}}) {
        if (std::optional<std::string> problem = heading_problem(*text))
            problems.push_back(
                {setting, *problem + " in the " + name +
                              ": use {folder}, {path}, {page}, {date}, {first}, {last}, {count}, "
                              "and {{ or }} for a brace..."});
    }
    if (problems.size() != before) return std::nullopt;

    const SheetFrame frame = sheet_frame(settings);
    if (frame.paper.pixels(frame.paper.paper.width) > kLargestCanvasSide ||
        frame.paper.pixels(frame.paper.paper.height) > kLargestCanvasSide) {
        problems.push_back({Setting::dpi, "Invalid value for dpi: the paper at " +
                                              std::to_string(settings.dpi) + " dpi is more than " +
                                              std::to_string(kLargestCanvasSide) +
                                              " pixels a side; use a lower dpi..."});
        return std::nullopt;
    }
    if (frame.canvas.width <= 0 || frame.canvas.height <= 0) {
        problems.push_back({Setting::margin, "Invalid margin \"" + settings.margin +
                                                 "\": it leaves nothing of the paper to print "
                                                 "on..."});
        return std::nullopt;
    }
    if (frame.tile_area().height <= 0) {
        problems.push_back({settings.header.empty() ? Setting::footer : Setting::header,
                            "The header and footer leave no room for the pictures on the "
                            "paper..."});
        return std::nullopt;
    }
    return frame.tile_area();
}

}  // namespace

std::vector<SettingsProblem> settings_problems(const RunSettings& settings) {
    std::vector<SettingsProblem> problems;
    if (!settings.output_filename.empty() && !is_plain_file_name(settings.output_filename))
        problems.push_back(
            {Setting::output_filename,
             "Invalid output filename: use a name without \"/\" that is not \".\" or \"..\"..."});

    std::vector<SettingsProblem> paper_problems;
    const std::optional<CanvasSize> area = check_paper(settings, paper_problems);

    const std::int64_t width = settings.picture_width;
    // The first tile sits at twice the border from the page's top-left corner. Past the page's
    // shorter side it lands wholly outside; a negative border can push it out past the top-left
    // corner. A tile larger than the page is fine: it is cut at the page's edge.
    const std::int64_t border = settings.border_thickness;
    const std::int64_t largest = area ? (std::min(area->width, area->height) - 1) / 2 : 0;
    if (!area) {
        // Without a canvas there is nothing to check the border against.
    } else if (border > largest) {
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
    problems.insert(problems.end(), paper_problems.begin(), paper_problems.end());
    return problems;
}

}  // namespace mosavo
