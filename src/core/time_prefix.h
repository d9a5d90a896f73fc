#pragma once

#include <ctime>
#include <string>

namespace mosavo {

/// The prefix of every log line: "{hh}:{mm}:{ss}{am|pm}: " on the 12-hour clock (midnight and
/// noon are 12), twelve characters, the marker in lower case whatever the user's language.
std::string time_prefix(const std::tm& local);

/// The prefix for the current local time.
std::string time_prefix_now();

}  // namespace mosavo
