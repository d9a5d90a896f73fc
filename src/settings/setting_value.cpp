#include "settings/setting_value.h"

namespace mosavo {

std::string text_form(const SettingValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    // A boolean under a text key only comes from a hand-edited file; an empty field leads the
    // user to the usual defaults and Start messages instead of showing "True" as a folder.
    return {};
}

}  // namespace mosavo
