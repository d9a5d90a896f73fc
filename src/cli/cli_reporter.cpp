/*
 * Sends a run's log lines to the output stream and, when allowed, keeps a one-line progress bar on
 * the error stream. Each printed line first wipes the bar with a carriage return and
 * clear-to-end-of-line, then redraws it, so the bar always sits under the newest log line. Once
 * finish is called the bar is wiped and never drawn again.
 */
#include "cli/cli_reporter.h"

#include <ostream>

#include "core/time_prefix.h"

namespace mosavo {

CliReporter::CliReporter(std::ostream& out, std::ostream& err, bool quiet, bool progress_bar,
                         const std::atomic<bool>* interrupted)
    : out_(out),
      err_(err),
      quiet_(quiet),
      progress_bar_(progress_bar && !quiet),
      interrupted_(interrupted) {}

void CliReporter::write(const std::string& message) {
    if (!quiet_ && !message.empty()) print(time_prefix_now() + message);
}

void CliReporter::write_blank_line() {
    if (!quiet_) print("");
}

void CliReporter::write_error(const std::string& message) {
    if (quiet_)
        err_ << message << '\n' << std::flush;
    else
        write(message);
}

void CliReporter::print(const std::string& line) {
    clear_bar();
    out_ << line << '\n';
    out_.flush();
    draw_bar();
}

void CliReporter::finish(const std::string&) {
    // The message itself has already gone out as the run's last log line.
    finished_ = true;
    clear_bar();
}

bool CliReporter::cancelled() {
    return interrupted_ && interrupted_->load();
}

void CliReporter::progress(int done, int total) {
    done_ = done;
    total_ = total;
    draw_bar();
}

void CliReporter::clear_bar() {
    if (!bar_shown_) return;
    err_ << "\r\033[K" << std::flush;
    bar_shown_ = false;
}

void CliReporter::draw_bar() {
    // No bar is drawn before the first progress report with a positive total.
    if (!progress_bar_ || total_ <= 0 || finished_) return;
    constexpr int kWidth = 40;
    // The product is taken in long long so that a large done count times 40 cannot overflow; for
    // example 3 of 8 gives 120 / 8 = 15 '#' followed by 25 '.'.
    int filled = static_cast<int>(static_cast<long long>(done_) * kWidth / total_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    err_ << "\r\033[K[" << bar << "] " << done_ << "/" << total_ << std::flush;
    bar_shown_ = true;
}

}  // namespace mosavo
