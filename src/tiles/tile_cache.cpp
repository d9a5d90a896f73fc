#include "tiles/tile_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/shown_name.h"
#include "tiles/tile_cache_entry.h"

namespace mosavo {

namespace {

constexpr const char* kEntrySuffix = ".tile";
constexpr const char* kTemporaryPrefix = ".new-";
// A temporary file this old was left by a run that was killed while writing it.
constexpr std::time_t kAbandonedSeconds = 3600;
// No decode that a run holds in memory (and so none it stores) has more than a quarter of a
// gigabyte of samples, whatever the cache's limit: an entry that says it has more is no entry.
constexpr std::uint64_t kLargestEntry =
    (std::uint64_t(256) << 20) + kLongestDescription + sizeof(EntryHeader);

bool write_all(int fd, const void* data, std::size_t length) {
    const auto* next = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        ssize_t written = ::write(fd, next, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t length) {
    auto* next = static_cast<std::uint8_t*>(data);
    while (length > 0) {
        ssize_t got = ::read(fd, next, length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        next += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

// Makes `path` and any missing parent, each readable by the user alone.
bool make_private_folder(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_private_folder(path.substr(0, slash));
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A new file of the user's alone in `folder`, under a temporary name of its own.
UniqueFd make_temporary(int folder, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint64_t random = 0;
        if (getrandom(&random, sizeof random, 0) != sizeof random) return UniqueFd();
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random));
        name = std::string(kTemporaryPrefix) + suffix;
        UniqueFd file(openat(folder, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.is_open() || errno != EEXIST) return file;
    }
    return UniqueFd();
}

struct EntryFile {
    std::string name;
    std::uint64_t bytes;
    timespec used;
};

}  // namespace

std::string default_tile_cache_folder() {
    // The XDG rule: an absolute $XDG_CACHE_HOME, else ~/.cache. Read afresh each time, so that a
    // changed variable counts at once.
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    if (cache_home && cache_home[0] == '/') return std::string(cache_home) + "/mosavo";
    const char* home = std::getenv("HOME");
    std::string home_folder = home && home[0] == '/' ? home : "";
    if (home_folder.empty()) {
        if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
            home_folder = account->pw_dir;
    }
    if (home_folder.empty() || home_folder[0] != '/') return {};
    return home_folder + "/.cache/mosavo";
}

TileCache::TileCache(std::string folder, std::uint64_t limit)
    : folder_(std::move(folder)),
      limit_(limit),
      largest_entry_(std::min(limit / 8, kLargestEntry)) {
    open_folder(false);
}

std::string TileCache::entry_path(const DecodeKey& key) const {
    return folder_ + "/" + entry_file_name(key);
}

std::string TileCache::refusal() const {
    std::lock_guard lock(folder_mutex_);
    return refusal_;
}

// The folder's descriptor, or -1 while there is none (not made yet, or refused). Opened once,
// without following a link, and checked through the descriptor itself, so that what was checked
// is what is used.
int TileCache::open_folder(bool make) {
    std::lock_guard lock(folder_mutex_);
    if (folder_fd_.is_open()) return folder_fd_.get();
    if (folder_.empty() || limit_ == 0 || !refusal_.empty()) return -1;
    if (make) {
        std::size_t slash = folder_.find_last_of('/');
        if (slash != std::string::npos && slash > 0) make_private_folder(folder_.substr(0, slash));
        mkdir(folder_.c_str(), 0700);
    }
    UniqueFd folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::string reason;
    struct stat info {};
    if (!folder.is_open()) {
        const int error = errno;
        // Not there yet: the first store makes it.
        if (error == ENOENT) return -1;
        // Opened without following a link, a link reads as no folder: lstat tells which.
        if (error == ELOOP || error == ENOTDIR)
            reason = lstat(folder_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)
                         ? "it is a symbolic link"
                         : "it is not a folder";
        else
            reason = std::strerror(error);
    } else if (fstat(folder.get(), &info) != 0) {
        reason = std::strerror(errno);
    } else if (info.st_uid != geteuid()) {
        reason = "it belongs to another user";
    } else if ((info.st_mode & 07777) != 0700 && fchmod(folder.get(), 0700) != 0) {
        // The user's own folder, made private (others could plant entries in one open to them)
        // and writable, without a sticky bit that would keep foreign entries from being replaced.
        reason = std::strerror(errno);
    }
    if (!reason.empty()) {
        refusal_ = "Not using the tile cache " + shown_name(folder_) + ": " + reason;
        return -1;
    }
    folder_fd_ = std::move(folder);
    return folder_fd_.get();
}

std::optional<DecodedPhotograph> TileCache::find(const DecodeKey& key) {
    int folder = open_folder(false);
    if (folder < 0) return std::nullopt;
    UniqueFd file(openat(folder, entry_file_name(key).c_str(),
                         O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.is_open()) return std::nullopt;
    // Only the user's own entries, and none longer than a store keeps: nothing is allocated
    // for an entry that says it is larger.
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        static_cast<std::uint64_t>(info.st_size) > largest_entry_)
        return std::nullopt;
    EntryHeader header{};
    if (!read_all(file.get(), &header, sizeof header)) return std::nullopt;
    std::optional<EntryLayout> layout =
        entry_layout(header, key, static_cast<std::uint64_t>(info.st_size));
    if (!layout) return std::nullopt;
    std::vector<std::uint8_t> description(layout->description_length);
    if (!read_all(file.get(), description.data(), description.size())) return std::nullopt;
    std::optional<DecodedPhotograph> picture = entry_photograph(*layout, description.data());
    if (!picture) return std::nullopt;
    // The samples go straight where the picture keeps them.
    picture->pixels.resize(layout->pixel_length);
    if (!read_all(file.get(), picture->pixels.data(), picture->pixels.size()) ||
        !entry_checksum_holds(header, description.data(), *picture))
        return std::nullopt;
    // Used now: the last to go when the cache is full.
    futimens(file.get(), nullptr);
    return picture;
}

void TileCache::store(const DecodeKey& key, const DecodedPhotograph& picture) {
    if (folder_.empty() || limit_ == 0) return;
    const std::vector<std::uint8_t> start = entry_start(key, picture);
    const std::uint64_t entry_bytes = start.size() + picture.pixels.size();
    if (entry_bytes > largest_entry_) return;
    int folder = open_folder(true);
    if (folder < 0) return;

    // Written whole under a name of its own, then renamed over the entry: a reader sees the old
    // entry or the new one, never a part. No flush to the disk: the checksum catches an entry
    // that a crash left damaged.
    std::string temporary;
    UniqueFd file = make_temporary(folder, temporary);
    if (!file.is_open()) return;
    bool written = write_all(file.get(), start.data(), start.size()) &&
                   write_all(file.get(), picture.pixels.data(), picture.pixels.size());
    if (file.close() != 0 || !written ||
        renameat(folder, temporary.c_str(), folder, entry_file_name(key).c_str()) != 0) {
        unlinkat(folder, temporary.c_str(), 0);
        return;
    }

    std::lock_guard lock(mutex_);
    if (!bytes_) {
        // Learn what is there (this entry included) and make room if need be.
        bytes_ = 0;
        evict_down_to(folder, limit_);
    } else {
        *bytes_ += entry_bytes;
    }
    // Down to nine tenths, so that the next stores do not each have to make room.
    if (*bytes_ > limit_) evict_down_to(folder, limit_ - limit_ / 10);
}

void TileCache::evict_down_to(int folder, std::uint64_t target) {
    // A listing of its own, so that no other reading of the folder moves under it.
    int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) close(listed);
        return;
    }
    std::vector<EntryFile> entries;
    std::uint64_t total = 0;
    const std::time_t now = std::time(nullptr);
    while (const dirent* item = readdir(listing)) {
        std::string name = item->d_name;
        struct stat info {};
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (name.starts_with(kTemporaryPrefix)) {
            if (now - info.st_mtime > kAbandonedSeconds) unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (!name.ends_with(kEntrySuffix)) continue;
        entries.push_back({name, static_cast<std::uint64_t>(info.st_size), info.st_mtim});
        total += static_cast<std::uint64_t>(info.st_size);
    }
    closedir(listing);
    std::sort(entries.begin(), entries.end(), [](const EntryFile& a, const EntryFile& b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                              : a.used.tv_nsec < b.used.tv_nsec;
    });
    // Another run may remove the same entries at the same time; either way they are gone.
    for (const EntryFile& entry : entries) {
        if (total <= target) break;
        unlinkat(folder, entry.name.c_str(), 0);
        total -= entry.bytes;
    }
    bytes_ = total;
}

}  // namespace mosavo
