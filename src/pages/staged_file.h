#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "core/unique_fd.h"

namespace mosavo {

/// An output file that appears under its name only once it is complete. It is written under a
/// hidden temporary name in the same folder (so the final rename cannot cross file systems) and
/// renamed over the final name by commit(); until then any earlier file of that name stays
/// whole. Dropped without commit(), it removes its temporary file. Failures throw RunError
/// ("write") naming the final path.
class StagedFile {
public:
    /// Creates the temporary file beside `final_path`.
    explicit StagedFile(std::string final_path);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    /// The temporary file, open for writing.
    int fd() const { return fd_.get(); }
    const std::string& final_path() const { return final_path_; }
    /// The hidden file it is written under until commit().
    const std::string& temporary_path() const { return temporary_path_; }

    /// Writes all of `bytes` at the current position.
    void write(std::string_view bytes);
    /// Flushes the content to the disk, closes the file and renames it to its final name.
    void commit();

private:
    [[noreturn]] void fail(int error) const;

    std::string final_path_;
    std::string temporary_path_;
    UniqueFd fd_;
};

/// Removes the temporary file of every StagedFile not yet committed, for a process about to end
/// at once, without unwinding. Until the lock it gives is released, no StagedFile is made,
/// committed or dropped: a thread that gets there waits, so nothing is staged between the
/// removal and the end of the process. Never throws.
[[nodiscard]] std::unique_lock<std::mutex> abandon_staged_files();

}  // namespace mosavo
