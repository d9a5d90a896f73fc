// The tile cache: runs from it make the very pages that runs without it make, and its entries
// are trusted only when whole, are the user's alone and go least recently used first.
#include "tiles/tile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <vips/vips8>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/image_library.h"
#include "pages/page_geometry.h"
#include "run/make_mosavo.h"
#include "run/run_check.h"
#include "run/run_environment.h"
#include "run/run_plan.h"
#include "support/test_support.h"
#include "tiles/tile_decode.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::make_jpeg;
using testing::read_file;
using testing::TempDir;

// Gives the file names in a folder, sorted so lists from two runs compare equal whatever order the
// directory gives. A missing folder gives an empty list, because the error code absorbs the
// failure.
std::vector<std::string> entries_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets both the access and modification times to `seconds`. The tests read the modification time
// back through used_time as the record of when an entry was last used.
void set_used_time(const std::string& path, std::time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Gives the modification time in seconds. A failed stat leaves the zeroed struct, so a missing
// path reads as 0.
std::time_t used_time(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtime;
}

// Each case runs the same input four ways: without the cache, filling an empty cache, from the
// filled cache, and at a width 10 larger over the same cache. Every way must give identical report
// lines and output bytes.
TEST(TileCache, ColdWarmAndUncachedRunsMakeTheSamePages) {
    TempDir input, temp;
    // Every way up a camera records, a portrait, progressive, transparent and odd pictures,
    // large enough that the decoder shrinks them by 8, 4, 2 or not at all at the widths below.
    for (int orientation : {1, 3, 6, 8})
        make_jpeg(input / ("turned_" + std::to_string(orientation) + ".jpg"), 1600, 1200,
                  Rgb{20, 140, 60}, Rgb{250, 200, 0}, orientation);
    make_jpeg(input / "portrait.jpg", 1200, 1600, Rgb{200, 30, 30}, Rgb{0, 0, 0});
    make_jpeg(input / "progressive.jpg", 1500, 1000, Rgb{60, 60, 200}, Rgb{255, 255, 255}, 1, true);
    testing::make_png_with_hole(input / "hole.png", 1400, 1050, Rgb{90, 10, 160});
    // Eight pictures in all. At two entries each, a decode and a finished tile, that makes the 16
    // entries expected below, or 14 when stretching skips one picture.
    make_jpeg(input / "wide.jpg", 1600, 600);

    struct Case {
        std::int64_t width;
        TileFit fit;
        bool captions;
    };
    // Captions are on only in the 250 case. The four fits and widths put the decoder's shrink at
    // each of the steps named above.
    const Case cases[] = {
        {60, TileFit::stretch, false},
        {250, TileFit::fill, true},
        {333, TileFit::whole, false},
        {700, TileFit::stretch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        // Each width gets its own cache folder, so entry counts from one case never include
        // another's. The later run at width + 10 shares this folder on purpose.
        const std::string cache = temp / ("cache" + std::to_string(c.width));
        struct Outcome {
            std::vector<std::string> lines;
            std::vector<std::string> files;
        };
        // A run returns the reporter's lines and each output file as name:content, listed in
        // sorted order. Comparing two outcomes therefore compares both the log and the exact bytes
        // of every page.
        auto run = [&](bool use_cache, std::int64_t width) {
            TempDir output;
            RunSettings settings = testing::settings_for(input.path(), output.path());
            settings.tile_width = width;
            settings.fit = c.fit;
            settings.overlay = c.captions;
            settings.formats = PhotographFormats::all;
            settings.use_tile_cache = use_cache;
            RunEnvironment environment = testing::quiet_environment();
            environment.cache_folder = cache;
            testing::RecordingReporter reporter;
            make_mosavo(settings, reporter, environment);
            Outcome outcome{reporter.lines, {}};
            for (const std::string& name : entries_in(output.path()))
                outcome.files.push_back(name + ":" + read_file(output / name));
            return outcome;
        };

        Outcome uncached = run(false, c.width);
        // Only the runs with the cache on may create the folder, so it must still be absent after
        // the uncached run.
        ASSERT_FALSE(fs::exists(cache)) << "a run without the cache leaves no trace of it";
        // The output folder holds exactly two files for this input.
        ASSERT_EQ(uncached.files.size(), 2u);
        Outcome cold = run(true, c.width);
        const std::vector<std::string> entries = entries_in(cache);
        // Every picture that was decoded, and only those, twice: its decode and its finished
        // tile. Stretched, the odd one is skipped undecoded.
        ASSERT_EQ(entries.size(), c.fit == TileFit::stretch ? 14u : 16u);
        // Every entry is set to the same old time, so any entry the warm run reads or rewrites
        // shows a later time afterwards.
        for (const std::string& name : entries) set_used_time(cache + "/" + name, 1000000000);
        Outcome warm = run(true, c.width);

        EXPECT_EQ(cold.lines, uncached.lines);
        EXPECT_EQ(warm.lines, uncached.lines);
        EXPECT_TRUE(cold.files == uncached.files) << "a run filling the cache made other pages";
        EXPECT_TRUE(warm.files == uncached.files) << "a run from the cache made other pages";
        // The warm run took every finished tile from the cache, and nothing else, and added
        // nothing.
        EXPECT_EQ(entries_in(cache), entries);
        // Counts the entries whose time moved past the old mark. Half of them must have moved, one
        // per picture, for example 8 of 16: the finished tiles were used and the kept decodes were
        // left untouched.
        std::size_t used = 0;
        for (const std::string& name : entries)
            used += used_time(cache + "/" + name) > 1000000000 ? 1 : 0;
        EXPECT_EQ(used, entries.size() / 2);

        // Another size takes the kept decodes, never the tiles made for this one.
        const Outcome other = run(true, c.width + 10);
        // Compared with a fresh uncached run at the new width, because the cached pages from
        // c.width cannot serve as a reference here. Only the decodes kept at c.width may be
        // reused.
        EXPECT_TRUE(other.files == run(false, c.width + 10).files)
            << "a run at another size from the cache made other pages";
    }
}

// The library's own one-step thumbnail, made into a tile as the preparation makes it.
Raster one_step_tile(const std::string& path, std::int64_t width, TileFit fit) {
    // Opening the file gives its size. When the orientation turns the picture a quarter, the sides
    // swap; for example a 1600 × 1200 file with orientation 6 counts as 1200 wide and 1600 high.
    vips::VImage header = vips::VImage::new_from_file(path.c_str());
    int wide = header.width(), high = header.height();
    if (vips_image_get_orientation_swap(header.get_image())) std::swap(wide, high);
    // Only a stretched portrait lies down in its tile; whole and filled it stands upright.
    const bool portrait = high > wide && fit == TileFit::stretch;
    const int tile_width = static_cast<int>(width);
    // The tile height is cell_height rounded down. The staged tile's height is compared against
    // this value.
    const int tile_height = static_cast<int>(std::floor(cell_height(width)));
    // A stretched portrait is made lying down: tile_height wide and tile_width high. It is then
    // turned by 270° so that it fills tile_width × tile_height like any other tile.
    vips::VOption* options =
        vips::VImage::option()->set("height", portrait ? tile_width : tile_height);
    // Forcing the size ignores the aspect ratio, so a stretched tile fills the box exactly. Fill
    // crops around the centre, and whole keeps the aspect ratio inside the box.
    if (fit == TileFit::stretch) options->set("size", VIPS_SIZE_FORCE);
    if (fit == TileFit::fill) options->set("crop", VIPS_INTERESTING_CENTRE);
    vips::VImage image =
        vips::VImage::thumbnail(path.c_str(), portrait ? tile_height : tile_width, options);
    // Held in memory first: the turn reads the decode out of order.
    if (portrait) image = image.copy_memory().rot270();
    // Adds a constant band of 255, an opaque alpha, so the band count and samples line up with the
    // staged tile's pixels compared below.
    image = image.bandjoin_const({255});
    // Centres the picture on a zero background. Integer halving puts any odd spare pixel on the
    // right or bottom: 11 spare columns give 5 on the left and 6 on the right.
    if (fit == TileFit::whole)
        image = image.embed((tile_width - image.width()) / 2, (tile_height - image.height()) / 2,
                            tile_width, tile_height,
                            vips::VImage::option()->set("background", std::vector<double>{0}));
    // The raster is filled by writing the image into a memory image that wraps the raster's own
    // buffer, read as 8-bit samples.
    Raster raster(image.width(), image.height(), image.bands());
    image.write(vips::VImage::new_from_memory(raster.pixels.data(), raster.pixels.size(),
                                              raster.width, raster.height, raster.bands,
                                              VIPS_FORMAT_UCHAR));
    return raster;
}

// Compares load_tile's staged result with the library's one-step thumbnail byte for byte. There
// are 36 combinations: three pictures, four widths and three fits.
TEST(TileCache, TheStagedPreparationGivesTheLibrarysOneStepTile) {
    init_image_library();
    TempDir input;
    make_jpeg(input / "upright.jpg", 2400, 1800, Rgb{30, 120, 220}, Rgb{240, 40, 0});
    make_jpeg(input / "turned.jpg", 2400, 1800, Rgb{30, 120, 220}, Rgb{240, 40, 0}, 6);
    make_jpeg(input / "portrait.jpg", 1800, 2400, Rgb{30, 120, 220}, Rgb{240, 40, 0});
    // Around the widths where the decoder's shrink changes (16, 8 and 4 times the tile).
    for (const char* name : {"upright.jpg", "turned.jpg", "portrait.jpg"}) {
        // Across the 2400-pixel side, 150 is exactly a sixteenth and 160 just under it (15 times).
        // 300 is exactly an eighth, and 640 is 3.75 times, just under a quarter.
        for (std::int64_t width : {150, 160, 300, 640}) {
            for (TileFit fit : {TileFit::stretch, TileFit::fill, TileFit::whole}) {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(width) + ", fit " +
                             std::to_string(int(fit)));
                LoadedPhotograph staged =
                    load_tile(input / name, width, cell_height(width), true, fit);
                ASSERT_TRUE(staged.tile);
                Raster expected = one_step_tile(input / name, width, fit);
                EXPECT_EQ(staged.tile->width, expected.width);
                EXPECT_EQ(staged.tile->height, expected.height);
                EXPECT_TRUE(staged.tile->pixels == expected.pixels);
            }
        }
    }
}

// Makes a one-band 8-bit picture (pixels / 10) × 10, so the default of 1000 gives 100 × 10, every
// sample `shade`. Each field that `same` checks is set to a value other than its default, so a
// lost field shows after a round trip.
DecodedPhotograph small_photograph(std::uint8_t shade, int pixels = 1000) {
    DecodedPhotograph picture;
    picture.width = pixels / 10;
    picture.height = 10;
    picture.bands = 1;
    picture.band_format = VIPS_FORMAT_UCHAR;
    picture.interpretation = VIPS_INTERPRETATION_B_W;
    picture.orientation = 6;
    picture.icc_profile = "profile";
    picture.metadata.camera = "Camera";
    picture.metadata.exposure = "1/250 s f/8 ISO 200";
    picture.metadata.taken = CaptureTime{2026, 5, 12, 14, 3, 22};
    picture.metadata.width = 4000;
    picture.metadata.height = 3000;
    picture.pixels.assign(static_cast<std::size_t>(pixels), shade);
    return picture;
}

// Only the inode and the reduction vary between keys. The other fields are fixed, so each test key
// differs from another in one known place.
DecodeKey key_of(std::uint64_t inode, std::uint32_t reduction = 8) {
    return DecodeKey{64769, inode, 123456, 1700000000123456789, reduction, 0};
}

// An empty optional is never the same. Otherwise the two pictures must agree on every field
// listed, pixels included.
bool same(const std::optional<DecodedPhotograph>& found, const DecodedPhotograph& stored) {
    return found && found->width == stored.width && found->height == stored.height &&
           found->bands == stored.bands && found->band_format == stored.band_format &&
           found->interpretation == stored.interpretation &&
           found->orientation == stored.orientation && found->icc_profile == stored.icc_profile &&
           found->metadata.camera == stored.metadata.camera &&
           found->metadata.exposure == stored.metadata.exposure &&
           found->metadata.taken == stored.metadata.taken &&
           found->metadata.width == stored.metadata.width && found->pixels == stored.pixels;
}

// A find before any store misses. The five other keys each differ from key 1 in one field, and
// each must miss.
TEST(TileCache, KeepsEntriesWholeAndTheUsersAloneUnderTheirKey) {
    TempDir temp;
    // A nested path that does not exist yet. The cache creates it, and the last folder must end up
    // at mode 0700 and the entry at 0600.
    const std::string folder = temp / "home/cache/mosavo";
    TileCache cache(folder, 1 << 20);
    DecodedPhotograph picture = small_photograph(77);
    EXPECT_FALSE(cache.find(key_of(1)));
    cache.store(key_of(1), picture);
    EXPECT_TRUE(same(cache.find(key_of(1)), picture));
    // Any other file, or the same file changed, or another reduction, is another entry.
    for (DecodeKey other :
         {key_of(2), key_of(1, 4), DecodeKey{64769, 1, 123457, 1700000000123456789, 8, 0},
          DecodeKey{64769, 1, 123456, 1700000000123456790, 8, 0},
          DecodeKey{64769, 1, 123456, 1700000000123456789, 8, 1}})
        EXPECT_FALSE(cache.find(other));

    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(cache.entry_path(key_of(1)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A single file after a store means nothing besides the entry itself remains in the folder.
    EXPECT_EQ(entries_in(folder).size(), 1u) << "no temporary file is left behind";
}

// Each kind of damage written over key 1's entry must read as a miss. The next store must then
// replace it so that it reads back whole.
TEST(TileCache, ADamagedOrForeignEntryIsAMissAndIsReplaced) {
    TempDir temp;
    TileCache cache(temp / "cache", 1 << 20);
    const DecodedPhotograph picture = small_photograph(77);
    cache.store(key_of(1), picture);
    cache.store(key_of(2), small_photograph(99));
    const std::string path = cache.entry_path(key_of(1));
    const std::string whole = read_file(path);
    const std::string other = read_file(cache.entry_path(key_of(2)));

    struct Case {
        const char* damage;
        std::string bytes;
    };
    // Returns the whole entry with one bit, 0x10, flipped at the given offset.
    auto flipped = [&](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    // The inode is the header's fourth field.
    auto other_made_this = [&] {
        // Byte 24 starts the fourth 8-byte field. Setting it makes key 2's header name key 1's
        // inode while the rest of the entry stays key 2's.
        std::string bytes = other;
        bytes[24] = 1;
        return bytes;
    };
    // Offsets 0 and 8 hit the magic and the version, 80 the description and size - 10 the samples.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"cut in the header", whole.substr(0, 20)},
        {"longer", whole + "x"},
        {"another magic", flipped(0)},
        {"another version", flipped(8)},
        {"another key's entry", other},
        {"another key's entry, its header made to say this key", other_made_this()},
        {"a sample changed", flipped(whole.size() - 10)},
        {"the description changed", flipped(80)},
        {"not an entry at all", std::string(whole.size(), 'x')},
    };
    // A miss alone is not enough: the store after each damaged entry must overwrite it, or the
    // following find would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        testing::write_file(path, c.bytes);
        EXPECT_FALSE(cache.find(key_of(1)));
        cache.store(key_of(1), picture);
        EXPECT_TRUE(same(cache.find(key_of(1)), picture));
    }
    // A folder or a link in the entry's place is no entry either.
    fs::remove(path);
    // The link points at key 2's valid entry file, yet following it must not count as key 1's
    // entry.
    fs::create_symlink(cache.entry_path(key_of(2)), path);
    EXPECT_FALSE(cache.find(key_of(1)));
}

// Least recently used eviction, with time ordering set by hand for each entry.
TEST(TileCache, TheEntriesUsedLeastRecentlyGoWhenItIsFull) {
    TempDir temp;
    const std::string folder = temp / "cache";
    // Room for eight entries of 1,256 bytes.
    TileCache cache(folder, 10400);
    std::vector<std::string> paths;
    for (std::uint64_t i = 0; i < 8; ++i) {
        cache.store(key_of(i), small_photograph(std::uint8_t(i)));
        paths.push_back(cache.entry_path(key_of(i)));
        // Rising times make entry 0 the oldest and entry 7 the newest.
        set_used_time(paths.back(), 1000000000 + std::time_t(i));
    }
    ASSERT_EQ(entries_in(folder).size(), 8u);
    // Entry 0 is the oldest until it is used; then 1 and 2 are.
    ASSERT_TRUE(cache.find(key_of(0)));
    cache.store(key_of(8), small_photograph(8));
    EXPECT_TRUE(fs::exists(paths[0]));
    EXPECT_FALSE(fs::exists(paths[1]));
    EXPECT_FALSE(fs::exists(paths[2]));
    for (std::size_t i = 3; i < 8; ++i) EXPECT_TRUE(fs::exists(paths[i])) << i;
    EXPECT_TRUE(cache.find(key_of(8)));

    // A picture larger than an eighth of the limit is not kept at all.
    cache.store(key_of(9), small_photograph(9, 1300));
    EXPECT_FALSE(cache.find(key_of(9)));
    // A new cache over the folder counts what is there, and makes room as needed.
    TileCache smaller(folder, 6000);
    smaller.store(key_of(10), small_photograph(10, 300));
    EXPECT_EQ(entries_in(folder).size(), 5u);
    EXPECT_TRUE(smaller.find(key_of(10)));
}

TEST(TileCache, RunsAtOnceShareAFolderSafely) {
    TempDir temp;
    // Two caches (as two runs would have) over one small folder, storing and finding the same
    // keys and evicting each other's entries all the while: a find gives the right picture or
    // nothing, never another or a part.
    TileCache first(temp / "cache", 16 * 1200), second(temp / "cache", 16 * 1200);
    std::atomic<int> wrong{0}, found{0};
    auto work = [&](TileCache& cache, int seed) {
        for (int round = 0; round < 300; ++round) {
            // Each thread cycles through 24 inodes, offset by its seed. The shade equals the
            // inode, so a find that returned another key's entry would show in the pixels.
            std::uint64_t inode = static_cast<std::uint64_t>((round * 7 + seed) % 24);
            DecodedPhotograph picture = small_photograph(static_cast<std::uint8_t>(inode));
            if (std::optional<DecodedPhotograph> hit = cache.find(key_of(inode))) {
                ++found;
                if (!same(hit, picture)) ++wrong;
            } else {
                cache.store(key_of(inode), picture);
            }
        }
    };
    std::vector<std::thread> threads;
    // Four threads, two on each cache object, so races happen both within one object and between
    // two objects.
    for (int i = 0; i < 4; ++i) threads.emplace_back(work, std::ref(i % 2 ? first : second), i);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(found, 0);
    // Every remaining file must be a finished .tile entry; no temporary file may survive the
    // races.
    for (const std::string& name : entries_in(temp / "cache"))
        EXPECT_TRUE(name.ends_with(".tile")) << name << " was left behind";
}

// Saves HOME and XDG_CACHE_HOME first so they can be restored at the end.
TEST(TileCache, LivesInTheUsersCacheFolder) {
    const char* saved_cache = std::getenv("XDG_CACHE_HOME");
    const std::string saved_cache_text = saved_cache ? saved_cache : "";
    const char* saved_home = std::getenv("HOME");
    const std::string saved_home_text = saved_home ? saved_home : "";

    TempDir first, second;
    setenv("HOME", "/home/someone", 1);
    struct Case {
        std::optional<std::string> cache_home;  // nothing: not set
        std::string folder;
    };
    // An absolute XDG_CACHE_HOME gets mosavo appended. Unset, empty or relative, the folder falls
    // back to HOME/.cache/mosavo.
    const Case cases[] = {
        {first.path(), first / "mosavo"},
        {second.path(), second / "mosavo"},
        {std::nullopt, "/home/someone/.cache/mosavo"},
        {"", "/home/someone/.cache/mosavo"},
        {"relative/cache", "/home/someone/.cache/mosavo"},
    };
    for (const Case& c : cases) {
        if (c.cache_home)
            setenv("XDG_CACHE_HOME", c.cache_home->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        EXPECT_EQ(default_tile_cache_folder(), c.folder) << c.cache_home.value_or("unset");
    }
    // The run's surroundings take it as it is when they are made.
    setenv("XDG_CACHE_HOME", second.path().c_str(), 1);
    EXPECT_EQ(headless_environment().cache_folder, second / "mosavo");
    setenv("HOME", saved_home_text.c_str(), 1);
    if (saved_cache)
        setenv("XDG_CACHE_HOME", saved_cache_text.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

// Accepted input is plain digits, with at most one binary unit letter k, M, G or T, upper or lower
// case. A fraction, sign, extra letter or space is refused. So is overflow: 16777216T is 2^24 ×
// 2^40 = 2^64, and the last number is 2^64 itself.
TEST(CacheSize, ReadsBytesAndUnitsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"1048576", 1048576},
        {"500M", 500ull << 20},
        {"2G", 2ull << 30},
        {"2g", 2ull << 30},
        {"64k", 64ull << 10},
        {"1T", 1ull << 40},
        {"0", 0},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"1.5G", std::nullopt},
        {"-1G", std::nullopt},
        {"2GB", std::nullopt},
        {" 2G", std::nullopt},
        {"lots", std::nullopt},
        {"16777216T", std::nullopt},
        {"18446744073709551616", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_byte_size(c.text), c.bytes) << c.text;
    // byte_size_text must give text that parse_byte_size reads back exactly. For example 1536K
    // stands in for one and a half megabytes, since fractions are refused.
    for (std::uint64_t bytes : {1ull << 30, 500ull << 20, 1536ull << 10, 1000ull, 0ull})
        EXPECT_EQ(parse_byte_size(byte_size_text(bytes)), bytes) << byte_size_text(bytes);
    EXPECT_EQ(byte_size_text(RunSettings{}.tile_cache_limit), "1G");

    RunSettings settings;
    // One byte below the smallest allowed limit gives exactly one problem, on that setting. With
    // the cache off, the limit is not checked at all.
    settings.tile_cache_limit = kSmallestTileCache - 1;
    std::vector<SettingsProblem> problems = plan_run(settings).problems;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].setting, Setting::tile_cache_limit);
    EXPECT_EQ(problems[0].message, "Invalid cache size: use at least 1M, or turn the cache off...");
    settings.use_tile_cache = false;
    EXPECT_TRUE(plan_run(settings).problems.empty());
}

}  // namespace
}  // namespace mosavo
