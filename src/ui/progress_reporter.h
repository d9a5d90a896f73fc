#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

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
    /// Sends a copy of the tile to the picture area without waiting for it to show. A tile still
    /// waiting for the GUI thread gives way to the newer one, as the screen could not have shown
    /// it anyway. Throws RunError when an earlier tile could not be shown.
    void update_thumbnail(const Raster& tile) override;
    bool opens_pages() override { return !cancelled() && opens_pages_; }
    /// Told on standard output, as the desktop program tells every failure to open something.
    void page_not_opened(const std::string& reason) override;
    void finish(const std::string& message) override;
    bool cancelled() override { return cancelled_; }

    /// Mirrors the check box that opens each page. GUI thread.
    void set_opens_pages(bool opens) { opens_pages_ = opens; }
    /// The window is going: from now on the run is cancelled and no request reaches the window.
    /// GUI thread.
    void window_gone();
    /// The window, or null once it has gone. GUI thread only.
    ProgressWindow* window() const { return cancelled_ ? nullptr : window_; }

private:
    // What the window shows only the newest of (the status line's text, the gauge, the tile). The
    // worker leaves its value here and asks the GUI thread once; until the GUI thread comes for
    // it, newer values replace it, so a fast run does not make the GUI thread draw what nobody
    // could see.
    template <typename Value>
    class Newest {
    public:
        // Leaves `value`; true when the GUI thread must be asked to come for it.
        bool leave(Value value) {
            std::lock_guard lock(mutex_);
            const bool ask = !value_;
            value_ = std::move(value);
            return ask;
        }
        std::optional<Value> take() {
            std::lock_guard lock(mutex_);
            return std::exchange(value_, std::nullopt);
        }

    private:
        std::mutex mutex_;
        std::optional<Value> value_;
    };

    // Runs `request` on the GUI thread with the window, unless the window is gone by then.
    template <typename Request>
    void on_window(Request request);
    // Shows `value` on the GUI thread through `show`, or a newer value left before it got there.
    template <typename Value, typename Show>
    void show_newest(Newest<Value>& slot, Value value, Show show);

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> opens_pages_{false};
    ProgressWindow* window_;

    Newest<std::string> status_;
    Newest<std::pair<int, int>> progress_;
    Newest<Raster> tile_;
    // The first failure to show a tile, which the worker hears of at its next tile.
    std::mutex tile_error_mutex_;
    std::string tile_error_;
};

}  // namespace mosavo
