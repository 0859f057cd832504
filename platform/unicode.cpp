// UTF-16 <-> UTF-8 conversion and name case folding for the stand-in's host side.

#include "platform/unicode.h"
#include "platform/allocation_scope.h"

namespace {

// Converts text between UTF-16 and UTF-8 and compares names with simple case folding. The two
// directions treat bad input differently: encoding stops and reports failure, while decoding
// substitutes U+FFFD and carries on. Encoding joins surrogate pairs first, so this helper gets
// whole code points and picks one to four bytes by size; U+00E9, for example, becomes C3 A9.
void AppendUtf8(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

bool QvexUtf16ToUtf8(const WCHAR* text, size_t length, std::string* out) {
    const QvexPlatformScope platformScope;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // On failure, what was converted before the lone surrogate stays in `out`, so a caller
            // that goes on must clear it.
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        AppendUtf8(c, out);
    }
    return true;
}

std::u16string QvexUtf8ToUtf16(const std::string& text) {
    const QvexPlatformScope platformScope;
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t extra = 0;
        char32_t minimum = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 are left out because they could only begin overlong forms of ASCII.
            cp = b & 0x1F, extra = 1, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F, extra = 2, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07, extra = 3, minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The whole sequence must fit before any continuation byte is read.
        bool valid = i + extra < text.size();
        for (size_t k = 1; valid && k <= extra; ++k) {
            auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (t & 0x3F);
        }
        // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
        if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Moving on by one byte lets the next be examined afresh, so E2 41 yields U+FFFD and
            // then "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // For 0x1F600 the offset is 0xF600: its top bits give D83D, its low ten DE00.
            out.push_back(static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<WCHAR>(cp));
        }
        i += extra + 1;
    }
    return out;
}

WCHAR QvexFoldCase(WCHAR c) {
    const QvexPlatformScope platformScope;
    if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 0x20);
    // 0xF7 is the division sign, not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 0x20);
    // The capital of this letter lies outside Latin-1, so subtracting 0x20 would not reach it.
    if (c == 0xFF) return 0x178;
    return c;
}

bool QvexNamesEqual(const std::u16string& a, const std::u16string& b) {
    const QvexPlatformScope platformScope;
    // Folding maps one unit to one unit, so names of different lengths cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (QvexFoldCase(a[i]) != QvexFoldCase(b[i])) return false;
    }
    return true;
}
