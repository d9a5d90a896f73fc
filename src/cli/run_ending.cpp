/*
 * Helps end a stopped run. stopped_line names the PDF and CSV outputs that were not written, and
 * missing_folders and remove_empty_folders undo folders that the run created. missing_folders must
 * be called before the output folder is made, and its result passed to remove_empty_folders once
 * the run has stopped.
 */
#include "cli/run_ending.h"

#include "core/translation.h"

namespace mosavo {

std::string stopped_line(const RunSettings& settings) {
    std::vector<std::string> missing;
    // Every sheet format other than JPEG also produces a PDF.
    if (settings.sheet_format != SheetFormat::jpeg)
        missing.push_back(settings.output_filename + ".pdf");
    if (settings.write_csv_index) missing.push_back(settings.output_filename + ".csv");
    // For example, a PDF run with a CSV index names both files, while a JPEG-only run without an
    // index gets the bare line.
    if (missing.size() == 1)
        return "mosavo-cli: " + fill_in(tr("the run was stopped; %s was not written"), missing[0]);
    if (missing.size() == 2)
        return "mosavo-cli: " + fill_in(tr("the run was stopped; %1$s and %2$s were not written"),
                                        missing[0], missing[1]);
    return "mosavo-cli: " + tr("the run was stopped");
}

std::vector<std::filesystem::path> missing_folders(const std::string& folder) {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
    // A trailing separator leaves no file name after normalising. For example, "/a/out/" becomes
    // "/a/out" here.
    if (!path.has_filename()) path = path.parent_path();
    // The walk stops at the first existing ancestor, and also on any error, so the list only holds
    // folders known to be missing.
    while (!path.empty() && !std::filesystem::exists(path, error) && !error) {
        missing.push_back(path);
        // The root is its own parent, so without this the loop would never end.
        if (path == path.parent_path()) break;
        path = path.parent_path();
    }
    return missing;
}

void remove_empty_folders(const std::vector<std::filesystem::path>& made) {
    std::error_code ignored;
    // remove() takes a folder only while it is empty.
    for (const std::filesystem::path& folder : made)
        if (!std::filesystem::remove(folder, ignored)) break;
}

}  // namespace mosavo
