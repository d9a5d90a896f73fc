#include "text/caption.h"

#include <gtest/gtest.h>

#include "text/caption_detail.h"

namespace mosavo {
namespace {

TEST(CaptionText, FileNameWithoutJpegExtensionsAndUnderscores) {
    struct Case {
        const char* path;
        const char* caption;
    };
    const Case cases[] = {
        {"DSC_123.JPG", "DSC 123"},
        {"beach.jpeg", "beach"},
        {"my.jpg.backup.jpg", "my.backup"},
        {"x.jp.jpegg", "x"},  // removing ".jpeg" leaves "x.jpg" for the ".jpg" removal
        {"Party_2007.Jpg", "Party 2007.Jpg"},
        {"scan.png", "scan.png"},
        {"holiday.jpg.jpg", "holiday"},
        {"photo.jPeG", "photo.jPeG"},
        {"a.jpeg.JPEG.JPG", "a"},
        {".jp.jpegeg", ".jpeg"},  // one pass per removal: what it joins is not looked at again
        {"/home/ann/Pictures/2024_trip/IMG_0001.JPG", "IMG 0001"},
        {"folder.jpg/inner_name.png", "inner name.png"},
        {"trip/.jpg", ""},
        {"a\\b_c.jpg", "a\\b c"},  // a backslash is part of a Linux file name
        {"___", "   "},
        {"Straße_1.jpg", "Straße 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(caption_text(c.path), c.caption) << c.path;
}

TEST(CaptionText, DecodesAnyBytesAsUtf8) {
    struct Case {
        const char* bytes;
        std::u32string code_points;
    };
    const Case cases[] = {
        {"DSC 1", U"DSC 1"},
        {"Stra\xC3\x9F"
         "e",
         U"Straße"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", U"日本"},
        {"\xF0\x9F\x93\xB7", U"\U0001F4F7"},
        {"a\xFF"
         "b",
         U"a\uFFFDb"},
        {"\xE6\x97", U"\uFFFD"},  // cut short at the end
        {"\xE6\x97"
         "x",
         U"\uFFFDx"},                                       // cut short by an ASCII byte
        {"\xC0\x80", U"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80\xBF", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.code_points) << c.bytes;
}

}  // namespace
}  // namespace mosavo
