#pragma once

#include <atomic>
#include <iosfwd>
#include <string>

#include "core/run_reporter.h"

namespace mosavo {

/// Reports a run on a terminal: log lines on standard output with their time prefix, oldest
/// first, and a progress bar on standard error when that is a terminal.
class CliReporter : public RunReporter {
public:
    CliReporter(std::ostream& out, std::ostream& err, bool quiet, bool progress_bar,
                const std::atomic<bool>* interrupted);

    void write(const std::string& message) override;
    void write_blank_line() override;
    void write_error(const std::string& message) override;
    void set_page_status(const std::string&) override {}
    void update_thumbnail(const Raster&) override {}
    bool opens_pages() override { return false; }
    void page_not_opened(const std::string&) override {}
    void finish(const std::string& message) override;
    bool cancelled() override;
    bool shows_thumbnails() const override { return false; }
    void progress(int done, int total) override;

    /// Whether the run reached its finish message.
    bool finished() const { return finished_; }

private:
    void print(const std::string& line);
    void clear_bar();
    void draw_bar();

    std::ostream& out_;
    std::ostream& err_;
    bool quiet_;
    bool progress_bar_;
    const std::atomic<bool>* interrupted_;
    bool finished_ = false;
    bool bar_shown_ = false;
    int done_ = 0;
    int total_ = 0;
};

}  // namespace mosavo
