#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/caption.h"

// Pieces of the caption that its tests reach directly; the rest of the program uses caption.h.

namespace mosavo {

/// A channel moved toward `target` in proportion to a glyph's coverage (0 to 255), rounded to
/// nearest: how captions and sheet headings lay their ink on the pixels.
inline std::uint8_t blend(std::uint8_t value, std::uint8_t target, unsigned coverage) {
    return static_cast<std::uint8_t>((value * (255u - coverage) + target * coverage + 127u) / 255u);
}

}  // namespace mosavo
