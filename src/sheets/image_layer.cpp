#include "sheets/image_layer.h"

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

#include "sheets/decode_memory.h"
#include "sheets/picture_decode.h"
#include "sheets/picture_error.h"
#include "sheets/picture_format.h"
#include "sheets/raw_preview.h"
#include "sheets/unique_fd.h"

namespace mosavo {

namespace {

// Anything larger is refused before decoding: a header may claim any size, and a few hundred
// megapixels already take seconds to decode.
constexpr double kLargestPicturePixels = 512.0 * 1024 * 1024;
// Progressive JPEGs and interlaced PNGs are decoded whole at full size, whatever the tile's size:
// all decodes at once may hold this much for that.
constexpr std::uint64_t kWholePictureDecodeBytes = 256ull << 20;

DecodeMemory& whole_picture_decode_memory() {
    static DecodeMemory memory(kWholePictureDecodeBytes);
    return memory;
}

// Threads take turns with the image library: many at once as a rule, or one alone. A thread that
// waits to be alone goes first, so that a busy run cannot keep it waiting.
class LibraryTurns {
public:
    void enter_together() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !alone_ && waiting_alone_ == 0; });
        ++together_;
    }
    void leave_together() {
        std::lock_guard lock(mutex_);
        if (--together_ == 0) changed_.notify_all();
    }
    void enter_alone() {
        std::unique_lock lock(mutex_);
        ++waiting_alone_;
        changed_.wait(lock, [&] { return !alone_ && together_ == 0; });
        --waiting_alone_;
        alone_ = true;
    }
    void leave_alone() {
        std::lock_guard lock(mutex_);
        alone_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int together_ = 0;
    int waiting_alone_ = 0;
    bool alone_ = false;
};

LibraryTurns& library_turns() {
    static LibraryTurns turns;
    return turns;
}

struct TogetherTurn {
    TogetherTurn() { library_turns().enter_together(); }
    ~TogetherTurn() { library_turns().leave_together(); }
};

struct AloneTurn {
    AloneTurn() { library_turns().enter_alone(); }
    ~AloneTurn() { library_turns().leave_alone(); }
};

std::string vips_error_text(const vips::VError& error) {
    std::string text = error.what();
    // The library reports one problem per line; one log line reads better.
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "the picture could not be decoded" : text;
}

// Runs `attempt`, which calls the image library and may be made more than once. The library
// keeps one error log for the whole process, so a failure's text may hold other threads'
// failures or have been cleared by them. A failed attempt is therefore made again while no
// other thread uses the library, on an empty log, and that attempt's text alone is thrown, as
// PictureError(kind, context + text): the same text whatever else runs.
template <class Attempt>
auto with_own_error_text(FailureKind kind, const std::string& context, Attempt attempt)
    -> decltype(attempt()) {
    try {
        TogetherTurn turn;
        return attempt();
    } catch (const vips::VError&) {
    }
    AloneTurn turn;
    vips_error_clear();
    try {
        return attempt();
    } catch (const vips::VError& error) {
        std::string text = vips_error_text(error);
        vips_error_clear();
        throw PictureError(kind, context + text);
    }
}

// Holds a share of the whole-picture decode memory for one decode.
class DecodeShare {
public:
    explicit DecodeShare(std::uint64_t bytes) : bytes_(bytes) {
        taken_ = whole_picture_decode_memory().take(bytes);
    }
    ~DecodeShare() {
        if (taken_) whole_picture_decode_memory().give_back(bytes_);
    }
    DecodeShare(const DecodeShare&) = delete;
    DecodeShare& operator=(const DecodeShare&) = delete;
    bool taken() const { return taken_; }

private:
    std::uint64_t bytes_;
    bool taken_ = false;
};

