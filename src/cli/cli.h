#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/run_settings.h"

namespace mosavo {

/// Where the command line writes and what it knows of its terminal.
struct CliStreams {
    std::ostream& out;
    std::ostream& err;
    /// Whether standard error is a terminal: only then is there a progress bar.
    bool err_is_terminal = false;
    /// Set from elsewhere (a signal handler) to stop the run at its next report.
    const std::atomic<bool>* interrupted = nullptr;
    /// Told, as the run starts, what to say should a signal end it, and an empty text once the
    /// run is over.
    std::function<void(const std::string& note)> set_interrupt_note;
};

/// The settings that a command line's options give, read as mosavo-cli reads them but not
/// checked: the usage error, if any; otherwise the settings, with a complaint in `failures` for
/// each value that does not read.
std::optional<std::string> read_command_line(int argc, char** argv, RunSettings& settings,
                                             std::vector<std::string>& failures);

/// mosavo-cli as a function: parses the arguments, checks them as the desktop program's Start
/// does, runs the engine without pauses and gives the exit status (0 finished, 1 could not
/// finish, 2 usage error or failed check).
int cli_main(int argc, char** argv, CliStreams streams);

}  // namespace mosavo
