/*
 * Splits CSV text into rows of fields in one forward pass with a single cursor. Each field is read
 * as quoted or unquoted, then a comma carries on the same row and a line break or the end of the
 * text closes it. On malformed input the rows read so far are returned and the row being read is
 * dropped.
 */
#include "cli/csv_rows.h"

#include "core/translation.h"

namespace mosavo {

namespace {

// Where a line ends at `at`: past CRLF, LF or a lone CR; 0 when no line ends there.
std::size_t line_break_length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\n') return 1;
    if (text[at] != '\r') return 0;
    // A CR directly followed by LF counts as one break of length 2, while a lone CR is a break of
    // length 1.
    return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace

std::vector<std::vector<std::string>> read_csv_rows(std::string_view text, std::string& problem) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 0;
    std::size_t row_number = 1;
    while (at < text.size()) {
        std::vector<std::string> row;
        while (true) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                ++at;
                while (true) {
                    if (at >= text.size()) {
                        problem = fill_in(tr("row %s has a quote that is never closed"),
                                          std::to_string(row_number));
                        return rows;
                    }
                    if (text[at] == '"') {
                        // Inside quotes a doubled quote stands for one literal quote and does not
                        // close the field.
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            field += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    field += text[at++];
                }
                // After a closing quote only a comma, a line break or the end of the text may
                // follow.
                if (at < text.size() && text[at] != ',' && line_break_length(text, at) == 0) {
                    problem = fill_in(tr("row %s has text after a closing quote"),
                                      std::to_string(row_number));
                    return rows;
                }
            } else {
                while (at < text.size() && text[at] != ',' && line_break_length(text, at) == 0) {
                    if (text[at] == '"') {
                        problem =
                            fill_in(tr("row %s has a quote inside a field that is not quoted"),
                                    std::to_string(row_number));
                        return rows;
                    }
                    field += text[at++];
                }
            }
            row.push_back(std::move(field));
            // A trailing comma gives one more, empty, field: "a,\n" reads as the row "a" and "".
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            // At the end of the text this adds 0, so a last row without a line break is still
            // kept; an empty line reads as one empty field.
            at += line_break_length(text, at);
            break;
        }
        rows.push_back(std::move(row));
        ++row_number;
    }
    return rows;
}

}  // namespace mosavo
