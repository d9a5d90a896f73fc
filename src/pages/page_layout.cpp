#include "pages/page_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/run_error.h"
#include "core/shown_name.h"
#include "core/translation.h"
#include "pages/page_jpeg.h"
#include "pages/staged_file.h"

namespace mosavo {

namespace {

// Fills rows [top, bottom) of a canvas with one colour.
void fill_rows(Raster& canvas, std::int64_t top, std::int64_t bottom, Rgb color) {
    top = std::max<std::int64_t>(top, 0);
    bottom = std::min<std::int64_t>(bottom, canvas.height);
    if (canvas.width <= 0 || top >= bottom) return;
    std::uint8_t* first = canvas.row(static_cast<int>(top));
    for (int x = 0; x < canvas.width; ++x) {
        std::uint8_t* pixel = first + static_cast<std::size_t>(x) * canvas.bands;
        pixel[0] = color.red;
        pixel[1] = color.green;
        pixel[2] = color.blue;
        if (canvas.bands == 4) pixel[3] = 255;
    }
    std::size_t row_bytes = static_cast<std::size_t>(canvas.width) * canvas.bands;
    for (std::int64_t y = top + 1; y < bottom; ++y)
        std::memcpy(canvas.row(static_cast<int>(y)), first, row_bytes);
}

// Fills a canvas with one colour.
void fill_canvas(Raster& canvas, Rgb color) {
    fill_rows(canvas, 0, canvas.height, color);
}

// Pastes an RGBA tile onto an RGB canvas through the tile's alpha, cut off at the canvas edges.
void paste_tile(Raster& canvas, const Raster& tile, std::int64_t left, std::int64_t top) {
    std::int64_t x0 = std::max<std::int64_t>(left, 0);
    std::int64_t y0 = std::max<std::int64_t>(top, 0);
    std::int64_t x1 = std::min<std::int64_t>(left + tile.width, canvas.width);
    std::int64_t y1 = std::min<std::int64_t>(top + tile.height, canvas.height);
    if (x0 >= x1 || y0 >= y1) return;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint8_t* source =
            tile.at(static_cast<int>(x0 - left), static_cast<int>(y - top));
        std::uint8_t* target = canvas.at(static_cast<int>(x0), static_cast<int>(y));
        for (std::int64_t x = x0; x < x1; ++x) {
            unsigned alpha = source[3];
            if (alpha == 255) {
                std::memcpy(target, source, 3);
            } else if (alpha != 0) {
                for (int c = 0; c < 3; ++c)
                    target[c] = static_cast<std::uint8_t>(
                        (source[c] * alpha + target[c] * (255 - alpha) + 127) / 255);
            }
            source += 4;
            target += canvas.bands;
        }
    }
}

// A bar of a label's colour along the tile's left edge, as wide as a fortieth of the tile's
// height and never narrower than can be seen. It goes onto the page, never into the tile, so
// that the tile cache and the shown tile stay the photograph's own.
void draw_label_mark(Raster& canvas, Rgb color, std::int64_t left, std::int64_t top, int width,
                     int height) {
    const std::int64_t bar = std::max<std::int64_t>(3, (height + 20) / 40);
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 =
        std::min<std::int64_t>(left + std::min<std::int64_t>(bar, width), canvas.width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(top + height, canvas.height);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) {
            std::uint8_t* pixel = canvas.at(static_cast<int>(x), static_cast<int>(y));
            pixel[0] = color.red;
            pixel[1] = color.green;
            pixel[2] = color.blue;
        }
}

}  // namespace

PageLayout::PageLayout(PageOptions options, ReportChannel& reporter)
    : options_(std::move(options)),
      reporter_(reporter),
      geometry_(options_.tile_width, options_.cell_height, options_.border,
                options_.frame.tile_area()),
      canvas_(static_cast<int>(options_.frame.canvas.width),
              static_cast<int>(options_.frame.canvas.height), 3) {
    fill_canvas(canvas_, options_.color);
    reporter_.set_page_status(fill_in(tr("Starting page %d"), 1));
}

