#include "photographs/photograph_shape.h"

#include <vips/vips8>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "core/image_library.h"
#include "core/run_error.h"
#include "core/unique_fd.h"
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
    std::vector<double> aspects(paths.size());
    std::size_t threads = jobs > 0 ? static_cast<std::size_t>(jobs)
                                   : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, std::max<std::size_t>(paths.size(), 1));
    std::atomic<std::size_t> next{0};
    auto read = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++)
            aspects[i] = read_shown_aspect(paths[i]);
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(read);
    read();
    for (std::thread& worker : workers) worker.join();
    return aspects;
}

}  // namespace mosavo
