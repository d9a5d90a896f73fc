// Start: the checks of the form, their "Whoops!" box, the defaults of a run, and Cancel.

#include <filesystem>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "main_window_fixture.h"

namespace mosavo {
namespace {

using testing::MainWindowTest;
using testing::TakeQueued;

class StartTest : public MainWindowTest {
protected:
    // Field 0 reads "before", so Refused can show that a refused Start leaves the status as it
    // was.
    MainWindow* OpenReady() {
        MainWindow* window = Open();
        window->SetStatusText("before", 0);
        return window;
    }

    // Presses Start on a form that the checks turn down; gives the box's first line and keeps
    // the second, what would work, in `hint`.
    std::string Refused(MainWindow* window) {
        const wxString status = window->GetStatusBar()->GetStatusText(0);
        testing::SeenMessageBox seen;
        // The click runs while exactly one message box is expected; its caption, icon and text are
        // recorded in `seen`.
        wxTEST_DIALOG(testing::Click(window->form().startbutton), testing::ExpectMessageBox(seen));
        EXPECT_EQ(seen.caption, "Whoops!");
        EXPECT_EQ(seen.icon, wxICON_EXCLAMATION);
        EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
        EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), status);
        // A refused Start still clears the log, and queues nothing else.
        EXPECT_EQ(TakeQueued(), std::vector<std::string>{"@CLEAR@"});
        const std::size_t end = seen.message.find('\n');
        // Without a newline, `end` is npos: the hint is empty and substr(0, npos) returns the
        // whole message.
        hint = end == std::string::npos ? std::string() : seen.message.substr(end + 1);
        return seen.message.substr(0, end);
    }

    std::string hint;

    // Presses Start on a form that passes, then Cancel to be ready again.
    void Accepted(MainWindow* window) {
        testing::Click(window->form().startbutton);
        EXPECT_EQ(window->form().startbutton->GetLabel(), "Cancel");
        testing::Click(window->form().startbutton);
        EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
        TakeQueued();
    }
};

TEST_F(StartTest, LastFailingCheckWins) {
    const std::string missing = home / "missing";
    const std::string blocked = home / "file/below";  // a folder inside a plain file
    testing::write_file(home / "file", "");
    struct Case {
        std::string input, output, thickness, width, color;
        std::string message;
    };
    const std::string in = pictures(), out = desktop();
    // When several fields are bad, the message of the later check wins; the checks go input,
    // output, border size, picture width, colour. For example, a missing input with a blocked
    // output gives the output message, "x" and "y" give the width message, and "Red" is refused
    // like any unknown colour. A range message appears only when no later check fails.
    const Case cases[] = {
        {"", out, "5", "250", "red", "Invalid input directory..."},
        {missing, out, "5", "250", "red", "Invalid input directory..."},
        {in, "", "5", "250", "red", "Invalid output directory..."},
        {in, blocked, "5", "250", "red", "Invalid output directory..."},
        {in, out, "5.0", "250", "red", "Invalid value for border size..."},
        {in, out, "5", "25.5", "red", "Invalid value for picture width..."},
        {in, out, "5", "250", "reddish", "Invalid border color..."},
        {in, out, "5", "250", "(256, 0, 0)", "Invalid border color..."},
        {missing, blocked, "5", "250", "red", "Invalid output directory..."},
        {missing, out, "5", "", "red", "Invalid value for picture width..."},
        {in, out, "x", "y", "red", "Invalid value for picture width..."},
        {missing, out, "x", "250", "pink", "Invalid border color..."},
        {"", "", "", "", "Red", "Invalid border color..."},
        {in, out, "2000", "250", "red",
         "Invalid value for border size: use at most 1274, or no picture lands on the page..."},
        {in, out, "5", "0", "red", "Invalid value for picture width: use at least 2..."},
        {in, out, "2000", "x", "red", "Invalid value for picture width..."},
        {in, out, "2000", "0", "pink", "Invalid border color..."},
    };
    MainWindow* window = OpenReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " for " + c.input + " | " + c.output + " | " + c.thickness +
                     " | " + c.width + " | " + c.color);
        window->form().input->ChangeValue(c.input);
        window->form().output->ChangeValue(c.output);
        window->form().thickness->ChangeValue(c.thickness);
        window->form().width->ChangeValue(c.width);
        window->form().color->ChangeValue(c.color);
        // Every first line ends in four spaces.
        EXPECT_EQ(Refused(window), c.message + "    ");
    }
    window->form().thickness->ChangeValue("5");
    window->form().width->ChangeValue("250");
    window->form().color->ChangeValue("red");
    // The other fields are valid again, so only the file name can fail.
    for (const char* name : {"../x", "..", "a/b"}) {
        window->form().filename->ChangeValue(name);
        EXPECT_EQ(Refused(window),
                  "Invalid output filename: use a name without \"/\" that is not \".\" or "
                  "\"..\"...    ")
            << name;
    }
}

