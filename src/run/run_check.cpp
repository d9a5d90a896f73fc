#include "run/run_check.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "core/border_color.h"
#include "core/shown_name.h"
#include "core/translation.h"
#include "pages/page_geometry.h"
#include "pages/paper.h"
#include "pages/row_columns.h"
#include "run/run_plan.h"
#include "text/date_text.h"
#include "text/sheet_heading.h"

namespace mosavo {

namespace {

// A caption of no size of its own is drawn a tenth of the picture width high: narrower, its
// font would have no pixel.
constexpr std::int64_t kNarrowestCaptionedTile = 10;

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
        const std::string field = "{" + fields[i] + "}";
        if (i > 0 && i + 1 == fields.size()) return fill_in(tr("%1$s or %2$s"), text, field);
        if (i > 0) text += ", ";
        text += field;
    }
    return text;
}

// What a date pattern that cannot write dates is told, naming it as the log names files.
std::optional<std::string> date_format_refusal(const std::string& pattern) {
    const std::string shown = shown_name(pattern);
    switch (date_format_problem(pattern)) {
        case DateFormatProblem::none:
        case DateFormatProblem::empty:
            return std::nullopt;
        case DateFormatProblem::unfinished:
            return fill_in(tr("Invalid date format \"%1$s\": it ends inside a %2$s conversion; "
                              "write %3$s for a percent sign..."),
                           shown, "%", "%%");
        case DateFormatProblem::too_long:
            return fill_in(tr("Invalid date format \"%1$s\": it writes more than %2$s "
                              "characters; use a shorter pattern..."),
                           shown, std::to_string(kLongestDateText));
    }
    return std::nullopt;
}

std::string shortest_number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// A JPEG holds no more than this many pixels a side. A PDF page takes the sheet's JPEG as it is,
// and paper of at most 5 m a side stays within the 200 inches that PDF readers take.
constexpr std::int64_t kLargestCanvasSide = 65500;
// A run holds its canvas at 3 bytes a pixel beside the tiles it prepares ahead (up to 192 MB)
// and the photographs its workers decode; the page's JPEG, and in a PDF a copy of it, come on
// top. These many pixels keep a run on two workers within 1 GB with room to spare, even for a
// sheet of fine noise; Letter at 1200 dpi is 134.6 million.
constexpr std::int64_t kLargestCanvasPixels = 150'000'000;

// A length in the unit its text used (mm unless it says cm or in), to a tenth of a millimetre or
// a hundredth of a centimetre or an inch, rounded down so that it still fits (or up, when it is
// a least length).
std::string length_text(double inches, const std::string& like, bool up = false) {
    struct Unit {
        const char* name;
        double per_inch;
        double steps;
    };
    Unit unit{"mm", 25.4, 10};
    if (like.ends_with("in")) unit = {"in", 1, 100};
    if (like.ends_with("cm")) unit = {"cm", 2.54, 100};
    // A hair inside the step, so that a length that is a whole step does not round past it.
    const double steps = inches * unit.per_inch * unit.steps;
    const double value = (up ? std::ceil(steps - 1e-9) : std::floor(steps + 1e-9)) / unit.steps;
    return shortest_number(value) + unit.name;
}

// The picture width in pixels of a length, to the nearest pixel (halves away from zero), kept
// within what a number of pixels holds for lengths no paper has.
std::int64_t length_pixels(double inches, std::int64_t dpi) {
    return std::llround(std::min(inches * static_cast<double>(dpi), 1e12));
}

// A margin of so many pixels that the paper has none left, told with the widest that leaves
// some. The margin is compared in inches: one too large for a whole number of pixels would
// wrap round into a canvas.
std::optional<std::string> margin_problem(const RunSettings& settings, const SheetPaper& paper) {
    const std::int64_t shorter =
        std::min(paper.pixels(paper.paper.width), paper.pixels(paper.paper.height));
    const std::int64_t widest = (shorter - 1) / 2;
    if (paper.margin * static_cast<double>(paper.dpi) < static_cast<double>(widest) + 0.5)
        return std::nullopt;
    if (shorter < 1)
        return fill_in(tr("Invalid margin \"%s\": it leaves nothing of the paper to print on..."),
                       settings.margin);
    return fill_in(
        tr("Invalid margin \"%1$s\": it leaves nothing of the paper to print on; use at "
           "most %2$s..."),
        settings.margin,
        length_text(static_cast<double>(widest) / static_cast<double>(paper.dpi), settings.margin));
}

