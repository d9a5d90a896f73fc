#include "ui/option_controls.h"

#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "core/number_text.h"
#include "core/translation.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

wxArrayString items_of(std::span<const std::string_view> texts) {
    wxArrayString items;
    for (std::string_view text : texts) items.Add(to_wx(std::string(text)));
    return items;
}

wxArrayString translated_items(std::span<const std::string_view> texts) {
    wxArrayString items;
    for (std::string_view text : texts) items.Add(translated(text));
    return items;
}

// A list says what each choice does where the row has the words for it; else it shows the
// words as the command line takes them.
wxChoice* new_choice(wxWindow* parent, const OptionRow& row,
                     std::span<const std::string_view> words) {
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        row.labels.empty() ? items_of(words) : translated_items(row.labels));
}

// The dialog may offer a narrower or wider range than the command line takes.
std::pair<std::int64_t, std::int64_t> spin_range(const OptionRow& row) {
    if (row.spin_lowest < row.spin_highest) return {row.spin_lowest, row.spin_highest};
    return {row.lowest, row.highest};
}

// The place a choice control shows: the choice's among its words, or for a switch (the
// orientation) 1 when on.
int chosen_place(const OptionRow& row, const RunSettings& run) {
    if (const auto* field = std::get_if<ChoiceField>(&row.field))
        return static_cast<int>(field->get(run));
    return run.*std::get<bool RunSettings::*>(row.field) ? 1 : 0;
}

void choose_place(const OptionRow& row, int place, RunSettings& run) {
    if (const auto* field = std::get_if<ChoiceField>(&row.field)) {
        if (place >= 0 && static_cast<std::size_t>(place) < field->words.size())
            field->set(run, static_cast<std::size_t>(place));
        else
            field->set(run, 0);
        return;
    }
    run.*std::get<bool RunSettings::*>(row.field) = place == 1;
}

}  // namespace

wxWindow* new_option_control(wxWindow* parent, const OptionRow& row) {
    if (row.control == DialogControl::list) return new_choice(parent, row, {});
    if (row.control == DialogControl::field_with_suggestions)
        return new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              items_of(row.suggestions));
    if (std::holds_alternative<bool RunSettings::*>(row.field))
        return new wxCheckBox(parent, wxID_ANY, translated(row.label));
    const auto [lowest, highest] = spin_range(row);
    if (std::holds_alternative<std::int64_t RunSettings::*>(row.field))
        return new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, static_cast<int>(lowest), static_cast<int>(highest));
    if (const auto* field = std::get_if<ChoiceField>(&row.field))
        return new_choice(parent, row, field->words);
    if (std::holds_alternative<double RunSettings::*>(row.field)) {
        auto* spin = new wxSpinCtrlDouble(
            parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
            static_cast<double>(lowest), static_cast<double>(highest), 0, row.spin_step);
        if (row.spin_step < 1) spin->SetDigits(1);
        return spin;
    }
    return new wxTextCtrl(parent, wxID_ANY);
}

void show_option(const OptionRow& row, wxWindow* control, const RunSettings& run) {
    const std::string text = option_text(row, run);
    // A combo box is a choice too: it goes first.
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->ChangeValue(to_wx(text));
    else if (auto* box = dynamic_cast<wxCheckBox*>(control))
        box->SetValue(text == "1");
    else if (auto* choice = dynamic_cast<wxChoice*>(control))
        choice->SetSelection(chosen_place(row, run));
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
        spin->SetValue(static_cast<int>(std::stoll(text)));
    else if (auto* spin_double = dynamic_cast<wxSpinCtrlDouble*>(control))
        spin_double->SetValue(run.*std::get<double RunSettings::*>(row.field));
    else if (auto* field = dynamic_cast<wxTextCtrl*>(control))
        field->ChangeValue(to_wx(text));
}

void take_option(const OptionRow& row, wxWindow* control, RunSettings& run) {
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        // A switch's control shows its field, whichever way the switch turns it.
        run.*std::get<bool RunSettings::*>(row.field) = box->GetValue();
        return;
    }
    if (auto* choice = dynamic_cast<wxChoice*>(control);
        choice && !dynamic_cast<wxComboBox*>(control)) {
        choose_place(row, choice->GetSelection(), run);
        return;
    }
    if (auto* spin_double = dynamic_cast<wxSpinCtrlDouble*>(control)) {
        run.*std::get<double RunSettings::*>(row.field) = spin_double->GetValue();
        return;
    }
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
        // The control keeps to its own range, which may be wider than the command line's.
        run.*std::get<std::int64_t RunSettings::*>(row.field) = spin->GetValue();
        return;
    }
    std::string text;
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        text = from_wx(combo->GetValue());
    else if (auto* field = dynamic_cast<wxTextCtrl*>(control))
        text = from_wx(field->GetValue());
    // A seed that does not read leaves the run's seed as it was.
    if (auto* seed = std::get_if<std::optional<std::uint64_t> RunSettings::*>(&row.field)) {
        if (auto read = read_seed(text)) run.*(*seed) = *read;
        return;
    }
    read_option_text(row, text, run);
}

void bind_option_change(wxWindow* control, const std::function<void(wxEvent&)>& changed) {
    if (dynamic_cast<wxComboBox*>(control)) {
        control->Bind(wxEVT_TEXT, changed);
        control->Bind(wxEVT_COMBOBOX, changed);
    } else if (dynamic_cast<wxTextCtrl*>(control)) {
        control->Bind(wxEVT_TEXT, changed);
    } else if (dynamic_cast<wxChoice*>(control)) {
        control->Bind(wxEVT_CHOICE, changed);
    } else if (dynamic_cast<wxCheckBox*>(control)) {
        control->Bind(wxEVT_CHECKBOX, changed);
    } else if (dynamic_cast<wxSpinCtrl*>(control)) {
        control->Bind(wxEVT_SPINCTRL, changed);
        // Typing a number changes the spin control before it is left.
        control->Bind(wxEVT_TEXT, changed);
    } else if (dynamic_cast<wxSpinCtrlDouble*>(control)) {
        control->Bind(wxEVT_SPINCTRLDOUBLE, changed);
        control->Bind(wxEVT_TEXT, changed);
    }
}

std::optional<std::optional<std::uint64_t>> read_seed(const std::string& text) {
    if (text.empty()) return std::optional<std::uint64_t>();
    // Every seed the settings file can hold.
    std::optional<std::uint64_t> seed = read_unsigned(text);
    if (!seed) return std::nullopt;
    return seed;
}

}  // namespace mosavo
