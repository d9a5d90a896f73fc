// What the tile cache trusts: a photograph changed in any way is decoded afresh, the folder is
// the user's own and private, entries are read only when the user owns them, and an entry's
// own word about its length costs no memory until it is checked.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vips/vips8>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

#include "pages/page_geometry.h"
#include "run/make_mosavo.h"
#include "support/test_support.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_cache_entry.h"
#include "tiles/tile_decode.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::make_jpeg;
using testing::read_file;
using testing::TempDir;

// A user id that no test runs as.
constexpr uid_t kSomeoneElse = 4242;

// A one-band 40 × 25 picture, every sample `shade`, with no metadata.
DecodedPhotograph grey_photograph(std::uint8_t shade) {
    DecodedPhotograph picture;
    picture.width = 40;
    picture.height = 25;
    picture.bands = 1;
    picture.band_format = VIPS_FORMAT_UCHAR;
    picture.interpretation = VIPS_INTERPRETATION_B_W;
    picture.pixels.assign(1000, shade);
    return picture;
}

// The fifth field is the reduction, 2 here, and the last is changed_ns. An entry must match that
// field as well as the file's identity.
const DecodeKey kKey{64769, 12, 123456, 1700000000123456789, 2, 0, 1700000000223456789};

// Opening with in, out and trunc truncates and rewrites the existing file, so its inode stays the
// same. A new file put in its place would get a new inode instead.
void rewrite_in_place(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    file << bytes;
}

TEST(TileCacheTrust, APhotographRewrittenInPlaceWithItsTimesRestoredIsDecodedAfresh) {
    TempDir temp;
    // Two photographs of the same size in bytes: the shorter is padded after its end, which
    // decoders never read.
    make_jpeg(temp / "red.jpg", 1600, 1200, Rgb{220, 20, 20}, Rgb{250, 200, 0});
    make_jpeg(temp / "blue.jpg", 1600, 1200, Rgb{20, 20, 220}, Rgb{0, 200, 250});
    std::string red = read_file(temp / "red.jpg"), blue = read_file(temp / "blue.jpg");
    // Pads the shorter file with zeros so both have the same size, leaving size unable to tell
    // them apart.
    red.resize(std::max(red.size(), blue.size()));
    blue.resize(red.size());
    const std::string photo = temp / "photo.jpg";
    testing::write_file(photo, red);

    TileCache cache(temp / "cache", 1 << 30);
    // With a null cache, the tile is decoded without the cache. An empty vector stands for no
    // tile.
    auto tile_of = [&](TileCache* from) {
        LoadedPhotograph loaded =
            load_tile(photo, 150, cell_height(150), true, TileFit::stretch, false, from);
        return loaded.tile ? loaded.tile->pixels : std::vector<std::uint8_t>{};
    };
    const std::vector<std::uint8_t> red_tile = tile_of(&cache);
    // A .tile file in the folder shows the red decode was stored.
    ASSERT_EQ(fs::directory_iterator(temp / "cache")->path().extension(), ".tile");
    struct stat before {};
    ASSERT_EQ(stat(photo.c_str(), &before), 0);

    // As a backup tool restores it: same file, same size, the old modification time set back.
    rewrite_in_place(photo, blue);
    // Sets the access and modification times back to their values before the rewrite, as a restore
    // would.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(stat(photo.c_str(), &after), 0);
    // The change time moves at the clock's coarse tick: touch the file until it has moved.
    while (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
           after.st_ctim.tv_nsec == before.st_ctim.tv_nsec) {
        usleep(1000);
        // A chmod to the same mode changes nothing but the change time, which moves the clock on.
        ASSERT_EQ(chmod(photo.c_str(), after.st_mode & 07777), 0);
        ASSERT_EQ(stat(photo.c_str(), &after), 0);
    }
    // Inode, size and modification time all match, so only the change time can tell the new
    // contents from the old.
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // The blue tile decoded without a cache is the reference result.
    const std::vector<std::uint8_t> blue_tile = tile_of(nullptr);
    ASSERT_NE(blue_tile, red_tile);
    // The cached red decode must now miss, because its key's change time no longer matches the
    // file.
    EXPECT_TRUE(tile_of(&cache) == blue_tile) << "the old picture came from the cache";
}

