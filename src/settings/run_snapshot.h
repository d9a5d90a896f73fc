#pragma once

#include "core/run_settings.h"
#include "settings/config.h"

namespace mosavo {

/// The settings that a run takes when it starts. Folders, file name and colour are read as
/// texts (Config::text); width and thickness as whole numbers, falling back to 250 and 5;
/// randomize and overlay are on only when they hold exactly the text "True"; subdirs,
/// includebad and documentmap are booleans, falling back to their defaults; the sheet options
/// as read_sheet_options reads them.
RunSettings run_settings_from(const Config& config);

}  // namespace mosavo
