#include "text/text_shaping.h"

#include <fribidi.h>
#include <hb-ft.h>

#include <algorithm>

namespace mosavo {
namespace {

// Scripts whose letters stand one glyph per character, left to right, unchanged by their
// neighbours; the characters every script shares count with them.
bool is_plain_script(hb_script_t script) {
    switch (script) {
        case HB_SCRIPT_COMMON:
        case HB_SCRIPT_INHERITED:
        case HB_SCRIPT_UNKNOWN:
        case HB_SCRIPT_LATIN:
        case HB_SCRIPT_GREEK:
        case HB_SCRIPT_CYRILLIC:
            return true;
        default:
            return false;
    }
}

bool is_mark_or_format(hb_unicode_general_category_t category) {
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

bool is_shared_script(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

// Spaces, digits and punctuation take the script of the letters before them (or, at the
// start, after them), so that a run is cut only where the writing changes.
std::vector<hb_script_t> scripts_of(std::u32string_view text, hb_unicode_funcs_t* unicode) {
    std::vector<hb_script_t> scripts(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) scripts[i] = hb_unicode_script(unicode, text[i]);
    hb_script_t last = HB_SCRIPT_COMMON;
    for (hb_script_t& script : scripts) {
        if (is_shared_script(script))
            script = last;
        else
            last = script;
    }
    const auto first = std::find_if(scripts.begin(), scripts.end(),
                                    [](hb_script_t s) { return !is_shared_script(s); });
    if (first != scripts.end()) std::fill(scripts.begin(), first, *first);
    return scripts;
}

struct Run {
    std::size_t start = 0;
    std::size_t end = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    std::size_t slot = 0;
};

// Runs in visual order: from the highest level down to the lowest odd one, every stretch of
// runs at that level or above is reversed (rule L2 of the bidirectional algorithm).
void order_visually(std::vector<Run>& runs) {
    FriBidiLevel highest = 0, lowest_odd = 127;
    for (const Run& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1) lowest_odd = std::min(lowest_odd, run.level);
    }
    for (FriBidiLevel level = highest; level >= lowest_odd && level > 0; --level) {
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            auto end = std::find_if(it, runs.end(), [&](const Run& r) { return r.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
}

}  // namespace

FontChain::FontChain(FT_Library library, FT_Face own, bool bold) : library_(library), bold_(bold) {
    faces_.push_back({own, nullptr});
}

FontChain::~FontChain() {
    for (std::size_t slot = 0; slot < faces_.size(); ++slot) {
        if (faces_[slot].font != nullptr) hb_font_destroy(faces_[slot].font);
        if (slot > 0) FT_Done_Face(faces_[slot].face);
    }
}

void FontChain::follow_size() {
    const FT_Size_Metrics& own = faces_[0].face->size->metrics;
    for (std::size_t slot = 0; slot < faces_.size(); ++slot) {
        // A face that refuses the size keeps its last one: its glyphs come out the wrong size
        // rather than not at all.
        if (slot > 0) FT_Set_Pixel_Sizes(faces_[slot].face, 0, own.y_ppem);
        if (faces_[slot].font != nullptr) hb_ft_font_changed(faces_[slot].font);
    }
}

std::size_t FontChain::slot_for(char32_t code) {
    if (auto it = slots_.find(code); it != slots_.end()) return it->second;
    std::size_t found = faces_.size();
    for (std::size_t slot = 0; slot < faces_.size() && found == faces_.size(); ++slot) {
        if (FT_Get_Char_Index(faces_[slot].face, code) != 0) found = slot;
    }
    if (found == faces_.size()) {
        found = 0;
        const FontFile file = find_fallback_font(code, bold_);
        FT_Face face = nullptr;
        const bool opened = std::any_of(opened_.begin(), opened_.end(), [&](const FontFile& f) {
            return f.path == file.path && f.index == file.index;
        });
        if (!file.path.empty() && !opened &&
            FT_New_Face(library_, file.path.c_str(), file.index, &face) == 0) {
            opened_.push_back(file);
            if (FT_IS_SCALABLE(face) && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
                FT_Set_Pixel_Sizes(face, 0, faces_[0].face->size->metrics.y_ppem) == 0 &&
                FT_Get_Char_Index(face, code) != 0) {
                faces_.push_back({face, nullptr});
                found = faces_.size() - 1;
            } else {
                FT_Done_Face(face);
            }
        }
    }
    slots_.emplace(code, found);
    return found;
}

hb_font_t* FontChain::shaper(std::size_t slot) {
    Entry& entry = faces_[slot];
    if (entry.font == nullptr) {
        entry.font = hb_ft_font_create(entry.face, nullptr);
        // The same hinted advances as the glyphs that are drawn.
        hb_ft_font_set_load_flags(entry.font, FT_LOAD_NO_BITMAP);
    }
    return entry.font;
}

bool needs_shaping(std::u32string_view text, FT_Face own) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (const char32_t code : text) {
        // ASCII, the overwhelming case, is decided at once; control characters draw as they
        // always did.
        if (code < 0xA0) continue;
        const FriBidiCharType type = fribidi_get_bidi_type(code);
        if (FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || FRIBIDI_IS_EXPLICIT(type) ||
            FRIBIDI_IS_ISOLATE(type))
            return true;
        if (is_mark_or_format(hb_unicode_general_category(unicode, code))) return true;
        if (!is_plain_script(hb_unicode_script(unicode, code))) return true;
        if (FT_Get_Char_Index(own, code) == 0) return true;
    }
    return false;
}

ShapedLine shape_line(std::u32string_view text, FontChain& fonts) {
    ShapedLine line;
    if (text.empty()) return line;
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    const auto* characters = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size(), 0);
    fribidi_get_bidi_types(characters, length, types.data());
    fribidi_get_bracket_types(characters, length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // Should the algorithm fail (it only can for want of memory), the line stays left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), 0);

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const std::vector<hb_script_t> scripts = scripts_of(text, unicode);
    std::vector<Run> runs;
    std::size_t slot = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Invisible controls, and marks the face has, stay in the face of the letter before
        // them, so that marks attach to it and neither cuts a run.
        const hb_unicode_general_category_t category =
            hb_unicode_general_category(unicode, text[i]);
        const bool follows =
            category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
            (is_mark_or_format(category) && FT_Get_Char_Index(fonts.face(slot), text[i]) != 0);
        if (!follows) slot = fonts.slot_for(text[i]);
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
            runs.back().slot == slot) {
            runs.back().end = i + 1;
        } else {
            runs.push_back({i, i + 1, levels[i], scripts[i], slot});
        }
    }
    order_visually(runs);

    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : runs) {
        hb_buffer_clear_contents(buffer);
        // The whole line goes in as context, so that letters join across a change of face.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                            static_cast<int>(text.size()), static_cast<unsigned>(run.start),
                            static_cast<int>(run.end - run.start));
        hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_shape(fonts.shaper(run.slot), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // HarfBuzz gives a right-to-left run's glyphs already from left to right.
        for (unsigned g = 0; g < count; ++g) {
            line.glyphs.push_back({run.slot, infos[g].codepoint,
                                   line.advance + positions[g].x_offset, positions[g].y_offset});
            line.advance += positions[g].x_advance;
        }
    }
    hb_buffer_destroy(buffer);
    return line;
}

}  // namespace mosavo
