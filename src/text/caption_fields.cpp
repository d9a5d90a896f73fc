/*
 * Turns a caption template's placeholders into text for one picture, and reads the user's words
 * for a caption's position and fit. caption_field is the hub: given a field name, a
 * CaptionSubject, the run's input folder and its date format, it picks the source (path, run
 * number, sheet code, marks or metadata) and returns empty text when that source is absent. The
 * parsers, the field list and the template checks compare names exactly.
 */
#include "text/caption_fields.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/shown_name.h"
#include "text/caption.h"

// What a caption can say: its placeholders and their texts for one picture, and the words for
// its look.

namespace mosavo {

namespace {

// Pads to at least two digits, so 7 becomes "07" and 12 stays "12".
std::string two_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The picture's path below the input folder; its file name when it lies elsewhere.
std::string relative_path(const std::string& path, const std::string& input_folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // The run lists the folder as an absolute, normal path without a trailing "/".
    std::string folder = fs::absolute(input_folder, ignored).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const fs::path relative = fs::path(path).lexically_relative(folder);
    // A path outside the folder starts with "..", as "/other/a.jpg" against "/photos" gives
    // "../other/a.jpg", and an empty result means the two paths have no relation; both fall back
    // to the file name, as does an empty input folder.
    if (input_folder.empty() || relative.empty() || *relative.begin() == "..")
        return file_name_of(path);
    return relative.string();
}

// The file name without its last extension; a name that is all extension stays whole.
std::string stem_of(const std::string& name) {
    // The last dot counts, so "a.tar.gz" gives "a.tar"; a dot at 0, as in ".profile", keeps the
    // whole name.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace

// Matching is exact and case-sensitive: "Bottom" or " top" give nothing.
std::optional<CaptionPosition> parse_caption_position(std::string_view word) {
    if (word == "bottom") return CaptionPosition::bottom;
    if (word == "bottom-left") return CaptionPosition::bottom_left;
    if (word == "top") return CaptionPosition::top;
    if (word == "top-left") return CaptionPosition::top_left;
    return std::nullopt;
}

std::optional<CaptionFit> parse_caption_fit(std::string_view word) {
    if (word == "cut") return CaptionFit::cut;
    if (word == "shrink") return CaptionFit::shrink;
    if (word == "ellipsis") return CaptionFit::ellipsis;
    return std::nullopt;
}

// A function-local static, so the list is built once and then shared by every template parse.
const std::vector<std::string>& caption_fields() {
    static const std::vector<std::string> fields = {
        "caption", "name",     "stem", "relpath", "n",      "date",  "time",    "camera",
        "lens",    "exposure", "size", "code",    "rating", "label", "keywords"};
    return fields;
}

// Only pieces marked as fields count; literal text that happens to equal the name does not.
bool template_uses(const TextTemplate& text, std::string_view field) {
    for (const TextTemplate::Line& line : text.lines())
        for (const TextTemplate::Piece& piece : line)
            if (piece.is_field && piece.text == field) return true;
    return false;
}

TextTemplate parse_caption_template(std::string_view text, std::string& problem) {
    return TextTemplate::parse(text, caption_fields(), problem);
}

bool shows_marks(const TextTemplate& text) {
    for (const TextTemplate::Line& line : text.lines())
        for (const TextTemplate::Piece& piece : line)
            if (piece.is_field &&
                (piece.text == "rating" || piece.text == "label" || piece.text == "keywords"))
                return true;
    return false;
}

TextTemplate CaptionOptions::default_text() {
    // The problem text is not looked at, since the template is the fixed "{caption}".
    std::string ignored;
    return parse_caption_template("{caption}", ignored);
}

// Rounded to nearest at 72 points to the inch: 10 points at 300 dpi is 10 × 300 / 72 = 41.67, so
// 42 pixels.
long long caption_pixels_of_points(double points, std::int64_t dpi) {
    return std::llround(points * static_cast<double>(dpi) / 72.0);
}

// Fields that need only the path, number or code are answered first, then marks; metadata is
// required only after that, so a picture without metadata still gets its name and code.
std::string caption_field(const std::string& name, const CaptionSubject& subject,
                          const std::string& input_folder, const DateFormat& dates) {
    if (name == "caption") return caption_text(subject.path);
    if (name == "name") return shown_name(file_name_of(subject.path));
    if (name == "stem") return shown_name(stem_of(file_name_of(subject.path)));
    if (name == "relpath") return shown_name(relative_path(subject.path, input_folder));
    // Numbering starts at 1; a subject with 0 gets empty text rather than "0".
    if (name == "n") return subject.number > 0 ? std::to_string(subject.number) : std::string();
    if (name == "code") return subject.code;
    if (name == "rating" || name == "label" || name == "keywords") {
        if (!subject.marks) return {};
        if (name == "rating") return rating_stars(subject.marks->rating);
        if (name == "label") return shown_name(subject.marks->label);
        std::string words;
        // The separator goes only between words: {"sea", "sky"} gives "sea, sky".
        for (const std::string& word : subject.marks->keywords)
            words += (words.empty() ? "" : ", ") + shown_name(word);
        return words;
    }
    if (!subject.metadata) return {};
    const PhotographMetadata& metadata = *subject.metadata;
    // A field whose data is missing, such as no capture time or a width or height of 0, falls
    // through to the empty text at the end.
    if (name == "date" && metadata.taken) return dates.format(*metadata.taken);
    if (name == "time" && metadata.taken)
        return two_digits(metadata.taken->hour) + ":" + two_digits(metadata.taken->minute) + ":" +
               two_digits(metadata.taken->second);
    if (name == "camera") return shown_name(metadata.camera);
    if (name == "lens") return shown_name(metadata.lens);
    if (name == "exposure") return shown_name(metadata.exposure);
    if (name == "size" && metadata.width > 0 && metadata.height > 0)
        return std::to_string(metadata.width) + "\u00D7" + std::to_string(metadata.height);
    return {};
}

}  // namespace mosavo
