/*
 * These tests drive the progress window through whole runs started from the main window's Start
 * button, pumping events until the window goes and answering its Done box. The fixture's gate
 * holds the run's worker at its two-second pause, so a test can cancel, close or restart in the
 * middle of a run. Weak references show when a window has been destroyed. Separate tests cover the
 * free helpers picture_area_size and progress_text, and the reporter's message on standard output
 * when a page cannot be opened.
 */
#include "ui/progress_window.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "progress_window_fixture.h"
#include "ui/progress_reporter.h"

namespace mosavo {
namespace {

using testing::Click;
using testing::ExpectMessageBox;
using testing::Gate;
using testing::ProgressWindowTest;
using testing::PumpUntil;
using testing::SeenMessageBox;
using testing::WhileBoxIsUp;

TEST_F(ProgressWindowTest, ARunFromStartToTheDoneBox) {
    MainWindow* window = OpenReady();
    ProgressWindow* child = Start(window);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTitle(), "Building Mosavos...");
    EXPECT_EQ(child->GetStatusBar()->GetFieldsCount(), 2);
    // This is the size picture_area_size gives for a width of 250: 250 * 3 / 4 = 187.5, kept as
    // 187.
    EXPECT_EQ(child->thumbnail->GetSize(), wxSize(250, 187));
    EXPECT_FALSE(child->showpics->GetValue());
    EXPECT_TRUE(child->showdir->GetValue());
    // The weak reference becomes null once the frame is destroyed, which is how the PumpUntil
    // calls below notice that the window has closed.
    wxWeakRef<wxFrame> alive = child;

    SeenMessageBox box;
    std::string log_when_done;
    std::pair<int, int> gauge_when_done;
    std::string left_when_done;
    // The box's action runs while the run's window still exists, so the log, gauge and count are
    // read at the moment Done shows. After the box is answered, child is gone.
    wxTEST_DIALOG(PumpUntil([&] { return !alive; }), WhileBoxIsUp([&] {
                      log_when_done = child->message->GetValue().utf8_string();
                      gauge_when_done = {child->gauge->GetValue(), child->gauge->GetRange()};
                      left_when_done = child->time_left->GetLabel().utf8_string();
                  }));
    ASSERT_FALSE(alive) << "the window closes once the box is dismissed";

    // The zero times follow from the fixture's clock, which always returns 100.0, so no time
    // passes during the run.
    const std::string done =
        "Done! Created 1 pages from 3 images in 0 seconds, averaging 0.0 seconds per picture.   ";
    // Newest first, every line behind its time; the last lines are in before the box shows.
    EXPECT_EQ(log_when_done.substr(12, done.size() + 2), done + " \n");
    // Three files are listed, including c.jpg, which fails to decode, so the gauge's range is 3
    // and it ends full.
    EXPECT_EQ(gauge_when_done, (std::pair{3, 3})) << "the gauge counts every listed photograph";
    EXPECT_EQ(left_when_done, "3 of 3");
    // Each picture gets a Processing line with its place in the list, and the file that is not a
    // picture gets a decode Debug info line.
    EXPECT_NE(log_when_done.find("Processing a.jpg (1 of 3) \n"), std::string::npos);
    EXPECT_NE(log_when_done.find("Debug info: decode, cannot identify image file \n"),
              std::string::npos);
    // Once the box is answered, the main window is back to idle: the Start label is restored and
    // the status text is cleared.
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), "");
    // showdir was ticked at the start, so the output folder is opened once after the run.
    EXPECT_EQ(opened_folders, std::vector<std::string>{out()});
    EXPECT_TRUE(std::filesystem::exists(out() + "/mosavo1.jpg"));
    // The text index names each row and then its pictures, with lines ending in CRLF and no line
    // ending after the last one.
    EXPECT_EQ(testing::read_file(out() + "/mosavo1.txt"),
              "Row 1:\r\n" + pictures() + "/a.jpg\r\n" + pictures() + "/b.jpg");
}

