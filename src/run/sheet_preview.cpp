/*
 * Works out what the preview of a run's first sheet shows: where its tiles, header and footer lie
 * on the paper, which photographs come first, and small copies of their tiles. plan_first_sheet
 * places boxes with PageGeometry for grids or with justified_rows for justified rows, using sample
 * shapes when the real ones are not known yet. first_photographs repeats the run's listing,
 * ordering, per-folder cut and marks filter so the preview starts with the same pictures, and
 * make_preview_tiles turns them into tiles through a TilePipeline and hands each one over, shrunk
 * by shrink_raster, in sheet order.
 */
#include "run/sheet_preview.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>

#include "core/sheet_code.h"
#include "core/shown_name.h"
#include "core/translation.h"
#include "pages/justified_rows.h"
#include "pages/page_geometry.h"
#include "pages/paper.h"
#include "photographs/listing.h"
#include "photographs/marks_filter.h"
#include "photographs/photograph_order.h"
#include "photographs/photograph_shape.h"
#include "run/run_environment.h"
#include "text/sheet_heading.h"
#include "tiles/tile_pipeline.h"

namespace mosavo {

// Only builds the message; whether the folder exists is left to the caller, and an empty folder
// text gives no message.
std::string missing_input_folder(const std::string& input_directory) {
    if (input_directory.empty()) return {};
    return fill_in(tr("The input folder \"%s\" does not exist."), shown_name(input_directory));
}

namespace {

// Shapes a folder of photographs might hold, for justified rows before its own are known: 3:2
// and 4:3 frames, squares, portraits and now and then a panorama.
constexpr double kSampleAspects[] = {1.5, 4.0 / 3, 2.0 / 3, 1.5, 1, 1.5, 3, 0.75, 4.0 / 3, 1.5};
// Enough sample photographs for any first sheet that is drawn as boxes.
constexpr std::size_t kMostSamples = 2000;

// The cell height is cut to whole pixels here, so justified rows and the grid's std::floor(height)
// agree on the row height.
JustifiedFrame justified_frame(const RunPlan& run) {
    return {static_cast<std::int64_t>(run.cell_height), run.settings.border_thickness,
            run.frame.tile_area()};
}

// The places of the first sheet's tiles in justified rows, and the box they keep.
CropBox plan_justified_tiles(const RunPlan& run, std::size_t most_tiles,
                             const std::vector<double>& aspects, std::vector<PlanBox>& boxes) {
    // With no known shapes, 2000 samples are taken by cycling through kSampleAspects, then the
    // list is cut to most_tiles.
    std::vector<double> shapes = aspects;
    if (shapes.empty())
        for (std::size_t n = 0; n < kMostSamples; ++n)
            shapes.push_back(kSampleAspects[n % std::size(kSampleAspects)]);
    if (shapes.size() > most_tiles) shapes.resize(most_tiles);
    const JustifiedFrame frame = justified_frame(run);
    std::vector<RowCell> first;
    // Cells that are null (photographs without a place) and cells past sheet 1 are dropped; the
    // rest are measured inside the tile area, so their tops move down by the header band.
    for (const std::optional<RowCell>& cell : justified_rows(shapes, {}, frame))
        if (cell && cell->sheet == 1) first.push_back(*cell);
    for (const RowCell& cell : first)
        boxes.push_back({static_cast<double>(cell.left),
                         static_cast<double>(cell.top + run.frame.header_band),
                         static_cast<double>(cell.width), static_cast<double>(cell.height)});
    return justified_sheet_box(first, frame);
}

}  // namespace

SheetPlan plan_first_sheet(const RunPlan& run, std::size_t most_tiles,
                           const std::vector<double>& aspects) {
    const SheetFrame& frame = run.frame;
    SheetPlan plan;
    // Paper sizes are turned into pixels at the plan's resolution, the unit of every box below.
    plan.paper_width = static_cast<double>(frame.paper.pixels(frame.paper.paper.width));
    plan.paper_height = static_cast<double>(frame.paper.pixels(frame.paper.paper.height));
    plan.tile_width = run.tile_width;
    const double height = run.cell_height;

    // The tiles go where the page layout puts them, until the sheet is full.
    PageGeometry geometry(plan.tile_width, height, run.settings.border_thickness,
                          frame.tile_area());
    CropBox tiles;
    // A justified sheet is planned in one call; the while below runs only for a grid, and each of
    // its exits sets the tiles' box.
    if (run.settings.layout == SheetLayout::justified)
        tiles = plan_justified_tiles(run, most_tiles, aspects, plan.tiles);
    while (run.settings.layout == SheetLayout::grid) {
        plan.tiles.push_back({static_cast<double>(geometry.paste_x()),
                              static_cast<double>(geometry.paste_y() + frame.header_band),
                              static_cast<double>(plan.tile_width), std::floor(height)});
        // Order matters: step past the tile just placed, wrap to a new row when this one is full,
        // and only then ask whether the page is full.
        geometry.advance();
        if (geometry.row_full()) geometry.wrap_row();
        if (geometry.page_full()) {
            tiles = geometry.full_page_box();
            break;
        }
        // Fewer photographs than a full sheet end the loop with the box of a partly filled page.
        if (plan.tiles.size() >= most_tiles) {
            tiles = geometry.last_page_box();
            break;
        }
    }

    // The sheet as written: the tiles' box with the bands above and below; a footer stays on
    // the canvas.
    const double sheet_width = static_cast<double>(tiles.width);
    // Bands and tiles are measured from the sheet's top, so the footer begins right under the
    // tiles unless the canvas cuts it.
    double sheet_height = static_cast<double>(frame.header_band + tiles.height + frame.footer_band);
    double footer_top = static_cast<double>(frame.header_band + tiles.height);
    // Example: header 100, tiles 3000, footer 100 on a canvas 3150 high gives 3200, so the sheet
    // becomes 3150 high and the footer starts at 3050, over the last tiles.
    if (frame.footer_band > 0 && sheet_height > static_cast<double>(frame.canvas.height)) {
        sheet_height = static_cast<double>(frame.canvas.height);
        footer_top = sheet_height - static_cast<double>(frame.footer_band);
    }
    // The sheet is centred on the paper both ways.
    const double left = (plan.paper_width - sheet_width) / 2;
    const double top = (plan.paper_height - sheet_height) / 2;
    plan.sheet = {left, top, sheet_width, sheet_height};
    if (frame.header_band > 0)
        plan.header = {left, top, sheet_width, static_cast<double>(frame.header_band)};
    if (frame.footer_band > 0)
        plan.footer = {left, top + footer_top, sheet_width, static_cast<double>(frame.footer_band)};
    // Tile boxes were measured from the sheet's corner; this moves them onto the paper.
    for (PlanBox& tile : plan.tiles) {
        tile.left += left;
        tile.top += top;
    }
    return plan;
}

// The heading is filled as for page 1 on a fixed day rather than the clock's, so the same settings
// always give the same preview text.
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
    // Ordering uses seed 0 when there is none, and with randomize off that seed plays no part in
    // the order.
    RunSettings arranged = settings;
    // Without a seed a random order has no first pictures until the run draws one.
    if (!settings.shuffle_seed) arranged.randomize = false;
    RunEnvironment environment = headless_environment();
    arrange_photographs(paths, arranged, environment, settings.shuffle_seed.value_or(0));
    // Only the leading run of paths from the first photograph's folder is kept, up to the first
    // path from any other folder.
    if (settings.per_folder && settings.subdirs) {
        const std::string first_folder = folder_of(paths.front());
        auto other = std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
            return folder_of(path) != first_folder;
        });
        paths.erase(other, paths.end());
    }
    // The filters of marks read only as far as the picture's tiles reach.
    const MarksFilter filter = marks_filter_of(settings);
    // Marks are read path by path and reading stops once count paths are kept, so a large folder
    // is not read to its end.
    if (filter.filters()) {
        std::vector<std::string> kept;
        for (std::string& path : paths) {
            if (kept.size() >= count) break;
            if (!left_out_by(read_marks(path).marks, filter)) kept.push_back(std::move(path));
        }
        paths = std::move(kept);
    }
    if (paths.size() > count) paths.resize(count);
    return paths;
}

