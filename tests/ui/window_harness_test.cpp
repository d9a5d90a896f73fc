/*
 * Shows a bare frame, pumps events by hand, then checks that destroying it empties the list of
 * top-level windows.
 */
#include <wx/frame.h>

#include "ui_test_support.h"

namespace mosavo {
namespace {

TEST(WindowTests, AFrameShowsAndGoesAway) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "probe");
    frame->Show();
    testing::Pump(20);
    EXPECT_TRUE(frame->IsShown());
    frame->Destroy();
    // Destroy only schedules deletion, so the frame leaves wxTopLevelWindows after events and idle
    // handlers are pumped.
    EXPECT_TRUE(testing::PumpUntil([] { return wxTopLevelWindows.empty(); }));
}

}  // namespace
}  // namespace mosavo
