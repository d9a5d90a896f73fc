#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "settings/file_replace.h"
#include "settings/settings_format.h"
#include "settings/settings_store.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

Config sample_config() {
    Config config = default_config("/home/u/Desktop", "/home/u/Pictures");
    config.set("extra", std::string("it's \"here\"\n"));
    return config;
}

TEST(SettingsFile, WritesAndReadsBack) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    write_settings_file(path, sample_config());
    EXPECT_EQ(testing::read_file(path), encode_settings(sample_config()));
    EXPECT_EQ(read_settings_file(path), sample_config());
    write_settings_file(path, Config());  // a shorter file replaces a longer one completely
    EXPECT_EQ(testing::read_file(path), "(dp0\r\n.");
    EXPECT_EQ(entries_in(folder.path()), 1u) << "no temporary file is left behind";
}

TEST(SettingsFile, ReadingFailsOnWhatIsNotASettingsFile) {
    testing::TempDir folder;
    testing::write_file(folder / "damaged", encode_settings(sample_config()).substr(0, 200));
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(read_settings_file(folder / "missing"), std::nullopt);
    EXPECT_EQ(read_settings_file(folder / "damaged"), std::nullopt);
    EXPECT_EQ(read_settings_file(folder / "folder"), std::nullopt);
    EXPECT_EQ(read_settings_file(folder / "pipe"), std::nullopt) << "and does not wait for it";
}

// Keeps writes past a few bytes from succeeding, as a full disk would, for the test's duration.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    sighandler_t old_handler_;
};

TEST(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    write_settings_file(path, Config());
    std::string old_content = testing::read_file(path);
    {
        FileSizeLimit limit(100);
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
    fs::create_symlink("real.ini", link);
    write_settings_file(link, sample_config());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::read_file(real), encode_settings(sample_config()));
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(SettingsFile, OverwritingInPlaceKeepsTheFileAndCutsItToLength) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    testing::write_file(path, std::string(1000, 'x'));
    struct stat before {
    }, after{};
    ::stat(path.c_str(), &before);
    overwrite_file(path, "short");
    ::stat(path.c_str(), &after);
    EXPECT_EQ(testing::read_file(path), "short");
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// Permission bits do not stop root, so this case can only be shown by another user.
TEST(SettingsFile, AWritableFileInAReadOnlyFolderIsOverwritten) {
    testing::TempDir folder;
    fs::path path = folder / "configuration.ini";
    testing::write_file(path, "old");
    // Permissions do not stop root, so root writes as an ordinary user here.
    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (root) {
        ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    ::chmod(folder.path().c_str(), 0555);
    pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        try {
            write_settings_file(path, sample_config());
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_settings_file(path), sample_config());
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

}  // namespace
}  // namespace mosavo
