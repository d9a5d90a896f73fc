#include "ui/progress_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/translation.h"
#include "pages/page_layout.h"
#include "run/make_mosavo.h"
#include "ui/accessible.h"
#include "ui/log_channel.h"
#include "ui/main_window.h"
#include "ui/progress_reporter.h"
#include "ui/settings_exchange.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

std::atomic<int> runs_working{0};

void add_spacer(wxBoxSizer* sizer, int width, int height) {
    sizer->Add(width, height, 0, 0, 0);
}

// Names the PDF of a run that wrote one, below the finish message.
std::string pdf_note(const RunSettings& run) {
    if (run.sheet_format == SheetFormat::jpeg) return {};
    const std::string pdf = sheet_pdf_path(run.output_directory, run.output_filename);
    std::error_code error;
    if (!std::filesystem::is_regular_file(pdf, error)) return {};
    return "\n\n" + fill_in(tr("The sheets are in %s"), pdf);
}

}  // namespace

std::string progress_text(int done, int total, std::optional<double> seconds_left) {
    if (!seconds_left || done >= total) return fill_in(tr("%1$d of %2$d"), done, total);
    const double minutes = *seconds_left / 60;
    if (minutes < 1) return fill_in(tr("%1$d of %2$d, less than a minute left"), done, total);
    if (minutes < 90)
        return fill_in(tr("%1$d of %2$d, about %3$ld min left"), done, total, std::lround(minutes));
    const long hours = std::lround(minutes) / 60;
    return fill_in(tr("%1$d of %2$d, about %3$ld h %4$ld min left"), done, total, hours,
                   std::lround(minutes) - hours * 60);
}

wxSize picture_area_size(std::int64_t tile_width) {
    int width = static_cast<int>(std::clamp<std::int64_t>(tile_width, 1, 400));
    int height = static_cast<int>(width / 1.33333333333333);
    return {width, std::max(height, 1)};
}

