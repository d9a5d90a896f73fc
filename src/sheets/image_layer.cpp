#include "sheets/image_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vips/vips8>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include "sheets/picture_error.h"

namespace mosavo {

namespace {

// Anything larger is refused before decoding: a header may claim any size, and a few hundred
// megapixels already take seconds to decode.
constexpr double kLargestPicturePixels = 512.0 * 1024 * 1024;
// Tiles are held in memory whole; past this width one tile alone would take hundreds of MB.
constexpr std::int64_t kLargestPictureWidth = 10000;

std::string vips_error_text(const vips::VError& error) {
    std::string text = error.what();
    vips_error_clear();
    // The library reports one problem per line; one log line reads better.
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "the picture could not be decoded" : text;
}

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens a picture for reading without ever blocking: a FIFO or device named like a photo must
// not hang the run.
int open_picture(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw PictureError("read", std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        throw PictureError("read", std::strerror(error));
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        throw PictureError("read", std::strerror(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        throw PictureError("read", "not a regular file");
    }
    return fd;
}

bool swaps_sides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

Raster to_raster(const vips::VImage& image) {
    Raster raster(image.width(), image.height(), image.bands());
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    std::memcpy(raster.pixels.data(), memory, std::min(size, raster.pixels.size()));
    g_free(memory);
    return raster;
}

vips::VImage from_raster(const Raster& raster) {
    return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(raster.pixels.data()),
                                         raster.pixels.size(), raster.width, raster.height,
                                         raster.bands, VIPS_FORMAT_UCHAR);
}

void save_jpeg(const vips::VImage& image, int fd, int quality) {
    vips::VTarget target = vips::VTarget::new_to_descriptor(fd);
    // No metadata: in particular no resolution, the size in pixels is the whole story.
    vips::VOption* options = vips::VImage::option()->set("strip", true);
    if (quality > 0) options->set("Q", quality);
    image.jpegsave_target(target, options);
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
                        bool any_proportions) {
    init_image_library();
    FileHandle file(open_picture(path));
    vips::VSource source = vips::VSource::new_from_descriptor(file.get());
    if (!vips_foreign_find_load_source(source.get_source())) {
        vips_error_clear();
        throw PictureError("decode", "cannot identify image file");
    }

    try {
        // The header alone gives the size as the camera meant it to be seen.
        vips::VImage header = vips::VImage::new_from_source(
            source, "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        double width = header.width();
        double height = header.height();
        if (swaps_sides(vips_image_get_orientation(header.get_image()))) std::swap(width, height);
        if (width * height > kLargestPicturePixels)
            throw PictureError("decode", "image is too large (" + std::to_string(int(width)) +
                                             " x " + std::to_string(int(height)) + " pixels)");

        // Portraits lie down so that the long edge is horizontal.
        bool portrait = height > width;
        if (portrait) std::swap(width, height);

        LoadedPicture picture;
        picture.ratio = width / height;
        if (!any_proportions && (picture.ratio < 1.3 || picture.ratio > 1.6)) return picture;

        if (picture_width < 2)
            throw PictureError("value", "picture width " + std::to_string(picture_width) +
                                            " is too small: tiles need at least 2 pixels");
        if (picture_width > kLargestPictureWidth)
            throw PictureError("value", "picture width " + std::to_string(picture_width) +
                                            " is too large: tiles take at most " +
                                            std::to_string(kLargestPictureWidth) + " pixels");
        int tile_width = static_cast<int>(picture_width);
        int tile_height = static_cast<int>(std::floor(cell_height));

        // Decode at a reduced scale where the format allows it, then resize with antialiasing
        // to exactly the tile, proportions forced; upright as the camera recorded.
        int across = portrait ? tile_height : tile_width;
        int down = portrait ? tile_width : tile_height;
        vips::VImage image = vips::VImage::thumbnail_source(
            source, across,
            vips::VImage::option()->set("height", down)->set("size", VIPS_SIZE_FORCE));
        if (portrait) image = image.rot270();

        // 8-bit sRGB with alpha; pictures without transparency become opaque.
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() == 3) image = image.bandjoin_const({255});
        if (image.bands() != 4)
            throw PictureError("decode", "unsupported channel layout (" +
                                             std::to_string(image.bands()) + " bands)");
        picture.tile = to_raster(image);
        return picture;
    } catch (const vips::VError& error) {
        throw PictureError("decode", vips_error_text(error));
    }
}

void write_tile_jpeg(const Raster& raster, int fd) {
    init_image_library();
    try {
        vips::VImage image = from_raster(raster);
        if (image.bands() == 4) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        save_jpeg(image, fd, 0);
    } catch (const vips::VError& error) {
        throw PictureError("write", "cannot write the tile: " + vips_error_text(error));
    }
}

void write_page_jpeg(const Raster& canvas, CropBox box, Rgb background, StagedFile& page) {
    init_image_library();
    try {
        vips::VImage image = from_raster(canvas).embed(
            0, 0, static_cast<int>(box.width), static_cast<int>(box.height),
            vips::VImage::option()
                ->set("extend", VIPS_EXTEND_BACKGROUND)
                ->set("background",
                      std::vector<double>{double(background.red), double(background.green),
                                          double(background.blue)}));
        save_jpeg(image, page.fd(), 95);
    } catch (const vips::VError& error) {
        throw PictureError("write",
                           "cannot write " + page.final_path() + ": " + vips_error_text(error));
    }
}

}  // namespace mosavo