std::string PageLayout::page_path(int page, const char* extension) const {
    return options_.output_directory + "/" + options_.output_filename + std::to_string(page) +
           extension;
}

void PageLayout::hand_over(const Raster& tile) {
    if (!reporter_.shows_thumbnails()) return;
    // The picture area only shows progress: when it cannot show a tile, the tile still goes on
    // the page, and the user hears of it once.
    try {
        reporter_.update_thumbnail(tile);
    } catch (const RunError& error) {
        if (hand_over_failed_) return;
        hand_over_failed_ = true;
        reporter_.write(fill_in(tr("Cannot show tiles in the progress window: %s. The photographs "
                                   "are placed all the same."),
                                error.what()));
    }
}

void PageLayout::open_page(const std::string& path, bool tell_reason) {
    if (!options_.open_file) return;
    std::string failure = options_.open_file(path);
    if (!failure.empty()) reporter_.page_not_opened(tell_reason ? failure : std::string());
}

SheetPlace PageLayout::next_place(const RowCell* cell) const {
    if (!cell) return {geometry_.page(), geometry_.row(), column_ + 1, tiles_on_page_ + 1};
    // As place_tile_at() will take it: a cell on a later sheet starts the next page, one in a
    // later row the next row.
    if (tiles_on_page_ > 0 && cell->sheet != cell_sheet_) return {geometry_.page() + 1, 1, 1, 1};
    if (tiles_on_page_ == 0) return {geometry_.page(), 1, 1, 1};
    if (cell->row != cell_row_) return {geometry_.page(), placed_row_ + 1, 1, tiles_on_page_ + 1};
    return {geometry_.page(), placed_row_, column_ + 1, tiles_on_page_ + 1};
}

SheetPlace PageLayout::place_tile(const Raster& tile, const std::string& path,
                                  const PhotographMetadata& metadata,
                                  std::optional<Rgb> label_mark) {
    // Tiles are laid out below the header's band.
    const std::int64_t left = geometry_.paste_x();
    const std::int64_t top = geometry_.paste_y() + options_.frame.header_band;
    const SheetPlace place = next_place();
    note_placed(path, place, left, top, tile, metadata, label_mark);
    geometry_.advance();

    if (geometry_.row_full()) {
        finish_row(geometry_.row());
        document_summary_ += "\r\n\r\nRow " + std::to_string(geometry_.row() + 1) + ":";
        geometry_.wrap_row();
        column_ = 0;
    }
    if (geometry_.page_full()) write_full_page();
    return place;
}

void PageLayout::note_placed(const std::string& path, const SheetPlace& place, std::int64_t left,
                             std::int64_t top, const Raster& tile,
                             const PhotographMetadata& metadata, std::optional<Rgb> label_mark) {
    paste_tile(canvas_, tile, left, top);
    if (label_mark) draw_label_mark(canvas_, *label_mark, left, top, tile.width, tile.height);
    hand_over(tile);
    document_summary_ += "\r\n" + shown_name(path);
    ++tiles_on_page_;
    column_ = place.column;
    photographs_on_sheet_.push_back(
        {path, place.row, place.column, left, top, tile.width, tile.height});
    if (metadata.taken) {
        if (!first_taken_ || *metadata.taken < *first_taken_) first_taken_ = metadata.taken;
        if (!last_taken_ || *last_taken_ < *metadata.taken) last_taken_ = metadata.taken;
    }
}

void PageLayout::finish_row(int row) {
    std::string finished = fill_in(tr("Finished row %1$d on page %2$d"), row, geometry_.page());
    reporter_.write(finished);
    reporter_.set_page_status(finished);
}

