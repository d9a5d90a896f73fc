#include "ui/accessible.h"

#include <gtk/gtk.h>

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace mosavo {

namespace {

// The widget that takes the focus is the one that screen readers announce: for a multi-line text
// field that is the text view inside its scrolled window.
AtkObject* accessible_of(wxWindow& window) {
    GtkWidget* widget = window.IsTopLevel() ? window.GetHandle() : window.GetConnectWidget();
    return gtk_widget_get_accessible(widget);
}

}  // namespace

void set_accessible_name(wxWindow& control, const wxString& name) {
    atk_object_set_name(accessible_of(control), name.utf8_str());
}

void set_accessible_description(wxWindow& control, const wxString& description) {
    atk_object_set_description(accessible_of(control), description.utf8_str());
}

void link_label(wxStaticText& label, wxWindow& control) {
    AtkObject* label_object = accessible_of(label);
    AtkObject* control_object = accessible_of(control);
    atk_object_add_relationship(control_object, ATK_RELATION_LABELLED_BY, label_object);
    atk_object_add_relationship(label_object, ATK_RELATION_LABEL_FOR, control_object);
    // Not every screen reader follows the relation, so the name is given as well.
    wxString name = label.GetLabel();
    set_accessible_name(control, name.Trim(true).Trim(false));
}

void toggle_on_click(wxStaticText& label, wxCheckBox& box) {
    auto toggle = [&box](wxMouseEvent& event) {
        event.Skip();
        if (!box.IsEnabled()) return;
        box.SetFocus();
        box.SetValue(!box.GetValue());
        wxCommandEvent toggled(wxEVT_CHECKBOX, box.GetId());
        toggled.SetInt(box.GetValue());
        toggled.SetEventObject(&box);
        box.ProcessWindowEvent(toggled);
    };
    // The second click of a quick pair arrives as a double click; it toggles again, as on the
    // box's own text.
    label.Bind(wxEVT_LEFT_DOWN, toggle);
    label.Bind(wxEVT_LEFT_DCLICK, toggle);
}

}  // namespace mosavo
