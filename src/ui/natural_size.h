#pragma once

class wxSize;
class wxWindow;

namespace mosavo {

/// The size that the desktop's toolkit wants for the control's own content in the current font
/// and theme, without the wider default that wx gives every button.
wxSize natural_size(wxWindow& control);

}  // namespace mosavo
