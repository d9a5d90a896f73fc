#include "ui/main_window.h"
#include "core/translation.h"
#include "run/run_environment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/iconbndl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "settings/shell_folders.h"
#include "ui/accessible.h"
#include "ui/settings_exchange.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

constexpr int long_field_width = 150;
constexpr int short_field_width = 50;
// Looked up in the working folder.
constexpr const char* icon_file = "icon.ico";

wxString window_title() {
    return "Mosavo! v" + to_wx(program_version);
}

wxStaticText* add_label(wxFlexGridSizer* grid, wxWindow* parent, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    grid->Add(label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    return label;
}

wxTextCtrl* new_field(wxWindow* parent, int width) {
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
}

// A field for a number of pixels: wide enough for four digits in the desktop's font, and never
// narrower than the form's short fields.
wxTextCtrl* new_number_field(wxWindow* parent) {
    auto* field = new_field(parent, short_field_width);
    // A pixel more for the text cursor behind the last digit.
    const int digits = field->GetTextExtent("0000").x + 1;
    const int wanted = field->GetSizeFromTextSize(digits).x;
    if (wanted > short_field_width) field->SetInitialSize(wxSize(wanted, -1));
    return field;
}

// A field that takes the column's width but keeps its own height: the buttons beside it are
// taller than a text field under GTK, and stretched fields would differ in height from row to row.
wxSizer* across(wxWindow* field) {
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    cell->Add(field, 1, wxALIGN_CENTER_VERTICAL);
    return cell;
}

// A control followed by a short note, as one cell of the form; screen readers read the note
// after the control's name.
wxFlexGridSizer* with_note(wxWindow* parent, wxWindow* control, const wxString& note) {
    auto* cell = new wxFlexGridSizer(2, 0, 5);
    cell->Add(control);
    cell->Add(new wxStaticText(parent, wxID_ANY, note), 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    if (!note.empty()) set_accessible_description(*control, note);
    return cell;
}

void add_empty_cell(wxFlexGridSizer* grid) {
    grid->Add(0, 0);
}

// A folder field that takes a folder dragged from a file manager; a dropped file stands for the
// folder it is in.
class FolderDrop : public wxFileDropTarget {
public:
    explicit FolderDrop(wxTextCtrl* field) : field_(field) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        if (names.empty()) return false;
        std::filesystem::path path(from_wx(names[0]));
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) path = path.parent_path();
        if (path.empty()) return false;
        field_->SetValue(to_wx(path.string()));
        field_->SetFocus();
        return true;
    }

private:
    wxTextCtrl* field_;
};

}  // namespace

void end_now(int status) {
    // Ending at once skips the usual flush of the output buffers at exit.
    std::fflush(stdout);
    std::_Exit(status);
}

MainWindow::MainWindow()
    : wxFrame(nullptr, wxID_ANY, window_title(), wxDefaultPosition, wxSize(450, 345),
              wxDEFAULT_FRAME_STYLE),
      end_process(end_now),
      open_folder(open_in_desktop) {
    Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
    build_form();
    build_menus();
    form_.statusbar = CreateStatusBar(1);
    set_icon();
    SetMinSize(wxSize(400, 310));
    Fit();
    // The form cannot shrink below what it needs: its buttons would be cut off, its rows overlap.
    SetMinSize(GetSize());

    ShellFolders folders = read_shell_folders();
    config = default_config(folders.desktop, folders.pictures);
    persistent_config_load(*this);
    show_settings_in_form(*this);
}

