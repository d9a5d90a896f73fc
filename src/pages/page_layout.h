#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/raster.h"
#include "core/report_channel.h"
#include "core/run_settings.h"
#include "pages/justified_rows.h"
#include "pages/page_geometry.h"
#include "pages/paper.h"
#include "pages/sheet_index.h"
#include "pages/sheet_pdf.h"
#include "photographs/photograph_metadata.h"
#include "text/caption.h"
#include "text/sheet_heading.h"
#include "text/sheet_lettering.h"

namespace mosavo {

/// The path of a run's PDF: "NAME.pdf" in the output folder.
std::string sheet_pdf_path(const std::string& output_directory, const std::string& output_filename);

/// What the page layout takes from its run.
struct PageOptions {
    std::int64_t tile_width = 250;
    double cell_height = 0;
    std::int64_t border = 5;
    Rgb color;
    /// A grid of equal tiles, or justified rows whose places the run gives with each tile.
    SheetLayout layout = SheetLayout::grid;
    std::string output_directory;
    std::string output_filename;
    bool write_document_maps = true;
    /// Opens a written page with the desktop's default application; gives the failure's text.
    std::function<std::string(const std::string& path)> open_file;

    // Paper and print output; the defaults give today's pages.
    /// The paper, the canvas and the bands of the header and footer.
    SheetFrame frame;
    SheetFormat sheet_format = SheetFormat::jpeg;
    /// The JPEG quality of the pages, 1 to 100.
    std::int64_t quality = 95;
    /// Header and footer with their placeholders, read; drawn only where the frame has their band.
    HeadingText header;
    HeadingText footer;
    /// What every sheet's header and footer can say: folder, path and date of the run.
    SheetFacts facts;
    /// Fonts of the header and footer.
    CaptionFonts fonts;
    /// The input folder as the listing names it, from which the PDF's index names folders.
    std::string input_folder;
    /// The PDF's title and author fields.
    std::string pdf_title;
    std::string pdf_author;
};

/// A page that could not be written. The run cannot go on: the next page would take its number
/// and so its name, holding other photographs.
class PageNotWritten : public std::runtime_error {
public:
    PageNotWritten(int page, int tiles, const std::string& text)
        : std::runtime_error(text), page_(page), tiles_(tiles) {}
    /// The number of the page that is missing.
    int page() const { return page_; }
    /// How many tiles it held; they are on no page.
    int tiles() const { return tiles_; }

private:
    int page_;
    int tiles_;
};

/// Lays the tiles of one run out in rows on page canvases and writes every page, cropped to what
/// its tiles use, as a JPEG with its document map.
class PageLayout {
public:
    /// Makes the first canvas and shows "Starting page 1".
    PageLayout(PageOptions options, ReportChannel& reporter);

    /// Pastes the tile at the next place, shows it, notes it in the document map, and wraps the
    /// row and writes the page when they are full. Throws PageNotWritten when the page cannot be
    /// written.
    /// Gives where the tile went. With `label_mark`, a bar of that colour runs along the tile's
    /// left edge on the page.
    SheetPlace place_tile(const Raster& tile, const std::string& path,
                          const PhotographMetadata& metadata = {},
                          std::optional<Rgb> label_mark = std::nullopt);

    /// Where the next tile will go, as place_tile() (or, given its cell, place_tile_at()) will
    /// give it.
    SheetPlace next_place(const RowCell* cell = nullptr) const;
    /// Pastes the tile at its place in justified rows (the tile is the place's size), shows it
    /// and notes it in the document map; a place on a later sheet writes the page first, and
    /// one in a later row starts the map's next row. Throws PageNotWritten when the page cannot
    /// be written. Gives where the tile went, its row and column counted as placed.
    SheetPlace place_tile_at(const Raster& tile, const std::string& path, const RowCell& cell,
                             const PhotographMetadata& metadata = {},
                             std::optional<Rgb> label_mark = std::nullopt);

    /// Names the folder of the sheet under construction, for a header's or footer's {folder}
    /// (the input folder's name until set) and for its bookmark in the PDF (none until set).
    void set_sheet_folder(const std::string& name) {
        options_.facts.folder = name;
        sheet_folder_ = name;
    }

    /// Writes the page under construction, when it holds a tile, cropped as a last page is, and
    /// starts the next one: the tiles placed after it begin a page of their own. Throws
    /// PageNotWritten when the page cannot be written.
    void start_new_sheet();

    /// Writes the page under construction as the last one and gives its number. Throws
    /// PageNotWritten when it cannot be written.
    int write_last_page();
    /// How many pages are on the disk under their names.
    int pages_written() const { return pages_written_; }
    /// The PDF's path, when the run writes one.
    std::optional<std::string> pdf_path() const;

private:
    void hand_over(const Raster& tile);
    void write_full_page();
    void begin_next_page();
    /// Whether the sheet under construction holds every row that fits.
    bool sheet_full() const;
    void write_page(CropBox box, bool last, bool full);
    CropBox last_sheet_box();
    void note_placed(const std::string& path, const SheetPlace& place, std::int64_t left,
                     std::int64_t top, const Raster& tile, const PhotographMetadata& metadata,
                     std::optional<Rgb> label_mark);
    void finish_row(int row);
    std::string page_path(int page, const char* extension) const;
    void open_page(const std::string& path, bool tell_reason);
    bool writes_jpegs() const { return options_.sheet_format != SheetFormat::pdf; }
    bool writes_pdf() const { return options_.sheet_format != SheetFormat::jpeg; }
    CropBox add_headings(CropBox tiles);
    void add_to_pdf(const std::string& jpeg, CropBox sheet, bool full);

    PageOptions options_;
    ReportChannel& reporter_;
    PageGeometry geometry_;
    Raster canvas_;
    std::string document_summary_ = "Row 1:";
    int tiles_on_page_ = 0;
    int pages_written_ = 0;
    bool hand_over_failed_ = false;

    // Paper and print output.
    int column_ = 0;
    std::vector<PlacedPhotograph> photographs_on_sheet_;
    /// The folder set for the sheet under construction; empty when none was.
    std::string sheet_folder_;
    std::optional<CaptureTime> first_taken_;
    std::optional<CaptureTime> last_taken_;
    std::unique_ptr<Lettering> lettering_;
    bool lettering_failed_ = false;
    std::unique_ptr<SheetPdf> pdf_;

    // Justified rows: the places of the sheet's tiles, and the sheet and row of the run's
    // layout that the last tile took (rows are counted as placed).
    std::vector<RowCell> cells_on_sheet_;
    int cell_sheet_ = 0;
    /// Whether the justified sheet under construction ended because its next row did not fit.
    bool rows_overflowed_ = false;
    int cell_row_ = 0;
    int placed_row_ = 0;
};

}  // namespace mosavo
