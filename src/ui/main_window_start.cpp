// Start and Cancel: checking the form, the defaults of a run, and opening or closing its window.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/button.h>
#include <wx/msgdlg.h>

#include "settings/config.h"
#include "sheets/border_color.h"
#include "ui/child_window.h"
#include "ui/log_channel.h"
#include "ui/main_window.h"
#include "ui/settings_exchange.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

// Makes the folder with all its missing parents; gives whether it exists afterwards.
bool make_folder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    fs::create_directories(path, error);
    return !error && fs::exists(path, error);
}

// Checks the settings as Start copied them from the form. Every check runs, and a later failure
// replaces the message of an earlier one; a missing output folder is made whatever the others
// find. Gives the message to show, or the empty text when the run may start.
std::string check_settings(const Config& config) {
    std::string message;
    if (!exists(config.text(key::input_directory))) message = "Invalid input directory...";
    const std::string output = config.text(key::output_directory);
    if (!exists(output) && !make_folder(output)) message = "Invalid output directory...";
    const SettingValue* thickness = config.find(key::border_thickness);
    if (!thickness || !is_whole_number(*thickness)) message = "Invalid value for border size...";
    const SettingValue* width = config.find(key::picture_width);
    if (!width || !is_whole_number(*width)) message = "Invalid value for picture width...";
    // An empty colour becomes red below; any other colour must be one the run can paint, or it
    // could not make a single page.
    const std::string color = config.text(key::border_color);
    if (!color.empty() && !parse_border_color(color)) message = "Invalid border color...";
    return message;
}

void show_whoops(const std::string& message) {
    wxMessageDialog box(nullptr, to_wx(message + "    "), "Whoops!", wxOK | wxICON_EXCLAMATION);
    box.ShowModal();
}

}  // namespace

void MainWindow::OnStart(wxCommandEvent&) {
    try {
        if (startbutton->GetLabel() == "Cancel")
            cancel_run();
        else
            start_run();
    } catch (const std::exception& failure) {
        // Out of memory, most likely; the form stays as it was and can be tried again.
        std::printf("Could not start: %s\n", failure.what());
        std::fflush(stdout);
    }
}

void MainWindow::start_run() {
    updateConfigFile(*this);
    const std::string message = check_settings(config);
    write(this, std::string(clear_message));
    if (!message.empty()) {
        show_whoops(message);
        return;
    }

    updateConfigFile(*this);
    // The defaults go into the settings only; the fields stay as the user left them.
    if (config.text(key::output_filename).empty()) {
        config.set(key::output_filename, std::string("mosavo"));
        write(this, "No output filename specified, using \"mosavo\".");
    }
    if (config.text(key::border_color).empty()) {
        config.set(key::border_color, std::string("red"));
        write(this, "No border color specified, using red.");
    }
    SetStatusText("Press cancel to stop processing", 0);
    startbutton->SetLabel("Cancel");

    child = open_child();
    if (child) child->Show();
}

void MainWindow::cancel_run() {
    // The run's window may already have gone by itself.
    if (child) child->Destroy();
    child = nullptr;
    startbutton->SetLabel("Start");
    SetStatusText(wxEmptyString, 0);
}

wxFrame* MainWindow::open_child() {
    return new ChildWindow(*this);
}

}  // namespace mosavo
