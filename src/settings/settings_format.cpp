/*
 * Writes and reads the settings map in a small stack-based serial form. encode_settings opens a
 * mark and an empty map remembered as number 0. For each pair it writes a quoted key text, its
 * value and a store code, each text remembered under a fresh number, and it ends with '.'.
 * decode_settings runs a Reader that takes one code byte at a time, with its line argument where
 * one is needed, over a stack of items, keeping built maps in an arena, numbered items in a memo
 * table and texts interned in a set. Any unknown code, malformed argument or wrong stack shape
 * fails the whole read.
 */
#include "settings/settings_format.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include "core/whole_number.h"

namespace mosavo {

namespace {

// The reader strips a carriage return before each line feed, so bare line feeds read back as well.
constexpr std::string_view line_end = "\r\n";

// --- Writing ---

void append_quoted(std::string& out, std::string_view text) {
    // Example: "it's" is written between double quotes with nothing escaped; a text holding both
    // kinds of quote uses apostrophes and escapes its apostrophes.
    bool has_apostrophe = text.find('\'') != std::string_view::npos;
    bool has_double_quote = text.find('"') != std::string_view::npos;
    char quote = has_apostrophe && !has_double_quote ? '"' : '\'';
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += quote;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Only the chosen quote is escaped; the other quote stays raw, which unquote accepts
        // because only the opening quote is refused inside.
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 32 || byte >= 127) {
            out += "\\x";
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += quote;
}

// A text item: the quoted text, then the next memo number, as every text gets its own.
void append_text_item(std::string& out, std::string_view text, std::uint64_t& next_memo) {
    out += 'S';
    append_quoted(out, text);
    out += line_end;
    // Each text takes the next number, after the 0 used by the map: two pairs with text values
    // number key 1, value 2, key 3 and value 4.
    out += 'p';
    out += std::to_string(next_memo++);
    out += line_end;
}

void append_value_item(std::string& out, const SettingValue& value, std::uint64_t& next_memo) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        append_text_item(out, *text, next_memo);
        return;
    }
    // A boolean is written as I01 or I00, forms a number never takes, because the number 1 is
    // written I1; integer_item checks these forms first.
    if (const auto* number = std::get_if<std::int64_t>(&value))
        out += 'I' + std::to_string(*number);
    else
        out += std::get<bool>(value) ? "I01" : "I00";
    out += line_end;
}

// --- Reading ---

// Texts are interned, so every equal text is one object: keys compare by address and repeated
// references to a long text cost nothing, whatever the file does with them.
using Text = const std::string*;
using Scalar = std::variant<Text, std::int64_t, bool>;

struct MapObject {
    std::vector<std::pair<Text, Scalar>> pairs;  // in the order keys were first stored
    std::map<Text, std::size_t> index;

    // A repeated key keeps the position where it was first stored and takes the later value.
    void store(Text key, const Scalar& value) {
        auto [found, added] = index.emplace(key, pairs.size());
        if (added)
            pairs.emplace_back(key, value);
        else
            pairs[found->second].second = value;
    }
};

// Pushed by '(' to show where make_map's pairs begin.
struct Mark {};
struct MapRef {
    // Copies of a MapRef, such as one recalled from the memo, refer to the same map, so a store
    // through any of them changes that one map.
    std::size_t id;  // maps live in the reader's arena and are shared, as memo entries are
};
using Item = std::variant<Mark, Text, std::int64_t, bool, MapRef>;

// Marks and map references are refused, so a map can never be a key or a value.
std::optional<Scalar> as_scalar(const Item& item) {
    if (const auto* text = std::get_if<Text>(&item)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&item)) return *number;
    if (const auto* flag = std::get_if<bool>(&item)) return *flag;
    return std::nullopt;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of the letter after a backslash and the byte that it stands for.
constexpr std::string_view one_byte_escapes = "\\\\''\"\"t\tn\nr\r";

