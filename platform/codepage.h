// Code pages: the system ANSI code page (Windows-1252 unless a test switches to
// the double-byte page 932), lead-byte tests, the conversions between ANSI, UTF-8
// and UTF-16 with the Windows size and error rules, and the code page to charset map.
#pragma once

#include <cstddef>

#include <string>
#include <string_view>

#include "platform/wintypes.h"

enum : UINT {
    CP_ACP = 0,
    CP_UTF8 = 65001,
};

enum : DWORD {
    MB_PRECOMPOSED = 0x00000001,
    WC_NO_BEST_FIT_CHARS = 0x00000400,
};

// GetACP: the system ANSI code page, 1252 or 932.
UINT GetACP();
// GetOEMCP: the OEM code page that goes with it: 437 beside 1252, 932 beside 932.
UINT GetOEMCP();

// IsDBCSLeadByte: true when `byte` starts a double-byte character in the ANSI page.
BOOL IsDBCSLeadByte(BYTE byte);
// IsDBCSLeadByteEx: the same for `codePage` (CP_ACP for the ANSI page); FALSE with
// ERROR_INVALID_PARAMETER for a page the stand-in does not know.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

// MultiByteToWideChar: converts `multiByteCount` bytes (-1: the terminated text,
// terminator included) of code page CP_ACP, CP_UTF8, 1252 or 932 to UTF-16.
// Answers the characters written, or with `wideCount` 0 the characters needed.
// A destination too small answers 0 with ERROR_INSUFFICIENT_BUFFER after filling
// what fits. Bytes that stand for no character become the page's default
// character (U+30FB on 932, U+FFFD for UTF-8).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                        int wideCount);
// WideCharToMultiByte: the reverse; characters the page lacks become `defaultChar`
// (or "?"), and *usedDefaultChar tells whether that happened. For CP_UTF8 both
// must be null, as on Windows. No best-fit replacements are made beyond the
// one-way assignments of page 932 itself (the yen sign onto the backslash).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// Charsets, as fonts name them.
enum : UINT {
    ANSI_CHARSET = 0,
    SHIFTJIS_CHARSET = 128,
    HANGUL_CHARSET = 129,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    RUSSIAN_CHARSET = 204,
    EASTEUROPE_CHARSET = 238,
};

enum : DWORD {
    TCI_SRCCODEPAGE = 2,
};

struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};
static_assert(sizeof(FONTSIGNATURE) == 24);
static_assert(offsetof(FONTSIGNATURE, fsCsb) == 16);

struct CHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
};
static_assert(sizeof(CHARSETINFO) == 32);
static_assert(offsetof(CHARSETINFO, ciACP) == 4);
static_assert(offsetof(CHARSETINFO, fs) == 8);

// TranslateCharsetInfo: with TCI_SRCCODEPAGE, `source` carries the code page
// value itself (cast to a pointer, as Windows callers do) and *info receives its
// charset and code-page signature bit. FALSE for another flag or an unknown page.
BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags);

// Test hook: makes `codePage` (1252 or 932) the system ANSI code page. FALSE, and
// nothing changes, for any other page.
BOOL QvexSetAnsiCodePage(UINT codePage);

// Whole-string conversions in the system ANSI code page for the stand-in's own
// stores (INI files and the registry's ANSI forms): characters that do not convert
// take the code page's default character.
std::u16string QvexAnsiToWideString(const char* bytes, size_t count);
std::string QvexWideToAnsiString(std::u16string_view wide);

// An ANSI argument of an -A call in UTF-16 for its -W form, null kept as null.
class QvexWideArgument {
public:
    explicit QvexWideArgument(LPCSTR text) : present_(text != nullptr) {
        if (present_) text_ = QvexAnsiToWideString(text, std::char_traits<char>::length(text));
    }
    LPCWSTR get() const { return present_ ? text_.c_str() : nullptr; }

private:
    bool present_;
    std::u16string text_;
};
