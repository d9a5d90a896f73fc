#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/run_settings.h"
#include "run/option_table.h"

class wxEvent;
class wxWindow;

namespace mosavo {

/// A control for an option made from its row alone: the row's control (a list of its labels for
/// a switch, a field with its suggestions), else a check box labelled with the row's label for a
/// switch, a spin control over the row's range for a number, a list of the choices' labels (or
/// words) for a choice, a field for the rest.
wxWindow* new_option_control(wxWindow* parent, const OptionRow& row);

/// Shows the option's value in `run` in its control (check box, choice, spin control, combo box
/// or text field).
void show_option(const OptionRow& row, wxWindow* control, const RunSettings& run);

/// Sets the option's field in `run` from its control. A text that does not read as the option's
/// value leaves the field as it was.
void take_option(const OptionRow& row, wxWindow* control, RunSettings& run);

/// Calls `changed` whenever the control's value changes, typing included.
void bind_option_change(wxWindow* control, const std::function<void(wxEvent&)>& changed);

/// A seed as a field holds it: nothing for an empty field, else a whole number from 0 to
/// 2^64 - 1; nothing at all for any other text.
std::optional<std::optional<std::uint64_t>> read_seed(const std::string& text);

}  // namespace mosavo
