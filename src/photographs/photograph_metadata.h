#pragma once

#include <compare>
#include <optional>
#include <string>

typedef struct _VipsImage VipsImage;

namespace mosavo {

/// When a photograph was taken, as its camera recorded it (local time, no zone).
struct CaptureTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    friend auto operator<=>(const CaptureTime&, const CaptureTime&) = default;
};

/// What a photograph's metadata says about it, as far as it says anything. Every text is empty
/// when the photograph does not tell.
struct PhotographMetadata {
    /// When it was taken (EXIF DateTimeOriginal, else DateTime).
    std::optional<CaptureTime> taken;
    /// The camera: make and model, the make left out when the model already names it.
    std::string camera;
    /// The lens model.
    std::string lens;
    /// Exposure time, aperture and sensitivity, each present part in this form:
    /// "1/250 s f/8 ISO 200".
    std::string exposure;
    /// The original's size in pixels as stored (before any turn).
    int width = 0;
    int height = 0;
};

/// Reads the metadata from an image's header, as the image library opened it: no pixels are
/// decoded, and no file is read again.
PhotographMetadata metadata_of(VipsImage* header);

/// Reads an EXIF date and time ("2026:05:12 14:03:22"); nothing when it is not one.
std::optional<CaptureTime> parse_capture_time(const std::string& text);

}  // namespace mosavo
