#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/run_reporter.h"

namespace mosavo {

class ProgressWindow;

/// The reporter of one progress window, shared by the window and the worker thread of its run so
/// that it stays valid for a worker that outlives the window. Every operation may be called on
/// the worker; what it does to the window is carried to the GUI thread in call order and checked
/// there against the window still being alive. Once the window has gone nothing has an effect.
class ProgressReporter : public RunReporter, public std::enable_shared_from_this<ProgressReporter> {
public:
    explicit ProgressReporter(ProgressWindow* window) : window_(window) {}

    void write(const std::string& message) override;
    void write_blank_line() override;
    /// The log shows failures like any other line.
    void write_error(const std::string& message) override { write(message); }
    void set_page_status(const std::string& text) override;
    /// Moves the window's gauge and its time left.
    void progress(int done, int total) override;
    /// Sends a copy of the tile to the picture area without waiting for it to show, unless
    /// several tiles are already on their way: then it waits for room, so that every tile
    /// reaches the picture area, in order. Throws RunError when an earlier tile could not
    /// be shown.
    void update_thumbnail(const Raster& tile) override;
    bool opens_pages() override { return !cancelled() && opens_pages_; }
    /// Told on standard output, as the desktop program tells every failure to open something.
    void page_not_opened(const std::string& reason) override;
    void finish(const std::string& message) override;
    bool cancelled() override { return cancelled_; }

    /// Mirrors the check box that opens each page. GUI thread.
    void set_opens_pages(bool opens) { opens_pages_ = opens; }
    /// The window is going: from now on the run is cancelled, no request reaches the window, and
    /// a worker waiting for a tile to be shown is released. GUI thread.
    void window_gone();
    /// The window, or null once it has gone. GUI thread only.
    ProgressWindow* window() const { return cancelled_ ? nullptr : window_; }

private:
    // Runs `request` on the GUI thread with the window, unless the window is gone by then.
    template <typename Request>
    void on_window(Request request);

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> opens_pages_{false};
    ProgressWindow* window_;

    // The tile hand-over: tiles on their way to the GUI thread, and the first failure to show
    // one, which the worker hears of at its next tile.
    std::mutex hand_over_mutex_;
    std::condition_variable hand_over_room_;
    int tiles_on_the_way_ = 0;
    std::string hand_over_error_;
};

}  // namespace mosavo
