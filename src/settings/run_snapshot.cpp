#include "settings/run_snapshot.h"

#include "settings/sheet_options.h"

namespace mosavo {

RunSettings run_settings_from(const Config& config) {
    RunSettings run;
    run.input_directory = config.text(key::input_directory);
    run.output_directory = config.text(key::output_directory);
    run.tile_width = config.whole_number(key::tile_width);
    run.border_thickness = config.whole_number(key::border_thickness);
    run.border_color = config.text(key::border_color);
    run.output_filename = config.text(key::output_filename);
    // Start stores the two check boxes as "True" or "False"; a boolean here means the form was
    // never copied and counts as off.
    run.randomize = config.is_text(key::randomize, "True");
    run.overlay = config.is_text(key::overlay, "True");
    run.subdirs = config.flag(key::subdirs);
    run.include_odd_proportions = config.flag(key::includebad);
    run.write_document_maps = config.flag(key::documentmap);
    read_sheet_options(config, run);
    return run;
}

}  // namespace mosavo
