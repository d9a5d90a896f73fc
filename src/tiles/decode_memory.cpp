/*
 * Takes and returns bytes of one shared decode budget under a mutex; each return wakes every
 * waiting take to recheck.
 */
#include "tiles/decode_memory.h"

namespace mosavo {

bool DecodeMemory::take(std::uint64_t bytes) {
    // Checked before locking, since such a request could never fit and would wait forever.
    if (bytes > total_) return false;
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return in_use_ + bytes <= total_; });
    in_use_ += bytes;
    return true;
}

void DecodeMemory::give_back(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        in_use_ -= bytes;
    }
    freed_.notify_all();
}

}  // namespace mosavo