bool canvas_fits(const SheetFrame& frame) {
    const CanvasSize canvas = frame.canvas;
    return canvas.width > 0 && frame.tile_area().height > 0 &&
           frame.paper.pixels(frame.paper.paper.width) <= kLargestCanvasSide &&
           frame.paper.pixels(frame.paper.paper.height) <= kLargestCanvasSide &&
           canvas.width * canvas.height <= kLargestCanvasPixels;
}

// The highest resolution below the frame's own at which the sheet fits, if any does.
std::optional<std::int64_t> highest_fitting_dpi(const SheetFrame& frame) {
    SheetPaper paper = frame.paper;
    for (std::int64_t dpi = paper.dpi - 1; dpi >= kLowestDpi; --dpi) {
        paper.dpi = dpi;
        if (canvas_fits(sheet_frame(paper, frame.header_band > 0, frame.footer_band > 0)))
            return dpi;
    }
    return std::nullopt;
}

// A paper of the same proportions small enough to fit at the lowest resolution, in the unit of
// its text; its margin only makes the canvas smaller.
std::string smaller_paper(const RunSettings& settings, const PaperSize& paper) {
    const double in_pixels = paper.width * paper.height * kLowestDpi * kLowestDpi;
    const std::int64_t largest = kLargestCanvasPixels;
    double scale = std::sqrt(static_cast<double>(largest) / in_pixels);
    for (;; scale *= 0.999) {
        std::string width = length_text(paper.width * scale, settings.paper);
        const std::string text = width.substr(0, width.size() - 2) + "x" +
                                 length_text(paper.height * scale, settings.paper);
        const SheetPaper smaller = sheet_paper(text, true, kLowestDpi, "0");
        if (smaller.pixels(smaller.paper.width) * smaller.pixels(smaller.paper.height) <= largest)
            return text;
    }
}

// A canvas larger than the run can hold or write, told with the highest resolution at which it
// fits, or with a smaller paper when none does.
std::optional<SettingsProblem> size_problem(const RunSettings& settings, const PaperSize& paper,
                                            const SheetFrame& frame) {
    const CanvasSize canvas = frame.canvas;
    const std::string dpi = std::to_string(settings.dpi);
    const std::string millions = std::to_string(kLargestCanvasPixels / 1'000'000);
    if (canvas.width * canvas.height <= kLargestCanvasPixels) return std::nullopt;
    if (std::optional<std::int64_t> lower = highest_fitting_dpi(frame))
        return SettingsProblem{
            Setting::dpi,
            fill_in(tr("Invalid value for dpi: the sheet at %1$s dpi is more than %2$s "
                       "million pixels; use at most %3$s..."),
                    dpi, millions, std::to_string(*lower))};
    return SettingsProblem{
        Setting::paper,
        fill_in(
            tr("Invalid paper \"%1$s\": the sheet at %2$s dpi is more than %3$s million pixels, "
               "and more at any lower dpi; use at most %4$s..."),
            settings.paper, dpi, millions, smaller_paper(settings, paper))};
}

