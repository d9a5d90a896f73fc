// The sheet options dialog as a person uses it: from the Preferences menu, through OK or Cancel,
// to the files a run writes and the settings file; its picture of the first sheet; folders
// dropped on the form.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <span>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "atk_support.h"
#include "progress_window_fixture.h"
#include "run/make_mosavo.h"
#include "run/option_table.h"
#include "settings/run_snapshot.h"
#include "settings/settings_store.h"
#include "settings/sheet_options.h"
#include "text/caption_fields.h"
#include "ui/sheet_options_dialog.h"
#include "ui/sheet_preview_panel.h"
#include "ui/wx_text.h"

namespace mosavo {
namespace {

using testing::Click;
using testing::ExpectMessageBox;
using testing::ProgressWindowTest;
using testing::PumpUntil;
using testing::SeenMessageBox;
namespace fs = std::filesystem;

using Choose = std::function<void(SheetOptionsDialog&)>;

// Acts in the dialog while it is up, then answers it.
class ExpectSheetOptions : public wxExpectModalBase<SheetOptionsDialog, ExpectSheetOptions> {
public:
    // The answer defaults to wxID_OK, so the dialog is accepted and its choices stored unless a
    // test passes wxID_CANCEL.
    explicit ExpectSheetOptions(Choose choose, int answer = wxID_OK)
        : choose_(std::move(choose)), answer_(answer) {}

protected:
    // wxWidgets' modal test support calls this in place of showing the dialog, and ShowModal
    // returns what this returns. So the choices are made on the real dialog before the code that
    // opened it reads OK or Cancel.
    int OnInvoked(SheetOptionsDialog* dialog) const override {
        choose_(*dialog);
        return answer_;
    }

private:
    // Runs synchronously inside OpenSheetOptions, so lambdas that capture the test's locals by
    // reference are still alive when it runs.
    Choose choose_;
    int answer_;
};

// Sends the same command the Preferences item sends, through the main window's own event handling.
// wxTEST_DIALOG fails the test if the dialog is not shown modally during that call.
void OpenSheetOptions(MainWindow* window, Choose choose, int answer = wxID_OK) {
    wxCommandEvent event(wxEVT_MENU, menu_id::sheet_options);
    wxTEST_DIALOG(window->ProcessWindowEvent(event), ExpectSheetOptions(std::move(choose), answer));
}

// Every file in a folder with its bytes; a PDF only by name, as it carries the time it was made.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
    // A std::map keeps the names sorted, so two folders compare equal whatever order the directory
    // iterator yields them in.
    std::map<std::string, std::string> files;
    // Not recursive: only the folder's top level is compared, and a missing folder makes the
    // iterator throw.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Every file that is not a PDF is compared byte for byte.
        files[name] = entry.path().extension() == ".pdf" ? std::string("PDF")
                                                         : testing::read_file(entry.path());
    }
    return files;
}

// Each test starts with two more JPEGs in pictures(). Their names sort differently by plain name
// and by number (IMG_10 before IMG_2 by name), and their colours differ, so a change of order
// changes the sheets.
class SheetOptionsTest : public ProgressWindowTest {
protected:
    SheetOptionsTest() {
        testing::make_jpeg(pictures() + "/IMG_2.jpg", 400, 300, {0, 160, 0});
        testing::make_jpeg(pictures() + "/IMG_10.jpg", 400, 300, {160, 160, 0});
    }

    // Starts a run from the form and waits for its "Done!" box; gives the box's text.
    std::string RunToTheEnd(MainWindow* window) {
        // Start gives the progress window or null; EXPECT rather than ASSERT keeps going on null,
        // and then the weak reference is already empty, so the pump returns at once. Otherwise the
        // weak reference empties when the frame is destroyed, so the pump waits for the run to
        // close its own window, within the given limit. wxTEST_DIALOG catches the message box
        // shown meanwhile.
        ProgressWindow* child = Start(window);
        EXPECT_NE(child, nullptr);
        wxWeakRef<wxFrame> alive = child;
        SeenMessageBox done;
        wxTEST_DIALOG(PumpUntil([&] { return !alive; }, 30000), ExpectMessageBox(done));
        EXPECT_EQ(done.caption, "Done!");
        return done.message;
    }

