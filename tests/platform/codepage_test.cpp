// The ANSI code pages: conversions with their size and error rules on 1252, 932
// and UTF-8, lead bytes, and the code page to charset map.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/machine.h"

namespace {

// The tests switch the ANSI code page, a setting that outlasts the call. Resetting it in TearDown
// also covers a test that an ASSERT ends early, so the next one starts on 1252 again.
class CodePage : public ::testing::Test {
protected:
    void TearDown() override { QvexResetCodePages(); }
};

// Converts in two calls, the first asking for the size and the second filling the buffer, and
// checks that both agree. The length is passed explicitly, so no terminator is counted or stored.
std::u16string ToWide(UINT page, const std::string& bytes) {
    int needed = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(needed), u'\0');
    // A size of zero means failure or empty input. A second call with zero room would only ask for
    // the size again, so the empty string is returned as it is.
    if (needed > 0) {
        EXPECT_EQ(MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), needed), needed);
    }
    return out;
}

// The counterpart of ToWide, with the same two calls. usedDefault has to stay null for CP_UTF8,
// which refuses the pointer with an invalid parameter error.
std::string ToBytes(UINT page, const std::u16string& text, BOOL* usedDefault = nullptr) {
    int needed = WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, usedDefault);
    std::string out(static_cast<size_t>(needed), '\0');
    if (needed > 0) {
        EXPECT_EQ(WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), out.data(), needed, nullptr, usedDefault),
                  needed);
    }
    return out;
}

TEST_F(CodePage, Windows1252RoundTripsEveryByte) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    std::string all;
    // Byte 0 is left out, so byte b stands at index b - 1; that is why the size is 255 and the
    // indexes below subtract one.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::u16string wide = ToWide(CP_ACP, all);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
    EXPECT_EQ(wide[0x81 - 1], u'\u0081');  // unassigned bytes stand for the C1 control
    EXPECT_EQ(wide[0x9D - 1], u'\u009D');
    EXPECT_EQ(wide[0x9F - 1], u'\u0178');
    EXPECT_EQ(wide[0xE9 - 1], u'\u00E9');
    // Starting from TRUE shows that the conversion itself writes FALSE when no character had to be
    // replaced.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToBytes(1252, wide, &usedDefault), all);
    EXPECT_FALSE(usedDefault);
    EXPECT_FALSE(IsDBCSLeadByte(0x81));
}