TEST_F(StartTest, TheBoxSaysWhatWouldWorkOnASecondLine) {
    const std::string missing = home / "missing";
    const std::string blocked = home / "file/below";
    testing::write_file(home / "file", "");
    const std::string in = pictures(), out = desktop();
    struct Case {
        std::string input, output, thickness, width, color;
        std::string first, second;
    };
    const std::string colours =
        "Use red, blue, yellow, green, black, white, purple, brown, or (R, G, B) with numbers "
        "from 0 to 255.";
    // The second line says what would pass. It stays empty when the first line already gives the
    // limit, or when an empty field leaves no folder to name.
    const Case cases[] = {
        {in, out, "5", "25.5", "red", "Invalid value for picture width...",
         "Use a whole number from 2 to 10000."},
        {in, out, "x", "250", "red", "Invalid value for border size...",
         "Use a whole number of pixels, such as 5."},
        {in, out, "5", "250", "pink", "Invalid border color...", colours},
        {missing, out, "5", "250", "red", "Invalid input directory...",
         "The input folder \"" + missing + "\" does not exist."},
        {in, blocked, "5", "250", "red", "Invalid output directory...",
         "The folder \"" + blocked + "\" cannot be made."},
        // Nothing to add where the message says it, or where there is nothing to name.
        {in, out, "5", "0", "red", "Invalid value for picture width: use at least 2...", ""},
        {"", out, "5", "250", "red", "Invalid input directory...", ""},
        {in, "", "5", "250", "red", "Invalid output directory...", ""},
    };
    MainWindow* window = OpenReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        window->form().input->ChangeValue(c.input);
        window->form().output->ChangeValue(c.output);
        window->form().thickness->ChangeValue(c.thickness);
        window->form().width->ChangeValue(c.width);
        window->form().color->ChangeValue(c.color);
        EXPECT_EQ(Refused(window), c.first + "    ");
        EXPECT_EQ(hint, c.second);
    }
}

TEST_F(StartTest, WholeNumbers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> number;
    };
    // Spaces, tabs, one sign and leading zeros are accepted. Decimals, units, inner spaces,
    // exponents, a lone or doubled sign and non-ASCII digits are refused.
    const Case cases[] = {
        {"5", 5},
        {" 5 ", 5},
        {"+5", 5},
        {"-5", -5},
        {"0", 0},
        {"007", 7},
        {"\t12\t", 12},
        {"5.0", std::nullopt},
        {"5 px", {}},
        {"2 5", {}},
        {"", {}},
        {"1e3", {}},
        {"+", {}},
        {"--5", {}},
        {"\xef\xbc\x95", {}},  // a full-width digit five
    };
    MainWindow* window = OpenReady();
    struct Field {
        wxTextCtrl* field;
        std::string_view key;
        const char* message;
    };
    // Both number fields go through the same cases; the other field holds a valid value meanwhile.
    for (const Field& f :
         {Field{window->form().thickness, key::border_thickness,
                "Invalid value for border size...    "},
          Field{window->form().width, key::tile_width, "Invalid value for picture width...    "}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.key) + " \"" + c.text + "\"");
            f.field->ChangeValue(wxString::FromUTF8(c.text));
            // For the width, -5 and 0 are whole numbers but below 2, so Start is refused with the
            // range message while the parsed number is still stored.
            if (c.number && f.field == window->form().width && *c.number < 2) {
                // A whole number, but too narrow for a tile.
                EXPECT_EQ(Refused(window),
                          "Invalid value for picture width: use at least 2...    ");
                EXPECT_EQ(*window->config.find(f.key), SettingValue(*c.number));
            } else if (c.number) {
                Accepted(window);
                EXPECT_EQ(*window->config.find(f.key), SettingValue(*c.number));
            } else {
                EXPECT_EQ(Refused(window), f.message);
                // Text that does not parse is stored as typed.
                EXPECT_EQ(window->config.text(f.key), c.text);
            }
        }
        // Restoring "5" keeps this field from failing while the next field's cases run.
        f.field->ChangeValue("5");
    }
}

