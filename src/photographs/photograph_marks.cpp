#include "photographs/photograph_marks.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "core/ascii_case.h"

namespace mosavo {

namespace {

// Exiv2's XMP toolkit keeps state of its own across images (the namespaces it has seen, among
// others), so every call into it is made under one lock; reading marks is a small part of a run.
std::mutex& exiv2_lock() {
    static std::mutex lock;
    return lock;
}

// Namespaces that a packet introduces are registered while it is decoded; the toolkit takes this
// lock around that on its own.
std::mutex namespace_lock;

void lock_namespaces(void* data, bool lock) {
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) || c == 0; });
}

// A number as XMP writes it ("3", "-1", "3.0"); nothing for anything else.
std::optional<long> number_of(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !blank(end) || !std::isfinite(value)) return std::nullopt;
    return std::lround(value);
}

void add_keyword(std::vector<std::string>& keywords, const std::string& word) {
    if (blank(word)) return;
    const std::string key = ascii_lower(word);
    for (const std::string& known : keywords)
        if (ascii_lower(known) == key) return;
    keywords.push_back(word);
}

// The marks one XMP packet holds, each part empty where it says nothing.
PhotographMarks marks_of(const Exiv2::XmpData& xmp) {
    PhotographMarks marks;
    std::string darktable_label;
    std::string digikam_label;
    std::vector<std::string> leaves;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        const std::string group = datum.groupName();
        const std::string tag = datum.tagName();
        if (group == "xmp" && tag == "Rating") {
            std::optional<long> rating = number_of(datum.toString());
            if (rating && *rating >= -1 && *rating <= 5) marks.rating = static_cast<int>(*rating);
        } else if (group == "xmp" && tag == "Label") {
            marks.label = datum.toString();
        } else if (group == "darktable" && tag == "colorlabels" && datum.count() > 0) {
            if (std::optional<long> number = number_of(datum.toString(0)))
                darktable_label = darktable_label_name(static_cast<int>(*number));
        } else if (group == "digiKam" && tag == "ColorLabel") {
            if (std::optional<long> number = number_of(datum.toString()))
                digikam_label = digikam_label_name(static_cast<int>(*number));
        } else if (group == "dc" && tag == "subject") {
            for (long n = 0; n < datum.count(); ++n) add_keyword(marks.keywords, datum.toString(n));
        } else if (group == "lr" && tag == "hierarchicalSubject") {
            for (long n = 0; n < datum.count(); ++n) {
                const std::string path = datum.toString(n);
                leaves.push_back(path.substr(path.rfind('|') + 1));
            }
        }
    }
    for (const std::string& leaf : leaves) add_keyword(marks.keywords, leaf);
    if (blank(marks.label))
        marks.label = !darktable_label.empty() ? darktable_label : digikam_label;
    return marks;
}

// A later source's parts replace an earlier one's where it says something.
void overlay(PhotographMarks& marks, PhotographMarks later) {
    if (later.rating) marks.rating = later.rating;
    if (!later.label.empty()) marks.label = std::move(later.label);
    if (!later.keywords.empty()) marks.keywords = std::move(later.keywords);
}

bool decodes(Exiv2::XmpData& xmp, const std::string& packet) {
    return Exiv2::XmpParser::decode(xmp, packet) == 0;
}

// The XMP embedded in the photograph; false when it is there but does not read. A file whose
// kind Exiv2 does not know simply has none.
bool read_embedded(const std::string& path, PhotographMarks& marks) {
    Exiv2::Image::AutoPtr image;
    try {
        image = Exiv2::ImageFactory::open(path);
    } catch (const Exiv2::AnyError&) {
        // Not a format that holds XMP, or not a photograph at all: its decode says so.
        return true;
    }
    if (!image.get()) return true;
    // A photograph whose own structure does not read is told of by its decode; its marks are
    // simply none.
    try {
        image->readMetadata();
    } catch (const Exiv2::AnyError&) {
        return true;
    }
    const Exiv2::XmpData& xmp = image->xmpData();
    // Exiv2 only warns about a packet it cannot decode and leaves the data empty; an empty
    // packet that decodes is no fault.
    if (xmp.empty() && !blank(image->xmpPacket())) {
        Exiv2::XmpData again;
        if (!decodes(again, image->xmpPacket())) return false;
    }
    marks = marks_of(xmp);
    return true;
}

// A sidecar's XMP; false when the file cannot be read or does not decode.
bool read_sidecar(const std::string& path, PhotographMarks& marks) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string packet{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return false;
    if (blank(packet)) return true;
    Exiv2::XmpData xmp;
    if (!decodes(xmp, packet)) return false;
    marks = marks_of(xmp);
    return true;
}

}  // namespace

std::vector<std::string> sidecar_candidates(const std::string& path) {
    std::vector<std::string> names;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    if (dot != std::string::npos && dot > name_start) {
        names.push_back(path.substr(0, dot) + ".XMP");
        names.push_back(path.substr(0, dot) + ".xmp");
    }
    names.push_back(path + ".XMP");
    names.push_back(path + ".xmp");
    return names;
}

void start_marks_reader() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Exiv2 would print its warnings on standard error; the run reports a photograph whose
        // XMP does not read with a line of its own.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lock_namespaces, &namespace_lock);
    });
}

MarksReading read_marks(const std::string& path) {
    start_marks_reader();
    MarksReading reading;
    try {
        std::lock_guard lock(exiv2_lock());
        if (!read_embedded(path, reading.marks)) reading.unreadable = path;
        for (const std::string& sidecar : sidecar_candidates(path)) {
            std::error_code ignored;
            if (!std::filesystem::is_regular_file(sidecar, ignored)) continue;
            PhotographMarks marks;
            if (!read_sidecar(sidecar, marks)) {
                reading.unreadable = sidecar;
                continue;
            }
            overlay(reading.marks, std::move(marks));
        }
    } catch (const std::exception&) {
        reading.unreadable = path;
    }
    if (!reading.unreadable.empty()) reading.marks = {};
    return reading;
}

std::string darktable_label_name(int number) {
    static const std::array<const char*, 5> names = {"Red", "Yellow", "Green", "Blue", "Purple"};
    return number >= 0 && number < 5 ? names[number] : "";
}

std::string digikam_label_name(int number) {
    static const std::array<const char*, 10> names = {
        "", "Red", "Orange", "Yellow", "Green", "Blue", "Magenta", "Gray", "Black", "White"};
    return number >= 0 && number < 10 ? names[number] : "";
}

std::optional<Rgb> label_color(const std::string& label) {
    struct Named {
        const char* name;
        Rgb color;
    };
    // Close to the colours the photo managers show their labels in.
    static const std::array<Named, 10> colors = {{{"red", {220, 40, 40}},
                                                  {"orange", {240, 140, 20}},
                                                  {"yellow", {240, 210, 30}},
                                                  {"green", {50, 170, 60}},
                                                  {"blue", {40, 100, 220}},
                                                  {"purple", {140, 60, 180}},
                                                  {"magenta", {210, 50, 170}},
                                                  {"gray", {128, 128, 128}},
                                                  {"black", {0, 0, 0}},
                                                  {"white", {255, 255, 255}}}};
    const std::string key = ascii_lower(label);
    for (const Named& named : colors)
        if (key == named.name) return named.color;
    return std::nullopt;
}

std::string rating_stars(const std::optional<int>& rating) {
    if (!rating) return {};
    if (*rating < 0) return "rejected";
    std::string stars;
    for (int n = 0; n < 5; ++n) stars += n < *rating ? "\u2605" : "\u2606";
    return stars;
}

}  // namespace mosavo
