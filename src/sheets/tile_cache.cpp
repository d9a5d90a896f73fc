#include "sheets/tile_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "sheets/unique_fd.h"

namespace mosavo {

namespace {

// An entry: the header below, then the payload (the picture) that the header's length and
// checksum describe. A new layout takes a new version, so older entries are misses.
constexpr char kMagic[8] = {'M', 'O', 'S', 'A', 'V', 'O', 'T', 'C'};
constexpr std::uint32_t kVersion = 1;
constexpr const char* kEntrySuffix = ".tile";
constexpr const char* kTemporaryPrefix = ".new-";
// A temporary file this old was left by a run that was killed while writing it.
constexpr std::time_t kAbandonedSeconds = 3600;

struct EntryHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t raw_preview;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;
    std::int64_t modified_ns;
    std::uint32_t reduction;
    /// The payload is the picture's description, this long, then its samples.
    std::uint32_t description_length;
    std::uint64_t payload_length;
    std::uint64_t payload_checksum;
};
static_assert(sizeof(EntryHeader) == 72);

// A fast checksum, eight bytes at a time: it only has to notice damage, nobody forges entries
// in a folder only the user can write.
std::uint64_t checksum(const std::uint8_t* data, std::size_t length, std::uint64_t seed = 0) {
    std::uint64_t hash = (0x9e3779b97f4a7c15ull + seed) ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    }
    for (; i < length; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
    hash ^= hash >> 29;
    return hash * 0xc4ceb9fe1a85ec53ull;
}

class Writer {
public:
    void number(std::int64_t value) { bytes(&value, sizeof value); }
    void text(const std::string& value) {
        number(static_cast<std::int64_t>(value.size()));
        bytes(value.data(), value.size());
    }
    void bytes(const void* data, std::size_t length) {
        if (length == 0) return;
        std::size_t end = out.size();
        out.resize(end + length);
        std::memcpy(out.data() + end, data, length);
    }
    std::vector<std::uint8_t> out;
};

// Reads what Writer wrote; any read past the end makes it fail for good.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t length) : data_(data), left_(length) {}
    std::int64_t number() {
        std::int64_t value = 0;
        take(&value, sizeof value);
        return value;
    }
    int small_number() {
        std::int64_t value = number();
        if (value < -(1 << 30) || value > (1 << 30)) failed_ = true;
        return static_cast<int>(value);
    }
    std::string text() {
        std::int64_t length = number();
        if (length < 0 || static_cast<std::uint64_t>(length) > left_) failed_ = true;
        if (failed_) return {};
        std::string value(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(length));
        skip(static_cast<std::size_t>(length));
        return value;
    }
    void take(void* out, std::size_t length) {
        if (failed_ || length > left_) {
            failed_ = true;
            return;
        }
        std::memcpy(out, data_, length);
        skip(length);
    }
    bool ok() const { return !failed_; }
    std::size_t left() const { return left_; }

private:
    void skip(std::size_t length) {
        data_ += length;
        left_ -= length;
    }
    const std::uint8_t* data_;
    std::size_t left_;
    bool failed_ = false;
};

// Everything but the samples.
std::vector<std::uint8_t> description_of(const DecodedPicture& picture) {
    Writer writer;
    for (int value : {picture.width, picture.height, picture.bands, picture.band_format,
                      picture.interpretation, picture.orientation})
        writer.number(value);
    writer.text(picture.icc_profile);
    const PictureMetadata& metadata = picture.metadata;
    writer.number(metadata.taken ? 1 : 0);
    CaptureTime taken = metadata.taken.value_or(CaptureTime{});
    for (int value : {taken.year, taken.month, taken.day, taken.hour, taken.minute, taken.second})
        writer.number(value);
    writer.text(metadata.camera);
    writer.text(metadata.lens);
    writer.text(metadata.exposure);
    writer.number(metadata.width);
    writer.number(metadata.height);
    return std::move(writer.out);
}

// The picture that description_of described, without its samples.
std::optional<DecodedPicture> described(const std::uint8_t* data, std::size_t length) {
    Reader reader(data, length);
    DecodedPicture picture;
    for (int* value : {&picture.width, &picture.height, &picture.bands, &picture.band_format,
                       &picture.interpretation, &picture.orientation})
        *value = reader.small_number();
    picture.icc_profile = reader.text();
    PictureMetadata& metadata = picture.metadata;
    bool has_time = reader.number() != 0;
    CaptureTime taken;
    for (int* value :
         {&taken.year, &taken.month, &taken.day, &taken.hour, &taken.minute, &taken.second})
        *value = reader.small_number();
    if (has_time) metadata.taken = taken;
    metadata.camera = reader.text();
    metadata.lens = reader.text();
    metadata.exposure = reader.text();
    metadata.width = reader.small_number();
    metadata.height = reader.small_number();
    if (!reader.ok() || reader.left() != 0) return std::nullopt;
    return picture;
}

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

