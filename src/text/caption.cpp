#include "text/caption.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/run_error.h"
#include "text/caption_detail.h"
#include "text/caption_face.h"
#include "text/caption_paint.h"
#include "text/text_fit.h"

namespace mosavo {

CaptionPainter::CaptionPainter(CaptionFonts fonts, CaptionOptions options)
    : fonts_(std::move(fonts)), options_(std::move(options)), face_(std::make_unique<Face>()) {}
CaptionPainter::~CaptionPainter() = default;

namespace {

// Shrinking stops here, 4 pt on the printed page: smaller text is hard to read on a proof.
constexpr long long kSmallestShrunkSize = 17;

// The font size that the options ask for, in pixels.
long long chosen_size(const CaptionOptions& options, long long tile_width) {
    if (options.points > 0)
        return std::max(1LL, caption_pixels_of_points(options.points, options.dpi));
    if (tile_width < 10) {
        throw RunError(FailureKind::value,
                       "Picture width " + std::to_string(tile_width) +
                           " is too small for a caption: its font size would be 0 pixels");
    }
    return tile_width / 10;
}

// Room the fit modes and the left positions keep free at the tile's sides.
long long side_margin(long long size) {
    return size / 5;
}

}  // namespace

CaptionPlan CaptionPainter::plan(const CaptionSubject& subject, long long tile_width,
                                 double cell_height) {
    Face& face = *face_;
    face.prepare(fonts_);
    long long size =
        chosen_size(options_, options_.size_width > 0 ? options_.size_width : tile_width);
    face.set_size(size);
    const std::vector<TextTemplate::Line> pieces =
        options_.text.expand_pieces([&](const std::string& name) {
            return caption_field(name, subject, options_.input_folder, options_.date_format);
        });
    std::vector<std::string> texts;
    for (const TextTemplate::Line& line : pieces) texts.push_back(TextTemplate::joined(line));
    // A caption with nothing to say gets no band either.
    if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); }))
        texts.clear();
    const auto count = static_cast<long long>(texts.size());
    const auto tile_height = static_cast<long long>(std::floor(cell_height));

    // Every line lies on the tile: a size too large for the lines to stack within its height is
    // brought down until they do.
    while (count > 0 && size > 1 && count * face.lay_out("").height > tile_height) {
        const long long height = count * face.lay_out("").height;
        size = std::max(1LL, std::min(size - 1, size * tile_height / height));
        face.set_size(size);
    }

    auto room = [&] { return tile_width - 2 * side_margin(size); };
    auto widest = [&] {
        long long width = 0;
        for (const std::string& text : texts) width = std::max(width, face.lay_out(text).width);
        return width;
    };
    if (options_.fit == CaptionFit::shrink && widest() > room()) {
        const long long smallest = std::min(size, kSmallestShrunkSize);
        long long smaller = std::max(smallest, size * room() / std::max(1LL, widest()));
        face.set_size(smaller);
        while (smaller > smallest && widest() > room()) face.set_size(--smaller);
        size = smaller;
    }

    CaptionPlan plan;
    plan.pixel_size = size;
    const bool left = options_.position == CaptionPosition::bottom_left ||
                      options_.position == CaptionPosition::top_left;
    const bool top =
        options_.position == CaptionPosition::top || options_.position == CaptionPosition::top_left;
    for (long long k = 0; k < count; ++k) {
        std::string text = texts[k];
        if (options_.fit == CaptionFit::ellipsis) {
            // A line of several fields gives up the widest first, so that the short ones (the
            // date, the exposure) stay whole.
            text = shorten_fields(pieces[k], room(),
                                  [&](const std::string& t) { return face.lay_out(t).width; });
        }
        const Layout layout = face.lay_out(text);
        CaptionBox box;
        box.width = layout.width;
        box.height = layout.height;
        box.x = left ? side_margin(size) : tile_width / 2 - layout.width / 2;
        // Along the bottom, the last line's box ends exactly on the tile's last row, floor(H) - 1,
        // so that no descender is cut.
        box.y = top ? k * layout.height
                    : static_cast<long long>(std::floor(
                          cell_height - static_cast<double>((count - k) * layout.height)));
        plan.lines.push_back({std::move(text), box});
    }
    if (!plan.lines.empty()) {
        plan.band_top = std::max(0LL, plan.lines.front().box.y);
        plan.band_bottom =
            std::min(tile_height, plan.lines.back().box.y + plan.lines.back().box.height);
    }
    return plan;
}

CaptionBox CaptionPainter::place(const std::string& path, long long tile_width,
                                 double cell_height) {
    const CaptionPlan planned = plan(CaptionSubject{path}, tile_width, cell_height);
    if (planned.lines.empty()) return {};
    CaptionBox box = planned.lines.front().box;
    for (const CaptionPlan::Line& line : planned.lines) {
        const long long right = std::max(box.x + box.width, line.box.x + line.box.width);
        const long long bottom = std::max(box.y + box.height, line.box.y + line.box.height);
        box.x = std::min(box.x, line.box.x);
        box.y = std::min(box.y, line.box.y);
        box.width = right - box.x;
        box.height = bottom - box.y;
    }
    return box;
}

void CaptionPainter::draw(Raster& tile, const CaptionSubject& subject, long long tile_width,
                          double cell_height) {
    if (tile.bands < 3) throw RunError(FailureKind::value, "A caption needs a colour tile");
    const CaptionPlan planned = plan(subject, tile_width, cell_height);
    if (planned.lines.empty()) return;
    if (options_.band) {
        paint_band(tile, planned.band_top, planned.band_bottom, band_color_for(options_.color));
    }
    // The plan left the face at the caption's size.
    for (const CaptionPlan::Line& line : planned.lines)
        paint_line(tile, face_->lay_out(line.text), line.box, options_.color);
}

void CaptionPainter::draw(Raster& tile, const std::string& path, long long tile_width,
                          double cell_height) {
    draw(tile, CaptionSubject{path}, tile_width, cell_height);
}

void draw_caption(Raster& tile, const std::string& path, long long tile_width, double cell_height,
                  const CaptionFonts& fonts) {
    CaptionPainter(fonts).draw(tile, path, tile_width, cell_height);
}

}  // namespace mosavo
