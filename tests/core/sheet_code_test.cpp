/*
 * Checks that parse_sheet_code accepts a sheet-and-place code in the loose forms people copy from
 * paper, and that sheet_code_text writes it back. Surrounding whitespace is taken, as are a dot or
 * a spaced slash as separator and leading zeros. Signs, a comma, zeros, a missing or extra part,
 * trailing letters and a ten-digit number are refused.
 */
#include "core/sheet_code.h"

#include <gtest/gtest.h>

namespace mosavo {
namespace {

TEST(SheetCode, ReadsCodesAsPeopleCopyThemFromPaper) {
    struct Case {
        const char* text;
        std::optional<SheetCode> code;
    };
    const Case cases[] = {
        {"3-17", SheetCode{3, 17}},
        {" 3-17\t", SheetCode{3, 17}},
        {"3.17", SheetCode{3, 17}},
        {"3 / 17", SheetCode{3, 17}},
        {"03-017", SheetCode{3, 17}},
        {"123456789-1", SheetCode{123456789, 1}},
        {"1234567890-1", std::nullopt},
        {"0-1", std::nullopt},
        {"1-0", std::nullopt},
        {"-1-2", std::nullopt},
        {"3-", std::nullopt},
        {"3", std::nullopt},
        {"317", std::nullopt},
        {"3-17-2", std::nullopt},
        {"3--17", std::nullopt},
        {"3,17", std::nullopt},
        {"3-17a", std::nullopt},
        {"+3-17", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_sheet_code(c.text), c.code) << c.text;
    EXPECT_EQ(sheet_code_text({3, 17}), "3-17");
    // The code {0, 0} is written as empty text rather than "0-0", a form the parser itself
    // refuses.
    EXPECT_EQ(sheet_code_text({0, 0}), "");
}

}  // namespace
}  // namespace mosavo
