// Formats without a reduced decode are shrunk by a whole factor as their rows arrive, before the
// cache point: their entries stay small, and runs with and without the cache give the same pages.
#include <gtest/gtest.h>

#include <vips/vips8>

#include <filesystem>
#include <string>
#include <vector>

#include "core/image_library.h"
#include "pages/page_geometry.h"
#include "run/make_mosavo.h"
#include "support/test_support.h"
#include "tiles/photograph_decode.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;

TEST(PreShrink, LeavesAtMostTwiceTheTileEachWayAndNeverLessThanIt) {
    struct Case {
        int width, height, orientation, across, down;
        TileFit fit;
        int expected;
    };
    const Case cases[] = {
        {6000, 4000, 1, 250, 187, TileFit::stretch, 12},  // 24 and 21.4: 500 x 333
        {4000, 3000, 1, 250, 187, TileFit::stretch, 9},   // 16 and 16.04: 444 x 333
        {4000, 3000, 6, 187, 250, TileFit::stretch, 9},   // turned by the camera
        {500, 375, 1, 250, 187, TileFit::stretch, 2},     // twice the tile: the tile itself
        {480, 360, 1, 250, 187, TileFit::stretch, 1},     // less than twice
        {520, 390, 1, 250, 187, TileFit::stretch, 2},     // just over: 260 x 195
        {6000, 2000, 1, 250, 187, TileFit::fill, 6},      // the smaller shrink, 10.7, covers
        {6000, 2000, 1, 250, 187, TileFit::whole, 12},    // the larger, 24, fits inside
        {6000, 1000, 1, 250, 187, TileFit::stretch, 5},   // forced: 5.3 down, not 12
        {100, 75, 1, 250, 187, TileFit::stretch, 1},      // smaller than the tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " fit " +
                     std::to_string(int(c.fit)));
        EXPECT_EQ(pre_shrink(c.width, c.height, c.orientation, c.across, c.down, c.fit),
                  c.expected);
    }
}

// A photograph-like picture of `width` × `height`: smooth gradients with sharp detail, so that
// any difference in how it is shrunk shows in the page's bytes.
vips::VImage photograph_like(int width, int height, bool alpha, bool sixteen_bits) {
    vips::VImage xy = vips::VImage::xyz(width, height);
    vips::VImage x = xy.extract_band(0), y = xy.extract_band(1);
    vips::VImage red = x * (255.0 / width);
    vips::VImage green = y * (255.0 / height);
    vips::VImage blue = ((x + y) % 7) * 36;
    vips::VImage image = red.bandjoin(green).bandjoin(blue);
    if (alpha) image = image.bandjoin(((x / 40 + y / 40) % 2) * 255);
    image = image.cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (sixteen_bits)
        image = (image.cast(VIPS_FORMAT_USHORT) * 257)
                    .cast(VIPS_FORMAT_USHORT)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    return image;
}

std::uint64_t largest_file_in(const std::string& folder) {
    std::uint64_t largest = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        largest = std::max<std::uint64_t>(largest, entry.file_size());
    return largest;
}

std::size_t files_in(const std::string& folder) {
    std::error_code ignored;
    std::size_t count = 0;
    for (auto it = fs::directory_iterator(folder, ignored); it != fs::directory_iterator(); ++it)
        ++count;
    return count;
}

TEST(PreShrink, EveryFormatGivesTheSamePagesColdWarmAndUncachedFromSmallEntries) {
    init_image_library();
    struct Format {
        const char* name;
        const char* file;
        bool alpha;
        bool sixteen_bits;
        // Decoded whole and shrunk before the cache point (else the library's own reduced
        // decode, whose decode is not kept).
        bool cached;
    };
    const Format formats[] = {
        {"png", "p.png", false, false, true},        {"png with alpha", "a.png", true, false, true},
        {"16-bit png", "s.png", false, true, true},  {"tiff", "t.tif", false, false, true},
        {"16-bit tiff", "s.tif", false, true, true}, {"jpeg xl", "x.jxl", false, false, true},
        {"gif", "g.gif", false, false, true},        {"webp", "w.webp", false, false, false},
        {"heic", "h.heic", false, false, false},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        TempDir input, temp;
        try {
            photograph_like(1203, 901, format.alpha, format.sixteen_bits)
                .write_to_file((input / format.file).c_str());
            vips::VImage::new_from_file((input / format.file).c_str()).avg();
        } catch (const vips::VError& error) {
            vips_error_clear();
            std::printf("skipped %s: the image library here cannot write or read it: %s\n",
                        format.name, error.what());
            continue;
        }
        for (std::int64_t width : {60, 250, 400}) {
            SCOPED_TRACE("width " + std::to_string(width));
            const std::string cache = temp / ("cache" + std::to_string(width));
            auto run = [&](bool use_cache) {
                TempDir output;
                RunSettings settings = testing::settings_for(input.path(), output.path());
                settings.tile_width = width;
                settings.formats = PhotographFormats::all;
                settings.use_tile_cache = use_cache;
                RunEnvironment environment = testing::quiet_environment();
                environment.cache_folder = cache;
                testing::RecordingReporter reporter;
                make_mosavo(settings, reporter, environment);
                EXPECT_TRUE(reporter.errors.empty()) << reporter.errors.front();
                return read_file(output / "mosavo1.jpg");
            };
            const std::string uncached = run(false);
            const std::string cold = run(true);
            const std::string warm = run(true);
            EXPECT_TRUE(cold == uncached) << "a run filling the cache made another page";
            EXPECT_TRUE(warm == uncached) << "a run from the cache made another page";
            // The finished tile is kept whatever the format; the decode where it is held.
            ASSERT_EQ(files_in(cache), format.cached ? 2u : 1u);
            if (!format.cached) continue;
            // Samples of at most four times the tile's area, and a header and description.
            const std::uint64_t tile_area =
                std::uint64_t(width) * std::uint64_t(cell_height(width));
            const std::uint64_t sample_bytes =
                (format.alpha ? 4 : 3) * (format.sixteen_bits ? 2 : 1) * 4 * tile_area;
            EXPECT_LE(largest_file_in(cache), sample_bytes + 4096);
        }
    }
}

}  // namespace
}  // namespace mosavo