TEST_F(StartTest, MissingOutputFolderIsMadeOnlyForARunThatStarts) {
    MainWindow* window = OpenReady();
    // Three levels that do not exist yet; an accepted Start makes all of them.
    const std::string output = home / "sheets/2024/june";
    window->form().input->ChangeValue(home / "missing");
    window->form().output->ChangeValue(output);
    EXPECT_EQ(Refused(window), "Invalid input directory...    ");
    window->form().input->ChangeValue(pictures());
    window->form().width->ChangeValue("0");
    EXPECT_EQ(Refused(window), "Invalid value for picture width: use at least 2...    ");
    // The width check comes after the output check and still fails, yet nothing was made on disk.
    EXPECT_FALSE(std::filesystem::exists(home / "sheets"));

    window->form().width->ChangeValue("250");
    Accepted(window);
    EXPECT_TRUE(std::filesystem::is_directory(output));
}

// The defaults go into the settings while the fields stay empty. Each default adds one log line
// after the clear marker, and the settings hold each value in the kind a run takes: numbers as
// int64, randomize and overlay as "True"/"False" strings, the menu options as bools.
TEST_F(StartTest, EmptyNameAndColourTakeDefaults) {
    MainWindow* window = OpenReady();
    window->form().filename->ChangeValue("");
    window->form().color->ChangeValue("");
    window->form().randomize->SetValue(true);
    window->form().prefs->Check(menu_id::subdirs, true);
    testing::Click(window->form().startbutton);

    EXPECT_EQ(window->form().startbutton->GetLabel(), "Cancel");
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), "Press cancel to stop processing");
    // The defaults reach the settings only.
    EXPECT_EQ(window->form().filename->GetValue(), "");
    EXPECT_EQ(window->form().color->GetValue(), "");
    const Config& config = window->config;
    EXPECT_EQ(*config.find(key::output_filename), SettingValue(std::string("mosavo")));
    EXPECT_EQ(*config.find(key::border_color), SettingValue(std::string("red")));
    // The kinds that a run takes its settings in.
    EXPECT_EQ(*config.find(key::tile_width), SettingValue(std::int64_t{250}));
    EXPECT_EQ(*config.find(key::border_thickness), SettingValue(std::int64_t{5}));
    EXPECT_EQ(*config.find(key::randomize), SettingValue(std::string("True")));
    EXPECT_EQ(*config.find(key::overlay), SettingValue(std::string("False")));
    EXPECT_EQ(*config.find(key::subdirs), SettingValue(true));
    EXPECT_EQ(*config.find(key::documentmap), SettingValue(true));

    std::vector<std::string> queued = TakeQueued();
    // One clear marker plus one line per default filled in.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0], "@CLEAR@");
    EXPECT_EQ(queued[1].substr(12), "No output filename specified, using \"mosavo\". \n");
    EXPECT_EQ(queued[2].substr(12), "No border color specified, using red. \n");
}

TEST_F(StartTest, OnlyOneDefaultLineWhenOnlyTheNameIsEmpty) {
    MainWindow* window = OpenReady();
    window->form().filename->ChangeValue("");
    testing::Click(window->form().startbutton);
    std::vector<std::string> queued = TakeQueued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1].substr(12), "No output filename specified, using \"mosavo\". \n");
    // The colour field kept its "red" from the defaults, so no colour line is queued.
    EXPECT_EQ(window->config.text(key::border_color), "red");
}

// A main window whose accepted Start opens a plain frame as the run's window.
class WindowWithRuns : public MainWindow {
public:
    // Counts the run windows this window has opened.
    int opened = 0;

protected:
    wxFrame* open_run_window() override {
        ++opened;
        return new wxFrame(this, wxID_ANY, "run");
    }
};

// wxWeakRef becomes null once the frame is destroyed, which is how the test sees Cancel close it.
TEST_F(StartTest, CancelClosesTheRunWindow) {
    auto* window = Open<WindowWithRuns>();
    testing::Click(window->form().startbutton);
    ASSERT_EQ(window->opened, 1);
    wxWeakRef<wxFrame> run = window->run_window();
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->IsShown());

    testing::Click(window->form().startbutton);
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
    // Cancelling empties field 0.
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), "");
    EXPECT_TRUE(testing::PumpUntil([&] { return !run; }));

    // A run window that went by itself leaves Cancel nothing to close.
    testing::Click(window->form().startbutton);
    ASSERT_TRUE(window->run_window());
    window->run_window()->Destroy();
    EXPECT_TRUE(testing::PumpUntil([&] { return !window->run_window(); }));
    testing::Click(window->form().startbutton);
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");
    EXPECT_EQ(window->opened, 2);
}

}  // namespace
}  // namespace mosavo
