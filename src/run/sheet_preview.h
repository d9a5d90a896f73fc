#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/raster.h"
#include "core/run_settings.h"
#include "run/run_plan.h"
#include "tiles/tile_cache.h"

namespace mosavo {

/// A rectangle on the paper, in pixels at the run's resolution.
struct PlanBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

/// The first sheet of a run as numbers, for drawing a small picture of it: the paper, where
/// the sheet lies on it when printed (centred, inside the margins), the header and footer bands
/// and the place of every tile of a full first sheet, in placing order.
struct SheetPlan {
    double paper_width = 0;
    double paper_height = 0;
    PlanBox sheet;
    /// Empty (no height) when the run has no header or footer.
    PlanBox header;
    PlanBox footer;
    /// The tiles' places: picture width × cell height each.
    std::vector<PlanBox> tiles;
    std::int64_t tile_width = 0;
};

/// The plan of the first sheet of a run with this plan, made with the layout's own arithmetic,
/// holding at most `most_tiles` tiles. Justified rows are laid out from `aspects`, the shapes of
/// the first photographs (width over height as shown), or from sample shapes when it is empty.
SheetPlan plan_first_sheet(const RunPlan& run, std::size_t most_tiles,
                           const std::vector<double>& aspects = {});

/// A header or footer (one of the plan's) as the first sheet of the run says it, for its
/// picture: holding `count` photographs, with a fixed day in place of the run's own.
std::string first_sheet_heading(const RunPlan& run, const HeadingText& heading, int count);

/// The photographs a run with these settings would place first, at most `count`, in its order:
/// listed, filtered and arranged as the run does (a random order only with a seed; the first
/// folder's alone when each folder starts a sheet). Empty when the folder cannot be listed.
std::vector<std::string> first_photographs(const RunSettings& settings, std::size_t count);

/// What is said of an input folder that does not exist, naming it as the log names files
/// ("The input folder "/home/me/Pictures" does not exist."); empty for an empty path.
std::string missing_input_folder(const std::string& input_directory);

/// Makes the tiles of `paths` as the run would (turned, resized, fitted and captioned), shrinks
/// each to `shown_width` × `shown_height` and hands it to `deliver` with its place among the
/// tiles made, skipping pictures that the run would leave out or that fail. Stops when
/// `deliver` gives false. Runs on the calling thread with `jobs` helpers. Decoded photographs
/// come from `cache` when it holds them, and go into it when not; null for no cache. In justified
/// rows each tile keeps its photograph's shape, shrunk as a tile of the set width is to
/// `shown_width`, and `shaped` first hears the shapes of the photographs that take a place.
void make_preview_tiles(const std::vector<std::string>& paths, const RunPlan& run,
                        const CaptionFonts& fonts, int shown_width, int shown_height, int jobs,
                        const std::function<bool(std::size_t place, const Raster& tile)>& deliver,
                        TileCache* cache = nullptr,
                        const std::function<void(const std::vector<double>&)>& shaped = {});

/// The tile shrunk to the size by averaging the pixels that fall into each new pixel; the
/// bands stay as they are.
Raster shrink_raster(const Raster& raster, int width, int height);

}  // namespace mosavo
