#pragma once

#include <string>
#include <vector>

#include "core/run_settings.h"

namespace mosavo {

/// Arial Bold and Arial, or faces metric-compatible with them (Liberation Sans, Arimo), as
/// fontconfig finds them on this machine.
CaptionFonts find_caption_fonts();

/// The caption fonts among the fonts of the given folders only, chosen as find_caption_fonts()
/// chooses among the installed ones.
CaptionFonts find_caption_fonts_in(const std::vector<std::string>& folders);

}  // namespace mosavo
