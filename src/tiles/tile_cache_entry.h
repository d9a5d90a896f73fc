#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tiles/tile_cache.h"

namespace mosavo {

/// The start of every cache entry: which decode (or finished tile) of which file it holds, and
/// how long it is. The description of the picture follows it, then the samples.
struct EntryHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t raw_preview;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;
    std::int64_t modified_ns;
    std::int64_t changed_ns;
    std::uint32_t reduction;
    std::uint32_t description_length;
    std::uint32_t tile_width;
    std::uint32_t tile_height;
    std::uint64_t tile_form;
    /// The description and the samples together.
    std::uint64_t payload_length;
    /// Over the header (this field as zero), the description and the samples.
    std::uint64_t checksum;
};
static_assert(sizeof(EntryHeader) == 96, "the header has no padding: it is checksummed as bytes");

/// The longest description an entry may have: an embedded colour profile and a few texts.
inline constexpr std::uint32_t kLongestDescription = 16u << 20;

/// The name of the entry file of `key` in the cache folder.
std::string entry_file_name(const DecodeKey& key);

/// Everything of the entry for `picture` under `key` but its samples, which follow it.
std::vector<std::uint8_t> entry_start(const DecodeKey& key, const DecodedPhotograph& picture);

/// Where an entry keeps its picture, from a header that was found to be for the key looked up.
struct EntryLayout {
    std::uint32_t description_length = 0;
    std::uint64_t pixel_length = 0;
};

/// The layout that `header` gives, when it is a header of this format for `key` of an entry
/// `entry_length` bytes long.
std::optional<EntryLayout> entry_layout(const EntryHeader& header, const DecodeKey& key,
                                        std::uint64_t entry_length);

/// The picture, without its samples, that `description` (as long as `layout` says) tells of,
/// when its size, bands and band format take exactly the entry's samples.
std::optional<DecodedPhotograph> entry_photograph(const EntryLayout& layout,
                                                  const std::uint8_t* description);

/// Whether the checksum in `header` is the one of the header, `description` (as long as the
/// header says) and the samples of `picture`.
bool entry_checksum_holds(const EntryHeader& header, const std::uint8_t* description,
                          const DecodedPhotograph& picture);

}  // namespace mosavo
