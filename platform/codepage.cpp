// Code pages of the stand-in. Windows-1252 is converted from its own table; page
// 932 takes its double-byte assignments from the host's iconv ("CP932"), read once
// into lookup tables so that conversions are plain table walks.

#include "platform/codepage.h"

#include <iconv.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/unicode.h"

namespace {

std::atomic<UINT> ansiCodePage{1252};

// Windows-1252 bytes 0x80-0x9F; the other bytes are their own code units.
constexpr WCHAR kCp1252High[] = {
#include "platform/cp1252_high.inc"
};
static_assert(sizeof(kCp1252High) / sizeof(kCp1252High[0]) == 32);

constexpr WCHAR kDefaultUnicode932 = 0x30FB;  // what page 932 gives for bytes without a character

// Page 932 lookup tables: pairs indexed by lead << 8 | trail (0: no character),
// and for each UTF-16 unit its bytes (0: none; above 0xFF a lead/trail pair).
struct Cp932Tables {
    std::vector<WCHAR> decode = std::vector<WCHAR>(0x10000, 0);
    std::vector<uint16_t> encode = std::vector<uint16_t>(0x10000, 0);
};

bool IsLead932(BYTE b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrail932(BYTE b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Single bytes of page 932 above ASCII: half-width katakana, and the few bytes
// the system page maps to a C1 control or to private-use code points.
WCHAR DecodeSingle932(BYTE b) {
    if (b < 0x80) return b;
    if (b >= 0xA1 && b <= 0xDF) return static_cast<WCHAR>(0xFF61 + (b - 0xA1));
    if (b == 0x80) return 0x0080;
    if (b == 0xA0) return 0xF8F0;
    if (b >= 0xFD) return static_cast<WCHAR>(0xF8F1 + (b - 0xFD));
    return 0;
}

// Converts one character with `cd`; the output bytes, or empty when it has none.
std::string ConvertOne(iconv_t cd, const char* in, size_t inLength) {
    char output[8];
    char* inCursor = const_cast<char*>(in);
    char* outCursor = output;
    size_t inLeft = inLength, outLeft = sizeof(output);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inCursor, &inLeft, &outCursor, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return {};
    return std::string(output, outCursor - output);
}

const Cp932Tables& Tables932() {
    static std::unique_ptr<Cp932Tables> tables;
    static std::once_flag built;
    std::call_once(built, [] {
        tables = std::make_unique<Cp932Tables>();
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (WCHAR c = DecodeSingle932(static_cast<BYTE>(b))) tables->encode[c] = static_cast<uint16_t>(b);
        }
        iconv_t toUnicode = iconv_open("UTF-16LE", "CP932");
        if (toUnicode != reinterpret_cast<iconv_t>(-1)) {
            for (int lead = 0x81; lead <= 0xFC; ++lead) {
                if (!IsLead932(static_cast<BYTE>(lead))) continue;
                for (int trail = 0x40; trail <= 0xFC; ++trail) {
                    if (!IsTrail932(static_cast<BYTE>(trail))) continue;
                    char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    std::string unit = ConvertOne(toUnicode, pair, 2);
                    if (unit.size() != 2) continue;
                    auto c = static_cast<WCHAR>(static_cast<BYTE>(unit[0]) | static_cast<BYTE>(unit[1]) << 8);
                    tables->decode[lead << 8 | trail] = c;
                }
            }
            iconv_close(toUnicode);
        }
        iconv_t fromUnicode = iconv_open("CP932", "UTF-16LE");
        if (fromUnicode != reinterpret_cast<iconv_t>(-1)) {
            for (int c = 0x80; c <= 0xFFFF; ++c) {
                if ((c >= 0xD800 && c <= 0xDFFF) || tables->encode[c] != 0) continue;
                char unit[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
                std::string bytes = ConvertOne(fromUnicode, unit, 2);
                if (bytes.size() == 2 && IsLead932(static_cast<BYTE>(bytes[0]))) {
                    tables->encode[c] = static_cast<uint16_t>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1]));
                } else if (bytes.size() == 1 && static_cast<BYTE>(bytes[0]) < 0x80) {
                    // A one-way mapping onto ASCII (the yen sign onto the backslash).
                    tables->encode[c] = static_cast<BYTE>(bytes[0]);
                }
            }
            iconv_close(fromUnicode);
        }
    });
    return *tables;
}

// The page a caller's code page names, or 0 when the stand-in does not know it.
UINT EffectivePage(UINT codePage) {
    if (codePage == CP_ACP) return ansiCodePage.load();
    if (codePage == 1252 || codePage == 932 || codePage == CP_UTF8) return codePage;
    return 0;
}

