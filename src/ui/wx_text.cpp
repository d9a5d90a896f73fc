#include "ui/wx_text.h"

#include <wx/strconv.h>
#include <wx/string.h>
#include <wx/translation.h>

namespace mosavo {

namespace {

// Plain UTF-8 conversion gives an empty string for the whole text at the first bad byte.
wxMBConvUTF8& converter() {
    static wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

}  // namespace

wxString to_wx(std::string_view text) {
    return wxString(text.data(), converter(), text.size());
}

std::string from_wx(const wxString& text) {
    const wxScopedCharBuffer bytes = text.mb_str(converter());
    return std::string(bytes.data(), bytes.length());
}

wxString translated(std::string_view text) {
    if (text.empty()) return wxString();
    return wxGetTranslation(wxString::FromUTF8(text.data(), text.size()));
}

}  // namespace mosavo
