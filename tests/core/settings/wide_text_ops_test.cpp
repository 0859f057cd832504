// The shared wide-text helpers the stores read numbers and compare names with.
#include <gtest/gtest.h>

#include "core/settings/wide_text_ops.h"

namespace {

TEST(WideText, ParsesTheLeadingDecimalNumber) {
    // Values wrap modulo 2^32: "-3" becomes 0xFFFFFFFD, and 4294967297, which is 2^32 + 1, becomes
    // 1. A space after the sign ends the number before any digit is read, so "- 5" gives 0.
    struct {
        const WCHAR* text;
        DWORD value;
    } cases[] = {
        {u"42", 42},           {u" \t17x", 17},     {u"-3", 0xFFFFFFFDu}, {u"+8", 8},
        {u"", 0},              {u"abc", 0},         {u"- 5", 0},          {u"4294967297", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(wtext::ParseDecimal(c.text), c.value);
}

TEST(WideText, ComparesExactlyAndByPrefix) {
    EXPECT_TRUE(wtext::Equal(u"Model A", u"Model A"));
    EXPECT_FALSE(wtext::Equal(u"Model A", u"model a"));
    EXPECT_FALSE(wtext::Equal(u"Model", u"Model A"));
    EXPECT_FALSE(wtext::Equal(nullptr, u""));
    // A full match returns the prefix's own length, 13 here; a text that ends inside the prefix
    // gives 0, not the 7 characters that agree.
    EXPECT_EQ(wtext::PrefixLengthNoCase(u"%SystemDrive%\\x", u"%SYSTEMDRIVE%"), 13);
    EXPECT_EQ(wtext::PrefixLengthNoCase(u"%SYSTEM", u"%SYSTEMDRIVE%"), 0);
}

}  // namespace
