#include "settings/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace mosavo {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

// Closes the descriptor on every path out of a function; close errors are checked where they
// matter by calling finish() instead.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int finish() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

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

// A symbolic link stays a link: its target is what gets replaced.
fs::path resolve_link(const fs::path& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path;
    fs::path target = fs::weakly_canonical(path, error);
    return error ? path : target;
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

bool may_overwrite(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), W_OK) == 0;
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

void replace_file(const fs::path& path, std::string_view bytes) {
    fs::path target = resolve_link(path);
    fs::path temporary;
    FileDescriptor file(create_temporary(target, temporary));
    if (file.get() < 0) {
        int error = errno;
        if ((error == EACCES || error == EPERM) && may_overwrite(target)) {
            overwrite_file(target, bytes);
            return;
        }
        fail("creating a file beside " + target.string(), error);
    }
    try {
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0 && ::fchmod(file.get(), old.st_mode & 07777) != 0)
            fail("setting the permissions of " + temporary.string(), errno);
        write_all(file.get(), bytes, temporary);
        if (::fsync(file.get()) != 0) fail("writing " + temporary.string(), errno);
        if (file.finish() != 0) fail("writing " + temporary.string(), errno);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            fail("renaming " + temporary.string() + " to " + target.string(), errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    sync_folder(target.parent_path());
}

void overwrite_file(const fs::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0) fail("opening " + path.string(), errno);
    write_all(file.get(), bytes, path);
    if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0)
        fail("writing " + path.string(), errno);
    if (::fsync(file.get()) != 0) fail("writing " + path.string(), errno);
    if (file.finish() != 0) fail("writing " + path.string(), errno);
}

}  // namespace mosavo