    // The files that the engine writes for these settings, in a folder of their own.
    std::map<std::string, std::string> HeadlessFiles(RunSettings run) {
        // The engine runs without a window, with a recording reporter and a quiet environment.
        // What it writes for the same settings is the reference the window's run must match.
        testing::TempDir folder;
        run.output_directory = folder.path();
        testing::RecordingReporter reporter;
        make_mosavo(run, reporter, testing::quiet_environment());
        return FilesIn(folder.path());
    }
};

// The item sits in the Preferences menu, reads with an ellipsis, and has Ctrl+comma as its
// shortcut.
TEST_F(SheetOptionsTest, PreferencesMenuOpensItWithAShortcut) {
    MainWindow* window = Open();
    wxMenuItem* item = window->GetMenuBar()->FindItem(menu_id::sheet_options);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetMenu(), window->form().prefs);
    EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8("Sheet options\u2026"));
    // GetAccel returns a newly allocated entry that the caller owns, hence the unique_ptr.
    std::unique_ptr<wxAcceleratorEntry> shortcut(item->GetAccel());
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(shortcut->GetKeyCode(), ',');
}

// For each group, the dialog's controls are set and a run goes through the window. The files must
// equal those the engine writes for settings with the same fields set by hand, and must differ
// from the files for the defaults. That proves both the mapping and that the group has an effect.
TEST_F(SheetOptionsTest, EachGroupReachesTheRunsFiles) {
    struct Group {
        const char* what;
        // Captions only print when the form's overlay box is ticked, so only the caption group
        // turns it on.
        bool overlay;
        Choose choose;
        std::function<void(RunSettings&)> expect;
    };
    const Group groups[] = {
        {"paper and output", false,
         [](SheetOptionsDialog& dialog) {
             const SheetOptionsControls& c = dialog.controls();
             c.paper->SetValue("a4");
             // Selections are list positions: the orientation list is Landscape then Portrait, so
             // 1 means portrait; format position 2 means both.
             c.orientation->SetSelection(1);
             c.dpi->SetValue(150);
             c.margin->SetValue("10mm");
             c.sheet_format->SetSelection(2);
             c.csv_index->SetValue(true);
         },
         [](RunSettings& run) {
             run.paper = "a4";
             run.portrait = true;
             run.dpi = 150;
             run.margin = "10mm";
             run.sheet_format = SheetFormat::both;
             run.write_csv_index = true;
         }},
        {"header and footer", false,
         [](SheetOptionsDialog& dialog) {
             dialog.controls().header->SetValue("Sheet {page}");
             dialog.controls().footer->SetValue("{count} photographs");
         },
         [](RunSettings& run) {
             run.header = "Sheet {page}";
             run.footer = "{count} photographs";
         }},
        {"captions", true,
         [](SheetOptionsDialog& dialog) {
             const SheetOptionsControls& c = dialog.controls();
             c.caption_template->SetValue("{n}: {stem}");
             c.caption_color->SetValue("blue");
             c.caption_size->SetValue(30);
             // Position 2 maps to top. Fit position 2 is the third label, "Shortened in the
             // middle", which maps to ellipsis.
             c.caption_position->SetSelection(2);
             c.caption_band->SetValue(true);
             c.caption_fit->SetSelection(2);
         },
         [](RunSettings& run) {
             run.caption_template = "{n}: {stem}";
             run.caption_color = "blue";
             run.caption_size = 30;
             run.caption_position = CaptionPosition::top;
             run.caption_band = true;
             run.caption_fit = CaptionFit::ellipsis;
         }},
        {"photographs", false,
         [](SheetOptionsDialog& dialog) {
             const SheetOptionsControls& c = dialog.controls();
             // Order position 1 is the second label, numbers compared as numbers, which is the
             // natural order.
             c.order->SetSelection(1);
             c.reverse_order->SetValue(true);
             c.formats->SetSelection(1);
             c.fit->SetSelection(1);
             c.columns->SetValue(2);
             c.tile_cache->SetValue(false);
         },
         [](RunSettings& run) {
             run.order = PhotographOrder::natural;
             run.reverse_order = true;
             run.formats = PhotographFormats::all;
             run.fit = TileFit::whole;
             run.columns = 2;
             run.use_tile_cache = false;
         }},
    };
    for (const Group& group : groups) {
        SCOPED_TRACE(group.what);
        // Clears the previous group's files so they cannot leak into this group's comparison.
        fs::remove_all(out());
        MainWindow* window = OpenReady();
        window->form().overlay->SetValue(group.overlay);
        OpenSheetOptions(window, group.choose);
        const std::string done = RunToTheEnd(window);

        // Built from the form's folders, with overlay set as the form's box was. A copy is taken
        // before the group's changes to serve as the defaults.
        RunSettings expected = testing::settings_for(pictures(), out());
        expected.overlay = group.overlay;
        RunSettings defaults = expected;
        group.expect(expected);
        const std::map<std::string, std::string> written = FilesIn(out());
        EXPECT_EQ(written, HeadlessFiles(expected));
        EXPECT_NE(written, HeadlessFiles(defaults)) << "the options changed the sheets";
        // A run that writes only JPEG sheets has no PDF, so the Done message must not name one.
        // Every other format must name out()/mosavo.pdf and leave a PDF that parses.
        if (expected.sheet_format != SheetFormat::jpeg) {
            EXPECT_NE(done.find(out() + "/mosavo.pdf"), std::string::npos) << done;
            testing::expect_valid_pdf(out() + "/mosavo.pdf");
        } else {
            EXPECT_EQ(done.find(".pdf"), std::string::npos) << done;
        }
    }
}

