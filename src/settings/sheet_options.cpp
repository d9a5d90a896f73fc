/*
 * Moves the sheet options between the settings map and RunSettings through the rows of
 * option_table, each giving a key and a RunSettings member pointer or a ChoiceField.
 * each_kept_option fixes the order: print rows, then caption rows, then general ones, skipping
 * rows without a key. Reading changes a field only when the stored value has a kind that fits it.
 * Storing writes the field's stored form, or erases the key when the field equals a
 * default-constructed RunSettings. Unsigned numbers and doubles are stored as text, so reading
 * accepts text for them.
 */
#include "settings/sheet_options.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/number_text.h"
#include "core/overloaded.h"
#include "run/option_table.h"

namespace mosavo {

namespace {

// An unsigned number kept as a whole number or, past what those hold, as its decimal text.
std::optional<std::uint64_t> stored_unsigned(const SettingValue& stored) {
    // A negative number such as -1 gives nothing, so the field keeps its value; text covers
    // numbers above the int64 range, such as 18446744073709551615.
    if (const auto* number = std::get_if<std::int64_t>(&stored))
        return *number >= 0 ? std::optional<std::uint64_t>(*number) : std::nullopt;
    if (const auto* text = std::get_if<std::string>(&stored)) return read_unsigned(*text);
    return std::nullopt;
}

// Leaves the field alone unless the key holds a value of the right kind.
void read_option(const SettingValue& stored, const OptionRow& row, RunSettings& run) {
    // Looked up once for the double, string and choice cases.
    const auto* text = std::get_if<std::string>(&stored);
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](bool RunSettings::*field) {
                       if (const auto* flag = std::get_if<bool>(&stored)) run.*field = *flag;
                   },
                   [&](std::int64_t RunSettings::*field) {
                       if (const auto* number = std::get_if<std::int64_t>(&stored))
                           run.*field = *number;
                   },
                   [&](std::uint64_t RunSettings::*field) {
                       if (auto number = stored_unsigned(stored)) run.*field = *number;
                   },
                   [&](std::optional<std::uint64_t> RunSettings::*field) {
                       if (auto number = stored_unsigned(stored)) run.*field = *number;
                   },
                   [&](double RunSettings::*field) {
                       // Written as text; a whole number typed in by hand reads as well.
                       if (const auto* number = std::get_if<std::int64_t>(&stored)) {
                           run.*field = static_cast<double>(*number);
                       } else if (text) {
                           std::optional<double> read = read_decimal(*text);
                           // Rejects infinities and NaN that the text may spell, leaving the field
                           // unchanged.
                           if (read && std::isfinite(*read)) run.*field = *read;
                       }
                   },
                   [&](std::string RunSettings::*field) {
                       if (text) run.*field = *text;
                   },
                   [&](const ChoiceField& field) {
                       if (!text) return;
                       // Every matching word sets the field, so with a repeated word the last
                       // place wins; no match leaves the field alone.
                       for (std::size_t place = 0; place < field.words.size(); ++place)
                           if (field.words[place] == *text) field.set(run, place);
                   },
               },
               row.field);
}

// The value of the row's field as the settings file keeps it; nothing while it is the default.
std::optional<SettingValue> stored_option(const OptionRow& row, const RunSettings& run) {
    // Built once on the first call; every later comparison uses the same defaults.
    static const RunSettings defaults;
    auto unless_default = [](const auto& value, const auto& fallback,
                             SettingValue stored) -> std::optional<SettingValue> {
        if (value == fallback) return std::nullopt;
        return stored;
    };
    return std::visit(
        Overloaded{
            [](std::monostate) -> std::optional<SettingValue> { return std::nullopt; },
            [&](bool RunSettings::*field) {
                return unless_default(run.*field, defaults.*field, run.*field);
            },
            [&](std::int64_t RunSettings::*field) {
                return unless_default(run.*field, defaults.*field, run.*field);
            },
            [&](std::uint64_t RunSettings::*field) {
                // Stored as decimal text, which stored_unsigned reads back, so values past the
                // int64 range survive; 42 is kept as "42".
                return unless_default(run.*field, defaults.*field, std::to_string(run.*field));
            },
            [&](std::optional<std::uint64_t> RunSettings::*field) {
                const auto& value = run.*field;
                // An empty optional is stored as empty text when the default holds a number.
                return unless_default(value, defaults.*field,
                                      value ? std::to_string(*value) : std::string());
            },
            [&](double RunSettings::*field) {
                return unless_default(run.*field, defaults.*field, decimal_text(run.*field));
            },
            [&](std::string RunSettings::*field) {
                return unless_default(run.*field, defaults.*field, run.*field);
            },
            [&](const ChoiceField& field) {
                // The choice is kept as its word at the field's current place.
                return unless_default(field.get(run), field.get(defaults),
                                      std::string(field.words[field.get(run)]));
            },
        },
        row.field);
}

// The settings file keeps the print options first, then the captions, then the rest.
template <class Visit>
void each_kept_option(Visit visit) {
    // The whole table is scanned once per section; within a section, rows keep the table's order.
    for (OptionSection section :
         {OptionSection::print, OptionSection::caption, OptionSection::general})
        for (const OptionRow& row : option_table())
            if (row.section == section && !row.key.empty()) visit(row);
}

}  // namespace

void read_sheet_options(const Config& config, RunSettings& run) {
    each_kept_option([&](const OptionRow& row) {
        // An absent key leaves the field as it is.
        if (const SettingValue* stored = config.find(row.key)) read_option(*stored, row, run);
    });
}

void store_sheet_options(Config& config, const RunSettings& run) {
    each_kept_option([&](const OptionRow& row) {
        if (std::optional<SettingValue> stored = stored_option(row, run))
            config.set(row.key, std::move(*stored));
        else
            config.erase(row.key);
    });
}

}  // namespace mosavo