// The paper, its resolution and margin, and the header and footer, read into the plan. Gives
// the area the tiles are laid out on, or nothing when there is none to check them against.
std::optional<CanvasSize> check_paper(const RunSettings& settings,
                                      std::vector<SettingsProblem>& problems, RunPlan& plan) {
    const std::size_t before = problems.size();
    const std::optional<PaperSize> paper_size = parse_paper(settings.paper);
    if (!paper_size)
        problems.push_back({Setting::paper, fill_in(tr("Invalid paper \"%s\": use letter, legal, "
                                                       "tabloid, a5, a4, a3 or a size such as "
                                                       "210x297mm, 13x18cm or 8.5x11in..."),
                                                    settings.paper)});
    if (settings.dpi < kLowestDpi || settings.dpi > kHighestDpi)
        problems.push_back(
            {Setting::dpi, fill_in(tr("Invalid value for dpi: use %1$s to %2$s..."),
                                   std::to_string(kLowestDpi), std::to_string(kHighestDpi))});
    const std::optional<double> margin = parse_length(settings.margin);
    if (!margin)
        problems.push_back(
            {Setting::margin, fill_in(tr("Invalid margin \"%s\": use 0 or a length in "
                                         "mm, cm or in, such as 10mm, 1cm or 0.5in..."),
                                      settings.margin)});
    if (settings.quality < kLowestQuality || settings.quality > kHighestQuality)
        problems.push_back({Setting::quality, tr(kInvalidQuality)});
    for (auto [text, heading, setting, name] :
         {std::tuple{&settings.header, &plan.header, Setting::header,
                     N_("%s in the header: use {folder}, {path}, {page}, {date}, {first}, {last}, "
                        "{count}, and {{ or }} for a brace...")},
          std::tuple{&settings.footer, &plan.footer, Setting::footer,
                     N_("%s in the footer: use {folder}, {path}, {page}, {date}, {first}, {last}, "
                        "{count}, and {{ or }} for a brace...")}}) {
        if (std::optional<std::string> problem = read_heading(*text, *heading))
            problems.push_back({setting, fill_in(tr(name), *problem)});
    }
    if (problems.size() != before) return std::nullopt;

    const SheetPaper paper = sheet_paper(*paper_size, settings.portrait, settings.dpi, *margin);
    if (paper.pixels(paper.paper.width) > kLargestCanvasSide ||
        paper.pixels(paper.paper.height) > kLargestCanvasSide) {
        problems.push_back(
            {Setting::dpi,
             fill_in(tr("Invalid value for dpi: the paper at %1$s dpi is "
                        "more than %2$s pixels a side; use a lower "
                        "dpi..."),
                     std::to_string(settings.dpi), std::to_string(kLargestCanvasSide))});
        return std::nullopt;
    }
    if (std::optional<std::string> problem = margin_problem(settings, paper)) {
        problems.push_back({Setting::margin, *problem});
        return std::nullopt;
    }
    const SheetFrame frame = sheet_frame(paper, !settings.header.empty(), !settings.footer.empty());
    if (frame.canvas.width <= 0 || frame.canvas.height <= 0) {
        problems.push_back(
            {Setting::margin, fill_in(tr("Invalid margin \"%s\": it leaves nothing of "
                                         "the paper to print on..."),
                                      settings.margin)});
        return std::nullopt;
    }
    if (frame.tile_area().height <= 0) {
        problems.push_back({settings.header.empty() ? Setting::footer : Setting::header,
                            tr("The header and footer leave no room for the pictures on the "
                               "paper...")});
        return std::nullopt;
    }
    if (std::optional<SettingsProblem> problem = size_problem(settings, *paper_size, frame)) {
        problems.push_back(*problem);
        return std::nullopt;
    }
    plan.frame = frame;
    return frame.tile_area();
}

}  // namespace