// Each case builds what sits at the cache path. An empty refusal means the folder must be used and
// narrowed to 0700. Otherwise the refusal text must be reported and the path left exactly as it
// was.
TEST(TileCacheTrust, UsesOnlyAFolderOfTheUsersOwnAndMakesItPrivate) {
    struct Case {
        const char* folder;
        std::function<void(const std::string&, const std::string&)> make;  // folder, elsewhere
        std::string refusal;                                               // empty: used
    };
    const Case cases[] = {
        {"open to everyone",
         [](const std::string& folder, const std::string&) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 0777);
         },
         ""},
        {"open to everyone, sticky",
         [](const std::string& folder, const std::string&) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 01777);
         },
         ""},
        {"open to the group",
         [](const std::string& folder, const std::string&) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 0750);
         },
         ""},
        {"a link to a folder elsewhere",
         [](const std::string& folder, const std::string& elsewhere) {
             fs::create_directory(elsewhere);
             chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, folder);
         },
         "it is a symbolic link"},
        {"a file",
         [](const std::string& folder, const std::string&) {
             testing::write_file(folder, "not a folder");
         },
         "it is not a folder"},
        {"another user's",
         [](const std::string& folder, const std::string&) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 0777);
             ASSERT_EQ(chown(folder.c_str(), kSomeoneElse, kSomeoneElse), 0);
         },
         "it belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Giving a folder to another user needs root, so this case runs only as root.
        if (c.refusal == "it belongs to another user" && geteuid() != 0) {
            std::cout << "Not checked without root (a folder cannot be given away): " << c.folder
                      << "\n";
            continue;
        }
        TempDir temp;
        const std::string folder = temp / "mosavo", elsewhere = temp / "elsewhere";
        c.make(folder, elsewhere);
        struct stat before {};
        // lstat examines the link itself rather than its target, so a change of mode on the link
        // would show.
        ASSERT_EQ(lstat(folder.c_str(), &before), 0);

        TileCache cache(folder, 1 << 20);
        cache.store(kKey, grey_photograph(50));
        std::optional<DecodedPhotograph> found = cache.find(kKey);
        struct stat after {};
        ASSERT_EQ(lstat(folder.c_str(), &after), 0);
        if (c.refusal.empty()) {
            EXPECT_EQ(cache.refusal(), "");
            EXPECT_TRUE(found);
            // Modes 0777, 01777 and 0750 must all be narrowed to 0700 once the cache has used the
            // folder.
            EXPECT_EQ(after.st_mode & 07777, 0700u);
        } else {
            EXPECT_EQ(cache.refusal(), "Not using the tile cache " + folder + ": " + c.refusal);
            EXPECT_FALSE(found);
            EXPECT_EQ(after.st_mode, before.st_mode) << "what is not the user's is left alone";
            // The link's target must hold nothing, or an entry was written through the link.
            EXPECT_FALSE(fs::exists(elsewhere) && !fs::is_empty(elsewhere))
                << "an entry went through the link";
        }
    }
}

// A refused folder must cost the run nothing except one error line.
TEST(TileCacheTrust, ARunWithARefusedFolderSaysSoOnceAndMakesTheSamePages) {
    TempDir input, temp;
    make_jpeg(input / "a.jpg", 1600, 1200);
    make_jpeg(input / "b.jpg", 1200, 1600, Rgb{200, 30, 30}, Rgb{0, 0, 0});
    fs::create_directory(temp / "elsewhere");
    // The cache path is a link to a real folder, which the cache must refuse.
    fs::create_directory_symlink(temp / "elsewhere", temp / "mosavo");
    auto run = [&](bool use_cache, std::vector<std::string>& errors) {
        TempDir output;
        RunSettings settings = testing::settings_for(input.path(), output.path());
        settings.use_tile_cache = use_cache;
        RunEnvironment environment = testing::quiet_environment();
        environment.cache_folder = temp / "mosavo";
        testing::RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        errors = reporter.errors;
        std::vector<std::string> seen = reporter.lines;
        for (const auto& entry : fs::directory_iterator(output.path()))
            seen.push_back(entry.path().filename().string() + ":" + read_file(entry.path()));
        return seen;
    };
    std::vector<std::string> uncached_errors, errors;
    std::vector<std::string> uncached = run(false, uncached_errors);
    std::vector<std::string> refused = run(true, errors);
    const std::string line =
        "Not using the tile cache " + (temp / "mosavo") + ": it is a symbolic link";
    // The refusal is reported once as an error and once among the lines. Removing that one line
    // must leave exactly the uncached run's lines and files.
    EXPECT_EQ(errors, std::vector<std::string>{line});
    ASSERT_EQ(std::count(refused.begin(), refused.end(), line), 1);
    refused.erase(std::find(refused.begin(), refused.end(), line));
    EXPECT_TRUE(refused == uncached) << "the run without its cache made other pages or lines";
    EXPECT_TRUE(fs::is_empty(temp / "elsewhere"));
}