// Cancel must leave the window's config untouched. The settings file written on close must be the
// same as one written by a first close with no options at all.
TEST_F(SheetOptionsTest, CancelChangesNothingAndTheFileKeepsItsBytes) {
    MainWindow* window = Open();
    // A copy, so later changes to the window's config show up in the comparison.
    const Config before = window->config;
    OpenSheetOptions(
        window,
        [](SheetOptionsDialog& dialog) {
            dialog.controls().paper->SetValue("a3");
            dialog.controls().header->SetValue("{page}");
            dialog.controls().columns->SetValue(4);
        },
        wxID_CANCEL);
    EXPECT_EQ(window->config, before);
    window->Close();
    EXPECT_EQ(testing::read_file(settings_file()),
              testing::first_close_settings_file(desktop(), pictures()));
}

TEST_F(SheetOptionsTest, EveryOptionRoundTripsThroughTheSettingsFile) {
    const RunSettings chosen = testing::every_sheet_option_changed();

    MainWindow* window = Open();
    // show_options fills every control from chosen; answering OK then stores them in the window's
    // config, and closing writes the file.
    OpenSheetOptions(window, [&](SheetOptionsDialog& dialog) { dialog.show_options(chosen); });
    window->Close();
    const std::string file = testing::read_file(settings_file());
    // The form's keys come first, as they always were, then the options' (the file's last item
    // ends with "s.").
    const std::string form_only = testing::first_close_settings_file(desktop(), pictures());
    // rfind with position 0 can only match at the start, so this checks that the form's keys are a
    // prefix of the file. The last two characters are left out because more items follow them once
    // options are stored.
    EXPECT_EQ(file.rfind(form_only.substr(0, form_only.size() - 2), 0), 0u) << file;

    MainWindow* reopened = Open();
    RunSettings shown;
    // Cancel reads what the reopened dialog shows without storing it again.
    OpenSheetOptions(
        reopened, [&](SheetOptionsDialog& dialog) { shown = dialog.chosen(); }, wxID_CANCEL);
    RunSettings expected = chosen;
    // The folders come from the form, not from the option set, so they are taken from what the
    // dialog shows.
    expected.input_directory = shown.input_directory;
    expected.output_directory = shown.output_directory;
    // Comparing what store_sheet_options writes compares exactly the sheet options. With every
    // option off its default, 26 keys are written; the defaults write none, as the Restore
    // Defaults test shows.
    Config a, b;
    store_sheet_options(a, shown);
    store_sheet_options(b, expected);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 26u) << "every option differs from its default";
}