ProgressWindow::ProgressWindow(MainWindow& parent)
    : wxMiniFrame(&parent, wxID_ANY, _("Building Mosavos..."), wxDefaultPosition, wxSize(500, 500),
                  wxDEFAULT_FRAME_STYLE),
      snapshot(parent.run_plan().value().settings),
      border_color_(parent.run_plan()->border_color),
      main_window_(parent),
      reporter_(std::make_shared<ProgressReporter>(this)) {
    auto* panel = new wxPanel(this);
    Bind(wxEVT_IDLE, &ProgressWindow::OnIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &ProgressWindow::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &ProgressWindow::OnCharHook, this);

    showpics = new wxCheckBox(panel, wxID_ANY, _("Open mosavos automatically as they're created?"));
    showdir = new wxCheckBox(panel, wxID_ANY, _("Open output directory when done?"));
    wxSize area = picture_area_size(parent.config.whole_number(key::tile_width));
    thumbnail = new wxStaticBitmap(
        panel, wxID_ANY, wxBitmap(area.GetWidth(), area.GetHeight(), wxBITMAP_SCREEN_DEPTH),
        wxDefaultPosition, area);
    // Read-only, and long lines wrap, so that a whole error line can be read without scrolling.
    message = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
    gauge = new wxGauge(panel, wxID_ANY, 1, wxDefaultPosition, wxDefaultSize,
                        wxGA_HORIZONTAL | wxGA_SMOOTH);
    time_left = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    cancel = new wxButton(panel, wxID_ANY, _("Cancel"));
    cancel->Bind(wxEVT_BUTTON, &ProgressWindow::OnCancel, this);
    showpics->Bind(wxEVT_CHECKBOX, &ProgressWindow::OnShowPics, this);

    // A vertical sizer aligns its items only across, so the items take their horizontal
    // alignment alone.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    add_spacer(sizer, 0, 10);
    sizer->Add(showpics, 0, wxALIGN_LEFT | wxLEFT, 10);
    add_spacer(sizer, 0, 10);
    sizer->Add(showdir, 0, wxALIGN_LEFT | wxLEFT, 10);
    add_spacer(sizer, 0, 10);
    sizer->Add(thumbnail, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT, 10);
    add_spacer(sizer, 0, 10);
    sizer->Add(message, 1, wxEXPAND | wxALL, 10);
    // How far the run is: the gauge across, the count and the time left after it.
    auto* progress = new wxBoxSizer(wxHORIZONTAL);
    progress->Add(gauge, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    progress->Add(time_left, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(progress, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    add_spacer(sizer, 10, 10);
    auto* buttons = new wxFlexGridSizer(1, 5, 5);
    buttons->AddGrowableCol(0);
    buttons->Add(cancel, 0, wxALIGN_CENTER);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    add_spacer(sizer, 10, 10);
    panel->SetSizer(sizer);
    // The frame fits around the panel only through a sizer of its own.
    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(panel, 1, wxEXPAND);
    SetSizer(frame_sizer);

    statusbar = CreateStatusBar(2);
    set_accessible_name(*message, _("Log"));
    set_accessible_name(*thumbnail, _("Picture placed last"));
    set_accessible_name(*gauge, _("Photographs done"));
    fit_to_screen();

    // The boxes hold their stored states before the run can read them.
    show_run_check_boxes(parent.config, *showpics, *showdir);
    reporter_->set_opens_pages(showpics->GetValue());
    ++runs_working;
    runner::start(std::make_shared<runner>(*parent.run_plan(), reporter_, parent.run_environment));
}

ProgressWindow::~ProgressWindow() {
    let_go_of_done_box();
    reporter_->window_gone();
}

bool ProgressWindow::Destroy() {
    let_go_of_done_box();
    reporter_->window_gone();
    return wxMiniFrame::Destroy();
}

void ProgressWindow::let_go_of_done_box() {
    // The box would otherwise keep a link to this window after it is deleted.
    if (done_box_) done_box_->SetParent(nullptr);
    done_box_ = nullptr;
}

void ProgressWindow::fit_to_screen() {
    SetMinSize(wxSize(400, 400));
    // Room for a screenful of log lines: fitted around its contents, the window would otherwise
    // leave the log a sliver between the tile and "Cancel".
    message->SetMinSize(wxSize(460, 220));
    Fit();
    wxSize wanted = GetSize();
    // The smallest window still shows a few lines of the log above "Cancel".
    message->SetMinSize(wxSize(message->GetCharWidth() * 20, message->GetCharHeight() * 4));
    Fit();
    SetMinSize(GetSize());
    // On a small or scaled screen the log gives up height so that "Cancel" and the status bar
    // stay on the screen.
    int display = wxDisplay::GetFromWindow(GetParent());
    wanted.DecToIfSpecified(
        wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea().GetSize());
    wanted.IncTo(GetMinSize());
    SetSize(wanted);
}

void ProgressWindow::OnIdle(wxIdleEvent&) {
    if (!reporter_->cancelled()) drain_log(*message);
}

void ProgressWindow::OnClose(wxCloseEvent&) {
    close_run();
}

void ProgressWindow::OnCancel(wxCommandEvent&) {
    close_run();
}

void ProgressWindow::OnShowPics(wxCommandEvent&) {
    reporter_->set_opens_pages(showpics->GetValue());
}

void ProgressWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        close_run();
        return;
    }
    event.Skip();
}

void ProgressWindow::close_run() {
    store_check_boxes();
    main_window_.run_ended();
    Destroy();
}

void ProgressWindow::store_check_boxes() {
    main_window_.config.set(key::showpics, showpics->GetValue());
    main_window_.config.set(key::showdir, showdir->GetValue());
}

void ProgressWindow::show_page_status(const std::string& text) {
    SetStatusText(to_wx(text), 1);
}

void ProgressWindow::show_progress(int done, int total) {
    if (total <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!first_progress_) first_progress_.emplace(done, now);
    std::optional<double> seconds_left;
    const auto& [first_done, first_time] = *first_progress_;
    if (done > first_done) {
        const double elapsed = std::chrono::duration<double>(now - first_time).count();
        seconds_left = elapsed / (done - first_done) * (total - done);
    }
    gauge->SetRange(total);
    gauge->SetValue(std::clamp(done, 0, total));
    time_left->SetLabel(to_wx(progress_text(done, total, seconds_left)));
    gauge->GetContainingSizer()->Layout();
}

std::string ProgressWindow::show_tile(const Raster& tile) {
    // The tile as it comes back from a JPEG at the encoder's default quality, made and read by
    // the same JPEG library the run's files go through.
    wxImage image(tile.width, tile.height, false);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) {
            const std::uint8_t* pixel = tile.at(x, y);
            unsigned char* out = rgb + 3 * (static_cast<std::size_t>(y) * tile.width + x);
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
        }
    bool loaded;
    {
        wxLogNull quiet;  // a failure is the run's to report, not a dialog's
        wxMemoryOutputStream jpeg;
        loaded = image.SaveFile(jpeg, wxBITMAP_TYPE_JPEG);
        if (loaded) {
            wxMemoryInputStream stream(jpeg);
            loaded = image.LoadFile(stream, wxBITMAP_TYPE_JPEG);
        }
    }
    if (!loaded) return tr("the picture area cannot read the tile");
    // A tile larger than the area is made smaller to fit it whole, caption band and all, and
    // centred on the border colour; one that fits shows as it is. The area itself keeps its size:
    // the window's layout must not change under the user.
    const wxSize area = thumbnail->GetSize();
    if (image.GetWidth() != area.GetWidth() || image.GetHeight() != area.GetHeight()) {
        const double scale = std::min({1.0, double(area.GetWidth()) / image.GetWidth(),
                                       double(area.GetHeight()) / image.GetHeight()});
        const int width = std::max(1, static_cast<int>(std::lround(image.GetWidth() * scale)));
        const int height = std::max(1, static_cast<int>(std::lround(image.GetHeight() * scale)));
        if (scale < 1) image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        const Rgb border = border_color_;
        image.Resize(area, wxPoint((area.GetWidth() - width) / 2, (area.GetHeight() - height) / 2),
                     border.red, border.green, border.blue);
    }
    thumbnail->SetBitmap(wxBitmap(image));
    return {};
}

