/*
 * Builds a PDF of finished sheets with cairo, streaming its bytes into a StagedFile. Each
 * add_sheet call puts one sheet's JPEG, unchanged, centred on a page of the chosen paper. It adds
 * bookmarks for the sheet and its rows and a link over each picture to its file, and notes every
 * picture for the index. commit(with_index) appends the index pages, finishes the surface and only
 * then commits the file. The Cairo struct owns the surface and context, and write_to_file shares
 * the first write error with check and commit. account_name gives a name for the author field.
 */
#include "sheets/sheet_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "sheets/caption_detail.h"
#include "sheets/listing.h"
#include "sheets/picture_error.h"
#include "sheets/shown_name.h"

namespace mosavo {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kIndexFontSize = 9;
constexpr double kIndexLineHeight = 12;
constexpr const char* kIndexFont = "Liberation Sans";

// Cairo takes only valid UTF-8 (anything else puts the whole document in an error state), and
// file names are bytes: each malformed sequence becomes U+FFFD.
std::string valid_utf8(const std::string& text) {
    return encode_utf8(decode_utf8(text));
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

// Coordinates go into cairo's attribute text with two decimals, so 36 becomes "36.00".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The closure holds the staged file and its SheetPdf's error text, and only the first failure's
// text is kept. The returned write error puts the surface into an error state that check and
// commit then report.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    auto* pdf = static_cast<std::pair<StagedFile*, std::string*>*>(closure);
    try {
        pdf->first->write(std::string_view(reinterpret_cast<const char*>(data), length));
        return CAIRO_STATUS_SUCCESS;
    } catch (const PictureError& error) {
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
    // Page size is in points, so 8.5 by 11 inches gives 612 by 792. check at the end throws if
    // creating the surface or context failed.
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
    // The surface is asked first, then the context. A text saved by write_to_file is preferred to
    // cairo's own status name.
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_status(cairo_->context);
    if (status == CAIRO_STATUS_SUCCESS) return;
    throw PictureError(FailureKind::write, write_error_.empty()
                                               ? "cannot write " + file_.final_path() + ": " +
                                                     cairo_status_to_string(status)
                                               : write_error_);
}

void SheetPdf::add_sheet(const FinishedSheet& sheet) {
    cairo_t* cr = cairo_->context;
    // Sheet pixels map to points by 72 / dpi. At 300 dpi a 2480-pixel sheet is 595.2 points wide
    // and sits 8.4 points from the left of 612-point paper.
    const double scale = kPointsPerInch / static_cast<double>(paper_.dpi);
    const double page_width = paper_.paper.width * kPointsPerInch;
    const double page_height = paper_.paper.height * kPointsPerInch;
    const double left = (page_width - static_cast<double>(sheet.width) * scale) / 2;
    const double top = (page_height - static_cast<double>(sheet.height) * scale) / 2;

    // The sheet's JPEG goes into the PDF as it is: the image surface only gives its size, and
    // its pixels are never drawn. Cairo still copies them once while the page is open, so they
    // take the smallest opaque format there is: 2 bytes a pixel.
    cairo_surface_t* image = cairo_image_surface_create(
        CAIRO_FORMAT_RGB16_565, static_cast<int>(sheet.width), static_cast<int>(sheet.height));
    // cairo keeps the attached JPEG bytes and releases them with std::free when it is done with
    // them, so they are a malloc'd copy of the sheet's buffer.
    auto* bytes = static_cast<unsigned char*>(std::malloc(sheet.jpeg->size()));
    if (bytes == nullptr) {
        cairo_surface_destroy(image);
        throw PictureError(FailureKind::memory, "no memory for the sheet in the PDF");
    }
    std::memcpy(bytes, sheet.jpeg->data(), sheet.jpeg->size());
    cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG, bytes, sheet.jpeg->size(), std::free,
                                bytes);
    // save and restore keep the translate and scale to the image alone, so the link and bookmark
    // positions below are worked out in page points by hand.
    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);

