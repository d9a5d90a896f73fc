#include "pages/sheet_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/run_error.h"
#include "core/shown_name.h"
#include "photographs/listing.h"
#include "photographs/photograph_order.h"
#include "text/caption_detail.h"

namespace mosavo {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kIndexFontSize = 9;
constexpr double kIndexLineHeight = 12;
constexpr const char* kIndexFont = "Liberation Sans";
// From the top margin to the first name's baseline on the first index page: title and heading.
constexpr double kIndexHeading = 14 + 3 * kIndexLineHeight;
// From the left margin to the names.
constexpr double kIndexNameColumn = 90;
// What the index keeps of a page even when the margin is wider: lines of names, and width of
// the names' column.
constexpr double kIndexLeastLines = 10;
constexpr double kIndexLeastNameWidth = 2 * kPointsPerInch;
// The structure element that holds a sheet's links.
constexpr const char* kSheetTag = "Sect";

// Cairo takes only valid UTF-8 (anything else puts the whole document in an error state), and
// file names are bytes: each malformed sequence becomes U+FFFD.
std::string valid_utf8(const std::string& text) {
    return encode_utf8(decode_utf8(text));
}

// A sheet's bookmark: its number, and the folder it shows when it has one.
std::string bookmark_title(const FinishedSheet& sheet) {
    if (sheet.folder.empty()) return "Sheet " + std::to_string(sheet.number);
    return "Sheet " + std::to_string(sheet.number) + " \u2014 " + sheet.folder;
}

// A file URI for a path: every byte but the unreserved ones and "/" percent-encoded, so no
// quote or backslash reaches cairo's attribute text.
std::string file_uri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("-._~/", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Where a long name may wrap, best first: at a space, which a reader's search takes the end of
// a line for, so the name is still found; else after "_" or ".", or before "-" (a line that ends
// in a hyphen reads as a word broken in two, and search drops the hyphen).
int break_rank(const std::string& text, std::size_t end) {
    if (text[end - 1] == ' ') return 2;
    return std::strchr("_.", text[end - 1]) != nullptr || (end < text.size() && text[end] == '-');
}

// `text` (valid UTF-8) in lines no wider than `width` in the current font: each line as long as
// fits, ending at the best break in its second half when it has one, else at any character. Every
// line holds at least one character, so even a column too narrow for any ends.
std::vector<std::string> wrapped(cairo_t* cr, const std::string& text, double width) {
    auto fits = [&](const std::string& part) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, part.c_str(), &extents);
        return extents.x_advance <= width;
    };
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty() && !fits(rest)) {
        // Character boundaries: ends of every UTF-8 sequence.
        std::vector<std::size_t> ends;
        for (std::size_t i = 1; i <= rest.size(); ++i)
            if (i == rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80)
                ends.push_back(i);
        // The longest start that fits, by halving: widths only grow with the length.
        std::size_t low = 0, high = ends.size() - 1;
        while (low < high) {
            std::size_t middle = (low + high + 1) / 2;
            if (fits(rest.substr(0, ends[middle])))
                low = middle;
            else
                high = middle - 1;
        }
        std::size_t end = ends[low];
        int best = 0;
        for (std::size_t i = low; i > low / 2; --i) {
            if (break_rank(rest, ends[i]) > best) {
                best = break_rank(rest, ends[i]);
                end = ends[i];
            }
        }
        lines.push_back(rest.substr(0, end));
        rest.erase(0, end);
    }
    lines.push_back(rest);
    return lines;
}

// A photograph's folder from the input folder ("." for the input folder itself); its whole path
// when it lies elsewhere.
std::string folder_below(const std::string& path, const std::string& input_folder) {
    const std::string folder = folder_of(path);
    if (input_folder.empty()) return folder;
    const std::filesystem::path relative =
        std::filesystem::path(folder).lexically_relative(input_folder);
    if (relative.empty() || *relative.begin() == "..") return folder;
    return relative.string();
}

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    auto* pdf = static_cast<std::pair<StagedFile*, std::string*>*>(closure);
    try {
        pdf->first->write(std::string_view(reinterpret_cast<const char*>(data), length));
        return CAIRO_STATUS_SUCCESS;
    } catch (const RunError& error) {
        if (pdf->second->empty()) *pdf->second = error.what();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

}  // namespace

struct SheetPdf::Cairo {
    std::pair<StagedFile*, std::string*> closure;
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    ~Cairo() {
        if (context != nullptr) cairo_destroy(context);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

SheetPdf::SheetPdf(const std::string& path, SheetPaper paper, std::string title, std::string author)
    : file_(path), paper_(paper), title_(std::move(title)), cairo_(std::make_unique<Cairo>()) {
    cairo_->closure = {&file_, &write_error_};
    cairo_->surface = cairo_pdf_surface_create_for_stream(write_to_file, &cairo_->closure,
                                                          paper_.paper.width * kPointsPerInch,
                                                          paper_.paper.height * kPointsPerInch);
    cairo_->context = cairo_create(cairo_->surface);
    cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_TITLE,
                                   valid_utf8(title_).c_str());
    cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_AUTHOR,
                                   valid_utf8(author).c_str());
    cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_CREATOR,
                                   "Mosavo " MOSAVO_VERSION);
    check();
}

