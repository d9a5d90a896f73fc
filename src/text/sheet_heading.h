#pragma once

#include <optional>
#include <string>
#include <vector>

#include "photographs/photograph_metadata.h"

namespace mosavo {

/// What a header or footer can say about one sheet.
struct SheetFacts {
    /// The name of the sheet's folder (the input folder's, unless a sheet has its own).
    std::string folder;
    /// The input folder's full path.
    std::string path;
    int page = 1;
    /// The day of the run, in the locale's short form.
    std::string date;
    /// The earliest and latest capture time of the sheet's photographs, when any has one.
    std::optional<CaptureTime> first;
    std::optional<CaptureTime> last;
    /// Photographs on the sheet.
    int count = 0;
};

/// A header or footer text read once, to be filled in for every sheet: its plain runs of text
/// and its placeholders, in order.
struct HeadingText {
    struct Piece {
        bool is_placeholder = false;
        /// The text itself, or the placeholder's name without its braces.
        std::string text;
    };
    std::vector<Piece> pieces;
};

/// Reads a header or footer text into `heading`. Gives why it cannot be filled in (as
/// heading_problem does), and then leaves `heading` empty; nothing when it reads.
std::optional<std::string> read_heading(const std::string& text, HeadingText& heading);

/// The heading with its placeholders filled in from `facts`.
std::string fill_heading(const HeadingText& heading, const SheetFacts& facts);

/// Why a header or footer text cannot be filled in ("Unknown placeholder {pgae}"), or nothing
/// when every placeholder is known and every brace is paired.
std::optional<std::string> heading_problem(const std::string& text);

/// The text with its placeholders filled in from `facts`: {folder}, {path}, {page}, {date},
/// {first}, {last}, {count}, and {{ and }} for braces. The text must have no problem.
std::string fill_heading(const std::string& text, const SheetFacts& facts);

/// A day in the short form of the user's locale (LC_TIME, else LANG), "05/12/26" in the C locale.
std::string short_date(int year, int month, int day);

}  // namespace mosavo
