#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace mosavo {

/// Thrown by replace_file when the folder that would hold the new file refuses to make one
/// there (no permission, a read-only file system). The old file is untouched.
class FolderRefusesNewFile : public std::system_error {
public:
    FolderRefusesNewFile(int error, const std::filesystem::path& file);
};

/// Thrown by replace_file for a symbolic link that does not lead to a regular file (a named
/// pipe, a device, a folder, nothing at all). The link and what it points at are untouched.
class LinkNotToRegularFile : public std::runtime_error {
public:
    LinkNotToRegularFile(std::filesystem::path link, std::filesystem::path target, bool missing);
    const std::filesystem::path& link() const noexcept { return link_; }
    /// Where the link leads, every link on the way followed.
    const std::filesystem::path& target() const noexcept { return target_; }
    /// Whether nothing is there at all.
    bool missing() const noexcept { return missing_; }

private:
    std::filesystem::path link_;
    std::filesystem::path target_;
    bool missing_;
};

/// Replaces a file's whole content. The bytes go to a temporary file beside it, which is flushed
/// to disk and renamed over the file, so that a failed or interrupted write leaves the old file
/// whole; a new file takes the old one's permissions. The file is never written where it stands:
/// when its folder refuses the temporary file, FolderRefusesNewFile is thrown. A symbolic link
/// stays a link and the regular file that it leads to is replaced; a link to anything else throws
/// LinkNotToRegularFile. Other failures throw std::system_error with the file system's error. No
/// temporary file is left behind.
void replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mosavo
