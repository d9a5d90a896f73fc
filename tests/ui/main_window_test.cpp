// The main window's form, menus, icon, choosers and closing.

#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "main_window_fixture.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "ui/about_dialog.h"
#include "ui/wx_text.h"

namespace mosavo {
namespace {

using testing::MainWindowTest;

std::string Text(const wxTextCtrl* field) {
    return from_wx(field->GetValue());
}

// No settings file exists, so every field shows a default, and the folders come from the fixture's
// home.
TEST_F(MainWindowTest, FirstStartShowsTheDefaults) {
    MainWindow* window = Open();
    EXPECT_EQ(window->GetTitle(), "Mosavo! v.79");
    EXPECT_EQ(Text(window->form().input), pictures());
    EXPECT_EQ(Text(window->form().output), desktop());
    EXPECT_EQ(Text(window->form().filename), "mosavo");
    EXPECT_EQ(Text(window->form().color), "red");
    EXPECT_EQ(Text(window->form().thickness), "5");
    EXPECT_EQ(Text(window->form().width), "250");
    EXPECT_FALSE(window->form().overlay->GetValue());
    EXPECT_FALSE(window->form().randomize->GetValue());
    EXPECT_FALSE(window->form().prefs->IsChecked(menu_id::subdirs));
    EXPECT_FALSE(window->form().prefs->IsChecked(menu_id::include_odd_proportions));
    EXPECT_TRUE(window->form().prefs->IsChecked(menu_id::write_document_maps));
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
    EXPECT_EQ(window->form().statusbar->GetFieldsCount(), 1);
}

TEST_F(MainWindowTest, MenusHaveTheirFixedIds) {
    MainWindow* window = Open();
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Preferences");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    EXPECT_EQ(bar->GetMenu(1), window->form().prefs);
    struct Item {
        int menu;
        int id;
        const char* text;
        wxItemKind kind;
    };
    // The ids 1 to 5 are fixed; the three options in Preferences are check items.
    const Item items[] = {
        {0, 1, "&Quit\tCtrl+Q", wxITEM_NORMAL},
        {1, 3, "Include &subdirectories", wxITEM_CHECK},
        {1, 4, "Include &odd-sized pics", wxITEM_CHECK},
        {1, 5, "Create &text files", wxITEM_CHECK},
        {2, 2, "&About", wxITEM_NORMAL},
    };
    for (const Item& item : items) {
        wxMenuItem* found = bar->GetMenu(item.menu)->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.text;
        EXPECT_EQ(found->GetItemLabel(), item.text);
        EXPECT_EQ(found->GetKind(), item.kind) << item.text;
    }
}

TEST_F(MainWindowTest, HelpAboutShowsTheAboutBox) {
    MainWindow* window = Open();
    wxCommandEvent event(wxEVT_MENU, menu_id::about);
    // The About box is expected as a modal and dismissed with OK. Pumping afterwards lets any
    // stray dialog show up in the count.
    wxTEST_DIALOG(window->ProcessWindowEvent(event), wxExpectDismissableModal<ShowAbout>(wxID_OK));
    testing::Pump(20);
    EXPECT_EQ(testing::UnexpectedDialogs(), 0);
}

TEST_F(MainWindowTest, LabelsLineUpAndFieldsGrowWithTheWindow) {
    MainWindow* window = Open();
    testing::Pump();
    std::vector<wxStaticText*> labels;
    // The form's labels are picked out by their trailing space; there are 8, and all share one
    // right edge.
    for (wxWindow* control : window->form().input->GetParent()->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(control);
            label && label->GetLabel().EndsWith(" "))
            labels.push_back(label);
    ASSERT_EQ(labels.size(), 8u);
    for (wxStaticText* label : labels) {
        EXPECT_EQ(label->GetRect().GetRight(), labels[0]->GetRect().GetRight())
            << label->GetLabel();
    }
    for (wxWindow* field : {window->form().output, window->form().filename, window->form().color,
                            window->form().thickness, window->form().width}) {
        EXPECT_EQ(field->GetPosition().x, window->form().input->GetPosition().x);
    }
    EXPECT_EQ(window->form().thickness->GetSize().x, 50);
    EXPECT_EQ(window->form().filename->GetSize().y, window->form().input->GetSize().y);

    const int field_width = window->form().input->GetSize().x;
    // Widening by 120 pixels widens the growing fields by exactly 120, while the border size field
    // stays 50 wide.
    window->SetSize(window->GetSize() + wxSize(120, 0));
    testing::Pump();
    EXPECT_EQ(window->form().input->GetSize().x, field_width + 120);
    EXPECT_EQ(window->form().color->GetSize().x, field_width + 120);
    EXPECT_EQ(window->form().thickness->GetSize().x, 50);
    wxRect start = window->form().startbutton->GetRect();
    int panel_width = window->form().startbutton->GetParent()->GetClientSize().x;
    // The tolerance of 1 covers rounding when the widths are halved.
    EXPECT_NEAR(start.x + start.width / 2, panel_width / 2, 1);
}

TEST_F(MainWindowTest, FormShowsTheSettingsFile) {
    Config saved;
    saved.set(key::tile_width, std::string(" 300 "));
    // A lone 0xE9 byte is not valid UTF-8; it must come back unchanged.
    saved.set(key::input_directory, std::string("/photos/caf\xe9"));
    saved.set(key::randomize, true);
    saved.set(key::subdirs, true);
    saved.set(key::documentmap, false);
    // A key the program does not use, kept through the save below.
    saved.set("zoom", std::string("2"));
    ASSERT_TRUE(save_settings(settings_file(), saved));

    MainWindow* window = Open();
    // The width text is shown as stored, spaces included, and is not parsed on load.
    EXPECT_EQ(Text(window->form().width), " 300 ");
    EXPECT_EQ(Text(window->form().thickness), "5");  // not in the file: the default
    EXPECT_EQ(Text(window->form().output), desktop());
    EXPECT_TRUE(window->form().randomize->GetValue());
    EXPECT_FALSE(window->form().overlay->GetValue());
    EXPECT_TRUE(window->form().prefs->IsChecked(menu_id::subdirs));
    EXPECT_FALSE(window->form().prefs->IsChecked(menu_id::write_document_maps));

    // Closing keeps what the user did not touch byte for byte, the foreign key included.
    window->form().overlay->SetValue(true);
    window->Close();
    // Close writes the file; reading it back shows what was kept.
    std::optional<Config> written = read_settings_file(settings_file());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text(key::input_directory), "/photos/caf\xe9");
    EXPECT_EQ(*written->find(key::tile_width), SettingValue(std::string(" 300 ")));
    EXPECT_EQ(*written->find(key::overlay), SettingValue(true));
    EXPECT_EQ(*written->find(key::randomize), SettingValue(true));
    EXPECT_EQ(written->text("zoom"), "2");
}

TEST_F(MainWindowTest, UnreadableSettingsFileLeavesTheDefaults) {
    // Content the settings reader does not accept, so the window keeps its defaults.
    testing::write_file(settings_file(), "(dp0\r\nS'picture_width'\r\np1\r\nS'300'");
    MainWindow* window = Open();
    EXPECT_EQ(Text(window->form().width), "250");
    EXPECT_EQ(Text(window->form().filename), "mosavo");
}

TEST_F(MainWindowTest, QuitWritesTheSettingsAndEndsWithStatusOne) {
    MainWindow* window = Open();
    wxCommandEvent quit(wxEVT_MENU, menu_id::quit);
    window->ProcessWindowEvent(quit);

    // end_process is called exactly once, with 1.
    EXPECT_EQ(exit_statuses, std::vector<int>{1});
    const std::string expected = testing::first_close_settings_file(desktop(), pictures());
    EXPECT_EQ(testing::read_file(settings_file()), expected);
}

// Closing stores each field's text as typed, "abc" and " 7 " included, without parsing it.
TEST_F(MainWindowTest, CloseStoresTheFormAsTheFileKeepsIt) {
    MainWindow* window = Open();
    window->form().width->ChangeValue("abc");
    window->form().thickness->ChangeValue(" 7 ");
    window->form().randomize->SetValue(true);
    window->form().prefs->Check(menu_id::include_odd_proportions, true);
    window->Close();

    EXPECT_EQ(exit_statuses, std::vector<int>{1});
    std::optional<Config> written = read_settings_file(settings_file());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written->find(key::tile_width), SettingValue(std::string("abc")));
    EXPECT_EQ(*written->find(key::border_thickness), SettingValue(std::string(" 7 ")));
    EXPECT_EQ(*written->find(key::randomize), SettingValue(true));
    EXPECT_EQ(*written->find(key::includebad), SettingValue(true));
}

