/*
 * Lays photograph tiles in rows on a page-sized RGB canvas and writes each page as a JPEG, plus a
 * text document map when enabled, reporting progress through a ReportChannel. Each tile in
 * place_tile is pasted at the geometry's current place, shown through a temporary JPEG, named in
 * the document summary, and may close a row or the page. Writing a page stages its files and turns
 * failures into PageNotWritten. A full page or start_new_sheet then resets the summary, may open
 * the page and refills the canvas, while write_last_page ends the run without starting another.
 */
#include "sheets/page_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "sheets/image_layer.h"
#include "sheets/picture_error.h"
#include "sheets/shown_name.h"
#include "sheets/staged_file.h"

namespace mosavo {

namespace {

// A tile file that exists only while the picture area reads it, under a name no other run can
// share.
class HandOverFile {
public:
    // Falls back to /tmp when no folder is given. mkostemps replaces the six X characters in
    // place, keeps the 4-character ".jpg" suffix, and opens the file close-on-exec so no child
    // process inherits it.
    explicit HandOverFile(const std::string& folder) {
        path_ = (folder.empty() ? std::string("/tmp") : folder) + "/mosavo-tile-XXXXXX.jpg";
        fd_ = mkostemps(path_.data(), 4, O_CLOEXEC);
        if (fd_ < 0)
            throw PictureError(FailureKind::write, "cannot make the tile file in " + folder + ": " +
                                                       std::strerror(errno));
    }
    ~HandOverFile() {
        if (fd_ >= 0) close(fd_);
        unlink(path_.c_str());  // nothing to do if it is gone already
    }
    HandOverFile(const HandOverFile&) = delete;
    HandOverFile& operator=(const HandOverFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Closing is where a delayed write error can show up, so its result is checked. fd_ is cleared
    // before the throw so the destructor does not close the descriptor a second time.
    void finish_writing() {
        int result = close(fd_);
        fd_ = -1;
        if (result != 0)
            throw PictureError(FailureKind::write,
                               "cannot write " + path_ + ": " + std::strerror(errno));
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Fills a canvas with one colour.
void fill_canvas(Raster& canvas, Rgb color) {
    if (canvas.width <= 0 || canvas.height <= 0) return;
    // Only the first row is filled pixel by pixel and every further row is a byte copy of it. A
    // fourth band, when present, is made fully opaque.
    std::uint8_t* first = canvas.row(0);
    for (int x = 0; x < canvas.width; ++x) {
        std::uint8_t* pixel = first + static_cast<std::size_t>(x) * canvas.bands;
        pixel[0] = color.red;
        pixel[1] = color.green;
        pixel[2] = color.blue;
        if (canvas.bands == 4) pixel[3] = 255;
    }
    std::size_t row_bytes = static_cast<std::size_t>(canvas.width) * canvas.bands;
    for (int y = 1; y < canvas.height; ++y) std::memcpy(canvas.row(y), first, row_bytes);
}

// Pastes an RGBA tile onto an RGB canvas through the tile's alpha, cut off at the canvas edges.
void paste_tile(Raster& canvas, const Raster& tile, std::int64_t left, std::int64_t top) {
    // The pasted area is the tile's rectangle cut to the canvas. With left = -10, a 100-pixel tile
    // and a 2480-pixel canvas, x runs from 0 to 90 and the source starts at tile column 10.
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
            // The tile is read as 4 bytes a pixel. Alpha 0 leaves the canvas pixel as it was and
            // 255 copies the colour. Anything between mixes with rounding: source 200 over 0 at
            // alpha 128 gives (25600 + 127) / 255 = 100.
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

}  // namespace

PageLayout::PageLayout(PageOptions options, ReportChannel& reporter)
    : options_(std::move(options)),
      reporter_(reporter),
      geometry_(options_.picture_width, options_.cell_height, options_.border),
      canvas_(static_cast<int>(canvas_width), static_cast<int>(canvas_height), 3) {
    fill_canvas(canvas_, options_.color);
    reporter_.set_page_status("Starting page 1");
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
        // The file is closed and unlinked when it leaves this block, right after update_thumbnail
        // returns.
        HandOverFile file(options_.temp_folder);
        write_tile_jpeg(tile, file.fd());
        file.finish_writing();
        reporter_.update_thumbnail(file.path());
    } catch (const PictureError& error) {
        // hand_over_failed_ limits the message to the first failure; later ones are dropped
        // silently.
        if (hand_over_failed_) return;
        hand_over_failed_ = true;
        reporter_.write("Cannot show tiles in the progress window: " + std::string(error.what()) +
                        ". The photographs are placed all the same.");
    }
}

// Without an opener nothing happens. An empty result means the page opened, and tell_reason false
// reports a failure without its text.
void PageLayout::open_page(const std::string& path, bool tell_reason) {
    if (!options_.open_file) return;
    std::string failure = options_.open_file(path);
    if (!failure.empty()) reporter_.page_not_opened(tell_reason ? failure : std::string());
}

void PageLayout::place_tile(const Raster& tile, const std::string& path) {
    paste_tile(canvas_, tile, geometry_.paste_x(), geometry_.paste_y());
    hand_over(tile);
    document_summary_ += "\r\n" + shown_name(path);
    ++tiles_on_page_;
    geometry_.advance();

    // The message uses the row number before wrap_row, and the summary's next heading is that
    // number plus one.
    if (geometry_.row_full()) {
        std::string finished = "Finished row " + std::to_string(geometry_.row()) + " on page " +
                               std::to_string(geometry_.page());
        reporter_.write(finished);
        reporter_.set_page_status(finished);
        document_summary_ += "\r\n\r\nRow " + std::to_string(geometry_.row() + 1) + ":";
        geometry_.wrap_row();
    }
    if (geometry_.page_full()) write_full_page();
}

void PageLayout::write_page(CropBox box) {
    int page = geometry_.page();
    try {
        // Both files are complete before either takes its name, so an interrupted or failed
        // write never leaves a damaged page, nor destroys the page of that name from before.
        std::optional<StagedFile> map;
        if (options_.write_document_maps) {
            map.emplace(page_path(page, ".txt"));
            map->write(document_summary_);
        }
        StagedFile jpeg(page_path(page, ".jpg"));
        write_page_jpeg(canvas_, box, options_.color, jpeg);
        jpeg.commit();
        if (map) map->commit();
    } catch (const PictureError& error) {
        throw PageNotWritten(page, tiles_on_page_, error.what());
    }
    // The counters change only after both files are in place. On a throw, tiles_on_page_ still
    // counts the lost page's tiles.
    ++pages_written_;
    tiles_on_page_ = 0;
}

// The page number for the path is read before begin_next_page moves the geometry on, so the page
// just written is the one opened.
void PageLayout::write_full_page() {
    write_page(geometry_.full_page_box());
    document_summary_ = "Row 1:";
    if (reporter_.opens_pages()) open_page(page_path(geometry_.page(), ".jpg"), true);
    begin_next_page();
}

void PageLayout::start_new_sheet() {
    // Does nothing on a page without tiles, so no empty page is written. Otherwise the page is
    // cropped with last_page_box rather than the full box.
    if (tiles_on_page_ == 0) return;
    write_page(geometry_.last_page_box());
    document_summary_ = "Row 1:";
    if (reporter_.opens_pages()) open_page(page_path(geometry_.page(), ".jpg"), true);
    begin_next_page();
}

void PageLayout::begin_next_page() {
    fill_canvas(canvas_, options_.color);
    geometry_.new_page();
    std::string starting = "Starting page " + std::to_string(geometry_.page());
    reporter_.write_blank_line();
    reporter_.write(starting);
    reporter_.set_page_status(starting);
}

int PageLayout::write_last_page() {
    // Unlike the other writers, this neither resets the summary nor starts a new page, and it
    // writes whatever the canvas holds. A failure to open the page is reported without its text.
    write_page(geometry_.last_page_box());
    int page = geometry_.page();
    if (reporter_.opens_pages()) open_page(page_path(page, ".jpg"), false);
    return page;
}

}  // namespace mosavo
