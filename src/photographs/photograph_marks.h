#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/raster.h"

namespace mosavo {

/// What a photographer marked on a photograph in a photo manager, as XMP says it: nothing is
/// marked when every part is empty.
struct PhotographMarks {
    /// The star rating, 0 to 5, or -1 for rejected; nothing when unrated.
    std::optional<int> rating;
    /// The colour label by its name ("Red", "Yellow", ...), or the manager's own text for a
    /// label of its own; empty for none.
    std::string label;
    /// The keywords, in the order written.
    std::vector<std::string> keywords;
};

/// The marks of one photograph, and why they could not be read when they could not.
struct MarksReading {
    PhotographMarks marks;
    /// The file whose XMP is invalid or unreadable; empty when everything read. The marks are
    /// then empty.
    std::string unreadable;
};

/// The sidecars of the photograph at `path` that may exist, the one that wins last: the name
/// with its extension replaced by ".xmp" (IMG_0001.xmp), then with ".xmp" appended
/// (IMG_0001.JPG.xmp), each also in capitals.
std::vector<std::string> sidecar_candidates(const std::string& path);

/// Prepares the XMP reader once; call it before threads read marks. Safe to call again.
void start_marks_reader();

/// Reads the marks from the XMP embedded in the photograph and from its sidecars, a sidecar's
/// fields winning over the photograph's. Never throws; safe on any thread once the reader has
/// started.
MarksReading read_marks(const std::string& path);

/// The colour label's name for darktable's and digiKam's numbered labels; empty for none.
std::string darktable_label_name(int number);
std::string digikam_label_name(int number);

/// The colour a label's name stands for (any case); nothing for a name that is no colour.
std::optional<Rgb> label_color(const std::string& label);

/// The rating as stars: "★★★☆☆" for 3, "rejected" for -1, empty when unrated.
std::string rating_stars(const std::optional<int>& rating);

}  // namespace mosavo
