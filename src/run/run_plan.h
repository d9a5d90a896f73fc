#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/raster.h"
#include "core/run_settings.h"
#include "pages/paper.h"
#include "run/run_check.h"
#include "text/caption.h"
#include "text/sheet_heading.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_preparation.h"

namespace mosavo {

/// A run's settings, checked and read once: the values that every later stage of the run (and
/// the picture of its first sheet) takes, typed. A value of its own, safe to hand to another
/// thread.
struct RunPlan {
    /// The settings it was made from.
    RunSettings settings;
    /// The paper, the canvas and the bands of the header and footer.
    SheetFrame frame;
    /// The width of every tile: the one the columns ask for when they are set, else the
    /// settings' own.
    std::int64_t tile_width = 250;
    /// The height of the cell of a tile that wide.
    double cell_height = 0;
    /// The colour of the sheets; the default one for an empty colour.
    Rgb border_color{255, 0, 0};
    /// What every caption says and how it looks.
    CaptionOptions captions;
    /// The header and footer, read; empty for none.
    HeadingText header;
    HeadingText footer;
    /// What every sheet's header and footer say of the input folder: its name and its full
    /// path, shown as the log shows names. The rest of the facts belong to each sheet.
    SheetFacts facts;
};

/// What planning a run gives: its plan, or the problems that keep the settings from making one.
struct PlannedRun {
    /// Set exactly when there are no problems.
    std::optional<RunPlan> plan;
    /// In the order of the form, with the texts a user reads (see check_run_settings).
    std::vector<SettingsProblem> problems;
};

/// Checks a run's settings and reads every value the run takes from them, once.
PlannedRun plan_run(const RunSettings& settings);

/// How the pictures of a run with this plan become tiles: the width the sheet gives them, their
/// fit and formats, with decodes taken from and kept in `cache` (null for none).
TileRecipe run_tile_recipe(const RunPlan& plan, TileCache* cache);

}  // namespace mosavo
