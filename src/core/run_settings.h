#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mosavo {

/// Where a caption goes on its tile: along the bottom or the top edge, centred or from the left.
enum class CaptionPosition { bottom, bottom_left, top, top_left };

/// What becomes of a caption line wider than its tile: cut off at the tile's edges, drawn
/// smaller (down to a readable size, then cut), or shortened in the middle with "…".
enum class CaptionFit { cut, shrink, ellipsis };

/// The caption's font files in order of preference: a bold face, then a regular one. An empty
/// path, or one that cannot be loaded, counts as missing.
struct CaptionFonts {
    std::string bold;
    std::string regular;
};

/// Which files hold the sheets: a JPEG per sheet, one PDF of them all, or both.
enum class SheetFormat { jpeg, pdf, both };
/// The order photographs are placed in: byte order of their names, names with runs of digits
/// compared as numbers, or capture time.
enum class PhotographOrder { name, natural, date };
/// Which files are photographs: names marked like JPEGs, or every format the program reads.
enum class PhotographFormats { jpeg, all };
/// How a photograph fills its tile: resized to it whatever its proportions, shown whole inside
/// it, or cropped about its centre to fill it.
enum class TileFit { stretch, whole, fill };
/// How the tiles of a sheet are laid out: a grid of equal tiles, or rows of photographs in their
/// own proportions, each row as wide as the canvas.
enum class SheetLayout { grid, justified };

/// The settings of one run, copied when it starts; later changes to the form do not reach it.
/// A RunSettings made without arguments holds every default: the front ends and the settings
/// store take theirs from it.
struct RunSettings {
    std::string input_directory;
    std::string output_directory;
    std::int64_t tile_width = 250;
    std::int64_t border_thickness = 5;
    std::string border_color = "red";
    std::string output_filename = "mosavo";
    bool randomize = false;
    bool overlay = false;
    bool subdirs = false;
    bool include_odd_proportions = false;
    bool write_document_maps = true;

    // Captions (drawn when overlay is on): what they say and how they look.
    /// The template of placeholders (see TextTemplate and caption_fields()).
    std::string caption_template = "{caption}";
    /// In the border's colour forms.
    std::string caption_color = "red";
    /// The font size in points; 0 for a tenth of the picture width in pixels.
    double caption_size = 0;
    CaptionPosition caption_position = CaptionPosition::bottom;
    bool caption_band = false;
    CaptionFit caption_fit = CaptionFit::cut;
    /// The strftime pattern of the dates in captions and headings: ISO 8601 ("2026-05-12").
    std::string date_format = "%Y-%m-%d";

    // Paper and print output. The defaults make today's sheets: a JPEG per sheet of US Letter
    // in landscape at 300 dpi, without header, footer or index.
    /// A paper name (letter, legal, tabloid, a5, a4, a3) or a size such as "210x297mm" or
    /// "13x18cm".
    std::string paper = "letter";
    bool portrait = false;
    /// Dots per inch of the sheets.
    std::int64_t dpi = 300;
    /// The margin on every side of the paper: "0", or a length in mm, cm or in ("10mm", "0.5in").
    std::string margin = "0";
    SheetFormat sheet_format = SheetFormat::jpeg;
    /// Writes {name}.csv: one row for every listed photograph.
    bool write_csv_index = false;
    /// The JPEG quality of the sheets, 1 to 100.
    std::int64_t quality = 95;
    /// Lines drawn above and below the tiles of every sheet; empty for none. Placeholders such
    /// as {page} are filled in per sheet.
    std::string header;
    std::string footer;

    // Which photographs, in what order, and how each fills its tile.
    PhotographOrder order = PhotographOrder::name;
    /// Turns the order round, whichever it is.
    bool reverse_order = false;
    /// The seed of the shuffle when randomizing; without one the run draws one and logs it.
    std::optional<std::uint64_t> shuffle_seed;
    /// Each folder starts a new page (with subdirs).
    bool per_folder = false;
    PhotographFormats formats = PhotographFormats::jpeg;
    /// Keeps both a camera raw file and the JPEG of the same name beside it.
    bool keep_pairs = false;
    TileFit fit = TileFit::stretch;
    /// Photographs in each row; when above 0 it sets the picture width. 0: the width as set.
    std::int64_t columns = 0;
    /// Equal tiles in a grid, or justified rows of photographs upright in their own proportions.
    SheetLayout layout = SheetLayout::grid;
    /// The picture width as a length ("42mm", "4.2cm", "1.65in"),
    /// made into the nearest whole number of pixels at the run's dpi, so that a tile prints
    /// that wide at any resolution. When set it wins over tile_width; empty or "0" for
    /// tile_width's pixels. The columns, when set, win over both.
    std::string tile_length;
    /// Leaves out photographs rated below it and rejected ones; -1 for none left out.
    std::int64_t min_rating = -1;
    /// Colour label names, separated by commas: photographs without one of them are left out.
    /// Empty for no such filter.
    std::string labels;
    /// A keyword: photographs without it are left out. Empty for no such filter.
    std::string keyword;
    /// Draws the colour of each labelled photograph as a bar along its tile's bottom edge.
    bool label_marks = false;

    // The tile cache: photographs decoded by earlier runs, kept on disk (see TileCache).
    /// Takes decoded photographs from the cache and keeps new ones there.
    bool use_tile_cache = true;
    /// The most the cache may hold, in bytes: 1 GB (1024³ bytes).
    std::uint64_t tile_cache_limit = std::uint64_t(1) << 30;
};

/// What a run takes from its surroundings, as values so that tests can replace each one.
struct RunEnvironment {
    /// Waits the given number of seconds (the run's fixed pauses).
    std::function<void(double seconds)> pause;
    /// Wall-clock time in fractional seconds.
    std::function<double()> clock;
    /// Reorders the picture list when the run shuffles, the same way for the same seed.
    std::function<void(std::vector<std::string>&, std::uint64_t seed)> shuffle;
    /// Draws a seed for a shuffle that was given none.
    std::function<std::uint64_t()> draw_seed;
    /// Opens a written page with the desktop's default application without waiting for it;
    /// gives the failure's text, or an empty text when the viewer was started.
    std::function<std::string(const std::string& path)> open_file;
    /// Fonts for file-name captions.
    CaptionFonts caption_fonts;
    /// Threads that prepare tiles ahead of the run; 0 means one per core.
    int jobs = 0;
    /// The tile cache's folder; empty for none.
    std::string cache_folder;
    /// Ends a run that finds no photographs before it writes anything; otherwise the run
    /// writes its empty page.
    bool stops_without_photographs = false;
    /// How the hint after finding no photographs names the settings that would find some.
    std::string subdirs_setting = "\"Include subdirectories\"";
    std::string all_formats_setting = "\"Every format\"";
};

}  // namespace mosavo
