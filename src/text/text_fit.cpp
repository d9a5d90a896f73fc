#include "text/text_fit.h"

#include "text/caption_detail.h"

namespace mosavo {

std::string shorten_in_middle(std::string_view text, long long room,
                              const std::function<long long(const std::string&)>& measure) {
    std::string whole(text);
    if (measure(whole) <= room) return whole;
    const std::u32string characters = decode_utf8(text);
    auto keeping = [&](std::size_t kept) {
        const std::size_t tail = kept - kept / 2;
        const std::size_t head = kept / 2;
        return encode_utf8(characters.substr(0, head) + U"\u2026" +
                           characters.substr(characters.size() - tail));
    };
    // The widths grow with the characters kept (give or take kerning): the most that fit.
    std::size_t fits = 0, too_many = characters.size();
    while (too_many - fits > 1) {
        const std::size_t middle = fits + (too_many - fits) / 2;
        if (measure(keeping(middle)) <= room)
            fits = middle;
        else
            too_many = middle;
    }
    return keeping(fits);
}

}  // namespace mosavo
