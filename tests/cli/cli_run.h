#pragma once

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace mosavo::testing {

/// What a run of the command line gave: its exit status and everything it printed.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

/// Runs mosavo-cli in this process with `arguments` (without the program's name); `terminal` says
/// whether standard error is a terminal, `interrupted` stands for the signal flag.
inline CliResult run_cli(std::vector<std::string> arguments, bool terminal = false,
                         const std::atomic<bool>* interrupted = nullptr) {
    arguments.insert(arguments.begin(), "mosavo-cli");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    int status = cli_main(static_cast<int>(arguments.size()), argv.data(),
                          CliStreams{out, err, terminal, interrupted, {}});
    return {status, out.str(), err.str()};
}

}  // namespace mosavo::testing
