#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/dialog.h>

#include "core/run_settings.h"
#include "run/option_table.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxFlexGridSizer;
class wxListBox;
class wxNotebook;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

namespace mosavo {

class SheetPreviewPanel;

/// The controls of the sheet options dialog, page by page.
struct SheetOptionsControls {
    wxNotebook* pages = nullptr;
    // Paper and output
    wxComboBox* paper = nullptr;
    wxChoice* orientation = nullptr;
    wxSpinCtrl* dpi = nullptr;
    wxTextCtrl* margin = nullptr;
    wxChoice* sheet_format = nullptr;
    wxCheckBox* csv_index = nullptr;
    // Header and footer
    wxTextCtrl* header = nullptr;
    wxTextCtrl* footer = nullptr;
    wxListBox* heading_placeholders = nullptr;
    // Captions
    wxTextCtrl* caption_template = nullptr;
    wxListBox* caption_placeholders = nullptr;
    wxTextCtrl* caption_color = nullptr;
    wxSpinCtrlDouble* caption_size = nullptr;
    wxChoice* caption_position = nullptr;
    wxCheckBox* caption_band = nullptr;
    wxChoice* caption_fit = nullptr;
    // Photographs
    wxChoice* order = nullptr;
    wxCheckBox* reverse_order = nullptr;
    wxTextCtrl* seed = nullptr;
    wxCheckBox* per_folder = nullptr;
    wxChoice* formats = nullptr;
    wxCheckBox* keep_pairs = nullptr;
    wxChoice* fit = nullptr;
    wxSpinCtrl* columns = nullptr;
    wxCheckBox* tile_cache = nullptr;
    /// Every option's control, made from its row, with the row: those above and the rest.
    std::vector<std::pair<const OptionRow*, wxWindow*>> options;

    wxButton* restore_defaults = nullptr;

    /// The control of a long flag's option, or nullptr.
    wxWindow* control_of(std::string_view name) const;
};

/// "Sheet options": paper and output, header and footer, captions, and which photographs in
/// what order, with a small picture of the first sheet that follows the choices as they change.
/// It starts from a run's settings (the form's and the sheet options as they stand) and changes
/// nothing itself: after OK, chosen() gives the settings with the choices made.
class SheetOptionsDialog : public wxDialog {
public:
    /// `fonts` draw the captions of the picture's tiles; its photographs are read through the
    /// tile cache in `cache_folder` while the run's settings use it (empty for none).
    SheetOptionsDialog(wxWindow* parent, const RunSettings& run, CaptionFonts fonts,
                       std::string cache_folder = {});
    ~SheetOptionsDialog() override;

    /// The run's settings with the sheet options as the dialog shows them. A seed that does not
    /// read leaves the run's seed as it was.
    RunSettings chosen() const;
    /// Shows the sheet options of `run` in the controls.
    void show_options(const RunSettings& run);

    const SheetOptionsControls& controls() const { return controls_; }
    /// The line under the picture that tells the width the columns choose; hidden without
    /// columns.
    const wxStaticText& columns_width() const { return *columns_width_; }
    /// The small picture of the first sheet.
    SheetPreviewPanel& preview() const { return *preview_; }

private:
    void build();
    wxWindow* build_paper_page(wxWindow* parent);
    wxWindow* build_heading_page(wxWindow* parent);
    wxWindow* build_caption_page(wxWindow* parent);
    wxWindow* build_photograph_page(wxWindow* parent);
    /// Places an option's control, made from its row, on its page with the row's label and
    /// note. Gives the control.
    wxWindow* place(wxFlexGridSizer* grid, wxWindow* page, std::string_view name);
    /// The controls of the page's options that are not placed above, after the others.
    void add_row_controls(wxWindow* page, wxFlexGridSizer* grid, DialogPage place);
    /// Keeps the dialog within the screen, its pages scrolling when they do not fit.
    void fit_screen(wxBoxSizer* top);
    void bind_changes();
    void options_changed();
    void on_ok(wxCommandEvent& event);

    RunSettings run_;
    SheetOptionsControls controls_;
    SheetPreviewPanel* preview_ = nullptr;
    wxStaticText* columns_width_ = nullptr;
    // The heading field that a chosen placeholder goes into: the last one that had the focus.
    wxTextCtrl* heading_target_ = nullptr;
};

}  // namespace mosavo
