#pragma once

#include "core/run_settings.h"
#include "settings/config.h"

namespace mosavo {

/// Reads the sheet options from the settings into `run`, each under its row's key in
/// `option_table()`. An option whose key is absent, or
/// holds a value of the wrong kind or a word that names no choice, keeps the value `run` has;
/// the other options are read all the same. Texts are taken as they are: the run's check tells
/// what is wrong with a paper, margin or template.
void read_sheet_options(const Config& config, RunSettings& run);

/// Stores the sheet options of `run` in the settings: the key of an option at its default is
/// taken out, every other is set. The settings file keeps them after the thirteen keys of the
/// form.
void store_sheet_options(Config& config, const RunSettings& run);

}  // namespace mosavo
