/*
 * Builds the "Sheet options" dialog: four notebook pages of option controls, made from the option
 * table, beside a live picture of the first sheet. place() makes each control from its table row
 * and records the row and control as a pair in controls_.options. That one list drives
 * show_options (settings into controls), chosen() (controls read over a copy of the settings
 * passed in) and the change binding. Every change calls options_changed, which redraws the picture
 * and shows the picture width the settings give. OK closes the dialog only once the seed field
 * reads as a seed.
 */
#include "ui/sheet_options_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "core/translation.h"
#include "run/option_table.h"
#include "run/run_check.h"
#include "ui/accessible.h"
#include "ui/option_controls.h"
#include "ui/sheet_preview_panel.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

// text is inserted as it stands; meaning is only marked for translation here and is translated
// when the list is built.
struct Placeholder {
    const char* text;
    const char* meaning;
};
// The list rows follow this order, so the list's selected index picks the placeholder out of this
// array when it is inserted.
const std::array<Placeholder, 7> heading_placeholders = {{
    {"{folder}", N_("the folder's name")},
    {"{path}", N_("the input folder's full path")},
    {"{page}", N_("the sheet's number")},
    {"{date}", N_("the day of the run")},
    {"{first}", N_("the earliest capture time on the sheet")},
    {"{last}", N_("the latest capture time on the sheet")},
    {"{count}", N_("the photographs on the sheet")},
}};

// What the caption's fields say, for the list beside the template.
const char* caption_field_meaning(const std::string& field) {
    // Looked up by name, so the order here need not follow caption_fields().
    static const std::array<std::pair<const char*, const char*>, 15> meanings = {{
        {"caption", N_("the file name as \"Overlay filename?\" prints it")},
        {"name", N_("the file name")},
        {"stem", N_("the file name without its extension")},
        {"relpath", N_("the path below the input folder")},
        {"n", N_("the photograph's number in the run")},
        {"date", N_("the day it was taken")},
        {"time", N_("the time it was taken")},
        {"camera", N_("the camera")},
        {"lens", N_("the lens")},
        {"exposure", N_("shutter, aperture and ISO")},
        {"size", N_("its width \u00D7 height in pixels")},
        {"code", N_("its sheet and place, as 3-17, to find it again")},
        {"rating", N_("its stars from the photo manager")},
        {"label", N_("its colour label")},
        {"keywords", N_("its keywords")},
    }};
    for (const auto& [name, meaning] : meanings)
        if (field == name) return meaning;
    // A field missing from this table gets an empty meaning; its list row then shows only the
    // placeholder.
    return "";
}

// Two columns of labels and controls, the controls taking the width.
wxFlexGridSizer* new_grid() {
    // Two columns, 6 pixels between rows and 8 between columns.
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    // Only the control column takes extra width; labels keep their natural size.
    grid->AddGrowableCol(1);
    return grid;
}

// A labelled row: the label, tied to the control for screen readers, and the control with an
// optional note after it, which screen readers read as the control's description.
void add_row(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* control,
             const char* note = "") {
    auto* text = new wxStaticText(parent, wxID_ANY, translated(label));
    // Labels sit right-aligned against their controls.
    grid->Add(text, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    link_label(*text, *control);
    // Without a note the control fills its grid cell directly.
    if (*note == '\0') {
        grid->Add(control, 1, wxEXPAND);
        return;
    }
    // With a note, the control takes the cell's spare width and the note keeps its natural width
    // to its right.
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    cell->Add(control, 1, wxALIGN_CENTER_VERTICAL);
    cell->Add(new wxStaticText(parent, wxID_ANY, translated(note)), 0,
              wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    grid->Add(cell, 1, wxEXPAND);
    set_accessible_description(*control, translated(note));
}

// A check box in the control column.
void add_check(wxFlexGridSizer* grid, wxCheckBox* box) {
    // An empty cell in the label column keeps the check box in the control column and the grid in
    // step.
    grid->Add(0, 0);
    grid->Add(box);
}

// A page that asks for the room of its contents, as a panel does, and scrolls when the screen is
// too small for the dialog to show it whole.
class ScrolledPage : public wxScrolledWindow {
public:
    using wxScrolledWindow::wxScrolledWindow;

protected:
    // Once the dialog has given it a smaller size, that is what the page asks for.
    wxSize DoGetBestSize() const override {
        // Before fit_screen gives the page a fully specified minimum, the page asks for its whole
        // content. After that, it asks for only the minimum, so the notebook can shrink and the
        // page scrolls.
        if (GetMinSize().IsFullySpecified() || !GetSizer()) return GetMinSize();
        return GetSizer()->GetMinSize();
    }
};

wxScrolledWindow* new_page(wxWindow* parent) {
    auto* page = new ScrolledPage(parent, wxID_ANY);
    // Ten pixels for each scroll step, in both directions.
    page->SetScrollRate(10, 10);
    // Without bars until the screen turns out too small: they would take room of their own.
    page->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    return page;
}

void finish_page(wxScrolledWindow* page, wxSizer* content) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    // A 10-pixel margin on every side of the page's content.
    outer->Add(content, 1, wxEXPAND | wxALL, 10);
    page->SetSizer(outer);
}

// A list a few lines high, which scrolls for the rest.
wxListBox* new_list(wxWindow* parent, const wxArrayString& items) {
    auto* list =
        new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, wxLB_SINGLE);
    // Six text lines high, the width left to the sizer.
    list->SetInitialSize(wxSize(-1, list->GetCharHeight() * 6));
    // The first item starts chosen, so Insert works without a click in the list first.
    list->SetSelection(0);
    return list;
}