// The texts of a page as laid out: labels, notes and check boxes, in the order of its sizers.
void TextsIn(wxSizer* sizer, std::vector<std::string>& texts) {
    // Depth first through nested sizers, so texts come out in layout order. Fields, lists and
    // spins add nothing, and check boxes get a "[ ] " prefix to tell them apart from labels.
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->IsSizer()) {
            TextsIn(item->GetSizer(), texts);
        } else if (auto* box = dynamic_cast<wxCheckBox*>(item->GetWindow())) {
            texts.push_back("[ ] " + from_wx(box->GetLabel()));
        } else if (auto* text = dynamic_cast<wxStaticText*>(item->GetWindow())) {
            texts.push_back(from_wx(text->GetLabel()));
        }
    }
}

TEST_F(SheetOptionsTest, EachPageShowsItsLabelsAndNotesInItsOrder) {
    MainWindow* window = Open();
    // Built but never shown; the sizers exist from construction.
    SheetOptionsDialog dialog(window, RunSettings{}, CaptionFonts{});
    const std::vector<std::vector<std::string>> expected = {
        {"Paper:", "or a size such as 210x297mm", "Orientation:", "Resolution:", "dots per inch",
         "Picture width:", "such as 42mm, 4.2cm or 1.65in; empty for the form's pixels", "Margin:",
         "such as 10mm, 1cm or 0.5in", "Output:", "[ ] Also write a CSV index of every photograph",
         "JPEG quality:", "1 to 100; less makes smaller files"},
        {"Header:", "Footer:", "Placeholders:"},
        {"Captions are printed when \"Overlay filename?\" is ticked on the form.",
         "Caption:", "Placeholders:", "Color:", "a name or (R, G, B)",
         "Size:", "points; 0 for a tenth of the width",
         "Position:", "[ ] A translucent band behind the text",
         "A long caption is:", "Date format:", "such as %Y-%m-%d or %d %B %Y"},
        {"Order:", "[ ] Reverse the order",
         "Shuffle seed:", "with Randomize; empty for a new order each run",
         "[ ] Start a new sheet at each folder (with subdirectories)",
         "Formats:", "[ ] Show both a raw file and the JPEG of the same name",
         "Photographs are:", "Layout:", "Columns:", "0 for as many as the width allows",
         "[ ] Keep decoded photographs in a cache for faster runs",
         "Lowest rating:", "stars; -1 for all, 0 leaves out rejected",
         "Colour labels:", "such as Red,Green; empty for all", "Keyword:", "empty for all",
         "[ ] Show colour labels as a bar beside the tile"},
    };
    // The counts must agree before the pages are indexed.
    ASSERT_EQ(dialog.controls().pages->GetPageCount(), expected.size());
    for (std::size_t page = 0; page < expected.size(); ++page) {
        std::vector<std::string> texts;
        TextsIn(dialog.controls().pages->GetPage(page)->GetSizer(), texts);
        EXPECT_EQ(texts, expected[page]) << page;
    }
}