std::u16string Decode(UINT page, const unsigned char* bytes, size_t length) {
    std::u16string out;
    out.reserve(length);
    if (page == CP_UTF8) return QvexUtf8ToUtf16(std::string(reinterpret_cast<const char*>(bytes), length));
    if (page == 1252) {
        for (size_t i = 0; i < length; ++i) {
            unsigned char b = bytes[i];
            out.push_back(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : static_cast<WCHAR>(b));
        }
        return out;
    }
    const Cp932Tables& tables = Tables932();
    for (size_t i = 0; i < length; ++i) {
        BYTE b = bytes[i];
        if (IsLead932(b)) {
            // A lead byte needs a trail byte; without one (end of text, or a byte
            // that cannot follow) the lead alone is a default character and the
            // next byte is read afresh, so a terminator is never swallowed.
            if (i + 1 < length && IsTrail932(bytes[i + 1])) {
                WCHAR c = tables.decode[b << 8 | bytes[i + 1]];
                out.push_back(c ? c : kDefaultUnicode932);
                ++i;
            } else {
                out.push_back(kDefaultUnicode932);
            }
            continue;
        }
        WCHAR c = DecodeSingle932(b);
        out.push_back(c || b == 0 ? c : kDefaultUnicode932);
    }
    return out;
}

