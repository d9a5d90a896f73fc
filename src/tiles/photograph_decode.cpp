#include "tiles/photograph_decode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "core/run_error.h"
#include "photographs/raw_preview.h"

namespace mosavo {

namespace {

bool swaps_sides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Loaders whose reduced decode is theirs alone to give: the library's thumbnail opens these
// exactly as decode() does (JPEG with its shrink), so decoding apart changes no pixel. Loaders
// without a reduced decode (PNG, GIF, TIFF, JPEG XL) stream their rows into a fixed integer
// shrink instead; WebP and HEIF keep the library's own reduced decode.
enum class Decoder { shrinking, whole, library_only };

Decoder decoder_of(const char* loader) {
    std::string name = loader ? loader : "";
    if (name.starts_with("VipsForeignLoadJpeg")) return Decoder::shrinking;
    if (name.starts_with("VipsForeignLoadPng") || name.starts_with("VipsForeignLoadNsgif") ||
        name.starts_with("VipsForeignLoadTiff") || name.starts_with("VipsForeignLoadJxl"))
        return Decoder::whole;
    return Decoder::library_only;
}

// Averages `image` over blocks of `factor` × `factor` as its rows arrive. Colour under
// transparency must not bleed into the visible pixels, so a picture with alpha is averaged
// premultiplied and comes back in its own band format.
vips::VImage shrink_rows(const vips::VImage& image, int factor) {
    if (factor <= 1) return image;
    if (!image.has_alpha()) return image.shrink(factor, factor);
    VipsBandFormat format = image.format();
    return image.premultiply().shrink(factor, factor).unpremultiply().cast(format);
}

bool known_enum(GType type, int value) {
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
    bool known = g_enum_get_value(klass, value) != nullptr;
    g_type_class_unref(klass);
    return known;
}

// Two bytes for every sample of a picture that the decoder holds whole; see PhotographFacts.
std::uint64_t whole_decode_bytes(const vips::VImage& header) {
    if (vips_image_get_typeof(header.get_image(), "interlaced") == 0) return 0;
    return std::uint64_t(header.width()) * std::uint64_t(header.height()) *
           std::uint64_t(header.bands()) * 2;
}

}  // namespace

OpenedPhotograph open_library_photograph(int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0) throw RunError(FailureKind::read, std::strerror(errno));
    vips::VSource source = vips::VSource::new_from_descriptor(fd);
    const char* loader = vips_foreign_find_load_source(source.get_source());
    if (!loader) throw RunError(FailureKind::decode, "cannot identify image file");
    OpenedPhotograph opened;
    opened.header = vips::VImage::new_from_source(
        source, "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    opened.metadata = metadata_of(opened.header.get_image());
    opened.thumbnail = [source](int across, vips::VOption* options) {
        return vips::VImage::thumbnail_source(source, across, options);
    };
    Decoder decoder = decoder_of(loader);
    if (decoder == Decoder::library_only) return opened;
    opened.shrinks_on_decode = decoder == Decoder::shrinking;
    // As the library's thumbnail opens it for its reduced decode.
    opened.decode = [source, decoder](int reduction) {
        vips::VOption* options = vips::VImage::option()
                                     ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                     ->set("fail_on", VIPS_FAIL_ON_NONE);
        if (decoder == Decoder::shrinking) options->set("shrink", reduction);
        vips::VImage image = vips::VImage::new_from_source(source, "", options);
        return decoder == Decoder::shrinking ? image : shrink_rows(image, reduction);
    };
    return opened;
}

OpenedPhotograph open_raw_photograph(int fd) {
    // The preview's bytes stay with the image made over them.
    auto preview = std::make_shared<RawPreview>(read_raw_preview(fd));
    vips::VImage image = preview->jpeg.empty()
                             ? vips::VImage::new_from_memory(
                                   preview->pixels.data(), preview->pixels.size(), preview->width,
                                   preview->height, preview->bands, VIPS_FORMAT_UCHAR)
                             : vips::VImage::new_from_buffer(preview->jpeg, "");
    image = image.copy();
    image.set(VIPS_META_ORIENTATION, preview->orientation);
    OpenedPhotograph opened;
    opened.header = image;
    opened.metadata = preview->metadata;
    opened.thumbnail = [image, preview](int across, vips::VOption* options) {
        return image.thumbnail_image(across, options);
    };
    // The preview decodes whole: no reduction.
    opened.decode = [image, preview](int) { return image; };
    return opened;
}

PhotographFacts facts_of(const OpenedPhotograph& opened) {
    VipsImage* header = opened.header.get_image();
    return {opened.header.width(),
            opened.header.height(),
            vips_image_get_orientation(header),
            vips_image_get_typeof(header, VIPS_META_ICC_NAME) != 0,
            opened.metadata,
            whole_decode_bytes(opened.header)};
}

PhotographFacts facts_of(const DecodedPhotograph& decoded) {
    return {decoded.width,       decoded.height,
            decoded.orientation, !decoded.icc_profile.empty(),
            decoded.metadata,    0};
}

namespace {

// The shrink each side needs for the tile, as the library's thumbnail reckons it: the target
// turned with the picture, both sides alike unless the proportions are forced; the smaller of
// the two first.
std::pair<double, double> needed_shrinks(int width, int height, int orientation, int across,
                                         int down, TileFit fit) {
    bool swap = swaps_sides(orientation);
    double horizontal = double(width) / (swap ? down : across);
    double vertical = double(height) / (swap ? across : down);
    if (fit == TileFit::fill)
        horizontal = vertical = std::min(horizontal, vertical);
    else if (fit == TileFit::whole)
        horizontal = vertical = std::max(horizontal, vertical);
    horizontal = std::min(horizontal, double(width));
    vertical = std::min(vertical, double(height));
    return std::minmax(horizontal, vertical);
}

}  // namespace

int shrink_on_decode(int width, int height, int orientation, int across, int down, TileFit fit,
                     double least_resize) {
    double shrink = needed_shrinks(width, height, orientation, across, down, fit).first;
    // Block shrinking sharpens; some of the shrink (by default a factor of two) is left to the
    // antialiased resize.
    for (int reduction : {8, 4, 2})
        if (shrink >= reduction * least_resize) return reduction;
    return 1;
}

int pre_shrink(int width, int height, int orientation, int across, int down, TileFit fit) {
    auto [smaller, larger] = needed_shrinks(width, height, orientation, across, down, fit);
    // At most twice the tile each way, so that the held decode is at most four times the tile's
    // area; but never less than the tile on either side, so that the resize after it only ever
    // reduces (a picture stretched far from its proportions keeps more).
    constexpr double kSlack = 1e-9;
    int shrink = int(std::ceil(larger / 2 - kSlack));
    shrink = std::min(shrink, int(std::floor(smaller + kSlack)));
    return std::max(1, shrink);
}

DecodedPhotograph hold_decoded(const vips::VImage& image, const PhotographMetadata& metadata) {
    DecodedPhotograph picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.bands = image.bands();
    picture.band_format = image.format();
    picture.interpretation = image.interpretation();
    picture.orientation = vips_image_get_orientation(image.get_image());
    VipsImage* header = image.get_image();
    if (vips_image_get_typeof(header, VIPS_META_ICC_NAME) != 0) {
        const void* data = nullptr;
        std::size_t length = 0;
        if (vips_image_get_blob(header, VIPS_META_ICC_NAME, &data, &length) == 0 && data)
            picture.icc_profile.assign(static_cast<const char*>(data), length);
    }
    picture.metadata = metadata;
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height) *
                          std::size_t(picture.bands) * vips_format_sizeof(image.format()));
    // Decoded straight into the held samples.
    image.write(vips::VImage::new_from_memory(picture.pixels.data(), picture.pixels.size(),
                                              picture.width, picture.height, picture.bands,
                                              image.format()));
    return picture;
}