struct EntryFile {
    std::string path;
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
    : folder_(std::move(folder)), limit_(limit) {}

std::string TileCache::entry_path(const DecodeKey& key) const {
    // The name only spreads the entries; the header says which key an entry really holds.
    std::uint64_t fields[] = {key.device,    key.inode,
                              key.size,      static_cast<std::uint64_t>(key.modified_ns),
                              key.reduction, key.raw_preview};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(
                      checksum(reinterpret_cast<const std::uint8_t*>(fields), sizeof fields)));
    return folder_ + "/" + name + kEntrySuffix;
}

std::optional<DecodedPicture> TileCache::find(const DecodeKey& key) {
    if (folder_.empty() || limit_ == 0) return std::nullopt;
    UniqueFd file(open(entry_path(key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.is_open()) return std::nullopt;
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) < sizeof(EntryHeader))
        return std::nullopt;
    EntryHeader header{};
    if (!read_all(file.get(), &header, sizeof header)) return std::nullopt;
    DecodeKey stored{header.device,      header.inode,     header.size,
                     header.modified_ns, header.reduction, header.raw_preview};
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        stored != key ||
        header.payload_length != static_cast<std::uint64_t>(info.st_size) - sizeof header)
        return std::nullopt;
    if (header.description_length > header.payload_length) return std::nullopt;
    std::vector<std::uint8_t> description(header.description_length);
    if (!read_all(file.get(), description.data(), description.size())) return std::nullopt;
    std::optional<DecodedPicture> picture = described(description.data(), description.size());
    if (!picture) return std::nullopt;
    // The samples go straight where the picture keeps them.
    picture->pixels.resize(header.payload_length - header.description_length);
    if (!read_all(file.get(), picture->pixels.data(), picture->pixels.size()) ||
        checksum(picture->pixels.data(), picture->pixels.size(),
                 checksum(description.data(), description.size())) != header.payload_checksum)
        return std::nullopt;
    // Used now: the last to go when the cache is full.
    if (picture) futimens(file.get(), nullptr);
    return picture;
}

void TileCache::store(const DecodeKey& key, const DecodedPicture& picture) {
    if (folder_.empty() || limit_ == 0) return;
    std::vector<std::uint8_t> description = description_of(picture);
    const std::uint64_t payload_length = description.size() + picture.pixels.size();
    const std::uint64_t entry_bytes = sizeof(EntryHeader) + payload_length;
    if (entry_bytes > limit_ / 8) return;
    if (!make_private_folder(folder_)) return;

    EntryHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.raw_preview = key.raw_preview;
    header.device = key.device;
    header.inode = key.inode;
    header.size = key.size;
    header.modified_ns = key.modified_ns;
    header.reduction = key.reduction;
    header.description_length = static_cast<std::uint32_t>(description.size());
    header.payload_length = payload_length;
    header.payload_checksum = checksum(picture.pixels.data(), picture.pixels.size(),
                                       checksum(description.data(), description.size()));

    // Written whole under a name of its own, then renamed over the entry: a reader sees the old
    // entry or the new one, never a part. No flush to the disk: the checksum catches an entry
    // that a crash left damaged.
    std::string temporary = folder_ + "/" + kTemporaryPrefix + "XXXXXX";
    UniqueFd file(mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
    if (!file.is_open()) return;
    bool written = write_all(file.get(), &header, sizeof header) &&
                   write_all(file.get(), description.data(), description.size()) &&
                   write_all(file.get(), picture.pixels.data(), picture.pixels.size());
    if (file.close() != 0 || !written || rename(temporary.c_str(), entry_path(key).c_str()) != 0) {
        unlink(temporary.c_str());
        return;
    }

    std::lock_guard lock(mutex_);
    if (!bytes_) {
        // Learn what is there (this entry included) and make room if need be.
        bytes_ = 0;
        evict_down_to(limit_);
    } else {
        *bytes_ += entry_bytes;
    }
    // Down to nine tenths, so that the next stores do not each have to make room.
    if (*bytes_ > limit_) evict_down_to(limit_ - limit_ / 10);
}

void TileCache::evict_down_to(std::uint64_t target) {
    DIR* folder = opendir(folder_.c_str());
    if (!folder) return;
    std::vector<EntryFile> entries;
    std::uint64_t total = 0;
    const std::time_t now = std::time(nullptr);
    while (const dirent* item = readdir(folder)) {
        std::string name = item->d_name;
        std::string path = folder_ + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (name.starts_with(kTemporaryPrefix)) {
            if (now - info.st_mtime > kAbandonedSeconds) unlink(path.c_str());
            continue;
        }
        if (!name.ends_with(kEntrySuffix)) continue;
        entries.push_back({path, static_cast<std::uint64_t>(info.st_size), info.st_mtim});
        total += static_cast<std::uint64_t>(info.st_size);
    }
    closedir(folder);
    std::sort(entries.begin(), entries.end(), [](const EntryFile& a, const EntryFile& b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                              : a.used.tv_nsec < b.used.tv_nsec;
    });
    // Another run may remove the same entries at the same time; either way they are gone.
    for (const EntryFile& entry : entries) {
        if (total <= target) break;
        unlink(entry.path.c_str());
        total -= entry.bytes;
    }
    bytes_ = total;
}

}  // namespace mosavo
