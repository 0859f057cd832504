// Field helpers: accepted input characters, language codes and file names, charset
// codes, and the small setting questions (watermark, user macro, inch region, locks,
// decimal comma) asked of a printer's context.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/language_table.h"
#include "platform/codepage.h"
#include "tests/support/context_fixture.h"

namespace {

// Null turns into a readable text, so a lookup that returns no string fails the comparison instead
// of crashing the test.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }
// Used for failure messages only. Each character is cut to a char, which is enough for the plain
// ASCII names in these tests.
std::string Narrow(LPCWSTR text) {
    const std::u16string wide = Text(text);
    return std::string(wide.begin(), wide.end());
}

TEST(InputChars, IniTextsRefuseTheDoubleQuoteOnly) {
    // The limits are tried from both sides: 0x1F is refused and 0x20 accepted, 0xFF is accepted
    // and 0x100 refused. Backspace (8) passes despite being below 0x20, but a kind other than 1 or
    // 2 refuses even that.
    struct {
        WORD character;
        int kind;
        int allowed;
    } cases[] = {
        {8, 1, 1},     {8, 2, 1},     {u'"', 1, 0},  {u'"', 2, 1},  {0xE9, 1, 1}, {0xE9, 2, 1},
        {u':', 1, 1},  {0x20, 1, 1},  {0x1F, 1, 0},  {0x1F, 2, 0},  {0xFF, 2, 1}, {0x100, 1, 0},
        {0x100, 2, 0}, {0x3042, 2, 0}, {u'A', 3, 0}, {u'A', 0, 0},  {8, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedInputChar(c.character, c.kind), c.allowed) << c.character << " kind " << c.kind;
}

TEST(LanguageTable, KeepsItsStoredOrderAndEndRow) {
    const LanguageRow* rows = GetLanguageTable();
    // A code is not a row index: code 15 is stored in row 18, row 15 holds code 16, and no row has
    // code 19. Lookups must compare codes.
    const WORD order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 15, 20, 21};
    for (int i = 0; i < kLanguageCount; ++i) EXPECT_EQ(rows[i].code, order[i]) << i;
    // The end row comes after the counted rows, so the table has one row more than kLanguageCount.
    EXPECT_EQ(rows[kLanguageCount].code, kLanguageTableEnd);
    EXPECT_EQ(Text(rows[1].letters), u"us");
    EXPECT_EQ(Text(rows[4].letters), u"gm");
    EXPECT_EQ(rows[15].sublanguage, 2);  // "cs"
    EXPECT_EQ(rows[18].primary, 25);     // "ru", stored after 18
}

TEST(LanguageTable, LooksUpCodesLettersAndFileNames) {
    EXPECT_EQ(Text(GetLanguageCodeById(4)), u"gm");
    // 19 is the gap in the codes. It and the end mark fall back to "us" like other unknown codes.
    EXPECT_EQ(Text(GetLanguageCodeById(19)), u"us");
    EXPECT_EQ(Text(GetLanguageCodeById(kLanguageTableEnd)), u"us");
    // Letters match without regard to case but only as a whole: "gmx" below is not taken for "gm"
    // and falls back to 1.
    EXPECT_EQ(FindLanguageIdByCode(u"GM"), 4);
    EXPECT_EQ(FindLanguageIdByCode(u"ru"), 15);
    EXPECT_EQ(FindLanguageIdByCode(u"xx"), 1);
    EXPECT_EQ(FindLanguageIdByCode(u"gmx"), 1);
    EXPECT_EQ(FindLanguageIdByCode(nullptr), 1);
    // The answer is the table's own lower-case spelling, not the caller's text.
    EXPECT_EQ(Text(GetCanonicalLanguageCode(u"Fr")), u"fr");
    EXPECT_EQ(Text(GetCanonicalLanguageCode(u"")), u"us");
    EXPECT_EQ(Text(GetCanonicalLanguageCode(nullptr)), u"us");

    // The code is the last two characters before the extension. The dot in "a.b" must not pass for
    // the start of an extension, and the folder "gm" must not supply letters for a name that has
    // none.
    struct {
        LPCWSTR name;
        LPCWSTR letters;
        WORD id;
    } files[] = {
        {u"QVEXRSGM.DLL", u"gm", 4},
        {u"C:\\drivers\\qvexhlpjp.chm", u"jp", 0},
        {u"C:\\a.b\\QVEXRSKR", u"kr", 18},      // no extension: the name's last two
        {u"C:\\drivers\\QVEXRSXX.DLL", u"us", 1},  // no code of the table
        {u"C:\\drivers\\G.DLL", u"us", 1},         // too short
        {u"C:\\gm\\.DLL", u"us", 1},               // nothing before the extension
        {nullptr, u"us", 1},
    };
    for (const auto& f : files) {
        EXPECT_EQ(Text(GetLanguageCodeFromFileName(f.name)), Text(f.letters)) << Narrow(f.name);
        EXPECT_EQ(GetLanguageIdFromFileName(f.name), f.id) << Narrow(f.name);
    }

    // 99 is no sublanguage used here, so a call that leaves the variable alone would be noticed.
    WORD sub = 99;
    EXPECT_EQ(GetLanguageLangId(16, &sub), 4);
    EXPECT_EQ(sub, 2);
    EXPECT_EQ(GetLanguageLangId(0x0104, &sub), 7);  // the low byte names the row
    EXPECT_EQ(sub, 0);
    // An id without a row answers 0 and also writes 0 to the sublanguage, so the caller never
    // keeps an old value. There is no fallback to "us" here.
    sub = 99;
    EXPECT_EQ(GetLanguageLangId(19, &sub), 0);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(GetLanguageLangId(1, nullptr), 9);
    EXPECT_EQ(IsKnownLanguageId(21), 1);
    EXPECT_EQ(IsKnownLanguageId(19), 0);
    EXPECT_EQ(IsKnownLanguageId(kLanguageTableEnd), 0);
}

TEST(FieldItemLinks, NameTheControlThatShowsASetting) {
    // An ASSERT, because the last of the eleven rows is read below.
    ASSERT_EQ(GetFieldItemLinkCount(), 11);
    const FieldItemLink* rows = GetFieldItemLinkTable();
    EXPECT_EQ(rows[0].settingId, 13);
    EXPECT_EQ(rows[10].settingId, 37);
    const FieldItemLink* paper = FindFieldItemLink(8);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->groupId, 1002);
    EXPECT_EQ(paper->itemId, 2017);
    EXPECT_EQ(FindFieldItemLink(129)->itemId, 2635);
    EXPECT_EQ(FindFieldItemLink(12), nullptr);
}

