/*
 * Checks read_csv_rows against a table of texts, each with the rows it should give and the problem
 * it should report. The cases cover empty input, CRLF and bare LF endings, a missing last line
 * ending, empty fields, and quoted fields holding commas, doubled quotes and line breaks. They
 * also cover three malformed texts, one of which still returns the rows read before the fault.
 */
#include "cli/csv_rows.h"

#include <gtest/gtest.h>

namespace mosavo {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvRows, ReadsWhatTheIndexWritesAndTellsWhereTextIsNoCsv) {
    struct Case {
        std::string text;
        Rows rows;
        std::string problem;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, ""},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}, ""},
        {",\r\n", {{"", ""}}, ""},
        {"\"x, \"\"y\"\"\r\nz\",\" \"\r\n", {{"x, \"y\"\r\nz", " "}}, ""},
        {"a\r\n\"b\r\n", {{"a"}}, "row 2 has a quote that is never closed"},
        {"\"a\"b,c\r\n", {}, "row 1 has text after a closing quote"},
        {"a,b\"c\r\n", {}, "row 1 has a quote inside a field that is not quoted"},
    };
    for (const Case& c : cases) {
        // Made fresh for each case, so an empty string after the call means nothing was reported
        // for this text.
        std::string problem;
        EXPECT_EQ(read_csv_rows(c.text, problem), c.rows) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

}  // namespace
}  // namespace mosavo
