#include "settings/settings_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace mosavo {
namespace {

// What the first close writes when no settings file existed: the sizes are the form's texts.
Config first_close_config() {
    // The sizes are stored as the form's texts, not as numbers, and are written as quoted texts.
    Config config = default_config("C:\\Desk", "C:\\Pics");
    config.set(key::tile_width, std::string("250"));
    config.set(key::border_thickness, std::string("5"));
    return config;
}

// Backslashes are doubled because the file holds them escaped.
const std::string first_close_file = testing::first_close_settings_file("C:\\\\Desk", "C:\\\\Pics");

TEST(SettingsFormat, FirstCloseWritesTheKnownFileByteForByte) {
    std::string written = encode_settings(first_close_config());
    EXPECT_EQ(written, first_close_file);
    // The size and line count guard the known file against small drifts that a diff might hide.
    EXPECT_EQ(written.size(), 411u);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 46);
    EXPECT_EQ(decode_settings(written), first_close_config());
}

TEST(SettingsFormat, DefaultsWriteNumbersAndBooleansByKind) {
    Config config;
    config.set("a", std::int64_t{250});
    config.set("b", std::int64_t{-3});
    config.set("c", std::int64_t{0});
    config.set("d", true);
    config.set("e", false);
    EXPECT_EQ(encode_settings(config),
              "(dp0\r\nS'a'\r\np1\r\nI250\r\nsS'b'\r\np2\r\nI-3\r\nsS'c'\r\np3\r\nI0\r\n"
              "sS'd'\r\np4\r\nI01\r\nsS'e'\r\np5\r\nI00\r\ns.");
    EXPECT_EQ(encode_settings(Config()), "(dp0\r\n.");
}

TEST(SettingsFormat, QuotesEachTextAsTheTableSays) {
    struct Case {
        std::string text;
        std::string line;
    };
    // Single quotes are used unless the text holds a single quote and no double quote; with both,
    // a single quote is escaped. Backslashes are doubled, tab, newline and carriage return are
    // named, and other unprintable bytes become lower-case \x escapes.
    const Case cases[] = {
        {"it's", "S\"it's\""},      {"say \"hi\"", "S'say \"hi\"'"},
        {"a'b\"c", "S'a\\'b\"c'"},  {"C:\\Desk", "S'C:\\\\Desk'"},
        {"caf\xe9", "S'caf\\xe9'"}, {"", "S''"},
        {"\t\n\r", "S'\\t\\n\\r'"}, {std::string("\0\x1f\x7f\xff", 4), "S'\\x00\\x1f\\x7f\\xff'"},
        {"~ !", "S'~ !'"},          {"'\\", "S\"'\\\\\""},
    };
    for (const Case& c : cases) {
        Config config;
        config.set("k", c.text);
        // The surrounding frame is the same for every case, and a text value also gets its own
        // memo line, p2.
        std::string expected = "(dp0\r\nS'k'\r\np1\r\n" + c.line + "\r\np2\r\ns.";
        EXPECT_EQ(encode_settings(config), expected) << c.line;
    }
}

TEST(SettingsFormat, AwkwardTextsComeBackUnchanged) {
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
    const std::string texts[] = {
        "it's",  "say \"hi\"",    "a'b\"c",   "'\"'\"", "C:\\Desk\\",        "\\'",  "\\\"",
        "\\x41", "line\r\nbreak", every_byte, "",       "\xc3\xa9t\xc3\xa9", "\x7f", "p1\r\ns.",
    };
    Config config;
    int n = 0;
    for (const std::string& text : texts) {
        config.set("key " + std::to_string(n++), text);
        // Each awkward text is also used as a key, with its value running from 1 to 14.
        config.set(text, std::int64_t{n});  // awkward texts as keys, too
    }
    std::string written = encode_settings(config);
    for (char c : written) {
        auto byte = static_cast<unsigned char>(c);
        // Stops at the first byte outside printable ASCII and line ends, and reports that byte.
        ASSERT_TRUE((byte >= 32 && byte < 127) || c == '\r' || c == '\n') << int(byte);
    }
    EXPECT_EQ(decode_settings(written), config);
}

TEST(SettingsFormat, ExtremeNumbersComeBackUnchanged) {
    Config config;
    config.set("min", std::int64_t{INT64_MIN});
    config.set("max", std::int64_t{INT64_MAX});
    config.set("one", std::int64_t{1});
    EXPECT_EQ(decode_settings(encode_settings(config)), config);
}

}  // namespace
}  // namespace mosavo
