#pragma once

// What screen readers learn about the controls. On GTK they read the widgets' ATK objects, which
// wx does not fill in: a text field has no name of its own and is not tied to its label.

class wxCheckBox;
class wxStaticText;
class wxString;
class wxWindow;

namespace mosavo {

/// Gives the control the name that screen readers announce for it.
void set_accessible_name(wxWindow& control, const wxString& name);

/// Gives the control a description that screen readers read after its name.
void set_accessible_description(wxWindow& control, const wxString& description);

/// Ties a form label to the control it names, both ways, and gives the control the label's text,
/// without the blanks around it, as its name.
void link_label(wxStaticText& label, wxWindow& control);

/// Lets a click on the label toggle the check box, as a click on the box's own text does.
void toggle_on_click(wxStaticText& label, wxCheckBox& box);

}  // namespace mosavo