// Undoes the quoting. The text must be closed by the quote that opened it, that quote may
// appear inside only escaped, and only the escapes that the writer makes are understood.
std::optional<std::string> unquote(std::string_view argument) {
    if (argument.size() < 2) return std::nullopt;
    char quote = argument.front();
    // Both ends must hold the same quote character, and only apostrophe or double quote may open a
    // text.
    if ((quote != '\'' && quote != '"') || argument.back() != quote) return std::nullopt;
    std::string_view body = argument.substr(1, argument.size() - 2);
    std::string text;
    text.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        // The opening quote may appear inside only when escaped, so "'a'b'" fails.
        if (c == quote) return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash as the last byte of the body has nothing to escape and fails.
        if (++i == body.size()) return std::nullopt;
        char letter = body[i];
        if (letter == 'x') {
            // Two hex digits must follow the x: for body "\x4", i is 1 at the x and 3 - 1 = 2 < 3,
            // so it fails.
            if (body.size() - i < 3) return std::nullopt;
            int high = hex_value(body[i + 1]);
            int low = hex_value(body[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            text += static_cast<char>(high * 16 + low);
            i += 2;
            continue;
        }
        std::size_t found = one_byte_escapes.find(letter);
        // Letters sit at even places and their bytes at odd ones: 't' is found at 6, giving the
        // tab at 7, while a raw tab found at 7 is refused.
        if (found == std::string_view::npos || found % 2 != 0) return std::nullopt;
        text += one_byte_escapes[found + 1];
    }
    return text;
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::uint64_t> memo_number(std::string_view argument) {
    std::uint64_t number = 0;
    // Only plain digits are allowed, with no sign or blanks; from_chars then refuses values too
    // large for 64 bits.
    if (!all_digits(argument)) return std::nullopt;
    auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
    if (error != std::errc() || end != argument.data() + argument.size()) return std::nullopt;
    return number;
}

std::optional<Item> integer_item(std::string_view argument) {
    if (argument == "01") return Item(true);
    if (argument == "00") return Item(false);
    // A number as a form field takes it, but without the blanks a field allows around it.
    if (argument.find_first_of(" \t\n\r\f\v") != std::string_view::npos) return std::nullopt;
    std::optional<std::int64_t> number = parse_whole_number(argument);
    if (!number) return std::nullopt;
    return Item(*number);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Codes that are not listed leave ok false, so any stray byte, a lone line feed included, ends
    // the read with nothing.
    std::optional<Config> run() {
        while (position_ < bytes_.size()) {
            char code = bytes_[position_++];
            bool ok = false;
            switch (code) {
                case '(':
                    stack_.emplace_back(Mark{});
                    ok = true;
                    break;
                case 'd':
                    ok = make_map();
                    break;
                case 's':
                    ok = store_pair();
                    break;
                case 'p':
                    ok = remember();
                    break;
                case 'g':
                    ok = recall();
                    break;
                case 'S':
                    ok = push_text();
                    break;
                case 'I':
                    ok = push_integer();
                    break;
                case '.':
                    return result();
                default:
                    break;
            }
            if (!ok) return std::nullopt;
        }
        // Input that runs out before '.' gives nothing, even with a complete map on the stack.
        return std::nullopt;  // ended before "."
    }

private:
    // The rest of the line, without its line feed and a carriage return just before it.
    std::optional<std::string_view> argument() {
        std::size_t line_feed = bytes_.find('\n', position_);
        // An argument needs its line feed, so a final line cut off without one fails.
        if (line_feed == std::string_view::npos) return std::nullopt;
        std::string_view text = bytes_.substr(position_, line_feed - position_);
        position_ = line_feed + 1;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return text;
    }

    bool make_map() {
        std::size_t mark = stack_.size();
        while (mark > 0 && !std::holds_alternative<Mark>(stack_[mark - 1])) --mark;
        // The items above the nearest mark must come in key and value pairs: [Mark] gives an empty
        // map, [Mark, k, v] a map of one pair, [Mark, k] fails.
        if (mark == 0 || (stack_.size() - mark) % 2 != 0) return false;
        MapObject map;
        for (std::size_t i = mark; i < stack_.size(); i += 2) {
            const Text* key = std::get_if<Text>(&stack_[i]);
            std::optional<Scalar> value = as_scalar(stack_[i + 1]);
            if (!key || !value) return false;
            map.store(*key, *value);
        }
        // The mark itself is dropped with the pairs, leaving just the new map reference in their
        // place.
        stack_.resize(mark - 1);
        maps_.push_back(std::move(map));
        stack_.emplace_back(MapRef{maps_.size() - 1});
        return true;
    }

    bool store_pair() {
        // The top three items must be a map, a key text and a scalar value; the value and key are
        // popped, leaving the map for the next pair.
        if (stack_.size() < 3) return false;
        std::optional<Scalar> value = as_scalar(stack_.back());
        const Text* key = std::get_if<Text>(&stack_[stack_.size() - 2]);
        const MapRef* map = std::get_if<MapRef>(&stack_[stack_.size() - 3]);
        if (!value || !key || !map) return false;
        maps_[map->id].store(*key, *value);
        stack_.resize(stack_.size() - 2);
        return true;
    }

    bool remember() {
        auto text = argument();
        auto number = text ? memo_number(*text) : std::nullopt;
        // A mark cannot be remembered, and a number used again overwrites the earlier entry.
        if (!number || stack_.empty() || std::holds_alternative<Mark>(stack_.back())) return false;
        memo_[*number] = stack_.back();
        return true;
    }

    bool recall() {
        auto text = argument();
        auto number = text ? memo_number(*text) : std::nullopt;
        if (!number) return false;
        auto found = memo_.find(*number);
        if (found == memo_.end()) return false;
        stack_.push_back(found->second);
        return true;
    }

    bool push_text() {
        auto quoted = argument();
        auto text = quoted ? unquote(*quoted) : std::nullopt;
        if (!text) return false;
        // The address of the set element serves as the text, and std::set elements keep their
        // addresses while others are added.
        stack_.emplace_back(&*texts_.insert(std::move(*text)).first);
        return true;
    }

    bool push_integer() {
        auto digits = argument();
        auto item = digits ? integer_item(*digits) : std::nullopt;
        if (!item) return false;
        stack_.push_back(*item);
        return true;
    }

    std::optional<Config> result() const {
        if (stack_.empty()) return std::nullopt;
        const MapRef* map = std::get_if<MapRef>(&stack_.back());
        if (!map) return std::nullopt;
        // References may repeat a long text many times over; a file may unfold to at most this
        // much more than its own size, so that a small hostile file cannot exhaust memory.
        constexpr std::size_t growth_allowance = 16 << 20;
        // Example: a 1000-byte file may unfold to 1000 bytes plus 16 MiB; each pair costs its key
        // length plus its text value length, while numbers and booleans cost only the key.
        std::size_t budget = bytes_.size() + growth_allowance;
        Config config;
        for (const auto& [name, value] : maps_[map->id].pairs) {
            std::size_t size = name->size();
            if (const Text* text = std::get_if<Text>(&value)) size += (*text)->size();
            if (size > budget) return std::nullopt;
            budget -= size;
            if (const Text* text = std::get_if<Text>(&value))
                config.set(*name, **text);
            else if (const auto* number = std::get_if<std::int64_t>(&value))
                config.set(*name, *number);
            else
                config.set(*name, std::get<bool>(value));
        }
        return config;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    std::vector<Item> stack_;
    std::vector<MapObject> maps_;
    std::map<std::uint64_t, Item> memo_;
    std::set<std::string, std::less<>> texts_;
};

}  // namespace

std::string encode_settings(const Config& config) {
    std::string out = "(dp0";
    out += line_end;
    std::uint64_t next_memo = 1;
    for (const auto& [name, value] : config) {
        append_text_item(out, name, next_memo);
        append_value_item(out, value, next_memo);
        out += 's';
    }
    out += '.';
    return out;
}

std::optional<Config> decode_settings(std::string_view bytes) {
    // A fresh Reader per call means no stack, memo or texts carry over between reads.
    return Reader(bytes).run();
}

}  // namespace mosavo
