#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mosavo {

/// `text` (UTF-8) shortened in its middle with "…" until `measure` finds it at most `room` wide,
/// keeping as much of its start and its end as fits (the end gets the extra character when they
/// cannot be equal), so that a frame number or an extension at the end survives. Text that fits
/// comes back unchanged; when not even "…" fits, "…" alone comes back. Whole characters only.
std::string shorten_in_middle(std::string_view text, long long room,
                              const std::function<long long(const std::string&)>& measure);

}  // namespace mosavo
