#pragma once

// The settings map and the windows' controls: which control shows which setting, and in which
// kind each setting is stored at start-up, at Start and at close.

#include "core/run_settings.h"

class wxCheckBox;

namespace mosavo {

class Config;
class MainWindow;

/// Merges the settings file in the program's folder over the window's settings. A file that
/// cannot be read changes nothing and is not reported.
void persistent_config_load(MainWindow& window);

/// Fills the form, its two check boxes and the Preferences check items from the settings.
void show_settings_in_form(MainWindow& window);

/// Copies the form into the settings at Start: the two sizes as whole numbers when they read as
/// one (else the field's text), randomize and overlay as the texts "True" or "False", the
/// Preferences items as booleans.
void copy_form_for_run(MainWindow& window);

/// The settings of a run that Start would begin now, read from the form as Start copies it,
/// without changing the settings map. Sizes that do not read take their defaults.
RunSettings form_run_settings(const MainWindow& window);

/// Copies the form into the settings as the settings file keeps them (the sizes as the fields'
/// texts, every check mark as a boolean) and writes the settings file.
void save_form_settings(MainWindow& window);

/// When the columns choose the picture width, shows the width they choose for the form's
/// settings in its width field; leaves the field as it is otherwise.
void show_columns_width(MainWindow& window);

/// Sets a run window's two check boxes from the settings showpics and showdir.
void show_run_check_boxes(const Config& config, wxCheckBox& showpics, wxCheckBox& showdir);

}  // namespace mosavo