TEST_F(ProgressWindowTest, TheDoneBoxShowsTheExactMessage) {
    MainWindow* window = OpenReady();
    ProgressWindow* child = Start(window);
    wxWeakRef<wxFrame> alive = child;
    SeenMessageBox box;
    // ExpectMessageBox records the box's parent, caption, message and icon into box while
    // answering it.
    wxTEST_DIALOG(PumpUntil([&] { return !alive; }), ExpectMessageBox(box));
    // Centred on the run's window rather than wherever the desktop puts it.
    EXPECT_EQ(box.parent, child);
    EXPECT_EQ(box.caption, "Done!");
    // The three trailing spaces are part of the expected text.
    EXPECT_EQ(box.message,
              "Done! Created 1 pages from 3 images in 0 seconds, averaging 0.0 seconds per "
              "picture.   ");
    EXPECT_EQ(box.icon, wxICON_INFORMATION);
}

// Each case uses a fresh main window and ends its run one way. Only cancelling from the main
// window leaves the stored checkbox values untouched.
TEST_F(ProgressWindowTest, EachWayOfEndingStoresTheBoxesOrNot) {
    enum class Way { done_box, cancel_button, close_box, main_cancel };
    struct Case {
        Way way;
        bool stores;
    };
    const Case cases[] = {{Way::done_box, true},
                          {Way::cancel_button, true},
                          {Way::close_box, true},
                          {Way::main_cancel, false}};
    for (const Case& c : cases) {
        MainWindow* window = OpenReady();
        // The stored values are the opposite of what the user sets during the run, so config shows
        // afterwards whether they were stored.
        window->config.set(key::showpics, false);
        window->config.set(key::showdir, true);
        // For every way but the Done box, the run must be caught in the middle. The gate is shut
        // before Start, so the worker blocks at its two-second pause.
        if (c.way != Way::done_box) gate->close();
        ProgressWindow* child = Start(window);
        wxWeakRef<wxFrame> alive = child;
        // The user changes both boxes during the run.
        child->showpics->SetValue(true);
        child->showdir->SetValue(false);
        if (c.way == Way::done_box) {
            SeenMessageBox box;
            wxTEST_DIALOG(PumpUntil([&] { return !alive; }), ExpectMessageBox(box));
        } else {
            // The test waits until the worker is really blocked, so that the ending happens while
            // the run is still in progress.
            ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
            if (c.way == Way::cancel_button) Click(child->cancel);
            if (c.way == Way::close_box) child->Close();
            if (c.way == Way::main_cancel) Click(window->form().startbutton);
            // The worker is let go only after the ending, so it resumes into a run that has
            // already ended. The check further down shows that it wrote no page.
            gate->release();
            // Both conditions are needed: the window must be destroyed and no runner thread may be
            // left.
            ASSERT_TRUE(PumpUntil([&] { return !alive && runner::running() == 0; }));
            // Pumping a little longer gives a stray Done box the chance to appear.
            // UnexpectedDialogs at the end counts any that did.
            testing::Pump(50);  // a Done box now would be an unexpected dialog
        }
        EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
        EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), "");
        EXPECT_EQ(window->config.flag(key::showpics), c.stores) << int(c.way);
        EXPECT_EQ(window->config.flag(key::showdir), !c.stores) << int(c.way);
        // The user unticked showdir in every case, so no folder is opened, even for the run that
        // completed.
        EXPECT_TRUE(opened_folders.empty()) << "showdir was unticked";
        if (c.way != Way::done_box) {
            EXPECT_FALSE(std::filesystem::exists(out() + "/mosavo1.jpg")) << int(c.way);
        }
        // The output is cleared so that the next case does not see this case's page.
        std::filesystem::remove_all(out());
        window->Close();
    }
    EXPECT_EQ(testing::UnexpectedDialogs(), 0);
}