void ProgressWindow::finish_run(const std::shared_ptr<ProgressReporter>& reporter,
                                const std::string& text) {
    ProgressWindow* window = reporter->window();
    if (!window) return;
    drain_log(*window->message);
    {
        // Over the run's window, which may go while the box is up: it then lets go of the box.
        wxMessageDialog done(window, to_wx(text + pdf_note(window->snapshot)), _("Done!"),
                             wxICON_INFORMATION);
        window->done_box_ = &done;
        done.ShowModal();
        if (ProgressWindow* still_there = reporter->window()) still_there->done_box_ = nullptr;
    }
    // The window may have been closed while the box was up, and even deleted: ask anew.
    window = reporter->window();
    if (!window) return;
    MainWindow& main_window = window->main_window_;
    if (window->showdir->GetValue() && main_window.open_folder &&
        !main_window.open_folder(window->snapshot.output_directory)) {
        // As for a page that cannot be opened: say so where a terminal would show it, go on.
        std::printf(tr_c("whoops, couldn't launch file\n%s\n"),
                    window->snapshot.output_directory.c_str());
        std::fflush(stdout);
    }
    window->store_check_boxes();
    main_window.run_ended();
    window->Destroy();
}

runner::runner(RunPlan plan, std::shared_ptr<ProgressReporter> reporter, RunEnvironment environment)
    : plan_(std::move(plan)),
      reporter_(std::move(reporter)),
      environment_(std::move(environment)) {}

void runner::main() {
    make_mosavo(plan_, *reporter_, environment_);
    --runs_working;
}

void runner::start(std::shared_ptr<runner> job) {
    // Never joined: the run ends by itself after finishing, at its first report after a cancel,
    // or with the process.
    std::thread([job = std::move(job)] { job->main(); }).detach();
}

int runner::running() {
    return runs_working;
}

}  // namespace mosavo
