#include "run/sheet_preview.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "core/sheet_code.h"
#include "core/shown_name.h"
#include "core/translation.h"
#include "pages/page_geometry.h"
#include "pages/paper.h"
#include "photographs/listing.h"
#include "photographs/photograph_order.h"
#include "run/run_environment.h"
#include "text/sheet_heading.h"
#include "tiles/tile_pipeline.h"

namespace mosavo {

std::string missing_input_folder(const std::string& input_directory) {
    if (input_directory.empty()) return {};
    return fill_in(tr("The input folder \"%s\" does not exist."), shown_name(input_directory));
}

SheetPlan plan_first_sheet(const RunPlan& run, std::size_t most_tiles) {
    const SheetFrame& frame = run.frame;
    SheetPlan plan;
    plan.paper_width = static_cast<double>(frame.paper.pixels(frame.paper.paper.width));
    plan.paper_height = static_cast<double>(frame.paper.pixels(frame.paper.paper.height));
    plan.tile_width = run.tile_width;
    const double height = run.cell_height;

    // The tiles go where the page layout puts them, until the sheet is full.
    PageGeometry geometry(plan.tile_width, height, run.settings.border_thickness,
                          frame.tile_area());
    CropBox tiles;
    while (true) {
        plan.tiles.push_back({static_cast<double>(geometry.paste_x()),
                              static_cast<double>(geometry.paste_y() + frame.header_band),
                              static_cast<double>(plan.tile_width), std::floor(height)});
        geometry.advance();
        if (geometry.row_full()) geometry.wrap_row();
        if (geometry.page_full()) {
            tiles = geometry.full_page_box();
            break;
        }
        if (plan.tiles.size() >= most_tiles) {
            tiles = geometry.last_page_box();
            break;
        }
    }

    // The sheet as written: the tiles' box with the bands above and below; a footer stays on
    // the canvas.
    const double sheet_width = static_cast<double>(tiles.width);
    double sheet_height = static_cast<double>(frame.header_band + tiles.height + frame.footer_band);
    double footer_top = static_cast<double>(frame.header_band + tiles.height);
    if (frame.footer_band > 0 && sheet_height > static_cast<double>(frame.canvas.height)) {
        sheet_height = static_cast<double>(frame.canvas.height);
        footer_top = sheet_height - static_cast<double>(frame.footer_band);
    }
    const double left = (plan.paper_width - sheet_width) / 2;
    const double top = (plan.paper_height - sheet_height) / 2;
    plan.sheet = {left, top, sheet_width, sheet_height};
    if (frame.header_band > 0)
        plan.header = {left, top, sheet_width, static_cast<double>(frame.header_band)};
    if (frame.footer_band > 0)
        plan.footer = {left, top + footer_top, sheet_width, static_cast<double>(frame.footer_band)};
    for (PlanBox& tile : plan.tiles) {
        tile.left += left;
        tile.top += top;
    }
    return plan;
}

std::string first_sheet_heading(const RunPlan& run, const HeadingText& heading, int count) {
    SheetFacts facts = run.facts;
    facts.page = 1;
    facts.today = {2026, 1, 1};
    facts.count = count;
    return fill_heading(heading, facts);
}

std::vector<std::string> first_photographs(const RunSettings& settings, std::size_t count) {
    Listing listing = list_run_photographs(settings);
    std::vector<std::string> paths = std::move(listing.pictures);
    if (paths.empty()) return paths;
    RunSettings arranged = settings;
    // Without a seed a random order has no first pictures until the run draws one.
    if (!settings.shuffle_seed) arranged.randomize = false;
    RunEnvironment environment = headless_environment();
    arrange_photographs(paths, arranged, environment, settings.shuffle_seed.value_or(0));
    if (settings.per_folder && settings.subdirs) {
        const std::string first_folder = folder_of(paths.front());
        auto other = std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
            return folder_of(path) != first_folder;
        });
        paths.erase(other, paths.end());
    }
    if (paths.size() > count) paths.resize(count);
    return paths;
}

void make_preview_tiles(const std::vector<std::string>& paths, const RunPlan& run,
                        const CaptionFonts& fonts, int shown_width, int shown_height, int jobs,
                        const std::function<bool(std::size_t place, const Raster& tile)>& deliver,
                        TileCache* cache) {
    if (paths.empty() || shown_width < 1 || shown_height < 1) return;
    const TileRecipe recipe = run_tile_recipe(run, cache);
    std::optional<CaptionFonts> caption_fonts;
    if (run.settings.overlay) caption_fonts = fonts;
    TilePipeline pipeline(paths, recipe, caption_fonts, jobs, run.captions);
    std::size_t place = 0;
    for (std::size_t n = 0; n < paths.size(); ++n) {
        // The preview shows the first sheet.
        const SheetCode code{1, static_cast<int>(place) + 1};
        PreparedTile prepared = pipeline.take_next(sheet_code_text(code));
        const auto* ready = std::get_if<TileReady>(&prepared);
        if (!ready) continue;
        if (!deliver(place++, shrink_raster(ready->tile, shown_width, shown_height))) return;
    }
}

Raster shrink_raster(const Raster& raster, int width, int height) {
    Raster small(width, height, raster.bands);
    if (raster.width < 1 || raster.height < 1) return small;
    for (int y = 0; y < height; ++y) {
        const int top = static_cast<int>(static_cast<long long>(y) * raster.height / height);
        const int bottom = std::max(
            top + 1, static_cast<int>(static_cast<long long>(y + 1) * raster.height / height));
        for (int x = 0; x < width; ++x) {
            const int left = static_cast<int>(static_cast<long long>(x) * raster.width / width);
            const int right = std::max(
                left + 1, static_cast<int>(static_cast<long long>(x + 1) * raster.width / width));
            for (int band = 0; band < raster.bands; ++band) {
                unsigned long sum = 0;
                for (int sy = top; sy < bottom; ++sy)
                    for (int sx = left; sx < right; ++sx) sum += raster.at(sx, sy)[band];
                const unsigned long count = static_cast<unsigned long>(bottom - top) *
                                            static_cast<unsigned long>(right - left);
                small.at(x, y)[band] = static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return small;
}

}  // namespace mosavo
