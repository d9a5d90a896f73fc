#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "core/run_settings.h"
#include "run/run_environment.h"
#include "settings/config.h"

class wxButton;
class wxCheckBox;
class wxCloseEvent;
class wxCommandEvent;
class wxMenu;
class wxStatusBar;
class wxTextCtrl;

namespace mosavo {

/// The version that the window title shows behind "Mosavo! v".
inline constexpr std::string_view program_version = ".79";

/// The fixed ids of the menu items; the settings exchange finds the check items by them.
namespace menu_id {
inline constexpr int quit = 1;
inline constexpr int about = 2;
inline constexpr int subdirs = 3;
inline constexpr int include_odd_proportions = 4;
inline constexpr int write_document_maps = 5;
inline constexpr int sheet_options = 6;
}  // namespace menu_id

/// The controls of the main window's form.
struct FormControls {
    /// Input folder field.
    wxTextCtrl* input = nullptr;
    /// Output folder field (not the log text).
    wxTextCtrl* output = nullptr;
    /// File name stem of the pages.
    wxTextCtrl* filename = nullptr;
    /// Border colour: a name or "(r, g, b)".
    wxTextCtrl* color = nullptr;
    /// Border thickness in pixels.
    wxTextCtrl* thickness = nullptr;
    /// Picture width in pixels.
    wxTextCtrl* width = nullptr;
    /// Print each file name on its tile.
    wxCheckBox* overlay = nullptr;
    /// Shuffle the pictures.
    wxCheckBox* randomize = nullptr;
    /// Chooser of the input folder.
    wxButton* browse1 = nullptr;
    /// Chooser of the output folder.
    wxButton* browse2 = nullptr;
    /// Colour chooser.
    wxButton* color_chooser = nullptr;
    /// Start, or Cancel while a run goes on.
    wxButton* startbutton = nullptr;
    /// The Preferences menu; its check items have the ids 3 to 5, "Sheet options" the id 6.
    wxMenu* prefs = nullptr;
    /// One field: the latest message.
    wxStatusBar* statusbar = nullptr;
};

/// The program's main window: the form with a run's settings, the Preferences menu, the
/// Start/Cancel button and a one-field status bar. It owns the settings map for the life of the
/// program; closing it saves the settings and ends the process.
class MainWindow : public wxFrame {
public:
    /// Builds the form and fills it from the default settings merged with the settings file.
    MainWindow();

    /// The settings map. GUI thread only.
    Config config;

    /// Ends the process with the given status once the settings are saved. Tests replace it.
    std::function<void(int status)> end_process;
    /// What runs take from their surroundings: real pauses, the fonts, the temporary folder.
    RunEnvironment run_environment = desktop_environment();
    /// Opens the output folder with the desktop's file manager after a run. Tests replace it.
    std::function<bool(const std::string& folder)> open_folder;

    /// The form's controls, for the exchange with the settings map and for tests that use the
    /// form as a person would.
    const FormControls& form() const { return form_; }
    /// The window of the run going on; empty once it has gone.
    wxFrame* run_window() const { return run_window_; }
    /// The run that Start began has ended, whichever way: Start is back and the status is blank.
    void run_ended();

    /// Start pressed: checks the form and opens a run's window; Cancel pressed: closes it.
    void OnStart(wxCommandEvent& event);
    /// Lets the user pick the input folder, starting from the one in the field.
    void OnInputBrowse(wxCommandEvent& event);
    /// Lets the user pick or make the output folder, starting from the one in the field.
    void OnOutputBrowse(wxCommandEvent& event);
    /// Lets the user pick a border colour, starting from the field's; the field receives it as
    /// "(r, g, b)".
    void OnColorChoose(wxCommandEvent& event);
    /// Preferences > Sheet options: the dialog of paper, output, header and footer, captions
    /// and photographs; OK stores its choices in the settings.
    void OnSheetOptions(wxCommandEvent& event);
    /// Help > About.
    void OnAbout(wxCommandEvent& event);
    /// File > Quit: closes the window.
    void OnQuit(wxCommandEvent& event);
    /// The window closes: saves the settings and ends the process with status 1.
    void OnClose(wxCloseEvent& event);

protected:
    /// Opens the window of a run that Start accepted, with this window as its parent, and gives
    /// it; null when no run window opens.
    virtual wxFrame* open_run_window();

private:
    void build_form();
    void build_menus();
    void set_icon();
    void start_run();
    void cancel_run();

    FormControls form_;
    // Whether a run goes on: from an accepted Start until run_ended.
    bool running_ = false;
    wxWeakRef<wxFrame> run_window_;
};

/// Ends the process at once with the status, after flushing standard output.
[[noreturn]] void end_now(int status);

/// The colour field's text for a colour: "(r, g, b)" in decimal.
std::string color_field_text(unsigned char red, unsigned char green, unsigned char blue);

}  // namespace mosavo
