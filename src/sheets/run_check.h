#pragma once

#include <string>
#include <vector>

#include "sheets/run_settings.h"

namespace mosavo {

/// The settings that a problem can be about.
enum class Setting {
    output_filename,
    border_thickness,
    picture_width,
    border_color,
    caption_template,
    caption_color,
    caption_size,
    // paper and print output
    paper,
    dpi,
    margin,
    header,
    footer,
    // Which photographs, in what order, and how each fills its tile.
    columns,
    shuffle_seed,
};

/// One problem of a run's settings: which setting, and the text a user reads.
struct SettingsProblem {
    Setting setting;
    std::string message;
};

/// The problems of a run's settings that would make it fail before it places a single
/// photograph, in the order of the form. Empty when the run may start. An empty file name or
/// colour is no problem: the front ends put in the default.
std::vector<SettingsProblem> settings_problems(const RunSettings& settings);

/// The run's caption options from its settings, once settings_problems() found none.
CaptionOptions caption_options(const RunSettings& settings);

}  // namespace mosavo
