#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace mosavo {

/// A whole sentence with its values filled in: each "{}" of `text` in turn takes the next of
/// `values` (a value's own braces stay as they are).
std::string filled_text(std::string_view text, std::initializer_list<std::string> values);

}  // namespace mosavo
