#include "photographs/photograph_metadata.h"

#include <vips/vips8>

#include <cmath>
#include <cstdio>

namespace mosavo {

namespace {

// The library shows an EXIF field as "value (shown value, Type, N components, N bytes)"; the
// value is what we want. Text fields repeat it in the parentheses, so it is the first half of
// what comes before the type.
std::string exif_value(VipsImage* image, const char* field) {
    const char* raw = nullptr;
    if (vips_image_get_typeof(image, field) == 0 ||
        vips_image_get_string(image, field, &raw) != 0 || !raw) {
        vips_error_clear();
        return {};
    }
    std::string text = raw;
    std::size_t type = text.rfind(", ", text.rfind(" components"));
    if (type == std::string::npos) return {};
    bool ascii = text.compare(type, 8, ", ASCII,") == 0;
    std::string head = text.substr(0, type);  // "value (shown value"
    std::string value = ascii && head.size() >= 2 ? head.substr(0, (head.size() - 2) / 2)
                                                  : head.substr(0, head.find(" ("));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
    return value;
}

// An EXIF rational "n/d" as a number.
std::optional<double> rational(const std::string& text) {
    long long numerator = 0, denominator = 0;
    if (std::sscanf(text.c_str(), "%lld/%lld", &numerator, &denominator) != 2 || denominator == 0)
        return std::nullopt;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::string shortest(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

std::string exposure_of(VipsImage* image) {
    std::string parts;
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!parts.empty()) parts += ' ';
        parts += part;
    };
    if (std::optional<double> time = rational(exif_value(image, "exif-ifd2-ExposureTime"))) {
        // Short exposures as a fraction of a second, as cameras show them; long ones in seconds.
        if (*time > 0 && *time < 0.5)
            add("1/" + shortest(std::round(1 / *time)) + " s");
        else if (*time > 0)
            add(shortest(*time) + " s");
    }
    if (std::optional<double> f = rational(exif_value(image, "exif-ifd2-FNumber")); f && *f > 0)
        add("f/" + shortest(*f));
    std::string iso = exif_value(image, "exif-ifd2-ISOSpeedRatings");
    if (iso.empty()) iso = exif_value(image, "exif-ifd2-PhotographicSensitivity");
    if (!iso.empty()) add("ISO " + iso);
    return parts;
}

std::string camera_of(VipsImage* image) {
    std::string make = exif_value(image, "exif-ifd0-Make");
    std::string model = exif_value(image, "exif-ifd0-Model");
    if (model.empty()) return make;
    if (make.empty() || model.starts_with(make)) return model;
    return make + " " + model;
}

}  // namespace

std::optional<CaptureTime> parse_capture_time(const std::string& text) {
    CaptureTime time;
    char tail = 0;
    int fields = std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%c", &time.year, &time.month,
                             &time.day, &time.hour, &time.minute, &time.second, &tail);
    if (fields != 6) return std::nullopt;
    // Cameras without a clock write zeros; those say nothing about when.
    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 ||
        time.hour > 23 || time.minute > 59 || time.second > 60)
        return std::nullopt;
    return time;
}

PhotographMetadata metadata_of(VipsImage* header) {
    PhotographMetadata metadata;
    metadata.taken = parse_capture_time(exif_value(header, "exif-ifd2-DateTimeOriginal"));
    if (!metadata.taken)
        metadata.taken = parse_capture_time(exif_value(header, "exif-ifd0-DateTime"));
    metadata.camera = camera_of(header);
    metadata.lens = exif_value(header, "exif-ifd2-LensModel");
    metadata.exposure = exposure_of(header);
    metadata.width = vips_image_get_width(header);
    metadata.height = vips_image_get_height(header);
    return metadata;
}

}  // namespace mosavo
