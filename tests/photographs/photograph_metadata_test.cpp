/*
 * Checks that reading a photograph's header yields its capture time, camera, lens, exposure text
 * and pixel size, and that capture-time text parses only in its colon-separated form. Each case
 * writes a fresh 60 × 40 JPEG in its own temporary folder and tags it with the exiftool command,
 * so tags never carry from one case to the next. Decoding a tile must report the same exposure. A
 * text file named as a JPEG, or a missing file, gives no metadata at all.
 */
#include "photographs/photograph_metadata.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "photographs/photograph_header.h"
#include "support/test_support.h"
#include "tiles/tile_decode.h"

namespace mosavo {
namespace {

using testing::TempDir;

TEST(PhotographMetadata, ReadsWhatTheCameraWroteFromTheHeader) {
    struct Case {
        const char* what;
        // The arguments go through the shell as written, so any value holding a space carries its
        // own quotes.
        const char* tags;  // exiftool arguments
        // Empty where no usable time is expected, as for a stamp of all zeros.
        std::optional<CaptureTime> taken;
        const char* camera;
        const char* lens;
        const char* exposure;
    };
    const Case cases[] = {
        {"everything",
         "-DateTimeOriginal='2026:05:12 14:03:22' -Make=Canon '-Model=Canon EOS R5' "
         "'-LensModel=RF24-70mm F2.8 L IS USM' -ExposureTime=0.004 -FNumber=8 -ISO=200",
         CaptureTime{2026, 5, 12, 14, 3, 22}, "Canon EOS R5", "RF24-70mm F2.8 L IS USM",
         "1/250 s f/8 ISO 200"},
        {"nothing", "", std::nullopt, "", "", ""},
        {"only the file's date, a make apart from its model, a long exposure, an f-stop",
         "'-ModifyDate=2001:02:03 04:05:06' -Make=NIKON '-Model=D850' -ExposureTime=2 "
         "-FNumber=5.6",
         CaptureTime{2001, 2, 3, 4, 5, 6}, "NIKON D850", "", "2 s f/5.6"},
        {"a camera without a clock", "'-DateTimeOriginal=0000:00:00 00:00:00' -ISO=100",
         std::nullopt, "", "", "ISO 100"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "p.jpg";
        testing::make_jpeg(path, 60, 40);
        // Empty tags skip exiftool, so the "nothing" case reads an untagged JPEG.
        if (*c.tags) {
            std::string command =
                std::string("exiftool -q -overwrite_original ") + c.tags + " " + path;
            // A nonzero status stops the case, since reading on would only test an untagged file.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::optional<PhotographMetadata> metadata = read_header_metadata(path);
        ASSERT_TRUE(metadata) << c.what;
        EXPECT_EQ(metadata->taken, c.taken) << c.what;
        EXPECT_EQ(metadata->camera, c.camera) << c.what;
        EXPECT_EQ(metadata->lens, c.lens) << c.what;
        EXPECT_EQ(metadata->exposure, c.exposure) << c.what;
        EXPECT_EQ(metadata->width, 60);
        EXPECT_EQ(metadata->height, 40);
        // Decoding a tile reads the same from the header it opens anyway.
        EXPECT_EQ(load_tile(path, 250, 187.5, true).metadata.exposure, c.exposure) << c.what;
    }
    TempDir dir;
    testing::write_file(dir / "notes.jpg", "not a picture");
    EXPECT_FALSE(read_header_metadata(dir / "notes.jpg"));
    EXPECT_FALSE(read_header_metadata(dir / "missing.jpg"));
}

TEST(PhotographMetadata, CaptureTimesReadOnlyInTheirOwnForm) {
    EXPECT_EQ(parse_capture_time("2026:05:12 14:03:22"), (CaptureTime{2026, 5, 12, 14, 3, 22}));
    // These are rejected: empty text, dashes, month 13, a date without a time, blanks in place of
    // digits, and a trailing character.
    for (const char* text : {"", "2026-05-12 14:03:22", "2026:13:12 14:03:22", "2026:05:12",
                             "    :  :     :  :  ", "2026:05:12 14:03:22x"})
        EXPECT_FALSE(parse_capture_time(text)) << text;
    // Times compare in time order, so one second later is greater.
    EXPECT_LT(*parse_capture_time("2026:05:12 14:03:22"),
              *parse_capture_time("2026:05:12 14:03:23"));
}

}  // namespace
}  // namespace mosavo
