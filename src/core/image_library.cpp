#include "core/image_library.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace mosavo {

namespace {

// Threads take turns with the image library: many at once as a rule, or one alone. A thread that
// waits to be alone goes first, so that a busy run cannot keep it waiting.
class LibraryTurns {
public:
    void enter_together() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !alone_ && waiting_alone_ == 0; });
        ++together_;
    }
    void leave_together() {
        std::lock_guard lock(mutex_);
        if (--together_ == 0) changed_.notify_all();
    }
    void enter_alone() {
        std::unique_lock lock(mutex_);
        ++waiting_alone_;
        changed_.wait(lock, [&] { return !alone_ && together_ == 0; });
        --waiting_alone_;
        alone_ = true;
    }
    void leave_alone() {
        std::lock_guard lock(mutex_);
        alone_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int together_ = 0;
    int waiting_alone_ = 0;
    bool alone_ = false;
};

LibraryTurns& library_turns() {
    static LibraryTurns turns;
    return turns;
}

}  // namespace

void use_one_heap() {
    mallopt(M_ARENA_MAX, 1);
}

TogetherTurn::TogetherTurn() {
    library_turns().enter_together();
}

TogetherTurn::~TogetherTurn() {
    library_turns().leave_together();
}

AloneTurn::AloneTurn() {
    library_turns().enter_alone();
}

AloneTurn::~AloneTurn() {
    library_turns().leave_alone();
}

void init_image_library() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("mosavo") != 0) vips_error_exit("cannot start the image library");
        vips_cache_set_max(0);
        // Damaged but readable files are placed as far as they decode; the library's chatter
        // about them would only clutter the terminal.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING,
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

std::string vips_error_text(const vips::VError& error) {
    std::string text = error.what();
    // The library reports one problem per line; one log line reads better.
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "the picture could not be decoded" : text;
}

// Opens a picture for reading without ever blocking: a FIFO or device named like a photo must
// not hang the run.
int open_photograph(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw RunError(FailureKind::read, std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        throw RunError(FailureKind::read, std::strerror(error));
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        throw RunError(FailureKind::read, std::strerror(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        throw RunError(FailureKind::read, "not a regular file");
    }
    return fd;
}

vips::VImage from_raster(const Raster& raster) {
    return vips::VImage::new_from_memory(const_cast<std::uint8_t*>(raster.pixels.data()),
                                         raster.pixels.size(), raster.width, raster.height,
                                         raster.bands, VIPS_FORMAT_UCHAR);
}

}  // namespace mosavo
