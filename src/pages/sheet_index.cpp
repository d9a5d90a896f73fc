#include "pages/sheet_index.h"

#include <cstdio>

#include "core/run_error.h"
#include "core/sheet_code.h"

namespace mosavo {

namespace {

// Rows are gathered into writes of about this size: the file is written as the run goes, and
// memory stays flat however long the list.
constexpr std::size_t kFlushBytes = 64 * 1024;

const char* outcome_name(PhotographOutcome outcome) {
    switch (outcome) {
        case PhotographOutcome::placed:
            return "placed";
        case PhotographOutcome::skipped:
            return "skipped";
        case PhotographOutcome::failed:
            return "failed";
        case PhotographOutcome::left_out:
            return "left out";
    }
    return "";
}

std::string place_number(int value) {
    return value > 0 ? std::to_string(value) : std::string();
}

}  // namespace

std::string csv_field(std::string_view text) {
    bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                 (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string capture_time_text(const CaptureTime& time) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

SheetIndex::SheetIndex(const std::string& path) : file_(path) {
    pending_ = "sheet,row,column,path,outcome,reason,taken,width,height,code,rating,label\r\n";
}

void SheetIndex::add(const std::string& path, SheetPlace place, PhotographOutcome outcome,
                     const std::string& reason, const PhotographMetadata* metadata,
                     const PhotographMarks* marks) {
    if (!failure_.empty()) return;
    std::string row = place_number(place.sheet) + "," + place_number(place.row) + "," +
                      place_number(place.column) + "," + csv_field(path) + "," +
                      outcome_name(outcome) + "," + csv_field(reason) + ",";
    if (metadata != nullptr) {
        if (metadata->taken) row += capture_time_text(*metadata->taken);
        row += "," + place_number(metadata->width) + "," + place_number(metadata->height);
    } else {
        row += ",,";
    }
    row += "," + sheet_code_text({place.sheet, place.number}) + ",";
    if (marks != nullptr) {
        if (marks->rating) row += std::to_string(*marks->rating);
        row += "," + csv_field(marks->label);
    } else {
        row += ",";
    }
    pending_ += row + "\r\n";
    if (pending_.size() < kFlushBytes) return;
    // A failed write of the index is no failure of the photograph being placed: the run goes on,
    // and hears of it when the index is to take its name.
    try {
        flush();
    } catch (const RunError& error) {
        failure_ = error.what();
        pending_.clear();
    }
}

void SheetIndex::flush() {
    file_.write(pending_);
    pending_.clear();
}

void SheetIndex::commit() {
    if (!failure_.empty()) throw RunError(FailureKind::write, failure_);
    flush();
    file_.commit();
}

}  // namespace mosavo
