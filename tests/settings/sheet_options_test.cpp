/*
 * Checks how sheet options move between RunSettings and the saved Config. store_sheet_options
 * writes them into a Config, encode_settings and decode_settings carry that Config through the
 * file's text, and run_settings_from reads them back. The tests cover a full round trip, the rule
 * that options at their defaults add nothing to the file, the fallback for a single value of the
 * wrong kind, and numbers stored either as integers or as text.
 */
#include "settings/sheet_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/run_snapshot.h"
#include "settings/settings_format.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using S = std::string;
using N = std::int64_t;

// Compares the sheet option fields one by one rather than whole structs, so a failure names the
// field that differs; fields outside these options, such as input_directory, are not compared.
void expect_same_options(const RunSettings& read, const RunSettings& expected) {
    EXPECT_EQ(read.paper, expected.paper);
    EXPECT_EQ(read.portrait, expected.portrait);
    EXPECT_EQ(read.dpi, expected.dpi);
    EXPECT_EQ(read.margin, expected.margin);
    EXPECT_EQ(read.sheet_format, expected.sheet_format);
    EXPECT_EQ(read.write_csv_index, expected.write_csv_index);
    EXPECT_EQ(read.header, expected.header);
    EXPECT_EQ(read.footer, expected.footer);
    EXPECT_EQ(read.caption_template, expected.caption_template);
    EXPECT_EQ(read.caption_color, expected.caption_color);
    EXPECT_EQ(read.caption_size, expected.caption_size);
    EXPECT_EQ(read.caption_position, expected.caption_position);
    EXPECT_EQ(read.caption_band, expected.caption_band);
    EXPECT_EQ(read.caption_fit, expected.caption_fit);
    EXPECT_EQ(read.date_format, expected.date_format);
    EXPECT_EQ(read.order, expected.order);
    EXPECT_EQ(read.reverse_order, expected.reverse_order);
    EXPECT_EQ(read.shuffle_seed, expected.shuffle_seed);
    EXPECT_EQ(read.per_folder, expected.per_folder);
    EXPECT_EQ(read.formats, expected.formats);
    EXPECT_EQ(read.keep_pairs, expected.keep_pairs);
    EXPECT_EQ(read.fit, expected.fit);
    EXPECT_EQ(read.columns, expected.columns);
    EXPECT_EQ(read.layout, expected.layout);
    EXPECT_EQ(read.use_tile_cache, expected.use_tile_cache);
    EXPECT_EQ(read.tile_length, expected.tile_length);
}

TEST(SheetOptions, EveryOptionRoundTripsThroughTheFileAfterTheFormsKeys) {
    Config config = default_config("/d", "/p");
    // A key the form does not know, set before the options, must survive both the store and the
    // round trip.
    config.set("from_a_later_version", S("kept"));
    store_sheet_options(config, testing::every_sheet_option_changed());

    // decode_settings yields an empty optional when the text cannot be read, so the assertion
    // stops the test before the dereferences below.
    std::optional<Config> read_back = decode_settings(encode_settings(config));
    ASSERT_TRUE(read_back);
    EXPECT_EQ(*read_back, config);
    expect_same_options(run_settings_from(*read_back), testing::every_sheet_option_changed());

    // The form's thirteen keys come first, as ever, and what the file held before stays.
    std::vector<std::string> keys;
    // The key-order checks below rely on iterating the Config in its stored order.
    for (const auto& entry : *read_back) keys.push_back(entry.first);
    // The first 13 keys must equal known_keys in order, and the unknown key must sit at position
    // 13, directly after them.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 13),
              std::vector<std::string>(known_keys.begin(), known_keys.end()));
    EXPECT_EQ(keys[13], "from_a_later_version");
}

