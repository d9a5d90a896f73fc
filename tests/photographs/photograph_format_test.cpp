// Which files are photographs with --formats all, and that each format becomes a tile: made on
// the fly, a camera raw file included (a small DNG written here, with a JPEG preview).
#include "photographs/photograph_format.h"

#include <gtest/gtest.h>

#include <vips/vips8>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "core/image_library.h"
#include "photographs/listing.h"
#include "run/make_mosavo.h"
#include "support/test_support.h"
#include "tiles/tile_decode.h"

namespace mosavo {
namespace {

using testing::TempDir;
using testing::write_file;

// The listing's order is kept but the folders are dropped, so expectations read as bare names.
std::vector<std::string> names_of(const Listing& listing) {
    std::vector<std::string> names;
    for (const std::string& path : listing.pictures) names.push_back(file_name_of(path));
    return names;
}

TEST(PhotographFormats, AllTakesEveryKnownExtensionInAnyCaseAndOneOfEachRawJpegPair) {
    TempDir dir;
    for (const char* name :
         {"a.JPG",       "a.CR2",     "b.png",       "c.TIFF",   "c2.tif", "d.webp",    "e.HEIC",
          "e2.heif",     "f.avif",    "g.jxl",       "h.gif",    "i.nef",  "j.ARW",     "k.raf",
          "l.orf",       "m.rw2",     "n.dng",       "o.pef",    "p.cr3",  "notes.txt", "q.psd",
          ".hidden.png", "_skip.png", "mosavo1.jpg", "x.jpg.txt"})
        write_file(dir / name, "x");
    // The own output marks mosavo1.jpg in this folder as the run's own, so no listing below
    // returns it.
    const OwnOutput own{dir.path(), "mosavo"};

    // By default only the JPEG mark counts: a.JPG, and x.jpg.txt because its name holds .jpg.
    // .hidden.png and _skip.png stay out in every mode.
    Listing jpeg = list_photographs(dir.path(), false, own);
    EXPECT_EQ(names_of(jpeg), (std::vector<std::string>{"a.JPG", "x.jpg.txt"}));

    ListingRule all;
    all.formats = PhotographFormats::all;
    // With all formats, a.CR2 drops out because a.JPG sits beside it, and notes.txt and q.psd stay
    // out.
    Listing listed = list_photographs(dir.path(), false, own, all);
    EXPECT_EQ(
        names_of(listed),
        (std::vector<std::string>{"a.JPG", "b.png", "c.TIFF", "c2.tif", "d.webp", "e.HEIC",
                                  "e2.heif", "f.avif", "g.jxl", "h.gif", "i.nef", "j.ARW", "k.raf",
                                  "l.orf", "m.rw2", "n.dng", "o.pef", "p.cr3", "x.jpg.txt"}));
    EXPECT_EQ(listed.left_out, 1);

    // keep_pairs brings the raw half of the pair back.
    all.keep_pairs = true;
    std::vector<std::string> kept = names_of(list_photographs(dir.path(), false, own, all));
    EXPECT_NE(std::find(kept.begin(), kept.end(), "a.CR2"), kept.end());
    // A raw file is paired only with a JPEG in its own folder.
    std::filesystem::create_directories(dir / "raw");
    write_file(dir / "raw/a.CR2", "x");
    all.keep_pairs = false;
    // Walking subfolders, a.CR2 appears once: the copy in raw/ has no JPEG beside it and stays,
    // while the top-level one is still paired with a.JPG.
    std::vector<std::string> walked = names_of(list_photographs(dir.path(), true, own, all));
    EXPECT_EQ(std::count(walked.begin(), walked.end(), "a.CR2"), 1);
}

// Little-endian TIFF pieces for the DNG below.
std::string le(std::uint32_t value, int bytes) {
    // Writes the low `bytes` bytes of value, lowest first; le(42, 2) gives the bytes 42 and 0.
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 255);
    return out;
}

// One IFD entry before layout. tiff_file replaces "@blobN" data with that blob's 4-byte offset,
// and moves data longer than 4 bytes to the tail.
struct Field {
    std::uint16_t tag, type;  // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG
    std::uint32_t count;
    std::string data;  // little-endian values; "@blobN": the offset of blob N
};

// count is the number of values, not bytes: shorts(258, {8, 8, 8}) has count 3 and 6 bytes of
// data, which go to the tail.
Field shorts(std::uint16_t tag, std::vector<int> values) {
    std::string data;
    for (int v : values) data += le(v, 2);
    return {tag, 3, static_cast<std::uint32_t>(values.size()), data};
}
Field longs(std::uint16_t tag, std::uint32_t value) {
    return {tag, 4, 1, le(value, 4)};
}
// The terminating NUL is part of the count, so text(271, "Mosavo") has count 7 and is too long to
// sit in the entry.
Field text(std::uint16_t tag, std::string value) {
    value += '\0';
    return {tag, 2, static_cast<std::uint32_t>(value.size()), value};
}
Field bytes(std::uint16_t tag, std::string value) {
    return {tag, 1, static_cast<std::uint32_t>(value.size()), value};
}

// A TIFF file: the IFDs in a chain, then the blobs and the values too long for their field.
std::string tiff_file(std::vector<std::vector<Field>> ifds, const std::vector<std::string>& blobs) {
    // The tail starts after the 8-byte header and every IFD. Each IFD takes 2 bytes for the entry
    // count, 12 per entry and 4 for the next offset, so make_dng's 17 and 10 entries give 8 + 210
    // + 126 = 344.
    std::uint32_t size = 8;
    for (const auto& ifd : ifds) size += 2 + 12 * ifd.size() + 4;
    std::string tail;
    auto tail_offset = [&] { return size + static_cast<std::uint32_t>(tail.size()); };
    // Each piece is padded to an even length so the next offset stays on a word boundary.
    auto add = [&](const std::string& data) {
        tail += data;
        if (tail.size() % 2) tail += '\0';
    };
    std::vector<std::uint32_t> blob_offsets;
    // Blobs are laid out first, so their offsets are known before any entry naming them is
    // written; in make_dng the 1024-byte mosaic lands at 344 and the JPEG at 1368.
    for (const std::string& blob : blobs) {
        blob_offsets.push_back(tail_offset());
        add(blob);
    }
    // II marks little-endian, 42 is the TIFF magic number, and 8 is the offset of the first IFD,
    // which follows at once.
    std::string out = "II" + le(42, 2) + le(8, 4);
    std::uint32_t next = 8;
    for (std::size_t i = 0; i < ifds.size(); ++i) {
        // next becomes the offset where the following IFD starts; the last IFD writes 0 to end the
        // chain.
        next += 2 + 12 * ifds[i].size() + 4;
        out += le(ifds[i].size(), 2);
        for (Field& field : ifds[i]) {
            if (field.data.starts_with("@blob"))
                field.data = le(blob_offsets[std::stoi(field.data.substr(5))], 4);
            out += le(field.tag, 2) + le(field.type, 2) + le(field.count, 4);
            // Values of up to 4 bytes sit in the entry, padded with zeros. Longer ones are
            // appended to the tail after the blobs, with their offset written in the entry.
            if (field.data.size() <= 4) {
                field.data.resize(4, '\0');
                out += field.data;
            } else {
                out += le(tail_offset(), 4);
                add(field.data);
            }
        }
        out += le(i + 1 < ifds.size() ? next : 0, 4);
    }
    return out + tail;
}

// The smallest DNG the raw library reads: a 32 x 32 mosaic that nothing decodes here, and the
// camera's preview, a JPEG of `preview`.
void make_dng(const std::string& path, const vips::VImage& preview) {
    // The preview is encoded to JPEG in memory and copied out before the blob's reference is
    // dropped.
    VipsBlob* blob = preview.jpegsave_buffer();
    std::size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    std::string jpeg(static_cast<const char*>(data), length);
    vips_area_unref(VIPS_AREA(blob));
    std::string mosaic(32 * 32, static_cast<char>(100));
    // This IFD holds the mosaic at blob 0; the next holds the preview at blob 1, matching the
    // order the blobs are passed to tiff_file.
    std::vector<Field> raw = {longs(254, 0),
                              longs(256, 32),
                              longs(257, 32),
                              shorts(258, {8}),
                              shorts(259, {1}),
                              shorts(262, {32803}),
                              text(271, "Mosavo"),
                              text(272, "Test Camera"),
                              {273, 4, 1, "@blob0"},
                              shorts(274, {1}),
                              shorts(277, {1}),
                              longs(278, 32),
                              longs(279, 32 * 32),
                              text(306, "2024:03:04 05:06:07"),
                              shorts(33421, {2, 2}),
                              bytes(33422, std::string("\0\1\1\2", 4)),
                              bytes(50706, std::string("\1\4\0\0", 4))};
    // Width, height, rows per strip and strip length all follow the preview, so any preview size
    // gives a consistent file.
    std::vector<Field> shown = {longs(254, 1),
                                longs(256, preview.width()),
                                longs(257, preview.height()),
                                shorts(258, {8, 8, 8}),
                                shorts(259, {7}),
                                shorts(262, {6}),
                                {273, 4, 1, "@blob1"},
                                shorts(277, {3}),
                                longs(278, preview.height()),
                                longs(279, jpeg.size())};
    write_file(path, tiff_file({raw, shown}, {mosaic, jpeg}));
}

// One picture of each format, made here: green, 80 x 60 (a GIF with a second, red frame).
class EachFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(EachFormat, BecomesATile) {
    init_image_library();
    const std::string extension = GetParam();
    TempDir input, output, temp;
    const std::string path = input / ("picture." + extension);
    // A three-band, 80 x 60, pure green image tagged sRGB.
    vips::VImage green =
        vips::VImage::black(80, 60, vips::VImage::option()->set("bands", 3))
            .new_from_image(std::vector<double>{0, 255, 0})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    try {
        if (extension == "DNG") {
            make_dng(path, green);
        } else if (extension == "gif") {
            vips::VImage red = green.new_from_image(std::vector<double>{255, 0, 0});
            // Two frames stacked vertically, with page-height 60, make a two-page GIF whose second
            // page is red.
            vips::VImage frames = green.join(red, VIPS_DIRECTION_VERTICAL);
            frames.set("page-height", 60);
            frames.write_to_file(path.c_str());
        } else if (extension == "tif16") {
            (green.cast(VIPS_FORMAT_USHORT) * 257)
                .cast(VIPS_FORMAT_USHORT)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                .write_to_file((input / "picture.tif").c_str());
        } else {
            green.write_to_file(path.c_str());
        }
    } catch (const vips::VError& error) {
        vips_error_clear();
        GTEST_SKIP() << "the image library here cannot write ." << extension << ": "
                     << error.what();
    }
    // The hand-made DNG, and the tif16 case (a 16-bit file written as picture.tif, with 255 scaled
    // to 65535 by 257), skip the read-back check, as neither file is at path.
    if (extension != "DNG" && extension != "tif16") {
        try {
            vips::VImage::new_from_file(path.c_str()).avg();
        } catch (const vips::VError& error) {
            vips_error_clear();
            GTEST_SKIP() << "the image library here cannot read ." << extension << ": "
                         << error.what();
        }
    }

