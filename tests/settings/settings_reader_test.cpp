#include "settings/settings_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mosavo {
namespace {

Config config_of(const std::vector<std::pair<std::string, SettingValue>>& pairs) {
    Config config;
    for (const auto& [name, value] : pairs) config.set(name, value);
    return config;
}

TEST(SettingsReader, AcceptsWhatTheFormatAllows) {
    using S = std::string;
    using N = std::int64_t;
    struct Case {
        const char* what;
        std::string bytes;
        Config expected;
    };
    // I01 and I00 are booleans while I1 and I0 are numbers. A p number may be stored again, and
    // the later entry wins, as in p7 ending as 'b'. Leading zeros in p and g numbers are ignored,
    // so g0000 refetches the map itself. Anything after the final dot is not read.
    const Case cases[] = {
        {"partial file", "(dp0\r\nS'picture_width'\r\np1\r\nS'300'\r\np2\r\ns.",
         config_of({{"picture_width", S("300")}})},
        {"unknown key", "(dp0\r\nS'colour_mode'\r\np1\r\nI7\r\nsS'showdir'\r\np2\r\nI00\r\ns.",
         config_of({{"showdir", false}, {"colour_mode", N{7}}})},
        {"bare LF", "(dp0\nS'a'\np1\nS'x'\np2\ns.", config_of({{"a", S("x")}})},
        {"g reference to a value",
         "(dp0\nS'input_directory'\np1\nS'/a'\np2\nsS'output_directory'\np3\ng2\ns.",
         config_of({{"output_directory", S("/a")}, {"input_directory", S("/a")}})},
        {"g reference to a key", "(dp0\nS'k'\np1\nI1\nsg1\nI2\ns.", config_of({{"k", N{2}}})},
        {"double quotes", "(dS\"it's\"\nS\"say \\\"hi\\\"\"\ns.",
         config_of({{"it's", S("say \"hi\"")}})},
        {"escaped other quote", "(dS'\\\"'\nS\"\\'\"\ns.", config_of({{"\"", S("'")}})},
        {"hex in either case", "(dS'\\xE9\\xe9\\xAb'\nI1\ns.", config_of({{"\xe9\xe9\xab", N{1}}})},
        {"every escape", "(dS'\\\\\\'\\\"\\t\\n\\r\\x00'\nI1\ns.",
         config_of({{std::string("\\'\"\t\n\r\0", 7), N{1}}})},
        {"raw bytes inside quotes", "(dS'caf\xe9 \r'\nI1\ns.", config_of({{"caf\xe9 \r", N{1}}})},
        {"booleans and numbers",
         "(dS'a'\nI01\nsS'b'\nI00\nsS'c'\nI1\nsS'd'\nI0\nsS'e'\nI+5\n"
         "sS'f'\nI-0\nsS'g'\nI007\nsS'h'\nI-9223372036854775808\ns.",
         config_of({{"a", true},
                    {"b", false},
                    {"c", N{1}},
                    {"d", N{0}},
                    {"e", N{5}},
                    {"f", N{0}},
                    {"g", N{7}},
                    {"h", N{INT64_MIN}}})},
        {"later value replaces earlier", "(dS'a'\nI1\nsS'b'\nI2\nsS'a'\nI3\ns.",
         config_of({{"a", N{3}}, {"b", N{2}}})},
        {"pairs given to d", "(S'a'\nI1\nS'b'\nS''\nd.", config_of({{"a", N{1}}, {"b", S("")}})},
        {"empty map", "(d.", Config()},
        {"whatever follows the end", "(d.garbage(((\xff", Config()},
        {"memo numbers reused and padded", "(dp00\nS'a'\np7\nS'b'\np7\nsS'c'\ng07\nsg0000\n.",
         config_of({{"a", S("b")}, {"c", S("b")}})},
        {"other items under the result", "(S'x'\n(d.", Config()},
    };
    // The name of a failing case is printed with the mismatch.
    for (const Case& c : cases) EXPECT_EQ(decode_settings(c.bytes), c.expected) << c.what;
}

TEST(SettingsReader, RefusesEverythingElseAsAWhole) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Refused, among others: a second carriage return before the line end, a line end after s,
    // which takes no argument, numbers outside the 64-bit range, a backslash that escapes the
    // closing quote, and any top item that is not a map.
    const Case cases[] = {
        {"empty file", ""},
        {"truncated inside an argument", "(dp0\r\nS'picture_width'\r\np1\r\nS'2"},
        {"truncated before the end", "(dp0\r\nS'a'\r\np1\r\nI01\r\ns"},
        {"argument without line end", "(dp0"},
        {"foreign INI file", "[settings]\npicture_width=250\n"},
        {"end with nothing", "."},
        {"d without a mark", "S'a'\nI1\nd."},
        {"d with an odd item", "(S'a'\nd."},
        {"s without items", "(ds."},
        {"s without a value", "(dS'a'\ns."},
        {"s onto a text", "S'm'\nS'a'\nI1\ns."},
        {"s onto a mark", "(S'a'\nI1\ns."},
        {"g of nothing remembered", "(dp0\ng1\n."},
        {"p on an empty stack", "p0\n(d."},
        {"p on a mark", "(p0\nd."},
        {"p without a number", "(dp\n."},
        {"p with a sign", "(dp-1\n."},
        {"p too large", "(dp99999999999999999999999\n."},
        {"result is a text", "S'a'\n."},
        {"result is a number", "I5\n."},
        {"result is a mark", "(d(."},
        {"number as key", "(dI1\nI2\ns."},
        {"number as key given to d", "(I1\nI2\nd."},
        {"map as value", "(dS'a'\n(ds."},
        {"unknown escape", "(dS'\\q'\nI1\ns."},
        {"short hex escape", "(dS'\\x4'\nI1\ns."},
        {"bad hex digit", "(dS'\\xg0'\nI1\ns."},
        {"backslash before the closing quote", "(dS'a\\'\nI1\ns."},
        {"unescaped quote inside", "(dS'a'b'\nI1\ns."},
        {"mismatched quotes", "(dS'a\"\nI1\ns."},
        {"lone quote", "(dS'\nI1\ns."},
        {"unquoted text", "(dSabc\nI1\ns."},
        {"blank after the quote", "(dS'a' \nI1\ns."},
        {"two carriage returns", "(dS'a'\r\r\nI1\ns."},
        {"number too large", "(dS'a'\nI9223372036854775808\ns."},
        {"number too small", "(dS'a'\nI-9223372036854775809\ns."},
        {"number with a blank", "(dS'a'\nI 5\ns."},
        {"number without digits", "(dS'a'\nI\ns."},
        {"number with a fraction", "(dS'a'\nI5.0\ns."},
        {"unknown code", "(dX."},
        {"line end after s", "(dS'a'\nI1\ns\r\n."},
        {"lower-case code", "(dS'a'\ni1\ns."},
    };
    // A refused stream gives no Config at all, never the pairs read before the fault.
    for (const Case& c : cases) EXPECT_EQ(decode_settings(c.bytes), std::nullopt) << c.what;
}

