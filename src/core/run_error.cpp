/*
 * Turns failure kinds into the words the log shows, and sorts the exception being handled into a
 * picture's failure.
 */
#include "core/run_error.h"

#include <new>

namespace mosavo {

std::string_view name_of(FailureKind kind) {
    switch (kind) {
        case FailureKind::read:
            return "read";
        case FailureKind::decode:
            return "decode";
        case FailureKind::value:
            return "value";
        case FailureKind::write:
            return "write";
        case FailureKind::font:
            return "font";
        case FailureKind::thumbnail:
            return "thumbnail";
        case FailureKind::memory:
            return "memory";
        case FailureKind::internal:
            // Falls out to the shared return below, which also answers any value outside the
            // listed kinds.
            break;
    }
    return "internal";
}

PhotographFailure current_failure() {
    try {
        // Rethrows the exception in flight so that the handlers can sort it by type. RunError
        // comes before std::exception, its base, or it would lose its kind. An exception not
        // derived from std::exception passes on to the caller.
        throw;
    } catch (const RunError& error) {
        return {error.kind(), error.what()};
    } catch (const std::bad_alloc&) {
        return {FailureKind::memory, "not enough memory for this picture"};
    } catch (const std::exception& error) {
        return {FailureKind::internal, error.what()};
    }
}

}  // namespace mosavo
