#include "sheets/run_plan.h"

#include <utility>

#include "sheets/page_geometry.h"

namespace mosavo {

PlannedRun plan_run(const RunSettings& settings) {
    PlannedRun planned;
    RunPlan plan;
    plan.settings = settings;
    planned.problems = check_run_settings(settings, plan);
    if (!planned.problems.empty()) return planned;

    // The check has read the frame, the width, the colours, the caption template and the
    // header and footer; the rest follows from them or is taken as it is.
    plan.cell_height = cell_height(plan.picture_width);
    CaptionOptions& captions = plan.captions;
    captions.points = settings.caption_size;
    captions.dpi = settings.dpi;
    captions.position = settings.caption_position;
    captions.band = settings.caption_band;
    captions.fit = settings.caption_fit;
    captions.input_folder = settings.input_directory;
    planned.plan = std::move(plan);
    return planned;
}

}  // namespace mosavo