SheetPlace PageLayout::place_tile_at(const Raster& tile, const std::string& path,
                                     const RowCell& cell, const PhotographMetadata& metadata,
                                     std::optional<Rgb> label_mark) {
    if (tiles_on_page_ > 0 && cell.sheet != cell_sheet_) {
        finish_row(placed_row_);
        // The rows moved on because no other fits below: the sheet is as full as it gets.
        rows_overflowed_ = true;
        start_new_sheet();
    }
    if (tiles_on_page_ == 0) {
        placed_row_ = 1;
        column_ = 0;
    } else if (cell.row != cell_row_) {
        finish_row(placed_row_);
        ++placed_row_;
        column_ = 0;
        document_summary_ += "\r\n\r\nRow " + std::to_string(placed_row_) + ":";
    }
    cell_sheet_ = cell.sheet;
    cell_row_ = cell.row;
    const SheetPlace place = next_place(&cell);
    note_placed(path, place, cell.left, cell.top + options_.frame.header_band, tile, metadata,
                label_mark);
    cells_on_sheet_.push_back(cell);
    return place;
}

CropBox PageLayout::last_sheet_box() {
    if (options_.layout == SheetLayout::justified && !cells_on_sheet_.empty())
        return justified_sheet_box(cells_on_sheet_,
                                   {0, options_.border, options_.frame.tile_area()});
    return geometry_.last_page_box();
}

void PageLayout::write_page(CropBox box, bool last, bool full) {
    int page = geometry_.page();
    try {
        const CropBox sheet = add_headings(box);
        // All files are complete before any takes its name, so an interrupted or failed write
        // never leaves a damaged page, nor destroys the page of that name from before.
        std::optional<StagedFile> map;
        if (writes_jpegs() && options_.write_document_maps) {
            map.emplace(page_path(page, ".txt"));
            map->write(document_summary_);
        }
        std::optional<StagedFile> jpeg;
        if (writes_jpegs()) jpeg.emplace(page_path(page, ".jpg"));
        if (writes_pdf()) {
            // One encoding serves both the page file and the PDF.
            const std::string bytes =
                page_jpeg_bytes(canvas_, sheet, options_.color, options_.frame.paper.dpi,
                                options_.quality, jpeg ? jpeg->final_path() : *pdf_path());
            if (jpeg) jpeg->write(bytes);
            add_to_pdf(bytes, sheet, full);
        } else {
            write_page_jpeg(canvas_, sheet, options_.color, options_.frame.paper.dpi,
                            options_.quality, *jpeg);
        }
        if (jpeg) jpeg->commit();
        if (map) map->commit();
    } catch (const RunError& error) {
        throw PageNotWritten(page, tiles_on_page_, error.what());
    }
    // The PDF takes its name last, once every page file is there: a run that stops never
    // leaves a PDF that lacks one of them.
    if (last && pdf_) {
        try {
            pdf_->commit(options_.write_document_maps, [this] { reporter_.stop_if_cancelled(); });
        } catch (const RunError& error) {
            throw PageNotWritten(page, tiles_on_page_, error.what());
        }
    }
    if (writes_jpegs()) ++pages_written_;
    tiles_on_page_ = 0;
    column_ = 0;
    photographs_on_sheet_.clear();
    cells_on_sheet_.clear();
    first_taken_.reset();
    last_taken_.reset();
}

std::string sheet_pdf_path(const std::string& output_directory,
                           const std::string& output_filename) {
    return output_directory + "/" + output_filename + ".pdf";
}

std::optional<std::string> PageLayout::pdf_path() const {
    if (!writes_pdf()) return std::nullopt;
    return sheet_pdf_path(options_.output_directory, options_.output_filename);
}

void PageLayout::add_to_pdf(const std::string& jpeg, CropBox sheet, bool full) {
    if (!pdf_) {
        pdf_ = std::make_unique<SheetPdf>(*pdf_path(), options_.frame.paper, options_.pdf_title,
                                          options_.pdf_author);
        pdf_->set_input_folder(options_.input_folder);
    }
    pdf_->add_sheet({geometry_.page(), &jpeg, sheet.width, sheet.height, photographs_on_sheet_,
                     sheet_folder_, full});
}