    RunSettings settings = testing::settings_for(input.path(), output.path());
    settings.formats = PhotographFormats::all;
    settings.border_color = "white";
    testing::RecordingReporter reporter;
    make_mosavo(settings, reporter, testing::quiet_environment());
    // The streamed front() is evaluated only when the expectation fails, that is, only when errors
    // is non-empty.
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors.front();
    Raster page = testing::read_photograph(output / "mosavo1.jpg");
    // The sampled point is expected on the photograph, not the white border. Near-pure green, with
    // room for JPEG error, shows the format decoded, and for the GIF that its green first frame
    // was used.
    const std::uint8_t* pixel = page.at(10 + 125, 10 + 93);
    EXPECT_LT(pixel[0], 30) << extension;
    EXPECT_GT(pixel[1], 225) << extension;
    EXPECT_LT(pixel[2], 30) << extension;

    // A run that fills the tile cache and one that reads it make the very same page.
    RunEnvironment cached = testing::quiet_environment();
    cached.cache_folder = temp / "cache";
    // Each run writes to a fresh folder. Whether the tile is made or read back, both runs must
    // report the same lines and write the same bytes as the uncached run.
    for (const char* run : {"filling the cache", "from the cache"}) {
        TempDir again;
        settings.output_directory = again.path();
        testing::RecordingReporter cached_reporter;
        make_mosavo(settings, cached_reporter, cached);
        EXPECT_EQ(cached_reporter.lines, reporter.lines) << extension << ", " << run;
        EXPECT_TRUE(testing::read_file(again / "mosavo1.jpg") ==
                    testing::read_file(output / "mosavo1.jpg"))
            << extension << ", " << run;
    }
}

// tif16 names the 16-bit TIFF case, not an extension.
INSTANTIATE_TEST_SUITE_P(PhotographFormats, EachFormat,
                         ::testing::Values("png", "tif", "tif16", "webp", "heic", "avif", "jxl",
                                           "gif", "DNG"));

}  // namespace
}  // namespace mosavo
