#include "tiles/tile_pipeline.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

namespace mosavo {

namespace {

// Tiles held at once take at most this much, unless one alone is larger.
constexpr std::uint64_t kTileBudgetBytes = 192ull << 20;

// The worker threads that `jobs` asks for: itself when positive, else one per core.
int worker_count(int jobs) {
    if (jobs > 0) return jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

std::size_t tile_window(std::size_t workers, std::uint64_t tile_bytes) {
    std::uint64_t fitting = tile_bytes > 0 ? kTileBudgetBytes / tile_bytes : kTileBudgetBytes;
    return static_cast<std::size_t>(
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(2 * workers, fitting)));
}

TilePipeline::TilePipeline(std::vector<std::string> paths, TileRecipe recipe,
                           std::optional<CaptionFonts> caption_fonts, int workers,
                           CaptionOptions caption_options, std::vector<PhotographMarks> marks)
    : paths_(std::move(paths)),
      marks_(std::move(marks)),
      recipe_(recipe),
      caption_fonts_(std::move(caption_fonts)),
      caption_options_(std::move(caption_options)) {
    recipe_.captions = nullptr;
    // A tile's place depends on every photograph before it being placed or not, which the
    // workers running ahead cannot know: such captions wait for the run to say.
    late_captions_ = caption_fonts_ && template_uses(caption_options_.text, "code");
    std::size_t count = static_cast<std::size_t>(worker_count(workers));
    count = std::min(count, std::max<std::size_t>(paths_.size(), 1));
    // RGBA tiles; a width that no tile can have gives no tile at all, and is held to one.
    double tile_bytes =
        std::max(0.0, double(recipe_.tile_width) * std::floor(recipe_.cell_height) * 4);
    // Tiles of their own sizes count at the largest of them.
    if (recipe_.own_sizes)
        for (const TileSize& size : *recipe_.own_sizes)
            tile_bytes = std::max(tile_bytes, double(size.width) * double(size.height) * 4);
    window_ = tile_window(count, static_cast<std::uint64_t>(std::min(tile_bytes, 0x1p62)));
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

TilePipeline::~TilePipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_free_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void TilePipeline::work() {
    // A painter per thread: painters share nothing, so captions need no lock.
    std::optional<CaptionPainter> painter;
    if (caption_fonts_ && !late_captions_) painter.emplace(*caption_fonts_, caption_options_);
    TileRecipe recipe = recipe_;
    recipe.captions = painter ? &*painter : nullptr;

    std::unique_lock lock(mutex_);
    while (true) {
        // Claim the next picture once there is room for its tile in the window.
        room_free_.wait(lock, [&] {
            return stopping_ || next_to_claim_ >= paths_.size() ||
                   next_to_claim_ < first_held_ + window_;
        });
        if (stopping_ || next_to_claim_ >= paths_.size()) return;
        std::size_t index = next_to_claim_++;
        lock.unlock();
        PreparedTile prepared = prepare_tile(paths_[index], recipe, static_cast<int>(index) + 1,
                                             index < marks_.size() ? &marks_[index] : nullptr);
        lock.lock();
        ready_.emplace(index, std::move(prepared));
        tile_ready_.notify_all();
    }
}

PreparedTile TilePipeline::take_next(const std::string& code) {
    std::unique_lock lock(mutex_);
    std::size_t index = next_to_take_;
    first_held_ = index;
    room_free_.notify_all();
    tile_ready_.wait(lock, [&] { return ready_.count(index) != 0; });
    PreparedTile prepared = std::move(ready_.at(index));
    ready_.erase(index);
    ++next_to_take_;
    lock.unlock();
    if (late_captions_) draw_late_caption(prepared, index, code);
    return prepared;
}

void TilePipeline::draw_late_caption(PreparedTile& prepared, std::size_t index,
                                     const std::string& code) {
    auto* ready = std::get_if<TileReady>(&prepared);
    if (!ready) return;
    // A caption that cannot be drawn fails its photograph, as it would on a worker.
    try {
        if (!late_painter_) late_painter_.emplace(*caption_fonts_, caption_options_);
        CaptionSubject subject{paths_[index], &ready->metadata, static_cast<int>(index) + 1, code,
                               index < marks_.size() ? &marks_[index] : nullptr};
        // A tile of its own size (justified rows) takes its caption at that size.
        const std::optional<TileSize> own = own_tile_size(recipe_, static_cast<int>(index) + 1);
        late_painter_->draw(ready->tile, subject, own ? own->width : recipe_.tile_width,
                            own ? static_cast<double>(own->height) : recipe_.cell_height);
    } catch (const std::exception&) {
        prepared = current_failure();
    }
}

}  // namespace mosavo
