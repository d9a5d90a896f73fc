#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/caption_template.h"

namespace mosavo {

/// `text` (UTF-8) shortened in its middle with "…" until `measure` finds it at most `room` wide,
/// keeping as much of its start and its end as fits (the end gets the extra character when they
/// cannot be equal), so that a frame number or an extension at the end survives. Text that fits
/// comes back unchanged; when not even "…" fits, "…" alone comes back. Whole characters only.
std::string shorten_in_middle(std::string_view text, long long room,
                              const std::function<long long(const std::string&)>& measure);

/// A line of a caption, as the pieces that show (TextTemplate::expand_pieces), made to fit
/// `room`. A line of one filled field is shortened as a whole by shorten_in_middle. With
/// several, the widest field is shortened in its middle until the line fits, the others and
/// the text between them kept whole; when even "…" alone in its place leaves the line too wide,
/// the next widest is shortened too, and so on. A line that is still too wide with every field
/// at "…" is shortened as a whole.
std::string shorten_fields(const TextTemplate::Line& pieces, long long room,
                           const std::function<long long(const std::string&)>& measure);

}  // namespace mosavo
