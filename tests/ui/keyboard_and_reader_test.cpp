// What keyboard and screen-reader users meet: the names that screen readers announce, the order
// of Tab, the keys that press buttons, and clicks on the check boxes' labels. Keys and clicks go
// through the display, as a user's would.

#include <filesystem>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "atk_support.h"
#include "progress_window_fixture.h"
#include "ui/about_dialog.h"
#include "ui/program_folder.h"

namespace mosavo {
namespace {

using testing::Accessible;
using testing::AccessibleDescription;
using testing::AccessibleName;
using testing::Click;
using testing::MainWindowTest;
using testing::ProgressWindowTest;
using testing::PumpUntil;

// Searches only the panel's direct children and matches the label text exactly, trailing space
// included, so "Picture width: " matches but "Picture width:" would not; returns null when nothing
// matches.
wxStaticText* LabelOf(wxWindow* panel, const char* text) {
    for (wxWindow* child : panel->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text)
            return label;
    return nullptr;
}

// Focus moves through the display asynchronously, so this pumps events until the window holds the
// focus, giving up after 2000 ms; reading FindFocus right after SetFocus or a key press could see
// the old focus.
bool FocusReaches(wxWindow* window) {
    return PumpUntil([window] { return wxWindow::FindFocus() == window; }, 2000);
}

// Each control's accessible name is its label's text without the trailing space; a control with a
// label must also be tied to it through ATK relations.
TEST_F(MainWindowTest, EveryControlOfTheFormHasAName) {
    MainWindow* window = Open();
    wxWindow* panel = window->form().input->GetParent();
    struct Case {
        wxWindow* control;
        const char* name;
        const char* label;  // the form's label tied to the control, if any
    };
    const Case cases[] = {
        {window->form().input, "Input Directory:", "Input Directory: "},
        {window->form().output, "Output Directory:", "Output Directory: "},
        {window->form().filename, "Output Filename:", "Output Filename: "},
        {window->form().color, "Border color:", "Border color: "},
        {window->form().thickness, "Border thickness:", "Border thickness: "},
        {window->form().width, "Picture width:", "Picture width: "},
        {window->form().overlay, "Overlay filename?", "Overlay filename? "},
        {window->form().randomize, "Randomize?", "Randomize? "},
        {window->form().browse1, "Browse for the input directory", nullptr},
        {window->form().browse2, "Browse for the output directory", nullptr},
        {window->form().color_chooser, "Choose the border color", nullptr},
        {window->form().startbutton, "Start", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessibleName(c.control), c.name);
        // The buttons have no label on the form, so only their accessible name is checked.
        if (!c.label) continue;
        wxStaticText* label = LabelOf(panel, c.label);
        ASSERT_NE(label, nullptr) << c.label;
        // The tie is checked both ways: the control is labelled by the label, and the label names
        // the control as the one it labels.
        EXPECT_EQ(testing::RelationTarget(c.control, ATK_RELATION_LABELLED_BY),
                  testing::Accessible(label))
            << c.name;
        EXPECT_EQ(testing::RelationTarget(label, ATK_RELATION_LABEL_FOR),
                  testing::Accessible(c.control))
            << c.name;
    }
    EXPECT_EQ(AccessibleDescription(window->form().overlay), "(print the filename on the pic?)");
    // Whatever the form gains later: nothing that takes the focus goes without a name.
    for (wxWindow* control : panel->GetChildren()) {
        // Only controls that accept focus from the keyboard must have a name, so static labels and
        // the gauge-like parts of the form are left out.
        if (control->AcceptsFocusFromKeyboard()) {
            EXPECT_NE(AccessibleName(control), "") << control->GetClassInfo()->GetClassName();
        }
    }
    // For a top-level window Accessible reads the frame's own widget, so this name comes from the
    // window title.
    EXPECT_EQ(AccessibleName(window), "Mosavo! v.79");
}

// Focus starts on the input field, which is why the list begins with the first Browse button: each
// button must come right after the field it serves.
TEST_F(MainWindowTest, TabVisitsEachButtonRightAfterItsField) {
    MainWindow* window = Open();
    window->form().input->SetFocus();
    ASSERT_TRUE(FocusReaches(window->form().input));
    const std::vector<wxWindow*> order = {
        window->form().browse1,   window->form().output,     window->form().browse2,
        window->form().filename,  window->form().color,      window->form().color_chooser,
        window->form().thickness, window->form().width,      window->form().overlay,
        window->form().randomize, window->form().startbutton};
    wxUIActionSimulator user;
    for (wxWindow* next : order) {
        // The key goes through the display as a real press, so the toolkit's own Tab handling
        // decides where the focus moves.
        user.Char(WXK_TAB);
        EXPECT_TRUE(FocusReaches(next)) << AccessibleName(next);
    }
}

// The input field is emptied so that pressing Start fails validation; the message box it raises is
// the visible sign that Return pressed Start.
TEST_F(MainWindowTest, ReturnInAFieldPressesStart) {
    MainWindow* window = Open();
    window->form().input->ChangeValue("");
    window->form().filename->SetFocus();
    ASSERT_TRUE(FocusReaches(window->form().filename));
    testing::SeenMessageBox box;
    // The block presses Return and waits until the caption is filled, with a 2000 ms limit; the
    // expectation passed as the second argument is meant to catch the message box and fill box.
    wxTEST_DIALOG(
        {
            wxUIActionSimulator().Char(WXK_RETURN);
            PumpUntil([&] { return !box.caption.empty(); }, 2000);
        },
        testing::ExpectMessageBox(box));
    EXPECT_EQ(box.caption, "Whoops!");
    EXPECT_EQ(box.message, "Invalid input directory...    ");
}

// exit_statuses is filled by the fixture; one Ctrl+Q must leave exactly one entry, the status 1.
TEST_F(MainWindowTest, CtrlQQuits) {
    MainWindow* window = Open();
    window->form().input->SetFocus();
    ASSERT_TRUE(FocusReaches(window->form().input));
    wxUIActionSimulator().Char('q', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return !exit_statuses.empty(); }, 2000));
    EXPECT_EQ(exit_statuses, std::vector<int>{1});
}

