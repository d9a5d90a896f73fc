/*
 * Reads a picture's metadata from its header without decoding its pixels. Raw names go through the
 * raw reader and other files through the image library; a failure in either gives nothing.
 */
#include "photographs/photograph_header.h"

#include "core/image_library.h"
#include "core/unique_fd.h"
#include "photographs/photograph_format.h"
#include "photographs/raw_preview.h"

namespace mosavo {

std::optional<PhotographMetadata> read_header_metadata(const std::string& path) {
    init_image_library();
    try {
        UniqueFd file(open_photograph(path));
        if (is_raw_file(path)) return read_raw_metadata(file.get());
        vips::VSource source = vips::VSource::new_from_descriptor(file.get());
        vips::VImage header = vips::VImage::new_from_source(
            source, "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        return metadata_of(header.get_image());
    } catch (const RunError&) {
    } catch (const vips::VError&) {
        // Clears the library's error buffer so this failure is not carried into later messages.
        vips_error_clear();
    }
    return std::nullopt;
}

}  // namespace mosavo
