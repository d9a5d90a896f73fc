#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/unique_fd.h"
#include "photographs/photograph_metadata.h"

namespace mosavo {

/// Which decode of which file: the file as it stands (device, inode, size, modification time and
/// change time in nanoseconds) and the reduction its decoder was asked for. A file that changes
/// in any of these is another file to the cache; the change time, which no program can set back,
/// tells a file rewritten in place whose size and modification time were restored.
struct DecodeKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    /// The decoder's shrink factor (1: full size).
    std::uint32_t reduction = 1;
    /// 1 when the file is a camera raw file decoded through its embedded preview.
    std::uint32_t raw_preview = 0;
    /// The file's status change time (ctime).
    std::int64_t changed_ns = 0;
    /// Set for an entry that keeps a finished tile (before its caption) rather than a decode:
    /// the tile's size and how it was made to fit it (see made_tile_key); all 0 for a decode.
    std::uint32_t tile_width = 0;
    std::uint32_t tile_height = 0;
    std::uint64_t tile_form = 0;
    friend bool operator==(const DecodeKey&, const DecodeKey&) = default;
};

/// A picture as its decoder gave it, before it is turned or resized, with what the run reads
/// from its header. Enough to rebuild the very image the decoder gave, pixel for pixel.
struct DecodedPhotograph {
    int width = 0;
    int height = 0;
    int bands = 0;
    /// The image library's band format and interpretation, as numbers.
    int band_format = 0;
    int interpretation = 0;
    /// The EXIF orientation (1: upright as stored).
    int orientation = 1;
    /// The embedded colour profile; empty when there is none.
    std::string icc_profile;
    PhotographMetadata metadata;
    /// The samples, row by row, `bands` to a pixel, in the band format.
    std::vector<std::uint8_t> pixels;
};

/// The cache folder a user's runs share: $XDG_CACHE_HOME/mosavo, else ~/.cache/mosavo. Empty
/// when neither can be found (no cache then).
std::string default_tile_cache_folder();

/// The picture that the cache entry `data` (`length` bytes, as an entry file holds them) keeps
/// for `key`, or nothing when it is not a whole entry of this format for that key. Nothing is
/// allocated before the entry's lengths and the picture's size are found to agree.
std::optional<DecodedPhotograph> read_tile_entry(const std::uint8_t* data, std::size_t length,
                                                 const DecodeKey& key);

/// Decoded pictures kept on disk between runs, so that a run over the same photographs need not
/// decode them again. One file per entry, in a folder that is the user's own and private (one
/// of the user's that others may enter is made private; a symbolic link, another user's folder
/// or anything not a folder is refused, and the cache does nothing), written under a temporary
/// name and renamed into place. An entry's header holds the key and the lengths, a checksum
/// covers it all, and only entries the user owns are read: a damaged, foreign or half-written
/// entry is never taken for a picture, and nothing is allocated for it beyond what it plainly
/// holds; it is a miss, and the next store replaces it. When the entries together grow past the
/// limit, the ones used least recently go (a hit marks its entry used). Runs at once, in one
/// process or several, share a folder safely: entries appear whole or not at all, and one that
/// vanishes under a reader is a miss. Nothing here throws: a cache that cannot be written costs
/// time, never a picture.
class TileCache {
public:
    /// Entries live in `folder` (made when the first entry is stored), together at most `limit`
    /// bytes. A folder that stands already is looked at now: see refusal().
    TileCache(std::string folder, std::uint64_t limit);
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    /// The picture stored under `key`, or nothing.
    std::optional<DecodedPhotograph> find(const DecodeKey& key);
    /// Stores `picture` under `key`, replacing any entry there; a picture larger than an eighth
    /// of the limit is not kept, so one picture cannot empty the cache.
    void store(const DecodeKey& key, const DecodedPhotograph& picture);

    /// The entry file of `key`, whether or not it exists.
    std::string entry_path(const DecodeKey& key) const;
    const std::string& folder() const { return folder_; }
    /// Why the folder is not used (a line for the run's log), or empty while it is usable.
    std::string refusal() const;

private:
    int open_folder(bool make);
    void evict_down_to(int folder, std::uint64_t target);

    const std::string folder_;
    const std::uint64_t limit_;
    /// An eighth of the limit, so one picture cannot empty the cache, and never more than a run
    /// holds of one decode.
    const std::uint64_t largest_entry_;
    /// Guards the folder's descriptor and refusal.
    mutable std::mutex folder_mutex_;
    /// The folder, once open; every entry is reached through it, never through its path again.
    UniqueFd folder_fd_;
    std::string refusal_;
    std::mutex mutex_;
    /// What the entries take, as far as this cache knows; read from the folder at first store.
    std::optional<std::uint64_t> bytes_;
};

}  // namespace mosavo
