#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/caption.h"

// Pieces of the caption that its tests reach directly; the rest of the program uses caption.h.

namespace mosavo {

/// The code points of a UTF-8 text; each malformed sequence (its longest invalid prefix) becomes
/// one U+FFFD, so any byte sequence decodes.
std::u32string decode_utf8(std::string_view text);

/// The UTF-8 bytes of code points.
std::string encode_utf8(std::u32string_view text);

/// A channel moved toward `target` in proportion to a glyph's coverage (0 to 255), rounded to
/// nearest: how captions and sheet headings lay their ink on the pixels.
inline std::uint8_t blend(std::uint8_t value, std::uint8_t target, unsigned coverage) {
    return static_cast<std::uint8_t>((value * (255u - coverage) + target * coverage + 127u) / 255u);
}

/// The caption fonts among the fonts of the given folders only, chosen as find_caption_fonts()
/// chooses among the installed ones.
CaptionFonts find_caption_fonts_in(const std::vector<std::string>& folders);

}  // namespace mosavo
