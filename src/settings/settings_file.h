#pragma once

#include <filesystem>
#include <optional>

#include "settings/config.h"

namespace mosavo {

/// The map that the settings file at the path holds; nothing when the file is missing, cannot
/// be read, is not a regular file or does not hold a sound settings map.
std::optional<Config> read_settings_file(const std::filesystem::path& path);

/// Replaces the whole content of the file at the path with the map in the settings file format,
/// pairs in the map's writing order. The old file stays whole if writing fails, and is never
/// written where it stands; a link is written through only to a regular file (see replace_file,
/// whose exceptions this throws).
void write_settings_file(const std::filesystem::path& path, const Config& config);

}  // namespace mosavo