vips::VImage image_of(const DecodedPhotograph& picture) {
    vips::VImage image = vips::VImage::new_from_memory(
        const_cast<std::uint8_t*>(picture.pixels.data()), picture.pixels.size(), picture.width,
        picture.height, picture.bands, static_cast<VipsBandFormat>(picture.band_format));
    // The image is new and this thread's alone: its interpretation is set in place, without
    // an operation of the library for it.
    image.get_image()->Type = static_cast<VipsInterpretation>(picture.interpretation);
    image.set(VIPS_META_ORIENTATION, picture.orientation);
    if (!picture.icc_profile.empty())
        vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, picture.icc_profile.data(),
                                 picture.icc_profile.size());
    return image;
}

std::optional<std::uint64_t> sample_bytes(const DecodedPhotograph& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.bands < 1 || picture.bands > 16 ||
        picture.orientation < 1 || picture.orientation > 8 ||
        picture.band_format < VIPS_FORMAT_UCHAR || picture.band_format >= VIPS_FORMAT_LAST ||
        !known_enum(VIPS_TYPE_BAND_FORMAT, picture.band_format) ||
        !known_enum(VIPS_TYPE_INTERPRETATION, picture.interpretation))
        return std::nullopt;
    auto format = static_cast<VipsBandFormat>(picture.band_format);
    if (vips_band_format_iscomplex(format)) return std::nullopt;
    // A cache entry's description can say anything: the product is checked, not trusted.
    std::uint64_t bytes = std::uint64_t(picture.width) * std::uint64_t(picture.height);
    if (__builtin_mul_overflow(bytes, std::uint64_t(picture.bands) * vips_format_sizeof(format),
                               &bytes) ||
        bytes > std::numeric_limits<std::size_t>::max())
        return std::nullopt;
    return bytes;
}

bool well_formed(const DecodedPhotograph& picture) {
    return sample_bytes(picture) == picture.pixels.size();
}

std::optional<DecodeKey> decode_key(int fd, int reduction, bool raw_preview) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return std::nullopt;
    DecodeKey key;
    key.device = info.st_dev;
    key.inode = info.st_ino;
    key.size = static_cast<std::uint64_t>(info.st_size);
    key.modified_ns = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    key.changed_ns = std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    key.reduction = static_cast<std::uint32_t>(reduction);
    key.raw_preview = raw_preview ? 1 : 0;
    return key;
}

}  // namespace mosavo
