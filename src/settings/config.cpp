/*
 * Keeps the settings as a vector of key and value pairs in writing order, beside a map from each
 * key to its position in that vector; set and erase keep the two in step. Known keys are placed by
 * their rank in known_keys, and other keys are appended. The typed readers all go through find and
 * fall back when the key is absent or holds another kind. default_config fills the thirteen known
 * keys in rank order.
 */
#include "settings/config.h"

#include "core/run_settings.h"

#include <algorithm>

#include "core/whole_number.h"

namespace mosavo {

namespace {

// Position of a key in the writing order: known keys by their place, all others after them.
std::size_t rank(std::string_view name) {
    // std::find gives end() for an unknown name, so every unknown key ranks known_keys.size(),
    // which is 13, after all known ones.
    auto found = std::find(known_keys.begin(), known_keys.end(), name);
    return static_cast<std::size_t>(found - known_keys.begin());
}

}  // namespace

void Config::set(std::string_view name, SettingValue value) {
    // Replacing a present key leaves its position unchanged, so writing order never shifts on an
    // update.
    if (auto found = index_.find(name); found != index_.end()) {
        entries_[found->second].second = std::move(value);
        return;
    }
    std::size_t new_rank = rank(name);
    // An unknown key goes last, and its index is the size before the append.
    if (new_rank == known_keys.size()) {
        index_.emplace(std::string(name), entries_.size());
        entries_.emplace_back(std::string(name), std::move(value));
        return;
    }
    // A known key goes before every entry that ranks after it; at most thirteen keys ever take
    // this path, so renumbering the ones behind it stays cheap.
    auto position = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& entry) { return rank(entry.first) > new_rank; });
    // Example: with tile_width, output_directory and "extra" stored, setting border_thickness
    // (rank 1) stops at output_directory (rank 2), lands at position 1, and positions 1 onward are
    // renumbered.
    position = entries_.emplace(position, std::string(name), std::move(value));
    for (auto it = position; it != entries_.end(); ++it)
        index_[it->first] = static_cast<std::size_t>(it - entries_.begin());
}

void Config::erase(std::string_view name) {
    auto found = index_.find(name);
    if (found == index_.end()) return;
    // Erasing shifts every later entry down by one, so the whole index is rebuilt rather than
    // patched.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(found->second));
    index_.clear();
    for (std::size_t position = 0; position < entries_.size(); ++position)
        index_.emplace(entries_[position].first, position);
}

const SettingValue* Config::find(std::string_view name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

std::string Config::text(std::string_view name) const {
    const SettingValue* value = find(name);
    return value ? text_form(*value) : std::string();
}

bool Config::is_text(std::string_view name, std::string_view expected) const {
    const SettingValue* value = find(name);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text && *text == expected;
}

std::int64_t Config::whole_number(std::string_view name, std::int64_t fallback) const {
    const SettingValue* value = find(name);
    if (!value) return fallback;
    // A text such as "300" reads as 300; a text that does not parse, or a boolean, gives the
    // fallback.
    if (const auto* number = std::get_if<std::int64_t>(value)) return *number;
    if (const auto* text = std::get_if<std::string>(value))
        return parse_whole_number(*text).value_or(fallback);
    return fallback;
}

std::int64_t Config::whole_number(std::string_view name) const {
    // Only these two keys have defaults taken from RunSettings; every other key falls back to 0.
    if (name == key::tile_width) return whole_number(name, RunSettings{}.tile_width);
    if (name == key::border_thickness) return whole_number(name, RunSettings{}.border_thickness);
    return whole_number(name, 0);
}

bool Config::flag(std::string_view name, bool fallback) const {
    const SettingValue* value = find(name);
    const bool* flag = value ? std::get_if<bool>(value) : nullptr;
    return flag ? *flag : fallback;
}

bool Config::flag(std::string_view name) const {
    // Both documentmap and showdir default to true when absent or not boolean; every other flag
    // defaults to false.
    return flag(name, name == key::documentmap || name == key::showdir);
}

Config default_config(const std::string& desktop, const std::string& pictures) {
    const RunSettings defaults;
    Config config;
    config.set(key::tile_width, defaults.tile_width);
    config.set(key::border_thickness, defaults.border_thickness);
    config.set(key::output_directory, desktop);
    config.set(key::input_directory, pictures);
    config.set(key::output_filename, defaults.output_filename);
    config.set(key::border_color, defaults.border_color);
    config.set(key::randomize, defaults.randomize);
    config.set(key::overlay, defaults.overlay);
    config.set(key::subdirs, defaults.subdirs);
    config.set(key::documentmap, defaults.write_document_maps);
    config.set(key::includebad, defaults.include_odd_proportions);
    // showpics and showdir are set to literal values rather than from RunSettings defaults.
    config.set(key::showpics, false);
    config.set(key::showdir, true);
    return config;
}

}  // namespace mosavo
