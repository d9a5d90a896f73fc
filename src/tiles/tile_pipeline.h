#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/run_settings.h"
#include "text/caption.h"
#include "tiles/tile_preparation.h"

namespace mosavo {

/// How many tiles of `tile_bytes` each may be held at once, from the one the run has in hand to
/// the last one claimed by a worker: two per worker, as long as they fit a fixed budget in bytes,
/// and always at least one.
std::size_t tile_window(std::size_t workers, std::uint64_t tile_bytes);

/// Prepares the tiles of a run ahead of it on a few worker threads, while the run takes them one
/// by one in list order. Only a few tiles are held at any time (tile_window), so memory stays
/// flat however long the list is and however wide the tiles are. Destroying the pipeline stops
/// the workers once they have finished the picture in hand; they write nothing but tiles in
/// memory.
class TilePipeline {
public:
    /// `recipe.captions` is ignored: each worker draws captions with a painter of its own, made
    /// from `caption_fonts` and `caption_options` when the fonts are set. `workers` below 1
    /// means one per core.
    /// `marks`, when not empty, holds the photographer's marks of each path, in their order,
    /// for the captions.
    TilePipeline(std::vector<std::string> paths, TileRecipe recipe,
                 std::optional<CaptionFonts> caption_fonts, int workers,
                 CaptionOptions caption_options = {}, std::vector<PhotographMarks> marks = {});
    ~TilePipeline();
    TilePipeline(const TilePipeline&) = delete;
    TilePipeline& operator=(const TilePipeline&) = delete;

    /// The prepared tile of the next picture of the list, waiting for it if need be. The run is
    /// done with the tile it took before. `code` is where the tile will go ("3-17"), for
    /// captions that show it: those are drawn here, on the caller's thread, once it is known.
    PreparedTile take_next(const std::string& code = {});

private:
    void work();
    void draw_late_caption(PreparedTile& prepared, std::size_t index, const std::string& code);

    const std::vector<std::string> paths_;
    const std::vector<PhotographMarks> marks_;
    TileRecipe recipe_;
    std::optional<CaptionFonts> caption_fonts_;
    CaptionOptions caption_options_;
    /// Captions that show the code, drawn by take_next() with a painter of its own.
    bool late_captions_ = false;
    std::optional<CaptionPainter> late_painter_;
    std::size_t window_;

    std::mutex mutex_;
    std::condition_variable tile_ready_;
    std::condition_variable room_free_;
    std::size_t next_to_claim_ = 0;
    std::size_t next_to_take_ = 0;
    // The first tile still held: the one in the run's hand, or the next to take.
    std::size_t first_held_ = 0;
    std::map<std::size_t, PreparedTile> ready_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace mosavo
