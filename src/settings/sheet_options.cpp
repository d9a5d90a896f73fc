#include "settings/sheet_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "sheets/option_words.h"

namespace mosavo {

namespace {

// Reading: each helper leaves `value` alone unless the key holds a value of the right kind.

void read_text(const Config& config, std::string_view name, std::string& value) {
    const SettingValue* stored = config.find(name);
    if (const auto* text = stored ? std::get_if<std::string>(stored) : nullptr) value = *text;
}

void read_flag(const Config& config, std::string_view name, bool& value) {
    value = config.flag(name, value);
}

void read_number(const Config& config, std::string_view name, std::int64_t& value) {
    const SettingValue* stored = config.find(name);
    if (const auto* number = stored ? std::get_if<std::int64_t>(stored) : nullptr) value = *number;
}

template <class Choice, std::size_t N>
void read_choice(const Config& config, std::string_view name, const OptionWords<Choice, N>& words,
                 Choice& value) {
    const SettingValue* stored = config.find(name);
    const auto* text = stored ? std::get_if<std::string>(stored) : nullptr;
    if (!text) return;
    if (std::optional<Choice> choice = choice_named(words, *text)) value = *choice;
}

// A decimal text read whole, or nothing.
template <class Number>
std::optional<Number> read_decimal(const std::string& text) {
    Number number{};
    const char* end = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<Number>)
        result = std::from_chars(text.data(), end, number, std::chars_format::fixed);
    else
        result = std::from_chars(text.data(), end, number);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number;
}

void read_caption_size(const Config& config, double& value) {
    const SettingValue* stored = config.find(key::caption_size);
    if (!stored) return;
    if (const auto* number = std::get_if<std::int64_t>(stored)) {
        value = static_cast<double>(*number);
    } else if (const auto* text = std::get_if<std::string>(stored)) {
        std::optional<double> points = read_decimal<double>(*text);
        if (points && std::isfinite(*points)) value = *points;
    }
}

void read_seed(const Config& config, std::optional<std::uint64_t>& value) {
    const SettingValue* stored = config.find(key::seed);
    if (!stored) return;
    if (const auto* number = std::get_if<std::int64_t>(stored)) {
        if (*number >= 0) value = static_cast<std::uint64_t>(*number);
    } else if (const auto* text = std::get_if<std::string>(stored)) {
        if (std::optional<std::uint64_t> seed = read_decimal<std::uint64_t>(*text)) value = seed;
    }
}

// Storing: the key is there only while the option differs from its default.

template <class Value>
void put(Config& config, std::string_view name, const Value& value, const Value& fallback,
         SettingValue stored) {
    if (value == fallback)
        config.erase(name);
    else
        config.set(name, std::move(stored));
}

void put_text(Config& config, std::string_view name, const std::string& value,
              const std::string& fallback) {
    put(config, name, value, fallback, value);
}

void put_flag(Config& config, std::string_view name, bool value, bool fallback) {
    put(config, name, value, fallback, value);
}

void put_number(Config& config, std::string_view name, std::int64_t value, std::int64_t fallback) {
    put(config, name, value, fallback, value);
}

template <class Choice, std::size_t N>
void put_choice(Config& config, std::string_view name, const OptionWords<Choice, N>& words,
                Choice value, Choice fallback) {
    put(config, name, value, fallback, std::string(word_of(words, value)));
}

// The shortest decimal text that reads back as the same number.
std::string decimal_text(double number) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

void read_sheet_options(const Config& config, RunSettings& run) {
    read_text(config, key::paper, run.paper);
    read_flag(config, key::portrait, run.portrait);
    read_number(config, key::dpi, run.dpi);
    read_text(config, key::margin, run.margin);
    read_choice(config, key::sheet_format, sheet_format_words, run.sheet_format);
    read_flag(config, key::csv_index, run.write_csv_index);
    read_text(config, key::header, run.header);
    read_text(config, key::footer, run.footer);

    read_text(config, key::caption_template, run.caption_template);
    read_text(config, key::caption_color, run.caption_color);
    read_caption_size(config, run.caption_size);
    read_choice(config, key::caption_position, caption_position_words, run.caption_position);
    read_flag(config, key::caption_band, run.caption_band);
    read_choice(config, key::caption_fit, caption_fit_words, run.caption_fit);

    read_choice(config, key::order, picture_order_words, run.order);
    read_flag(config, key::reverse_order, run.reverse_order);
    read_seed(config, run.shuffle_seed);
    read_flag(config, key::per_folder, run.per_folder);
    read_choice(config, key::formats, picture_formats_words, run.formats);
    read_flag(config, key::keep_pairs, run.keep_pairs);
    read_choice(config, key::fit, tile_fit_words, run.fit);
    read_number(config, key::columns, run.columns);
    read_flag(config, key::tile_cache, run.use_tile_cache);
}

void store_sheet_options(Config& config, const RunSettings& run) {
    const RunSettings defaults;
    put_text(config, key::paper, run.paper, defaults.paper);
    put_flag(config, key::portrait, run.portrait, defaults.portrait);
    put_number(config, key::dpi, run.dpi, defaults.dpi);
    put_text(config, key::margin, run.margin, defaults.margin);
    put_choice(config, key::sheet_format, sheet_format_words, run.sheet_format,
               defaults.sheet_format);
    put_flag(config, key::csv_index, run.write_csv_index, defaults.write_csv_index);
    put_text(config, key::header, run.header, defaults.header);
    put_text(config, key::footer, run.footer, defaults.footer);

    put_text(config, key::caption_template, run.caption_template, defaults.caption_template);
    put_text(config, key::caption_color, run.caption_color, defaults.caption_color);
    put(config, key::caption_size, run.caption_size, defaults.caption_size,
        decimal_text(run.caption_size));
    put_choice(config, key::caption_position, caption_position_words, run.caption_position,
               defaults.caption_position);
    put_flag(config, key::caption_band, run.caption_band, defaults.caption_band);
    put_choice(config, key::caption_fit, caption_fit_words, run.caption_fit, defaults.caption_fit);

    put_choice(config, key::order, picture_order_words, run.order, defaults.order);
    put_flag(config, key::reverse_order, run.reverse_order, defaults.reverse_order);
    put(config, key::seed, run.shuffle_seed, defaults.shuffle_seed,
        run.shuffle_seed ? std::to_string(*run.shuffle_seed) : std::string());
    put_flag(config, key::per_folder, run.per_folder, defaults.per_folder);
    put_choice(config, key::formats, picture_formats_words, run.formats, defaults.formats);
    put_flag(config, key::keep_pairs, run.keep_pairs, defaults.keep_pairs);
    put_choice(config, key::fit, tile_fit_words, run.fit, defaults.fit);
    put_number(config, key::columns, run.columns, defaults.columns);
    put_flag(config, key::tile_cache, run.use_tile_cache, defaults.use_tile_cache);
}

}  // namespace mosavo