// The icon comes from the working folder, whatever the program's folder holds.
TEST_F(MainWindowTest, IconFromTheWorkingFolder) {
    testing::TempDir with_icon;
    testing::TempDir without_icon;
    testing::TempDir damaged_icon;
    // A short file that does not load as an icon.
    testing::write_file(damaged_icon / "icon.ico", std::string("\0\0\1\0\1\0garbage", 14));
    wxImage picture(32, 32);
    picture.SetRGB(wxRect(0, 0, 32, 32), 200, 40, 40);
    ASSERT_TRUE(picture.SaveFile(wxString(with_icon / "icon.ico"), wxBITMAP_TYPE_ICO));
    // The program folder also holds a valid icon, so the failing cases show it is not used.
    ASSERT_TRUE(picture.SaveFile(wxString(program / "icon.ico"), wxBITMAP_TYPE_ICO));
    const std::string working_folder = std::filesystem::current_path().string();

    struct Case {
        std::string folder;
        bool has_icon;
        std::string printed;
    };
    for (const Case& c : {Case{with_icon.path(), true, ""},
                          Case{without_icon.path(), false, "Error setting icon\n"},
                          Case{damaged_icon.path(), false, "Error setting icon\n"}}) {
        // Open looks for the icon in the working folder; a missing or damaged icon prints one line
        // to standard output.
        ASSERT_EQ(chdir(c.folder.c_str()), 0);
        ::testing::internal::CaptureStdout();
        MainWindow* window = Open();
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(!window->GetIcons().IsEmpty(), c.has_icon);
    }
    ASSERT_EQ(chdir(working_folder.c_str()), 0);
}

