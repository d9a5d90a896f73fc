#pragma once

#include <string>
#include <string_view>

namespace mosavo {

/// A file name or path as the log, the document map and the caption show it: control characters
/// (bytes below 32 and 127), which would split a line or steer a terminal, are written as
/// backslash escapes the way `ls -b` shows them (\n, \r, \t, \a, \b, \f, \v, else \ooo in octal).
/// Every other byte stays as it is, so names without control characters show unchanged.
std::string shown_name(std::string_view name);

/// The last component of a path: the entry's own name ("/" is the only separator).
std::string file_name_of(const std::string& path);

}  // namespace mosavo