CropBox PageLayout::add_headings(CropBox tiles) {
    const SheetFrame& frame = options_.frame;
    if (frame.header_band == 0 && frame.footer_band == 0) return tiles;
    CropBox sheet{tiles.width, frame.header_band + tiles.height + frame.footer_band};
    std::int64_t footer_top = frame.header_band + tiles.height;
    // A page whose tiles reach past the canvas keeps its footer on the canvas.
    if (frame.footer_band > 0 && sheet.height > canvas_.height) {
        footer_top = canvas_.height - frame.footer_band;
        sheet.height = canvas_.height;
    }

    SheetFacts facts = options_.facts;
    facts.page = geometry_.page();
    facts.count = tiles_on_page_;
    facts.first = first_taken_;
    facts.last = last_taken_;
    const std::int64_t font_size = heading_font_size(frame.paper.dpi);
    const std::int64_t padding = font_size / 2;
    const std::int64_t width = std::min<std::int64_t>(sheet.width, canvas_.width) - 2 * padding;
    if (!lettering_) lettering_ = std::make_unique<Lettering>(options_.fonts, font_size);
    const Rgb ink = text_color_on(options_.color);
    auto draw = [&](const HeadingText& text, std::int64_t top, std::int64_t height) {
        fill_rows(canvas_, top, top + height, options_.color);
        try {
            lettering_->draw_line(canvas_, fill_heading(text, facts), {padding, top, width, height},
                                  ink);
        } catch (const RunError& error) {
            // The sheets are worth having without their header; the user hears of it once.
            if (lettering_failed_) return;
            lettering_failed_ = true;
            reporter_.write_error(
                fill_in(tr("Cannot draw the header and footer: %s"), error.what()));
        }
    };
    if (frame.header_band > 0) draw(options_.header, 0, frame.header_band);
    if (frame.footer_band > 0) draw(options_.footer, footer_top, frame.footer_band);
    return sheet;
}

void PageLayout::write_full_page() {
    write_page(geometry_.full_page_box(), false, true);
    document_summary_ = "Row 1:";
    // A PDF is there to open only at the end of the run.
    if (writes_jpegs() && reporter_.opens_pages())
        open_page(page_path(geometry_.page(), ".jpg"), true);
    begin_next_page();
}

void PageLayout::start_new_sheet() {
    if (tiles_on_page_ == 0) return;
    write_page(last_sheet_box(), false, sheet_full());
    document_summary_ = "Row 1:";
    if (writes_jpegs() && reporter_.opens_pages())
        open_page(page_path(geometry_.page(), ".jpg"), true);
    begin_next_page();
}

bool PageLayout::sheet_full() const {
    if (options_.layout == SheetLayout::justified) return rows_overflowed_;
    // A row just wrapped is empty: the sheet holds every row only when that one would not fit.
    return column_ == 0 ? geometry_.page_full() : geometry_.last_row();
}

void PageLayout::begin_next_page() {
    rows_overflowed_ = false;
    fill_canvas(canvas_, options_.color);
    geometry_.new_page();
    std::string starting = fill_in(tr("Starting page %d"), geometry_.page());
    reporter_.write_blank_line();
    reporter_.write(starting);
    reporter_.set_page_status(starting);
}

int PageLayout::write_last_page() {
    write_page(last_sheet_box(), true, sheet_full());
    int page = geometry_.page();
    if (reporter_.opens_pages()) {
        if (writes_jpegs()) open_page(page_path(page, ".jpg"), false);
        // The PDF once it is complete, beside pages opened as they came.
        if (writes_pdf()) open_page(*pdf_path(), false);
    }
    return page;
}

}  // namespace mosavo
