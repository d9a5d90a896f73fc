/*
 * Reads camera raw files through LibRaw, which opens the already-open descriptor by its /proc
 * name. read_raw_preview unpacks the embedded thumbnail and copies it out as JPEG bytes or as
 * 8-bit one- or three-band pixels, with the file's metadata and an EXIF orientation from the
 * library's flip; any other thumbnail form throws RunError. read_raw_metadata opens the file and
 * reads the metadata alone. Each call builds its own LibRaw object.
 */
#include "photographs/raw_preview.h"

#include <libraw/libraw.h>

#include <ctime>
#include <memory>

#include "core/run_error.h"

namespace mosavo {

namespace {

// The library opens files by name: the name of the descriptor already opened (and checked to
// be a regular file) reads that very file.
std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

void open_raw(LibRaw& raw, int fd) {
    int result = raw.open_file(descriptor_path(fd).c_str());
    if (result != LIBRAW_SUCCESS)
        throw RunError(FailureKind::decode,
                       std::string("cannot read the raw file: ") + libraw_strerror(result));
}

PhotographMetadata metadata_of(const LibRaw& raw) {
    const libraw_data_t& data = raw.imgdata;
    PhotographMetadata metadata;
    // A timestamp of 0 or below counts as unknown, so `taken` stays empty.
    if (data.other.timestamp > 0) {
        std::time_t stamp = data.other.timestamp;
        std::tm local{};
        if (localtime_r(&stamp, &local))
            metadata.taken = CaptureTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour,        local.tm_min,     local.tm_sec};
    }
    std::string make = data.idata.make;
    std::string model = data.idata.model;
    // Make "Canon" with model "Canon EOS R5" gives "Canon EOS R5"; make "Sony" with model
    // "ILCE-7M3" gives "Sony ILCE-7M3".
    metadata.camera = model.starts_with(make) || make.empty() ? model : make + " " + model;
    metadata.lens = data.lens.Lens;
    // These are the sensor's stored sizes, not the preview's.
    metadata.width = data.sizes.raw_width;
    metadata.height = data.sizes.raw_height;
    return metadata;
}

// The library's turn of the picture as an EXIF orientation.
int orientation_of_flip(int flip) {
    // Flips other than 3, 5 and 6 read as orientation 1; flip 5 becomes orientation 8.
    switch (flip) {
        case 3:
            return 3;
        case 5:
            return 8;
        case 6:
            return 6;
        default:
            return 1;
    }
}

}  // namespace

RawPreview read_raw_preview(int fd) {
    // The library's state is large: on the heap, one per call, so threads share nothing.
    auto raw = std::make_unique<LibRaw>();
    open_raw(*raw, fd);
    int result = raw->unpack_thumb();
    if (result != LIBRAW_SUCCESS)
        throw RunError(FailureKind::decode,
                       std::string("the raw file has no preview: ") + libraw_strerror(result));
    int error = 0;
    libraw_processed_image_t* image = raw->dcraw_make_mem_thumb(&error);
    if (!image)
        throw RunError(FailureKind::decode,
                       std::string("the raw file has no preview: ") + libraw_strerror(error));
    // Frees the library's buffer on every exit, the throw below included; the bytes are copied
    // into the preview before it goes.
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owned(
        image, LibRaw::dcraw_clear_mem);

    RawPreview preview;
    preview.metadata = metadata_of(*raw);
    // Set in both the JPEG and the bitmap case.
    preview.orientation = orientation_of_flip(raw->imgdata.sizes.flip);
    const auto* bytes = reinterpret_cast<const char*>(image->data);
    if (image->type == LIBRAW_IMAGE_JPEG) {
        preview.jpeg.assign(bytes, image->data_size);
    } else if (image->type == LIBRAW_IMAGE_BITMAP && image->bits == 8 &&
               (image->colors == 3 || image->colors == 1)) {
        preview.width = image->width;
        preview.height = image->height;
        preview.bands = image->colors;
        preview.pixels.assign(image->data, image->data + image->data_size);
    } else {
        throw RunError(FailureKind::decode, "the raw file's preview is in an unknown form");
    }
    return preview;
}

// Skips unpack_thumb, so a file without a usable preview still gives its metadata.
PhotographMetadata read_raw_metadata(int fd) {
    auto raw = std::make_unique<LibRaw>();
    open_raw(*raw, fd);
    return metadata_of(*raw);
}

}  // namespace mosavo
