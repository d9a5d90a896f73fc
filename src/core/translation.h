#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

/// Marks a text for the catalogue where it is declared (a table's row, a list of labels); it is
/// looked up with tr() where it is shown. wx declares the same marker.
#ifndef N_
#define N_(text) (text)
#endif

namespace mosavo {

/// The text domain both programs share: one catalogue per language, mosavo.mo.
inline constexpr const char* kTextDomain = "mosavo";

/// Makes the texts follow the user's language (LC_MESSAGES, LANGUAGE) from the catalogues under
/// `locale_folder` (LANG/LC_MESSAGES/mosavo.mo). Every other locale category stays "C", so numbers
/// and files read the same in every language.
void start_translation(const std::string& locale_folder);

/// The language of the catalogue the texts come from ("de", "pt_BR"), as its header names it;
/// empty when they stay English.
std::string translation_language();

/// Where the catalogues are: share/locale one or two folders above the running program's, as in
/// the build tree (bin/, share/locale) and as installed (PREFIX/lib/mosavo, PREFIX/share/locale);
/// empty when there is none.
std::string installed_locale_folder();

/// The text in the user's language, or the text itself when the catalogue has none.
std::string tr(const char* text);

/// tr() for a C format, where nothing may throw: the catalogue's own text, or `text` itself.
const char* tr_c(const char* text) noexcept;

/// The form of a text for `count` in the user's language; in English `one` for 1, else `many`.
std::string tr_plural(const char* one, const char* many, unsigned long count);

namespace detail {
inline const char* fill_argument(const char* text) {
    return text;
}
inline const char* fill_argument(char* text) {
    return text;
}
inline const char* fill_argument(const std::string& text) {
    return text.c_str();
}
template <typename T>
T fill_argument(T value) {
    static_assert(std::is_arithmetic_v<T>, "a number, or a text as std::string or const char*");
    return value;
}
std::string fill_formatted(const char* format, ...);
}  // namespace detail

/// A (translated) printf format filled in with numbers and texts; `%1$s`-style places let a
/// translation put them in its own order.
template <typename... Arguments>
std::string fill_in(const std::string& format, const Arguments&... arguments) {
    return detail::fill_formatted(format.c_str(), detail::fill_argument(arguments)...);
}

}  // namespace mosavo
