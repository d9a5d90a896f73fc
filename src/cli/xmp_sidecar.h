#pragma once

#include <optional>
#include <string>

namespace mosavo {

/// The marks `mosavo-cli picks` writes: each one only when given.
struct PhotographMarks {
    /// -1 (rejected) to 5 stars, 0 for none.
    std::optional<int> rating;
    /// A colour label such as "Red"; an empty one takes the label away.
    std::optional<std::string> label;
};

/// The sidecar that holds a photograph's marks: "IMG_1.JPG.xmp" beside "IMG_1.JPG" when it
/// exists, else "IMG_1.xmp", whether it exists or is to be made.
std::string sidecar_path(const std::string& photograph);

/// A sidecar's new text: what it holds (nothing when it does not exist) with `marks` set and
/// every other property kept. Gives nothing, and the user's text in `problem`, when the sidecar
/// cannot be read or holds no XMP that reads.
std::optional<std::string> marked_sidecar(const std::string& sidecar, const PhotographMarks& marks,
                                          std::string& problem);

/// Puts `text` in place of the sidecar, whole or not at all: written beside it, flushed to the
/// disk and renamed over it, keeping its permissions; a sidecar that is a link stays one. Throws
/// RunError ("write") naming the sidecar.
void replace_sidecar(const std::string& sidecar, const std::string& text);

}  // namespace mosavo
