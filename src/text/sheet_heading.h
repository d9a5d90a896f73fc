#pragma once

#include <optional>
#include <string>
#include <vector>

#include "photographs/photograph_metadata.h"
#include "text/caption_template.h"
#include "text/date_text.h"

namespace mosavo {

/// What a header or footer can say about one sheet.
struct SheetFacts {
    /// The name of the sheet's folder (the input folder's, unless a sheet has its own).
    std::string folder;
    /// The input folder's full path.
    std::string path;
    int page = 1;
    /// The day of the run.
    CaptureTime today;
    /// The earliest and latest capture time of the sheet's photographs, when any has one.
    std::optional<CaptureTime> first;
    std::optional<CaptureTime> last;
    /// Photographs on the sheet.
    int count = 0;
    /// How {date}, {first} and {last} write their days.
    DateFormat dates;
};

/// A header or footer text read once, to be filled in for every sheet: its plain runs of text
/// and its placeholders (fields named without their braces), in order.
struct HeadingText {
    TextTemplate::Line pieces;
};

/// Reads a header or footer text into `heading`. Gives why it cannot be filled in (as
/// heading_problem does), and then leaves `heading` empty; nothing when it reads.
std::optional<std::string> read_heading(const std::string& text, HeadingText& heading);

/// The heading with its placeholders filled in from `facts`. The text around an empty
/// placeholder goes with it as in a caption's line (see TextTemplate): "{first} to {last}"
/// is empty on a sheet without dates.
std::string fill_heading(const HeadingText& heading, const SheetFacts& facts);

/// Why a header or footer text cannot be filled in ("Unknown placeholder {pgae}"), or nothing
/// when every placeholder is known and every brace is paired.
std::optional<std::string> heading_problem(const std::string& text);

/// The text with its placeholders filled in from `facts`: {folder}, {path}, {page}, {date},
/// {first}, {last}, {count}, and {{ and }} for braces. The text must have no problem.
std::string fill_heading(const std::string& text, const SheetFacts& facts);

}  // namespace mosavo