TEST_F(ProgressWindowTest, ClosingTheWindowWhileTheDoneBoxIsUp) {
    MainWindow* window = OpenReady();
    window->config.set(key::showpics, false);
    ProgressWindow* child = Start(window);
    wxWeakRef<wxFrame> alive = child;
    child->showpics->SetValue(true);
    // box_parent starts as the child, so a null afterwards proves that the box's parent was
    // cleared.
    wxWindow* box_parent = child;
    // The window goes while the box is up, and is deleted soon after: the box lets go of it.
    wxTEST_DIALOG(PumpUntil([&] { return !alive; }),
                  WhileBoxIsUp([&] { Click(window->form().startbutton); }, &box_parent));
    EXPECT_EQ(box_parent, nullptr);
    EXPECT_TRUE(opened_folders.empty()) << "nothing is opened after the window has gone";
    // The user ticked showpics, yet config keeps false, because the window went away before
    // anything was stored.
    EXPECT_FALSE(window->config.flag(key::showpics)) << "nothing is stored either";
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
}

// A run stuck at the gate is cancelled and another is started at once. The old worker must not
// write into the new window.
TEST_F(ProgressWindowTest, StartRightAfterCancelKeepsTheOldRunOut) {
    MainWindow* window = OpenReady();
    gate->close();
    wxWeakRef<wxFrame> first = Start(window);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    Click(window->form().startbutton);  // Cancel
    // The gate is still shut, so the second run also blocks at its two-second pause until the gate
    // is released below.
    ProgressWindow* second = Start(window);
    ASSERT_NE(second, nullptr);
    wxWeakRef<wxFrame> alive = second;
    SeenMessageBox box;
    std::string log_when_done, page_status;
    wxTEST_DIALOG(
        {
            gate->release();
            PumpUntil([&] { return !alive; });
        },
        WhileBoxIsUp([&] {
            log_when_done = second->message->GetValue().utf8_string();
            page_status = second->GetStatusBar()->GetStatusText(1).utf8_string();
        }));
    // Both workers, the cancelled one and the finished one, must have ended.
    EXPECT_TRUE(PumpUntil([] { return runner::running() == 0; }));
    // The first run's window was destroyed by the cancel.
    EXPECT_FALSE(first);
    // One run's lines only: the old run ended at its next report, without a word.
    std::size_t building = 0;
    // This loop counts every occurrence by searching again from one character past each match.
    for (std::size_t at = 0;
         (at = log_when_done.find("Building list of pictures", at)) != std::string::npos; ++at)
        ++building;
    EXPECT_EQ(building, 1u) << log_when_done;
    // Status field 1 holds the page being built.
    EXPECT_EQ(page_status, "Starting page 1");
}

// Twelve extra tiles are added and only the last one is red, so the colour shown at the end tells
// whether the newest tile won.
TEST_F(ProgressWindowTest, TheRunNeverWaitsForThePictureAreaWhichShowsTheNewestTile) {
    // Blue tiles, and a red one last.
    for (int i = 0; i < 12; ++i)
        testing::make_jpeg(pictures() + "/more" + std::to_string(10 + i) + ".jpg", 400, 300,
                           i == 11 ? Rgb{255, 0, 0} : Rgb{0, 0, 255});
    MainWindow* window = OpenReady();
    ProgressWindow* child = Start(window);
    wxWeakRef<wxFrame> alive = child;
    // The GUI thread does nothing meanwhile, and the run goes to its end all the same.
    for (int i = 0; i < 10000 && runner::running() > 0; ++i) wxMilliSleep(1);
    ASSERT_EQ(runner::running(), 0);
    EXPECT_TRUE(std::filesystem::exists(out() + "/mosavo1.jpg"));
    // The tiles it could not show in time gave way to the newest one.
    wxImage shown;
    wxTEST_DIALOG(PumpUntil([&] { return !alive; }),
                  WhileBoxIsUp([&] { shown = child->thumbnail->GetBitmap().ConvertToImage(); }));
    ASSERT_TRUE(shown.IsOk());
    // (125, 93) is the centre of the 250 x 187 area, so red there means the last tile is the one
    // shown.
    EXPECT_GT(shown.GetRed(125, 93), 200);
    EXPECT_LT(shown.GetBlue(125, 93), 60);
}

