#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/raster.h"
#include "core/run_reporter.h"
#include "core/run_settings.h"
#include "pages/page_geometry.h"
#include "run/option_table.h"

namespace mosavo::testing {

/// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// A photo-like JPEG of one colour with a differently coloured top-left quarter, written with
/// the given EXIF orientation (1 = upright), baseline or progressive.
void make_jpeg(const std::string& path, int width, int height, Rgb color = {0, 0, 255},
               Rgb corner = {255, 0, 0}, int orientation = 1, bool progressive = false);
/// A PNG of one colour whose centre quarter is fully transparent.
void make_png_with_hole(const std::string& path, int width, int height, Rgb color);
/// Writes bytes to a file.
void write_file(const std::string& path, const std::string& bytes);
/// Reads a whole file.
std::string read_file(const std::string& path);

/// What a shell command prints on standard output; its exit status in `status` when given.
std::string output_of(const std::string& command, int* status = nullptr);

/// Fails the current test unless `qpdf --check` finds the PDF at `path` sound, without a
/// single warning.
void expect_valid_pdf(const std::string& path);

/// The red, green and blue channels of a tile as a JPEG at the image library's default quality.
std::string jpeg_of(const Raster& tile);

/// A decoded picture file: size and pixels (RGB).
Raster read_photograph(const std::string& path);

/// A reporter that records everything and answers from its fields.
class RecordingReporter : public RunReporter {
public:
    void write(const std::string& message) override;
    /// Recorded as an empty line.
    void write_blank_line() override;
    /// Recorded among the lines, and among the errors.
    void write_error(const std::string& message) override;
    void page_not_opened(const std::string& reason) override { not_opened.push_back(reason); }
    void set_page_status(const std::string& text) override;
    void update_thumbnail(const Raster& tile) override;
    bool opens_pages() override { return open_pages; }
    void finish(const std::string& message) override;
    bool cancelled() override;
    bool shows_thumbnails() const override { return show_thumbnails; }

    std::vector<std::string> lines;
    std::vector<std::string> errors;
    /// The reasons given for pages that could not be opened.
    std::vector<std::string> not_opened;
    std::vector<std::string> statuses;
    std::vector<std::string> finished;
    /// Sizes of the tiles that the picture area would have shown.
    std::vector<std::pair<int, int>> thumbnails;
    bool open_pages = false;
    bool show_thumbnails = true;
    /// When set, the picture area fails to show the next tiles this many times.
    int failing_thumbnails = 0;
    /// Cancels the run once this many reports (write, status, thumbnail, finish) were made.
    int cancel_after_reports = -1;
    bool cancel_now = false;

private:
    int reports_ = 0;
};

/// The settings file that closing the program writes when no settings file existed: the
/// defaults, with the two folders' text items as they stand in the file (quoted, escaped).
std::string first_close_settings_file(const std::string& desktop_item,
                                      const std::string& pictures_item);

/// Places `pictures` tiles on `canvas` the way the page layout does and gives every page's crop
/// box, the last page's included.
std::vector<CropBox> pages_for(std::int64_t width, std::int64_t border, int pictures,
                               CanvasSize canvas = {});

/// Headless surroundings with a clock that stands still, no viewer and no tile cache.
RunEnvironment quiet_environment();

/// Default settings with every sheet option (paper, output, header and footer, captions, order,
/// formats, fit, columns, tile cache) away from its default.
RunSettings every_sheet_option_changed();

/// A value of the option that the command line and the dialog take and that is not its
/// default, as the command line gives it; empty for a switch.
std::string sample_option_value(const OptionRow& row);

/// Settings for a run from `input` to `output` at the defaults.
RunSettings settings_for(const std::string& input, const std::string& output);

}  // namespace mosavo::testing
