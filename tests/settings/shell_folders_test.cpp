/*
 * Tests how read_shell_folders picks the desktop and pictures folders from user-dirs.dirs, from
 * the usual folder names, or from the home folder itself, and how config_home chooses the
 * configuration folder. Each lookup runs in a forked child with its own HOME and XDG_CONFIG_HOME.
 * This is needed because the library that reads user-dirs.dirs keeps its first reading for the
 * whole process.
 */
#include "settings/shell_folders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;

// The folders as a fresh process finds them in the given home and configuration folders: the
// library that reads user-dirs.dirs keeps what it read for the life of the process.
ShellFolders folders_for(const std::string& home, const std::string& config) {
    int pipe_ends[2];
    // A failed pipe gives a desktop that matches no expected path, so the test fails instead of
    // hanging.
    if (pipe(pipe_ends) != 0) return {"no pipe", ""};
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        // The environment changes only in the child, so the test process keeps its own HOME.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ShellFolders folders = read_shell_folders();
        // Desktop and pictures come back separated by a NUL byte, which cannot occur in a path.
        std::string answer = folders.desktop + '\0' + folders.pictures;
        ssize_t written = write(pipe_ends[1], answer.data(), answer.size());
        // _exit skips the exit handlers and static destructors the child shares with the test
        // program; the parent never reads this status.
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // The parent must close its write end, or read would never see end of file after the child
    // exits.
    close(pipe_ends[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    std::size_t split = answer.find('\0');
    // No NUL means the child wrote no whole answer, which shows up as a desktop named "no answer".
    if (split == std::string::npos) return {"no answer", ""};
    return {answer.substr(0, split), answer.substr(split + 1)};
}

TEST(ShellFolders, PicksUserDirsThenTheUsualFoldersThenHome) {
    struct Case {
        const char* what;
        std::vector<std::string> folders;  // made in the home folder
        std::string user_dirs;             // content of user-dirs.dirs; none when empty
        std::string desktop;               // expected, relative to the home folder
        std::string pictures;
    };
    // The cases follow the order of choice. In "named folders missing" the Gone folders do not
    // exist, so the desktop falls back to Desktop, and pictures, with no Pictures folder, falls
    // back to home itself.
    const Case cases[] = {
        {"nothing there", {}, "", "", ""},
        {"usual folders", {"Desktop", "Pictures"}, "", "Desktop", "Pictures"},
        {"only one usual folder", {"Pictures"}, "", "", "Pictures"},
        {"user-dirs names other folders",
         {"Desktop", "Pictures", "Schreibtisch", "Bilder"},
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "Schreibtisch",
         "Bilder"},
        {"named folders missing",
         {"Desktop"},
         "XDG_DESKTOP_DIR=\"$HOME/Gone\"\nXDG_PICTURES_DIR=\"$HOME/Gone\"\n",
         "Desktop",
         ""},
        {"relative and unquoted values are not folders",
         {"Bilder"},
         "XDG_PICTURES_DIR=\"Bilder\"\nXDG_DESKTOP_DIR=$HOME/Bilder\n"
         "XDG_MUSIC_DIR=\"$HOME/Bilder\"\n",
         "",
         ""},
        {"the last assignment wins",
         {"A", "B"},
         "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
         "",
         "B"},
    };
    for (const Case& c : cases) {
        testing::TempDir home;
        for (const std::string& name : c.folders) fs::create_directory(home / name);
        fs::path config = home / ".config";
        fs::create_directory(config);
        if (!c.user_dirs.empty()) testing::write_file(config / "user-dirs.dirs", c.user_dirs);
        auto in_home = [&](const std::string& name) {
            // An empty expected name stands for the home folder.
            return name.empty() ? home.path() : home / name;
        };
        ShellFolders folders = folders_for(home.path(), config);
        EXPECT_EQ(folders.desktop, in_home(c.desktop)) << c.what;
        EXPECT_EQ(folders.pictures, in_home(c.pictures)) << c.what;
    }
}

TEST(ShellFolders, TakesAbsoluteFolders) {
    testing::TempDir elsewhere;
    fs::create_directory(elsewhere / "shared pictures");
    testing::TempDir home;
    fs::create_directory(home / ".config");
    testing::write_file(fs::path(home.path()) / ".config" / "user-dirs.dirs",
                        "XDG_PICTURES_DIR=\"" + (elsewhere / "shared pictures") + "\"\n");
    EXPECT_EQ(folders_for(home.path(), home / ".config").pictures, (elsewhere / "shared pictures"));
}

TEST(ShellFolders, ConfigHomeMustBeAbsolute) {
    // Only an absolute value is taken. A relative, empty or null value gives home/.config, and
    // with no home either the result is an empty path.
    EXPECT_EQ(config_home("/xdg", "/home/u"), fs::path("/xdg"));
    EXPECT_EQ(config_home("relative", "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home("", "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home(nullptr, "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home(nullptr, {}), fs::path());
}

}  // namespace
}  // namespace mosavo