TEST(TileCacheTrust, ReadsOnlyEntriesTheUserOwns) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give an entry away";
    TempDir temp;
    TileCache cache(temp / "cache", 1 << 20);
    const DecodedPhotograph picture = grey_photograph(50);
    cache.store(kKey, picture);
    ASSERT_TRUE(cache.find(kKey));
    // Whole and right for its key, but someone else's.
    ASSERT_EQ(chown(cache.entry_path(kKey).c_str(), kSomeoneElse, kSomeoneElse), 0);
    EXPECT_FALSE(cache.find(kKey));
    // The next store puts one of the user's own in its place.
    cache.store(kKey, picture);
    std::optional<DecodedPhotograph> found = cache.find(kKey);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pixels, picture.pixels);
}

// Holds the process to `extra` bytes of address space beyond what it has, while it lives.
class AddressSpaceLimit {
public:
    // The first field of /proc/self/statm is the process's present size in pages. The soft limit
    // becomes that size in bytes plus `extra`, and the destructor restores the saved limit.
    explicit AddressSpaceLimit(std::uint64_t extra) {
        getrlimit(RLIMIT_AS, &saved_);
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit = saved_;
        limit.rlim_cur = pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + extra;
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

// An entry claims 4 GiB more of samples than it has, while only 256 MiB of address space is left
// free. A reader that allocated the claimed length first would throw or fail here. EXPECT_NO_THROW
// together with a miss shows the claim is checked before any memory is taken for it.
TEST(TileCacheTrust, AnEntryClaimingGigabytesCostsNoMemory) {
    TempDir temp;
    // However large the cache may grow.
    TileCache cache(temp / "cache", std::uint64_t(1) << 40);
    cache.store(kKey, grey_photograph(50));
    ASSERT_TRUE(cache.find(kKey));

    // Entries that say they hold 4 GB of samples, in a file that long (sparse: it takes no
    // disk), with a description that agrees or not.
    struct Case {
        const char* claim;
        int width, height;
    };
    const Case cases[] = {
        {"a picture of that size", 65536, 65536},
        {"a small picture", 40, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claim);
        DecodedPhotograph described = grey_photograph(0);
        described.width = c.width;
        described.height = c.height;
        described.pixels.clear();
        // entry_start gives the header and description for a picture with no samples. The payload
        // length in the header is then raised by 2^32.
        std::vector<std::uint8_t> start = entry_start(kKey, described);
        EntryHeader header;
        std::memcpy(&header, start.data(), sizeof header);
        header.payload_length += std::uint64_t(1) << 32;
        std::memcpy(start.data(), &header, sizeof header);
        const std::string path = cache.entry_path(kKey);
        testing::write_file(path, std::string(start.begin(), start.end()));
        // Extends the file to the claimed length, so file size and header agree and only a later
        // check can refuse the entry. The extension is sparse.
        fs::resize_file(path, start.size() + (std::uint64_t(1) << 32));

        std::optional<DecodedPhotograph> found;
        {
            // The limit holds only while find runs, so gtest and the setup above are unaffected.
            AddressSpaceLimit limit(std::uint64_t(256) << 20);
            EXPECT_NO_THROW(found = cache.find(kKey));
        }
        EXPECT_FALSE(found);
    }
}

// read_tile_entry parses an entry from memory. The bytes the cache wrote must read back through it
// exactly as the cache's own find does.
TEST(TileCacheTrust, AnEntryReadFromBytesIsTheOneTheCacheReads) {
    TempDir temp;
    TileCache cache(temp / "cache", 1 << 20);
    const DecodedPhotograph picture = grey_photograph(50);
    cache.store(kKey, picture);
    const std::string bytes = read_file(cache.entry_path(kKey));
    auto read = [&](const std::string& entry, const DecodeKey& key) {
        return read_tile_entry(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size(),
                               key);
    };
    std::optional<DecodedPhotograph> found = read(bytes, kKey);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pixels, picture.pixels);
    EXPECT_EQ(found->width, picture.width);

    DecodeKey changed = kKey;
    changed.changed_ns += 1;
    EXPECT_FALSE(read(bytes, changed));
    // Empty, 79 and 80 bytes, and one byte short of the whole entry, must all be refused.
    for (std::size_t length : {std::size_t(0), std::size_t(79), std::size_t(80), bytes.size() - 1})
        EXPECT_FALSE(read(bytes.substr(0, length), kKey)) << length;
    // Flipping one bit at every seventh byte, from header to samples, must make each copy fail to
    // read.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        EXPECT_FALSE(read(flipped, kKey)) << "byte " << at << " changed";
    }
}

}  // namespace
}  // namespace mosavo
