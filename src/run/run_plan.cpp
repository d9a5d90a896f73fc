#include "run/run_plan.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/shown_name.h"
#include "pages/page_geometry.h"

namespace mosavo {

namespace {

// The input folder as a header names it: absolute, and by its own name even when its text ends
// in "/".
void set_folder_facts(const std::string& input_directory, SheetFacts& facts) {
    std::error_code error;
    std::filesystem::path input = std::filesystem::absolute(input_directory, error);
    input = input.lexically_normal();
    if (!input.has_filename() && input.has_parent_path()) input = input.parent_path();
    facts.path = shown_name(input.string());
    facts.folder = shown_name(input.filename().string());
}

}  // namespace

PlannedRun plan_run(const RunSettings& settings) {
    PlannedRun planned;
    RunPlan plan;
    plan.settings = settings;
    planned.problems = check_run_settings(settings, plan);
    if (!planned.problems.empty()) return planned;

    // The check has read the frame, the width, the colours, the caption template and the
    // header and footer; the rest follows from them or is taken as it is.
    plan.cell_height = cell_height(plan.tile_width);
    CaptionOptions& captions = plan.captions;
    captions.points = settings.caption_size;
    captions.dpi = settings.dpi;
    captions.position = settings.caption_position;
    captions.band = settings.caption_band;
    captions.fit = settings.caption_fit;
    captions.input_folder = settings.input_directory;
    // Tiles of justified rows differ in width; their captions keep the size of the set width.
    if (settings.layout == SheetLayout::justified) captions.size_width = plan.tile_width;
    set_folder_facts(settings.input_directory, plan.facts);
    planned.plan = std::move(plan);
    return planned;
}

TileRecipe run_tile_recipe(const RunPlan& plan, TileCache* cache) {
    const RunSettings& settings = plan.settings;
    TileRecipe recipe{plan.tile_width, plan.cell_height, settings.include_odd_proportions, nullptr};
    recipe.fit = settings.fit;
    recipe.raw_previews = settings.formats == PhotographFormats::all;
    recipe.cache = cache;
    return recipe;
}

}  // namespace mosavo
