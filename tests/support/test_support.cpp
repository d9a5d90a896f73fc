/*
 * Shared helpers for the tests: a temporary folder that removes itself, JPEG and PNG files
 * generated with libvips, file and command helpers, a qpdf check for PDFs, a reporter that records
 * what a run tells it, and fixed settings and page layouts to compare against. RecordingReporter
 * counts every report in reports_. This lets a test cancel a run after a chosen number of reports,
 * or make the first thumbnails fail.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vips/vips8>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/image_library.h"
#include "core/run_error.h"
#include "run/run_environment.h"
#include "tiles/tile_decode.h"

namespace mosavo::testing {

namespace {

// A black three-band image plus one constant per band gives a picture of a single colour.
vips::VImage solid(int width, int height, Rgb color) {
    return vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) +
           std::vector<double>{double(color.red), double(color.green), double(color.blue)};
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/mosavo-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may have taken permissions away; give them back so that everything goes.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symbolic links are skipped, so permissions change only on folders inside the temporary
        // folder, not on a link's target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    // Errors land in ignored rather than being thrown out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void make_jpeg(const std::string& path, int width, int height, Rgb color, Rgb corner,
               int orientation, bool progressive) {
    init_image_library();
    // The corner colour fills the top-left quarter. For example, a 200 by 160 picture gets 100 by
    // 80 pixels of corner at the origin.
    vips::VImage image = solid(width, height, color)
                             .insert(solid(width / 2, height / 2, corner), 0, 0)
                             .cast(VIPS_FORMAT_UCHAR);
    // copy gives the image its own header, so setting orientation does not change an image shared
    // with others.
    image = image.copy();
    if (orientation != 1) image.set("orientation", orientation);
    image.jpegsave(path.c_str(),
                   vips::VImage::option()->set("Q", 95)->set("interlace", progressive));
}

void make_png_with_hole(const std::string& path, int width, int height, Rgb color) {
    init_image_library();
    // Alpha is 255 everywhere except a transparent rectangle of half the size, offset by a
    // quarter. For example, 100 by 80 pixels get a 50 by 40 hole at (25, 20).
    vips::VImage alpha =
        (vips::VImage::black(width, height) + 255)
            .insert(vips::VImage::black(width / 2, height / 2), width / 4, height / 4);
    vips::VImage image = solid(width, height, color).bandjoin(alpha).cast(VIPS_FORMAT_UCHAR);
    image.pngsave(path.c_str());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string output_of(const std::string& command, int* status) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // -1 marks a command that could not be started. Otherwise status holds pclose's wait
        // status, to be read with WIFEXITED and WEXITSTATUS.
        if (status != nullptr) *status = -1;
        return text;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int ended = pclose(pipe);
    if (status != nullptr) *status = ended;
    return text;
}

void expect_valid_pdf(const std::string& path) {
    int status = 0;
    // The path is put in single quotes for the shell, and stderr is merged so qpdf's messages
    // reach the failure text.
    const std::string output = output_of("qpdf --check '" + path + "' 2>&1", &status);
    ASSERT_NE(status, -1) << "cannot start qpdf";
    // qpdf says 0 for a sound file, 3 when it found something to warn about, 2 for errors.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << ":\n" << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << path << ":\n" << output;
}

std::string jpeg_of(const Raster& tile) {
    // The image reads the tile's pixels in place, hence the const_cast, so the tile must outlive
    // it. Only the first three bands go into the JPEG, without metadata.
    vips::VImage image = vips::VImage::new_from_memory(
        const_cast<std::uint8_t*>(tile.pixels.data()), tile.pixels.size(), tile.width, tile.height,
        tile.bands, VIPS_FORMAT_UCHAR);
    image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    void* buffer = nullptr;
    std::size_t length = 0;
    image.write_to_buffer(".jpg", &buffer, &length, vips::VImage::option()->set("strip", true));
    std::string bytes(static_cast<const char*>(buffer), length);
    // write_to_buffer allocates with GLib, so g_free releases the buffer once the bytes are
    // copied.
    g_free(buffer);
    return bytes;
}

Raster read_photograph(const std::string& path) {
    init_image_library();
    vips::VImage image = vips::VImage::new_from_file(path.c_str());
    // A fourth band is dropped, so PNGs with alpha compare as three-band rasters.
    if (image.bands() == 4) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    Raster raster(image.width(), image.height(), image.bands());
    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    // Copies no more than the raster holds, in case the two sizes differ.
    std::copy_n(static_cast<std::uint8_t*>(memory), std::min(size, raster.pixels.size()),
                raster.pixels.begin());
    g_free(memory);
    return raster;
}

void RecordingReporter::write(const std::string& message) {
    ++reports_;
    lines.push_back(message);
}

void RecordingReporter::write_blank_line() {
    write("");
}

void RecordingReporter::write_error(const std::string& message) {
    write(message);
    // Errors appear both in lines, in order with the other messages, and in errors.
    errors.push_back(message);
}

void RecordingReporter::set_page_status(const std::string& text) {
    ++reports_;
    statuses.push_back(text);
}

void RecordingReporter::update_thumbnail(const Raster& tile) {
    ++reports_;
    // The first failing_thumbnails calls throw a thumbnail RunError, counting down to zero; later
    // calls are recorded.
    if (failing_thumbnails > 0) {
        --failing_thumbnails;
        throw RunError(FailureKind::thumbnail, "the picture area cannot read the tile");
    }
    thumbnails.emplace_back(tile.width, tile.height);
}

void RecordingReporter::finish(const std::string& message) {
    ++reports_;
    finished.push_back(message);
}

bool RecordingReporter::cancelled() {
    // A negative cancel_after_reports never cancels. Otherwise, once reports_ reaches it,
    // cancel_now stays true for every later call.
    if (cancel_after_reports >= 0 && reports_ >= cancel_after_reports) cancel_now = true;
    return cancel_now;
}

std::string first_close_settings_file(const std::string& desktop_item,
                                      const std::string& pictures_item) {
    // The lines form a Python pickle in its text protocol: a dict whose values are strings, or I00
    // and I01 for false and true. The two folder names are spliced in without escaping.
    const std::vector<std::string> lines = {
        "(dp0",
        "S'picture_width'",
        "p1",
        "S'250'",
        "p2",
        "sS'border_thickness'",
        "p3",
        "S'5'",
        "p4",
        "sS'output_directory'",
        "p5",
        "S'" + desktop_item + "'",
        "p6",
        "sS'input_directory'",
        "p7",
        "S'" + pictures_item + "'",
        "p8",
        "sS'output_filename'",
        "p9",
        "S'mosavo'",
        "p10",
        "sS'border_color'",
        "p11",
        "S'red'",
        "p12",
        "sS'randomize'",
        "p13",
        "I00",
        "sS'overlay'",
        "p14",
        "I00",
        "sS'subdirs'",
        "p15",
        "I00",
        "sS'documentmap'",
        "p16",
        "I01",
        "sS'includebad'",
        "p17",
        "I00",
        "sS'showpics'",
        "p18",
        "I00",
        "sS'showdir'",
        "p19",
        "I01",
        "s.",
    };
    std::string file;
    // Lines are joined with CR LF and no line ending follows the last, so lines a and b give a,
    // CR, LF, b.
    for (std::size_t i = 0; i < lines.size(); ++i) file += (i ? "\r\n" : "") + lines[i];
    return file;
}

std::vector<CropBox> pages_for(std::int64_t width, std::int64_t border, int pictures,
                               CanvasSize canvas) {
    // Replays PageGeometry for the given number of pictures. Each picture advances the position, a
    // full row wraps, and a full page records its crop box and starts a new page.
    PageGeometry geometry(width, cell_height(width), border, canvas);
    std::vector<CropBox> pages;
    for (int i = 0; i < pictures; ++i) {
        geometry.advance();
        if (geometry.row_full()) geometry.wrap_row();
        if (geometry.page_full()) {
            pages.push_back(geometry.full_page_box());
            geometry.new_page();
        }
    }
    // The last page's box is always added, so even zero pictures give one box.
    pages.push_back(geometry.last_page_box());
    return pages;
}

RunEnvironment quiet_environment() {
    RunEnvironment environment = headless_environment();
    // A fixed clock keeps any time the run reports the same between runs, and a null open_file
    // means no file is opened after the run.
    environment.clock = [] { return 1000.0; };
    environment.open_file = nullptr;
    // Each test that wants a cache names its own folder.
    environment.cache_folder.clear();
    return environment;
}

RunSettings every_sheet_option_changed() {
    RunSettings run;
    run.paper = "210x297mm";
    run.portrait = true;
    run.dpi = 150;
    run.margin = "0.5in";
    run.sheet_format = SheetFormat::both;
    run.write_csv_index = true;
    run.header = "{folder} \"page\" {page}";
    run.footer = "printed {date}";
    run.caption_template = "{n}: {stem}\\n{exposure}";
    run.caption_color = "(1, 2, 3)";
    run.caption_size = 12.5;
    run.caption_position = CaptionPosition::top_left;
    run.caption_band = true;
    run.caption_fit = CaptionFit::ellipsis;
    run.date_format = "%d.%m.%Y";
    run.order = PhotographOrder::date;
    run.reverse_order = true;
    // The seed is the largest std::uint64_t, 18446744073709551615, and the header and caption text
    // carry quotes, braces and a backslash.
    run.shuffle_seed = 18446744073709551615ull;
    run.per_folder = true;
    run.formats = PhotographFormats::all;
    run.keep_pairs = true;
    run.fit = TileFit::fill;
    run.columns = 7;
    run.layout = SheetLayout::justified;
    run.use_tile_cache = false;
    run.tile_length = "42mm";
    return run;
}

std::string sample_option_value(const OptionRow& row) {
    if (!row.takes_value) return "";
    if (!option_words(row).empty()) return std::string(option_words(row).back());
    const RunSettings defaults;
    if (const auto* field = std::get_if<std::int64_t RunSettings::*>(&row.field)) {
        // For integer fields the value differs from the default. With no range (lowest not below
        // highest) it is default + 1; otherwise it is lowest, or lowest + 1 when lowest is the
        // default. For example, lowest 1, highest 10 and default 1 give 2.
        if (row.lowest >= row.highest) return std::to_string(defaults.**field + 1);
        return std::to_string(row.lowest == defaults.**field ? row.lowest + 1 : row.lowest);
    }
    if (std::holds_alternative<std::uint64_t RunSettings::*>(row.field)) return "2G";
    if (std::holds_alternative<std::optional<std::uint64_t> RunSettings::*>(row.field)) return "7";
    if (std::holds_alternative<double RunSettings::*>(row.field)) return "12.5";
    if (row.pixels_field) return "42mm";
    if (std::holds_alternative<std::string RunSettings::*>(row.field)) return "a4";
    return "";
}

RunSettings settings_for(const std::string& input, const std::string& output) {
    RunSettings settings;
    settings.input_directory = input;
    settings.output_directory = output;
    return settings;
}

}  // namespace mosavo::testing