std::vector<SettingsProblem> check_run_settings(const RunSettings& settings, RunPlan& plan) {
    std::vector<SettingsProblem> problems;
    if (!settings.output_filename.empty() && !is_plain_file_name(settings.output_filename))
        problems.push_back(
            {Setting::output_filename,
             tr("Invalid output filename: use a name without \"/\" that is not \".\" or "
                "\"..\"...")});

    std::vector<SettingsProblem> paper_problems;
    const std::optional<CanvasSize> area = check_paper(settings, paper_problems, plan);

    // A picture width given as a length is made into pixels at the run's resolution; refusals
    // of it speak in the unit typed.
    RunSettings sized = settings;
    const bool has_length = !settings.tile_length.empty() && settings.tile_length != "0";
    const std::optional<double> length =
        has_length ? parse_length(settings.tile_length) : std::nullopt;
    if (has_length && !length)
        problems.push_back(
            {Setting::tile_width,
             fill_in(tr("Invalid picture width \"%s\": use a length such as 42mm, 4.2cm or "
                        "1.65in..."),
                     settings.tile_length)});
    if (length) sized.tile_width = length_pixels(*length, settings.dpi);
    const bool by_length = length && settings.columns <= 0;
    const std::int64_t width = area ? run_tile_width(sized, area->width) : sized.tile_width;
    plan.tile_width = width;
    const std::string dpi_text = std::to_string(settings.dpi);
    // The least or most length that makes a number of pixels at this dpi, in the unit typed.
    auto least_length = [&](std::int64_t pixels) {
        return length_text((static_cast<double>(pixels) - 0.5) / static_cast<double>(settings.dpi),
                           settings.tile_length, true);
    };
    auto most_length = [&](std::int64_t pixels) {
        return length_text(
            (static_cast<double>(pixels) + 0.5) / static_cast<double>(settings.dpi) - 1e-9,
            settings.tile_length);
    };
    // The first tile sits at twice the border from the page's top-left corner. Past the page's
    // shorter side it lands wholly outside; a negative border can push it out past the top-left
    // corner. A tile larger than the page is fine: it is cut at the page's edge.
    const std::int64_t border = settings.border_thickness;
    const std::int64_t largest = area ? (std::min(area->width, area->height) - 1) / 2 : 0;
    if (!area) {
        // Without a canvas there is nothing to check the border against.
    } else if (border > largest) {
        problems.push_back({Setting::border_thickness,
                            fill_in(tr("Invalid value for border size: use at most %s, or no "
                                       "picture lands on the page..."),
                                    std::to_string(largest))});
    } else if (width >= kNarrowestTile && width <= kWidestTile) {
        const auto tile_height = static_cast<std::int64_t>(std::floor(cell_height(width)));
        const std::int64_t smallest = -((tile_height - 1) / 2);
        if (border < smallest)
            problems.push_back({Setting::border_thickness,
                                fill_in(tr("Invalid value for border size: use at least %1$s with "
                                           "a picture width of %2$s, or no picture lands on the "
                                           "page..."),
                                        std::to_string(smallest),
                                        by_length ? settings.tile_length : std::to_string(width))});
    }

    if (has_length && !length) {
        // Told above.
    } else if (by_length && width < kNarrowestTile)
        problems.push_back(
            {Setting::tile_width,
             fill_in(tr("Invalid picture width \"%1$s\": use at least %2$s at %3$s dpi..."),
                     settings.tile_length, least_length(kNarrowestTile), dpi_text)});
    else if (by_length && width > kWidestTile)
        problems.push_back(
            {Setting::tile_width,
             fill_in(tr("Invalid picture width \"%1$s\": use at most %2$s at %3$s dpi..."),
                     settings.tile_length, most_length(kWidestTile), dpi_text)});
    else if (by_length && settings.overlay && settings.caption_size == 0 &&
             width < kNarrowestCaptionedTile)
        problems.push_back(
            {Setting::tile_width,
             fill_in(tr("Invalid picture width \"%1$s\": use at least %2$s at %3$s dpi for a "
                        "caption..."),
                     settings.tile_length, least_length(kNarrowestCaptionedTile), dpi_text)});
    else if (width < kNarrowestTile)
        problems.push_back(
            {Setting::tile_width, fill_in(tr("Invalid value for picture width: use at least %s..."),
                                          std::to_string(kNarrowestTile))});
    else if (width > kWidestTile)
        problems.push_back(
            {Setting::tile_width, fill_in(tr("Invalid value for picture width: use at most %s..."),
                                          std::to_string(kWidestTile))});
    else if (settings.overlay && settings.caption_size == 0 && width < kNarrowestCaptionedTile)
        problems.push_back(
            {Setting::tile_width,
             fill_in(tr("Invalid value for picture width: use at least %s for a caption..."),
                     std::to_string(kNarrowestCaptionedTile))});

    // An empty colour is the default one, as the front ends put it in.
    const std::string& border_color =
        settings.border_color.empty() ? RunSettings{}.border_color : settings.border_color;
    if (std::optional<Rgb> color = parse_border_color(border_color))
        plan.border_color = *color;
    else
        problems.push_back({Setting::border_color, tr("Invalid border color...")});

    std::string template_problem;
    plan.captions.text = parse_caption_template(settings.caption_template, template_problem);
    if (!template_problem.empty())
        problems.push_back(
            {Setting::caption_template, fill_in(tr("Invalid caption: %1$s; use %2$s..."),
                                                template_problem, known_placeholders())});
    if (std::optional<Rgb> color = parse_border_color(settings.caption_color))
        plan.captions.color = *color;
    else if (!settings.caption_color.empty())
        problems.push_back({Setting::caption_color, tr("Invalid caption color...")});
    if (settings.caption_size != 0 && !(settings.caption_size >= kSmallestCaptionSize &&
                                        settings.caption_size <= kLargestCaptionSize))
        problems.push_back(
            {Setting::caption_size,
             fill_in(tr("Invalid caption size: use %1$s to %2$s points..."),
                     shortest_number(kSmallestCaptionSize), shortest_number(kLargestCaptionSize))});
    // An empty pattern, as a cleared field in the dialog leaves it, is the ISO default.
    const std::string date_pattern =
        settings.date_format.empty() ? std::string(kIsoDateFormat) : settings.date_format;
    if (std::optional<std::string> problem = date_format_refusal(date_pattern))
        problems.push_back({Setting::date_format, *problem});
    else
        plan.captions.date_format = plan.facts.dates = DateFormat(date_pattern);
    problems.insert(problems.end(), paper_problems.begin(), paper_problems.end());

    // Which photographs, in what order, and how each fills its tile.
    if (area && settings.columns > 0 && !width_for_columns(settings.columns, border, area->width))
        problems.push_back(
            {Setting::columns,
             fill_in(tr("Invalid number of columns: no picture width puts %1$s photographs in each "
                        "row of a page %2$s pixels wide with a border of %3$s pixels..."),
                     std::to_string(settings.columns), std::to_string(area->width),
                     std::to_string(border))});
    if (settings.shuffle_seed && !settings.randomize)
        problems.push_back(
            {Setting::shuffle_seed, tr("Invalid setting: a seed needs the random order...")});
    if (settings.use_tile_cache && settings.tile_cache_limit < kSmallestTileCache)
        problems.push_back(
            {Setting::tile_cache_limit,
             fill_in(tr("Invalid cache size: use at least %s, or turn the cache off..."),
                     byte_size_text(kSmallestTileCache))});
    return problems;
}

