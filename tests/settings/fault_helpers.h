#pragma once

// Faults for the settings tests: a disk that fills up, and an ordinary user for whom permission
// bits count (they do not stop root, which runs the tests here and in CI).

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace mosavo::testing {

// Keeps writes past a few bytes from succeeding, as a full disk would, for the helper's life:
// a write past the limit fails with EFBIG ("File too large") instead of stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    sighandler_t old_handler_;
};

inline constexpr uid_t kNobody = 65534;
/// The exit status of run_as_ordinary_user when the child could not become that user.
inline constexpr int kNoOrdinaryUser = 77;

/// Gives a file or folder to the ordinary user that run_as_ordinary_user becomes; nothing to do
/// when the tests do not run as root.
inline bool give_to_ordinary_user(const std::filesystem::path& path) {
    return ::geteuid() != 0 || ::lchown(path.c_str(), kNobody, kNobody) == 0;
}

/// Runs the body in a child process, as the user nobody when this process is root. Gives the
/// body's return value as the child's exit status, kNoOrdinaryUser when the child could not
/// change user, or -1 when it did not end normally. When `printed` is given, it receives what the
/// child wrote to standard output (through a pipe, which no file size limit cuts short).
inline int run_as_ordinary_user(const std::function<int()>& body, std::string* printed = nullptr) {
    int pipe_ends[2] = {-1, -1};
    if (printed && ::pipe(pipe_ends) != 0) return -1;
    std::fflush(stdout);  // else the child would print what the parent had buffered
    pid_t child = ::fork();
    if (child == 0) {
        if (printed && ::dup2(pipe_ends[1], STDOUT_FILENO) < 0) ::_exit(kNoOrdinaryUser);
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kNoOrdinaryUser);
        int result = 1;
        try {
            result = body();
        } catch (...) {
        }
        std::fflush(stdout);
        ::_exit(result);
    }
    if (printed) {
        ::close(pipe_ends[1]);
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            printed->append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipe_ends[0]);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mosavo::testing
