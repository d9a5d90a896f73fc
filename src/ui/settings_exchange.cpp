/*
 * Moves settings between the main window's settings map and its form controls, in the kind each
 * moment needs. At start-up the settings file is merged into the map and the controls are filled
 * from it. At Start, copy_form_for_run writes the form into the map with sizes as numbers where
 * they parse and the two form check boxes as "True"/"False" texts. At close, save_form_settings
 * keeps the sizes as typed and every check mark as a boolean, then writes the file.
 * form_run_settings and show_columns_width do the Start copy on a copy of the map, so previewing a
 * run leaves the window's settings untouched.
 */
#include "ui/settings_exchange.h"

#include <optional>
#include <string>

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "core/whole_number.h"
#include "run/run_plan.h"
#include "settings/run_snapshot.h"
#include "settings/settings_store.h"
#include "ui/main_window.h"
#include "ui/program_folder.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

std::filesystem::path settings_path() {
    return settings_file_path(program_folder());
}

void show_text(wxTextCtrl* field, const Config& config, std::string_view name) {
    // ChangeValue: filling the form is not an edit by the user.
    field->ChangeValue(to_wx(config.text(name)));
}

std::string field_text(const wxTextCtrl* field) {
    return from_wx(field->GetValue());
}

// A size as Start wants it: a number when the field holds one, else the text for the check to
// report.
SettingValue size_value(const wxTextCtrl* field) {
    std::string text = field_text(field);
    // A field reading "250" is stored as the number 250; "25o" does not parse and is kept as the
    // text, so the check at Start can quote it as typed.
    if (std::optional<std::int64_t> number = parse_whole_number(text)) return *number;
    return text;
}

// The fields and Preferences items are stored alike at Start and at close.
void copy_common(const FormControls& form, Config& config) {
    config.set(key::input_directory, field_text(form.input));
    config.set(key::output_directory, field_text(form.output));
    config.set(key::output_filename, field_text(form.filename));
    config.set(key::border_color, field_text(form.color));
    // The Preferences items are menu check items, read by their menu ids rather than from form
    // controls.
    config.set(key::subdirs, form.prefs->IsChecked(menu_id::subdirs));
    config.set(key::includebad, form.prefs->IsChecked(menu_id::include_odd_proportions));
    config.set(key::documentmap, form.prefs->IsChecked(menu_id::write_document_maps));
}

void copy_form_for_run(const FormControls& form, Config& config) {
    copy_common(form, config);
    config.set(key::border_thickness, size_value(form.thickness));
    config.set(key::tile_width, size_value(form.width));
    // Unlike save_form_settings, these two flags go in as texts here, not as booleans.
    config.set(key::randomize, std::string(form.randomize->GetValue() ? "True" : "False"));
    config.set(key::overlay, std::string(form.overlay->GetValue() ? "True" : "False"));
}

}  // namespace

void persistent_config_load(MainWindow& window) {
    persistent_config_load(window.config, settings_path());
}

void show_settings_in_form(MainWindow& window) {
    const Config& config = window.config;
    show_text(window.form().input, config, key::input_directory);
    show_text(window.form().output, config, key::output_directory);
    show_text(window.form().filename, config, key::output_filename);
    show_text(window.form().color, config, key::border_color);
    show_text(window.form().thickness, config, key::border_thickness);
    show_text(window.form().width, config, key::tile_width);
    window.form().randomize->SetValue(config.flag(key::randomize));
    window.form().overlay->SetValue(config.flag(key::overlay));
    window.form().prefs->Check(menu_id::subdirs, config.flag(key::subdirs));
    window.form().prefs->Check(menu_id::include_odd_proportions, config.flag(key::includebad));
    window.form().prefs->Check(menu_id::write_document_maps, config.flag(key::documentmap));
}

void copy_form_for_run(MainWindow& window) {
    copy_form_for_run(window.form(), window.config);
}

RunSettings form_run_settings(const MainWindow& window) {
    // Copied by value, so the window's own map does not see the Start conversion.
    Config config = window.config;
    copy_form_for_run(window.form(), config);
    return run_settings_from(config);
}

void save_form_settings(MainWindow& window) {
    Config& config = window.config;
    copy_common(window.form(), config);
    // The raw field texts, not size_value, so an entry that does not parse survives into the
    // settings file and comes back as it was typed.
    config.set(key::border_thickness, field_text(window.form().thickness));
    config.set(key::tile_width, field_text(window.form().width));
    config.set(key::randomize, window.form().randomize->GetValue());
    config.set(key::overlay, window.form().overlay->GetValue());
    // Written only after every field has been copied in, so the file holds the whole form.
    save_program_settings(program_folder(), config);
}

void show_run_check_boxes(const Config& config, wxCheckBox& showpics, wxCheckBox& showdir) {
    // Only these two keys are read here; storing them back is left to the run window.
    showpics.SetValue(config.flag(key::showpics));
    showdir.SetValue(config.flag(key::showdir));
}

}  // namespace mosavo

namespace mosavo {

void show_columns_width(MainWindow& window) {
    const RunSettings run = form_run_settings(window);
    // Columns of zero or less mean the width field chooses the picture width, so it is left as
    // typed.
    if (run.columns <= 0) return;
    // The field then holds the width a run takes, and the settings file keeps it from there.
    if (std::optional<RunPlan> plan = plan_run(run).plan)
        window.form().width->ChangeValue(std::to_string(plan->tile_width));
}

}  // namespace mosavo
