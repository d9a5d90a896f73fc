// libFuzzer entry for the readers of paper sizes, lengths, byte sizes and whole numbers: any text
// is read or refused without a crash, what is read is a finite, non-negative size, and a byte
// size written out reads back as the same number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/whole_number.h"
#include "pages/paper.h"
#include "run/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (std::optional<mosavo::PaperSize> paper = mosavo::parse_paper(text)) {
        if (!std::isfinite(paper->width) || !std::isfinite(paper->height) || paper->width < 0 ||
            paper->height < 0)
            std::abort();
    }
    if (std::optional<double> length = mosavo::parse_length(text)) {
        if (!std::isfinite(*length) || *length < 0) std::abort();
    }
    if (std::optional<std::uint64_t> bytes = mosavo::parse_byte_size(text)) {
        if (mosavo::parse_byte_size(mosavo::byte_size_text(*bytes)) != bytes) std::abort();
    }
    mosavo::parse_whole_number(text);
    return 0;
}
