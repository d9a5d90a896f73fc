#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/raster.h"

namespace mosavo {

/// Reads a border colour as the form holds it: one of eight names ("red", "blue", "yellow",
/// "green", "black", "white", "purple", "brown"; exact case), or three whole numbers from 0 to 255
/// as the colour chooser writes them, "(255, 128, 0)" (parentheses and blanks are ignored, so
/// "255,128,0" reads the same). Anything else gives nothing.
std::optional<Rgb> parse_border_color(const std::string& text);

/// The eight colour names, in the order above.
std::span<const std::string_view> border_color_names();

}  // namespace mosavo
