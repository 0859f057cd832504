// Text into the bytes the job stream carries, in the system's ANSI code page, and
// the row sizes of bitmap formats.

#include <gtest/gtest.h>

#include <string>

#include "gr64/pdev/text_helpers.h"
#include "platform/codepage.h"
#include "platform/winddi.h"

namespace {

// The input length is given in bytes, so six characters are passed as 12. The result is cut by the
// count returned and needs no terminator. The buffer holds 64 bytes, enough for 32 characters of
// two bytes each.
std::string Bytes(const std::u16string& text) {
    BYTE out[64] = {};
    const DWORD n = ConvertToBytes(out, text.c_str(), static_cast<DWORD>(text.size() * sizeof(WCHAR)), kBytesAsAnsi);
    return std::string(reinterpret_cast<char*>(out), n);
}

TEST(TextHelpers, ConvertToBytesKeepsLowUnitsAndConvertsTheRest) {
    EXPECT_EQ(Bytes(u"QVEX\\A"), "QVEX\\A");
    EXPECT_EQ(Bytes(u"\u0080"), "\x80") << "0x80 goes as it stands, not through code page 1252";
    EXPECT_EQ(Bytes(u"caf\u00E9"), "caf\xE9");
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    EXPECT_EQ(Bytes(u"\u30A2"), "\x83\x41") << "a kana is two bytes on 932";
    // The literal is split because the hex escape would otherwise take the b as another digit.
    EXPECT_EQ(Bytes(u"a\u30A2b"), "a\x83\x41" "b");
    // The code page outlives the test, so it is set back for those that follow.
    QvexSetAnsiCodePage(1252);
    EXPECT_EQ(Bytes(u""), "");
}

TEST(TextHelpers, RowBytesRoundUpToFourBytes) {
    struct {
        ULONG format;
        LONG width;
        DWORD bytes;
    } cases[] = {{BMF_1BPP, 4960, 620}, {BMF_1BPP, 1, 4},   {BMF_1BPP, 33, 8},    {BMF_4BPP, 9, 8},
                 {BMF_8BPP, 5, 8},      {BMF_16BPP, 3, 8},  {BMF_24BPP, 4960, 14880}, {BMF_24BPP, 1, 4},
                 {BMF_32BPP, 3, 12},    {99, 33, 8},        {BMF_24BPP, 0, 0}};
    // 33 one-bit pixels need two 32-bit units, so 8 bytes. The unknown format 99 gives the same 8.
    for (auto c : cases) EXPECT_EQ(RowBytesForFormat(c.format, c.width), c.bytes) << c.format << " " << c.width;
}

}  // namespace
