// Start and Cancel: checking the form, the defaults of a run, and opening or closing its window.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/shown_name.h"
#include "core/translation.h"
#include "run/output_folder.h"
#include "run/run_check.h"
#include "run/run_plan.h"
#include "run/sheet_preview.h"
#include "settings/config.h"
#include "settings/run_snapshot.h"
#include "ui/log_channel.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/settings_exchange.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

// What Start turns down: the check's message, and what would work in its place (empty when the
// message says it already).
struct Refusal {
    std::string message;
    std::string hint;
};

// Checks the settings as Start copied them from the form. Every check runs, and a later failure
// replaces the message of an earlier one. A missing output folder is made only when the run may
// start. Gives the refusal to show, with an empty message when the run may start; `plan` then
// holds the run's plan, with the defaults of an empty file name and colour in its settings.
Refusal check_settings(const Config& config, std::optional<RunPlan>& plan) {
    const std::string input = config.text(key::input_directory);
    const bool input_ok = exists(input);
    Refusal refusal;
    const SettingValue* thickness = config.find(key::border_thickness);
    bool thickness_read = thickness && is_whole_number(*thickness);
    if (!thickness_read)
        refusal = {tr("Invalid value for border size..."), refusal_hint(Setting::border_thickness)};
    const SettingValue* width = config.find(key::tile_width);
    bool width_read = width && is_whole_number(*width);
    if (!width_read)
        refusal = {tr("Invalid value for picture width..."), refusal_hint(Setting::tile_width)};
    // Then whatever would keep every photograph off the page; the numbers only once both read
    // as numbers. An empty file name or colour gets its default below.
    RunSettings settings = run_settings_from(config);
    if (settings.output_filename.empty()) settings.output_filename = RunSettings{}.output_filename;
    if (settings.border_color.empty()) settings.border_color = RunSettings{}.border_color;
    PlannedRun planned = plan_run(settings);
    for (const SettingsProblem& problem : planned.problems) {
        bool about_numbers =
            problem.setting == Setting::border_thickness || problem.setting == Setting::tile_width;
        if (!(thickness_read && width_read) && about_numbers) continue;
        // A message that only names the setting gets what would work; the others tell it.
        const bool says_what_works = problem.message.find(':') != std::string::npos;
        refusal = {problem.message, says_what_works ? "" : refusal_hint(problem.setting)};
    }
    if (!refusal.message.empty()) return refusal;
    const std::string output = config.text(key::output_directory);
    if (!exists(output) && !(input_ok ? make_folder(output) : could_make_folder(output)))
        return {tr("Invalid output directory..."),
                output.empty()
                    ? ""
                    : fill_in(tr("The folder \"%s\" cannot be made."), shown_name(output))};
    if (!input_ok) return {tr("Invalid input directory..."), missing_input_folder(input)};
    plan = std::move(planned.plan);
    return {};
}

void show_whoops(const Refusal& refusal) {
    // The message keeps its four blanks; what would work goes on a line of its own.
    std::string text = refusal.message + "    ";
    if (!refusal.hint.empty()) text += "\n" + refusal.hint;
    wxMessageDialog box(nullptr, to_wx(text), _("Whoops!"), wxOK | wxICON_EXCLAMATION);
    box.ShowModal();
}

}  // namespace

void MainWindow::OnStart(wxCommandEvent&) {
    try {
        if (running_)
            cancel_run();
        else
            start_run();
    } catch (const std::exception& failure) {
        // Out of memory, most likely; the form stays as it was and can be tried again.
        std::printf(tr_c("Could not start: %s\n"), failure.what());
        std::fflush(stdout);
    }
}

void MainWindow::start_run() {
    copy_form_for_run(*this);
    std::optional<RunPlan> plan;
    const Refusal refusal = check_settings(config, plan);
    write(this, std::string(clear_message));
    if (!refusal.message.empty() || !plan) {
        show_whoops(refusal);
        return;
    }

    // The width the columns chose is the one the run takes: the field shows it.
    if (plan->settings.columns > 0) form_.width->ChangeValue(std::to_string(plan->tile_width));
    copy_form_for_run(*this);
    // The defaults go into the settings only; the fields stay as the user left them.
    if (config.text(key::output_filename).empty()) {
        config.set(key::output_filename, RunSettings{}.output_filename);
        write(this, tr("No output filename specified, using \"mosavo\"."));
    }
    if (config.text(key::border_color).empty()) {
        config.set(key::border_color, RunSettings{}.border_color);
        write(this, tr("No border color specified, using red."));
    }
    run_plan_ = std::move(plan);
    SetStatusText(_("Press cancel to stop processing"), 0);
    form_.startbutton->SetLabel(_("Cancel"));
    running_ = true;

    run_window_ = open_run_window();
    if (run_window_) run_window_->Show();
}

void MainWindow::cancel_run() {
    // The run's window may already have gone by itself.
    if (run_window_) run_window_->Destroy();
    run_ended();
}

void MainWindow::run_ended() {
    running_ = false;
    run_window_ = nullptr;
    form_.startbutton->SetLabel(_("Start"));
    SetStatusText(wxEmptyString, 0);
}

wxFrame* MainWindow::open_run_window() {
    return new ProgressWindow(*this);
}

}  // namespace mosavo