SheetPdf::~SheetPdf() = default;

void SheetPdf::check() {
    cairo_status_t status = cairo_surface_status(cairo_->surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_status(cairo_->context);
    if (status == CAIRO_STATUS_SUCCESS) return;
    throw RunError(FailureKind::write, write_error_.empty()
                                           ? "cannot write " + file_.final_path() + ": " +
                                                 cairo_status_to_string(status)
                                           : write_error_);
}

void SheetPdf::add_sheet(const FinishedSheet& sheet) {
    cairo_t* cr = cairo_->context;
    const double scale = kPointsPerInch / static_cast<double>(paper_.dpi);
    const double page_width = paper_.paper.width * kPointsPerInch;
    const double page_height = paper_.paper.height * kPointsPerInch;
    const double left = (page_width - static_cast<double>(sheet.width) * scale) / 2;
    // A part-filled sheet starts where the paper's printable area does, as the first rows of a
    // full one would read from the top; a full sheet stays centred.
    const double top = sheet.full ? (page_height - static_cast<double>(sheet.height) * scale) / 2
                                  : static_cast<double>(paper_.pixels(paper_.margin)) * scale;

    // The sheet's JPEG goes into the PDF as it is. The image surface only carries it: cairo
    // takes the JPEG's own size and never draws the surface's pixels, so a single pixel,
    // stretched over the sheet, stands for them, and no sheet-sized copy is ever held.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, 1, 1);
    auto* bytes = static_cast<unsigned char*>(std::malloc(sheet.jpeg->size()));
    if (bytes == nullptr) {
        cairo_surface_destroy(image);
        throw RunError(FailureKind::memory, "no memory for the sheet in the PDF");
    }
    std::memcpy(bytes, sheet.jpeg->data(), sheet.jpeg->size());
    cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG, bytes, sheet.jpeg->size(), std::free,
                                bytes);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, scale * static_cast<double>(sheet.width),
                scale * static_cast<double>(sheet.height));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);

    // Bookmarks: the sheet, and beneath it each row where it starts. A destination needs its
    // place on the page too: without one cairo writes no coordinates a reader can use.
    const std::string page = "page=" + std::to_string(pages_ + 1);
    int sheet_item = cairo_pdf_surface_add_outline(
        cairo_->surface, CAIRO_PDF_OUTLINE_ROOT, valid_utf8(bookmark_title(sheet)).c_str(),
        (page + " pos=[0 0]").c_str(), static_cast<cairo_pdf_outline_flags_t>(0));
    // Cairo 1.16 numbers the marked content of a page with links for a structure tree, and
    // writes that tree only when a structure element holds the links: without one, the document
    // points at objects it never wrote.
    if (!sheet.pictures.empty()) cairo_tag_begin(cr, kSheetTag, "");
    int row = 0;
    for (const PlacedPhotograph& picture : sheet.pictures) {
        if (picture.row != row) {
            row = picture.row;
            std::string target = page + " pos=[" + number(left) + " " +
                                 number(top + static_cast<double>(picture.top) * scale) + "]";
            cairo_pdf_surface_add_outline(cairo_->surface, sheet_item,
                                          ("Row " + std::to_string(row)).c_str(), target.c_str(),
                                          static_cast<cairo_pdf_outline_flags_t>(0));
        }
        // Each tile opens its photograph.
        std::string link = "rect=[" + number(left + static_cast<double>(picture.left) * scale) +
                           " " + number(top + static_cast<double>(picture.top) * scale) + " " +
                           number(static_cast<double>(picture.width) * scale) + " " +
                           number(static_cast<double>(picture.height) * scale) + "] uri='" +
                           file_uri(picture.path) + "'";
        cairo_tag_begin(cr, CAIRO_TAG_LINK, link.c_str());
        cairo_tag_end(cr, CAIRO_TAG_LINK);
        index_.push_back({sheet.number, picture.row, pages_ + 1,
                          shown_name(folder_below(picture.path, input_folder_)),
                          shown_name(file_name_of(picture.path))});
    }
    if (!sheet.pictures.empty()) cairo_tag_end(cr, kSheetTag);
    cairo_show_page(cr);
    ++pages_;
    check();
}