// Every tile is a page of its own here, so several pages could open. Unticking showpics during the
// first opening must stop the rest.
TEST_F(ProgressWindowTest, PagesOpenOnlyWhileTheBoxIsTicked) {
    MainWindow* window = OpenReady();
    window->form().width->ChangeValue("1700");  // every tile fills a page of its own
    window->form().thickness->ChangeValue("0");
    window->config.set(key::showpics, true);
    testing::make_jpeg(pictures() + "/d.jpg", 400, 300);
    auto opens = std::make_shared<Gate>();
    auto opened = std::make_shared<std::vector<std::string>>();
    // The open_file hook blocks at this gate, which holds the run inside the first page's opening.
    opens->close();
    window->run_environment.open_file = [opens, opened](const std::string& page) {
        opened->push_back(page);
        opens->pass();
        return std::string();
    };
    ProgressWindow* child = Start(window);
    wxWeakRef<wxFrame> alive = child;
    ASSERT_TRUE(child->showpics->GetValue());
    ASSERT_TRUE(PumpUntil([&] { return opens->someone_waiting(); }));
    // The user unticks the box while the first page is being opened.
    child->showpics->SetValue(false);
    // SetValue sends no checkbox event, so the click is delivered by hand to reach the window's
    // handler.
    wxCommandEvent click(wxEVT_CHECKBOX, child->showpics->GetId());
    click.SetEventObject(child->showpics);
    child->showpics->ProcessWindowEvent(click);
    SeenMessageBox box;
    wxTEST_DIALOG(
        {
            opens->release();
            PumpUntil([&] { return !alive; });
        },
        ExpectMessageBox(box));
    // All four pages are still made; only opening them stopped.
    EXPECT_EQ(box.message.substr(0, 26), "Done! Created 4 pages from");
    EXPECT_EQ(*opened, std::vector<std::string>{out() + "/mosavo1.jpg"});
}

TEST(ProgressReporter, APageThatCannotBeOpenedIsToldOnStandardOutput) {
    // The reporter has no window behind it, so the message can only go to standard output.
    auto reporter = std::make_shared<ProgressReporter>(nullptr);
    ::testing::internal::CaptureStdout();
    reporter->page_not_opened("no viewer here");
    reporter->page_not_opened("");
    // The fixed line is printed each time, and the reason follows only when it is not empty.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "whoops, couldn't launch file\nno viewer here\nwhoops, couldn't launch file\n");
}

TEST_F(ProgressWindowTest, PictureAreaShowsTheWholeTileLetterboxedInTheBorderColour) {
    struct Case {
        std::int64_t width;
        wxSize area;
    };
    // Widths of 1 or less give 1 x 1, and widths above 400 are held at 400 x 300.
    const Case cases[] = {{250, {250, 187}}, {400, {400, 300}}, {1000, {400, 300}},
                          {1, {1, 1}},       {0, {1, 1}},       {-5, {1, 1}}};
    for (const Case& c : cases) EXPECT_EQ(picture_area_size(c.width), c.area) << c.width;

    MainWindow* window = OpenReady();
    window->form().width->ChangeValue("1000");
    window->form().color->ChangeValue("blue");
    gate->close();
    ProgressWindow* child = Start(window);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    ASSERT_EQ(child->thumbnail->GetSize(), wxSize(400, 300));
    // A wide tile: green above a white caption band along its bottom edge.
    Raster tile(1000, 500, 4);
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) {
            std::uint8_t* pixel = tile.at(x, y);
            const bool band = y >= 400;
            pixel[0] = band ? 255 : 0;
            pixel[1] = 255;
            pixel[2] = band ? 255 : 0;
            pixel[3] = 255;
        }
    EXPECT_EQ(child->show_tile(tile), "");
    const wxImage shown = child->thumbnail->GetBitmap().ConvertToImage();
    ASSERT_EQ(shown.GetSize(), wxSize(400, 300));
    // Each channel may be within 40 of its target, which allows for blur from scaling and
    // compression.
    auto near = [&](int x, int y, int red, int green, int blue) {
        return std::abs(shown.GetRed(x, y) - red) < 40 &&
               std::abs(shown.GetGreen(x, y) - green) < 40 &&
               std::abs(shown.GetBlue(x, y) - blue) < 40;
    };
    // 400 x 200 in the middle: border colour above and below, the band whole at its foot.
    EXPECT_TRUE(near(200, 20, 0, 0, 255)) << "border colour above";
    EXPECT_TRUE(near(200, 280, 0, 0, 255)) << "border colour below";
    // The tile scales by 0.4 to 400 x 200, centred at y 50 to 250, so y 100 is green and the
    // band's rows 400 to 500 land at y 210 to 250.
    EXPECT_TRUE(near(200, 100, 0, 255, 0)) << "the photograph";
    EXPECT_TRUE(near(200, 240, 255, 255, 255)) << "the caption band";
    // At x = 395 the band is still white, so the tile was not cropped at its right edge.
    EXPECT_TRUE(near(395, 240, 255, 255, 255)) << "the band's right end";
    // The worker is let go and the run is cancelled, so no Done box comes up after the test.
    gate->release();
    Click(window->form().startbutton);
}

