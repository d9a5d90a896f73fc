#include "photographs/photograph_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <random>

#include "photographs/parallel_reads.h"
#include "photographs/photograph_header.h"

namespace mosavo {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares the natural keys; 0 when they are equal as numbers and letters. `zeros` records the
// first difference in leading zeros, for the tie-break.
int natural_compare(std::string_view a, std::string_view b, int& zeros) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t a_start = i, b_start = j;
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t a_zeros = i - a_start, b_zeros = j - b_start;
            std::size_t a_digits = i, b_digits = j;
            while (i < a.size() && is_digit(a[i])) ++i;
            while (j < b.size() && is_digit(b[j])) ++j;
            // Without leading zeros, the longer run is the larger number.
            if (i - a_digits != j - b_digits) return i - a_digits < j - b_digits ? -1 : 1;
            int digits = a.substr(a_digits, i - a_digits).compare(b.substr(b_digits, j - b_digits));
            if (digits != 0) return digits < 0 ? -1 : 1;
            if (zeros == 0 && a_zeros != b_zeros) zeros = a_zeros < b_zeros ? -1 : 1;
            continue;
        }
        char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

CaptureTime modification_time(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    std::tm local{};
    if (!localtime_r(&info.st_mtime, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Each picture's place in the list of its folder's runs: pictures of the first folder 0, of the
// next 1, and so on. All 0 when the run does not go by folder.
std::vector<std::size_t> folder_groups(const std::vector<std::string>& paths, bool per_folder) {
    std::vector<std::size_t> groups(paths.size(), 0);
    if (!per_folder) return groups;
    std::map<std::string, std::size_t> numbers;
    for (std::size_t i = 0; i < paths.size(); ++i)
        groups[i] = numbers.emplace(folder_of(paths[i]), numbers.size()).first->second;
    return groups;
}

// Reorders `paths` stably by `key` of their current positions.
template <class Key>
void stable_sort_by(std::vector<std::string>& paths, const std::vector<Key>& keys) {
    std::vector<std::size_t> order(paths.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(paths.size());
    for (std::size_t i : order) sorted.push_back(std::move(paths[i]));
    paths = std::move(sorted);
}

std::vector<CaptureTime> capture_times(const std::vector<std::string>& paths, int jobs) {
    return read_in_parallel<CaptureTime>(
        paths, jobs, [](const std::string& path) { return capture_time_of(path); });
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
    int zeros = 0;
    int order = natural_compare(a, b, zeros);
    if (order != 0) return order < 0;
    if (zeros != 0) return zeros < 0;
    return a < b;
}

void shuffle_with_seed(std::vector<std::string>& paths, std::uint64_t seed) {
    // mt19937_64 gives the same numbers everywhere; the bounded draw below is done by hand
    // because the standard distributions may differ between libraries.
    std::mt19937_64 generator(seed);
    for (std::size_t i = paths.size(); i > 1; --i) {
        std::uint64_t bound = i;
        std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t draw;
        do draw = generator();
        while (draw >= limit);
        std::swap(paths[i - 1], paths[draw % bound]);
    }
}

std::uint64_t draw_random_seed() {
    std::random_device entropy;
    // Seeds stay below 2^53 so that they read back exactly wherever they are written down.
    return ((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy()) & ((1ull << 53) - 1);
}

CaptureTime capture_time_of(const std::string& path) {
    std::optional<PhotographMetadata> metadata = read_header_metadata(path);
    if (metadata && metadata->taken) return *metadata->taken;
    return modification_time(path);
}

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void arrange_photographs(std::vector<std::string>& paths, const RunSettings& settings,
                         const RunEnvironment& environment, std::uint64_t seed) {
    if (settings.order == PhotographOrder::date) {
        std::vector<CaptureTime> times = capture_times(paths, environment.jobs);
        std::vector<std::size_t> groups = folder_groups(paths, settings.per_folder);
        std::vector<std::pair<std::size_t, CaptureTime>> keys;
        keys.reserve(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) keys.emplace_back(groups[i], times[i]);
        stable_sort_by(paths, keys);
    }
    if (settings.randomize) {
        std::map<std::string, std::size_t> listed_folders;
        if (settings.per_folder)
            for (const std::string& path : paths)
                listed_folders.emplace(folder_of(path), listed_folders.size());
        environment.shuffle(paths, seed);
        // The shuffle mixes folders; each folder's pictures come together again, the folders
        // in the order they were listed.
        if (settings.per_folder) {
            std::vector<std::size_t> groups;
            for (const std::string& path : paths) groups.push_back(listed_folders[folder_of(path)]);
            stable_sort_by(paths, groups);
        }
    }
    if (settings.reverse_order) std::reverse(paths.begin(), paths.end());
}

}  // namespace mosavo