void MainWindow::build_form() {
    auto* panel = new wxPanel(this, wxID_ANY);

    // Created row by row: Tab follows the order of creation, so each button comes right after
    // the field that it fills.
    form_.input = new_field(panel, long_field_width);
    form_.browse1 = new wxButton(panel, wxID_ANY, _("browse"));
    form_.output = new_field(panel, long_field_width);
    form_.browse2 = new wxButton(panel, wxID_ANY, _("browse"));
    form_.filename = new_field(panel, long_field_width);
    form_.color = new_field(panel, long_field_width);
    form_.color_chooser = new wxButton(panel, wxID_ANY, _("choose"));
    form_.thickness = new_number_field(panel);
    form_.width = new_number_field(panel);
    form_.overlay = new wxCheckBox(panel, wxID_ANY, _("(print the filename on the pic?)"));
    form_.randomize = new wxCheckBox(panel, wxID_ANY, wxEmptyString);
    form_.startbutton = new wxButton(panel, wxID_ANY, _("Start"));
    // Return in a field presses Start.
    form_.startbutton->SetDefault();

    auto* labelsizer = new wxFlexGridSizer(3, 5, 5);
    labelsizer->AddGrowableCol(1);
    link_label(*add_label(labelsizer, panel, _("Input Directory: ")), *form_.input);
    labelsizer->Add(across(form_.input), 0, wxEXPAND);
    labelsizer->Add(form_.browse1, 0, wxEXPAND);
    link_label(*add_label(labelsizer, panel, _("Output Directory: ")), *form_.output);
    labelsizer->Add(across(form_.output), 0, wxEXPAND);
    labelsizer->Add(form_.browse2, 0, wxEXPAND);
    link_label(*add_label(labelsizer, panel, _("Output Filename: ")), *form_.filename);
    labelsizer->Add(across(form_.filename), 0, wxEXPAND);
    add_empty_cell(labelsizer);
    link_label(*add_label(labelsizer, panel, _("Border color: ")), *form_.color);
    labelsizer->Add(across(form_.color), 0, wxEXPAND);
    labelsizer->Add(form_.color_chooser, 0, wxEXPAND);
    link_label(*add_label(labelsizer, panel, _("Border thickness: ")), *form_.thickness);
    labelsizer->Add(with_note(panel, form_.thickness, _("(in pixels, recommend 5 or so)")), 0,
                    wxEXPAND);
    add_empty_cell(labelsizer);
    link_label(*add_label(labelsizer, panel, _("Picture width: ")), *form_.width);
    labelsizer->Add(with_note(panel, form_.width, _("(in pixels, recommend 250 or so)")), 0,
                    wxEXPAND);
    add_empty_cell(labelsizer);
    wxStaticText* overlay_label = add_label(labelsizer, panel, _("Overlay filename? "));
    labelsizer->Add(with_note(panel, form_.overlay, ""), 0, wxEXPAND);
    add_empty_cell(labelsizer);
    wxStaticText* randomize_label = add_label(labelsizer, panel, _("Randomize? "));
    labelsizer->Add(with_note(panel, form_.randomize, ""), 0, wxEXPAND);
    add_empty_cell(labelsizer);

    // The overlay box's own text is the longer explanation of its label.
    link_label(*overlay_label, *form_.overlay);
    set_accessible_description(*form_.overlay, form_.overlay->GetLabel());
    link_label(*randomize_label, *form_.randomize);
    toggle_on_click(*overlay_label, *form_.overlay);
    toggle_on_click(*randomize_label, *form_.randomize);
    // The two "browse" buttons look alike; what they choose is in the row.
    set_accessible_name(*form_.browse1, _("Browse for the input directory"));
    set_accessible_name(*form_.browse2, _("Browse for the output directory"));
    set_accessible_name(*form_.color_chooser, _("Choose the border color"));

    auto* buttonsizer = new wxFlexGridSizer(1, 5, 5);
    buttonsizer->AddGrowableCol(0);
    buttonsizer->Add(form_.startbutton);

    auto* mainsizer = new wxBoxSizer(wxVERTICAL);
    mainsizer->Add(5, 5);
    mainsizer->Add(labelsizer, 0, wxEXPAND | wxALL, 10);
    mainsizer->Add(10, 10);
    mainsizer->Add(buttonsizer, 0, wxALIGN_CENTER | wxALL, 5);
    mainsizer->Add(10, 10);
    panel->SetSizer(mainsizer);
    // Through a sizer of its own the frame knows the form's size, so that fitting the frame and
    // its minimum size take the form's needs into account.
    auto* framesizer = new wxBoxSizer(wxVERTICAL);
    framesizer->Add(panel, 1, wxEXPAND);
    SetSizer(framesizer);

    form_.input->SetDropTarget(new FolderDrop(form_.input));
    form_.output->SetDropTarget(new FolderDrop(form_.output));

    form_.browse1->Bind(wxEVT_BUTTON, &MainWindow::OnInputBrowse, this);
    form_.browse2->Bind(wxEVT_BUTTON, &MainWindow::OnOutputBrowse, this);
    form_.color_chooser->Bind(wxEVT_BUTTON, &MainWindow::OnColorChoose, this);
    form_.startbutton->Bind(wxEVT_BUTTON, &MainWindow::OnStart, this);
    Bind(wxEVT_CHAR_HOOK, &MainWindow::OnCharHook, this);
}

void MainWindow::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // The button itself still takes Return or Space when it has the focus.
    if (enter && running_ && FindFocus() != form_.startbutton) return;
    event.Skip();
}

void MainWindow::build_menus() {
    auto* file = new wxMenu;
    file->Append(menu_id::quit, _("&Quit\tCtrl+Q"));
    form_.prefs = new wxMenu;
    form_.prefs->AppendCheckItem(menu_id::subdirs, _("Include &subdirectories"));
    form_.prefs->AppendCheckItem(menu_id::include_odd_proportions, _("Include &odd-sized pics"));
    form_.prefs->AppendCheckItem(menu_id::write_document_maps, _("Create &text files"));
    form_.prefs->AppendSeparator();
    form_.prefs->Append(menu_id::sheet_options, translated(N_("Sheet &options\u2026\tCtrl+,")));
    auto* help = new wxMenu;
    help->Append(menu_id::about, _("&About"));

    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(form_.prefs, _("&Preferences"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);

    Bind(wxEVT_MENU, &MainWindow::OnQuit, this, menu_id::quit);
    Bind(wxEVT_MENU, &MainWindow::OnAbout, this, menu_id::about);
    Bind(wxEVT_MENU, &MainWindow::OnSheetOptions, this, menu_id::sheet_options);
}

void MainWindow::set_icon() {
    wxIconBundle icons;
    // The bundle asserts on a file that it cannot open.
    if (wxFileExists(icon_file)) {
        // A missing icon is reported below in one line, not in a wx error box.
        wxLogNull quiet;
        // Every size in the file, so that the desktop can pick the one it shows best.
        icons.AddIcon(icon_file, wxBITMAP_TYPE_ICO);
    }
    if (icons.IsEmpty()) {
        std::puts(tr_c("Error setting icon"));
        std::fflush(stdout);
        return;
    }
    SetIcons(icons);
}

}  // namespace mosavo
