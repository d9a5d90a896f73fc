/*
 * Reads the control's natural size from GTK's preferred-size query, ignoring the minimum size.
 */
#include "ui/natural_size.h"

#include <gtk/gtk.h>

#include <wx/window.h>

namespace mosavo {

wxSize natural_size(wxWindow& control) {
    GtkRequisition natural;
    gtk_widget_get_preferred_size(control.GetHandle(), nullptr, &natural);
    return {natural.width, natural.height};
}

}  // namespace mosavo