// Table driven: every row placed on a page must have a control there that shows a value and gives
// it back unchanged.
TEST_F(SheetOptionsTest, EveryOptionOfTheTableWithAPlaceShowsAndReturnsIt) {
    MainWindow* window = Open();
    SheetOptionsDialog dialog(window, RunSettings{}, CaptionFonts{});
    const RunSettings defaults;
    for (const OptionRow& row : option_table()) {
        SCOPED_TRACE(std::string(row.name));
        wxWindow* control = dialog.controls().control_of(row.name);
        // Rows without a page must have no control.
        if (row.page == DialogPage::none) {
            EXPECT_EQ(control, nullptr);
            continue;
        }
        ASSERT_NE(control, nullptr);
        // On its page.
        const auto page = static_cast<std::size_t>(row.page) - 1;
        // The control's parent is the page itself, not a panel nested inside it.
        EXPECT_EQ(control->GetParent(), dialog.controls().pages->GetPage(page));
        RunSettings run;
        // Rows that take a value are set from a sample text. Switches set their bool member
        // through the pointer to member held in the row's field variant.
        if (row.takes_value) {
            ASSERT_TRUE(read_option_text(row, testing::sample_option_value(row), run));
        } else {
            run.*std::get<bool RunSettings::*>(row.field) = row.switch_value;
        }
        // The value must differ from the default, or showing it and reading it back would prove
        // nothing.
        ASSERT_NE(option_text(row, run), option_text(row, defaults));
        dialog.show_options(run);
        EXPECT_EQ(option_text(row, dialog.chosen()), option_text(row, run));
        // Showing the defaults after it checks that the control can be reset as well as set.
        dialog.show_options(defaults);
        EXPECT_EQ(option_text(row, dialog.chosen()), option_text(row, defaults));
    }
    // The quality's control is made from its row alone: a number from 1 to 100.
    auto* quality = dynamic_cast<wxSpinCtrl*>(dialog.controls().control_of("quality"));
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(quality->GetMin(), 1);
    EXPECT_EQ(quality->GetMax(), 100);
    EXPECT_EQ(quality->GetValue(), 95);
}

// The texts of a list's items, in their order.
std::vector<std::string> ItemsOf(const wxItemContainerImmutable& list) {
    std::vector<std::string> items;
    for (unsigned n = 0; n < list.GetCount(); ++n) items.push_back(from_wx(list.GetString(n)));
    return items;
}

// Copies the row's string_views into strings so they compare directly with ItemsOf.
std::vector<std::string> Texts(std::span<const std::string_view> words) {
    return {words.begin(), words.end()};
}

// Each item reads "{field}" followed by two spaces and a description that is not empty, in the
// same order as caption_fields().
TEST_F(SheetOptionsTest, TheCaptionPageOffersEveryPlaceholderWithWhatItSays) {
    SheetOptionsDialog dialog(Open(), RunSettings{}, CaptionFonts{});
    const std::vector<std::string> items = ItemsOf(*dialog.controls().caption_placeholders);
    ASSERT_EQ(items.size(), caption_fields().size());
    for (std::size_t n = 0; n < items.size(); ++n) {
        const std::string start = "{" + caption_fields()[n] + "}  ";
        EXPECT_TRUE(items[n].starts_with(start) && items[n].size() > start.size()) << items[n];
    }
    // Spot checks a middle item and the last one for their full wording.
    EXPECT_EQ(items[11], "{code}  its sheet and place, as 3-17, to find it again");
    EXPECT_EQ(items.back(), "{keywords}  its keywords");
}

