#pragma once

#include <cstdint>

namespace mosavo {

/// A picture's shape as it is shown, long edge across: width over height as an exact fraction.
struct Proportions {
    std::int64_t width = 0;
    std::int64_t height = 1;

    /// Whether the shape is near 4:3 or 3:2: from 1.3 to 1.6, both bounds included. Compared as
    /// fractions, so that a bound is met exactly (1300 × 1000 passes).
    bool near_usual() const { return 10 * width >= 13 * height && 10 * width <= 16 * height; }
};

}  // namespace mosavo
