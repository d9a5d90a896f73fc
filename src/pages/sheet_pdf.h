#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pages/paper.h"
#include "pages/staged_file.h"

namespace mosavo {

/// One photograph as it lies on a finished sheet, in the sheet's pixels.
struct PlacedPhotograph {
    std::string path;
    int row = 1;
    int column = 1;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

/// A finished sheet: its JPEG and what is on it.
struct FinishedSheet {
    int number = 1;
    /// The sheet's JPEG file, as written beside the PDF (or as it would be).
    const std::string* jpeg = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<PlacedPhotograph> pictures;
    /// The folder whose photographs the sheet shows, named in its bookmark; empty for none.
    std::string folder;
    /// Whether the sheet holds every row that fits; one with fewer sits at the top of its
    /// page's printable area rather than in the middle.
    bool full = true;
};

/// A run's sheets as one PDF, a page per sheet at the paper's true size, written as the sheets
/// are finished so that none is held longer than it takes to add it. Each sheet's JPEG goes in
/// as it is, centred on its page at the run's resolution (a part-filled sheet at the top of the
/// printable area, centred across). Bookmarks lead to every sheet and row, each photograph links
/// to its file, and index pages at the end list every file by sheet and row, as text a reader can
/// search, long names wrapped, each entry a link to its sheet's page; when the photographs come
/// from more than one folder, each entry names its folder below the input folder. The PDF appears
/// under its name only on commit(); dropped before that, it leaves nothing.
class SheetPdf {
public:
    /// `title` and `author` fill the document's fields. Throws RunError ("write") when the
    /// temporary file cannot be made.
    SheetPdf(const std::string& path, SheetPaper paper, std::string title, std::string author);
    ~SheetPdf();
    SheetPdf(const SheetPdf&) = delete;
    SheetPdf& operator=(const SheetPdf&) = delete;

    /// Adds a page for the sheet. Throws RunError ("write") when the PDF cannot be written.
    void add_sheet(const FinishedSheet& sheet);
    /// Adds the index pages (when `with_index`), finishes the PDF and gives it its name. Throws
    /// RunError ("write"). `between_pages` runs before each index page after the first:
    /// whatever it throws ends the PDF unwritten.
    void commit(bool with_index, const std::function<void()>& between_pages = {});

    const std::string& path() const { return file_.final_path(); }
    /// The folder the index names each photograph's folder from (as the listing names it).
    void set_input_folder(std::string folder) { input_folder_ = std::move(folder); }

private:
    struct IndexLine {
        int sheet;
        int row;
        /// The PDF page of the sheet.
        int page;
        /// Below the input folder, as shown; "." for the input folder itself.
        std::string folder;
        std::string name;
    };
    void check();
    void write_index(const std::function<void()>& between_pages);

    StagedFile file_;
    SheetPaper paper_;
    std::string title_;
    std::string input_folder_;
    std::string write_error_;
    struct Cairo;
    std::unique_ptr<Cairo> cairo_;
    std::vector<IndexLine> index_;
    /// Pages added so far.
    int pages_ = 0;
};

/// The name of the person running the program, for a document's author field: the full name of
/// the account when it has one, else its login name.
std::string account_name();

}  // namespace mosavo
