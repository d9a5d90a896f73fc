#include "pages/page_jpeg.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/image_library.h"

namespace mosavo {

namespace {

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
        throw RunError(FailureKind::write, "cannot write " + page.final_path() + ": " +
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
