#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace mosavo {

/// One value of the settings map: a text (a string of bytes), a signed whole number or a
/// boolean. The kind matters: the settings file writes each kind differently.
using SettingValue = std::variant<std::string, std::int64_t, bool>;

/// Whether the value is a text.
inline bool is_text(const SettingValue& value) {
    return std::holds_alternative<std::string>(value);
}

/// Whether the value is a whole number.
inline bool is_whole_number(const SettingValue& value) {
    return std::holds_alternative<std::int64_t>(value);
}

/// Whether the value is a boolean.
inline bool is_boolean(const SettingValue& value) {
    return std::holds_alternative<bool>(value);
}

/// The value as a text field shows it: a text unchanged, a whole number in decimal with "-" in
/// front of a negative one, and the empty text for a boolean, which has no text form.
std::string text_form(const SettingValue& value);

}  // namespace mosavo
