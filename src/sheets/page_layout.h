#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sheets/page_geometry.h"
#include "sheets/raster.h"
#include "sheets/report_channel.h"

namespace mosavo {

/// What the page layout takes from its run.
struct PageOptions {
    std::int64_t picture_width = 250;
    double cell_height = 0;
    std::int64_t border = 5;
    Rgb color;
    std::string output_directory;
    std::string output_filename;
    bool documentmap = true;
    /// Folder for the private tile hand-over files.
    std::string temp_folder;
    /// Opens a written page with the desktop's default application; gives the failure's text.
    std::function<std::string(const std::string& path)> open_file;
};

/// Lays the tiles of one run out in rows on page canvases and writes every page, cropped to what
/// its tiles use, as a JPEG with its document map.
class PageLayout {
public:
    /// Makes the first canvas and shows "Starting page 1".
    PageLayout(PageOptions options, ReportChannel& reporter);

    /// Pastes the tile at the next place, shows it, notes it in the document map, and wraps the
    /// row and writes the page when they are full. Throws PictureError when a step fails.
    void place_tile(const Raster& tile, const std::string& path);

    /// Writes the page under construction as the last one and gives its number. A failure to
    /// write either file becomes an "Error" log line.
    int write_last_page();
    /// Whether write_last_page got both its files onto the disk.
    bool last_page_written() const { return last_page_written_; }

private:
    void hand_over(const Raster& tile);
    void write_full_page();
    std::string page_path(int page, const char* extension) const;
    void open_page(const std::string& path, bool tell_reason);

    PageOptions options_;
    ReportChannel& reporter_;
    PageGeometry geometry_;
    Raster canvas_;
    std::string document_summary_ = "Row 1:";
    bool last_page_written_ = false;
};

}  // namespace mosavo
