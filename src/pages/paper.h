#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/run_settings.h"
#include "pages/page_geometry.h"

namespace mosavo {

/// A sheet of paper as it lies in the printer's output, in inches.
struct PaperSize {
    double width = 11;
    double height = 8.5;
};

/// Reads a paper name ("letter", "legal", "tabloid", "a5", "a4", "a3") or a custom size such as
/// "210x297mm", "13x18cm" or "8.5x11in"; the size comes back with its sides as written (presets
/// upright). Nothing when the text is neither.
std::optional<PaperSize> parse_paper(const std::string& text);

/// The names of the papers that parse_paper knows, in the order above.
std::span<const std::string_view> paper_names();

/// Reads a length such as "10mm", "1cm", "0.5in" or "0", in inches. Nothing when it is no length
/// or negative.
std::optional<double> parse_length(const std::string& text);

/// The lowest and highest resolution a sheet may have, in dots per inch.
inline constexpr std::int64_t kLowestDpi = 72;
inline constexpr std::int64_t kHighestDpi = 1200;

/// Where a run's sheets go on the paper: the paper turned as asked, the margin all round, and
/// the canvas the tiles are laid out on, in pixels at the run's resolution.
struct SheetPaper {
    PaperSize paper;
    double margin = 0;
    std::int64_t dpi = 300;

    /// Pixels of a length in inches at this resolution, to the nearest pixel.
    std::int64_t pixels(double inches) const;
    /// The paper less the margins, in pixels; a side can be zero or less when the margins eat it.
    CanvasSize canvas() const;
};

/// The sheet paper of valid settings: `paper_text` and `margin_text` must read (plan_run
/// checks them first).
SheetPaper sheet_paper(const std::string& paper_text, bool portrait, std::int64_t dpi,
                       const std::string& margin_text);
/// The sheet paper of a paper size and margin (in inches) already read.
SheetPaper sheet_paper(PaperSize paper, bool portrait, std::int64_t dpi, double margin);

/// Height in pixels of a header or footer line at a resolution: 12-point text with room around it.
inline std::int64_t heading_band(std::int64_t dpi) {
    return dpi / 4;
}
/// Size in pixels of a header or footer's text at a resolution: 12 points.
inline std::int64_t heading_font_size(std::int64_t dpi) {
    return dpi / 6;
}

/// The parts of a run's canvas: a header band on top, a footer band at the bottom, the tiles
/// between them.
struct SheetFrame {
    SheetPaper paper;
    CanvasSize canvas;
    std::int64_t header_band = 0;
    std::int64_t footer_band = 0;

    /// What the tiles are laid out on: the canvas less the header and footer.
    CanvasSize tile_area() const {
        return {canvas.width, canvas.height - header_band - footer_band};
    }
};

/// The frame of valid settings (plan_run checks them first).
SheetFrame sheet_frame(const RunSettings& settings);
/// The frame of a sheet paper, with the band of a header and of a footer when asked for.
SheetFrame sheet_frame(const SheetPaper& paper, bool header, bool footer);

}  // namespace mosavo