TEST_F(SheetOptionsTest, ListsAndSpinControlsAreMadeFromTheirRows) {
    SheetOptionsDialog dialog(Open(), RunSettings{}, CaptionFonts{});
    for (const OptionRow& row : option_table()) {
        if (row.page == DialogPage::none) continue;
        SCOPED_TRACE(std::string(row.name));
        wxWindow* control = dialog.controls().control_of(row.name);
        // A combo box offers the row's suggestions as its items, while its text stays free.
        if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
            EXPECT_EQ(ItemsOf(*combo), Texts(row.suggestions));
        } else if (auto* list = dynamic_cast<wxChoice*>(control)) {
            // A list says each choice in words of its own, one for each word of the option.
            ASSERT_FALSE(row.labels.empty());
            EXPECT_EQ(ItemsOf(*list), Texts(row.labels));
            // Only rows whose field is a ChoiceField must have exactly one label per word of the
            // option.
            if (std::holds_alternative<ChoiceField>(row.field)) {
                EXPECT_EQ(row.labels.size(), option_words(row).size());
            }
        } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
            // The spin uses its own range only when spin_lowest is below spin_highest. When both
            // are left equal, for example 0 and 0, it falls back to the row's lowest and highest.
            const bool own = row.spin_lowest < row.spin_highest;
            EXPECT_EQ(spin->GetMin(), own ? row.spin_lowest : row.lowest);
            EXPECT_EQ(spin->GetMax(), own ? row.spin_highest : row.highest);
        } else if (auto* decimal = dynamic_cast<wxSpinCtrlDouble*>(control)) {
            EXPECT_EQ(decimal->GetMin(), static_cast<double>(row.spin_lowest));
            EXPECT_EQ(decimal->GetMax(), static_cast<double>(row.spin_highest));
            EXPECT_EQ(decimal->GetIncrement(), row.spin_step);
        }
    }
    // What a person reads in them, as it always was.
    const auto& shown = dialog.controls();
    EXPECT_EQ(ItemsOf(*shown.paper),
              (std::vector<std::string>{"letter", "legal", "tabloid", "a5", "a4", "a3"}));
    EXPECT_EQ(ItemsOf(*shown.orientation), (std::vector<std::string>{"Landscape", "Portrait"}));
    EXPECT_EQ(ItemsOf(*shown.caption_fit),
              (std::vector<std::string>{"Cut off at the tile's edges", "Drawn smaller",
                                        "Shortened in the middle with \u2026"}));
    EXPECT_EQ(ItemsOf(*shown.order),
              (std::vector<std::string>{"By name (IMG_10 before IMG_2)",
                                        "By name, numbers as numbers (IMG_2 before IMG_10)",
                                        "By date taken"}));
    EXPECT_EQ(shown.dpi->GetMin(), 72);
    EXPECT_EQ(shown.dpi->GetMax(), 1200);
    EXPECT_EQ(shown.columns->GetMin(), 0);
    EXPECT_EQ(shown.columns->GetMax(), 1000);
    // The caption size shows one decimal digit.
    EXPECT_EQ(shown.caption_size->GetDigits(), 1u);
}

TEST_F(SheetOptionsTest, TheQualityChosenIsKeptInTheSettingsFile) {
    MainWindow* window = Open();
    // Only the spin's value is set, with no event, so the dialog must read the control itself when
    // OK is answered.
    OpenSheetOptions(window, [](SheetOptionsDialog& dialog) {
        auto* quality = dynamic_cast<wxSpinCtrl*>(dialog.controls().control_of("quality"));
        quality->SetValue(30);
    });
    window->Close();
    // The key is written to the file on close, and a reopened window must show the value again.
    EXPECT_NE(testing::read_file(settings_file()).find("quality"), std::string::npos);
    MainWindow* reopened = Open();
    RunSettings shown;
    OpenSheetOptions(
        reopened, [&](SheetOptionsDialog& dialog) { shown = dialog.chosen(); }, wxID_CANCEL);
    EXPECT_EQ(shown.quality, 30);
}

TEST_F(SheetOptionsTest, APictureWidthLengthShowsItsPixelsAndIsKept) {
    MainWindow* window = Open();
    auto width_of = [](SheetOptionsDialog& dialog) {
        return dynamic_cast<wxTextCtrl*>(dialog.controls().control_of("width"));
    };
    std::string shown;
    OpenSheetOptions(window, [&](SheetOptionsDialog& dialog) {
        // 42mm is 42 / 25.4 = 1.6535 inches; at 600 dpi that is 992.1, shown as 992 pixels.
        dialog.controls().dpi->SetValue(600);
        width_of(dialog)->SetValue("42mm");
        shown = from_wx(dialog.columns_width().GetLabel());
    });
    EXPECT_EQ(shown, "Picture width 42mm at 600 dpi: 992 pixels");
    // A length is kept as its text in the config.
    EXPECT_EQ(run_settings_from(window->config).tile_length, "42mm");
    // Shown again; a whole number typed there is pixels, and goes into the form's field.
    OpenSheetOptions(window, [&](SheetOptionsDialog& dialog) {
        EXPECT_EQ(from_wx(width_of(dialog)->GetValue()), "42mm");
        // A plain number is taken as pixels: it moves to the form's width field, and the kept
        // length is cleared.
        width_of(dialog)->SetValue("300");
    });
    EXPECT_EQ(from_wx(window->form().width->GetValue()), "300");
    EXPECT_EQ(run_settings_from(window->config).tile_length, "");
}

