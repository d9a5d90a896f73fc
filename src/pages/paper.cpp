/*
 * Reads paper names, custom sizes and lengths from text into inches, then builds the sheet a run
 * prints on. parse_paper and parse_length feed sheet_paper, which turns the paper to the asked
 * orientation; SheetPaper converts inches to pixels at its dpi; sheet_frame takes the canvas from
 * that and adds header and footer bands when asked.
 */
#include "pages/paper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace mosavo {

namespace {

constexpr double kMillimetresPerInch = 25.4;

struct Preset {
    const char* name;
    PaperSize upright;
};

// Presets are kept upright, width below height; metric sides are millimetres turned to inches, so
// a4 is about 8.27 by 11.69.
constexpr Preset kPresets[] = {
    {"letter", {8.5, 11}},
    {"legal", {8.5, 14}},
    {"tabloid", {11, 17}},
    {"a5", {148 / kMillimetresPerInch, 210 / kMillimetresPerInch}},
    {"a4", {210 / kMillimetresPerInch, 297 / kMillimetresPerInch}},
    {"a3", {297 / kMillimetresPerInch, 420 / kMillimetresPerInch}},
};

// A positive decimal number that takes the whole text ("8.5", "210"); strtod alone would take
// "inf", hexadecimal and exponents, which no one means for paper. More digits than a double holds
// read as the largest double: too large for any paper, and told so, but never infinite.
std::optional<double> parse_number(const std::string& text) {
    // Only digits and at most one dot pass, so signs, exponents and negatives are refused; "8."
    // and ".5" still read.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(text.begin(), text.end(), '.') > 1 || text == ".")
        return std::nullopt;
    return std::min(std::strtod(text.c_str(), nullptr), std::numeric_limits<double>::max());
}

// The inches in one unit, or nothing for an unknown unit.
std::optional<double> unit_inches(const std::string& unit) {
    if (unit == "in") return 1.0;
    if (unit == "mm") return 1 / kMillimetresPerInch;
    if (unit == "cm") return 10 / kMillimetresPerInch;
    return std::nullopt;
}

}  // namespace

std::optional<PaperSize> parse_paper(const std::string& text) {
    for (const Preset& preset : kPresets)
        if (text == preset.name) return preset.upright;
    // The last two characters must be a unit, so anything shorter cannot be a size.
    if (text.size() < 2) return std::nullopt;
    std::optional<double> unit = unit_inches(text.substr(text.size() - 2));
    std::size_t cross = text.find('x');
    if (!unit || cross == std::string::npos) return std::nullopt;
    std::optional<double> width = parse_number(text.substr(0, cross));
    // The height sits between the cross and the two-letter unit: for "210x297mm", size 9 and cross
    // 3 give substr(4, 3), "297".
    std::optional<double> height = parse_number(text.substr(cross + 1, text.size() - 3 - cross));
    // Up to 5 m a side: past that no printer goes, and the canvas would not fit in memory.
    const double longest = 5000 / kMillimetresPerInch;
    if (!width || !height || *width <= 0 || *height <= 0 || *width * *unit > longest ||
        *height * *unit > longest)
        return std::nullopt;
    return PaperSize{*width * *unit, *height * *unit};
}

std::span<const std::string_view> paper_names() {
    // Built once, in the order of kPresets, so the names always match what parse_paper accepts.
    static constexpr auto names = [] {
        std::array<std::string_view, std::size(kPresets)> all{};
        for (std::size_t n = 0; n < all.size(); ++n) all[n] = kPresets[n].name;
        return all;
    }();
    return names;
}

std::optional<double> parse_length(const std::string& text) {
    // A bare "0" needs no unit; any other length needs at least one digit and a unit.
    if (text == "0") return 0.0;
    if (text.size() < 3) return std::nullopt;
    std::optional<double> unit = unit_inches(text.substr(text.size() - 2));
    std::optional<double> number = parse_number(text.substr(0, text.size() - 2));
    if (!unit || !number) return std::nullopt;
    return *number * *unit;
}

std::int64_t SheetPaper::pixels(double inches) const {
    // Rounded to the nearest pixel: 8.5 in at 300 dpi gives 2550.
    return static_cast<std::int64_t>(std::llround(inches * static_cast<double>(dpi)));
}

CanvasSize SheetPaper::canvas() const {
    const std::int64_t margin_pixels = pixels(margin);
    // The margin comes off both sides: letter upright at 300 dpi with a 0.5 in margin gives 2250
    // by 3000.
    return {pixels(paper.width) - 2 * margin_pixels, pixels(paper.height) - 2 * margin_pixels};
}

SheetPaper sheet_paper(const std::string& paper_text, bool portrait, std::int64_t dpi,
                       const std::string& margin_text) {
    // Text that does not read falls back to upright letter and no margin.
    return sheet_paper(parse_paper(paper_text).value_or(PaperSize{8.5, 11}), portrait, dpi,
                       parse_length(margin_text).value_or(0));
}

SheetPaper sheet_paper(PaperSize paper, bool portrait, std::int64_t dpi, double margin) {
    SheetPaper sheet;
    sheet.paper = paper;
    const bool upright = sheet.paper.height > sheet.paper.width;
    // A square paper counts as not upright, but swapping equal sides changes nothing.
    if (upright != portrait) std::swap(sheet.paper.width, sheet.paper.height);
    sheet.dpi = dpi;
    sheet.margin = margin;
    return sheet;
}

SheetFrame sheet_frame(const RunSettings& settings) {
    return sheet_frame(
        sheet_paper(settings.paper, settings.portrait, settings.dpi, settings.margin),
        !settings.header.empty(), !settings.footer.empty());
}

SheetFrame sheet_frame(const SheetPaper& paper, bool header, bool footer) {
    SheetFrame frame;
    frame.paper = paper;
    frame.canvas = frame.paper.canvas();
    // Each band is dpi / 4 pixels, 75 at 300 dpi; it comes out of the tile area, not the canvas.
    if (header) frame.header_band = heading_band(paper.dpi);
    if (footer) frame.footer_band = heading_band(paper.dpi);
    return frame;
}

}  // namespace mosavo
