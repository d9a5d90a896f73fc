// How mosavo-cli ends when there is nothing to do, when it is stopped, and when a signal comes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "support/test_support.h"

extern char** environ;

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::make_jpeg;
using testing::TempDir;

using Result = testing::CliResult;
using testing::run_cli;

// The log's lines without their time prefix.
std::vector<std::string> messages(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() > 12 ? line.substr(12) : line);
    return lines;
}

std::vector<std::string> hidden_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path());
    return names;
}

TEST(CliEndings, AFolderWithoutPhotographsWritesNothingAndSaysWhy) {
    TempDir input, scratch;
    make_jpeg(input / "a.jpg", 40, 30);
    fs::create_directory(input / "sub");
    fs::rename(input / "a.jpg", input / "sub/a.jpg");
    const std::string missing_line = "No photographs found in " + input.path() + ".";
    const std::string hint = "Hint: --subdirs would find 1 photograph in a subfolder.";
    const std::string finish = "No pages created: no photographs found in " + input.path() + ".   ";

    // An output folder that the run would have made is not left behind.
    Result fresh = run_cli({"--index", "csv", input.path(), scratch / "new/out"});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_EQ(fresh.err, "");
    EXPECT_EQ(messages(fresh.out), (std::vector<std::string>{"Building list of pictures...",
                                                             missing_line, hint, "", finish}));
    EXPECT_FALSE(fs::exists(scratch / "new"));

    // The pages of an earlier run stay as they were; quiet, only the reasons are printed.
    TempDir output;
    testing::write_file(output / "mosavo1.jpg", "an earlier page");
    Result quiet = run_cli({"-q", "--format", "both", input.path(), output.path()});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, missing_line + "\n" + hint + "\n");
    EXPECT_EQ(testing::read_file(output / "mosavo1.jpg"), "an earlier page");
    EXPECT_EQ(std::distance(fs::directory_iterator(output.path()), fs::directory_iterator()), 1);

    // With the setting that finds them, the same folder makes its page.
    EXPECT_EQ(run_cli({"-q", "--subdirs", input.path(), output.path()}).status, 0);
    EXPECT_NE(testing::read_file(output / "mosavo1.jpg"), "an earlier page");
}

TEST(CliEndings, AStoppedRunNamesEveryFileItDidNotWrite) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 40, 30);
    const std::atomic<bool> stopped{true};
    struct Case {
        std::vector<std::string> options;
        std::string err;
    };
    const Case cases[] = {
        {{}, "mosavo-cli: the run was stopped\n"},
        {{"--format", "both"}, "mosavo-cli: the run was stopped; mosavo.pdf was not written\n"},
        {{"--index", "csv"}, "mosavo-cli: the run was stopped; mosavo.csv was not written\n"},
        {{"-n", "s", "--format", "pdf", "--index", "csv"},
         "mosavo-cli: the run was stopped; s.pdf and s.csv were not written\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {input.path(), output.path()});
        Result result = run_cli(arguments, false, &stopped);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(fs::is_empty(output.path()));
    }
}

// The program itself, from its first line: a run stopped by SIGTERM or SIGINT in its middle
// ends at once with status 1, names the files it did not write and leaves none half-written.
TEST(CliEndings, TheFirstSignalEndsTheRunAtOnce) {
    TempDir input, output, logs;
    make_jpeg(input / "p000.jpg", 40, 30);
    for (int i = 1; i < 150; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.jpg", i);
        fs::copy_file(input / "p000.jpg", input / name);
    }
    for (int signal_number : {SIGTERM, SIGINT}) {
        fs::remove_all(output.path());
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // A small pipe that the test stops reading: the run blocks on its log in mid-run, where
        // no report of its own could ever notice the signal.
        const int pipe_size = fcntl(out[0], F_SETPIPE_SZ, 4096);
        ASSERT_GT(pipe_size, 0);
        const std::string err_file = logs / "err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> arguments = {MOSAVO_CLI_PROGRAM, "--no-cache", "--width=1000",
                                              "--format=pdf", "--index=csv"};
        arguments.insert(arguments.end(), {input.path(), output.path()});
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The signals as a program started from a terminal finds them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(out[1]);

        // Read the log up to page 2: the PDF and the index are being written by then.
        std::string log;
        char buffer[256];
        while (log.find("Starting page 2") == std::string::npos) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            log.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(hidden_names(output.path()).size(), 2u) << log;
        // Until the pipe is full and the run waits to write its next line: the log stands
        // still for half a second. (Were the run only slow, the signal would still have to end
        // it; this wait only makes sure that it comes where no report can notice it.)
        int last = -1;
        for (int wait = 0, still = 0; wait < 3000 && still < 50; ++wait) {
            int waiting = 0;
            ioctl(out[0], FIONREAD, &waiting);
            still = waiting == last && waiting > pipe_size / 2 ? still + 1 : 0;
            last = waiting;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(child, signal_number);

        // A run that ignored the signal would wait on its log for ever: give up on it after a
        // while rather than hang.
        int status = 0;
        pid_t ended = 0;
        for (int wait = 0; wait < 3000 && ended == 0; ++wait) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "signal " << signal_number << " did not end the run";
        }
        close(out[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(testing::read_file(err_file),
                  "mosavo-cli: the run was stopped; mosavo.pdf and mosavo.csv were not written\n");
        EXPECT_EQ(hidden_names(output.path()), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(output / "mosavo.pdf"));
        EXPECT_FALSE(fs::exists(output / "mosavo.csv"));
    }
}

}  // namespace
}  // namespace mosavo