TEST_F(SheetOptionsTest, RestoreDefaultsRestores) {
    MainWindow* window = Open();
    RunSettings changed;
    changed.paper = "a3";
    changed.header = "{page}";
    changed.order = PhotographOrder::date;
    changed.columns = 5;
    // Stored in the config before opening, so the dialog starts with them shown.
    store_sheet_options(window->config, changed);
    RunSettings restored;
    OpenSheetOptions(window, [&](SheetOptionsDialog& dialog) {
        EXPECT_EQ(from_wx(dialog.controls().paper->GetValue()), "a3");
        // After the click, chosen() must give the defaults, which store nothing. On OK the four
        // keys must also disappear from the window's config.
        Click(dialog.controls().restore_defaults);
        restored = dialog.chosen();
    });
    Config options;
    store_sheet_options(options, restored);
    EXPECT_EQ(options.size(), 0u) << "every option at its default";
    for (auto [name, value] : window->config)
        EXPECT_FALSE(name == "paper" || name == "header" || name == "order" || name == "columns")
            << name;
}

TEST_F(SheetOptionsTest, AWrongValueIsShownWhenStartIsPressed) {
    MainWindow* window = OpenReady();
    // The dialog accepts the text; the margin is only checked when a run is started.
    OpenSheetOptions(
        window, [](SheetOptionsDialog& dialog) { dialog.controls().margin->SetValue("wide"); });
    SeenMessageBox seen;
    wxTEST_DIALOG(Click(window->form().startbutton), ExpectMessageBox(seen));
    EXPECT_EQ(seen.caption, "Whoops!");
    // rfind with position 0 checks that the message starts with this text.
    EXPECT_EQ(seen.message.rfind("Invalid margin \"wide\"", 0), 0u) << seen.message;
    // The label stays Start because the run never began.
    EXPECT_EQ(window->form().startbutton->GetLabel(), "Start");

    // A seed that is no number, or past 64 bits, cannot even be kept: OK says so with the range
    // and the dialog stays.
    SheetOptionsDialog dialog(window, RunSettings{}, CaptionFonts{});
    // Shown modeless, so clicking OK runs its handler while the test keeps control. The refusal
    // box is caught by wxTEST_DIALOG.
    dialog.Show();
    // The second text is 2^64, one past the largest 64-bit unsigned value.
    for (const char* seed : {"seven", "18446744073709551616"}) {
        dialog.controls().seed->SetValue(seed);
        SeenMessageBox refused;
        wxTEST_DIALOG(Click(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))),
                      ExpectMessageBox(refused));
        EXPECT_EQ(refused.message,
                  "Invalid seed: use a whole number from 0 to 18446744073709551615    ");
        EXPECT_TRUE(dialog.IsShown());
        // Page index 3 is the fourth page, the one that holds Shuffle seed, so the dialog turns to
        // the page of the refused field.
        EXPECT_EQ(dialog.controls().pages->GetSelection(), 3);
    }
    // The largest 64-bit value itself is accepted.
    dialog.controls().seed->SetValue("18446744073709551615");
    EXPECT_EQ(dialog.chosen().shuffle_seed, std::optional<std::uint64_t>(UINT64_MAX));
}

