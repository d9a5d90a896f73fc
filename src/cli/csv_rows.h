#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mosavo {

/// The rows of a CSV text, each as its fields: fields apart by commas, rows ending in CRLF or LF,
/// a quoted field holding commas, line breaks and doubled quotes (RFC 4180). A last row without
/// its line break counts; an empty text has no rows. `problem` tells, and the rows stop, where
/// the text is not CSV: a quote inside an unquoted field, text after a closing quote, or a quote
/// that is never closed.
std::vector<std::vector<std::string>> read_csv_rows(std::string_view text, std::string& problem);

}  // namespace mosavo
