#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>

class wxCommandEvent;

namespace mosavo {

/// Opens a web address; gives false when nothing could be started.
using AddressOpener = std::function<bool(const std::string& address)>;

/// The home page that the About box's "Homepage" button opens, as set when building.
const std::string& homepage_address();

/// The About box: the logo from "logo.png" in the program's folder, what the program does, its
/// terms of use, postal address and version (the build's, as `mosavo-cli --version` shows it),
/// and the "Ok" and "Homepage" buttons. It reads the logo anew each time it is built. Run it with
/// ShowModal and destroy it afterwards.
class ShowAbout : public wxDialog {
public:
    /// Builds the box; `open_address` opens the home page (the default browser unless a test
    /// stands in for it).
    ShowAbout(wxWindow* parent, wxWindowID id, const wxString& title,
              AddressOpener open_address = AddressOpener());

private:
    void onClose(wxCommandEvent& event);
    void onHome(wxCommandEvent& event);

    AddressOpener open_address_;
};

}  // namespace mosavo