// Answers a folder chooser with a path, and records what it showed.
class ExpectFolderChooser : public wxExpectModalBase<wxDirDialog, ExpectFolderChooser> {
public:
    struct Seen {
        std::string message;
        std::string start;
        bool new_folder_button = false;
    };
    ExpectFolderChooser(Seen& seen, std::string answer, int result = wxID_OK)
        : seen_(seen), answer_(std::move(answer)), result_(result) {}

protected:
    // Records the message, whether a create-folder button is offered and the folder shown, then
    // answers with `answer_` and `result_`.
    int OnInvoked(wxDirDialog* chooser) const override {
        seen_.message = from_wx(chooser->GetMessage());
        seen_.new_folder_button =
            gtk_file_chooser_get_create_folders(GTK_FILE_CHOOSER(chooser->GetHandle()));
        // The chooser goes to its folder in the background: on a busy machine that takes a while.
        gchar* folder = nullptr;
        // At most 5000 tries with a 1 ms sleep between them, so roughly five seconds plus event
        // handling.
        for (int waited = 0; !folder && waited < 5000; ++waited) {
            while (gtk_events_pending()) gtk_main_iteration();
            folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser->GetHandle()));
            if (!folder) g_usleep(1000);
        }
        seen_.start = folder ? folder : "";
        g_free(folder);
        // The qualified call runs wxDirDialogBase's SetPath rather than any override.
        chooser->wxDirDialogBase::SetPath(answer_);
        return result_;
    }

private:
    Seen& seen_;
    std::string answer_;
    int result_;
};

TEST_F(MainWindowTest, FolderChoosersStartFromTheFoldersInTheirFields) {
    MainWindow* window = Open();
    testing::TempDir typed;
    testing::TempDir chosen;
    struct Case {
        wxButton* button;
        wxTextCtrl* field;
        std::string saved;
        std::string message;
        bool new_folder_button;
    };
    const Case cases[] = {
        {window->form().browse1, window->form().input, pictures(),
         "Choose a folder with your images...", false},
        {window->form().browse2, window->form().output, desktop(),
         "Choose a folder that will hold the output files...", true},
    };
    for (const Case& c : cases) {
        // A folder typed but not yet stored: the chooser opens there.
        c.field->ChangeValue(typed.path());
        ExpectFolderChooser::Seen seen;
        // The chooser opens at the typed folder even though the settings still hold the saved one.
        wxTEST_DIALOG(testing::Click(c.button), ExpectFolderChooser(seen, chosen.path()));
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.start, typed.path());
        EXPECT_EQ(seen.new_folder_button, c.new_folder_button);
        EXPECT_EQ(Text(c.field), chosen.path());

        // Cancelled: nothing changes.
        wxTEST_DIALOG(testing::Click(c.button),
                      ExpectFolderChooser(seen, "/elsewhere", wxID_CANCEL));
        EXPECT_EQ(Text(c.field), chosen.path());

        // An empty field: the saved folder.
        c.field->ChangeValue("");
        // With an empty field, the chooser opens at the folder the settings hold.
        wxTEST_DIALOG(testing::Click(c.button), ExpectFolderChooser(seen, "", wxID_CANCEL));
        EXPECT_EQ(seen.start, c.saved);
    }
    // Choosing folders fills the fields only; the stored settings are unchanged.
    EXPECT_EQ(window->config.text(key::input_directory), pictures());
    EXPECT_EQ(window->config.text(key::output_directory), desktop());
}

