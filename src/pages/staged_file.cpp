#include "pages/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <set>

#include "core/run_error.h"

namespace mosavo {

namespace {

// Hidden (a leading dot, which no listing takes for a picture) and marked, so that a person who
// finds one after a crash can tell what it was.
constexpr std::string_view kStagingMark = ".part-";

std::string temporary_name_for(const std::string& final_path, unsigned number) {
    std::size_t slash = final_path.rfind('/');
    std::string folder =
        slash == std::string::npos ? std::string() : final_path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    return folder + "." + name + std::string(kStagingMark) + std::to_string(number);
}

// Every StagedFile that may have a temporary file on the disk, so that a process ending at once
// can remove them. Guarded by the mutex, which is also held across creating and renaming a
// temporary file so that the removal never misses one.
std::mutex& staging_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<const StagedFile*>& staged_files() {
    static std::set<const StagedFile*> files;
    return files;
}

}  // namespace

std::unique_lock<std::mutex> abandon_staged_files() {
    std::unique_lock lock(staging_mutex());
    for (const StagedFile* file : staged_files()) ::unlink(file->temporary_path().c_str());
    staged_files().clear();
    return lock;
}

StagedFile::StagedFile(std::string final_path) : final_path_(std::move(final_path)) {
    std::random_device entropy;
    std::lock_guard lock(staging_mutex());
    for (int attempt = 0; attempt < 100 && !fd_.is_open(); ++attempt) {
        temporary_path_ = temporary_name_for(final_path_, entropy());
        // The umask applies to 0666 as it would to a file written in place.
        fd_ = UniqueFd(
            ::open(temporary_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd_.is_open() && errno != EEXIST) fail(errno);
    }
    if (!fd_.is_open()) fail(EEXIST);
    staged_files().insert(this);
}

StagedFile::~StagedFile() {
    std::lock_guard lock(staging_mutex());
    // Still open: never committed, so the temporary file goes (unless an ending process has
    // already removed it).
    const bool staged = staged_files().erase(this) > 0;
    if (fd_.is_open() && staged) ::unlink(temporary_path_.c_str());
}

void StagedFile::fail(int error) const {
    throw RunError(FailureKind::write, "cannot write " + final_path_ + ": " + std::strerror(error));
}

void StagedFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail(written < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void StagedFile::commit() {
    // A full disk often shows only here, when the file system finally allocates the blocks.
    if (::fsync(fd_.get()) != 0) fail(errno);
    std::lock_guard lock(staging_mutex());
    // Removed by an ending process: the rename would find nothing, and nothing may appear.
    if (staged_files().erase(this) == 0) fail(ENOENT);
    if (fd_.close() != 0 || ::rename(temporary_path_.c_str(), final_path_.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary_path_.c_str());
        fail(error);
    }
}

}  // namespace mosavo