TEST_F(SheetOptionsTest, PictureFollowsTheOptionsFromTheFirstPhotographs) {
    RunSettings run = testing::settings_for(pictures(), out());
    SheetOptionsDialog dialog(Open(), run, find_caption_fonts());
    dialog.Show();
    SheetPreviewPanel& preview = dialog.preview();
    // a, b, IMG_10 and IMG_2 make tiles; c is no picture and takes no place.
    ASSERT_TRUE(PumpUntil([&] { return preview.tiles_shown() == 4; }));
    ASSERT_TRUE(
        PumpUntil([&] { return preview.photographs_found() == std::optional<std::size_t>(4); }));
    // The plan holds as many tiles as photographs, not a full sheet of boxes.
    EXPECT_EQ(preview.tile_count(), 4u) << "the sheet ends after the last photograph";
    EXPECT_TRUE(preview.problem().empty());

    // Columns set the width: the tiles are wider and made anew.
    const double narrow = preview.plan().tiles.at(0).width;
    dialog.controls().columns->SetValue(2);
    // Setting a wxSpinCtrl's value sends no event, so the spin event is sent by hand, as a
    // person's click would send it.
    wxCommandEvent spun(wxEVT_SPINCTRL, dialog.controls().columns->GetId());
    spun.SetEventObject(dialog.controls().columns);
    dialog.controls().columns->ProcessWindowEvent(spun);
    EXPECT_GT(preview.plan().tiles.at(0).width, narrow);
    // The new plan drops the drawn tiles at once and loads them again at the new width.
    EXPECT_EQ(preview.tiles_shown(), 0u);
    EXPECT_TRUE(PumpUntil([&] { return preview.tiles_shown() == 4; }));

    // What the check finds shows in place of the sheet.
    dialog.controls().margin->SetValue("wide");
    EXPECT_EQ(preview.problem().rfind("Invalid margin", 0), 0u);
    dialog.controls().margin->SetValue("0");
    EXPECT_TRUE(preview.problem().empty());

    // Without photographs the tiles stay grey boxes of a full sheet.
    run.input_directory = home / "missing";
    SheetOptionsDialog empty(Open(), run, CaptionFonts{});
    EXPECT_EQ(empty.preview().photographs_found(), std::optional<std::size_t>(0));
    // Twelve rows of twelve boxes.
    EXPECT_EQ(empty.preview().tile_count(), 12u * 12u) << "twelve rows of twelve";
}

TEST_F(SheetOptionsTest, EveryControlHasANameAReaderCanRead) {
    SheetOptionsDialog dialog(Open(), RunSettings{}, CaptionFonts{});
    dialog.Show();
    // Lets pending events run before the names are read.
    testing::Pump();
    for (std::size_t n = 0; n < dialog.controls().pages->GetPageCount(); ++n) {
        for (wxWindow* control : dialog.controls().pages->GetPage(n)->GetChildren()) {
            // Static texts are the labels that name other controls, so they are skipped.
            if (control->IsKindOf(wxCLASSINFO(wxStaticText))) continue;
            EXPECT_FALSE(testing::AccessibleName(control).empty())
                << control->GetClassInfo()->GetClassName() << " on page " << n;
        }
    }
    // A control's name is the label beside it; the picture has a name of its own.
    EXPECT_EQ(testing::AccessibleName(dialog.controls().paper), "Paper:");
    EXPECT_EQ(testing::AccessibleName(&dialog.preview()), "Picture of the first sheet");
}

TEST_F(SheetOptionsTest, ADroppedFolderFillsItsField) {
    MainWindow* window = Open();
    // An empty file is enough: dropping a file is expected to fill the field with its folder.
    testing::write_file(home / "photo.jpg", "");
    struct Case {
        wxTextCtrl* field;
        std::string dropped;
        std::string shown;
    };
    // Folders fill the field as they are; the file fills it with the folder it lies in.
    const Case cases[] = {
        {window->form().input, pictures(), pictures()},
        {window->form().output, desktop(), desktop()},
        {window->form().input, home / "photo.jpg", home.path()},
    };
    for (const Case& c : cases) {
        auto* target = dynamic_cast<wxFileDropTarget*>(c.field->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString names;
        names.Add(to_wx(c.dropped));
        // Calls the drop target directly at 0,0 as a drop would, and expects the drop to be
        // accepted.
        EXPECT_TRUE(target->OnDropFiles(0, 0, names));
        EXPECT_EQ(from_wx(c.field->GetValue()), c.shown);
    }
}

}  // namespace
}  // namespace mosavo