std::string refusal_hint(Setting setting) {
    switch (setting) {
        case Setting::tile_width:
            return fill_in(tr("Use a whole number from %1$s to %2$s."),
                           std::to_string(kNarrowestTile), std::to_string(kWidestTile));
        case Setting::border_thickness:
            // Its range depends on the paper and the width; their own messages give it once both
            // read.
            return fill_in(tr("Use a whole number of pixels, such as %s."),
                           std::to_string(RunSettings{}.border_thickness));
        case Setting::border_color:
        case Setting::caption_color: {
            std::string names;
            for (std::string_view name : border_color_names())
                names += (names.empty() ? "" : ", ") + std::string(name);
            return fill_in(tr("Use %s, or (R, G, B) with numbers from 0 to 255."), names);
        }
        default:
            return {};
    }
}

std::optional<std::uint64_t> parse_byte_size(std::string_view text) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        if (number > (UINT64_MAX - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    if (i == 0) return std::nullopt;
    int shift = 0;
    if (i + 1 == text.size()) {
        // K, M, G, T: 1024 to the first to fourth power.
        std::size_t unit = std::string_view("KMGT").find(static_cast<char>(text[i] & ~0x20));
        if (unit == std::string_view::npos) return std::nullopt;
        shift = 10 * static_cast<int>(unit + 1);
    } else if (i != text.size()) {
        return std::nullopt;
    }
    if (number > (UINT64_MAX >> shift)) return std::nullopt;
    return number << shift;
}

std::string byte_size_text(std::uint64_t bytes) {
    const char* units = "TGMK";
    for (int shift = 40; shift >= 10; shift -= 10, ++units) {
        std::uint64_t unit = std::uint64_t(1) << shift;
        if (bytes != 0 && bytes % unit == 0) return std::to_string(bytes / unit) + *units;
    }
    return std::to_string(bytes);
}

}  // namespace mosavo
