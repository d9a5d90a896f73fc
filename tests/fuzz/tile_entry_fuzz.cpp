// libFuzzer entry for the tile cache's entry reader: any bytes are a whole entry or a miss,
// never a crash or an allocation the entry's own size does not back. The key is taken from the
// bytes' header, so that mutations reach the description and the lengths behind the key check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tiles/tile_cache.h"
#include "tiles/tile_cache_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mosavo::DecodeKey key;
    if (size >= sizeof(mosavo::EntryHeader)) {
        mosavo::EntryHeader header;
        std::memcpy(&header, data, sizeof header);
        key = {header.device,      header.inode,       header.size,       header.modified_ns,
               header.reduction,   header.raw_preview, header.changed_ns, header.tile_width,
               header.tile_height, header.tile_form};
    }
    std::optional<mosavo::DecodedPhotograph> picture = mosavo::read_tile_entry(data, size, key);
    if (picture) {
        std::uint64_t samples = std::uint64_t(picture->width) * std::uint64_t(picture->height) *
                                std::uint64_t(picture->bands);
        if (picture->width <= 0 || picture->height <= 0 || picture->bands <= 0 ||
            picture->pixels.size() < samples || picture->pixels.size() > size)
            std::abort();
    }
    return 0;
}
