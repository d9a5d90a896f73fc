/*
 * Tests write_settings_file and read_settings_file, which keep a Config on disk in the
 * encode_settings format. Writes are expected to build a temporary file and rename it over the
 * target. Because of that, a failed write leaves the old file whole and no temporary file behind,
 * and a symbolic link to a regular file keeps its target's place and mode. Reading gives nullopt
 * for anything that is not a complete settings file. The fault helpers stand for a full disk with
 * a file size limit and, under root, switch to an ordinary user so that folder permissions apply.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "settings/fault_helpers.h"
#include "settings/file_replace.h"
#include "settings/settings_format.h"
#include "settings/settings_store.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;

// Counts every entry in a folder; a count above the expected one reveals a leftover temporary
// file.
std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

Config sample_config() {
    Config config = default_config("/home/u/Desktop", "/home/u/Pictures");
    // Holds both quote kinds and a line break, so the round trip exercises the quoting rules.
    config.set("extra", std::string("it's \"here\"\n"));
    return config;
}

TEST(SettingsFile, WritesAndReadsBack) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    write_settings_file(path, sample_config());
    EXPECT_EQ(testing::read_file(path), encode_settings(sample_config()));
    EXPECT_EQ(read_settings_file(path), sample_config());
    // An empty Config encodes to the shortest possible file; matching its exact bytes proves no
    // tail of the longer earlier file survives.
    write_settings_file(path, Config());  // a shorter file replaces a longer one completely
    EXPECT_EQ(testing::read_file(path), "(dp0\r\n.");
    EXPECT_EQ(entries_in(folder.path()), 1u) << "no temporary file is left behind";
}

TEST(SettingsFile, ReadingFailsOnWhatIsNotASettingsFile) {
    testing::TempDir folder;
    // The first 200 bytes of a valid file, cut off in the middle of the stream.
    testing::write_file(folder / "damaged", encode_settings(sample_config()).substr(0, 200));
    fs::create_directory(folder / "folder");
    // Opening a named pipe for reading would normally block until a writer appears; reading must
    // refuse it instead of hanging.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(read_settings_file(folder / "missing"), std::nullopt);
    EXPECT_EQ(read_settings_file(folder / "damaged"), std::nullopt);
    EXPECT_EQ(read_settings_file(folder / "folder"), std::nullopt);
    EXPECT_EQ(read_settings_file(folder / "pipe"), std::nullopt) << "and does not wait for it";
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    write_settings_file(path, Config());
    std::string old_content = testing::read_file(path);
    {
        // With a 100-byte limit the sample cannot be written whole, and the failure reaches the
        // caller as std::system_error; leaving the scope removes the limit before the checks.
        testing::FileSizeLimit limit(100);
        EXPECT_THROW(write_settings_file(path, sample_config()), std::system_error);
    }
    EXPECT_EQ(testing::read_file(path), old_content);
    EXPECT_EQ(entries_in(folder.path()), 1u) << "the temporary file is removed";
}

TEST(SettingsFile, ReplacingKeepsPermissionsAndLinks) {
    testing::TempDir folder;
    fs::path real = folder / "real.ini";
    fs::path link = folder / "configuration.ini";
    testing::write_file(real, "old");
    ::chmod(real.c_str(), 0640);
    // The link's relative target is resolved from the link's own folder.
    fs::create_symlink("real.ini", link);
    write_settings_file(link, sample_config());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::read_file(real), encode_settings(sample_config()));
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(SettingsFile, ALinkToARegularFileIsWrittenThroughAndItsTargetReplacedWhole) {
    testing::TempDir folder;
    fs::path elsewhere = folder / "elsewhere";
    fs::create_directory(elsewhere);
    fs::path real = elsewhere / "real.ini";
    fs::path link = folder / "configuration.ini";
    write_settings_file(real, Config());
    fs::create_symlink("elsewhere/real.ini", link);
    // Records the inode of the target so the test can tell a rename from an overwrite in place.
    struct stat before {};
    ASSERT_EQ(::stat(real.c_str(), &before), 0);
    write_settings_file(link, sample_config());
    EXPECT_EQ(fs::read_symlink(link), "elsewhere/real.ini");
    EXPECT_EQ(read_settings_file(real), sample_config());
    struct stat after {};
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    // A changed inode shows that a new file took the target's name, so the link was followed to
    // its target.
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file was renamed over the old one";
    EXPECT_EQ(entries_in(elsewhere), 1u) << "no temporary file is left behind";
    // The top folder still holds only the link and elsewhere.
    EXPECT_EQ(entries_in(folder.path()), 2u);
}

// A link to a device once had the device replaced by a regular file; a named pipe and a folder
// stand in for it here.
TEST(SettingsFile, ALinkToAnythingButARegularFileIsLeftAlone) {
    testing::TempDir folder;
    fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::path sub = folder / "folder";
    fs::create_directory(sub);
    testing::write_file(sub / "inside", "kept");
    // Each target is one a write must not go through: a pipe, a folder, or nothing; the loop
    // recreates the link for each.
    for (const char* target : {"pipe", "folder", "missing"}) {
        fs::path link = folder / "configuration.ini";
        fs::remove(link);
        fs::create_symlink(target, link);
        // The refusal is a distinct exception type, thrown before anything is created.
        EXPECT_THROW(write_settings_file(link, sample_config()), LinkNotToRegularFile) << target;
        EXPECT_EQ(fs::read_symlink(link), target);
        // Three entries remain: pipe, folder and the link; nothing was added, including for the
        // missing target.
        EXPECT_EQ(entries_in(folder.path()), 3u) << target << ": nothing made or removed";
    }
    struct stat status {};
    // lstat checks the pipe itself rather than anything it might lead to.
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced";
    EXPECT_EQ(entries_in(sub), 1u);
    EXPECT_EQ(testing::read_file(sub / "inside"), "kept");
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// With the program's folder read-only but the settings file writable and the disk full, a save
// once overwrote the file where it stood and left a mix of old and new content.
TEST(SettingsFile, AWritableFileInAReadOnlyFolderIsNeverWrittenInPlace) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    Config old_settings = default_config("/old/desktop", "/old/pictures");
    // A long extra option makes the old content clearly different from the sample, so any partial
    // overwrite would show in the comparison.
    old_settings.set("later_option", std::string(300, 'o'));
    write_settings_file(path, old_settings);
    const std::string old_content = testing::read_file(path);
    // Under root, the folder and file are given to nobody; once the folder is 0555, the child can
    // write the file but cannot create new entries beside it.
    ASSERT_TRUE(testing::give_to_ordinary_user(folder.path()));
    ASSERT_TRUE(testing::give_to_ordinary_user(path));
    ::chmod(folder.path().c_str(), 0555);
    // 1: a full disk; 2: room enough. Each time the write must fail at the folder.
    int result = testing::run_as_ordinary_user([&] {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            try {
                // The limit lives only for the first attempt and is removed when the try block
                // ends.
                std::optional<testing::FileSizeLimit> full_disk;
                if (attempt == 1) full_disk.emplace(100);
                write_settings_file(path, sample_config());
                return 10 + attempt;  // written where it stands
            } catch (const std::system_error& failure) {
                // Only permission_denied, which comes from the folder refusing a new file, is the
                // expected failure; any other error ends the child with 20 plus the attempt.
                if (failure.code() != std::errc::permission_denied) return 20 + attempt;
            }
        }
        // Both attempts were refused at the folder.
        return 0;
    });
    ::chmod(folder.path().c_str(), 0755);
    // 77 means the child could not switch user, so the permission check cannot run.
    if (result == testing::kNoOrdinaryUser) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(result, 0) << "1x: written in place, 2x: another error, on attempt x";
    EXPECT_EQ(testing::read_file(path), old_content);
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

}  // namespace
}  // namespace mosavo