// What show_tile displays must match, byte for byte, what a JPEG encode and decode of the same
// tile produces.
TEST_F(ProgressWindowTest, PictureAreaShowsTheTileAsItComesBackFromAJpeg) {
    MainWindow* window = OpenReady();
    gate->close();
    ProgressWindow* child = Start(window);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    // A tile with detail that a JPEG at the default quality cannot keep exactly.
    Raster tile(250, 187, 4);
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) {
            std::uint8_t* pixel = tile.at(x, y);
            // The channels follow different per-pixel gradients, and the XOR adds fine detail that
            // JPEG cannot keep.
            pixel[0] = static_cast<std::uint8_t>(x * 7 + y);
            pixel[1] = static_cast<std::uint8_t>((x ^ y) * 5);
            pixel[2] = static_cast<std::uint8_t>(y * 3);
            pixel[3] = 255;
        }
    EXPECT_EQ(child->show_tile(tile), "");
    const wxImage shown = child->thumbnail->GetBitmap().ConvertToImage();
    const std::string jpeg = testing::jpeg_of(tile);
    wxMemoryInputStream stream(jpeg.data(), jpeg.size());
    const wxImage expected(stream, wxBITMAP_TYPE_JPEG);
    ASSERT_EQ(shown.GetSize(), expected.GetSize());
    // Only RGB is compared, at 3 bytes per pixel: 250 * 187 * 3 = 140250 bytes.
    EXPECT_EQ(std::memcmp(shown.GetData(), expected.GetData(), 250 * 187 * 3), 0);
    gate->release();
    Click(window->form().startbutton);
}

// Without an estimate only the count is shown. 29 s reads as less than a minute, 250 s rounds to 4
// min, and 5399 s to 90 min, still in minutes. 12000 s becomes 3 h 20 min, and a finished count
// shows no time.
TEST(ProgressText, CountThenTimeLeft) {
    struct Case {
        int done, total;
        std::optional<double> seconds_left;
        const char* text;
    };
    const Case cases[] = {
        {0, 300, std::nullopt, "0 of 300"},
        {1, 300, std::nullopt, "1 of 300"},
        {12, 300, 29.0, "12 of 300, less than a minute left"},
        {12, 300, 250.0, "12 of 300, about 4 min left"},
        {12, 3000, 5399.0, "12 of 3000, about 90 min left"},
        {12, 3000, 3.0 * 3600 + 20 * 60, "12 of 3000, about 3 h 20 min left"},
        {300, 300, 0.0, "300 of 300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress_text(c.done, c.total, c.seconds_left), c.text) << c.done;
}

}  // namespace
}  // namespace mosavo
