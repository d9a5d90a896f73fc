#pragma once

#include <string>
#include <string_view>

namespace mosavo {

/// The caption of a picture: its file name with ".jpeg", ".jpg", ".JPG" and ".JPEG" removed
/// (in that order, everywhere in the name) and every "_" turned into a blank.
std::string caption_text(const std::string& path);

/// The code points of a UTF-8 text; each malformed sequence (its longest invalid prefix) becomes
/// one U+FFFD, so any byte sequence decodes.
std::u32string decode_utf8(std::string_view text);

/// The UTF-8 bytes of code points.
std::string encode_utf8(std::u32string_view text);

}  // namespace mosavo
