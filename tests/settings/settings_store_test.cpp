#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_format.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using S = std::string;

TEST(SettingsStore, LoadingMergesAFileOverTheDefaults) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    testing::write_file(path,
                        "(dp0\nS'picture_width'\np1\nS' 250 '\np2\nsS'later_option'\np3\nI7\n"
                        "sS'showdir'\np4\nI00\ns.");
    Config config = default_config("/d", "/p");
    persistent_config_load(config, path);

    Config expected = default_config("/d", "/p");
    expected.set(key::picture_width, S(" 250 "));
    expected.set(key::showdir, false);
    expected.set("later_option", std::int64_t{7});
    EXPECT_EQ(config, expected);
    // The unknown key goes back into the file, after the thirteen.
    EXPECT_TRUE(save_settings(path, config));
    std::string written = testing::read_file(path);
    EXPECT_GT(written.find("S'later_option'\r\n"), written.find("S'showdir'\r\n"));
    EXPECT_EQ(read_settings_file(path), expected);
}

TEST(SettingsStore, LoadingChangesNothingUnlessTheWholeFileReads) {
    testing::TempDir folder;
    // Pairs are stored before the damage is reached; none of them may reach the settings.
    std::string damaged = "(dp0\nS'output_filename'\np1\nS'changed'\np2\nsS'randomize'\np3\n";
    testing::write_file(folder / "damaged", damaged);
    testing::write_file(folder / "empty", "");
    testing::write_file(folder / "foreign", "[mosavo]\npicture_width = 300\n");
    testing::write_file(folder / "not a map", "S'x'\n.");
    fs::create_directory(folder / "folder");
    for (const char* name : {"missing", "damaged", "empty", "foreign", "not a map", "folder"}) {
        Config config = default_config("/d", "/p");
        persistent_config_load(config, folder / name);
        EXPECT_EQ(config, default_config("/d", "/p")) << name;
    }
}

TEST(SettingsStore, SavingCreatesAPrivateFolder) {
    testing::TempDir folder;
    fs::path path = fs::path(folder.path()) / "config" / "mosavo" / "configuration.ini";
    ASSERT_TRUE(save_settings(path, default_config("/d", "/p")));
    EXPECT_EQ(read_settings_file(path), default_config("/d", "/p"));
    struct stat status {};
    ::stat(path.parent_path().c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(SettingsStore, AFailedSaveSaysSoOnOneLineAndReturns) {
    testing::TempDir folder;
    testing::write_file(folder / "file", "not a folder");
    fs::path path = fs::path(folder.path()) / "file" / "configuration.ini";
    ::testing::internal::CaptureStdout();
    bool saved = save_settings(path, default_config("/d", "/p"));
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(saved);
    EXPECT_EQ(printed, "Could not save the settings to " + path.string() + ": Not a directory\n");
}

TEST(SettingsStore, FileLivesBesideTheProgramWhenItCanBeWrittenThere) {
    testing::TempDir folder;
    fs::path program = folder / "bin";
    fs::path user = fs::path(folder.path()) / "home" / ".config" / "mosavo";
    fs::create_directory(program);
    struct Case {
        const char* what;
        bool file_exists;
        std::set<fs::path> writable;
        fs::path user_folder;
        fs::path expected;
    };
    fs::path beside = program / "configuration.ini";
    fs::path in_user_folder = user / "configuration.ini";
    const std::vector<Case> cases = {
        {"folder writable", false, {program}, user, beside},
        {"folder and file writable", true, {program, beside}, user, beside},
        {"only the file writable", true, {beside}, user, beside},
        {"installed, file read-only", true, {}, user, in_user_folder},
        {"installed, no file", false, {}, user, in_user_folder},
        {"installed, no user folder known", false, {}, {}, beside},
    };
    for (const Case& c : cases) {
        fs::remove(beside);
        if (c.file_exists) testing::write_file(beside, "");
        auto writable = [&](const fs::path& path) { return c.writable.count(path) > 0; };
        EXPECT_EQ(settings_file_path(program, c.user_folder, writable), c.expected) << c.what;
    }
}

TEST(SettingsStore, WritabilityFollowsTheFileSystem) {
    testing::TempDir folder;
    testing::write_file(folder / "file", "");
    EXPECT_TRUE(may_write(folder.path()));
    EXPECT_TRUE(may_write(folder / "file"));
    EXPECT_FALSE(may_write(folder / "missing"));
    EXPECT_FALSE(may_write(fs::path()));
    EXPECT_EQ(settings_file_path(folder.path()), folder / "configuration.ini");
}

}  // namespace
}  // namespace mosavo
