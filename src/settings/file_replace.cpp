#include "settings/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "core/unique_fd.h"

namespace mosavo {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

void write_all(int fd, std::string_view bytes, const fs::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) fail("writing " + path.string(), errno);
        done += static_cast<std::size_t>(written);
    }
}

// A symbolic link stays a link: the regular file that it leads to is what gets replaced. Nothing
// else is written through a link: a device, a named pipe or a folder would be replaced by a
// regular file, or the write would fail half-way.
fs::path resolve_link(const fs::path& path, bool& followed) {
    std::error_code error;
    followed = fs::is_symlink(path, error);
    if (!followed) return path;
    fs::path target = fs::canonical(path, error);
    if (error == std::errc::no_such_file_or_directory) {
        // Nothing is there: name what the link holds, as seen from the link's folder.
        fs::path missing = fs::read_symlink(path, error);
        if (missing.is_relative()) missing = (path.parent_path() / missing).lexically_normal();
        throw LinkNotToRegularFile(path, missing, true);
    }
    if (error) throw std::system_error(error, "following the link " + path.string());
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) fail("following the link " + path.string(), errno);
    if (!S_ISREG(status.st_mode)) throw LinkNotToRegularFile(path, target, false);
    return target;
}

std::string describe_link(const fs::path& link, const fs::path& target, bool missing) {
    return "the link " + link.string() + " leads to " + target.string() +
           (missing ? ", which does not exist" : ", which is not a regular file");
}

// Opens a fresh file beside the target, named so that it is hidden and cannot clash with a
// leftover of another process; gives -1 with errno set when the folder refuses it.
int create_temporary(const fs::path& target, fs::path& temporary) {
    fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Built piece by piece: GCC 12 warns falsely about "." + std::string.
        std::string name(1, '.');
        name += target.filename().string();
        name += '.' + std::to_string(::getpid()) + '-' + std::to_string(attempt) + ".tmp";
        temporary = folder / name;
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool refuses_new_files(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

void sync_folder(const fs::path& folder) {
    // The rename is done and the content is safe on disk; a folder that cannot be flushed only
    // makes the new name less durable, so this is best effort.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FolderRefusesNewFile::FolderRefusesNewFile(int error, const fs::path& file)
    : std::system_error(error, std::generic_category(), "creating a file beside " + file.string()) {
}

LinkNotToRegularFile::LinkNotToRegularFile(fs::path link, fs::path target, bool missing)
    : std::runtime_error(describe_link(link, target, missing)),
      link_(std::move(link)),
      target_(std::move(target)),
      missing_(missing) {}

void replace_file(const fs::path& path, std::string_view bytes) {
    bool through_link = false;
    fs::path target = resolve_link(path, through_link);
    fs::path temporary;
    UniqueFd file(create_temporary(target, temporary));
    if (file.get() < 0) {
        int error = errno;
        // Never fall back to writing the old file where it stands: a write that fails half-way
        // (a full disk) would leave neither the old content nor the new.
        if (refuses_new_files(error)) throw FolderRefusesNewFile(error, target);
        fail("creating a file beside " + target.string(), error);
    }
    try {
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0 && ::fchmod(file.get(), old.st_mode & 07777) != 0)
            fail("setting the permissions of " + temporary.string(), errno);
        write_all(file.get(), bytes, temporary);
        if (::fsync(file.get()) != 0) fail("writing " + temporary.string(), errno);
        if (file.close() != 0) fail("writing " + temporary.string(), errno);
        // What the link led to may have been swapped meanwhile; only a regular file is replaced.
        struct stat now {};
        if (through_link && ::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode))
            throw LinkNotToRegularFile(path, target, false);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            fail("renaming " + temporary.string() + " to " + target.string(), errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    sync_folder(target.parent_path());
}

}  // namespace mosavo
