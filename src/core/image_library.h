#pragma once

#include <vips/vips8>

#include <string>

#include "core/raster.h"
#include "core/run_error.h"

// What every use of the image library shares: starting it, taking turns with it, its error
// texts, and opening files and rasters for it.

namespace mosavo {

/// Starts the image library once per process: no operation cache (the run holds one photo at a
/// time), and its warnings about damaged files kept off the terminal.
void init_image_library();

/// Makes every thread allocate from one heap. Decoders take and free blocks of tens of
/// megabytes on several threads at once; with a heap for each thread, every heap keeps what its
/// thread freed and the process holds far more than its decodes use. Call first in main, before
/// any thread starts.
void use_one_heap();

/// A turn with the image library among other threads.
struct TogetherTurn {
    TogetherTurn();
    ~TogetherTurn();
    TogetherTurn(const TogetherTurn&) = delete;
    TogetherTurn& operator=(const TogetherTurn&) = delete;
};

/// A turn with the image library while no other thread uses it; a thread waiting for one goes
/// before threads that want a turn together.
struct AloneTurn {
    AloneTurn();
    ~AloneTurn();
    AloneTurn(const AloneTurn&) = delete;
    AloneTurn& operator=(const AloneTurn&) = delete;
};

/// The library's error as one log line.
std::string vips_error_text(const vips::VError& error);

// Runs `attempt`, which calls the image library and may be made more than once. The library
// keeps one error log for the whole process, so a failure's text may hold other threads'
// failures or have been cleared by them. A failed attempt is therefore made again while no
// other thread uses the library, on an empty log, and that attempt's text alone is thrown, as
// RunError(kind, context + text): the same text whatever else runs.
template <class Attempt>
auto with_own_error_text(FailureKind kind, const std::string& context, Attempt attempt)
    -> decltype(attempt()) {
    try {
        TogetherTurn turn;
        return attempt();
    } catch (const vips::VError&) {
    }
    AloneTurn turn;
    vips_error_clear();
    try {
        return attempt();
    } catch (const vips::VError& error) {
        std::string text = vips_error_text(error);
        vips_error_clear();
        throw RunError(kind, context + text);
    }
}

/// Opens a photograph for reading without ever blocking: a FIFO or device named like a photo
/// must not hang the run. Throws RunError (read).
int open_photograph(const std::string& path);

/// The raster's pixels as a library image, without a copy: the raster must outlive the image.
vips::VImage from_raster(const Raster& raster);

}  // namespace mosavo