// Opens a picture for reading without ever blocking: a FIFO or device named like a photo must
// not hang the run.
int open_picture(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw PictureError(FailureKind::read, std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        throw PictureError(FailureKind::read, std::strerror(error));
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        throw PictureError(FailureKind::read, std::strerror(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        throw PictureError(FailureKind::read, "not a regular file");
    }
    return fd;
}

bool swaps_sides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

vips::VImage from_raster(const Raster& raster) {
    return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(raster.pixels.data()),
                                         raster.pixels.size(), raster.width, raster.height,
                                         raster.bands, VIPS_FORMAT_UCHAR);
}

// Computes `image` (8-bit) straight into a raster of its size: a large tile is held only once.
Raster to_raster(const vips::VImage& image) {
    Raster raster(image.width(), image.height(), image.bands());
    image.write(from_raster(raster));
    return raster;
}

// Computes the 8-bit RGB `image` into an opaque RGBA raster: into the raster's own memory, then
// spread to four bands in place from the end, so that a large tile is still held only once.
Raster to_opaque_raster(const vips::VImage& image) {
    Raster raster(image.width(), image.height(), 4);
    const std::size_t count = std::size_t(raster.width) * std::size_t(raster.height);
    std::uint8_t* samples = raster.pixels.data();
    image.write(vips::VImage::new_from_memory(samples, count * 3, raster.width, raster.height, 3,
                                              VIPS_FORMAT_UCHAR));
    for (std::size_t i = count; i-- > 0;) {
        const std::uint8_t red = samples[3 * i], green = samples[3 * i + 1],
                           blue = samples[3 * i + 2];
        samples[4 * i] = red;
        samples[4 * i + 1] = green;
        samples[4 * i + 2] = blue;
        samples[4 * i + 3] = 255;
    }
    return raster;
}

// libvips writes no JFIF header when it strips the metadata, and without one a reader takes
// 72 dpi and prints the page at the wrong size. The header goes in right after the start of
// image, where JFIF wants it; the coded picture behind it is untouched.
std::string with_resolution(std::string jpeg, std::int64_t dpi) {
    const auto density = static_cast<unsigned>(std::clamp<std::int64_t>(dpi, 1, 65535));
    // APP0 of 16 bytes: "JFIF", version 1.01, unit dots per inch, densities, no thumbnail.
    std::string header("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01", 12);
    for (int axis = 0; axis < 2; ++axis) {
        header += static_cast<char>(density >> 8);
        header += static_cast<char>(density & 255);
    }
    header.append(2, '\0');
    jpeg.insert(2, header);
    return jpeg;
}

std::optional<DecodedPicture> find_in(TileCache* cache, const std::optional<DecodeKey>& key) {
    if (!cache || !key) return std::nullopt;
    std::optional<DecodedPicture> decoded = cache->find(*key);
    if (decoded && !well_formed(*decoded)) return std::nullopt;
    return decoded;
}

std::uint64_t held_bytes(const vips::VImage& image) {
    return std::uint64_t(image.width()) * std::uint64_t(image.height()) *
           std::uint64_t(image.bands()) * vips_format_sizeof(image.format());
}

// Decodes the open picture `fd` from its start into the tile; see load_tile.
LoadedPicture decode_tile(int fd, std::int64_t picture_width, double cell_height,
                          bool include_odd_proportions, TileFit fit, bool raw, TileCache* cache) {
    // A raw file's preview decodes whole, so its entry is known before the file is read.
    std::optional<DecodeKey> key;
    if (raw && cache) key = decode_key(fd, 1, true);
    std::optional<DecodedPicture> decoded = find_in(cache, key);
    std::optional<OpenedPicture> opened;
    if (!decoded) opened = raw ? open_raw_picture(fd) : open_library_picture(fd);
    const PictureFacts facts = decoded ? facts_of(*decoded) : facts_of(*opened);

    // The header alone gives the size as the camera meant it to be seen.
    double width = facts.width;
    double height = facts.height;
    if (swaps_sides(facts.orientation)) std::swap(width, height);
    if (width * height > kLargestPicturePixels)
        throw PictureError(FailureKind::decode, "image is too large (" +
                                                    std::to_string(int(width)) + " x " +
                                                    std::to_string(int(height)) + " pixels)");

    // Portraits lie down so that the long edge is horizontal.
    bool portrait = height > width;
    if (portrait) std::swap(width, height);

    LoadedPicture picture;
    picture.metadata = facts.metadata;
    picture.proportions = {static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
    // A picture shown with its own proportions fits any tile.
    if (!include_odd_proportions && fit == TileFit::stretch && !picture.proportions.near_usual())
        return picture;

    int tile_width = static_cast<int>(picture_width);
    int tile_height = static_cast<int>(std::floor(cell_height));

    // Shrink-on-load keeps most decodes small, but some decoders hold the whole picture at full
    // size: such a picture waits for its share of memory, and one too big for it is refused.
    if (facts.whole_decode_bytes > whole_picture_decode_memory().total())
        throw PictureError(FailureKind::memory, "progressive picture is too large to decode (" +
                                                    std::to_string(facts.width) + " x " +
                                                    std::to_string(facts.height) + " pixels)");

    // The resize to the tile: exactly, proportions forced (stretch); inside it (whole); or over
    // it, cut about the centre (fill). Upright as the camera recorded.
    int across = portrait ? tile_height : tile_width;
    int down = portrait ? tile_width : tile_height;
    vips::VOption* options = vips::VImage::option()->set("height", down);
    if (fit == TileFit::stretch)
        options->set("size", VIPS_SIZE_FORCE);
    else if (fit == TileFit::fill)
        options->set("crop", VIPS_INTERESTING_CENTRE);
    // A photograph's own colour profile (Adobe RGB, Display P3, a scanner's) is applied, so
    // that it keeps its colours on the sRGB page; pictures without one are sRGB already.
    if (facts.has_profile) options->set("export_profile", "srgb");

    // Decode at the reduction the tile allows, the decoder's output held as it is: this is the
    // cache point, so a run from the cache resizes the very samples a decode gives. A decode
    // too large to hold is resized as it streams, uncached; formats whose reduced decode is the
    // library's own choice are decoded and resized in one step, uncached.
    std::optional<DecodeShare> share;
    std::optional<vips::VImage> streamed;
    if (!decoded && opened->decode) {
        int reduction =
            opened->shrinks_on_decode
                ? shrink_on_decode(facts.width, facts.height, facts.orientation, across, down, fit)
                : 1;
        if (cache && !raw) key = decode_key(fd, reduction, false);
        decoded = find_in(cache, key);
        if (!decoded) {
            vips::VImage reduced = opened->decode(reduction);
            std::uint64_t bytes = facts.whole_decode_bytes + held_bytes(reduced);
            if (reduced.coding() == VIPS_CODING_NONE &&
                bytes <= whole_picture_decode_memory().total()) {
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
    if (portrait) image = image.rot270();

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
        throw PictureError(FailureKind::decode, "unsupported channel layout (" +
                                                    std::to_string(image.bands()) + " bands)");
    // A whole picture sits in the middle of its tile; the page's colour shows around it.
    if (fit == TileFit::whole)
        image = image.embed((tile_width - image.width()) / 2, (tile_height - image.height()) / 2,
                            tile_width, tile_height,
                            vips::VImage::option()
                                ->set("extend", VIPS_EXTEND_BACKGROUND)
                                ->set("background", std::vector<double>{0, 0, 0, 0}));
    picture.tile = opaque ? to_opaque_raster(image) : to_raster(image);
    return picture;
}

}  // namespace

void init_image_library() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("mosavo") != 0) vips_error_exit("cannot start the image library");
        vips_cache_set_max(0);
        // Damaged but readable files are placed as far as they decode; the library's chatter
        // about them would only clutter the terminal.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING,
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

LoadedPicture load_tile(const std::string& path, std::int64_t picture_width, double cell_height,
                        bool include_odd_proportions, TileFit fit, bool raw_preview,
                        TileCache* cache) {
    init_image_library();
    UniqueFd file(open_picture(path));
    return with_own_error_text(FailureKind::decode, "", [&] {
        return decode_tile(file.get(), picture_width, cell_height, include_odd_proportions, fit,
                           raw_preview, cache);
    });
}

std::optional<PictureMetadata> read_header_metadata(const std::string& path) {
    init_image_library();
    try {
        UniqueFd file(open_picture(path));
        if (is_raw_file(path)) return read_raw_metadata(file.get());
        vips::VSource source = vips::VSource::new_from_descriptor(file.get());
        vips::VImage header = vips::VImage::new_from_source(
            source, "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        return metadata_of(header.get_image());
    } catch (const PictureError&) {
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    return std::nullopt;
}

namespace {

// The top-left `box` of the canvas; any part of it beyond the canvas shows the background.
vips::VImage page_image(const Raster& canvas, CropBox box, Rgb background) {
    return from_raster(canvas).embed(
        0, 0, static_cast<int>(box.width), static_cast<int>(box.height),
        vips::VImage::option()
            ->set("extend", VIPS_EXTEND_BACKGROUND)
            ->set("background",
                  std::vector<double>{double(background.red), double(background.green),
                                      double(background.blue)}));
}

}  // namespace

void write_page_jpeg(const Raster& canvas, CropBox box, Rgb background, std::int64_t dpi,
                     std::int64_t quality, StagedFile& page) {
    const std::string bytes =
        page_jpeg_bytes(canvas, box, background, dpi, quality, page.final_path());
    // A second attempt writes the file afresh.
    if (lseek(page.fd(), 0, SEEK_SET) == 0 && ftruncate(page.fd(), 0) != 0)
        throw PictureError(FailureKind::write, "cannot write " + page.final_path() + ": " +
                                                   std::string(std::strerror(errno)));
    page.write(bytes);
}

std::string page_jpeg_bytes(const Raster& canvas, CropBox box, Rgb background, std::int64_t dpi,
                            std::int64_t quality, const std::string& name) {
    init_image_library();
    std::string bytes = with_own_error_text(FailureKind::write, "cannot write " + name + ": ", [&] {
        vips::VImage image = page_image(canvas, box, background);
        void* buffer = nullptr;
        std::size_t length = 0;
        // No metadata but the resolution.
        if (vips_jpegsave_buffer(image.get_image(), &buffer, &length, "strip", TRUE, "Q",
                                 static_cast<int>(quality), nullptr) != 0)
            throw vips::VError();
        std::string coded(static_cast<const char*>(buffer), length);
        g_free(buffer);
        return coded;
    });
    return with_resolution(std::move(bytes), dpi);
}

}  // namespace mosavo
