// libFuzzer entry for the caption and heading templates and the date patterns: any text must be
// read or refused with a problem, never crash; a template that reads expands for any field
// values, and its problem is never empty when it is refused; a date pattern that is taken writes
// a day within its bounds, with no control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/caption.h"
#include "text/caption_template.h"
#include "text/date_text.h"
#include "text/sheet_heading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    mosavo::TextTemplate parsed =
        mosavo::TextTemplate::parse(text, mosavo::caption_fields(), problem);
    if (problem.empty()) {
        // Every other field empty, the first one filled: the rules for text around empty fields
        // are walked on every line.
        bool first = true;
        parsed.expand([&first](const std::string& field) {
            std::string value = first ? field : std::string();
            first = !first;
            return value;
        });
    } else if (!parsed.lines().empty()) {
        std::abort();
    }
    std::string heading(text);
    if (!mosavo::heading_problem(heading)) {
        mosavo::SheetFacts facts;
        facts.folder = "f";
        facts.path = "/p";
        facts.page = 3;
        mosavo::fill_heading(heading, facts);
    }
    if (mosavo::date_format_problem(text) == mosavo::DateFormatProblem::none) {
        // Escaping a control character takes at most four bytes for its one.
        const std::string day =
            mosavo::DateFormat(std::string(text)).format({2026, 2, 28, 23, 0, 0});
        if (day.size() > 4 * mosavo::kLongestDateText) std::abort();
        for (unsigned char c : day)
            if (c < 32 || c == 127) std::abort();
    }
    return 0;
}
