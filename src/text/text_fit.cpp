#include "text/text_fit.h"

#include <algorithm>
#include <vector>

#include "text/caption_detail.h"

namespace mosavo {

namespace {

// `characters` with only `kept` of them left about "…": the start gets half, the end the rest.
std::u32string keeping(const std::u32string& characters, std::size_t kept) {
    const std::size_t tail = kept - kept / 2;
    const std::size_t head = kept / 2;
    return characters.substr(0, head) + U"\u2026" + characters.substr(characters.size() - tail);
}

// The most characters, below all of them, that `fits` takes. The widths grow with the
// characters kept (give or take kerning), so halving finds it.
std::size_t most_kept(std::size_t count, const std::function<bool(std::size_t)>& fits) {
    std::size_t kept = 0, too_many = count;
    while (too_many - kept > 1) {
        const std::size_t middle = kept + (too_many - kept) / 2;
        if (fits(middle))
            kept = middle;
        else
            too_many = middle;
    }
    return kept;
}

}  // namespace

std::string shorten_in_middle(std::string_view text, long long room,
                              const std::function<long long(const std::string&)>& measure) {
    std::string whole(text);
    if (measure(whole) <= room) return whole;
    const std::u32string characters = decode_utf8(text);
    const std::size_t kept = most_kept(characters.size(), [&](std::size_t kept) {
        return measure(encode_utf8(keeping(characters, kept))) <= room;
    });
    return encode_utf8(keeping(characters, kept));
}

std::string shorten_fields(const TextTemplate::Line& pieces, long long room,
                           const std::function<long long(const std::string&)>& measure) {
    std::vector<std::size_t> fields;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].is_field) fields.push_back(i);
    const std::string whole = TextTemplate::joined(pieces);
    if (fields.size() < 2 || measure(whole) <= room) return shorten_in_middle(whole, room, measure);

    // The widest first; of two as wide, the earlier.
    std::vector<long long> widths(pieces.size());
    for (std::size_t i : fields) widths[i] = measure(pieces[i].text);
    std::stable_sort(fields.begin(), fields.end(),
                     [&](std::size_t a, std::size_t b) { return widths[a] > widths[b]; });
    TextTemplate::Line line = pieces;
    for (std::size_t field : fields) {
        const std::u32string characters = decode_utf8(pieces[field].text);
        auto with = [&](std::size_t kept) {
            line[field].text = encode_utf8(keeping(characters, kept));
            return TextTemplate::joined(line);
        };
        if (measure(with(0)) > room) continue;
        const std::size_t kept = most_kept(
            characters.size(), [&](std::size_t kept) { return measure(with(kept)) <= room; });
        return with(kept);
    }
    return shorten_in_middle(whole, room, measure);
}

}  // namespace mosavo
