// The picture of the first sheet as a person sees it: it grows with the dialog, centres the
// header as the sheet prints it, names a missing input folder, and the width the columns choose
// shows under it and in the form.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "progress_window_fixture.h"
#include "run/run_plan.h"
#include "settings/sheet_options.h"
#include "ui/sheet_options_dialog.h"
#include "ui/sheet_preview_panel.h"

namespace mosavo {
namespace {

using testing::Click;
using testing::MainWindowTest;
using testing::ProgressWindowTest;
using testing::Pump;
using testing::PumpUntil;

int shots = 0;
// What the picture shows, kept as a PNG in $MOSAVO_KEEP_SHOTS when that is set.
wxImage Shot(SheetPreviewPanel& preview) {
    const wxBitmap bitmap = preview.picture();
    if (const char* keep = std::getenv("MOSAVO_KEEP_SHOTS"))
        bitmap.SaveFile(wxString(keep) + "/" + std::to_string(++shots) + ".png", wxBITMAP_TYPE_PNG);
    return bitmap.ConvertToImage();
}

bool IsGrey(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == 192 && image.GetGreen(x, y) == 192 && image.GetBlue(x, y) == 192;
}

int GreyPixels(const wxImage& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) count += IsGrey(image, x, y);
    return count;
}

RunSettings Settings(const std::string& input) {
    RunSettings run;
    run.input_directory = input;
    return run;
}

TEST_F(MainWindowTest, ThePictureGrowsWithTheDialog) {
    SheetOptionsDialog dialog(Open(), Settings(pictures()), CaptionFonts{});
    dialog.Show();
    Pump();
    const wxSize before = dialog.preview().GetSize();
    dialog.SetSize(dialog.GetSize() + wxSize(300, 200));
    Pump();
    EXPECT_GE(dialog.preview().GetSize().x, before.x + 100);
    EXPECT_GE(dialog.preview().GetSize().y, before.y + 150);
}

TEST_F(MainWindowTest, TheHeaderIsCentredAsItPrints) {
    RunSettings run = Settings(pictures());  // an empty folder: grey tiles under the header
    run.border_color = "blue";
    run.header = "Summer";
    SheetOptionsDialog dialog(Open(), run, CaptionFonts{});
    dialog.Show();
    dialog.SetSize(dialog.GetSize() + wxSize(400, 400));
    Pump();
    const wxImage image = Shot(dialog.preview());
    // The header band: the blue rows of the sheet above the first grey tile.
    int top = -1, tiles = -1, left = image.GetWidth(), right = -1;
    for (int y = 0; y < image.GetHeight() && tiles < 0; ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (IsGrey(image, x, y)) tiles = y;
            if (image.GetBlue(x, y) == 255 && image.GetRed(x, y) == 0) {
                if (top < 0) top = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GE(top, 0);
    ASSERT_GT(tiles, top + 4);
    // The letters are light on blue.
    int ink_left = image.GetWidth(), ink_right = -1;
    for (int y = top; y < tiles; ++y)
        for (int x = left; x <= right; ++x)
            if (image.GetRed(x, y) > 128) {
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x);
            }
    ASSERT_GE(ink_right, ink_left) << "no letters in the header";
    // Within the few pixels that the letters' own spacing makes; on the left it would be off by
    // half the band.
    EXPECT_NEAR((ink_left + ink_right) / 2.0, (left + right) / 2.0, (right - left) / 40.0);
}

TEST_F(MainWindowTest, AMissingInputFolderIsNamedInPlaceOfGreyBoxes) {
    const std::string missing = home / "missing";
    struct Case {
        std::string input;
        std::string note;
    };
    for (const Case& c : {Case{missing, "The input folder \"" + missing + "\" does not exist."},
                          Case{"", "No input folder is chosen."}, Case{pictures(), ""}}) {
        SCOPED_TRACE(c.input);
        SheetOptionsDialog dialog(Open(), Settings(c.input), CaptionFonts{});
        dialog.Show();
        Pump();
        EXPECT_EQ(dialog.preview().folder_note(), c.note);
        // An empty folder that is there keeps its boxes: photographs may still come.
        if (c.note.empty())
            EXPECT_GT(GreyPixels(Shot(dialog.preview())), 100);
        else  // a few edge pixels of the letters may happen to be that grey
            EXPECT_LT(GreyPixels(Shot(dialog.preview())), 20);
    }
}

TEST_F(MainWindowTest, JustifiedRowsShowThePhotographsInTheirOwnShapes) {
    testing::make_jpeg(pictures() + "/a.jpg", 300, 200);
    testing::make_jpeg(pictures() + "/b.jpg", 200, 300);
    testing::make_jpeg(pictures() + "/c.jpg", 800, 200);
    RunSettings run = Settings(pictures());
    run.layout = SheetLayout::justified;
    SheetOptionsDialog dialog(Open(), run, CaptionFonts{});
    dialog.Show();
    SheetPreviewPanel& preview = dialog.preview();
    ASSERT_TRUE(PumpUntil([&] { return preview.tiles_shown() == 3; }));
    // One short last row at the start height: each box has its photograph's shape.
    const std::vector<PlanBox>& tiles = preview.plan().tiles;
    ASSERT_EQ(tiles.size(), 3u);
    const double shapes[] = {1.5, 2.0 / 3, 4};
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        EXPECT_NEAR(tiles[n].width / tiles[n].height, shapes[n], 0.02) << n;
        EXPECT_EQ(tiles[n].top, tiles[0].top);
    }
}

TEST_F(ProgressWindowTest, TheWidthTheColumnsChooseShowsUnderThePictureAndInTheForm) {
    RunSettings run = Settings(pictures());
    run.columns = 4;
    const std::int64_t chosen = plan_run(run).plan->tile_width;
    ASSERT_NE(chosen, run.tile_width);
    SheetOptionsDialog dialog(Open(), run, CaptionFonts{});
    dialog.Show();
    EXPECT_TRUE(dialog.columns_width().IsShown());
    EXPECT_EQ(dialog.columns_width().GetLabel(),
              "Picture width for 4 columns: " + std::to_string(chosen));
    EXPECT_EQ(dialog.preview().plan().tile_width, chosen);
    run.columns = 0;
    dialog.show_options(run);
    EXPECT_FALSE(dialog.columns_width().IsShown());

    // A run with columns takes their width, and the form's field then shows it too.
    MainWindow* window = OpenReady();
    run.columns = 4;
    store_sheet_options(window->config, run);
    window->form().width->ChangeValue("250");
    ASSERT_NE(Start(window), nullptr);
    EXPECT_EQ(window->form().width->GetValue(), std::to_string(chosen));
    EXPECT_EQ(*window->config.find(key::tile_width), SettingValue(chosen));
    Click(window->form().startbutton);
}

}  // namespace
}  // namespace mosavo
