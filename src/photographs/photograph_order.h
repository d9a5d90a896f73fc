#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_settings.h"
#include "photographs/photograph_metadata.h"

namespace mosavo {

/// Natural order of names: runs of digits compare as numbers (IMG_2 before IMG_10), letters
/// without regard to case. Names that still tie (IMG_02 and IMG_2, a.jpg and A.jpg) fall back
/// to fewer leading zeros first, then byte order, so that the order is total.
bool natural_less(std::string_view a, std::string_view b);

/// Shuffles `paths` the same way on every machine for the same seed: the generator and the
/// draws are the program's own, not the standard library's unspecified shuffle.
void shuffle_with_seed(std::vector<std::string>& paths, std::uint64_t seed);

/// A seed from the system's entropy source.
std::uint64_t draw_random_seed();

/// When the picture at `path` was taken as its metadata says, else its file's modification time
/// (local time); a picture with neither sorts first.
CaptureTime capture_time_of(const std::string& path);

/// The folder that holds `path` (everything before the last "/").
std::string folder_of(const std::string& path);

/// Puts the listed pictures into the run's order, within each folder when the run starts a
/// page per folder: by capture time when asked (read from each header alone, on the run's
/// `jobs` threads, before any picture is decoded; the listing already gave name or natural
/// order, which breaks ties), shuffled with `seed` when randomizing, and the whole turned round
/// when reversed.
void arrange_photographs(std::vector<std::string>& paths, const RunSettings& settings,
                         const RunEnvironment& environment, std::uint64_t seed);

}  // namespace mosavo
