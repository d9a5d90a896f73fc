/*
 * Checks Config, the store of named settings whose values are texts, whole numbers or booleans,
 * and run_settings_from, which turns a Config into the RunSettings snapshot a run starts with.
 * default_config fills every known key with its starting value, set inserts or replaces a value,
 * and find, contains and the typed readers text, whole_number, flag and is_text read values back.
 * The tests fix the iteration order: known keys come first in known_keys order, and other keys
 * follow in the order they were first stored. They also fix how each reader copes with a value of
 * the wrong kind, and the snapshot inherits that behaviour.
 */
#include "settings/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/run_snapshot.h"

namespace mosavo {
namespace {

using S = std::string;
using N = std::int64_t;

// Copies the names in the order Config's iteration yields them, so tests compare order as well as
// content.
std::vector<std::string> keys_of(const Config& config) {
    std::vector<std::string> keys;
    for (const auto& entry : config) keys.push_back(entry.first);
    return keys;
}

// The key list must equal known_keys exactly, so default_config stores every known key and nothing
// else; its first path becomes output_directory and its second input_directory.
TEST(Config, DefaultsHoldTheThirteenKeysInTableOrder) {
    Config config = default_config("/home/u/Desktop", "/home/u/Pictures");
    EXPECT_EQ(keys_of(config), std::vector<std::string>(known_keys.begin(), known_keys.end()));
    const std::pair<std::string_view, SettingValue> expected[] = {
        {key::tile_width, N{250}},
        {key::border_thickness, N{5}},
        {key::output_directory, S("/home/u/Desktop")},
        {key::input_directory, S("/home/u/Pictures")},
        {key::output_filename, S("mosavo")},
        {key::border_color, S("red")},
        {key::randomize, false},
        {key::overlay, false},
        {key::subdirs, false},
        {key::documentmap, true},
        {key::includebad, false},
        {key::showpics, false},
        {key::showdir, true},
    };
    for (const auto& [name, value] : expected) {
        // ASSERT ends the test here, so a null result from find is never dereferenced below.
        ASSERT_TRUE(config.find(name)) << name;
        EXPECT_EQ(*config.find(name), value) << name;
    }
}

TEST(Config, KnownKeysKeepTheirPlaceAndOthersFollowInFirstStoredOrder) {
    Config config;
    config.set("zeta", N{1});
    config.set(key::showdir, true);
    config.set("alpha", N{2});
    // A text under a numeric key is kept as given; set does not convert values to a key's usual
    // kind.
    config.set(key::tile_width, S("300"));
    config.set(key::subdirs, false);
    config.set("zeta", N{3});  // replacing keeps the place
    // Known keys lead in table order whatever order they were set in: tile_width, which is stored
    // under the name picture_width, then subdirs, then showdir; zeta and alpha follow as first
    // stored, and setting zeta again does not move it.
    EXPECT_EQ(keys_of(config),
              (std::vector<std::string>{"picture_width", "subdirs", "showdir", "zeta", "alpha"}));
    EXPECT_EQ(*config.find("zeta"), SettingValue(N{3}));
    EXPECT_EQ(*config.find(key::tile_width), SettingValue(S("300")));
    EXPECT_FALSE(config.contains("beta"));
    // An absent key is reported by a null pointer from find, not by an exception.
    EXPECT_EQ(config.find("beta"), nullptr);
}

// A hand-edited file may put any kind under any key; each reader still gets a usable value.
TEST(Config, TypedReadersCopeWithEveryKind) {
    // One row per stored value, giving what each of the four readers returns for it.
    struct Case {
        SettingValue value;
        std::string text;
        std::int64_t number;  // with fallback 99
        bool flag;            // with fallback true
        bool is_true_text;
    };
    // The rows trace the rules: whole_number accepts a text padded with blanks (" 250 " gives 250)
    // but not a fraction; flag returns a stored boolean and otherwise its fallback; is_text
    // matches case exactly, so "true" is not "True"; text writes numbers in decimal and gives ""
    // for booleans.
    const Case cases[] = {
        {S("/some/folder"), "/some/folder", 99, true, false},
        {S(" 250 "), " 250 ", 250, true, false},
        {S("25.5"), "25.5", 99, true, false},
        {S("True"), "True", 99, true, true},
        {S("False"), "False", 99, true, false},
        {S("true"), "true", 99, true, false},
        {N{-7}, "-7", -7, true, false},
        {N{0}, "0", 0, true, false},
        {true, "", 99, true, false},
        {false, "", 99, false, false},
    };
    for (const Case& c : cases) {
        Config config;
        config.set("k", c.value);
        EXPECT_EQ(config.text("k"), c.text) << c.text;
        EXPECT_EQ(config.whole_number("k", 99), c.number) << c.text;
        EXPECT_EQ(config.flag("k", true), c.flag) << c.text;
        EXPECT_EQ(config.is_text("k", "True"), c.is_true_text) << c.text;
    }
    // A missing key gets the same answers as an unusable value: an empty text and each reader's
    // fallback.
    Config empty;
    EXPECT_EQ(empty.text("k"), "");
    EXPECT_EQ(empty.whole_number("k", 99), 99);
    EXPECT_EQ(empty.flag("k", true), true);
}

// With no fallback argument, each reader falls back to the key's own default, the same value
// default_config stores.
TEST(Config, KeyDefaultsAreTheFallbacksOfTheTypedReaders) {
    Config config;
    // Every key holds a text that neither whole_number nor flag can use, so each answer below is a
    // default.
    for (std::string_view name : known_keys) config.set(name, S("nonsense"));
    EXPECT_EQ(config.whole_number(key::tile_width), 250);
    EXPECT_EQ(config.whole_number(key::border_thickness), 5);
    for (std::string_view name : known_keys) {
        // Only documentmap and showdir are on by default.
        bool on_by_default = name == key::documentmap || name == key::showdir;
        EXPECT_EQ(config.flag(name), on_by_default) << name;
    }
}

// Each snapshot field uses the reader that suits it: sizes go through whole_number, randomize and
// overlay through is_text against "True", and subdirs, includebad and documentmap through flag.
TEST(RunSnapshot, TakesTheStartKinds) {
    Config config = default_config("/out", "/in");
    config.set(key::tile_width, N{300});
    config.set(key::border_thickness, N{0});
    config.set(key::output_filename, S("sheet"));
    config.set(key::border_color, S("(1, 2, 3)"));
    config.set(key::randomize, S("True"));
    config.set(key::overlay, S("True"));
    config.set(key::subdirs, true);
    config.set(key::includebad, true);
    config.set(key::documentmap, false);
    RunSettings run = run_settings_from(config);
    EXPECT_EQ(run.input_directory, "/in");
    EXPECT_EQ(run.output_directory, "/out");
    EXPECT_EQ(run.tile_width, 300);
    EXPECT_EQ(run.border_thickness, 0);
    EXPECT_EQ(run.output_filename, "sheet");
    // The border colour passes through as text and is not parsed.
    EXPECT_EQ(run.border_color, "(1, 2, 3)");
    EXPECT_TRUE(run.randomize);
    EXPECT_TRUE(run.overlay);
    EXPECT_TRUE(run.subdirs);
    EXPECT_TRUE(run.include_odd_proportions);
    EXPECT_FALSE(run.write_document_maps);
}

// Every field gets the kind the other test did not use, so each one falls back to off or to its
// key default.
TEST(RunSnapshot, OddKindsFallBackToOffOrTheDefaults) {
    Config config = default_config("/out", "/in");
    config.set(key::tile_width, S(" 120 "));
    config.set(key::border_thickness, true);
    config.set(key::randomize, true);     // a boolean is not the text "True"
    config.set(key::overlay, S("true"));  // nor is another spelling
    config.set(key::subdirs, S("True"));
    config.set(key::documentmap, N{0});
    config.set(key::input_directory, false);
    config.set(key::output_filename, N{42});
    RunSettings run = run_settings_from(config);
    // A padded numeric text still parses: " 120 " gives 120.
    EXPECT_EQ(run.tile_width, 120);
    // A boolean is not a whole number, so the default of 5 applies.
    EXPECT_EQ(run.border_thickness, 5);
    EXPECT_FALSE(run.randomize);
    EXPECT_FALSE(run.overlay);
    EXPECT_FALSE(run.subdirs);
    // A number is not a boolean, so documentmap keeps its default of on.
    EXPECT_TRUE(run.write_document_maps);
    // A boolean read as text gives "".
    EXPECT_EQ(run.input_directory, "");
    // A number read as text is spelled in decimal.
    EXPECT_EQ(run.output_filename, "42");
    // An empty Config yields every key default, for example 250 for the tile width.
    EXPECT_EQ(run_settings_from(Config()).tile_width, 250);
}

}  // namespace
}  // namespace mosavo
