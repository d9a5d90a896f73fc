/*
 * Tests how caption fonts are found, loaded and given up on. find_caption_fonts gives the
 * installed bold and regular faces, find_caption_fonts_in picks them only from the listed folders,
 * and CaptionPainter falls back to the remaining face or fails with a font error when none loads.
 * The fixture makes a scratch folder per process and per test holding a directory and a text file
 * whose names end in .ttf, so tests can hand over paths that exist but are not fonts. drawn_with
 * draws one fixed name on a white tile 250 wide so that two font choices can be compared pixel for
 * pixel.
 */
#include "text/caption.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/run_error.h"
#include "text/caption_detail.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;

const char kPath[] = "DSC_123.JPG";

double cell_height(long long width) {
    return static_cast<double>(width) / 1.33333333333333;
}

// Every channel starts at 255, an opaque white tile; its 187 rows are cell_height(250) truncated.
Raster drawn_with(const CaptionFonts& fonts) {
    Raster tile(250, 187, 4);
    std::fill(tile.pixels.begin(), tile.pixels.end(), 255);
    CaptionPainter(fonts).draw(tile, kPath, 250, cell_height(250));
    return tile;
}

// The installed file of a face, as fontconfig names it.
std::string installed_file(const char* name) {
    // Parses a fontconfig name such as "Liberation Sans:italic", applies the configuration's and
    // the default substitutions, then asks for the closest installed face, which need not be the
    // one named.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    FcChar8* path = nullptr;
    // An empty string comes back when nothing matched or the match has no file.
    if (font != nullptr && FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    // The match is destroyed only after its file name was copied into file, since path points into
    // it.
    if (font != nullptr) FcPatternDestroy(font);
    return file;
}

class CaptionFont : public ::testing::Test {
protected:
    void SetUp() override {
        fonts_ = find_caption_fonts();
        ASSERT_FALSE(fonts_.bold.empty()) << "scripts/install-deps installs Liberation Sans";
        ASSERT_FALSE(fonts_.regular.empty());
        // The process id and test name keep parallel test processes and successive tests apart;
        // remove_all clears anything left under the same name before the fakes are made.
        folder_ = fs::path(::testing::TempDir()) /
                  ("mosavo_caption_font_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "a_directory.ttf");
        std::ofstream(folder_ / "not_a_font.ttf") << "just some text\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string in_folder(const char* name) const { return (folder_ / name).string(); }

    CaptionFonts fonts_;
    fs::path folder_;
};

TEST_F(CaptionFont, InstalledFacesAreBoldAndRegular) {
    EXPECT_NE(fonts_.bold, fonts_.regular);
    EXPECT_TRUE(fs::is_regular_file(fonts_.bold));
    EXPECT_TRUE(fs::is_regular_file(fonts_.regular));
    // Bold strokes cover more of the tile than regular ones.
    auto red_pixels = [](const Raster& tile) {
        long count = 0;
        // Counts pixels whose green fell below 128, those the red caption covered on white by at
        // least about half.
        for (std::size_t i = 0; i < tile.pixels.size(); i += 4) count += tile.pixels[i + 1] < 128;
        return count;
    };
    // Only the first slot is filled in each call, and the bold face must cover more than 110% of
    // what the regular face covers.
    EXPECT_GT(red_pixels(drawn_with({fonts_.bold, ""})),
              red_pixels(drawn_with({fonts_.regular, ""})) * 11 / 10);
}

TEST_F(CaptionFont, OnlyArialOrItsMetricTwinsAreTaken) {
    const std::string sans_italic = installed_file("Liberation Sans:italic");
    const std::string serif_bold = installed_file("Liberation Serif:bold");
    const std::string serif = installed_file("Liberation Serif");
    ASSERT_FALSE(sans_italic.empty() || serif_bold.empty() || serif.empty());

    struct Case {
        std::vector<std::string> files;
        bool bold_found;
        bool regular_found;
    };
    // Each set is copied into its own folder; the bold result must be the fixture's bold file only
    // where that file was copied, the regular result likewise, and italic sans and serif faces are
    // never taken.
    const Case cases[] = {
        {{fonts_.bold, fonts_.regular, sans_italic, serif_bold, serif}, true, true},
        {{serif_bold, serif}, false, false},
        {{fonts_.regular, sans_italic, serif_bold}, false, true},
        {{fonts_.bold, serif}, true, false},
        {{}, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path dir = folder_ / ("set" + std::to_string(n++));
        fs::create_directories(dir);
        for (const std::string& file : c.files) {
            // The file name is kept, so the expected path is the folder plus the original file
            // name.
            fs::copy_file(file, dir / fs::path(file).filename());
        }
        const CaptionFonts found = find_caption_fonts_in({dir.string()});
        SCOPED_TRACE(dir.string());
        EXPECT_EQ(found.bold,
                  c.bold_found ? (dir / fs::path(fonts_.bold).filename()).string() : "");
        EXPECT_EQ(found.regular,
                  c.regular_found ? (dir / fs::path(fonts_.regular).filename()).string() : "");
    }
}

TEST_F(CaptionFont, MissingBoldFallsBackToRegular) {
    const Raster regular = drawn_with({fonts_.regular, ""});
    const Raster bold = drawn_with({fonts_.bold, ""});
    ASSERT_NE(regular.pixels, bold.pixels);
    for (const std::string& missing : {std::string(), in_folder("absent.ttf"),
                                       in_folder("not_a_font.ttf"), in_folder("a_directory.ttf")}) {
        // For each unusable path (empty, absent, a text file, a directory) the pair must draw
        // exactly like the good face alone, whichever slot holds the bad path.
        EXPECT_EQ(drawn_with({missing, fonts_.regular}).pixels, regular.pixels) << missing;
        EXPECT_EQ(drawn_with({fonts_.bold, missing}).pixels, bold.pixels) << missing;
    }
}

TEST_F(CaptionFont, NoLoadableFontFailsEveryCaption) {
    struct Case {
        CaptionFonts fonts;
        std::string mention;
    };
    const Case cases[] = {
        {{"", ""}, "No caption font"},
        {{in_folder("absent_bold.ttf"), in_folder("absent.ttf")}, in_folder("absent.ttf")},
        {{in_folder("a_directory.ttf"), in_folder("not_a_font.ttf")}, in_folder("not_a_font.ttf")},
        {{in_folder("not_a_font.ttf"), ""}, in_folder("not_a_font.ttf")},
    };
    // Each painter is asked twice, and the second call must fail the same way as the first.
    for (const Case& c : cases) {
        CaptionPainter painter(c.fonts);
        for (int picture = 0; picture < 2; ++picture) {
            Raster tile(250, 187, 4);
            try {
                painter.draw(tile, kPath, 250, cell_height(250));
                ADD_FAILURE() << c.mention << " drew a caption";
            } catch (const RunError& error) {
                EXPECT_EQ(error.kind(), FailureKind::font);
                EXPECT_NE(std::string(error.what()).find(c.mention), std::string::npos)
                    << error.what();
            }
            // After a failure the tile must still hold only zero bytes, so nothing is written
            // before the error.
            EXPECT_TRUE(std::all_of(tile.pixels.begin(), tile.pixels.end(),
                                    [](std::uint8_t v) { return v == 0; }));
        }
        Raster tile(250, 187, 4);
        // The free function draw_caption, given the same fonts, must throw as well.
        EXPECT_THROW(draw_caption(tile, kPath, 250, cell_height(250), c.fonts), RunError);
    }
}

}  // namespace
}  // namespace mosavo
