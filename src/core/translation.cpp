#include "core/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdarg>
#include <filesystem>
#include <system_error>
#include <vector>

namespace mosavo {

void start_translation(const std::string& locale_folder) {
    // Only the messages follow the environment: LC_NUMERIC and the rest stay "C", so the
    // decimals of the settings file, the PDF and every other file never change with the language.
    std::setlocale(LC_MESSAGES, "");
    // Without a folder of its own the system's (/usr/share/locale) is asked.
    if (!locale_folder.empty()) bindtextdomain(kTextDomain, locale_folder.c_str());
    // The catalogues are UTF-8 and so is everything the programs write, whatever LC_CTYPE says.
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string translation_language() {
    // The empty text is the catalogue's header, and gettext gives it only from a catalogue it
    // uses.
    const std::string header = dgettext(kTextDomain, "");
    const std::string key = "\nLanguage: ";
    std::size_t start = ("\n" + header).find(key);
    if (start == std::string::npos) return {};
    start += key.size() - 1;
    return header.substr(start, header.find('\n', start) - start);
}

std::string installed_locale_folder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // The build tree has bin/ beside share/; an installed program lives in PREFIX/lib/mosavo.
    fs::path folder = program.parent_path();
    for (int up = 0; up < 2 && folder.has_parent_path(); ++up) {
        folder = folder.parent_path();
        const fs::path catalogues = folder / "share" / "locale";
        if (fs::is_directory(catalogues, error)) return catalogues.string();
    }
    return {};
}

std::string tr(const char* text) {
    return dgettext(kTextDomain, text);
}

const char* tr_c(const char* text) noexcept {
    return dgettext(kTextDomain, text);
}

std::string tr_plural(const char* one, const char* many, unsigned long count) {
    return dngettext(kTextDomain, one, many, count);
}

namespace detail {

std::string fill_formatted(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length < 0) {
        // A translation whose places do not match: the format shows as it is rather than nothing.
        va_end(again);
        return format;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace detail

}  // namespace mosavo
