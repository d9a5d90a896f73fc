/*
 * Classifies paths by their lower-cased extension against three lists: JPEG, formats read through
 * the image library, and camera raw. It also removes raw files that have a JPEG twin with the same
 * stem. The raw list serves both is_raw_file and the twin removal.
 */
#include "photographs/photograph_format.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/ascii_case.h"

namespace mosavo {

namespace {

constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg", "jpe"};
constexpr std::string_view kLibraryExtensions[] = {"png",  "tif",  "tiff", "webp", "heic",
                                                   "heif", "avif", "jxl",  "gif"};
constexpr std::string_view kRawExtensions[] = {"cr2", "cr3", "nef", "arw", "raf",
                                               "orf", "rw2", "dng", "pef"};

// The extension of the last component of `path`, in lower case; empty without one.
std::string extension_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash lies in a folder name, so "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return ascii_lower(path.substr(dot + 1));
}

template <std::size_t N>
bool listed(const std::string& extension, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), extension) != std::end(list);
}

// The path without its extension: the folder and the stem.
std::string stem_path(const std::string& path) {
    // This is only called on paths with a listed extension, so there is always a dot to drop:
    // "/p/IMG_1.CR2" gives "/p/IMG_1".
    return path.substr(0, path.size() - extension_of(path).size() - 1);
}

}  // namespace

bool has_photograph_extension(const std::string& path) {
    std::string extension = extension_of(path);
    return listed(extension, kJpegExtensions) || listed(extension, kLibraryExtensions) ||
           listed(extension, kRawExtensions);
}

bool is_raw_file(const std::string& path) {
    return listed(extension_of(path), kRawExtensions);
}

void drop_raw_beside_jpeg(std::vector<std::string>& paths) {
    // Stems keep their case as written and the set compares them exactly, so IMG_1.CR2 beside
    // img_1.jpg stays.
    std::set<std::string> jpeg_stems;
    for (const std::string& path : paths)
        if (listed(extension_of(path), kJpegExtensions)) jpeg_stems.insert(stem_path(path));
    // erase_if keeps the remaining paths in their listed order.
    std::erase_if(paths, [&](const std::string& path) {
        return is_raw_file(path) && jpeg_stems.count(stem_path(path)) != 0;
    });
}

}  // namespace mosavo
