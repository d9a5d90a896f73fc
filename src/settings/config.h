#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/setting_value.h"

namespace mosavo {

/// The names of the thirteen settings.
namespace key {
inline constexpr std::string_view tile_width = "picture_width";
inline constexpr std::string_view border_thickness = "border_thickness";
inline constexpr std::string_view output_directory = "output_directory";
inline constexpr std::string_view input_directory = "input_directory";
inline constexpr std::string_view output_filename = "output_filename";
inline constexpr std::string_view border_color = "border_color";
inline constexpr std::string_view randomize = "randomize";
inline constexpr std::string_view overlay = "overlay";
inline constexpr std::string_view subdirs = "subdirs";
inline constexpr std::string_view documentmap = "documentmap";
inline constexpr std::string_view includebad = "includebad";
inline constexpr std::string_view showpics = "showpics";
inline constexpr std::string_view showdir = "showdir";
}  // namespace key

/// The thirteen settings in the order in which their defaults are set and the file lists them.
inline constexpr std::array<std::string_view, 13> known_keys = {
    key::tile_width,      key::border_thickness, key::output_directory, key::input_directory,
    key::output_filename, key::border_color,     key::randomize,        key::overlay,
    key::subdirs,         key::documentmap,      key::includebad,       key::showpics,
    key::showdir,
};

/// The settings map: text keys to values. It keeps the order in which the settings file lists
/// them: the thirteen known keys in their fixed order, then other keys in the order in which they
/// were first stored.
class Config {
public:
    /// One key and its value.
    using Entry = std::pair<std::string, SettingValue>;
    /// Walks the pairs in writing order.
    using const_iterator = std::vector<Entry>::const_iterator;

    /// Stores the value under the key, replacing an earlier value or adding the key.
    void set(std::string_view key, SettingValue value);
    /// Takes the key and its value out; the others keep their order.
    void erase(std::string_view key);
    /// Whether the key is present.
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The value under the key, or null when the key is absent.
    const SettingValue* find(std::string_view key) const;
    /// The number of keys.
    std::size_t size() const { return entries_.size(); }

    /// The pairs in writing order.
    const_iterator begin() const { return entries_.begin(); }
    /// End of the pairs in writing order.
    const_iterator end() const { return entries_.end(); }

    /// The value's text form (see text_form); the empty text when the key is absent.
    std::string text(std::string_view key) const;
    /// Whether the value is exactly the given text (a number or boolean never is).
    bool is_text(std::string_view key, std::string_view expected) const;
    /// A whole number, or a text that reads as one; anything else gives the fallback.
    std::int64_t whole_number(std::string_view key, std::int64_t fallback) const;
    /// As above, with the key's default (250 or 5; 0 for other keys) as the fallback.
    std::int64_t whole_number(std::string_view key) const;
    /// A boolean; any other kind, or an absent key, gives the fallback.
    bool flag(std::string_view key, bool fallback) const;
    /// As above, with the key's default (true for documentmap and showdir) as the fallback.
    bool flag(std::string_view key) const;

    /// Same pairs in the same order.
    friend bool operator==(const Config&, const Config&) = default;

private:
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

/// The thirteen defaults, given the user's desktop and pictures folders.
Config default_config(const std::string& desktop, const std::string& pictures);

}  // namespace mosavo
