#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mosavo {

/// An 8-bit raster held in memory: `bands` interleaved channels per pixel (3 = RGB, 4 = RGBA),
/// rows top to bottom without padding. Tiles are RGBA; page canvases are RGB, being opaque.
struct Raster {
    int width = 0;
    int height = 0;
    int bands = 4;
    std::vector<std::uint8_t> pixels;

    Raster() = default;
    Raster(int width, int height, int bands)
        : width(width),
          height(height),
          bands(bands),
          pixels(static_cast<std::size_t>(width) * height * bands) {}

    /// First byte of row y.
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * bands; }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width * bands;
    }
    /// First byte of pixel (x, y).
    std::uint8_t* at(int x, int y) { return row(y) + static_cast<std::size_t>(x) * bands; }
    const std::uint8_t* at(int x, int y) const {
        return row(y) + static_cast<std::size_t>(x) * bands;
    }
};

/// An opaque colour.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace mosavo