// Puts the text at the field's cursor, in place of a selection.
void insert_at_cursor(wxTextCtrl* field, const wxString& text) {
    long from = 0, to = 0;
    // With no selection both ends are the cursor position, so Replace becomes a plain insertion.
    field->GetSelection(&from, &to);
    field->Replace(from, to, text);
    field->SetFocus();
    // The caret goes after the inserted text: replacing positions 3 to 7 with "{page}" (6
    // characters) leaves it at 9.
    field->SetInsertionPoint(from + static_cast<long>(text.length()));
}

}  // namespace

SheetOptionsDialog::SheetOptionsDialog(wxWindow* parent, const RunSettings& run, CaptionFonts fonts,
                                       std::string cache_folder)
    : wxDialog(parent, wxID_ANY, _("Sheet options"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      run_(run) {
    // The picture must exist before build(), which lays it out beside the pages.
    preview_ = new SheetPreviewPanel(this, std::move(fonts), std::move(cache_folder));
    build();
    // The controls are filled before the change handlers are bound; show_options itself calls
    // options_changed once at the end.
    show_options(run_);
    bind_changes();
}

SheetOptionsDialog::~SheetOptionsDialog() = default;

void SheetOptionsDialog::build() {
    // Page order matters: on_ok selects page 3, the Photographs page, to show the seed field.
    controls_.pages = new wxNotebook(this, wxID_ANY);
    controls_.pages->AddPage(build_paper_page(controls_.pages), _("Paper and output"));
    controls_.pages->AddPage(build_heading_page(controls_.pages), _("Header and footer"));
    controls_.pages->AddPage(build_caption_page(controls_.pages), _("Captions"));
    controls_.pages->AddPage(build_photograph_page(controls_.pages), _("Photographs"));
    set_accessible_name(*controls_.pages, _("Sheet options"));

    auto* preview_box = new wxBoxSizer(wxVERTICAL);
    auto* preview_label = new wxStaticText(this, wxID_ANY, _("The first sheet:"));
    preview_box->Add(preview_label, 0, wxBOTTOM, 4);
    preview_box->Add(preview_, 1, wxEXPAND);
    // The width that the columns choose, under the picture; hidden without columns.
    columns_width_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    columns_width_->Hide();
    preview_box->Add(columns_width_, 0, wxTOP, 4);
    set_accessible_name(*preview_, _("Picture of the first sheet"));
    // Tab skips the picture: there is nothing in it to do with the keyboard.
    preview_->SetCanFocus(false);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(controls_.pages, 1, wxEXPAND | wxRIGHT, 10);
    top->Add(preview_box, 0, wxEXPAND | wxTOP, 4);

    controls_.restore_defaults = new wxButton(this, wxID_ANY, _("Restore defaults"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(controls_.restore_defaults, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_VERTICAL);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND | wxALL, 10);
    all->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // The pages and the picture share what the dialog grows by in the proportion of their own
    // widths, so that fitted each has just its own.
    top->Layout();
    // Each child's proportion is its own fitted width, at least 1: with pages of 400 pixels and a
    // picture of 300, a widening of 70 gives them 40 and 30. The Layout before it makes those
    // minimum widths current.
    for (wxSizerItem* item : top->GetChildren())
        item->SetProportion(std::max(1, item->GetMinSizeWithBorder().x));
    // The dialog first takes the size of its whole content; fit_screen may then cut it down.
    SetSizerAndFit(all);
    fit_screen(top);
    CentreOnParent();
}

wxWindow* SheetOptionsDialog::build_paper_page(wxWindow* parent) {
    wxScrolledWindow* page = new_page(parent);
    wxFlexGridSizer* grid = new_grid();
    // The casts rely on new_option_control making that kind of control for the named row.
    controls_.paper = static_cast<wxComboBox*>(place(grid, page, "paper"));
    controls_.orientation = static_cast<wxChoice*>(place(grid, page, "portrait"));
    controls_.dpi = static_cast<wxSpinCtrl*>(place(grid, page, "dpi"));
    // Kept only in controls_.options, which is enough for it to be filled, read and watched.
    place(grid, page, "width");
    controls_.margin = static_cast<wxTextCtrl*>(place(grid, page, "margin"));
    controls_.sheet_format = static_cast<wxChoice*>(place(grid, page, "format"));
    controls_.csv_index = static_cast<wxCheckBox*>(place(grid, page, "index"));
    // Places the rest of this page's table rows after the named ones, in table order; those
    // already placed are skipped.
    add_row_controls(page, grid, DialogPage::paper);
    finish_page(page, grid);
    return page;
}

wxWindow* SheetOptionsDialog::build_heading_page(wxWindow* parent) {
    wxScrolledWindow* page = new_page(parent);
    wxFlexGridSizer* grid = new_grid();
    controls_.header = static_cast<wxTextCtrl*>(place(grid, page, "header"));
    controls_.footer = static_cast<wxTextCtrl*>(place(grid, page, "footer"));
    wxArrayString items;
    for (const Placeholder& placeholder : heading_placeholders)
        items.Add(wxString::FromUTF8(placeholder.text) + "  " + translated(placeholder.meaning));
    controls_.heading_placeholders = new_list(page, items);
    auto* insert = new wxButton(page, wxID_ANY, _("Insert"));
    set_accessible_name(*insert, _("Insert the placeholder"));
    // The header is where Insert puts the placeholder until the footer has been focused.
    heading_target_ = controls_.header;
    add_row(grid, page, N_("Placeholders:"), controls_.heading_placeholders);
    // An empty label cell puts Insert under the list, in the control column.
    grid->Add(0, 0);
    grid->Add(insert);
    add_row_controls(page, grid, DialogPage::heading);
    set_accessible_description(*controls_.heading_placeholders,
                               _("Insert puts the chosen placeholder into the header or footer, "
                                 "whichever was edited last"));

    // The same handler serves the button and a double-click; with nothing chosen it does nothing.
    auto insert_chosen = [this](wxCommandEvent&) {
        const int chosen = controls_.heading_placeholders->GetSelection();
        if (chosen == wxNOT_FOUND) return;
        insert_at_cursor(
            heading_target_,
            wxString::FromUTF8(heading_placeholders[static_cast<std::size_t>(chosen)].text));
    };
    insert->Bind(wxEVT_BUTTON, insert_chosen);
    controls_.heading_placeholders->Bind(wxEVT_LISTBOX_DCLICK, insert_chosen);
    for (wxTextCtrl* field : {controls_.header, controls_.footer})
        field->Bind(wxEVT_SET_FOCUS, [this, field](wxFocusEvent& event) {
            heading_target_ = field;
            event.Skip();
        });
    finish_page(page, grid);
    return page;
}

wxWindow* SheetOptionsDialog::build_caption_page(wxWindow* parent) {
    wxScrolledWindow* page = new_page(parent);
    auto* note = new wxStaticText(
        page, wxID_ANY,
        _("Captions are printed when \"Overlay filename?\" is ticked on the form."));
    wxFlexGridSizer* grid = new_grid();
    controls_.caption_template = static_cast<wxTextCtrl*>(place(grid, page, "caption"));
    wxArrayString fields;
    // The list rows follow caption_fields(), so the chosen index finds the same field again when
    // inserting.
    for (const std::string& field : caption_fields())
        fields.Add("{" + to_wx(field) + "}  " + translated(caption_field_meaning(field)));
    controls_.caption_placeholders = new_list(page, fields);
    auto* insert = new wxButton(page, wxID_ANY, _("Insert"));
    set_accessible_name(*insert, _("Insert the placeholder into the caption"));
    add_row(grid, page, N_("Placeholders:"), controls_.caption_placeholders);
    grid->Add(0, 0);
    grid->Add(insert);
    controls_.caption_color = static_cast<wxTextCtrl*>(place(grid, page, "caption-color"));
    controls_.caption_size = static_cast<wxSpinCtrlDouble*>(place(grid, page, "caption-size"));
    controls_.caption_position = static_cast<wxChoice*>(place(grid, page, "caption-position"));
    controls_.caption_band = static_cast<wxCheckBox*>(place(grid, page, "caption-band"));
    controls_.caption_fit = static_cast<wxChoice*>(place(grid, page, "caption-fit"));
    add_row_controls(page, grid, DialogPage::caption);

    auto insert_chosen = [this](wxCommandEvent&) {
        const int chosen = controls_.caption_placeholders->GetSelection();
        if (chosen == wxNOT_FOUND) return;
        // Braces are added around the field name, as the list shows it.
        insert_at_cursor(controls_.caption_template,
                         "{" + to_wx(caption_fields()[static_cast<std::size_t>(chosen)]) + "}");
    };
    insert->Bind(wxEVT_BUTTON, insert_chosen);
    controls_.caption_placeholders->Bind(wxEVT_LISTBOX_DCLICK, insert_chosen);

    auto* content = new wxBoxSizer(wxVERTICAL);
    // The note about "Overlay filename?" sits above the grid, outside its two columns.
    content->Add(note, 0, wxBOTTOM, 8);
    content->Add(grid, 1, wxEXPAND);
    finish_page(page, content);
    return page;
}

wxWindow* SheetOptionsDialog::build_photograph_page(wxWindow* parent) {
    wxScrolledWindow* page = new_page(parent);
    wxFlexGridSizer* grid = new_grid();
    controls_.order = static_cast<wxChoice*>(place(grid, page, "order"));
    controls_.reverse_order = static_cast<wxCheckBox*>(place(grid, page, "reverse"));
    controls_.seed = static_cast<wxTextCtrl*>(place(grid, page, "seed"));
    controls_.per_folder = static_cast<wxCheckBox*>(place(grid, page, "per-folder"));
    controls_.formats = static_cast<wxChoice*>(place(grid, page, "formats"));
    controls_.keep_pairs = static_cast<wxCheckBox*>(place(grid, page, "keep-pairs"));
    controls_.fit = static_cast<wxChoice*>(place(grid, page, "fit"));
    // Not kept in a member; it is read and filled through controls_.options like the rest.
    place(grid, page, "layout");
    controls_.columns = static_cast<wxSpinCtrl*>(place(grid, page, "columns"));
    // The "no-cache" row is kept as tile_cache.
    controls_.tile_cache = static_cast<wxCheckBox*>(place(grid, page, "no-cache"));
    add_row_controls(page, grid, DialogPage::photographs);
    finish_page(page, grid);
    return page;
}

wxWindow* SheetOptionsControls::control_of(std::string_view name) const {
    // A linear search by row name; a row not yet placed gives nullptr, which add_row_controls
    // takes as "still to place".
    for (const auto& [row, control] : options)
        if (row->name == name) return control;
    return nullptr;
}

wxWindow* SheetOptionsDialog::place(wxFlexGridSizer* grid, wxWindow* page, std::string_view name) {
    // The name must be in the option table; the result is dereferenced without a check.
    const OptionRow& row = *option_row(name);
    wxWindow* control = new_option_control(page, row);
    // A check box carries its label itself.
    if (dynamic_cast<wxCheckBox*>(control))
        add_check(grid, static_cast<wxCheckBox*>(control));
    else
        add_row(grid, page, std::string(row.label).c_str(), control, std::string(row.note).c_str());
    controls_.options.emplace_back(&row, control);
    return control;
}

void SheetOptionsDialog::add_row_controls(wxWindow* page, wxFlexGridSizer* grid, DialogPage place) {
    for (const OptionRow& row : option_table())
        if (row.page == place && !controls_.control_of(row.name)) this->place(grid, page, row.name);
}

void SheetOptionsDialog::show_options(const RunSettings& run) {
    for (const auto& [row, control] : controls_.options) show_option(*row, control, run);
    options_changed();
}

RunSettings SheetOptionsDialog::chosen() const {
    // Starting from the settings given to the constructor keeps the values of settings that no
    // control shows.
    RunSettings run = run_;
    for (const auto& [row, control] : controls_.options) take_option(*row, control, run);
    return run;
}

void SheetOptionsDialog::bind_changes() {
    auto changed = [this](wxEvent& event) {
        // Skip first, so the control's own handling of the event still runs.
        event.Skip();
        options_changed();
    };
    for (const auto& [row, control] : controls_.options) bind_option_change(control, changed);

    controls_.restore_defaults->Bind(wxEVT_BUTTON,
                                     [this](wxCommandEvent&) { show_options(RunSettings{}); });
    // Bound to the OK id, so on_ok decides whether the dialog closes.
    Bind(wxEVT_BUTTON, &SheetOptionsDialog::on_ok, this, wxID_OK);
}

void SheetOptionsDialog::fit_screen(wxBoxSizer* top) {
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    // A window on no display is measured against display 0.
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    // What the contents ask for: the window itself may already have been cut to the screen.
    const wxSize whole = ClientToWindowSize(GetSizer()->GetMinSize());
    if (whole.x <= screen.width && whole.y <= screen.height) {
        // When it fits, the dialog cannot be shrunk below its content.
        SetMinSize(whole);
        return;
    }
    // Too large for the screen: the picture goes below the pages, which give up their room and
    // scroll, and the two share the height.
    top->SetOrientation(wxVERTICAL);
    // Equal shares now replace the width-based proportions set in build().
    for (wxSizerItem* item : top->GetChildren()) item->SetProportion(1);
    for (std::size_t i = 0; i < controls_.pages->GetPageCount(); ++i) {
        auto* page = static_cast<wxScrolledWindow*>(controls_.pages->GetPage(i));
        page->ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
        // Through ScrolledPage::DoGetBestSize this minimum becomes what each page asks for; the
        // invalidation drops the best size worked out before.
        page->SetMinSize(FromDIP(wxSize(150, 100)));
        page->InvalidateBestSize();
    }
    preview_->SetMinSize(FromDIP(wxSize(100, 100)));
    // The old minimum is cleared first, so it cannot hold up the smallest size measured next.
    SetMinSize(wxDefaultSize);
    const wxSize smallest = ClientToWindowSize(GetSizer()->GetMinSize());
    // The whole size clamped to the screen on each axis: 1200×900 on a 1280×800 area gives
    // 1200×800.
    const wxSize fitting(std::min(whole.x, screen.width), std::min(whole.y, screen.height));
    // The minimum may not exceed the fitted size, so the dialog can always be made as small as the
    // screen allows.
    SetMinSize(wxSize(std::min(smallest.x, fitting.x), std::min(smallest.y, fitting.y)));
    SetSize(fitting);
    Layout();
    // GTK lets a dialog shown for the first time take its smallest size.
    CallAfter([this, fitting] {
        SetSize(fitting);
        Layout();
    });
}

void SheetOptionsDialog::options_changed() {
    // Until the Photographs page has made the columns control, nothing is read or previewed.
    if (controls_.columns == nullptr) return;
    const RunSettings run = chosen();
    preview_->show(run);
    // The width the columns choose, or the pixels of a width given as a length, once the
    // settings make a sheet.
    const bool by_length = !run.tile_length.empty() && run.tile_length != "0";
    // The width is shown only when the preview reports no problem, since only then does its plan
    // give a width.
    const bool shows_width = (run.columns > 0 || by_length) && preview_->problem().empty();
    // With 5 columns the label reads "Picture width for 5 columns: " followed by the plan's tile
    // width.
    if (shows_width && run.columns > 0)
        columns_width_->SetLabel(wxString::Format(
            _("Picture width for %lld columns: %lld"), static_cast<long long>(run.columns),
            static_cast<long long>(preview_->plan().tile_width)));
    else if (shows_width)
        columns_width_->SetLabel(wxString::Format(
            _("Picture width %s at %lld dpi: %lld pixels"), to_wx(run.tile_length),
            static_cast<long long>(run.dpi), static_cast<long long>(preview_->plan().tile_width)));
    // The layout is redone only when the label appears or disappears, not on every change of its
    // text.
    if (columns_width_->IsShown() != shows_width) {
        columns_width_->Show(shows_width);
        Layout();
    }
}

void SheetOptionsDialog::on_ok(wxCommandEvent& event) {
    // The one value the settings could not keep as typed; everything else the check at Start
    // reports in the words of the command line.
    if (!read_seed(from_wx(controls_.seed->GetValue()))) {
        wxMessageDialog box(this, to_wx(tr(kInvalidSeed) + "    "), _("Whoops!"),
                            wxOK | wxICON_EXCLAMATION);
        box.ShowModal();
        controls_.pages->SetSelection(3);
        controls_.seed->SetFocus();
        return;
    }
    // Skip lets the dialog's own OK handling close it.
    event.Skip();
}

}  // namespace mosavo