// Picks a colour in the colour chooser, which hands back what its GTK widget holds.
class ExpectColourChooser : public wxExpectModalBase<wxColourDialog, ExpectColourChooser> {
public:
    // `full` receives whether the full chooser was asked for; `start`, when given, receives the
    // colour the chooser opened with.
    ExpectColourChooser(bool& full, wxColour answer, int result = wxID_OK,
                        wxColour* start = nullptr)
        : full_(full), answer_(answer), result_(result), start_(start) {}

protected:
    int OnInvoked(wxColourDialog* chooser) const override {
        full_ = chooser->GetColourData().GetChooseFull();
        if (start_) *start_ = chooser->GetColourData().GetColour();
        // GdkRGBA takes channels from 0 to 1, so 128 becomes 128/255, about 0.502.
        GdkRGBA rgba{answer_.Red() / 255.0, answer_.Green() / 255.0, answer_.Blue() / 255.0, 1.0};
        // wx's chooser is GTK's older colour selection dialog.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* selection = gtk_color_selection_dialog_get_color_selection(
            GTK_COLOR_SELECTION_DIALOG(chooser->GetHandle()));
        gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(selection), &rgba);
        G_GNUC_END_IGNORE_DEPRECATIONS
        chooser->GetColourData().SetColour(answer_);
        return result_;
    }

private:
    bool& full_;
    wxColour answer_;
    int result_;
    wxColour* start_;
};

TEST_F(MainWindowTest, ColourChooserFillsTheField) {
    MainWindow* window = Open();
    struct Case {
        wxColour colour;
        const char* text;
    };
    // A chosen colour is written as "(R, G, B)". The last pass then cancels and leaves "(7, 70,
    // 255)" in place.
    for (const Case& c :
         {Case{wxColour(255, 128, 0), "(255, 128, 0)"}, Case{wxColour(0, 0, 0), "(0, 0, 0)"},
          Case{wxColour(7, 70, 255), "(7, 70, 255)"}}) {
        bool full = false;
        wxTEST_DIALOG(testing::Click(window->form().color_chooser),
                      ExpectColourChooser(full, c.colour));
        EXPECT_TRUE(full);
        EXPECT_EQ(Text(window->form().color), c.text);
    }
    bool full = false;
    wxTEST_DIALOG(testing::Click(window->form().color_chooser),
                  ExpectColourChooser(full, wxColour(1, 2, 3), wxID_CANCEL));
    EXPECT_EQ(Text(window->form().color), "(7, 70, 255)");
}

TEST_F(MainWindowTest, ColourChooserStartsAtTheFieldsColour) {
    MainWindow* window = Open();
    const wxColour chooser_default = wxColourData().GetColour();
    struct Case {
        const char* field;
        wxColour start;
    };
    // The chooser opens at a "(R, G, B)" triple or a known name such as red (255, 0, 0). An
    // unknown name or an empty field falls back to wxColourData's own default.
    for (const Case& c :
         {Case{"(7, 70, 255)", wxColour(7, 70, 255)}, Case{"red", wxColour(255, 0, 0)},
          Case{"mauve", chooser_default}, Case{"", chooser_default}}) {
        window->form().color->ChangeValue(c.field);
        bool full = false;
        wxColour start;
        wxTEST_DIALOG(testing::Click(window->form().color_chooser),
                      ExpectColourChooser(full, wxColour(1, 2, 3), wxID_CANCEL, &start));
        EXPECT_EQ(start, c.start) << c.field;
    }
}

}  // namespace
}  // namespace mosavo
