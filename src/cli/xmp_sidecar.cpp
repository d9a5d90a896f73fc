#include "cli/xmp_sidecar.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/run_error.h"
#include "core/translation.h"
#include "pages/staged_file.h"

namespace mosavo {

namespace {

namespace fs = std::filesystem;

// Every RDF document names this; a file without it is no XMP, whatever else the parser
// forgives.
constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

void start_xmp_parser() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Warnings would reach the terminal without context; what fails is told as a problem.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace

std::string sidecar_path(const std::string& photograph) {
    // NAME.EXT.xmp belongs to this photograph alone, so it is used wherever it is there. One is
    // never made: a run lists every name with ".jpg" in it, and would take it for a photograph
    // that fails; NAME.xmp is listed by no run.
    const std::string full = photograph + ".xmp";
    if (exists(full)) return full;
    const fs::path path(photograph);
    return path.has_extension() ? (path.parent_path() / path.stem()).string() + ".xmp" : full;
}

std::optional<std::string> marked_sidecar(const std::string& sidecar, const PhotographMarks& marks,
                                          std::string& problem) {
    start_xmp_parser();
    std::string old_text;
    if (exists(sidecar)) {
        std::ifstream file(sidecar, std::ios::binary);
        std::ostringstream bytes;
        if (file) bytes << file.rdbuf();
        if (!file || file.bad()) {
            problem = fill_in(tr("Cannot read the sidecar %s."), sidecar);
            return std::nullopt;
        }
        old_text = bytes.str();
        if (old_text.find(kRdfNamespace) == std::string::npos) {
            problem = fill_in(tr("The sidecar %s holds no XMP; it is left as it is."), sidecar);
            return std::nullopt;
        }
    }
    try {
        Exiv2::XmpData data;
        if (!old_text.empty() && Exiv2::XmpParser::decode(data, old_text) != 0) {
            problem = fill_in(
                tr("The sidecar %s holds XMP that does not read; it is left as it is."), sidecar);
            return std::nullopt;
        }
        if (marks.rating) data["Xmp.xmp.Rating"] = std::to_string(*marks.rating);
        if (marks.label && !marks.label->empty()) data["Xmp.xmp.Label"] = *marks.label;
        if (marks.label && marks.label->empty()) {
            auto label = data.findKey(Exiv2::XmpKey("Xmp.xmp.Label"));
            if (label != data.end()) data.erase(label);
        }
        std::string packet;
        if (Exiv2::XmpParser::encode(
                packet, data,
                Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat) != 0) {
            problem =
                fill_in(tr("The marks for the sidecar %s could not be put into XMP."), sidecar);
            return std::nullopt;
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet;
    } catch (const std::exception& error) {
        problem = fill_in(
            tr("The sidecar %1$s holds XMP that does not read (%2$s); it is left as it is."),
            sidecar, error.what());
        return std::nullopt;
    }
}

void replace_sidecar(const std::string& sidecar, const std::string& text) {
    std::string target = sidecar;
    struct stat old_file {};
    const bool existed = ::stat(sidecar.c_str(), &old_file) == 0;
    // The file a link leads to is replaced, so that the link still leads to the marks.
    std::error_code ignored;
    if (fs::is_symlink(fs::symlink_status(sidecar, ignored))) {
        std::error_code error;
        target = fs::canonical(sidecar, error).string();
        if (error)
            throw RunError(FailureKind::write,
                           fill_in(tr("cannot write %1$s: %2$s"), sidecar, error.message()));
    }
    StagedFile staged(target);
    staged.write(text);
    if (existed && ::fchmod(staged.fd(), old_file.st_mode & 07777) != 0)
        throw RunError(FailureKind::write,
                       fill_in(tr("cannot write %1$s: %2$s"), sidecar, std::strerror(errno)));
    staged.commit();
}

}  // namespace mosavo
