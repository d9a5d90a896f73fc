/*
 * Carries a run's reports from the worker thread to its progress window through
 * wxTheApp->CallAfter. The status line, gauge and tile go through Newest slots, so only the latest
 * value is drawn. Each request holds the reporter, never the window, and asks window() again when
 * it runs, so nothing reaches a window after window_gone. Tile failures travel back the other way,
 * through tile_error_.
 */
#include "ui/progress_reporter.h"

#include <wx/app.h>

#include <cstdio>

#include "core/run_error.h"
#include "core/translation.h"
#include "ui/log_channel.h"
#include "ui/progress_window.h"

namespace mosavo {

template <typename Request>
void ProgressReporter::on_window(Request request) {
    // shared_from_this below requires the reporter to be owned by a shared_ptr.
    if (cancelled_ || !wxTheApp) return;
    // The request holds the reporter, never the window: the window may be gone when it runs.
    wxTheApp->CallAfter([self = shared_from_this(), request = std::move(request)]() mutable {
        if (ProgressWindow* window = self->window()) request(*window);
    });
}

template <typename Value, typename Show>
void ProgressReporter::show_newest(Newest<Value>& slot, Value value, Show show) {
    if (cancelled_ || !wxTheApp) return;
    if (!slot.leave(std::move(value))) return;  // the GUI thread is already asked
    // The slot is the reporter's, which the request holds.
    wxTheApp->CallAfter([self = shared_from_this(), &slot, show] {
        // Taking empties the slot, so the next leave asks the GUI thread again.
        std::optional<Value> newest = slot.take();
        if (ProgressWindow* window = self->window(); window && newest)
            show(*self, *window, *newest);
    });
}

void ProgressReporter::write(const std::string& message) {
    if (cancelled_) return;
    if (queue_message(message))
        show_newest(status_, message,
                    [](ProgressReporter&, ProgressWindow& window, const std::string& text) {
                        show_status(&window, text);
                    });
}

void ProgressReporter::write_blank_line() {
    // A blank line goes to the log queue only and leaves the status line as it is.
    if (!cancelled_) queue_message(std::string(spacer_message));
}

void ProgressReporter::page_not_opened(const std::string& reason) {
    std::string lines = tr("whoops, couldn't launch file\n");
    if (!reason.empty()) lines += reason + '\n';
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
}

void ProgressReporter::set_page_status(const std::string& text) {
    on_window([text](ProgressWindow& window) { window.show_page_status(text); });
}

void ProgressReporter::progress(int done, int total) {
    show_newest(progress_, std::pair(done, total),
                [](ProgressReporter&, ProgressWindow& window, std::pair<int, int> count) {
                    window.show_progress(count.first, count.second);
                });
}

void ProgressReporter::update_thumbnail(const Raster& tile) {
    if (cancelled_ || !wxTheApp) return;
    {
        std::lock_guard lock(tile_error_mutex_);
        // A failure the GUI thread stored at an earlier tile is thrown here, on the worker, and
        // cleared so it is thrown once.
        if (!tile_error_.empty())
            throw RunError(FailureKind::thumbnail, std::exchange(tile_error_, {}));
    }
    show_newest(tile_, tile,
                [](ProgressReporter& self, ProgressWindow& window, const Raster& newest) {
                    std::string error = window.show_tile(newest);
                    std::lock_guard lock(self.tile_error_mutex_);
                    // Only the first failure is kept; an empty string from show_tile leaves the
                    // slot empty.
                    if (self.tile_error_.empty()) self.tile_error_ = std::move(error);
                });
}

void ProgressReporter::finish(const std::string& message) {
    // The window gets the reporter itself so that, after its modal box, it can ask again whether
    // it still exists.
    on_window([self = shared_from_this(), message](ProgressWindow& window) {
        window.finish_run(self, message);
    });
}

void ProgressReporter::window_gone() {
    // Atomic, so the worker's next cancelled() sees it without a lock.
    cancelled_ = true;
}

}  // namespace mosavo
