// Runs that choose, order and fit their photographs: order by name, natural name and date,
// reversed and seeded shuffles, a page per folder, whole and fill tiles, columns, and colour
// profiles.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <vips/vips8>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/image_library.h"
#include "run/make_mosavo.h"
#include "support/test_support.h"
#include "tiles/tile_decode.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::read_photograph;
using testing::RecordingReporter;
using testing::TempDir;

class PictureSelection : public ::testing::Test {
protected:
    // Each test changes settings and then calls this again; every run writes into the same output
    // folder, so each run's pages replace the last.
    RecordingReporter run() {
        RecordingReporter reporter;
        make_mosavo(settings, reporter, environment);
        return reporter;
    }
    std::string in(const std::string& name) const { return input / name; }
    std::string out(const std::string& name) const { return output / name; }
    // The file names on the first page, in placing order.
    std::vector<std::string> placed(int page = 1) const {
        // Each page has its own map, named for its page number.
        std::string map = read_file(out("mosavo" + std::to_string(page) + ".txt"));
        std::vector<std::string> names;
        std::size_t at = 0;
        // Reading starts after each CRLF, so the text before the first one, the row header, is
        // never kept.
        while ((at = map.find("\r\n", at)) != std::string::npos) {
            at += 2;
            std::size_t end = map.find("\r\n", at);
            // When no CRLF follows, end is npos and substr takes the rest of the map.
            std::string line = map.substr(at, end == std::string::npos ? end : end - at);
            // Blank lines and row headers are skipped; with no slash, rfind gives npos and npos +
            // 1 is 0, so the whole line is kept.
            if (!line.empty() && !line.starts_with("Row "))
                names.push_back(line.substr(line.rfind('/') + 1));
        }
        return names;
    }
    static bool has_line(const RecordingReporter& reporter, const std::string& line) {
        // Only a whole logged line matches, not a part of one.
        return std::find(reporter.lines.begin(), reporter.lines.end(), line) !=
               reporter.lines.end();
    }
    static void set_file_time(const std::string& path, std::time_t seconds) {
        // utimes sets both the access time and the modification time, to the whole second.
        timeval times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    static void set_taken(const std::string& path, const std::string& when) {
        std::string command =
            "exiftool -q -overwrite_original '-DateTimeOriginal=" + when + "' " + path;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Declared before settings because members initialise in declaration order and settings_for
    // reads these paths.
    TempDir input, output;
    RunEnvironment environment = testing::quiet_environment();
    RunSettings settings = testing::settings_for(input.path(), output.path());
};

TEST_F(PictureSelection, NameNaturalAndReversedOrders) {
    // Four names that byte order and natural order sort differently.
    for (const char* name : {"IMG_10.jpg", "IMG_2.jpg", "img_1.jpg", "IMG_02b.jpg"})
        make_jpeg(in(name), 40, 30);
    struct Case {
        PhotographOrder order;
        bool reverse;
        std::vector<std::string> expected;
    };
    // Byte order puts uppercase before lowercase and '0' before '1' before '2', so IMG_02b,
    // IMG_10, IMG_2, img_1. Natural order compares the digits as numbers and ignores case, giving
    // 1, 2, 02b, 10. Reversing flips the whole sorted list.
    const Case cases[] = {
        {PhotographOrder::name, false, {"IMG_02b.jpg", "IMG_10.jpg", "IMG_2.jpg", "img_1.jpg"}},
        {PhotographOrder::natural, false, {"img_1.jpg", "IMG_2.jpg", "IMG_02b.jpg", "IMG_10.jpg"}},
        {PhotographOrder::natural, true, {"IMG_10.jpg", "IMG_02b.jpg", "IMG_2.jpg", "img_1.jpg"}},
        {PhotographOrder::name, true, {"img_1.jpg", "IMG_2.jpg", "IMG_10.jpg", "IMG_02b.jpg"}},
    };
    for (const Case& c : cases) {
        settings.order = c.order;
        settings.reverse_order = c.reverse;
        run();
        EXPECT_EQ(placed(), c.expected) << int(c.order) << (c.reverse ? " reversed" : "");
    }
}

TEST_F(PictureSelection, DateOrderTakesCaptureTimeElseFileTimeTiesInNaturalOrder) {
    for (const char* name : {"b.jpg", "a10.jpg", "a9.jpg", "A2.jpg", "none.jpg"})
        make_jpeg(in(name), 40, 30);
    set_taken(in("b.jpg"), "2020:01:01 10:00:00");
    set_taken(in("a9.jpg"), "2020:01:01 10:00:00");  // the same moment as b.jpg
    set_taken(in("A2.jpg"), "2021:06:01 08:00:00");
    // a10.jpg has the earliest capture time; a9.jpg and b.jpg tie, and natural order breaks the
    // tie with a9.jpg first.
    set_taken(in("a10.jpg"), "2019:12:31 23:59:59");
    // No metadata: the file's time, 2020-06-01 at noon local time.
    std::tm noon{};
    // std::tm counts years from 1900 and months from zero; tm_isdst of -1 lets mktime work out
    // daylight saving itself.
    noon.tm_year = 120;
    noon.tm_mon = 5;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    // This file time lies between the tied pair's capture time and A2.jpg's, so none.jpg lands
    // fourth.
    set_file_time(in("none.jpg"), std::mktime(&noon));
    // A capture time wins over a file time far older.
    set_file_time(in("A2.jpg"), 0);

    settings.order = PhotographOrder::date;
    run();
    EXPECT_EQ(placed(),
              (std::vector<std::string>{"a10.jpg", "a9.jpg", "b.jpg", "none.jpg", "A2.jpg"}));
    // Reversal also flips the tie, putting b.jpg before a9.jpg.
    settings.reverse_order = true;
    run();
    EXPECT_EQ(placed(),
              (std::vector<std::string>{"A2.jpg", "none.jpg", "b.jpg", "a9.jpg", "a10.jpg"}));
}

TEST_F(PictureSelection, AShuffleLogsItsSeedAndTheSeedRepeatsIt) {
    for (int i = 0; i < 12; ++i) make_jpeg(in("p" + std::to_string(i) + ".jpg"), 40, 30);
    settings.randomize = true;
    RecordingReporter drawn = run();
    std::vector<std::string> first = placed();
    // Without a seed in the settings, the run picks one and logs it with this prefix.
    auto logged = std::find_if(drawn.lines.begin(), drawn.lines.end(), [](const std::string& l) {
        return l.starts_with("Shuffled with seed ");
    });
    ASSERT_NE(logged, drawn.lines.end());
    // The number after the prefix, read back as the seed, must give the same placing.
    settings.shuffle_seed = std::stoull(logged->substr(std::string("Shuffled with seed ").size()));
    RecordingReporter replayed = run();
    EXPECT_EQ(placed(), first);
    // A seed given is not logged again: it is in the command already.
    EXPECT_FALSE(std::any_of(replayed.lines.begin(), replayed.lines.end(),
                             [](const std::string& l) { return l.starts_with("Shuffled"); }));
    // The next seed up must give a different order of the twelve photographs.
    settings.shuffle_seed = *settings.shuffle_seed + 1;
    run();
    EXPECT_NE(placed(), first);
}

TEST_F(PictureSelection, EachFolderStartsAPageOfItsOwn) {
    namespace fs = std::filesystem;
    // Four folders in all: the top folder, trip, trip/day 2 and zoo, each holding one or two
    // photographs.
    fs::create_directories(in("trip/day 2"));
    fs::create_directories(in("zoo"));
    make_jpeg(in("top.jpg"), 40, 30);
    make_jpeg(in("trip/a.jpg"), 40, 30);
    make_jpeg(in("trip/b.jpg"), 40, 30);
    make_jpeg(in("trip/day 2/c.jpg"), 40, 30);
    make_jpeg(in("zoo/d.jpg"), 40, 30);
    settings.subdirs = true;
    settings.per_folder = true;
    settings.randomize = true;  // shuffled within each folder, the folders kept apart
    RecordingReporter reporter = run();
    // The top folder comes first, then each subfolder in turn; the two in trip are shuffled, so
    // they are sorted before comparing.
    EXPECT_EQ(placed(1), (std::vector<std::string>{"top.jpg"}));
    std::vector<std::string> trip = placed(2);
    std::sort(trip.begin(), trip.end());
    EXPECT_EQ(trip, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(placed(3), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(placed(4), (std::vector<std::string>{"d.jpg"}));
    // Four folders make four pages and no fifth.
    EXPECT_FALSE(std::filesystem::exists(out("mosavo5.jpg")));
    for (const char* folder : {"Folder .", "Folder trip", "Folder trip/day 2", "Folder zoo"})
        EXPECT_TRUE(has_line(reporter, folder)) << folder;
    EXPECT_TRUE(has_line(reporter, "Starting page 4"));

    // Without it, one stream as before.
    settings.per_folder = false;
    settings.randomize = false;
    run();
    // The top folder's photograph comes first, then the subfolders' photographs in folder order.
    EXPECT_EQ(placed(1), (std::vector<std::string>{"top.jpg", "a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
}

// A 4:1 picture, blue with a green stripe down its left tenth.
void make_banner(const std::string& path) {
    // new_from_image turns the 400 × 100 black image into one of the same size filled with the
    // given pixel.
    vips::VImage blue = vips::VImage::black(400, 100, vips::VImage::option()->set("bands", 3))
                            .new_from_image(std::vector<double>{0, 0, 255});
    vips::VImage green = vips::VImage::black(40, 100, vips::VImage::option()->set("bands", 3))
                             .new_from_image(std::vector<double>{0, 255, 0});
    // The 40-pixel green strip goes in at the left edge, a tenth of the 400-pixel width.
    blue.insert(green, 0, 0).cast(VIPS_FORMAT_UCHAR).write_to_file(path.c_str());
}

bool near(const std::uint8_t* pixel, Rgb color) {
    // The bytes are promoted to int, so the differences keep their sign; a tolerance of 40 per
    // channel allows for compression loss.
    return std::abs(pixel[0] - color.red) < 40 && std::abs(pixel[1] - color.green) < 40 &&
           std::abs(pixel[2] - color.blue) < 40;
}

TEST_F(PictureSelection, WholeAndFillKeepProportionsAndNoPictureIsSkippedForThem) {
    make_banner(in("banner.png"));
    init_image_library();
    // A 250 x 187 tile: stretched, the stripe spans the tile's left 25 pixels, top to bottom.
    LoadedPhotograph stretched = load_tile(in("banner.png"), 250, 187.5, true, TileFit::stretch);
    ASSERT_TRUE(stretched.tile);
    EXPECT_TRUE(near(stretched.tile->at(5, 93), {0, 255, 0}));
    // With the fourth argument false, stretching gives no tile at all, while filling still gives
    // one.
    EXPECT_FALSE(load_tile(in("banner.png"), 250, 187.5, false, TileFit::stretch).tile);
    // Filled, the middle of the banner fills the tile: no stripe, no page showing.
    LoadedPhotograph filled = load_tile(in("banner.png"), 250, 187.5, false, TileFit::fill);
    ASSERT_TRUE(filled.tile);
    EXPECT_EQ(filled.tile->width, 250);
    // The 187.5 height comes out as 187 rows.
    EXPECT_EQ(filled.tile->height, 187);
    for (int x : {0, 5, 124, 249})
        for (int y : {0, 93, 186}) {
            EXPECT_TRUE(near(filled.tile->at(x, y), {0, 0, 255})) << x << "," << y;
            // A fourth byte of 255 means the tile is fully opaque, so nothing of the page shows
            // through.
            EXPECT_EQ(filled.tile->at(x, y)[3], 255);
        }

    // Whole, on the page: 250 x 62 in the middle of the tile, the border colour above and below.
    settings.fit = TileFit::whole;
    settings.border_color = "yellow";
    // Scaled whole to 250 wide, the banner is about 62 high, centred near rows 62 to 124 of the
    // 187-row tile, so rows 5 and 55 fall above it and rows 132 and 180 below it.
    make_banner(in("banner.jpg"));
    RecordingReporter reporter = run();
    ASSERT_TRUE(reporter.errors.empty());
    Raster page = read_photograph(out("mosavo1.jpg"));
    const int left = 10, top = 10;  // twice the border
    EXPECT_TRUE(near(page.at(left + 125, top + 93), {0, 0, 255}));
    // The 25-pixel stripe puts left + 3 inside it.
    EXPECT_TRUE(near(page.at(left + 3, top + 93), {0, 255, 0}));
    for (int y : {top + 5, top + 55, top + 132, top + 180})
        EXPECT_TRUE(near(page.at(left + 125, y), {255, 255, 0})) << y;
}

TEST_F(PictureSelection, ColumnsSetTheWidthAndLogIt) {
    for (int i = 0; i < 8; ++i) make_jpeg(in("p" + std::to_string(i) + ".jpg"), 40, 30);
    // Eight photographs with seven to a row, so the eighth has to start a second row.
    settings.columns = 7;
    RecordingReporter reporter = run();
    EXPECT_TRUE(has_line(reporter, "Picture width 460 pixels puts 7 photographs in each row."));
    std::string map = read_file(out("mosavo1.txt"));
    // The first row's text is everything before the second row's header; each ".jpg" in it counts
    // one tile.
    std::string first_row = map.substr(0, map.find("Row 2:"));
    int tiles = 0;
    for (std::size_t at = 0; (at = first_row.find(".jpg", at)) != std::string::npos; at += 4)
        ++tiles;
    EXPECT_EQ(tiles, 7);

    settings.columns = 2000;
    // No width gives 2000 columns on the default canvas, so the run fails with this error.
    RecordingReporter refused = run();
    ASSERT_FALSE(refused.errors.empty());
    EXPECT_EQ(refused.errors.front(),
              "Invalid number of columns: no picture width puts 2000 photographs in each row "
              "of a page 3300 pixels wide with a border of 5 pixels...");
}

// Pure red in sRGB, stored as Display P3 numbers with the P3 profile embedded.
void make_p3_red(const std::string& path, bool sixteen_bits = false) {
    vips::VImage red =
        vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3))
            .new_from_image(std::vector<double>{255, 0, 0})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // embedded false keeps any embedded profile out of the conversion, so the sRGB numbers are
    // converted to P3 as given and the result carries the P3 profile.
    vips::VImage p3 = red.icc_transform(
        "p3", vips::VImage::option()->set("input_profile", "srgb")->set("embedded", false));
    if (sixteen_bits)
        p3 = (p3.cast(VIPS_FORMAT_USHORT) * 257)
                 .cast(VIPS_FORMAT_USHORT)
                 .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    p3.write_to_file(path.c_str());
}

TEST_F(PictureSelection, APhotographWithItsOwnColourProfileLandsInSrgb) {
    init_image_library();
    struct Case {
        const char* name;
        bool sixteen_bits;
    };
    for (const Case& c : {Case{"p3.jpg", false}, Case{"p3.png", false}, Case{"p3.tif", false},
                          Case{"p3-16.tif", true}}) {
        make_p3_red(in(c.name), c.sixteen_bits);
        // The file must hold an embedded profile, or a correct pixel would prove nothing about the
        // conversion.
        ASSERT_TRUE(vips_image_get_typeof(
            vips::VImage::new_from_file(in(c.name).c_str()).get_image(), VIPS_META_ICC_NAME))
            << c.name;
        // The tile is the photograph's own 64 × 48 size, so (32, 24) is its middle.
        LoadedPhotograph picture = load_tile(in(c.name), 64, 48, true);
        ASSERT_TRUE(picture.tile) << c.name;
        const std::uint8_t* pixel = picture.tile->at(32, 24);
        // Uncorrected, the P3 numbers would read about (234, 51, 35).
        EXPECT_GE(pixel[0], 250) << c.name;
        EXPECT_LE(pixel[1], 8) << c.name;
        EXPECT_LE(pixel[2], 8) << c.name;
    }
}

}  // namespace
}  // namespace mosavo
