#include "core/time_prefix.h"

#include <cstdio>

namespace mosavo {

std::string time_prefix(const std::tm& local) {
    int hour = local.tm_hour % 12;
    if (hour == 0) hour = 12;
    char buffer[32];
    // Formatted by hand: strftime's %p follows the locale and may be empty or upper case.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d%s: ", hour, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "am" : "pm");
    return buffer;
}

std::string time_prefix_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return time_prefix(local);
}

}  // namespace mosavo
