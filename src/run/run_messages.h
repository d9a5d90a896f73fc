#pragma once

#include <string>

#include "core/proportions.h"

namespace mosavo {

/// A shape as the skip line shows it: width over height rounded to two decimals, halves away
/// from zero, printed with two decimals at most and at least one (1.78, 1.2, 1.0).
std::string format_ratio(Proportions proportions);

/// Elapsed time as the finish message shows it: whole seconds below 120, else whole minutes.
std::string format_duration(double seconds);

/// Seconds per picture with exactly one decimal; 0.0 when there were no pictures.
std::string format_average(double seconds, int pictures);

/// "Done! Created {pages} pages from {pictures} images in {duration}, averaging {average}
/// seconds per picture.   "
std::string finish_message(int pages, int pictures, double seconds);

/// The line that ends a run whose page could not be written: how many photographs it leaves on
/// no page, those of the page and those not yet dealt with.
std::string page_lost_line(int page, int tiles_on_page, int photographs_after);

/// The finish message of a run stopped by a page that could not be written; `pages` counts the
/// pages that are on the disk.
std::string stopped_message(int pages, int pictures, int lost_page);

/// How many photographs other settings would find in a folder where the run found none; -1
/// where that setting is already on.
struct MissedPhotographs {
    int in_subfolders = -1;
    int of_other_formats = -1;
    /// With both settings at once; counted only when neither finds any alone.
    int with_both = -1;
};

/// "Hint: {subdirs} would find 3 photographs in subfolders." and the like, naming the settings
/// by the given words; empty when no setting would find any.
std::string missed_photographs_hint(const MissedPhotographs& missed, const std::string& subdirs,
                                    const std::string& all_formats);

}  // namespace mosavo
