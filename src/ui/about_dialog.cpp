#include "ui/about_dialog.h"

#include <exception>
#include <utility>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "core/translation.h"
#include "run/run_environment.h"
#include "ui/accessible.h"
#include "ui/natural_size.h"
#include "ui/program_folder.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

const wxPoint description_position(30, 50);
const wxSize button_size(70, 30);

// TRANSLATORS: the About box; keep the address as it is and the line breaks roughly where they
// are. The %s at the end is the version number.
const char description[] =
    N_("Mosavo takes a directory and subdirectories of pictures and\n"
       "lays them out in a mosavo that looks purdy when printed from\n"
       "Photoshop, Irfanview or whatever onto 8.5\" x 11\" paper. \n"
       "\n"
       "Terms of use: Mosavo is provided as is, without warranty of any\n"
       "kind. Use it freely to lay out and print any pictures that you\n"
       "have the right to print; the pages you make are yours. Mosavo\n"
       "only reads your pictures: it never changes or sends them.\n"
       "\n"
       "Write to us at:\n"
       "Mosavo Contact Sheets\n"
       "85 Letterpress Row, Suite 11\n"
       "Paperton, OR 97000\n"
       "\n"
       "Version %s");

// A missing or unreadable logo leaves the box without a picture; wx's own complaint would pop up
// a message box over the About box, so it is kept quiet.
wxBitmap read_logo() {
    wxLogNull quiet;
    wxImage image(wxString::FromUTF8(program_folder() + "/logo.png"), wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

}  // namespace

const std::string& homepage_address() {
    static const std::string address = MOSAVO_HOMEPAGE;
    return address;
}

ShowAbout::ShowAbout(wxWindow* parent, wxWindowID id, const wxString& title,
                     AddressOpener open_address)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(400, 250), wxDEFAULT_DIALOG_STYLE),
      open_address_(open_address ? std::move(open_address) : AddressOpener(open_in_desktop)) {
    auto* panel = new wxPanel(this);
    auto* layout = new wxBoxSizer(wxVERTICAL);

    wxSize used;
    wxBitmap logo = read_logo();
    wxStaticBitmap* logo_control = nullptr;
    if (logo.IsOk()) {
        logo_control = new wxStaticBitmap(panel, wxID_ANY, logo, wxPoint(0, 0), logo.GetSize());
        used = logo.GetSize();
    }

    auto* text =
        new wxStaticText(panel, wxID_ANY, wxString::Format(translated(description), MOSAVO_VERSION),
                         description_position);

    // The panel has no sizer, so its wanted size must cover the logo and the whole text, with
    // the text's left indent mirrored on its right.
    wxSize text_size = text->GetBestSize();
    used.IncTo(
        wxSize(description_position.x * 2 + text_size.x, description_position.y + text_size.y));
    panel->SetMinSize(used);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_ANY, _("Ok"));
    ok->Bind(wxEVT_BUTTON, &ShowAbout::onClose, this);
    auto* home = new wxButton(this, wxID_ANY, _("Homepage"));
    home->Bind(wxEVT_BUTTON, &ShowAbout::onHome, this);
    // Both buttons are alike, 70 x 30 unless the desktop's font needs more for either text.
    wxSize size = button_size;
    size.IncTo(natural_size(*ok));
    size.IncTo(natural_size(*home));
    ok->SetInitialSize(size);
    home->SetInitialSize(size);
    buttons->Add(ok, 1);
    buttons->Add(home, 1, wxLEFT, 5);

    // Return and Escape close the box as "Ok" does, and the keyboard starts there: the panel only
    // carries pictures and text.
    ok->SetDefault();
    SetEscapeId(ok->GetId());
    panel->DisableFocusFromKeyboard();
    ok->SetFocus();
    // The box has no title; screen readers still say what it is.
    set_accessible_name(*this, _("About Mosavo"));
    if (logo_control) set_accessible_name(*logo_control, "Mosavo");

    layout->Add(panel, 0);
    layout->Add(buttons, 1, wxALIGN_CENTER | wxTOP | wxBOTTOM, 10);
    SetSizer(layout);
    Fit();
}

void ShowAbout::onClose(wxCommandEvent&) {
    if (IsModal()) {
        EndModal(wxID_OK);
        return;
    }
    // Shown without a modal loop: close the same way, leaving the answer where ShowModal would.
    SetReturnCode(wxID_OK);
    Hide();
}

void ShowAbout::onHome(wxCommandEvent&) {
    // The box stays open. A browser that cannot be started is reported by wx itself.
    try {
        open_address_(homepage_address());
    } catch (const std::exception& error) {
        wxLogError(_("Could not open %s: %s"), wxString::FromUTF8(homepage_address()),
                   wxString::FromUTF8(error.what()));
    }
}

}  // namespace mosavo
