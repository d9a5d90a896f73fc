#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "settings/config.h"

namespace mosavo {

/// The name of the settings file.
inline constexpr std::string_view settings_file_name = "configuration.ini";

/// Whether this process may write the file, or create and replace files in the folder, at the
/// path.
bool may_write(const std::filesystem::path& path);

/// Where the settings file is read and written: in the program's folder when that folder may be
/// written or the file there may be written, else in the user's configuration folder
/// (config_home()/mosavo), as for an installed program.
std::filesystem::path settings_file_path(const std::filesystem::path& current_directory);

/// As above, with the user's settings folder and the writability test given.
std::filesystem::path settings_file_path(
    const std::filesystem::path& current_directory, const std::filesystem::path& user_folder,
    const std::function<bool(const std::filesystem::path&)>& writable);

/// Merges the settings file over the map: every pair of the file replaces or adds its key. A
/// file that cannot be read as a whole changes nothing, and no failure is reported.
void persistent_config_load(Config& config, const std::filesystem::path& path) noexcept;

/// Writes the map to the settings file at the path, creating its folder if needed. A failure
/// prints one line on standard output and gives false; it never throws.
bool save_settings(const std::filesystem::path& path, const Config& config) noexcept;

}  // namespace mosavo
