#include "sheets/tile_pipeline.h"

#include <algorithm>

namespace mosavo {

namespace {

// The worker threads that `jobs` asks for: itself when positive, else one per core.
int worker_count(int jobs) {
    if (jobs > 0) return jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

TilePipeline::TilePipeline(std::vector<std::string> paths, TileRecipe recipe,
                           std::optional<CaptionFonts> caption_fonts, int workers)
    : paths_(std::move(paths)), recipe_(recipe), caption_fonts_(std::move(caption_fonts)) {
    recipe_.captions = nullptr;
    std::size_t count = static_cast<std::size_t>(worker_count(workers));
    count = std::min(count, std::max<std::size_t>(paths_.size(), 1));
    window_ = 2 * count;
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
    if (caption_fonts_) painter.emplace(*caption_fonts_);
    TileRecipe recipe = recipe_;
    recipe.captions = painter ? &*painter : nullptr;

    std::unique_lock lock(mutex_);
    while (true) {
        // Claim the next picture once there is room for its tile in the window.
        room_free_.wait(lock, [&] {
            return stopping_ || next_to_claim_ >= paths_.size() ||
                   next_to_claim_ < next_to_take_ + window_;
        });
        if (stopping_ || next_to_claim_ >= paths_.size()) return;
        std::size_t index = next_to_claim_++;
        lock.unlock();
        PreparedTile prepared = prepare_tile(paths_[index], recipe);
        lock.lock();
        ready_.emplace(index, std::move(prepared));
        tile_ready_.notify_all();
    }
}

PreparedTile TilePipeline::take_next() {
    std::unique_lock lock(mutex_);
    std::size_t index = next_to_take_;
    tile_ready_.wait(lock, [&] { return ready_.count(index) != 0; });
    PreparedTile prepared = std::move(ready_.at(index));
    ready_.erase(index);
    ++next_to_take_;
    lock.unlock();
    room_free_.notify_all();
    return prepared;
}

}  // namespace mosavo
