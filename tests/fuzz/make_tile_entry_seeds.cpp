// Writes the tile entry fuzzer's starting corpus into the folder given as argument: whole
// entries as the cache writes them, of small pictures with and without a colour profile.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tiles/tile_cache.h"
#include "tiles/tile_cache_entry.h"

namespace {

void write_seed(const std::filesystem::path& folder, const std::string& name,
                const mosavo::DecodeKey& key, const mosavo::DecodedPhotograph& picture) {
    std::vector<std::uint8_t> bytes = mosavo::entry_start(key, picture);
    bytes.insert(bytes.end(), picture.pixels.begin(), picture.pixels.end());
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    mosavo::DecodeKey key{2049, 131, 5000, 1700000000000000000, 2, 0, 1700000000000000001};
    mosavo::DecodedPhotograph rgb;
    rgb.width = 4;
    rgb.height = 3;
    rgb.bands = 3;
    rgb.pixels.assign(4 * 3 * 3, 200);
    write_seed(folder, "rgb", key, rgb);

    mosavo::DecodedPhotograph profiled = rgb;
    profiled.bands = 4;
    profiled.pixels.assign(4 * 3 * 4, 17);
    profiled.orientation = 6;
    profiled.icc_profile = std::string(300, '\x42');
    key.raw_preview = 1;
    write_seed(folder, "profiled", key, profiled);
    return 0;
}
