#pragma once

#include "core/run_reporter.h"
#include "core/run_settings.h"
#include "run/run_environment.h"

namespace mosavo {

/// One run, from settings to page files, document maps and a finish message, all of it reported
/// through `reporter`. Returns once it has called `finish`, or at its first report after the
/// reporter says the run was cancelled. Never throws. Gives true when the run finished with its
/// last page written; false when it was cancelled, refused its settings or lost its last page.
bool make_mosavo(const RunSettings& settings, RunReporter& reporter,
                 const RunEnvironment& environment = desktop_environment());

}  // namespace mosavo
