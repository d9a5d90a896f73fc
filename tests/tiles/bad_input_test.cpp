/*
 * Runs make_mosavo over a folder that mixes good JPEGs with broken, oversized, special and
 * unreadable entries, once without and once with subfolder walking. outcomes rebuilds each file's
 * fate from the reporter's lines: a "Processing" line marks the file placed, and a later "Debug
 * info" line replaces that with the error text. Each run must finish exactly once and write a
 * sheet whose width grows with the number of placed pictures.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::RecordingReporter;
using testing::TempDir;
using testing::write_file;

// A JPEG (baseline or progressive) whose header claims `width` x `height` pixels over the data
// of a small one.
std::string jpeg_bomb(const std::string& small_jpeg, int width = 65000, int height = 65000) {
    std::string bytes = read_file(small_jpeg);
    // The loop looks for a baseline (0xC0) or progressive (0xC2) frame marker after 0xFF. The
    // bound i + 8 keeps the bytes written at i + 5 to i + 8 inside the string.
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        auto marker = static_cast<unsigned char>(bytes[i + 1]);
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // After the two marker bytes come a two-byte length and a one-byte precision, so the
            // big-endian height starts at offset 5, followed by the width.
            const char size[] = {char(height >> 8), char(height), char(width >> 8), char(width)};
            std::copy(size, size + 4, bytes.begin() + i + 5);
            return bytes;
        }
    }
    // With no frame header the test fails, but the unchanged bytes are still returned so the run
    // can go on.
    ADD_FAILURE() << "no frame header found";
    return bytes;
}

// What became of each listed picture: "placed", or the text of its error line.
std::map<std::string, std::string> outcomes(const RecordingReporter& reporter) {
    std::map<std::string, std::string> result;
    std::string current;
    for (const std::string& line : reporter.lines) {
        if (line.starts_with("Processing ")) {
            // Eleven is the length of "Processing ". The name runs up to the last " (", so a name
            // that itself contains " (" is still kept whole.
            current = line.substr(11, line.rfind(" (") - 11);
            result[current] = "placed";
        } else if (line.starts_with("Debug info: ")) {
            // The error applies to the file most recently announced, and 12 is the length of
            // "Debug info: ".
            result[current] = line.substr(12);
        }
    }
    return result;
}

TEST(BadInput, EveryBadFileGetsItsLinesAndTheRunEnds) {
    TempDir input, output;
    make_jpeg(input / "good.jpg", 400, 300);
    std::string whole = read_file(input / "good.jpg");
    // Only the first 60% of the bytes are kept, so the decoder meets the end of the file partway
    // through the picture.
    write_file(input / "truncated.jpg", whole.substr(0, whole.size() * 6 / 10));
    write_file(input / "empty.jpg", "");
    std::filesystem::create_directory(input / "folder.jpg");
    write_file(input / "bomb.jpg", jpeg_bomb(input / "good.jpg"));
    // A progressive decoder holds the whole picture: this size would take hundreds of MB.
    testing::make_jpeg(input / "progressive.jpg", 400, 300, {0, 0, 255}, {255, 0, 0}, 1, true);
    write_file(input / "progressive-bomb.jpg", jpeg_bomb(input / "progressive.jpg", 8000, 6000));
    // A FIFO is not a regular file; reading it without a writer could block.
    mkfifo((input / "pipe.jpg").c_str(), 0600);
    // The two links point at each other, so resolving either one fails with a loop error.
    symlink("loop-b.jpg", (input / "loop-a.jpg").c_str());
    symlink("loop-a.jpg", (input / "loop-b.jpg").c_str());
    // self.jpg points at the input folder itself, so it is a link to a directory.
    symlink(".", (input / "self.jpg").c_str());
    // The byte 0xE9 followed by "." is not valid UTF-8, so this checks that a name in another
    // encoding is still placed.
    make_jpeg(input / "caf\xe9.jpg", 400, 300);
    write_file(input / "locked.jpg", whole);
    // Mode 0 takes away every permission, so the file cannot be opened unless the process runs as
    // root.
    chmod((input / "locked.jpg").c_str(), 0);
    const bool root = geteuid() == 0;  // permissions do not stop root

    RunEnvironment environment = testing::quiet_environment();
    for (bool subdirs : {false, true}) {
        RunSettings settings = testing::settings_for(input.path(), output.path());
        settings.subdirs = subdirs;
        RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        // Exactly one finished report means the run ended once, whatever became of the bad files.
        ASSERT_EQ(reporter.finished.size(), 1u) << "subdirs " << subdirs;

        std::map<std::string, std::string> expected = {
            {"good.jpg", "placed"},
            {"truncated.jpg", "placed"},  // shown as far as it decodes
            {"caf\xe9.jpg", "placed"},
            {"empty.jpg", "decode, cannot identify image file"},
            {"bomb.jpg", "decode, image is too large (65000 x 65000 pixels)"},
            {"progressive.jpg", "placed"},
            {"progressive-bomb.jpg",
             "memory, progressive picture is too large to decode (8000 x 6000 pixels)"},
            {"pipe.jpg", "read, not a regular file"},
            {"loop-a.jpg", "read, Too many levels of symbolic links"},
            {"loop-b.jpg", "read, Too many levels of symbolic links"},
            {"locked.jpg", root ? "placed" : "read, Permission denied"},
        };
        // Folders, and links to them, are entries only when subfolders are not walked.
        if (!subdirs) {
            // When subfolders are walked, these two entries are not listed as files at all.
            expected["folder.jpg"] = "read, Is a directory";
            expected["self.jpg"] = "read, Is a directory";
        }
        EXPECT_EQ(outcomes(reporter), expected) << "subdirs " << subdirs;
        // The sheet's width is 260 per placed picture plus 10. Four pictures are placed without
        // root, giving 4 * 260 + 10 = 1050, and root also places locked.jpg.
        EXPECT_EQ(testing::read_photograph(output / "mosavo1.jpg").width,
                  (root ? 5 : 4) * 260 + 10);
    }
}

}  // namespace
}  // namespace mosavo