// Inputs built to make a careless reader recurse, copy or loop without end.
TEST(SettingsReader, HostileInputsEndPromptly) {
    // A million marks with one d on top: only the top map counts, so the reader must not recurse
    // once per mark.
    EXPECT_EQ(decode_settings(std::string(1'000'000, '(') + "d."), Config());
    // The same marks with no end must be refused rather than exhaust memory or the stack.
    EXPECT_EQ(decode_settings(std::string(1'000'000, '(')), std::nullopt);

    // A text of 2^20 bytes is stored as memo 1, then an empty map is opened.
    std::string big_text = "S'" + std::string(1 << 20, 'x') + "'\np1\n(d";
    std::string same_key = big_text;
    std::string many_keys = big_text;
    for (int i = 0; i < 200'000; ++i) {
        // Each round uses the big text as both key and value, so a reader that copied on every g
        // would copy 400,000 megabyte-sized texts.
        same_key += "g1\ng1\ns";
        // Each round maps a new short key to the same big text.
        many_keys += "S'" + std::to_string(i) + "'\ng1\ns";
    }
    // The final pair gives the one key the value 1, so the result holds a single entry.
    std::optional<Config> once = decode_settings(same_key + "g1\nI1\ns.");
    ASSERT_TRUE(once);
    EXPECT_EQ(once->size(), 1u);
    // Unfolded, this file would hold 200 GB of text.
    EXPECT_EQ(decode_settings(many_keys + "."), std::nullopt);
}

}  // namespace
}  // namespace mosavo
