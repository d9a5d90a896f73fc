#include "ui/about_dialog.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/natural_size.h"
#include "ui/program_folder.h"
#include "ui_test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;

// The build puts the artwork beside the programs, this test program among them.
fs::path program_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

template <typename T>
std::vector<T*> children_of(wxWindow* parent) {
    std::vector<T*> found;
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
    }
    return found;
}

wxButton* button_labelled(wxWindow* dialog, const char* label) {
    for (wxButton* button : children_of<wxButton>(dialog)) {
        if (button->GetLabel() == label) return button;
    }
    return nullptr;
}

void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Counts what would have reached the user through wx's log while it is active.
class CountingLog : public wxLog {
public:
    CountingLog() : previous_(wxLog::SetActiveTarget(this)) {}
    ~CountingLog() override { wxLog::SetActiveTarget(previous_); }
    int messages = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++messages; }

private:
    wxLog* previous_;
};

// One About box as the program opens it, with the home page opener replaced by a recorder.
class AboutBox {
public:
    explicit AboutBox(const std::string& folder) {
        set_program_folder(folder);
        dialog = new ShowAbout(nullptr, wxID_ANY, "", [this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        dialog->Show();
        testing::Pump(20);
        panel = children_of<wxPanel>(dialog).at(0);
    }
    ~AboutBox() { dialog->Destroy(); }

    wxStaticBitmap* logo() const {
        auto logos = children_of<wxStaticBitmap>(panel);
        return logos.empty() ? nullptr : logos.front();
    }
    wxStaticText* description() const { return children_of<wxStaticText>(panel).at(0); }

    ShowAbout* dialog;
    wxPanel* panel;
    std::vector<std::string> opened;
};

void write_logo(const std::string& path, int width, int height) {
    testing::make_png_with_hole(path, width, height, {200, 40, 40});
}

TEST(AboutBox, LaysOutLogoDescriptionAndButtons) {
    AboutBox box(program_folder().string());
    wxImage picture((program_folder() / "logo.png").string(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());

    EXPECT_EQ(box.dialog->GetTitle(), "");
    EXPECT_EQ(box.panel->GetPosition(), wxPoint(0, 0));
    ASSERT_NE(box.logo(), nullptr);
    EXPECT_EQ(box.logo()->GetRect(), wxRect(0, 0, picture.GetWidth(), picture.GetHeight()));

    wxStaticText* text = box.description();
    EXPECT_EQ(text->GetPosition(), wxPoint(30, 50));
    std::string label = text->GetLabel().utf8_string();
    const std::string first_paragraph =
        "Mosavo takes a directory and subdirectories of pictures and\n"
        "lays them out in a mosavo that looks purdy when printed from\n"
        "Photoshop, Irfanview or whatever onto 8.5\" x 11\" paper. \n\n";
    EXPECT_EQ(label.substr(0, first_paragraph.size()), first_paragraph);
    // The terms of use and the address follow, each after an empty line.
    EXPECT_NE(label.find("\n\nTerms of use: "), std::string::npos);
    EXPECT_NE(label.find("\n\nWrite to us at:\n"), std::string::npos);
    // Last, the version of the build, as mosavo-cli --version gives it.
    const std::string version_line = "\n\nVersion " MOSAVO_VERSION;
    EXPECT_EQ(label.substr(label.size() - std::min(label.size(), version_line.size())),
              version_line);
    // The panel has no sizer: it must still be big enough for the logo and the whole text.
    wxRect panel_area(box.panel->GetSize());
    EXPECT_TRUE(panel_area.Contains(text->GetRect()));
    EXPECT_TRUE(panel_area.Contains(box.logo()->GetRect()));
    EXPECT_EQ(text->GetSize(), text->GetBestSize());

    // The buttons belong to the box, side by side under the panel, 5 pixels apart and centred.
    EXPECT_TRUE(children_of<wxButton>(box.panel).empty());
    wxButton* ok = button_labelled(box.dialog, "Ok");
    wxButton* home = button_labelled(box.dialog, "Homepage");
    ASSERT_TRUE(ok && home);
    wxRect ok_area = ok->GetRect(), home_area = home->GetRect();
    // At least 70 x 30, and as large as the toolkit wants for "Homepage" in the current font.
    EXPECT_GE(home_area.width, 70);
    EXPECT_GE(home_area.height, 30);
    EXPECT_GE(home_area.width, natural_size(*home).x);
    EXPECT_GE(home_area.height, natural_size(*home).y);
    // Both share the row equally, Homepage's 5 pixel gap included, so "Ok" is that much wider.
    EXPECT_EQ(ok_area.GetSize(), home_area.GetSize() + wxSize(5, 0));
    EXPECT_EQ(home_area.x, ok_area.GetRight() + 1 + 5);
    EXPECT_EQ(home_area.y, ok_area.y);
    EXPECT_EQ(ok_area.y, box.panel->GetRect().GetBottom() + 1 + 10);
    wxSize client = box.dialog->GetClientSize();
    EXPECT_EQ(client.y, ok_area.GetBottom() + 1 + 10);
    EXPECT_EQ(client.x, panel_area.width);
    EXPECT_NEAR(ok_area.x, client.x - (home_area.GetRight() + 1), 1);
}

// The main window's title keeps the old short form of the version, ".79" for 0.79; it must still
// be the build's.
TEST(Version, WindowTitleShowsTheBuildsVersion) {
    std::string version = "0";
    version += program_version;
    EXPECT_EQ(version, MOSAVO_VERSION);
}

TEST(AboutBox, ShowsWhateverLogoItFinds) {
    struct Case {
        const char* name;
        int width, height;  // 0: no logo file; -1: a file that is no picture
    };
    for (const Case& c : {Case{"none", 0, 0}, Case{"damaged", -1, -1}, Case{"small", 40, 20},
                          Case{"wide", 900, 45}, Case{"tall", 100, 400}}) {
        SCOPED_TRACE(c.name);
        testing::TempDir folder;
        if (c.width > 0) write_logo(folder / "logo.png", c.width, c.height);
        if (c.width < 0) testing::write_file(folder / "logo.png", "not a picture");

        CountingLog log;
        AboutBox box(folder.path());
        EXPECT_EQ(log.messages, 0);
        wxRect panel_area(box.panel->GetSize());
        EXPECT_TRUE(panel_area.Contains(box.description()->GetRect()));
        EXPECT_EQ(box.description()->GetPosition(), wxPoint(30, 50));
        if (c.width > 0) {
            ASSERT_NE(box.logo(), nullptr);
            EXPECT_EQ(box.logo()->GetRect(), wxRect(0, 0, c.width, c.height));
            EXPECT_TRUE(panel_area.Contains(box.logo()->GetRect()));
        } else {
            EXPECT_EQ(box.logo(), nullptr);
        }
        EXPECT_NE(button_labelled(box.dialog, "Homepage"), nullptr);
    }
}

TEST(AboutBox, HomepageOpensTheHomePageAndStaysOpenUntilOk) {
    AboutBox box(program_folder().string());
    wxButton* home = button_labelled(box.dialog, "Homepage");
    ASSERT_NE(home, nullptr);

    click(home);
    testing::Pump(20);
    click(home);
    EXPECT_EQ(box.opened, (std::vector<std::string>{MOSAVO_HOMEPAGE, MOSAVO_HOMEPAGE}));
    EXPECT_EQ(homepage_address(), MOSAVO_HOMEPAGE);
    EXPECT_TRUE(box.dialog->IsShown());
    EXPECT_FALSE(box.dialog->IsBeingDeleted());

    box.dialog->SetReturnCode(wxID_CANCEL);
    click(button_labelled(box.dialog, "Ok"));
    EXPECT_EQ(box.dialog->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(box.dialog->IsShown());
    EXPECT_EQ(box.opened.size(), 2u);
}

TEST(AboutBox, EachOpeningReadsTheLogoAnew) {
    testing::TempDir folder;
    write_logo(folder / "logo.png", 120, 30);
    {
        AboutBox first(folder.path());
        ASSERT_NE(first.logo(), nullptr);
        EXPECT_EQ(first.logo()->GetSize(), wxSize(120, 30));
    }
    write_logo(folder / "logo.png", 480, 44);
    AboutBox second(folder.path());
    ASSERT_NE(second.logo(), nullptr);
    EXPECT_EQ(second.logo()->GetSize(), wxSize(480, 44));
    EXPECT_GE(second.panel->GetSize().x, 480);
}

TEST(Artwork, IconAndLogoBesideTheProgramsLoad) {
    std::string icon_file = (program_folder() / "icon.ico").string();
    // The main window sets its icon this way.
    wxIcon icon(icon_file, wxBITMAP_TYPE_ICO);
    EXPECT_TRUE(icon.IsOk());

    ASSERT_EQ(wxImage::GetImageCount(icon_file, wxBITMAP_TYPE_ICO), 6);
    std::vector<int> sizes;
    for (int index = 0; index < 6; ++index) {
        wxImage image(icon_file, wxBITMAP_TYPE_ICO, index);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), image.GetHeight());
        EXPECT_TRUE(image.HasAlpha());
        // Transparent corners: the sheet stands free on any panel or desktop.
        EXPECT_EQ(image.GetAlpha(0, 0), 0);
        sizes.push_back(image.GetWidth());
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));

    // The logo stays above the description, which starts 50 pixels down.
    wxImage logo((program_folder() / "logo.png").string(), wxBITMAP_TYPE_ANY);
    ASSERT_TRUE(logo.IsOk());
    EXPECT_LE(logo.GetHeight(), 50);
    EXPECT_LE(logo.GetWidth(), 480);
}

}  // namespace
}  // namespace mosavo
