#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace mosavo {

/// Memory in bytes for decoders that hold a whole picture at once (progressive JPEG, interlaced
/// PNG), shared by every thread that decodes: together they never hold more than the total,
/// however many of them there are. Most decoders stream and need none of it.
class DecodeMemory {
public:
    explicit DecodeMemory(std::uint64_t total) : total_(total) {}
    DecodeMemory(const DecodeMemory&) = delete;
    DecodeMemory& operator=(const DecodeMemory&) = delete;

    std::uint64_t total() const { return total_; }

    /// Takes `bytes`, waiting while other decodes hold too much of the total. False at once,
    /// taking nothing, when `bytes` exceed the total: such a picture is never decoded.
    bool take(std::uint64_t bytes);
    /// Returns what take() gave.
    void give_back(std::uint64_t bytes);

private:
    const std::uint64_t total_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t in_use_ = 0;
};

}  // namespace mosavo
