/*
 * Turns a picture's path into caption text, and converts between UTF-8 bytes and code points.
 * caption_text passes the file name through shown_name, strips four spellings of the JPEG
 * extension wherever they occur, and turns underscores into blanks. decode_utf8 accepts any byte
 * sequence, putting one U+FFFD in place of each malformed sequence, and encode_utf8 writes code
 * points back as one to four bytes each.
 */
#include "text/caption_text.h"

#include "text/caption.h"

#include "core/shown_name.h"
#include "text/caption_detail.h"

namespace mosavo {
namespace {

// One pass, left to right, over non-overlapping occurrences: text that a removal brings together
// is not looked at again by the same removal.
void remove_all(std::string& text, std::string_view what) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Example: removing ".jpg" from "x.j.jpgpg" keeps "x.j" and "pg", giving "x.jpg", which stays.
    for (std::size_t hit; (hit = text.find(what, from)) != std::string::npos;
         from = hit + what.size()) {
        out.append(text, from, hit - from);
    }
    out.append(text, from);
    text = std::move(out);
}

}  // namespace

std::string caption_text(const std::string& path) {
    // On Linux only "/" separates folders; a backslash is an ordinary character of a file name.
    std::string text = shown_name(file_name_of(path));
    // Matching is case-sensitive, so a name ending in ".Jpg" keeps its extension in the caption.
    for (std::string_view extension : {".jpeg", ".jpg", ".JPG", ".JPEG"})
        remove_all(text, extension);
    for (char& c : text) {
        // Changing single bytes is enough here, because in UTF-8 the byte for "_" never occurs
        // inside a multibyte sequence.
        if (c == '_') c = ' ';
    }
    return text;
}

std::u32string decode_utf8(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        // The allowed range of the second byte rules out overlong forms, surrogates and code
        // points above U+10FFFF.
        std::size_t length = 0;
        char32_t code = 0;
        // Example: E0 9F BF would spell U+07FF in three bytes; 9F lies below the 0xA0 bound, so it
        // is rejected as overlong.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Bytes C0, C1, F5 to FF and any stray continuation byte in 80 to BF each become one
            // U+FFFD and consume one byte.
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t n = 1;
        // The loop stops at the first byte outside the allowed range or at the end of the text,
        // with n counting the bytes used, the lead byte included.
        for (; n < length && i + n < text.size(); ++n) {
            const auto next = static_cast<unsigned char>(text[i + n]);
            if (next < low || next > high) break;
            code = (code << 6) | (next & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        out += n == length ? code : kReplacement;
        // The byte that broke the sequence is not consumed, so it is read again as a lead byte: E2
        // 82 41 gives U+FFFD and then "A".
        i += n;
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t code : text) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Example: U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

}  // namespace mosavo
