#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mosavo {

/// Where a placed photograph can be found on paper: its sheet and its place on that sheet, both
/// from 1, the place counted row by row, left to right.
struct SheetCode {
    int sheet = 0;
    int place = 0;

    friend bool operator==(const SheetCode&, const SheetCode&) = default;
};

/// The code as printed and written to the index, "3-17"; empty for a sheet or place below 1.
std::string sheet_code_text(SheetCode code);

/// Reads a code as a person copies it from paper: two whole numbers from 1 joined by "-", "." or
/// "/", with blanks allowed around them and around the joint ("3-17", " 3.17 ", "3 / 17",
/// "03-017"). Anything else gives nothing.
std::optional<SheetCode> parse_sheet_code(std::string_view text);

}  // namespace mosavo
