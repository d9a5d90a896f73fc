#include "photographs/photograph_shape.h"

#include <vips/vips8>

#include <algorithm>
#include <utility>

#include "core/image_library.h"
#include "core/run_error.h"
#include "core/unique_fd.h"
#include "photographs/parallel_reads.h"
#include "photographs/photograph_format.h"
#include "photographs/raw_preview.h"

namespace mosavo {

namespace {

// Orientations 5 to 8 turn the picture a quarter: its sides swap when it is shown.
double shown(double width, double height, int orientation) {
    if (orientation >= 5 && orientation <= 8) std::swap(width, height);
    return width > 0 && height > 0 ? width / height : 0;
}

}  // namespace

double read_shown_aspect(const std::string& path) {
    init_image_library();
    try {
        UniqueFd file(open_photograph(path));
        if (is_raw_file(path)) {
            // The raw file is shown through its preview, which may be cut to another shape.
            RawPreview preview = read_raw_preview(file.get());
            if (preview.jpeg.empty())
                return shown(preview.width, preview.height, preview.orientation);
            vips::VImage header = vips::VImage::new_from_buffer(preview.jpeg, "");
            return shown(header.width(), header.height(), preview.orientation);
        }
        vips::VSource source = vips::VSource::new_from_descriptor(file.get());
        vips::VImage header = vips::VImage::new_from_source(
            source, "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        return shown(header.width(), header.height(),
                     vips_image_get_orientation(header.get_image()));
    } catch (const RunError&) {
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    // The decode that follows tells what is wrong with the file.
    return 0;
}

std::vector<double> read_shown_aspects(const std::vector<std::string>& paths, int jobs) {
    return read_in_parallel<double>(
        paths, jobs, [](const std::string& path) { return read_shown_aspect(path); });
}

}  // namespace mosavo