TEST(FieldHelpers, OptionOverrideSettings) {
    // The ids next to the accepted ones are tried as well: 1028 and 1032 belong while 1027 and
    // 1033 do not, and 10280 belongs while 10281 does not.
    for (WORD id : {13, 946, 1028, 1032, 1190, 10276, 10280, 10288}) EXPECT_EQ(IsOptionOverrideSetting(id), 1) << id;
    for (WORD id : {12, 1027, 1033, 10281, 0}) EXPECT_EQ(IsOptionOverrideSetting(id), 0) << id;
}

using FieldHelpersTest = ContextTest;

TEST_F(FieldHelpersTest, SystemCharsetFollowsTheAnsiCodePage) {
    SettingsContext* ctx = Create(0, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(GetSystemCharsetCode(), 2u);
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    EXPECT_EQ(GetSystemCharsetCode(), 1u);
    // Selector 2 updates setting 616 and leaves 615 as it was. Only the call with 3 moves 615 to
    // the new code page's charset.
    SetAuthCharsetsFromSystem(ctx, 2);
    EXPECT_EQ(GetFieldValue(ctx, 615), 2u);  // as the defaults build set it under code page 1252
    EXPECT_EQ(GetFieldValue(ctx, 616), 1u);
    SetAuthCharsetsFromSystem(ctx, 3);
    EXPECT_EQ(GetFieldValue(ctx, 615), 1u);
    // The code page is set without a context, so it has to go back to 1252 before other tests run.
    // The return also lets setting 616 change visibly from 1 to 2.
    QvexSetAnsiCodePage(1252);
    SetFieldToSystemCharset(ctx, 616);
    EXPECT_EQ(GetFieldValue(ctx, 616), 2u);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(FieldHelpersTest, AnswerFromTheContextsSettings) {
    SettingsContext* ctx = Create(0, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);

    // Setting 60 switches the watermark on and 118 holds its id. While the switch is off the
    // answer is -1, even though an id is stored.
    SetFieldValue(ctx, 60, 0);
    SetFieldValue(ctx, 118, 5);
    EXPECT_EQ(GetActiveWatermarkId(ctx), -1);
    SetFieldValue(ctx, 60, 1);
    EXPECT_EQ(GetActiveWatermarkId(ctx), 5);

    // The index counts from option 135, so 137 gives 2. Setting 176 is the switch, and index 0 is
    // a real macro, which is why "none" has to be -1.
    SetFieldOptionValueById(ctx, 179, 135);
    SetFieldValue(ctx, 176, 0);
    EXPECT_EQ(GetActiveUserMacroIndex(ctx), -1);
    SetFieldValue(ctx, 176, 1);
    EXPECT_EQ(GetActiveUserMacroIndex(ctx), 0);
    SetFieldOptionValueById(ctx, 179, 137);
    EXPECT_EQ(GetActiveUserMacroIndex(ctx), 2);

    // Setting 367 reverses the answer for equal pairs: 1 and 1 mean inches while it is 0 but not
    // when it is 1, where 0 and 0 do.
    struct {
        DWORD driverType, locale, hidden16;
        int inch;
    } regions[] = {{1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 1, 1}};
    for (const auto& r : regions) {
        SetFieldValue(ctx, 244, r.driverType);
        SetFieldValue(ctx, 172, r.locale);
        SetFieldValue(ctx, 367, r.hidden16);
        EXPECT_EQ(IsInchRegion(ctx), r.inch) << r.driverType << r.locale << r.hidden16;
    }

    // The values sit on both sides of each limit: 1 and 2, 15 and 16, 20 and 21. 0 lies below them
    // all.
    for (DWORD language : {1u, 2u, 15u, 16u, 20u, 21u, 0u}) {
        SetFieldValue(ctx, 169, language);
        const int comma = (language >= 2 && language <= 15) || language == 21;
        EXPECT_EQ(UsesDecimalComma(ctx), comma) << language;
    }
    SetFieldValue(ctx, 169, 6);
    EXPECT_EQ(Text(GetSettingsLanguageCode(ctx)), u"fr");

    SetLastFileStatus(ctx, 3);
    EXPECT_EQ(GetLastFileStatus(ctx), 3);
    EXPECT_EQ(GetSignedFormatSwitch(ctx), 0u);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(FieldHelpersTest, LockTestsReadTheirOwnBits) {
    SettingsContext* ctx = Create(0, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    // The whole range is cleared first, so that a lock left set by the context's creation can't
    // answer for the one under test.
    for (WORD id = 10418; id <= 10433; ++id) SetFieldValue(ctx, id, 0);
    EXPECT_EQ(IsAnyLockSet(ctx), 0);
    struct {
        WORD id;
        int (*test)(const SettingsContext*);
    } locks[] = {
        {10418, IsDefaultLocked},   {10419, IsTrayLocked},      {10420, IsMediaLocked},
        {10421, IsNupKindLocked},   {10422, IsNupKindAllLocked}, {10423, IsDuplexLocked},
        {10424, IsPrintTypeLocked}, {10425, IsResolutionLocked}, {10426, IsColorLocked},
        {10427, IsHeaderFooterLocked},
    };
    // One lock at a time is set and all ten questions are asked, so a function that reads a
    // neighbour's bit fails in two rounds.
    for (const auto& lock : locks) {
        SetFieldValue(ctx, lock.id, 1);
        for (const auto& other : locks) EXPECT_EQ(other.test(ctx), other.id == lock.id ? 1 : 0) << lock.id;
        EXPECT_EQ(IsAnyLockSet(ctx), 1) << lock.id;
        // Cleared again before the next round, which expects exactly one function to answer 1.
        SetFieldValue(ctx, lock.id, 0);
    }
    // 10433 has no function in the list above but still counts for the general question.
    SetFieldValue(ctx, 10433, 1);
    EXPECT_EQ(IsAnyLockSet(ctx), 1);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

}  // namespace
