/*
 * Loads a run's CSV index into a map from each code's (sheet, place) pair to its photograph's
 * path, and answers lookups by code. Columns are found by their header names, so their order in
 * the file does not matter. Rows that are too short, have a code that does not parse or have an
 * empty path are skipped without a problem.
 */
#include "cli/pick_index.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "cli/csv_rows.h"
#include "core/translation.h"

namespace mosavo {

namespace {

// The place of the column named `name` in the header row.
std::optional<std::size_t> column_of(const std::vector<std::string>& header,
                                     const std::string& name) {
    // When a header name appears more than once, its first column is used.
    auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) return std::nullopt;
    return static_cast<std::size_t>(found - header.begin());
}

}  // namespace

std::optional<std::string> PickIndex::path_of(SheetCode code) const {
    // The key is the same (sheet, place) pair that read_pick_index stores.
    auto found = paths.find({code.sheet, code.place});
    if (found == paths.end()) return std::nullopt;
    return found->second;
}

std::optional<PickIndex> read_pick_index(const std::string& csv_path, std::string& problem) {
    std::ifstream file(csv_path, std::ios::binary);
    std::ostringstream bytes;
    if (file) bytes << file.rdbuf();
    // A file that did not open leaves `file` failed. An empty file that did open still reads as
    // zero bytes.
    if (!file || file.bad()) {
        problem = fill_in(tr("Cannot read the index %s."), csv_path);
        return std::nullopt;
    }
    std::string csv_problem;
    const std::vector<std::vector<std::string>> rows = read_csv_rows(bytes.str(), csv_problem);
    if (!csv_problem.empty()) {
        problem = fill_in(tr("The index %1$s is not a CSV file: %2$s."), csv_path, csv_problem);
        return std::nullopt;
    }
    // An empty file has no header row, so it gets the same problem as one missing the columns.
    const std::optional<std::size_t> path_column =
        rows.empty() ? std::nullopt : column_of(rows.front(), "path");
    const std::optional<std::size_t> code_column =
        rows.empty() ? std::nullopt : column_of(rows.front(), "code");
    if (!path_column || !code_column) {
        problem = fill_in(
            tr("The index %s has no path and code columns: write it again with --index csv."),
            csv_path);
        return std::nullopt;
    }
    // The run writes absolute paths; a relative one, in an index written or moved by other
    // hands, is taken from where the index lies, as a spreadsheet beside the photographs would.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(csv_path).parent_path();
    PickIndex index;
    // Row 0 is the header, so data starts at row 1.
    for (std::size_t n = 1; n < rows.size(); ++n) {
        const std::vector<std::string>& row = rows[n];
        // A row must reach the further of the two columns. Any other column may be missing.
        if (row.size() <= std::max(*path_column, *code_column)) continue;
        const std::optional<SheetCode> code = parse_sheet_code(row[*code_column]);
        if (!code || row[*path_column].empty()) continue;
        const fs::path path(row[*path_column]);
        // emplace keeps the first row of a repeated code and ignores the later ones. For example,
        // "photos/a.jpg" in /x/run.csv becomes /x/photos/a.jpg. An index path with no folder part
        // gives an empty parent, which leaves the path relative to the working folder.
        index.paths.emplace(std::pair{code->sheet, code->place},
                            path.is_absolute() ? path.string() : (folder / path).string());
    }
    return index;
}

}  // namespace mosavo
