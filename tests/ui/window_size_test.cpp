// The windows' sizes: each fits its contents and the screen. The tests named ...AtAnyScale run
// again with twice the scale and with a larger font, those named ...AtLargerFonts with the
// larger font (tests/ui/CMakeLists.txt).

#include <gtk/gtk.h>

#include <vector>

#include <wx/display.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "progress_window_fixture.h"
#include "ui/sheet_options_dialog.h"
#include "ui/sheet_preview_panel.h"

namespace mosavo {
namespace {

using testing::Click;
using testing::MainWindowTest;
using testing::ProgressWindowTest;
using testing::Pump;
using testing::PumpUntil;

wxRect ScreenArea(wxWindow* window) {
    int display = wxDisplay::GetFromWindow(window);
    return wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
}

// Every control lies inside its panel, and none covers another.
void ExpectNothingCutOrCovered(wxWindow* panel) {
    const wxRect area(panel->GetClientSize());
    std::vector<wxWindow*> shown;
    for (wxWindow* control : panel->GetChildren()) {
        if (!control->IsShown() || control->GetSize().x == 0) continue;
        EXPECT_TRUE(area.Contains(control->GetRect()))
            << control->GetClassInfo()->GetClassName() << " at " << control->GetRect().y;
        for (wxWindow* other : shown)
            EXPECT_FALSE(control->GetRect().Intersects(other->GetRect()))
                << control->GetClassInfo()->GetClassName() << " covers "
                << other->GetClassInfo()->GetClassName();
        shown.push_back(control);
    }
}

TEST_F(MainWindowTest, FormFitsAtAnyScale) {
    MainWindow* window = Open();
    Pump();
    EXPECT_TRUE(ScreenArea(window).Contains(wxRect(window->GetPosition(), window->GetSize())));
    // The smallest window still shows the whole form.
    EXPECT_GE(window->GetMinSize().x, 400);
    EXPECT_GE(window->GetMinSize().y, 310);
    window->SetSize(window->GetMinSize());
    Pump();
    ExpectNothingCutOrCovered(window->form().input->GetParent());

    // A short field has room for four digits in the desktop's font.
    for (wxTextCtrl* field : {window->form().thickness, window->form().width}) {
        GdkRectangle text_area;
        gtk_entry_get_text_area(GTK_ENTRY(field->GetConnectWidget()), &text_area);
        EXPECT_GE(text_area.width, field->GetTextExtent("0000").x);
    }
}

TEST_F(ProgressWindowTest, ProgressWindowFitsAtAnyScale) {
    MainWindow* window = OpenReady();
    gate->close();
    ProgressWindow* child = Start(window);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    Pump();
    // Its first size fits the screen: "Cancel" and the status bar can be reached.
    const wxRect screen = ScreenArea(child);
    EXPECT_LE(child->GetSize().y, screen.height);
    EXPECT_LE(child->GetSize().x, screen.width);
    ExpectNothingCutOrCovered(child->message->GetParent());

    // At its smallest, "Cancel" stays below the log, and a few lines of the log still show.
    child->SetSize(child->GetMinSize());
    Pump();
    ExpectNothingCutOrCovered(child->message->GetParent());
    EXPECT_GE(child->message->GetSize().y, 3 * child->message->GetCharHeight());
    gate->release();
    Click(window->form().startbutton);
}

TEST_F(MainWindowTest, SheetOptionsFitAtLargerFonts) {
    SheetOptionsDialog dialog(Open(), RunSettings{}, CaptionFonts{});
    dialog.Show();
    Pump();
    EXPECT_TRUE(ScreenArea(&dialog).Contains(wxRect(dialog.GetPosition(), dialog.GetSize())));
    ExpectNothingCutOrCovered(&dialog);
    wxNotebook* pages = dialog.controls().pages;
    for (std::size_t n = 0; n < pages->GetPageCount(); ++n) {
        SCOPED_TRACE(pages->GetPageText(n).utf8_string());
        pages->SetSelection(n);
        Pump();
        ExpectNothingCutOrCovered(pages->GetPage(n));
    }
}

// On a screen too small for the whole dialog (twice the scale on 1280x1024), the dialog keeps to
// the screen and every page scrolls to what it cannot show.
TEST_F(MainWindowTest, SheetOptionsFitTheScreenAtAnyScale) {
    SheetOptionsDialog dialog(Open(), RunSettings{}, CaptionFonts{});
    dialog.Show();
    Pump();
    EXPECT_TRUE(ScreenArea(&dialog).Contains(wxRect(dialog.GetPosition(), dialog.GetSize())));
    // The picture keeps a size to see it at.
    EXPECT_GE(dialog.preview().GetSize().x, dialog.FromDIP(100));
    EXPECT_GE(dialog.preview().GetSize().y, dialog.FromDIP(100));
    wxNotebook* pages = dialog.controls().pages;
    for (std::size_t n = 0; n < pages->GetPageCount(); ++n) {
        SCOPED_TRACE(pages->GetPageText(n).utf8_string());
        pages->SetSelection(n);
        Pump();
        wxWindow* page = pages->GetPage(n);
        const wxSize needed = page->GetSizer()->GetMinSize();
        // What the page cannot show at once it can scroll to.
        EXPECT_GE(page->GetVirtualSize().x, needed.x);
        EXPECT_GE(page->GetVirtualSize().y, needed.y);
        EXPECT_GT(page->GetClientSize().y, 0);
    }
}

}  // namespace
}  // namespace mosavo
