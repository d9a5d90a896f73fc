#pragma once

#include <vips/vips8>

#include <functional>
#include <optional>

#include "core/run_settings.h"
#include "photographs/photograph_metadata.h"
#include "tiles/tile_cache.h"

namespace mosavo {

/// A picture opened for its header, and the ways to decode it. Used by the image layer alone.
struct OpenedPhotograph {
    vips::VImage header;
    PhotographMetadata metadata;
    /// The decoder's own output at a reduction that it supports (JPEG shrinks by 1, 2, 4 or 8
    /// as it decodes), before anything else is done to it; decoders without a reduced decode
    /// (PNG, GIF, TIFF, JPEG XL) are read row by row into blocks of `reduction` × `reduction`
    /// averaged (see pre_shrink). Absent for formats whose reduced decode the library chooses by
    /// rules of its own (WebP, HEIF): those are decoded and resized in one step, and never
    /// cached.
    std::function<vips::VImage(int reduction)> decode;
    /// Whether `decode` can shrink (JPEG).
    bool shrinks_on_decode = false;
    /// The one-step way: decodes, resizes and turns upright as the library's thumbnail does.
    std::function<vips::VImage(int across, vips::VOption* options)> thumbnail;
};

/// Opens the picture `fd` from its start through the image library's loader for its content.
/// Throws RunError (read, decode) or the library's error.
OpenedPhotograph open_library_photograph(int fd);

/// Opens the camera raw file `fd` as the preview it holds, turned as the camera recorded. Throws
/// RunError (decode) or the library's error.
OpenedPhotograph open_raw_photograph(int fd);

/// What the preparation knows of a picture before it decodes a pixel.
struct PhotographFacts {
    /// The size as stored, before any turn.
    int width = 0;
    int height = 0;
    int orientation = 1;
    bool has_profile = false;
    PhotographMetadata metadata;
    /// What the decoder holds for the whole picture at full size while it decodes: two bytes
    /// for every sample of a progressive JPEG or an interlaced PNG (its coefficients, or 16-bit
    /// samples); streaming decoders need none.
    std::uint64_t whole_decode_bytes = 0;
};

/// The facts of an opened picture, from its header.
PhotographFacts facts_of(const OpenedPhotograph& opened);
/// The facts of a raw file's preview, which decodes whole: its decode is its header.
PhotographFacts facts_of(const DecodedPhotograph& decoded);

/// The reduction the library's thumbnail would ask of a shrinking decoder, for a picture stored
/// `width` × `height` with EXIF `orientation`, made `across` × `down` (upright) as `fit` says:
/// the largest of 8, 4, 2 that leaves at least `least_resize` (a factor of two) to the resize,
/// else 1.
int shrink_on_decode(int width, int height, int orientation, int across, int down, TileFit fit,
                     double least_resize = 2);

/// The fixed integer shrink for a decoder without a reduced decode, for a picture as in
/// shrink_on_decode: the smallest that leaves at most twice the tile each way (1 when the
/// picture is at most that already), but none that leaves less than the tile on either side.
int pre_shrink(int width, int height, int orientation, int across, int down, TileFit fit);

/// Holds the decoder's output `image` in memory, with what the rest of the preparation reads
/// from it (size, bands, format, interpretation, orientation, colour profile).
DecodedPhotograph hold_decoded(const vips::VImage& image, const PhotographMetadata& metadata);

/// The image that `picture` holds, as the decoder gave it. `picture` must outlive it.
vips::VImage image_of(const DecodedPhotograph& picture);

/// The bytes that the samples of `picture` take as its size, bands and band format say; nothing
/// when these are not ones that image_of can show.
std::optional<std::uint64_t> sample_bytes(const DecodedPhotograph& picture);

/// Whether `picture` is one that image_of can show: a band format, interpretation and size
/// that agree with its samples (a cache entry is checked before it is trusted).
bool well_formed(const DecodedPhotograph& picture);

/// The cache key of the open file `fd` decoded at `reduction`; nothing when it cannot be told.
std::optional<DecodeKey> decode_key(int fd, int reduction, bool raw_preview);

}  // namespace mosavo