TEST_F(CodePage, SizeRulesAndInvalidParameters) {
    WCHAR wide[8];
    // -1 counts the terminator; 0 asks for the size; too small fails.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // With an explicit count of 3 the terminator is neither converted nor counted, so the result
    // is 3 where -1 gave 4.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 8), 3);
    SetLastError(0);
    // The text needs four units with its terminator and only three are offered.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, bytes, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(bytes, "abc");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    BOOL used = FALSE;
    // Each entry makes one call with one bad argument. The lambdas capture nothing, so that they
    // convert to plain function pointers, and the buffers therefore come in as parameters.
    struct {
        const char* what;
        int (*call)(WCHAR* wide, char* bytes, BOOL* used);
        DWORD error;
    } failures[] = {
        {"null source", [](WCHAR* w, char*, BOOL*) { return MultiByteToWideChar(CP_ACP, 0, nullptr, -1, w, 8); },
         ERROR_INVALID_PARAMETER},
        {"empty source", [](WCHAR* w, char*, BOOL*) { return MultiByteToWideChar(CP_ACP, 0, "a", 0, w, 8); },
         ERROR_INVALID_PARAMETER},
        {"count -2", [](WCHAR* w, char*, BOOL*) { return MultiByteToWideChar(CP_ACP, 0, "a", -2, w, 8); },
         ERROR_INVALID_PARAMETER},
        {"null target", [](WCHAR*, char*, BOOL*) { return MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 8); },
         ERROR_INVALID_PARAMETER},
        {"negative target", [](WCHAR* w, char*, BOOL*) { return MultiByteToWideChar(CP_ACP, 0, "a", 1, w, -1); },
         ERROR_INVALID_PARAMETER},
        {"unknown page", [](WCHAR* w, char*, BOOL*) { return MultiByteToWideChar(1251, 0, "a", 1, w, 8); },
         ERROR_INVALID_PARAMETER},
        {"unknown flag", [](WCHAR* w, char*, BOOL*) { return MultiByteToWideChar(CP_ACP, 0x8, "a", 1, w, 8); },
         ERROR_INVALID_FLAGS},
        {"empty wide source",
         [](WCHAR*, char* b, BOOL*) { return WideCharToMultiByte(CP_ACP, 0, u"a", 0, b, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 with default char",
         [](WCHAR*, char* b, BOOL*) { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 with used flag",
         [](WCHAR*, char* b, BOOL* u) { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, nullptr, u); },
         ERROR_INVALID_PARAMETER},
        {"unknown wide flag",
         [](WCHAR*, char* b, BOOL*) { return WideCharToMultiByte(CP_ACP, 0x80, u"a", 1, b, 8, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
    };
    for (const auto& f : failures) {
        // Cleared before each call, so the code read afterwards belongs to this entry.
        SetLastError(0);
        EXPECT_EQ(f.call(wide, bytes, &used), 0) << f.what;
        EXPECT_EQ(GetLastError(), f.error) << f.what;
    }
}

TEST_F(CodePage, UnmappableCharactersTakeTheDefaultChar) {
    BOOL usedDefault = FALSE;
    // U+3042 has no place in 1252 and becomes '?', the default when the caller names none.
    EXPECT_EQ(ToBytes(1252, u"a\u3042b", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
    char bytes[4] = {};
    // A default character given by the caller takes the place of '?'.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u3042", 1, bytes, 4, "*", &usedDefault), 1);
    EXPECT_EQ(bytes[0], '*');
    // The surrogate pair of U+1F600 is joined into one four-byte sequence; converting each half by
    // itself would give two replacement characters.
    EXPECT_EQ(ToBytes(CP_UTF8, u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
    // 0xFF cannot occur in UTF-8, so it becomes U+FFFD and the character before it is kept.
    EXPECT_EQ(ToWide(CP_UTF8, "\xC3\xA9\xFF"), u"\u00E9\uFFFD");
}

TEST_F(CodePage, ShiftJisDoubleByteText) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    EXPECT_EQ(GetACP(), 932u);
    // The OEM page changes along with the ANSI page, from 437 to 932.
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_TRUE(IsDBCSLeadByte(0xFC));
    EXPECT_FALSE(IsDBCSLeadByte(0xA1));  // half-width katakana is single-byte
    EXPECT_FALSE(IsDBCSLeadByte('\\'));
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));

    const std::string nihon = "\x93\xFA\x96\x7B\xB1x";  // two kanji, a half-width katakana, 'x'
    // Six bytes become four characters: 93 FA and 96 7B are pairs, while B1 and 'x' stand alone.
    EXPECT_EQ(ToWide(CP_ACP, nihon), u"\u65E5\u672C\uFF71x");
    EXPECT_EQ(ToWide(932, "\x81\x5F"), u"\uFF3C");  // the system page's own assignment
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToBytes(CP_ACP, u"\u65E5\u672C\uFF71x", &usedDefault), nihon);
    EXPECT_FALSE(usedDefault);

    // A short destination takes whole characters only.
    char bytes[8];
    // The filler shows which bytes the failing call leaves untouched.
    std::memset(bytes, '#', sizeof(bytes));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u65E5\u672C", 2, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The first character takes two of the three bytes. The second would need two more, so the
    // third byte keeps its '#', and the call returns 0 although one character was written.
    EXPECT_EQ(std::string(bytes, 3), "\x93\xFA#");

    // A lone lead byte at the end, or one before a byte that cannot follow it, is
    // the default character; a terminator right after it is kept.
    EXPECT_EQ(ToWide(CP_ACP, "a\x93"), u"a\u30FB");
    // The three units are 'a', the default character for the lone lead byte, and the terminator,
    // which is not swallowed as a trail byte.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x93", -1, nullptr, 0), 3);
    WCHAR wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x93", -1, wide, 4), 3);
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"a\u30FB\0", 3));
    // A space cannot follow a lead byte, so only the lead byte is replaced and the space is
    // converted by itself.
    EXPECT_EQ(ToWide(CP_ACP, "\x81 b"), u"\u30FB b");
    // Here both bytes are consumed as a pair, so they give one default character and not two.
    EXPECT_EQ(ToWide(CP_ACP, "\x85\x40"), u"\u30FB");  // a pair the page leaves unassigned

    // The default depends on the direction: '?' when converting to bytes, U+30FB when converting
    // to Unicode.
    EXPECT_EQ(ToBytes(CP_ACP, u"\u0E01", &usedDefault), "?");
    EXPECT_TRUE(usedDefault);

    ASSERT_TRUE(QvexSetAnsiCodePage(1252));
    EXPECT_FALSE(IsDBCSLeadByte(0x81));
    // A refused page leaves the current one in force, as the 1252 read back next shows.
    EXPECT_FALSE(QvexSetAnsiCodePage(1251));
    EXPECT_EQ(GetACP(), 1252u);
}

// This map reaches further than the conversions: 1251 has a charset here, although
// MultiByteToWideChar and QvexSetAnsiCodePage refuse it.
TEST_F(CodePage, TranslatesCodePagesToCharsets) {
    struct {
        UINT codePage, charset;
    } cases[] = {{1252, ANSI_CHARSET}, {932, SHIFTJIS_CHARSET}, {1250, EASTEUROPE_CHARSET}, {1251, RUSSIAN_CHARSET},
                 {1253, GREEK_CHARSET}, {1254, TURKISH_CHARSET}, {936, GB2312_CHARSET}, {949, HANGUL_CHARSET},
                 {950, CHINESEBIG5_CHARSET}};
    for (auto c : cases) {
        CHARSETINFO info{};
        // With TCI_SRCCODEPAGE the pointer argument carries the code page number itself and not
        // the address of one, hence the casts.
        ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(c.codePage)), &info, TCI_SRCCODEPAGE));
        EXPECT_EQ(info.ciCharset, c.charset) << c.codePage;
        EXPECT_EQ(info.ciACP, c.codePage);
        EXPECT_NE(info.fs.fsCsb[0], 0u);
    }
    CHARSETINFO info{};
    // 437 is an OEM page and has no charset in the map.
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t{437}), &info, TCI_SRCCODEPAGE));
    // 1252 was found above, so it is the flag value 1 that is refused here.
    EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t{1252}), &info, 1));
}

}  // namespace
