#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_settings.h"
#include "photographs/photograph_marks.h"
#include "photographs/photograph_metadata.h"
#include "text/caption_template.h"
#include "text/date_text.h"

namespace mosavo {

/// The words a user gives for a position ("bottom", "bottom-left", "top", "top-left") and a fit
/// ("cut", "shrink", "ellipsis"); nothing for any other word.
std::optional<CaptionPosition> parse_caption_position(std::string_view word);
std::optional<CaptionFit> parse_caption_fit(std::string_view word);

/// The placeholders a caption template may hold, without their braces.
const std::vector<std::string>& caption_fields();

/// Whether a template holds the placeholder `field` (without its braces).
bool template_uses(const TextTemplate& text, std::string_view field);

/// Reads a caption template (see TextTemplate); `problem` says what is wrong with it, if anything.
TextTemplate parse_caption_template(std::string_view text, std::string& problem);

/// Whether a caption template shows anything of a photograph's marks ({rating}, {label},
/// {keywords}), which are read only for a run that needs them.
bool shows_marks(const TextTemplate& text);

/// One picture as its caption sees it.
struct CaptionSubject {
    /// The picture's path as the run listed it.
    std::string path;
    /// What its metadata says; nothing known when null.
    const PhotographMetadata* metadata = nullptr;
    /// Its position in the run, from 1.
    int number = 0;
    /// Its code on the sheets ("3-17"), once its place is known; empty before.
    std::string code = {};
    /// What the photographer marked on it; not read when null.
    const PhotographMarks* marks = nullptr;
};

/// The text of the field `name` ("stem", "exposure", …) for a picture; empty when the picture
/// does not tell. Texts that come from file names or tags show control characters escaped, as
/// the log does. `input_folder` is what {relpath} is relative to; `dates` writes {date}.
std::string caption_field(const std::string& name, const CaptionSubject& subject,
                          const std::string& input_folder, const DateFormat& dates);

/// The points in which a user gives a caption size become pixels at the sheet's resolution.
long long caption_pixels_of_points(double points, std::int64_t dpi = 300);

}  // namespace mosavo
