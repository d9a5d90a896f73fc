// The choosers, the menus and closing the window.

#include <cstdio>
#include <optional>
#include <string>

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "ui/main_window.h"

#include "core/border_color.h"
#include "core/translation.h"
#include "pages/staged_file.h"
#include "settings/sheet_options.h"
#include "ui/about_dialog.h"
#include "ui/settings_exchange.h"
#include "ui/sheet_options_dialog.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

// The chooser opens at the folder that the field shows, or at the saved one while the field is
// empty.
void choose_folder(const Config& config, std::string_view name, const char* message, long style,
                   wxTextCtrl* field) {
    wxString start = field->GetValue();
    if (start.empty()) start = to_wx(config.text(name));
    wxDirDialog chooser(nullptr, message, start, style);
    if (chooser.ShowModal() == wxID_OK) field->SetValue(chooser.GetPath());
}

}  // namespace

std::string color_field_text(unsigned char red, unsigned char green, unsigned char blue) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", red, green, blue);
    return text;
}

void MainWindow::OnInputBrowse(wxCommandEvent&) {
    // A chooser offers to make a new folder unless the folder must exist already; a new folder
    // holds no pictures.
    choose_folder(config, key::input_directory, _("Choose a folder with your images..."),
                  wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, form_.input);
}

void MainWindow::OnOutputBrowse(wxCommandEvent&) {
    choose_folder(config, key::output_directory,
                  _("Choose a folder that will hold the output files..."),
                  wxDD_DEFAULT_STYLE | wxDD_NEW_DIR_BUTTON, form_.output);
}

void MainWindow::OnColorChoose(wxCommandEvent&) {
    wxColourData data;
    data.SetChooseFull(true);
    // The chooser starts at the colour in the field when the run could paint it.
    if (std::optional<Rgb> shown = parse_border_color(from_wx(form_.color->GetValue())))
        data.SetColour(wxColour(shown->red, shown->green, shown->blue));
    wxColourDialog chooser(nullptr, &data);
    if (chooser.ShowModal() != wxID_OK) return;
    const wxColour chosen = chooser.GetColourData().GetColour();
    form_.color->SetValue(color_field_text(chosen.Red(), chosen.Green(), chosen.Blue()));
}

void MainWindow::OnSheetOptions(wxCommandEvent&) {
    SheetOptionsDialog dialog(this, form_run_settings(*this), run_environment.caption_fonts,
                              run_environment.cache_folder);
    if (dialog.ShowModal() != wxID_OK) return;
    const RunSettings chosen = dialog.chosen();
    store_sheet_options(config, chosen);
    // A whole number typed as the dialog's picture width is pixels: the form's field keeps it.
    if (chosen.tile_width != form_run_settings(*this).tile_width)
        form_.width->ChangeValue(std::to_string(chosen.tile_width));
    show_columns_width(*this);
}

void MainWindow::OnAbout(wxCommandEvent&) {
    auto* about = new ShowAbout(nullptr, wxID_ANY, wxEmptyString);
    about->ShowModal();
    about->Destroy();
}

void MainWindow::OnQuit(wxCommandEvent&) {
    Close();
}

void MainWindow::OnClose(wxCloseEvent&) {
    try {
        save_form_settings(*this);
    } catch (...) {
        // Closing must end the program whatever happened to the settings.
        std::puts(tr_c("Could not save the settings"));
    }
    // The process ends without waiting for a run: the files that run has in the making go now,
    // and none is started or renamed before the end.
    std::unique_lock staging = abandon_staged_files();
    if (end_process)
        end_process(1);
    else
        end_now(1);
}

}  // namespace mosavo
