#pragma once

// What a screen reader learns about a control: GTK's accessibility object of the widget that
// takes the focus.

#include <gtk/gtk.h>

#include <string>

#include <wx/window.h>

namespace mosavo::testing {

inline AtkObject* Accessible(wxWindow* window) {
    GtkWidget* widget = window->IsTopLevel() ? window->GetHandle() : window->GetConnectWidget();
    return gtk_widget_get_accessible(widget);
}

inline std::string AccessibleName(wxWindow* window) {
    const char* name = atk_object_get_name(Accessible(window));
    return name ? name : "";
}

inline std::string AccessibleDescription(wxWindow* window) {
    const char* description = atk_object_get_description(Accessible(window));
    return description ? description : "";
}

/// The accessible object that `window`'s relation of `type` points to, or null.
inline AtkObject* RelationTarget(wxWindow* window, AtkRelationType type) {
    AtkRelationSet* relations = atk_object_ref_relation_set(Accessible(window));
    AtkObject* target = nullptr;
    if (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type)) {
        GPtrArray* targets = atk_relation_get_target(relation);
        if (targets->len > 0) target = ATK_OBJECT(g_ptr_array_index(targets, 0));
    }
    g_object_unref(relations);
    return target;
}

}  // namespace mosavo::testing
