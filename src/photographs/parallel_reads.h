#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace mosavo {

/// What `read` gives for each path, in the paths' order, read on `jobs` threads (one per core
/// when below 1, never more than there are paths). `read` must not throw and must be safe to
/// call on several threads at once.
template <typename Value, typename Read>
std::vector<Value> read_in_parallel(const std::vector<std::string>& paths, int jobs, Read read) {
    std::vector<Value> values(paths.size());
    std::size_t threads = jobs > 0 ? static_cast<std::size_t>(jobs)
                                   : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, std::max<std::size_t>(paths.size(), 1));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) values[i] = read(paths[i]);
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return values;
}

}  // namespace mosavo
