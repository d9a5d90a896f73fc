#include "tiles/tile_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vips/vips8>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "core/image_library.h"
#include "core/run_error.h"
#include "core/unique_fd.h"
#include "photographs/photograph_format.h"
#include "photographs/raw_preview.h"
#include "tiles/decode_memory.h"
#include "tiles/photograph_decode.h"

namespace mosavo {

namespace {

// Anything larger is refused before decoding: a header may claim any size, and a few hundred
// megapixels already take seconds to decode.
constexpr double kLargestPhotographPixels = 512.0 * 1024 * 1024;
// Progressive JPEGs and interlaced PNGs are decoded whole at full size, whatever the tile's size:
// all decodes at once may hold this much for that.
constexpr std::uint64_t kWholePhotographDecodeBytes = 256ull << 20;

DecodeMemory& whole_photograph_decode_memory() {
    static DecodeMemory memory(kWholePhotographDecodeBytes);
    return memory;
}

// Holds a share of the whole-picture decode memory for one decode.
class DecodeShare {
public:
    explicit DecodeShare(std::uint64_t bytes) : bytes_(bytes) {
        taken_ = whole_photograph_decode_memory().take(bytes);
    }
    ~DecodeShare() {
        if (taken_) whole_photograph_decode_memory().give_back(bytes_);
    }
    DecodeShare(const DecodeShare&) = delete;
    DecodeShare& operator=(const DecodeShare&) = delete;
    bool taken() const { return taken_; }

private:
    std::uint64_t bytes_;
    bool taken_ = false;
};

bool swaps_sides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Computes `image` (8-bit) straight into a raster of its size: a large tile is held only once.
Raster to_raster(const vips::VImage& image) {
    Raster raster(image.width(), image.height(), image.bands());
    image.write(from_raster(raster));
    return raster;
}

// Spreads the `count` RGB pixels at the start of `samples` to opaque RGBA in place, from the end.
void spread_to_rgba(std::uint8_t* samples, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) {
        const std::uint8_t red = samples[3 * i], green = samples[3 * i + 1],
                           blue = samples[3 * i + 2];
        samples[4 * i] = red;
        samples[4 * i + 1] = green;
        samples[4 * i + 2] = blue;
        samples[4 * i + 3] = 255;
    }
}

// Computes the 8-bit RGB `image` into an opaque RGBA raster: into the raster's own memory, then
// spread to four bands, so that a large tile is still held only once. The RGB samples are
// copied to `rgb` on the way when it is given.
Raster to_opaque_raster(const vips::VImage& image, std::vector<std::uint8_t>* rgb) {
    Raster raster(image.width(), image.height(), 4);
    const std::size_t count = std::size_t(raster.width) * std::size_t(raster.height);
    std::uint8_t* samples = raster.pixels.data();
    image.write(vips::VImage::new_from_memory(samples, count * 3, raster.width, raster.height, 3,
                                              VIPS_FORMAT_UCHAR));
    if (rgb) rgb->assign(samples, samples + count * 3);
    spread_to_rgba(samples, count);
    return raster;
}

// The key of the finished tile that a request makes of the open file `fd`: its size, and the
// choices that change its samples (the fit, its own proportions, odd proportions kept). A run
// asking the same of an unchanged file takes the tile without opening the picture.
std::optional<DecodeKey> made_tile_key(int fd, bool raw, int width, int height, TileFit fit,
                                       bool upright, bool include_odd_proportions) {
    std::optional<DecodeKey> key = decode_key(fd, 0, raw);
    if (!key || width < 1 || height < 1) return std::nullopt;
    key->tile_width = static_cast<std::uint32_t>(width);
    key->tile_height = static_cast<std::uint32_t>(height);
    key->tile_form =
        static_cast<std::uint64_t>(fit) | (upright ? 4u : 0u) | (include_odd_proportions ? 8u : 0u);
    return key;
}

std::optional<DecodedPhotograph> find_in(TileCache* cache, const std::optional<DecodeKey>& key) {
    if (!cache || !key) return std::nullopt;
    std::optional<DecodedPhotograph> decoded = cache->find(*key);
    if (decoded && !well_formed(*decoded)) return std::nullopt;
    return decoded;
}

// The finished tile the cache keeps under `key`, when it is one of the size asked.
std::optional<LoadedPhotograph> kept_tile(TileCache* cache, const std::optional<DecodeKey>& key) {
    std::optional<DecodedPhotograph> kept = find_in(cache, key);
    if (!kept || kept->band_format != VIPS_FORMAT_UCHAR || (kept->bands != 3 && kept->bands != 4) ||
        kept->width != int(key->tile_width) || kept->height != int(key->tile_height))
        return std::nullopt;
    LoadedPhotograph picture;
    picture.metadata = std::move(kept->metadata);
    Raster tile;
    tile.width = kept->width;
    tile.height = kept->height;
    tile.bands = 4;
    tile.pixels = std::move(kept->pixels);
    if (kept->bands == 3) {
        const std::size_t count = std::size_t(tile.width) * std::size_t(tile.height);
        tile.pixels.resize(count * 4);
        spread_to_rgba(tile.pixels.data(), count);
    }
    picture.tile = std::move(tile);
    return picture;
}

// Keeps the finished tile of `picture` under `key`: an opaque one as its RGB samples.
void keep_tile(TileCache& cache, const DecodeKey& key, const LoadedPhotograph& picture,
               std::vector<std::uint8_t> rgb) {
    DecodedPhotograph kept;
    kept.width = picture.tile->width;
    kept.height = picture.tile->height;
    kept.bands = rgb.empty() ? 4 : 3;
    kept.band_format = VIPS_FORMAT_UCHAR;
    kept.interpretation = VIPS_INTERPRETATION_sRGB;
    kept.metadata = picture.metadata;
    kept.pixels = rgb.empty() ? picture.tile->pixels : std::move(rgb);
    cache.store(key, kept);
}

std::uint64_t held_bytes(const vips::VImage& image) {
    return std::uint64_t(image.width()) * std::uint64_t(image.height()) *
           std::uint64_t(image.bands()) * vips_format_sizeof(image.format());
}

// A tile in the photograph's own proportions sits in a justified row, at most a quarter taller
// than the row's start height. Its reduced decode is chosen as for that start height, so that a
// stretched row decodes as small as the grid's tiles do: the resize after it still shrinks by at
// least 2 / 1.25.
constexpr double kOwnProportionsLeastResize = 1.6;

// Decodes the open picture `fd` from its start into the tile; see load_tile.
LoadedPhotograph decode_tile(int fd, std::int64_t tile_width, double cell_height,
                             bool include_odd_proportions, TileFit fit, bool raw, TileCache* cache,
                             bool upright) {
    int width_px = static_cast<int>(tile_width);
    int height_px = static_cast<int>(std::floor(cell_height));
    // The tile this request made of this file before, when the cache keeps it.
    std::optional<DecodeKey> tile_key;
    if (cache)
        tile_key =
            made_tile_key(fd, raw, width_px, height_px, fit, upright, include_odd_proportions);
    if (std::optional<LoadedPhotograph> kept = kept_tile(cache, tile_key)) return std::move(*kept);

    // A raw file's preview decodes whole, so its entry is known before the file is read.
    std::optional<DecodeKey> key;
    if (raw && cache) key = decode_key(fd, 1, true);
    std::optional<DecodedPhotograph> decoded = find_in(cache, key);
    std::optional<OpenedPhotograph> opened;
    if (!decoded) opened = raw ? open_raw_photograph(fd) : open_library_photograph(fd);
    const PhotographFacts facts = decoded ? facts_of(*decoded) : facts_of(*opened);

    // The header alone gives the size as the camera meant it to be seen.
    double width = facts.width;
    double height = facts.height;
    if (swaps_sides(facts.orientation)) std::swap(width, height);
    if (width * height > kLargestPhotographPixels)
        throw RunError(FailureKind::decode, "image is too large (" + std::to_string(int(width)) +
                                                " x " + std::to_string(int(height)) + " pixels)");

    // Proportions are told long edge across. A stretched portrait lies down in its landscape
    // tile, so that the long edge is horizontal; fitted whole or cropped, or in a tile of its own
    // proportions, it stands as it was shot.
    const bool portrait = height > width;
    if (portrait) std::swap(width, height);
    const bool turned = portrait && fit == TileFit::stretch && !upright;

    LoadedPhotograph picture;
    picture.metadata = facts.metadata;
    picture.proportions = {static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
    // A picture shown with its own proportions fits any tile.
    if (!include_odd_proportions && fit == TileFit::stretch && !picture.proportions.near_usual())
        return picture;

    // Shrink-on-load keeps most decodes small, but some decoders hold the whole picture at full
    // size: such a picture waits for its share of memory, and one too big for it is refused.
    if (facts.whole_decode_bytes > whole_photograph_decode_memory().total())
        throw RunError(FailureKind::memory, "progressive picture is too large to decode (" +
                                                std::to_string(facts.width) + " x " +
                                                std::to_string(facts.height) + " pixels)");

    // The resize to the tile: exactly, proportions forced (stretch); inside it (whole); or over
    // it, cut about the centre (fill). Upright as the camera recorded.
    int across = turned ? height_px : width_px;
    int down = turned ? width_px : height_px;
    vips::VOption* options = vips::VImage::option()->set("height", down);
    if (fit == TileFit::stretch)
        options->set("size", VIPS_SIZE_FORCE);
    else if (fit == TileFit::fill)
        options->set("crop", VIPS_INTERESTING_CENTRE);
    // A photograph's own colour profile (Adobe RGB, Display P3, a scanner's) is applied, so
    // that it keeps its colours on the sRGB page; pictures without one are sRGB already.
    if (facts.has_profile) options->set("export_profile", "srgb");

    // Decode at the reduction the tile allows, the decoder's output held as it is (or, for a
    // decoder without a reduced decode, shrunk by a whole factor as its rows arrive): this is
    // the cache point, so a run from the cache resizes the very samples a decode gives. A decode
    // too large to hold is resized as it streams, uncached; formats whose reduced decode is the
    // library's own choice are decoded and resized in one step, uncached.
    std::optional<DecodeShare> share;
    std::optional<vips::VImage> streamed;
    if (!decoded && opened->decode) {
        int reduction =
            opened->shrinks_on_decode
                ? shrink_on_decode(facts.width, facts.height, facts.orientation, across, down, fit,
                                   upright ? kOwnProportionsLeastResize : 2)
            : raw ? 1
                  : pre_shrink(facts.width, facts.height, facts.orientation, across, down, fit);
        if (cache && !raw) key = decode_key(fd, reduction, false);
        decoded = find_in(cache, key);
        if (!decoded) {
            vips::VImage reduced = opened->decode(reduction);
            std::uint64_t bytes = facts.whole_decode_bytes + held_bytes(reduced);
            if (reduced.coding() == VIPS_CODING_NONE &&
                bytes <= whole_photograph_decode_memory().total()) {
                share.emplace(bytes);
                decoded = hold_decoded(reduced, facts.metadata);
                if (cache && key) cache->store(*key, *decoded);
            } else {
                share.emplace(facts.whole_decode_bytes);
                streamed = reduced;
            }
        }
    }
    vips::VImage image;
    if (decoded) {
        image = image_of(*decoded).thumbnail_image(across, options);
    } else if (streamed) {
        image = streamed->thumbnail_image(across, options);
    } else {
        share.emplace(facts.whole_decode_bytes);
        image = opened->thumbnail(across, options);
    }
    if (turned) image = image.rot270();

    // 8-bit sRGB with alpha; pictures without transparency become opaque.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    // An opaque tile gets its alpha as it is computed, below, unless it is embedded first.
    bool opaque = image.bands() == 3;
    if (opaque && fit == TileFit::whole) {
        image = image.bandjoin_const({255});
        opaque = false;
    }
    if (image.bands() != (opaque ? 3 : 4))
        throw RunError(FailureKind::decode,
                       "unsupported channel layout (" + std::to_string(image.bands()) + " bands)");
    // A whole picture sits in the middle of its tile; the page's colour shows around it.
    if (fit == TileFit::whole)
        image = image.embed((width_px - image.width()) / 2, (height_px - image.height()) / 2,
                            width_px, height_px,
                            vips::VImage::option()
                                ->set("extend", VIPS_EXTEND_BACKGROUND)
                                ->set("background", std::vector<double>{0, 0, 0, 0}));
    std::vector<std::uint8_t> rgb;
    picture.tile = opaque ? to_opaque_raster(image, tile_key ? &rgb : nullptr) : to_raster(image);
    if (tile_key) keep_tile(*cache, *tile_key, picture, std::move(rgb));
    return picture;
}

}  // namespace

LoadedPhotograph load_tile(const std::string& path, std::int64_t tile_width, double cell_height,
                           bool include_odd_proportions, TileFit fit, bool raw_preview,
                           TileCache* cache, bool upright) {
    init_image_library();
    UniqueFd file(open_photograph(path));
    return with_own_error_text(FailureKind::decode, "", [&] {
        return decode_tile(file.get(), tile_width, cell_height, include_odd_proportions, fit,
                           raw_preview, cache, upright);
    });
}

}  // namespace mosavo
