#include "ui/window_language.h"

#include <wx/string.h>
#include <wx/translation.h>

#include <string>

#include "core/translation.h"

namespace mosavo {

void start_window_translation() {
    const std::string locale_folder = installed_locale_folder();
    start_translation(locale_folder);
    // wx reads the catalogue itself. It takes the language gettext chose, so that the windows
    // and the log never speak two (gettext ignores LANGUAGE in the "C" locale, wx would not).
    // Its locale stays "C", as the rest of the program's.
    const std::string language = translation_language();
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(language.empty() ? wxString("en") : wxString::FromUTF8(language));
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(locale_folder));
    translations->AddCatalog(kTextDomain);
}

}  // namespace mosavo
