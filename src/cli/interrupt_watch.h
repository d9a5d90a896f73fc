#pragma once

#include <string>

namespace mosavo {

/// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread started after it,
/// and starts a thread that waits for them. The first one ends the process at once, wherever
/// the run is: it removes the temporary files of every page, map, PDF and index not yet
/// complete, writes the note last set on standard error and exits with status 1; without a
/// note (no run going on) it exits quietly with 128 plus the signal's number. Call it once,
/// before any other thread starts. Gives false, with the reason in `error`, when it cannot.
bool watch_interrupts(bool err_is_terminal, std::string& error);

/// The line that the end by a signal writes; empty outside a run.
void set_interrupt_note(const std::string& note);

}  // namespace mosavo
