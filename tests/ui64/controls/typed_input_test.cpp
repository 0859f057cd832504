// What the edits make of typed text: the number parser in both decimal separators,
// the conversion of a text edit's text for its setting on the single- and
// double-byte code pages, and the printer's web address from the device's answer.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/codepage.h"
#include "tests/support/context_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/number_edit.h"
#include "ui64/controls/push_buttons.h"
#include "ui64/controls/text_edits.h"

namespace {

using TypedInput = OpenContextTest;

TEST_F(TypedInput, DecimalTextInBothSeparators) {
    struct {
        const char16_t* text;
        DWORD scale;
        bool comma;
        LONG expected;
    } cases[] = {
        {u"12.3", 100, false, 1230},      {u"12.345", 100, false, 1234}, {u"12", 100, false, 1200},
        {u"-5", 0, false, -5},            {u"mm -5", 10, false, -50},    {u"5,5", 10, true, 55},
        {u"5,5", 10, false, 50},          {u"5.5", 10, true, 50},        {u"12.9", 0, false, 12},
        {u"12.3 mm", 10, false, 123},     {u"", 100, false, 0},          {u"-", 10, false, 0},
        {u"abc", 10, false, 0},           {u"2147483647", 0, false, 2147483647},
        {u"-2147483648", 0, false, -2147483647 - 1},
        {u"2147483648", 0, false, 0},     {u"21474836.48", 100, false, 0},
        {u"4294967306", 0, false, 0},     // wraps to 10 in 32 bits
        {u"99999999999999999999", 10, false, 0},
    };
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmLanguageID, c.comma ? 3 : 1);
        EXPECT_EQ(ParseDecimalText(c.text, c.scale, ctx_), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " scale " << c.scale;
    }
}

std::u16string Converted(const char16_t* text, bool multiLine, int maxBytes) {
    WCHAR out[1100] = {};
    ConvertEditTextForSetting(text, multiLine, maxBytes, out, 1100);
    return out;
}

TEST_F(TypedInput, EditTextIsCutToTheSettingsBytes) {
    EXPECT_EQ(Converted(u"line one\r\nline two", true, 63), u"line one\\nline two");
    EXPECT_EQ(Converted(u"abcdef", false, 3), u"abc");
    EXPECT_EQ(Converted(u"abc", false, 0), u"");
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    // Two bytes per kana: the third would need bytes 5 and 6.
    EXPECT_EQ(Converted(u"ab\u3042\u3044\u3046", false, 5), u"ab\u3042");
    EXPECT_EQ(Converted(u"ab\u3042\u3044\u3046", false, 6), u"ab\u3042\u3044");
    EXPECT_EQ(Converted(u"a\r\nb", true, 3), u"a\\n");
    ASSERT_TRUE(QvexSetAnsiCodePage(1252));
    EXPECT_EQ(Converted(u"ab\u3042", false, 10), u"ab?");  // not on the page
}

TEST(PrinterWebAddress, SchemeAndAtMostTheAddressBytes) {
    WCHAR url[80] = {};
    MakePrinterWebAddress("192.0.2.7", url);
    EXPECT_EQ(std::u16string(url), u"http://192.0.2.7");
    char full[64 + 8];
    std::fill(std::begin(full), std::end(full), '9');  // no terminator within the 64 bytes
    MakePrinterWebAddress(full, url);
    EXPECT_EQ(std::u16string(url), u"http://" + std::u16string(64, u'9'));
}

}  // namespace
