#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/cli.h"
#include "cli/interrupt_watch.h"
#include "core/image_library.h"
#include "core/translation.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int signal_number) {
    interrupted = true;
    // A second interrupt ends the program at once.
    std::signal(signal_number, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
    mosavo::use_one_heap();
    mosavo::start_translation(mosavo::installed_locale_folder());
    const bool err_is_terminal = isatty(STDERR_FILENO) == 1;
    std::string error;
    if (!mosavo::watch_interrupts(err_is_terminal, error)) {
        // Without the watch an interrupt still stops the run, at its next report.
        std::cerr << "mosavo-cli: "
                  << mosavo::fill_in(mosavo::tr("cannot watch for interrupts: %s"), error) << '\n';
        std::signal(SIGINT, on_interrupt);
        std::signal(SIGTERM, on_interrupt);
    }
    mosavo::CliStreams streams{std::cout, std::cerr, err_is_terminal, &interrupted,
                               mosavo::set_interrupt_note};
    return mosavo::cli_main(argc, argv, streams);
}
