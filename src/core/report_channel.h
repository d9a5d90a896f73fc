#pragma once

#include <string>

#include "core/run_reporter.h"

namespace mosavo {

/// Thrown inside a run when it finds that nobody watches any more; the run ends quietly there.
struct RunCancelled {};

/// The run's side of its reporter. Before every report and every read of a check box it asks
/// whether the run was cancelled, and ends the run right there (RunCancelled) when it was.
class ReportChannel {
public:
    explicit ReportChannel(RunReporter& reporter) : reporter_(reporter) {}

    void write(const std::string& message) {
        check();
        reporter_.write(message);
    }
    void write_blank_line() {
        check();
        reporter_.write_blank_line();
    }
    void write_error(const std::string& message) {
        check();
        reporter_.write_error(message);
    }
    void set_page_status(const std::string& text) {
        check();
        reporter_.set_page_status(text);
    }
    void update_thumbnail(const Raster& tile) {
        check();
        reporter_.update_thumbnail(tile);
    }
    bool opens_pages() {
        check();
        return reporter_.opens_pages();
    }
    void finish(const std::string& message) {
        check();
        reporter_.finish(message);
    }
    /// Ends the run right there (RunCancelled) when it was cancelled.
    void stop_if_cancelled() { check(); }
    void page_not_opened(const std::string& reason) { reporter_.page_not_opened(reason); }
    bool shows_thumbnails() const { return reporter_.shows_thumbnails(); }
    void progress(int done, int total) { reporter_.progress(done, total); }

private:
    void check() {
        if (reporter_.cancelled()) throw RunCancelled{};
    }
    RunReporter& reporter_;
};

}  // namespace mosavo