    // Bookmarks: the sheet, and beneath it each row where it starts.
    const std::string page = "page=" + std::to_string(sheet.number);
    int sheet_item = cairo_pdf_surface_add_outline(
        cairo_->surface, CAIRO_PDF_OUTLINE_ROOT, ("Sheet " + std::to_string(sheet.number)).c_str(),
        page.c_str(), static_cast<cairo_pdf_outline_flags_t>(0));
    // A row bookmark is added whenever a picture's row differs from the one before, starting from
    // row 0. It points at the sheet's left edge and that picture's top.
    int row = 0;
    for (const PlacedPicture& picture : sheet.pictures) {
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
        // Nothing is drawn between begin and end; the link's area comes from the rect attribute
        // alone.
        cairo_tag_begin(cr, CAIRO_TAG_LINK, link.c_str());
        cairo_tag_end(cr, CAIRO_TAG_LINK);
        index_.push_back({sheet.number, picture.row, shown_name(file_name_of(picture.path))});
    }
    cairo_show_page(cr);
    check();
}

void SheetPdf::write_index() {
    cairo_t* cr = cairo_->context;
    const double page_width = paper_.paper.width * kPointsPerInch;
    const double page_height = paper_.paper.height * kPointsPerInch;
    // The margin is at least half an inch, and the row and file columns sit 50 and 90 points to
    // its right.
    const double margin = std::max(paper_.margin, 0.5) * kPointsPerInch;
    const double sheet_column = margin;
    const double row_column = margin + 50;
    const double name_column = margin + 90;

    auto text_at = [&](double x, double y, const std::string& text) {
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, valid_utf8(text).c_str());
    };
    auto font = [&](cairo_font_weight_t weight, double size) {
        cairo_select_font_face(cr, kIndexFont, CAIRO_FONT_SLANT_NORMAL, weight);
        cairo_set_font_size(cr, size);
    };

    std::size_t next = 0;
    int index_page = 0;
    // The do-while writes at least one index page even when no sheets were added. Only the first
    // page carries the title and the Index bookmark.
    do {
        ++index_page;
        cairo_set_source_rgb(cr, 0, 0, 0);
        double y = margin + 14;
        if (index_page == 1) {
            cairo_pdf_surface_add_outline(cairo_->surface, CAIRO_PDF_OUTLINE_ROOT, "Index", "",
                                          static_cast<cairo_pdf_outline_flags_t>(0));
            font(CAIRO_FONT_WEIGHT_BOLD, 14);
            text_at(margin, y, "Index: " + title_);
            y += 2 * kIndexLineHeight;
        }
        font(CAIRO_FONT_WEIGHT_BOLD, kIndexFontSize);
        text_at(sheet_column, y, "Sheet");
        text_at(row_column, y, "Row");
        text_at(name_column, y, "File");
        y += kIndexLineHeight;
        font(CAIRO_FONT_WEIGHT_NORMAL, kIndexFontSize);
        // A name too long for the page is cut at its right margin.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, page_width - margin, page_height);
        cairo_clip(cr);
        // Lines are written until y passes the bottom margin. On 11-inch paper with a half-inch
        // margin, the first page holds 56 names and each later one holds 58.
        for (; next < index_.size() && y <= page_height - margin; ++next, y += kIndexLineHeight) {
            const IndexLine& line = index_[next];
            text_at(sheet_column, y, std::to_string(line.sheet));
            text_at(row_column, y, std::to_string(line.row));
            text_at(name_column, y, line.name);
        }
        cairo_restore(cr);
        cairo_show_page(cr);
        check();
    } while (next < index_.size());
}

void SheetPdf::commit(bool with_index) {
    if (with_index) write_index();
    // The context is destroyed and cleared so ~Cairo does not destroy it again. Finishing the
    // surface writes the rest of the PDF through write_to_file, and the staged file is committed
    // only when that succeeded.
    cairo_destroy(cairo_->context);
    cairo_->context = nullptr;
    cairo_surface_finish(cairo_->surface);
    cairo_status_t status = cairo_surface_status(cairo_->surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw PictureError(FailureKind::write, write_error_.empty()
                                                   ? "cannot write " + file_.final_path() + ": " +
                                                         cairo_status_to_string(status)
                                                   : write_error_);
    file_.commit();
}

std::string account_name() {
    // Uses the account's GECOS field up to its first comma, then the login name, then $USER. It
    // gives an empty string when none is found.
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
