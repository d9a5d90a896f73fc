#include "cli/interrupt_watch.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "pages/staged_file.h"

namespace mosavo {

namespace {

std::mutex note_mutex;
std::string interrupt_note;

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

// Runs on a thread of its own rather than in a signal handler: the run may be anywhere (deep in
// a decoder, in the PDF library), and from an ordinary thread the staged files can be found
// under their lock and removed safely, with no limit on what the clean-up may call.
[[noreturn]] void wait_for_interrupt(sigset_t signals, bool err_is_terminal) {
    int signal_number = 0;
    while (sigwait(&signals, &signal_number) != 0) {
    }
    // Held to the end: no thread stages or renames a file after this.
    std::unique_lock staging = abandon_staged_files();
    std::string note;
    {
        std::lock_guard lock(note_mutex);
        note = interrupt_note;
    }
    if (note.empty()) ::_exit(128 + signal_number);
    // Off the progress bar's line first.
    write_all(STDERR_FILENO, (err_is_terminal ? "\r\033[K" : "") + note + "\n");
    ::_exit(1);
}

}  // namespace

bool watch_interrupts(bool err_is_terminal, std::string& error) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (int failure = pthread_sigmask(SIG_BLOCK, &signals, nullptr); failure != 0) {
        error = std::strerror(failure);
        return false;
    }
    try {
        std::thread(wait_for_interrupt, signals, err_is_terminal).detach();
    } catch (const std::system_error& failure) {
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        error = failure.what();
        return false;
    }
    return true;
}

void set_interrupt_note(const std::string& note) {
    std::lock_guard lock(note_mutex);
    interrupt_note = note;
}

}  // namespace mosavo