TEST_F(MainWindowTest, ClickingACheckBoxLabelTogglesTheBox) {
    MainWindow* window = Open();
    wxWindow* panel = window->form().input->GetParent();
    testing::Pump();
    wxUIActionSimulator user;
    // The pointer lands 3 pixels in from the target's top-left corner, inside the label; the 100
    // ms pump lets the click be handled before the value is read.
    auto click = [&](wxWindow* target) {
        user.MouseMove(target->GetScreenRect().GetLeftTop() + wxPoint(3, 3));
        user.MouseClick();
        testing::Pump(100);
    };
    struct Case {
        const char* label;
        wxCheckBox* box;
    };
    for (const Case& c : {Case{"Overlay filename? ", window->form().overlay},
                          Case{"Randomize? ", window->form().randomize}}) {
        // Clicking twice must toggle and then restore the box, so the test leaves both boxes as it
        // found them.
        const bool before = c.box->GetValue();
        click(LabelOf(panel, c.label));
        EXPECT_NE(c.box->GetValue(), before) << c.label;
        click(LabelOf(panel, c.label));
        EXPECT_EQ(c.box->GetValue(), before) << c.label;
    }
    // Other labels toggle nothing.
    click(LabelOf(panel, "Picture width: "));
    // Both boxes are expected false here, so they must start unchecked when the window opens.
    EXPECT_FALSE(window->form().overlay->GetValue());
    EXPECT_FALSE(window->form().randomize->GetValue());
}

TEST_F(ProgressWindowTest, TheProgressWindowIsNamedAndItsLogReadOnly) {
    // The closed gate holds the run, and waiting until someone waits on it makes sure the progress
    // window is checked mid-run, not after the run ends.
    MainWindow* window = OpenReady();
    gate->close();
    ProgressWindow* child = Start(window);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    struct Case {
        wxWindow* control;
        const char* name;
    };
    for (const Case& c :
         {Case{child, "Building Mosavos..."},
          Case{child->showpics, "Open mosavos automatically as they're created?"},
          Case{child->showdir, "Open output directory when done?"},
          Case{child->thumbnail, "Picture placed last"}, Case{child->message, "Log"},
          Case{child->cancel, "Cancel"}, Case{child->gauge, "Photographs done"}})
        EXPECT_EQ(AccessibleName(c.control), c.name);
    // The gauge reads as a progress bar with its value.
    child->show_progress(1, 4);
    // show_progress(1, 4) must read back as the fraction 1 / 4 = 0.25.
    AtkObject* gauge = Accessible(child->gauge);
    EXPECT_EQ(atk_object_get_role(gauge), ATK_ROLE_PROGRESS_BAR);
    ASSERT_TRUE(ATK_IS_VALUE(gauge));
    gdouble value = 0;
    gchar* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(gauge), &value, &text);
    // The text is freed right away because only the value is checked.
    g_free(text);
    EXPECT_DOUBLE_EQ(value, 0.25) << "a quarter of the way";

    // Typing into the log changes nothing; long lines wrap.
    EXPECT_FALSE(child->message->IsEditable());
    child->message->SetFocus();
    ASSERT_TRUE(FocusReaches(child->message));
    wxUIActionSimulator().Text("typed");
    testing::Pump(100);
    EXPECT_EQ(child->message->GetValue().Find("typed"), wxNOT_FOUND);
    // Any wrap mode but GTK_WRAP_NONE is accepted, so long lines break onto the next line.
    EXPECT_NE(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(child->message->GetConnectWidget())),
              GTK_WRAP_NONE);
    // Releasing the gate and clicking the start button, which reads Cancel during a run, ends the
    // run before the fixture tears down.
    gate->release();
    Click(window->form().startbutton);
}

