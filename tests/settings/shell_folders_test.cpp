#include "settings/shell_folders.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;

TEST(ShellFolders, PicksUserDirsThenTheUsualFoldersThenHome) {
    struct Case {
        const char* what;
        std::vector<std::string> folders;  // made in the home folder
        std::string user_dirs;             // content of user-dirs.dirs; none when empty
        std::string desktop;               // expected, relative to the home folder
        std::string pictures;
    };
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
        {"escapes, blanks and the home folder itself",
         {"My \"Pics\" $1"},
         "  XDG_PICTURES_DIR = \"$HOME/My \\\"Pics\\\" \\$1\"\r\nXDG_DESKTOP_DIR=\"$HOME/\"\n",
         "",
         "My \"Pics\" $1"},
        {"relative and unquoted values are not folders",
         {"Bilder"},
         "XDG_PICTURES_DIR=\"Bilder\"\nXDG_DESKTOP_DIR=$HOME/Bilder\n"
         "XDG_MUSIC_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOMEBilder\"\n",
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
        if (!c.user_dirs.empty()) {
            fs::create_directory(config);
            testing::write_file(config / "user-dirs.dirs", c.user_dirs);
        }
        auto in_home = [&](const std::string& name) {
            return name.empty() ? home.path() : home / name;
        };
        ShellFolders folders = read_shell_folders(home.path(), config);
        EXPECT_EQ(folders.desktop, in_home(c.desktop)) << c.what;
        EXPECT_EQ(folders.pictures, in_home(c.pictures)) << c.what;
    }
}

TEST(ShellFolders, TakesAbsoluteFoldersAndHandlesNoHome) {
    testing::TempDir elsewhere;
    fs::create_directory(elsewhere / "shared pictures");
    testing::TempDir home;
    fs::create_directory(home / ".config");
    testing::write_file(fs::path(home.path()) / ".config" / "user-dirs.dirs",
                        "XDG_PICTURES_DIR=\"" + (elsewhere / "shared pictures") + "\"\n");
    EXPECT_EQ(read_shell_folders(home.path(), home / ".config").pictures,
              (elsewhere / "shared pictures"));

    ShellFolders none = read_shell_folders({}, {});
    EXPECT_EQ(none.desktop, "");
    EXPECT_EQ(none.pictures, "");
}

TEST(ShellFolders, ConfigHomeMustBeAbsolute) {
    EXPECT_EQ(config_home("/xdg", "/home/u"), fs::path("/xdg"));
    EXPECT_EQ(config_home("relative", "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home("", "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home(nullptr, "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home(nullptr, {}), fs::path());
}

}  // namespace
}  // namespace mosavo
