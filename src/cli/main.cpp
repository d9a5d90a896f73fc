#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/cli.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int signal_number) {
    interrupted = true;
    // A second interrupt ends the program at once.
    std::signal(signal_number, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    mosavo::CliStreams streams{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &interrupted};
    return mosavo::cli_main(argc, argv, streams);
}
