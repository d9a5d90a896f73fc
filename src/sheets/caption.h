#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/caption_template.h"
#include "sheets/picture_metadata.h"
#include "sheets/raster.h"

namespace mosavo {

/// The caption's font files in order of preference: a bold face, then a regular one. An empty
/// path, or one that cannot be loaded, counts as missing.
struct CaptionFonts {
    std::string bold;
    std::string regular;
};

/// Arial Bold and Arial, or faces metric-compatible with them (Liberation Sans, Arimo), as
/// fontconfig finds them on this machine.
CaptionFonts find_caption_fonts();

/// The caption of a picture: its file name with ".jpeg", ".jpg", ".JPG" and ".JPEG" removed
/// (in that order, everywhere in the name) and every "_" turned into a blank.
std::string caption_text(const std::string& path);

/// Where a caption goes on its tile: along the bottom or the top edge, centred or from the left.
enum class CaptionPosition { bottom, bottom_left, top, top_left };

/// What becomes of a caption line wider than its tile: cut off at the tile's edges, drawn
/// smaller (down to a readable size, then cut), or shortened in the middle with "…".
enum class CaptionFit { cut, shrink, ellipsis };

/// The words a user gives for a position ("bottom", "bottom-left", "top", "top-left") and a fit
/// ("cut", "shrink", "ellipsis"); nothing for any other word.
std::optional<CaptionPosition> parse_caption_position(std::string_view word);
std::optional<CaptionFit> parse_caption_fit(std::string_view word);

/// The placeholders a caption template may hold, without their braces.
const std::vector<std::string>& caption_fields();

/// Reads a caption template (see TextTemplate); `problem` says what is wrong with it, if anything.
TextTemplate parse_caption_template(std::string_view text, std::string& problem);

/// One picture as its caption sees it.
struct CaptionSubject {
    /// The picture's path as the run listed it.
    std::string path;
    /// What its metadata says; nothing known when null.
    const PictureMetadata* metadata = nullptr;
    /// Its position in the run, from 1.
    int number = 0;
};

/// The text of the field `name` ("stem", "exposure", …) for a picture; empty when the picture
/// does not tell. Texts that come from file names or tags show control characters escaped, as
/// the log does. `input_folder` is what {relpath} is relative to.
std::string caption_field(const std::string& name, const CaptionSubject& subject,
                          const std::string& input_folder);

/// The points in which a user gives a caption size become pixels at the sheet's resolution.
long long caption_pixels_of_points(double points, std::int64_t dpi = 300);

/// What every caption of a run says and how it looks. Made without arguments, it is the plain
/// file-name caption: {caption} in red, a tenth of the picture width high, centred along the
/// bottom, cut off at the tile's edges.
struct CaptionOptions {
    TextTemplate text = default_text();
    Rgb color{255, 0, 0};
    /// The font size in points; 0 for a tenth of the picture width in pixels.
    double points = 0;
    /// The sheet's resolution, which turns points into pixels.
    std::int64_t dpi = 300;
    CaptionPosition position = CaptionPosition::bottom;
    /// A translucent band across the tile behind the text, dark or light against the colour.
    bool band = false;
    CaptionFit fit = CaptionFit::cut;
    /// The run's input folder, which {relpath} is relative to.
    std::string input_folder;

    static TextTemplate default_text();
};

/// Where a caption goes on a tile, in tile pixels: the measured box of the text, tw × th, with its
/// top-left corner at (x, y). x is negative when the text is wider than the tile.
struct CaptionBox {
    long long x = 0;
    long long y = 0;
    long long width = 0;
    long long height = 0;
};

/// A caption as it will be drawn: its lines after fitting, each with its box, and the font size.
struct CaptionPlan {
    struct Line {
        std::string text;
        CaptionBox box;
    };
    std::vector<Line> lines;
    long long pixel_size = 0;
    /// The rows the band covers (across the whole tile), when there is a band.
    long long band_top = 0;
    long long band_bottom = 0;
};

/// Draws captions onto tiles for one run, or one worker of a run. Each painter loads its own
/// font face, so painters on different threads share nothing; a painter itself serves one thread
/// at a time.
class CaptionPainter {
public:
    explicit CaptionPainter(CaptionFonts fonts, CaptionOptions options = {});
    ~CaptionPainter();
    CaptionPainter(const CaptionPainter&) = delete;
    CaptionPainter& operator=(const CaptionPainter&) = delete;

    /// Draws the caption of `subject` onto `tile` (RGBA, picture_width × floor(cell_height)) as
    /// the painter's options say; with the plain options, the file-name caption in opaque red,
    /// centred along the bottom edge, cut off at the tile's edges. Throws PictureError of kind
    /// "font" when neither font can be loaded, and of kind "value" when the font size
    /// picture_width / 10 rounds down to nothing (widths below 10).
    void draw(Raster& tile, const CaptionSubject& subject, long long picture_width,
              double cell_height);
    /// Draws the caption of the picture at `path` with nothing else known of it.
    void draw(Raster& tile, const std::string& path, long long picture_width, double cell_height);

    /// The lines, boxes and size that draw() uses for `subject`, without drawing; fails as
    /// draw() does.
    CaptionPlan plan(const CaptionSubject& subject, long long picture_width, double cell_height);

    /// The box that draw() fills for `path` (around all its lines), without drawing.
    CaptionBox place(const std::string& path, long long picture_width, double cell_height);

private:
    struct Face;
    CaptionFonts fonts_;
    CaptionOptions options_;
    std::unique_ptr<Face> face_;
};

/// One caption with a painter of its own.
void draw_caption(Raster& tile, const std::string& path, long long picture_width,
                  double cell_height, const CaptionFonts& fonts);

}  // namespace mosavo
