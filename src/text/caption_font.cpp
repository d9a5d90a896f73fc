#include "text/caption_font.h"

#include "text/caption.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

#include "text/caption_detail.h"
#include "text/text_shaping.h"

namespace mosavo {
namespace {

// Arial first, then the faces drawn to its exact metrics, so a caption takes the same room
// whichever of them is installed.
constexpr const char* kFamilies[] = {"Arial", "Liberation Sans", "Arimo"};

// Font lookups are rare (once per run) and fontconfig's global state is not worth trusting
// across threads, so they take turns.
std::mutex& fontconfig_mutex() {
    static std::mutex mutex;
    return mutex;
}

bool has_family(FcPattern* font, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

int integer_of(FcPattern* font, const char* object, int otherwise) {
    int value = otherwise;
    FcPatternGetInteger(font, object, 0, &value);
    return value;
}

// The file of `family` in the wanted weight, upright and of normal width; empty when the best
// match fontconfig offers is some other face. Only the first face of a file is taken, since the
// painter opens a font by its path alone.
std::string match_file(FcConfig* config, const char* family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (font == nullptr) return {};

    std::string file;
    const int weight = integer_of(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcChar8* path = nullptr;
    if (has_family(font, family) && (weight >= FC_WEIGHT_DEMIBOLD) == bold &&
        integer_of(font, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN &&
        integer_of(font, FC_WIDTH, FC_WIDTH_NORMAL) == FC_WIDTH_NORMAL && scalable &&
        integer_of(font, FC_INDEX, 0) == 0 &&
        FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(font);
    return file;
}

std::string first_match(FcConfig* config, bool bold) {
    for (const char* family : kFamilies) {
        std::string file = match_file(config, family, bold);
        if (!file.empty()) return file;
    }
    return {};
}

}  // namespace

CaptionFonts find_caption_fonts() {
    std::lock_guard lock(fontconfig_mutex());
    if (!FcInit()) return {};
    FcConfig* config = FcConfigGetCurrent();
    return {first_match(config, true), first_match(config, false)};
}

CaptionFonts find_caption_fonts_in(const std::vector<std::string>& folders) {
    std::lock_guard lock(fontconfig_mutex());
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) return {};
    for (const std::string& folder : folders) {
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
    CaptionFonts fonts{first_match(config, true), first_match(config, false)};
    FcConfigDestroy(config);
    return fonts;
}

FontFile find_fallback_font(char32_t code, bool bold) {
    std::lock_guard lock(fontconfig_mutex());
    if (!FcInit()) return {};
    FcConfig* config = FcConfigGetCurrent();
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FontFile found;
    if (pattern != nullptr && wanted != nullptr && FcCharSetAddChar(wanted, code)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The best match need not have the character: the first font in order of preference
        // that has it is the one.
        FcFontSet* fonts = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        for (int i = 0; fonts != nullptr && i < fonts->nfont && found.path.empty(); ++i) {
            FcPattern* font = fonts->fonts[i];
            FcCharSet* has = nullptr;
            FcBool scalable = FcFalse;
            FcChar8* path = nullptr;
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
            if (scalable && FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch &&
                FcCharSetHasChar(has, code) &&
                FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch) {
                found = {reinterpret_cast<const char*>(path), integer_of(font, FC_INDEX, 0)};
            }
        }
        if (fonts != nullptr) FcFontSetDestroy(fonts);
    }
    if (wanted != nullptr) FcCharSetDestroy(wanted);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return found;
}

}  // namespace mosavo
