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

/// Where the settings file is read at start-up, and where the save at close goes first:
/// - beside the program when new files may be made in its folder;
/// - else, when the file beside the program may be written although its folder may not (a file
///   that earlier versions overwrote where it stood), the file in the user's configuration folder
///   (config_home()/mosavo) if there is one, as that is where saving has gone since, else the file
///   beside the program, which holds the user's settings until the first save;
/// - else the file in the user's configuration folder, as for an installed program; beside the
///   program when no user folder is known.
std::filesystem::path settings_file_path(const std::filesystem::path& program_folder);

/// As above, with the user's settings folder and the writability test given.
std::filesystem::path settings_file_path(
    const std::filesystem::path& program_folder, const std::filesystem::path& user_folder,
    const std::function<bool(const std::filesystem::path&)>& writable);

/// Merges the settings file over the map: every pair of the file replaces or adds its key. A
/// file that cannot be read as a whole changes nothing, and no failure is reported.
void persistent_config_load(Config& config, const std::filesystem::path& path) noexcept;

/// Writes the map to the settings file at the path, creating its folder if needed. The old file
/// stays whole whatever fails; a symbolic link is written through only to a regular file. A
/// failure prints one line on standard output and gives false; it never throws.
bool save_settings(const std::filesystem::path& path, const Config& config) noexcept;

/// Saves the settings of the program in the folder, as its close does: to
/// settings_file_path(program_folder), or, when that is the file beside the program (not a
/// link) and the folder refuses a new file there, to the user's configuration folder instead,
/// leaving the old file beside the program untouched; that diversion prints one line. Otherwise
/// as save_settings.
bool save_program_settings(const std::filesystem::path& program_folder,
                           const Config& config) noexcept;

/// As above, with the user's settings folder given (empty when none is known).
bool save_program_settings(const std::filesystem::path& program_folder,
                           const std::filesystem::path& user_folder, const Config& config) noexcept;

}  // namespace mosavo
