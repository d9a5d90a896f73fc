#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/minifram.h>

#include "core/raster.h"
#include "core/run_settings.h"
#include "run/run_plan.h"

class wxButton;
class wxCheckBox;
class wxCloseEvent;
class wxCommandEvent;
class wxGauge;
class wxIdleEvent;
class wxKeyEvent;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;

namespace mosavo {

class MainWindow;
class ProgressReporter;

/// The window of one run: its log newest first, page and row progress, the tile placed last,
/// two check boxes and "Cancel". Building it starts the run on a worker thread of its own;
/// destroying it, on any path, cancels the run at once.
class ProgressWindow : public wxMiniFrame {
public:
    /// Builds the window for the run that `parent` accepted last and starts it.
    explicit ProgressWindow(MainWindow& parent);
    ~ProgressWindow() override;

    /// Cancels the run at once, then has the window deleted.
    bool Destroy() override;

    /// "Open mosavos automatically as they're created?"
    wxCheckBox* showpics = nullptr;
    /// "Open output directory when done?"
    wxCheckBox* showdir = nullptr;
    /// The picture area: the tile placed last, at its own size.
    wxStaticBitmap* thumbnail = nullptr;
    /// The log.
    wxTextCtrl* message = nullptr;
    /// Field 0 the latest log line, field 1 page and row progress.
    wxStatusBar* statusbar = nullptr;
    /// Closes the window and so cancels the run.
    wxButton* cancel = nullptr;
    /// Photographs dealt with of those listed, and the time left beside it.
    wxGauge* gauge = nullptr;
    wxStaticText* time_left = nullptr;
    /// The settings of this run, taken when the window was built.
    const RunSettings snapshot;

    /// Takes the queued log lines into the log.
    void OnIdle(wxIdleEvent& event);
    /// The close box: stores the check boxes and closes the window.
    void OnClose(wxCloseEvent& event);
    /// The "Cancel" button: as the close box.
    void OnCancel(wxCommandEvent& event);
    /// Copies the state of `showpics` to the run.
    void OnShowPics(wxCommandEvent& event);
    /// Escape: as "Cancel".
    void OnCharHook(wxKeyEvent& event);

    /// Shows page and row progress in status field 1.
    void show_page_status(const std::string& text);
    /// Shows `done` photographs of `total` on the gauge, and the time left at the pace so far.
    void show_progress(int done, int total);
    /// Shows a tile in the picture area as it comes back from a JPEG at the encoder's default
    /// quality; gives the failure's text, or the empty text.
    std::string show_tile(const Raster& tile);
    /// The run has finished with `message`: shows the "Done!" box and, once it is dismissed and
    /// if the window is still there, opens the output folder when asked, stores the check
    /// boxes, gives the main window its Start back and closes the window.
    static void finish_run(const std::shared_ptr<ProgressReporter>& reporter,
                           const std::string& message);

private:
    void fit_to_screen();
    void let_go_of_done_box();
    void close_run();
    void store_check_boxes();

    // The colour around a tile that does not fill the picture area.
    const Rgb border_color_;
    MainWindow& main_window_;
    std::shared_ptr<ProgressReporter> reporter_;
    // The "Done!" box while it is up over this window.
    wxWindow* done_box_ = nullptr;
    // The first progress of the run and when it came: the pace is measured from there, past the
    // pauses and the listing.
    std::optional<std::pair<int, std::chrono::steady_clock::time_point>> first_progress_;
};

/// What stands beside the gauge: "12 of 300", then the time left once there is a pace to go by
/// ("12 of 300, about 4 min left", "…, less than a minute left"); "300 of 300" at the end.
std::string progress_text(int done, int total, std::optional<double> seconds_left);

/// The size of the picture area for a picture width: the width up to 400 pixels, and three
/// quarters of it high; never less than one pixel either way.
wxSize picture_area_size(std::int64_t tile_width);

/// The job of a run's worker thread: the run's plan, its reporter and its surroundings.
class runner {
public:
    runner(RunPlan plan, std::shared_ptr<ProgressReporter> reporter, RunEnvironment environment);
    /// The worker thread's body: the whole run.
    void main();

    /// Starts `job` on a thread of its own that nobody waits for.
    static void start(std::shared_ptr<runner> job);
    /// How many runs are still working, their windows gone or not.
    static int running();

private:
    RunPlan plan_;
    std::shared_ptr<ProgressReporter> reporter_;
    RunEnvironment environment_;
};

}  // namespace mosavo
