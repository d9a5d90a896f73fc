#pragma once

#include <string>
#include <string_view>

#include "pages/staged_file.h"
#include "photographs/photograph_marks.h"
#include "photographs/photograph_metadata.h"

namespace mosavo {

/// What became of a listed photograph; "left out" by a filter of its marks before placing.
enum class PhotographOutcome { placed, skipped, failed, left_out };

/// Where a photograph went: its sheet, row and column, and its number on the sheet counted row
/// by row from 1; or nowhere (all 0).
struct SheetPlace {
    int sheet = 0;
    int row = 0;
    int column = 0;
    int number = 0;
};

/// The index of a run as a CSV file (RFC 4180): one row for every photograph the run listed,
/// placed or not, with where it went, what happened to it and why, its capture date, its size,
/// the code that leads back to it from paper, and the photographer's rating and colour label.
/// Rows are written as they come; the file appears under its name only on commit().
class SheetIndex {
public:
    /// Starts the file with its header row. Throws RunError ("write").
    explicit SheetIndex(const std::string& path);

    /// One photograph. `metadata` is null when the photograph could not be read. Never throws:
    /// once a write fails, the rows go nowhere and commit() tells why.
    /// `marks` fill the rating and label columns; they are empty when null (marks not read).
    void add(const std::string& path, SheetPlace place, PhotographOutcome outcome,
             const std::string& reason, const PhotographMetadata* metadata,
             const PhotographMarks* marks = nullptr);
    /// Writes what is left and gives the file its name. Throws RunError ("write"), also for
    /// a write that failed before.
    void commit();
    /// The file's name once committed.
    const std::string& path() const { return file_.final_path(); }

private:
    void flush();

    StagedFile file_;
    std::string pending_;
    /// Why an earlier write failed; empty while none did.
    std::string failure_;
};

/// A CSV field: as it is, or quoted with its quotes doubled when it holds a comma, a quote, a
/// line break or a leading or trailing blank.
std::string csv_field(std::string_view text);

/// A capture time as "2026-05-12 14:03:22".
std::string capture_time_text(const CaptureTime& time);

}  // namespace mosavo
