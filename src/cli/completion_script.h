#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mosavo {

/// The line of the completion script's template that the words of the values stand in for.
inline constexpr std::string_view kValueWordsMark = "@VALUE_WORDS@";

/// The arms of the completion's `case $prev in`, one for each option whose value the shell can
/// offer words for (the words of a choice, or the suggestions such as the colour names), in the
/// order of `--help`: `        -c | --color) choices='red blue ...' ;;`.
std::string completion_value_words();

/// The completion script: the template with its line of `kValueWordsMark` replaced by
/// completion_value_words(). Nothing when the template has no such line.
std::optional<std::string> completion_script(std::string_view script_template);

}  // namespace mosavo