void make_preview_tiles(const std::vector<std::string>& paths, const RunPlan& run,
                        const CaptionFonts& fonts, int shown_width, int shown_height, int jobs,
                        const std::function<bool(std::size_t place, const Raster& tile)>& deliver,
                        TileCache* cache,
                        const std::function<void(const std::vector<double>&)>& shaped) {
    // Nothing is delivered for no paths or for a shown size below one pixel.
    if (paths.empty() || shown_width < 1 || shown_height < 1) return;
    TileRecipe recipe = run_tile_recipe(run, cache);
    // Justified rows need every shape first: the photographs whose header says none take no
    // place.
    std::vector<std::string> placed = paths;
    const bool justified = run.settings.layout == SheetLayout::justified;
    if (justified) {
        // A shape of zero or less means the header gave none; those photographs are left out, and
        // `placed` and `known` stay parallel.
        std::vector<double> aspects = read_shown_aspects(paths, jobs);
        placed.clear();
        std::vector<double> known;
        for (std::size_t n = 0; n < paths.size(); ++n)
            if (aspects[n] > 0) placed.push_back(paths[n]), known.push_back(aspects[n]);
        if (shaped) shaped(known);
        // One size per cell in row order; a null cell gets an empty TileSize so later tiles keep
        // their positions.
        auto sizes = std::make_shared<std::vector<TileSize>>();
        for (const std::optional<RowCell>& cell : justified_rows(known, {}, justified_frame(run)))
            sizes->push_back(cell ? TileSize{cell->width, cell->height} : TileSize{});
        recipe.own_sizes = std::move(sizes);
    }
    std::optional<CaptionFonts> caption_fonts;
    if (run.settings.overlay) caption_fonts = fonts;
    std::vector<PhotographMarks> marks;
    // Marks are read only when captions are drawn and their template shows marks, in the order of
    // `placed` that the pipeline takes.
    if (caption_fonts && shows_marks(run.captions.text))
        for (const std::string& path : placed) marks.push_back(read_marks(path).marks);
    TilePipeline pipeline(placed, recipe, caption_fonts, jobs, run.captions, std::move(marks));
    // Example: shown width 125 for tile width 250 gives 0.5, so a justified tile 300 × 200 is
    // shown at 150 × 100; grid tiles take the shown size as given.
    const double shrink = static_cast<double>(shown_width) / static_cast<double>(run.tile_width);
    std::size_t place = 0;
    for (std::size_t n = 0; n < placed.size(); ++n) {
        // The preview shows the first sheet.
        const SheetCode code{1, static_cast<int>(place) + 1};
        PreparedTile prepared = pipeline.take_next(sheet_code_text(code));
        const auto* ready = std::get_if<TileReady>(&prepared);
        if (!ready) continue;
        const int width =
            justified ? std::max(1, static_cast<int>(std::lround(ready->tile.width * shrink)))
                      : shown_width;
        const int height =
            justified ? std::max(1, static_cast<int>(std::lround(ready->tile.height * shrink)))
                      : shown_height;
        // A false answer from `deliver` ends the work at once; `place` grows only for tiles handed
        // over.
        if (!deliver(place++, shrink_raster(ready->tile, width, height))) return;
    }
}

// Box average: each output pixel is the mean of the source pixels its area covers, rounded to the
// nearest value, with at least one source pixel per output pixel, so enlarging repeats pixels.
// Width and height must be at least 1.
Raster shrink_raster(const Raster& raster, int width, int height) {
    Raster small(width, height, raster.bands);
    if (raster.width < 1 || raster.height < 1) return small;
    for (int y = 0; y < height; ++y) {
        // Example: 5 source rows into 2 give rows 0 to 2 for the first output row and rows 2 to 5
        // for the second.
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
