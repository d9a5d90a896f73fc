#pragma once

// Texts cross between the program (bytes, UTF-8 by convention) and wx (wide strings) here.

#include <string>
#include <string_view>

class wxString;

namespace mosavo {

/// A text for a control. Bytes that are not UTF-8 (a folder name from an older system, a
/// hand-edited settings file) still show, as stand-in characters that from_wx turns back into
/// the same bytes.
wxString to_wx(std::string_view text);

/// A text of the catalogue (UTF-8, as marked with N_) in the user's language.
wxString translated(std::string_view text);

/// A control's text as bytes: UTF-8, with the stand-ins of to_wx restored to their bytes.
std::string from_wx(const wxString& text);

}  // namespace mosavo