void SheetPdf::write_index(const std::function<void()>& between_pages) {
    cairo_t* cr = cairo_->context;
    const double page_width = paper_.paper.width * kPointsPerInch;
    const double page_height = paper_.paper.height * kPointsPerInch;
    // The sheets' margin, unless it leaves too little of the page for the heading and a few
    // names in a column of some width: then as much of it as leaves that.
    const double widest_margin =
        std::min(page_height - kIndexHeading - (kIndexLeastLines - 1) * kIndexLineHeight,
                 page_width - kIndexNameColumn - kIndexLeastNameWidth) /
        2;
    const double margin =
        std::max(0.0, std::min(std::max(paper_.margin, 0.5) * kPointsPerInch, widest_margin));
    const double sheet_column = margin;
    const double row_column = margin + 50;
    const double name_column = margin + kIndexNameColumn;
    const double name_width = page_width - margin - name_column;
    const double bottom = page_height - margin;
    // Folders are named only when there is more than one to tell apart.
    const bool with_folders =
        std::any_of(index_.begin(), index_.end(),
                    [&](const IndexLine& entry) { return entry.folder != index_.front().folder; });
    auto entry_text = [&](const IndexLine& entry) {
        if (!with_folders || entry.folder == ".") return entry.name;
        return entry.folder + "/" + entry.name;
    };

    auto text_at = [&](double x, double y, const std::string& text) {
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text.c_str());
    };
    auto font = [&](cairo_font_weight_t weight, double size) {
        cairo_select_font_face(cr, kIndexFont, CAIRO_FONT_SLANT_NORMAL, weight);
        cairo_set_font_size(cr, size);
    };

    std::size_t next = 0;
    // The lines of the name at `next` and how many of them are on earlier pages: a name longer
    // than a page goes on over the next.
    std::vector<std::string> lines;
    std::size_t lines_done = 0;
    int index_page = 0;
    do {
        if (index_page > 0 && between_pages) between_pages();
        ++index_page;
        cairo_set_source_rgb(cr, 0, 0, 0);
        double y = margin + 14;
        if (index_page == 1) {
            cairo_pdf_surface_add_outline(
                cairo_->surface, CAIRO_PDF_OUTLINE_ROOT, "Index",
                ("page=" + std::to_string(pages_ + 1) + " pos=[0 0]").c_str(),
                static_cast<cairo_pdf_outline_flags_t>(0));
            font(CAIRO_FONT_WEIGHT_BOLD, 14);
            text_at(margin, y, valid_utf8("Index: " + title_));
            y += 2 * kIndexLineHeight;
        }
        font(CAIRO_FONT_WEIGHT_BOLD, kIndexFontSize);
        text_at(sheet_column, y, "Sheet");
        text_at(row_column, y, "Row");
        text_at(name_column, y, with_folders ? "Folder and file" : "File");
        y += kIndexLineHeight;
        font(CAIRO_FONT_WEIGHT_NORMAL, kIndexFontSize);
        // A name too long for the page wraps; its lines stay on one page when they fit on one.
        bool page_used = false;
        // Cairo 1.16 writes the links of a page in a structure tree only when an element holds
        // them (see add_sheet).
        if (next < index_.size()) cairo_tag_begin(cr, kSheetTag, "");
        while (next < index_.size()) {
            const IndexLine& entry = index_[next];
            if (lines.empty()) lines = wrapped(cr, valid_utf8(entry_text(entry)), name_width);
            const std::size_t left = lines.size() - lines_done;
            std::size_t room = 0;
            for (double at = y; at <= bottom && room < left; at += kIndexLineHeight) ++room;
            if (left > room && page_used) break;
            // A page holds at least one line, however little room its margins leave.
            const std::size_t now = std::min(left, std::max<std::size_t>(room, 1));
            if (lines_done == 0) {
                text_at(sheet_column, y, std::to_string(entry.sheet));
                text_at(row_column, y, std::to_string(entry.row));
            }
            // The entry's lines on this page lead to its sheet's page.
            const double link_top = y - kIndexLineHeight + 3;
            std::string link = "rect=[" + number(sheet_column) + " " + number(link_top) + " " +
                               number(page_width - margin - sheet_column) + " " +
                               number(static_cast<double>(now) * kIndexLineHeight) +
                               "] page=" + std::to_string(entry.page) + " pos=[0 0]";
            cairo_tag_begin(cr, CAIRO_TAG_LINK, link.c_str());
            cairo_tag_end(cr, CAIRO_TAG_LINK);
            for (std::size_t i = 0; i < now; ++i, y += kIndexLineHeight)
                text_at(name_column, y, lines[lines_done + i]);
            page_used = true;
            lines_done += now;
            if (lines_done < lines.size()) break;
            lines.clear();
            lines_done = 0;
            ++next;
        }
        if (page_used) cairo_tag_end(cr, kSheetTag);
        cairo_show_page(cr);
        ++pages_;
        check();
    } while (next < index_.size());
}

void SheetPdf::commit(bool with_index, const std::function<void()>& between_pages) {
    if (with_index) write_index(between_pages);
    cairo_destroy(cairo_->context);
    cairo_->context = nullptr;
    cairo_surface_finish(cairo_->surface);
    cairo_status_t status = cairo_surface_status(cairo_->surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw RunError(FailureKind::write, write_error_.empty()
                                               ? "cannot write " + file_.final_path() + ": " +
                                                     cairo_status_to_string(status)
                                               : write_error_);
    file_.commit();
}

std::string account_name() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        std::string full = found->pw_gecos ? found->pw_gecos : "";
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (found->pw_name) return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

}  // namespace mosavo
