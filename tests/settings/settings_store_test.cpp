/*
 * Tests where the program keeps its settings and how it loads and saves them.
 * persistent_config_load merges a file over the defaults only when the whole file decodes.
 * save_settings writes one file and prints one line on failure, and settings_file_path picks the
 * file beside the program or one in the user's configuration folder. save_program_settings saves
 * to that choice and falls back to the user folder when the program folder refuses new files.
 * Several tests run as an ordinary user so that folder permissions take effect, and compare what
 * was printed.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <vector>

#include "settings/fault_helpers.h"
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
    // picture_width holds a padded text and later_option an unknown key; both must survive the
    // load unchanged.
    testing::write_file(path,
                        "(dp0\nS'picture_width'\np1\nS' 250 '\np2\nsS'later_option'\np3\nI7\n"
                        "sS'showdir'\np4\nI00\ns.");
    Config config = default_config("/d", "/p");
    persistent_config_load(config, path);

    Config expected = default_config("/d", "/p");
    expected.set(key::tile_width, S(" 250 "));
    expected.set(key::showdir, false);
    expected.set("later_option", std::int64_t{7});
    EXPECT_EQ(config, expected);
    // The unknown key goes back into the file, after the thirteen.
    EXPECT_TRUE(save_settings(path, config));
    std::string written = testing::read_file(path);
    // A larger offset means later_option is written after the last known key.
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
    // Each source fails in its own way: absent, cut short, empty, not the format, a top item that
    // is not a map, or a folder.
    for (const char* name : {"missing", "damaged", "empty", "foreign", "not a map", "folder"}) {
        Config config = default_config("/d", "/p");
        persistent_config_load(config, folder / name);
        EXPECT_EQ(config, default_config("/d", "/p")) << name;
    }
}

TEST(SettingsStore, SavingCreatesAPrivateFolder) {
    testing::TempDir folder;
    // Neither config nor mosavo exists yet, so the save must create both.
    fs::path path = fs::path(folder.path()) / "config" / "mosavo" / "configuration.ini";
    ASSERT_TRUE(save_settings(path, default_config("/d", "/p")));
    EXPECT_EQ(read_settings_file(path), default_config("/d", "/p"));
    struct stat status {};
    ::stat(path.parent_path().c_str(), &status);
    // The checked folder is the one the file goes into, and its mode must be 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(SettingsStore, AFailedSaveSaysSoOnOneLineAndReturns) {
    testing::TempDir folder;
    testing::write_file(folder / "file", "not a folder");
    // The parent of the would-be folder is a regular file, so creating the folder fails with
    // ENOTDIR.
    fs::path path = fs::path(folder.path()) / "file" / "configuration.ini";
    ::testing::internal::CaptureStdout();
    bool saved = save_settings(path, default_config("/d", "/p"));
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(saved);
    // The printed line joins the path and the system's error text.
    EXPECT_EQ(printed, "Could not save the settings to " + path.string() + ": Not a directory\n");
}

TEST(SettingsStore, FileLivesBesideTheProgramWhenItCanBeWrittenThere) {
    testing::TempDir folder;
    fs::path program = folder / "bin";
    fs::path user = fs::path(folder.path()) / "home" / ".config" / "mosavo";
    fs::create_directory(program);
    fs::create_directories(user);
    struct Case {
        const char* what;
        bool file_exists;
        bool user_file_exists;
        std::set<fs::path> writable;
        fs::path user_folder;
        fs::path expected;
    };
    fs::path beside = program / "configuration.ini";
    fs::path in_user_folder = user / "configuration.ini";
    // The rows show the rule. The file beside the program wins when its folder is writable. With
    // only the file writable, it still wins unless a user file already exists. Otherwise the user
    // folder wins, unless no user folder is known, given as an empty path, in which case the file
    // beside the program is used.
    const std::vector<Case> cases = {
        {"folder writable", false, false, {program}, user, beside},
        {"folder and file writable", true, false, {program, beside}, user, beside},
        {"folder writable, a user file too", true, true, {program, beside}, user, beside},
        {"folder writable, only a user file", false, true, {program}, user, beside},
        {"only the file writable", true, false, {beside}, user, beside},
        {"only the file writable, a user file too", true, true, {beside}, user, in_user_folder},
        {"installed, file read-only", true, false, {}, user, in_user_folder},
        {"installed, no file", false, false, {}, user, in_user_folder},
        {"installed, no user folder known", false, false, {}, {}, beside},
        {"only the file writable, no user folder known", true, false, {beside}, {}, beside},
    };
    for (const Case& c : cases) {
        fs::remove(beside);
        fs::remove(in_user_folder);
        // Files are created empty; only their existence matters to the choice.
        if (c.file_exists) testing::write_file(beside, "");
        if (c.user_file_exists) testing::write_file(in_user_folder, "");
        // Stands in for the file system check, so each case sets writability without chmod.
        auto writable = [&](const fs::path& path) { return c.writable.count(path) > 0; };
        EXPECT_EQ(settings_file_path(program, c.user_folder, writable), c.expected) << c.what;
    }
}

// Someone who only ever kept the file beside the program, in a folder that may be written, keeps
// it there byte for byte; the user's configuration folder is not touched.
TEST(SettingsStore, AWritableProgramFolderKeepsTheFile) {
    testing::TempDir folder;
    fs::path program = folder / "bin";
    fs::path user = fs::path(folder.path()) / "home" / "mosavo";
    fs::create_directory(program);
    Config config = default_config("/d", "/p");
    ::testing::internal::CaptureStdout();
    // The first save creates the file beside the program; the second overwrites it.
    EXPECT_TRUE(save_program_settings(program, user, config));
    config.set(key::tile_width, S("300"));
    EXPECT_TRUE(save_program_settings(program, user, config));
    // Neither save prints anything.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::read_file(program / "configuration.ini"), encode_settings(config));
    // The user folder is never created while the program folder accepts the file.
    EXPECT_FALSE(fs::exists(user));
    // With the real may_write check, the next start still picks the file beside the program.
    EXPECT_EQ(settings_file_path(program, user, may_write), program / "configuration.ini");
}

// The program's folder read-only, the settings file in it writable, and the disk full: the save
// once overwrote the file where it stood, and the next start lost every setting.
TEST(SettingsStore, AFolderThatRefusesANewFileSendsTheSaveToTheUserFolder) {
    testing::TempDir folder;
    fs::path program = folder / "bin";
    fs::path home = folder / "home";
    // This folder does not exist until a save creates it.
    fs::path user = home / "mosavo";  // made by the save
    fs::path beside = program / "configuration.ini";
    fs::path in_user_folder = user / "configuration.ini";
    fs::create_directory(program);
    fs::create_directory(home);
    Config old_settings = default_config("/old/desktop", "/old/pictures");
    // Writes the old file while the folder is still open to the test's own user.
    save_settings(beside, old_settings);
    const std::string old_content = testing::read_file(beside);
    // Under root, every folder on the way and the old file belong to nobody, so the child can
    // create the user folder under home.
    for (const fs::path& path : {fs::path(folder.path()), program, beside, home})
        ASSERT_TRUE(testing::give_to_ordinary_user(path));
    ::chmod(program.c_str(), 0555);
    Config new_settings = default_config("/new/desktop", "/new/pictures");
    new_settings.set(key::output_filename, S("sheets"));
    Config latest = new_settings;
    latest.set(key::tile_width, S("300"));
    std::string printed;

    // Each step's failure has its own status: 10 + the step.
    int result = testing::run_as_ordinary_user(
        [&] {
            // A start before any save reads the file beside the program.
            if (settings_file_path(program, user, may_write) != beside) return 11;
            // The load must give exactly the old settings, with no default left showing through.
            Config loaded = default_config("/d", "/p");
            persistent_config_load(loaded, beside);
            if (loaded != old_settings) return 12;
            // Close with the disk full: nothing can be saved anywhere.
            {
                // The limit makes the fallback write in the user folder fail too, so nothing is
                // saved anywhere.
                testing::FileSizeLimit full_disk(100);
                // Only one line is printed for this failure, naming the user folder and File too
                // large.
                if (save_program_settings(program, user, new_settings)) return 13;
            }
            // The next start still has the old settings; this close has room.
            if (settings_file_path(program, user, may_write) != beside) return 14;
            // The fallback now succeeds in the user folder and prints one line saying why it went
            // there. The check just before it sees the file beside the program only because the
            // failed save left no file in the user folder.
            if (!save_program_settings(program, user, new_settings)) return 15;
            // The start after that reads the newer file in the user folder.
            fs::path path = settings_file_path(program, user, may_write);
            // A user file now exists and the folder beside the program refuses new files, so the
            // choice moves to the user folder.
            if (path != in_user_folder) return 16;
            loaded = default_config("/d", "/p");
            persistent_config_load(loaded, path);
            if (loaded != new_settings) return 17;
            // And saves there directly, saying nothing.
            std::fflush(stdout);
            // Marks the boundary in the piped output; the flush before it keeps the earlier lines
            // ahead of the marker.
            std::printf("--\n");
            // Saving straight to the chosen user file prints nothing after the marker.
            if (!save_program_settings(program, user, latest)) return 18;
            return 0;
        },
        &printed);
    ::chmod(program.c_str(), 0755);
    if (result == testing::kNoOrdinaryUser) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(result, 0) << "the step that failed, plus 10";
    // The file beside the program keeps the old bytes through every step.
    EXPECT_EQ(testing::read_file(beside), old_content) << "the old file is untouched";
    EXPECT_EQ(testing::read_file(in_user_folder), encode_settings(latest));
    // Exactly the two expected lines, then the marker, and nothing after it.
    EXPECT_EQ(printed, "Could not save the settings to " + in_user_folder.string() +
                           ": File too large\n"
                           "Saved the settings to " +
                           in_user_folder.string() + " instead of " + beside.string() +
                           ", whose folder refuses new files: Permission denied\n"
                           "--\n");
    // The program folder holds only the old file, so no temporary file was left there.
    std::set<fs::path> in_program;
    for (const auto& entry : fs::directory_iterator(program)) in_program.insert(entry.path());
    EXPECT_EQ(in_program, std::set<fs::path>{beside}) << "no temporary file is left behind";
    std::set<fs::path> in_user;
    for (const auto& entry : fs::directory_iterator(user)) in_user.insert(entry.path());
    EXPECT_EQ(in_user, std::set<fs::path>{in_user_folder}) << "no temporary file is left behind";
}

// A link to a device had the device replaced by a regular file; a named pipe, a folder and
// nothing at all stand in for it here.
TEST(SettingsStore, ALinkToWhatIsNotARegularFileIsLeftAloneAndSaidSo) {
    testing::TempDir folder;
    fs::path program = folder / "bin";
    fs::create_directory(program);
    fs::path link = program / "configuration.ini";
    fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    struct Case {
        fs::path target;
        const char* which;
    };
    // Each target gets its own wording: an existing non-regular file, or a missing target.
    const std::vector<Case> cases = {
        {pipe, "is not a regular file"},
        {folder / "folder", "is not a regular file"},
        {folder / "missing", "does not exist"},
    };
    for (const Case& c : cases) {
        fs::remove(link);
        fs::create_symlink(c.target, link);
        ::testing::internal::CaptureStdout();
        // A refused link must not trigger the fallback, so folder/user must never appear.
        bool saved = save_program_settings(program, folder / "user", default_config("/d", "/p"));
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(saved) << c.target;
        // The message names the link, its target and the reason, and says the link was left alone.
        EXPECT_EQ(printed, "Did not save the settings to " + link.string() + ": it is a link to " +
                               c.target.string() + ", which " + c.which + "; it was left alone\n");
        EXPECT_EQ(fs::read_symlink(link), c.target);
        EXPECT_FALSE(fs::exists(folder / "user")) << "nothing is saved elsewhere";
    }
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced";
    // The folder target gained no file.
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// A link to a regular file is the user's choice of where the settings live: written through.
TEST(SettingsStore, ALinkToARegularFileIsWrittenThrough) {
    testing::TempDir folder;
    fs::path program = folder / "bin";
    fs::path kept = folder / "kept";
    fs::create_directory(program);
    fs::create_directory(kept);
    fs::path real = kept / "mosavo.ini";
    fs::path link = program / "configuration.ini";
    // Creates the real file first, so the link points to a regular file.
    save_settings(real, Config());
    // An absolute link target, read back unchanged after the save.
    fs::create_symlink(real, link);
    Config config = default_config("/d", "/p");
    // A link to a regular file counts as the place to save, with no fallback to the user folder.
    ASSERT_TRUE(save_program_settings(program, folder / "user", config));
    EXPECT_EQ(testing::read_file(real), encode_settings(config));
    EXPECT_EQ(fs::read_symlink(link), real);
    EXPECT_FALSE(fs::exists(folder / "user"));
}

TEST(SettingsStore, WritabilityFollowsTheFileSystem) {
    testing::TempDir folder;
    testing::write_file(folder / "file", "");
    // An existing folder and an existing file both count as writable.
    EXPECT_TRUE(may_write(folder.path()));
    EXPECT_TRUE(may_write(folder / "file"));
    EXPECT_FALSE(may_write(folder / "missing"));
    // Neither a missing path nor an empty path counts as writable.
    EXPECT_FALSE(may_write(fs::path()));
    // When its other arguments are left out, settings_file_path gives the file beside the given
    // folder, since the test's own folder is writable.
    EXPECT_EQ(settings_file_path(folder.path()), folder / "configuration.ini");
}

}  // namespace
}  // namespace mosavo
