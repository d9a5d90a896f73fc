#pragma once

#include <string>

#include "core/raster.h"

namespace mosavo {

/// Everything a run shows or asks while it works. The progress window, the command line and the
/// tests each implement it. Every operation may be called from the run's worker thread.
class RunReporter {
public:
    virtual ~RunReporter() = default;

    /// A log line.
    virtual void write(const std::string& message) = 0;
    /// An empty line in the log, setting what follows apart.
    virtual void write_blank_line() = 0;
    /// A log line about a failure, which a front end that keeps quiet still shows.
    virtual void write_error(const std::string& message) = 0;
    /// Page and row progress ("Starting page 2", "Finished row 3 on page 1").
    virtual void set_page_status(const std::string& text) = 0;
    /// Shows the tile just placed. It may return before the tile shows, and keeps no reference
    /// to it. Throws RunError when this tile, or one handed over before it, cannot be shown.
    virtual void update_thumbnail(const Raster& tile) = 0;
    /// Whether each page is to be opened once written (read anew at every page).
    virtual bool opens_pages() = 0;
    /// A written page could not be opened; `reason` says why, or is empty when not to be told.
    virtual void page_not_opened(const std::string& reason) = 0;
    /// The run is over; `message` is its finish message.
    virtual void finish(const std::string& message) = 0;
    /// True once whoever watches the run has gone; the run then stops at its next report.
    virtual bool cancelled() = 0;

    /// Whether anything shows tiles at all. A headless front end says no, and the page layout
    /// then skips the tile hand-over entirely.
    virtual bool shows_thumbnails() const { return true; }
    /// Pictures dealt with so far out of the whole list: for progress bars. No report of its own.
    virtual void progress(int /*done*/, int /*total*/) {}
};

}  // namespace mosavo