// The bytes of `text` in `page`, with the end of each character's bytes in
// `ends` so that a short destination is filled with whole characters only.
std::string Encode(UINT page, const WCHAR* text, size_t length, const std::string& defaultBytes,
                   std::vector<size_t>* ends, bool* usedDefault) {
    std::string out;
    out.reserve(length);
    auto appendDefault = [&] {
        out += defaultBytes;
        *usedDefault = true;
    };
    for (size_t i = 0; i < length; ++i) {
        WCHAR c = text[i];
        if (page == CP_UTF8) {
            // A lone surrogate has no UTF-8 form: U+FFFD stands in for it.
            size_t units = c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
                                   text[i + 1] <= 0xDFFF
                               ? 2
                               : 1;
            const WCHAR replacement = 0xFFFD;
            bool lone = units == 1 && c >= 0xD800 && c <= 0xDFFF;
            QvexUtf16ToUtf8(lone ? &replacement : text + i, units, &out);
            i += units - 1;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (page == 1252) {
            if (c >= 0xA0 && c <= 0xFF) {
                out.push_back(static_cast<char>(c));
            } else {
                int found = -1;
                for (int k = 0; k < 32 && found < 0; ++k) {
                    if (kCp1252High[k] == c) found = 0x80 + k;
                }
                if (found >= 0) out.push_back(static_cast<char>(found));
                else appendDefault();
            }
        } else {
            uint16_t bytes = Tables932().encode[c];
            if (bytes > 0xFF) {
                out.push_back(static_cast<char>(bytes >> 8));
                out.push_back(static_cast<char>(bytes & 0xFF));
            } else if (bytes != 0) {
                out.push_back(static_cast<char>(bytes));
            } else {
                appendDefault();
            }
        }
        ends->push_back(out.size());
    }
    return out;
}

// True when every unit of the text is below 0x80: every code page here maps those
// units one to one, so the text converts without tables or buffers of its own.
template <class Char>
bool IsAsciiText(const Char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (static_cast<std::make_unsigned_t<Char>>(text[i]) >= 0x80) return false;
    return true;
}

// Converts ASCII text unit by unit with the conversion calls' buffer rules: the
// needed count for a count of 0, else the count written, or 0 with
// ERROR_INSUFFICIENT_BUFFER and the part that fits written.
template <class From, class To>
int CopyAsciiText(const From* text, size_t length, To* out, int outCount) {
    if (length > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (outCount == 0) return static_cast<int>(length);
    const bool fits = length <= static_cast<size_t>(outCount);
    const size_t copied = fits ? length : static_cast<size_t>(outCount);
    for (size_t i = 0; i < copied; ++i) out[i] = static_cast<To>(text[i]);
    if (fits) return static_cast<int>(length);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
}

}  // namespace

UINT GetACP() {
    const QvexPlatformScope platformScope;
    return ansiCodePage.load();
}

UINT GetOEMCP() {
    const QvexPlatformScope platformScope;
    return ansiCodePage.load() == 932 ? 932 : 437;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
    const QvexPlatformScope platformScope;
    UINT page = EffectivePage(codePage);
    if (page == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return page == 932 && IsLead932(byte);
}

BOOL IsDBCSLeadByte(BYTE byte) {
    const QvexPlatformScope platformScope;
    return IsDBCSLeadByteEx(CP_ACP, byte);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                        int wideCount) {
    const QvexPlatformScope platformScope;
    if (multiByte == nullptr || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 ||
        (wideCount > 0 && wide == nullptr) || static_cast<const void*>(multiByte) == static_cast<const void*>(wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT page = EffectivePage(codePage);
    if (page == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((page == CP_UTF8 && flags != 0) || (flags & ~static_cast<DWORD>(MB_PRECOMPOSED)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteCount);
    if (IsAsciiText(multiByte, length)) return CopyAsciiText(multiByte, length, wide, wideCount);
    std::u16string text = Decode(page, reinterpret_cast<const unsigned char*>(multiByte), length);
    if (text.size() > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (wideCount == 0) return static_cast<int>(text.size());
    if (text.size() > static_cast<size_t>(wideCount)) {
        std::memcpy(wide, text.data(), static_cast<size_t>(wideCount) * sizeof(WCHAR));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wide, text.data(), text.size() * sizeof(WCHAR));
    return static_cast<int>(text.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    const QvexPlatformScope platformScope;
    if (wide == nullptr || wideCount == 0 || wideCount < -1 || multiByteCount < 0 ||
        (multiByteCount > 0 && multiByte == nullptr) ||
        static_cast<const void*>(multiByte) == static_cast<const void*>(wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT page = EffectivePage(codePage);
    if (page == 0 || (page == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((page == CP_UTF8 && flags != 0) || (flags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = static_cast<size_t>(wideCount);
    if (wideCount == -1) {
        length = 0;
        while (wide[length] != 0) ++length;
        ++length;
    }
    if (IsAsciiText(wide, length)) {
        if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
        return CopyAsciiText(wide, length, multiByte, multiByteCount);
    }
    // The default character, one byte or a double-byte pair; built from a fixed
    // buffer so the text never reads past what the caller gave.
    char chosen[2] = {'?', 0};
    size_t chosenLength = 1;
    if (defaultChar != nullptr && defaultChar[0] != 0) {
        chosen[0] = defaultChar[0];
        if (page == 932 && IsLead932(static_cast<BYTE>(defaultChar[0])) && defaultChar[1] != 0) {
            chosen[1] = defaultChar[1];
            chosenLength = 2;
        }
    }
    const std::string defaultBytes(chosen, chosenLength);
    std::vector<size_t> ends;
    bool usedDefault = false;
    std::string bytes = Encode(page, wide, length, defaultBytes, &ends, &usedDefault);
    if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (bytes.size() > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (multiByteCount == 0) return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(multiByteCount)) {
        size_t fits = 0;
        for (size_t end : ends) {
            if (end > static_cast<size_t>(multiByteCount)) break;
            fits = end;
        }
        std::memcpy(multiByte, bytes.data(), fits);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multiByte, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

namespace {

// Code pages with their charset and the bit of their page in a font's code-page
// signature.
struct CharsetRow {
    UINT codePage;
    UINT charset;
    DWORD signatureBit;
};
constexpr CharsetRow kCharsets[] = {
    {1252, ANSI_CHARSET, 0},       {1250, EASTEUROPE_CHARSET, 1}, {1251, RUSSIAN_CHARSET, 2},
    {1253, GREEK_CHARSET, 3},      {1254, TURKISH_CHARSET, 4},    {932, SHIFTJIS_CHARSET, 17},
    {936, GB2312_CHARSET, 18},     {949, HANGUL_CHARSET, 19},     {950, CHINESEBIG5_CHARSET, 20},
};
static_assert(sizeof(kCharsets) / sizeof(kCharsets[0]) == 9);

}  // namespace

BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags) {
    const QvexPlatformScope platformScope;
    if (info == nullptr || flags != TCI_SRCCODEPAGE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto codePage = static_cast<UINT>(reinterpret_cast<uintptr_t>(source));
    for (const CharsetRow& row : kCharsets) {
        if (row.codePage != codePage) continue;
        *info = CHARSETINFO{};
        info->ciCharset = row.charset;
        info->ciACP = row.codePage;
        info->fs.fsCsb[0] = 1u << row.signatureBit;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL QvexSetAnsiCodePage(UINT codePage) {
    const QvexPlatformScope platformScope;
    if (codePage != 1252 && codePage != 932) return FALSE;
    ansiCodePage.store(codePage);
    return TRUE;
}

void QvexResetCodePages() {
    const QvexPlatformScope platformScope;
    ansiCodePage.store(1252);
}

std::u16string QvexAnsiToWideString(const char* bytes, size_t count) {
    const QvexPlatformScope platformScope;
    if (count == 0) return {};
    int needed = MultiByteToWideChar(CP_ACP, 0, bytes, int(count), nullptr, 0);
    std::u16string wide(size_t(needed > 0 ? needed : 0), u'\0');
    if (needed > 0) MultiByteToWideChar(CP_ACP, 0, bytes, int(count), wide.data(), needed);
    return wide;
}

std::string QvexWideToAnsiString(std::u16string_view wide) {
    const QvexPlatformScope platformScope;
    if (wide.empty()) return {};
    int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(needed > 0 ? needed : 0), '\0');
    if (needed > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(), needed, nullptr, nullptr);
    return bytes;
}