TEST_F(ProgressWindowTest, EscapeCancelsTheRunAsCancelDoes) {
    MainWindow* window = OpenReady();
    gate->close();
    ProgressWindow* child = Start(window);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    // The weak reference becomes null once the progress window is destroyed, which is how the wait
    // below sees the window close.
    wxWeakRef<wxFrame> alive = child;
    child->Raise();
    child->cancel->SetFocus();
    ASSERT_TRUE(FocusReaches(child->cancel));
    wxUIActionSimulator().Char(WXK_ESCAPE);
    // Escape on Cancel must close the window within 2000 ms and put the main window's button back
    // to Start.
    EXPECT_TRUE(PumpUntil([&] { return !alive; }, 2000));
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
    gate->release();
}

TEST_F(ProgressWindowTest, ReturnInAFieldNeverCancelsARun) {
    MainWindow* window = OpenReady();
    gate->close();
    ProgressWindow* child = Start(window);
    ASSERT_TRUE(PumpUntil([&] { return gate->someone_waiting(); }));
    wxWeakRef<wxFrame> alive = child;
    // The main window is raised so that Return reaches its form field rather than the progress
    // window.
    window->Raise();
    window->form().filename->SetFocus();
    ASSERT_TRUE(FocusReaches(window->form().filename));
    wxUIActionSimulator().Char(WXK_RETURN);
    // 300 ms is given for any wrong reaction; afterwards the progress window must still exist and
    // the button still read Cancel.
    testing::Pump(300);
    EXPECT_TRUE(alive) << "the run goes on";
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Cancel");
    gate->release();
    Click(window->form().startbutton);
}

// An About box as Help > About builds it, shown without a modal loop so that the test can type.
struct ShownAbout {
    // The box is shown without a modal loop so that simulated keys can reach it while the test
    // keeps running.
    ShownAbout() {
        // The logo lies beside this test program, where the build copies the artwork.
        set_program_folder(std::filesystem::read_symlink("/proc/self/exe").parent_path());
        dialog = new ShowAbout(nullptr, wxID_ANY, wxEmptyString, [](auto&) { return true; });
        // Setting wxID_NONE first means a return code of wxID_OK afterwards can only come from the
        // key that closed the box.
        dialog->SetReturnCode(wxID_NONE);
        dialog->Show();
    }
    ~ShownAbout() { dialog->Destroy(); }
    // Buttons are searched among the dialog's own children, since they sit beside the panel rather
    // than on it.
    wxButton* button(const char* label) const {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* found = dynamic_cast<wxButton*>(child); found && found->GetLabel() == label)
                return found;
        return nullptr;
    }
    ShowAbout* dialog;
};

TEST(AboutBoxKeys, OkHasTheFocusAndReturnOrEscapeCloseTheBox) {
    // A fresh box is built for each key because every key must close the box.
    for (int key : {WXK_RETURN, WXK_ESCAPE}) {
        ShownAbout about;
        wxButton* ok = about.button("Ok");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(FocusReaches(ok)) << "the keyboard starts at Ok";
        wxUIActionSimulator().Char(key);
        EXPECT_TRUE(PumpUntil([&] { return !about.dialog->IsShown(); }, 2000)) << key;
        EXPECT_EQ(about.dialog->GetReturnCode(), wxID_OK) << key;
    }
}

TEST(AboutBoxKeys, EveryPartHasAName) {
    ShownAbout about;
    EXPECT_EQ(AccessibleName(about.dialog), "About Mosavo");
    EXPECT_EQ(AccessibleName(about.button("Ok")), "Ok");
    EXPECT_EQ(AccessibleName(about.button("Homepage")), "Homepage");
    std::vector<wxWindow*> parts;
    // Only children of the dialog's children are gathered, and buttons have none, so exactly the
    // two parts inside the panel remain.
    for (wxWindow* panel : about.dialog->GetChildren())
        for (wxWindow* part : panel->GetChildren()) parts.push_back(part);
    ASSERT_EQ(parts.size(), 2u) << "the logo and the description";
    for (wxWindow* part : parts) EXPECT_NE(AccessibleName(part), "");
}

}  // namespace
}  // namespace mosavo
