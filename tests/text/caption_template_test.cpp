#include "text/caption_template.h"

#include <gtest/gtest.h>

#include <map>

#include "text/text_fit.h"

namespace mosavo {
namespace {

const std::vector<std::string> kKnown = {"a", "b", "c", "empty", "none"};

std::vector<std::string> expand(const std::string& text) {
    const std::map<std::string, std::string> values = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    std::string problem;
    const TextTemplate parsed = TextTemplate::parse(text, kKnown, problem);
    EXPECT_EQ(problem, "") << text;
    return parsed.expand([&](const std::string& name) {
        auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    });
}

TEST(TextTemplate, EmptyFieldsLeaveNoSeparatorsBehind) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"{a}", {"A"}},
        {"plain text", {"plain text"}},
        {"{a} - {b}", {"A - B"}},
        {"{a} - {empty}", {"A"}},
        {"{empty} - {a}", {"A"}},
        {"{a}, {empty} / {c}", {"A / C"}},  // the separator before the next filled field
        {"{a}{empty}{c}", {"AC"}},
        {"#{a} ({empty})", {"#A"}},  // text around a line's first and last field goes with it
        {"#{empty} {a}!", {"A!"}},
        {"[{empty}]", {}},  // a line of empty fields is left out
        {"x{empty}y", {}},
        {"{a}\\n{b}", {"A", "B"}},
        {"{a}\n{b}", {"A", "B"}},
        {"{a}\\n{empty} | {none}\\n{c}", {"A", "C"}},
        {"{a}\\n\\nend", {"A", "", "end"}},  // a line without fields stays, even empty
        {"{{{a}}} {{b}}", {"{A} {b}"}},
        {"C:\\temp\\{a}", {"C:\\temp\\A"}},  // a backslash without n is just a backslash
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.lines) << c.text;
}

TEST(TextTemplate, UnknownPlaceholdersAndLoneBracesAreNamed) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"{a} {frame}", "unknown placeholder {frame}"},
        {"{x}{Y}{x} {z}", "unknown placeholders {x}, {Y} and {z}"},
        {"{}", "unknown placeholder {}"},
        {"{a", "a \"{\" without its \"}\" (write \"{{\" for a brace)"},
        {"{a{b}", "a \"{\" without its \"}\" (write \"{{\" for a brace)"},
        {"a}", "a lone \"}\" (write \"}}\" for a brace)"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const TextTemplate parsed = TextTemplate::parse(c.text, kKnown, problem);
        EXPECT_EQ(problem, c.problem) << c.text;
        EXPECT_TRUE(parsed.lines().empty()) << c.text;
    }
}

// One unit per character, as a monospaced font would measure.
long long characters(const std::string& text) {
    long long count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

TEST(ShortenInMiddle, KeepsTheStartAndTheEnd) {
    struct Case {
        const char* text;
        long long room;
        const char* shortened;
    };
    const Case cases[] = {
        {"IMG_20240512_0042.jpg", 21, "IMG_20240512_0042.jpg"},
        {"IMG_20240512_0042.jpg", 20, "IMG_20240…2_0042.jpg"},
        {"IMG_20240512_0042.jpg", 10, "IMG_…2.jpg"},
        {"Straße_München_0007", 8, "Str…0007"},
        {"abc", 1, "…"},
        {"abc", 0, "…"},  // not even the ellipsis fits: it is cut when drawn
    };
    for (const Case& c : cases)
        EXPECT_EQ(shorten_in_middle(c.text, c.room, characters), c.shortened) << c.text;
}

TEST(ShortenFields, ALineOfSeveralFieldsGivesUpItsWidestFirst) {
    const std::map<std::string, std::string> values = {
        {"name", "IMG_20240512_0042.jpg"}, {"date", "2026-05-12"}, {"exposure", "1/250 s"}};
    struct Case {
        const char* text;
        long long room;
        const char* shortened;
    };
    const Case cases[] = {
        // Everything fits: unchanged.
        {"{name} {date} {exposure}", 40, "IMG_20240512_0042.jpg 2026-05-12 1/250 s"},
        // The name gives up what the line needs; the date and the exposure stay whole.
        {"{name} {date} {exposure}", 30, "IMG_2…2.jpg 2026-05-12 1/250 s"},
        {"{exposure} · {name} · {date}", 33, "1/250 s · IMG_…2.jpg · 2026-05-12"},
        // The name down to "…" is not enough: the date, the next widest, gives up the rest.
        {"{name} {date} {exposure}", 16, "… 20…-12 1/250 s"},
        // Not even every field at "…" fits: the line is shortened as a whole.
        {"{name} {date} {exposure}", 4, "I… s"},
        // One field, or one filled among empty ones: the whole line in its middle, as before.
        {"{name}", 10, "IMG_…2.jpg"},
        {"#{name} ({none})", 10, "#IMG…2.jpg"},
        {"Shot on {date}", 10, "Shot…05-12"},
    };
    const std::vector<std::string> known = {"name", "date", "exposure", "none"};
    for (const Case& c : cases) {
        std::string problem;
        const TextTemplate parsed = TextTemplate::parse(c.text, known, problem);
        const std::vector<TextTemplate::Line> lines =
            parsed.expand_pieces([&](const std::string& name) {
                auto it = values.find(name);
                return it == values.end() ? std::string() : it->second;
            });
        ASSERT_EQ(lines.size(), 1u) << c.text;
        const std::string shortened = shorten_fields(lines[0], c.room, characters);
        EXPECT_EQ(shortened, c.shortened) << c.text << " in " << c.room;
        EXPECT_LE(characters(shortened), c.room) << c.text;
    }
}

}  // namespace
}  // namespace mosavo
