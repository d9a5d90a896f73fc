#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/config.h"

namespace mosavo {

/// The settings file's bytes for the map: its pairs in writing order, CR LF line ends, every
/// text quoted and escaped so that the file is plain ASCII.
std::string encode_settings(const Config& config);

/// The map that settings file bytes hold, or nothing when the bytes are not a sound settings
/// file: a file is taken whole or not at all.
std::optional<Config> decode_settings(std::string_view bytes);

}  // namespace mosavo
