#include "ui/progress_reporter.h"

#include <wx/app.h>

#include <cstdio>

#include "core/run_error.h"
#include "core/translation.h"
#include "ui/log_channel.h"
#include "ui/progress_window.h"

namespace mosavo {

namespace {

// Tiles that may be on their way to the picture area at once.
constexpr int kTilesOnTheWay = 4;

}  // namespace

template <typename Request>
void ProgressReporter::on_window(Request request) {
    if (cancelled_ || !wxTheApp) return;
    // The request holds the reporter, never the window: the window may be gone when it runs.
    wxTheApp->CallAfter([self = shared_from_this(), request = std::move(request)]() mutable {
        if (ProgressWindow* window = self->window()) request(*window);
    });
}

void ProgressReporter::write(const std::string& message) {
    if (cancelled_) return;
    if (queue_message(message))
        on_window([message](ProgressWindow& window) { show_status(&window, message); });
}

void ProgressReporter::write_blank_line() {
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
    on_window([done, total](ProgressWindow& window) { window.show_progress(done, total); });
}

void ProgressReporter::update_thumbnail(const Raster& tile) {
    if (cancelled_ || !wxTheApp) return;
    {
        std::unique_lock lock(hand_over_mutex_);
        if (!hand_over_error_.empty()) {
            const std::string error = std::move(hand_over_error_);
            hand_over_error_.clear();
            throw RunError(FailureKind::thumbnail, error);
        }
        // A few tiles on their way keep the run from waiting on the GUI thread; more would only
        // hold memory while the GUI thread catches up.
        hand_over_room_.wait(lock,
                             [&] { return tiles_on_the_way_ < kTilesOnTheWay || cancelled_; });
        if (cancelled_) return;
        ++tiles_on_the_way_;
    }
    wxTheApp->CallAfter([self = shared_from_this(), tile] {
        std::string error;
        if (ProgressWindow* window = self->window()) error = window->show_tile(tile);
        {
            std::lock_guard lock(self->hand_over_mutex_);
            --self->tiles_on_the_way_;
            if (self->hand_over_error_.empty()) self->hand_over_error_ = error;
        }
        self->hand_over_room_.notify_all();
    });
}

void ProgressReporter::finish(const std::string& message) {
    on_window([self = shared_from_this(), message](ProgressWindow& window) {
        window.finish_run(self, message);
    });
}

void ProgressReporter::window_gone() {
    {
        // Under the hand-over's lock, so that a waiting worker cannot miss the wake-up.
        std::lock_guard lock(hand_over_mutex_);
        cancelled_ = true;
    }
    hand_over_room_.notify_all();
}

}  // namespace mosavo
