#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_settings.h"
#include "core/translation.h"
#include "text/caption.h"

namespace mosavo {

/// The settings that a problem can be about.
enum class Setting {
    output_filename,
    border_thickness,
    tile_width,
    border_color,
    caption_template,
    caption_color,
    caption_size,
    date_format,
    // paper and print output
    paper,
    dpi,
    margin,
    quality,
    header,
    footer,
    // Which photographs, in what order, and how each fills its tile.
    columns,
    shuffle_seed,
    tile_cache_limit,
};

/// One problem of a run's settings: which setting, and the text a user reads.
struct SettingsProblem {
    Setting setting;
    std::string message;
};

struct RunPlan;

/// The problems of a run's settings that would make it fail before it places a single
/// photograph, in the order of the form; empty when the run may start. What the check reads on
/// the way goes into `plan` (plan_run() adds the rest). An empty file name or colour is no
/// problem: the front ends put in the default.
std::vector<SettingsProblem> check_run_settings(const RunSettings& settings, RunPlan& plan);

/// What a setting takes, as a sentence to read under a refusal that names the setting and no
/// more ("Use a whole number from 2 to 10000."); empty for a setting whose refusals say it.
std::string refusal_hint(Setting setting);

/// What a shuffle seed that is no whole number from 0 to 2^64 - 1 is told, wherever it is typed.
inline constexpr const char* kInvalidSeed =
    N_("Invalid seed: use a whole number from 0 to 18446744073709551615");

/// The JPEG qualities a sheet can be written at.
inline constexpr std::int64_t kLowestQuality = 1;
inline constexpr std::int64_t kHighestQuality = 100;
/// What a JPEG quality outside them is told.
inline constexpr const char* kInvalidQuality = N_("Invalid value for quality: use 1 to 100...");

/// The smallest tile cache: room for a few photographs.
inline constexpr std::uint64_t kSmallestTileCache = std::uint64_t(1) << 20;

/// Reads a size in bytes as the cache size is given: a whole number of bytes, or one followed by
/// K, M, G or T (either case) for 1024, 1024², 1024³ or 1024⁴ bytes ("500M", "2G"). Nothing for
/// anything else, and for sizes that do not fit in 64 bits.
std::optional<std::uint64_t> parse_byte_size(std::string_view text);

/// A size in bytes in the form parse_byte_size reads, in the largest unit that gives a whole
/// number ("1G", "500M", "1536K", "1000").
std::string byte_size_text(std::uint64_t bytes);

}  // namespace mosavo
