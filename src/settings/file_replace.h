#pragma once

#include <filesystem>
#include <string_view>

namespace mosavo {

/// Replaces a file's whole content. The bytes go to a temporary file beside it, which is flushed
/// to disk and renamed over the file, so that a failed or interrupted write leaves the old file
/// whole; a new file takes the old one's permissions. Only where the folder forbids new files
/// but the file itself may be written is the file overwritten where it stands. Throws
/// std::system_error with the file system's error; no temporary file is left behind.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

/// Overwrites an existing file where it stands and cuts it to the new length. Not safe against
/// interruption: the fallback for a file in a folder that this process may not write.
void overwrite_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mosavo