TEST(SheetOptions, OptionsAtTheirDefaultsLeaveTheFileAsItWas) {
    const Config today = default_config("/d", "/p");
    Config config = today;
    // A default RunSettings stores no key at all, so the encoded text matches the untouched
    // default_config byte for byte.
    store_sheet_options(config, RunSettings{});
    EXPECT_EQ(encode_settings(config), encode_settings(today));

    // Set, then restored: every key goes again.
    store_sheet_options(config, testing::every_sheet_option_changed());
    // The config grows when options are set; storing defaults afterwards must remove those keys
    // again, not write default values.
    EXPECT_GT(config.size(), today.size());
    store_sheet_options(config, RunSettings{});
    EXPECT_EQ(encode_settings(config), encode_settings(today));

    // An older file reads with every option at its default.
    expect_same_options(run_settings_from(today), RunSettings{});
}

TEST(SheetOptions, AValueOfTheWrongKindFallsBackForThatOptionAlone) {
    const RunSettings defaults;
    // Each case puts one value of the wrong kind, or a number out of range, under one key. The
    // seed key appears three times: as a negative integer, as text with trailing letters, and as
    // 18446744073709551616, one above the largest std::uint64_t.
    struct Case {
        std::string_view name;
        SettingValue value;
    };
    const Case cases[] = {
        {"paper", N{4}},
        {"portrait", S("True")},
        {"dpi", S("300")},
        {"sheet_format", S("tiff")},
        {"csv_index", N{1}},
        {"header", true},
        {"caption_size", S("large")},
        {"caption_position", S("middle")},
        {"caption_fit", N{0}},
        {"date_format", N{20}},
        {"order", S("Date")},
        {"seed", N{-3}},
        {"seed", S("12x")},
        {"seed", S("18446744073709551616")},
        {"formats", false},
        {"fit", S("")},
        {"columns", S("seven")},
        {"layout", S("diagonal")},
        {"tile_cache", S("False")},
    };
    for (const Case& bad : cases) {
        // Each case starts from a fresh config, so one bad value never leaks into the next.
        Config config = default_config("/d", "/p");
        store_sheet_options(config, testing::every_sheet_option_changed());
        // Overwrites the value store_sheet_options wrote under that key, leaving all other keys as
        // stored.
        config.set(bad.name, bad.value);
        RunSettings read = run_settings_from(config);

        // The option with the odd value has its default, every other keeps the file's value.
        RunSettings expected = testing::every_sheet_option_changed();
        // Only the field tied to the bad key is reset to the RunSettings default. For example, the
        // csv_index case resets write_csv_index and each seed case resets shuffle_seed.
        if (bad.name == "paper") expected.paper = defaults.paper;
        if (bad.name == "portrait") expected.portrait = defaults.portrait;
        if (bad.name == "dpi") expected.dpi = defaults.dpi;
        if (bad.name == "sheet_format") expected.sheet_format = defaults.sheet_format;
        if (bad.name == "csv_index") expected.write_csv_index = defaults.write_csv_index;
        if (bad.name == "header") expected.header = defaults.header;
        if (bad.name == "caption_size") expected.caption_size = defaults.caption_size;
        if (bad.name == "caption_position") expected.caption_position = defaults.caption_position;
        if (bad.name == "caption_fit") expected.caption_fit = defaults.caption_fit;
        if (bad.name == "date_format") expected.date_format = defaults.date_format;
        if (bad.name == "order") expected.order = defaults.order;
        if (bad.name == "seed") expected.shuffle_seed = defaults.shuffle_seed;
        if (bad.name == "formats") expected.formats = defaults.formats;
        if (bad.name == "fit") expected.fit = defaults.fit;
        if (bad.name == "columns") expected.columns = defaults.columns;
        if (bad.name == "layout") expected.layout = defaults.layout;
        if (bad.name == "tile_cache") expected.use_tile_cache = defaults.use_tile_cache;
        // Names the key in any failure, since the three seed cases share one name.
        SCOPED_TRACE(std::string(bad.name));
        expect_same_options(read, expected);
    }
}

TEST(SheetOptions, NumbersReadFromEitherKindTheFileMayHold) {
    Config config;
    // caption_size given as an integer must read as the double 14.0, and seed given as decimal
    // text must read as the number 42.
    config.set("caption_size", N{14});
    config.set("seed", S("42"));
    RunSettings read = run_settings_from(config);
    EXPECT_EQ(read.caption_size, 14.0);
    EXPECT_EQ(read.shuffle_seed, 42u);
}

}  // namespace
}  // namespace mosavo
