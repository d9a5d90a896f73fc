#pragma once

#include <string>

#include "sheets/proportions.h"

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
std::string page_lost_line(int page, int tiles_on_page, int pictures_after);

/// The finish message of a run stopped by a page that could not be written; `pages` counts the
/// pages that are on the disk.
std::string stopped_message(int pages, int pictures, int lost_page);

}  // namespace mosavo
