#pragma once

#include <string_view>

#include "core/run_settings.h"
#include "settings/config.h"

namespace mosavo {

/// The keys of the sheet options: paper and output, header and footer, captions, which
/// photographs in what order, and whether runs use the tile cache. The settings file holds one only
/// while its option differs from the default, after the thirteen keys of the form.
namespace key {
inline constexpr std::string_view paper = "paper";
inline constexpr std::string_view portrait = "portrait";
inline constexpr std::string_view dpi = "dpi";
inline constexpr std::string_view margin = "margin";
inline constexpr std::string_view sheet_format = "sheet_format";
inline constexpr std::string_view csv_index = "csv_index";
inline constexpr std::string_view header = "header";
inline constexpr std::string_view footer = "footer";
inline constexpr std::string_view caption_template = "caption_template";
inline constexpr std::string_view caption_color = "caption_color";
inline constexpr std::string_view caption_size = "caption_size";
inline constexpr std::string_view caption_position = "caption_position";
inline constexpr std::string_view caption_band = "caption_band";
inline constexpr std::string_view caption_fit = "caption_fit";
inline constexpr std::string_view order = "order";
inline constexpr std::string_view reverse_order = "reverse_order";
inline constexpr std::string_view seed = "seed";
inline constexpr std::string_view per_folder = "per_folder";
inline constexpr std::string_view formats = "formats";
inline constexpr std::string_view keep_pairs = "keep_pairs";
inline constexpr std::string_view fit = "fit";
inline constexpr std::string_view columns = "columns";
inline constexpr std::string_view tile_cache = "tile_cache";
}  // namespace key

/// Reads the sheet options from the settings into `run`. An option whose key is absent, or
/// holds a value of the wrong kind or a word that names no choice, keeps the value `run` has;
/// the other options are read all the same. Texts are taken as they are: the run's check tells
/// what is wrong with a paper, margin or template.
void read_sheet_options(const Config& config, RunSettings& run);

/// Stores the sheet options of `run` in the settings: the key of an option at its default is
/// taken out, every other is set.
void store_sheet_options(Config& config, const RunSettings& run);

}  // namespace mosavo
