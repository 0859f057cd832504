// The INI text engine: loads, section search, circular key lookup, section
// building, the one-section rewrite, and its agreement with the profile functions.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/field_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "platform/heap.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/store_fixture.h"

namespace {

std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}

// Looks `key` up and answers its value (or "<default>").
std::u16string Get(const char* body, const char16_t* key, DWORD* cursor) {
    WCHAR value[64];
    IniTextGetString(key, u"<default>", value, 64, body, cursor);
    return value;
}

}  // namespace

TEST(IniText, KeysAreFoundAroundTheCursor) {
    const char text[] = "[S]\r\nA=1\r\nB=2\r\nkey=5\r\n key=6\r\nkey =7\r\nempty=\r\nblanks=  in side  \r\n[T]\r\nC=3";
    const char* body = FindIniTextSection(u"s", text);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body, text + 5);
    DWORD cursor = 0;
    // B then A from cursor 0: both found, the cursor ends on the line after A=1.
    EXPECT_EQ(Get(body, u"B", &cursor), u"2");
    EXPECT_EQ(cursor, 10u);
    EXPECT_EQ(Get(body, u"A", &cursor), u"1");
    EXPECT_EQ(cursor, 5u);
    // Keys compare without regard to case; a blank before '=' or in the first column
    // is another key.
    EXPECT_EQ(Get(body, u"KEY", &cursor), u"5");
    EXPECT_EQ(Get(body, u"key", &cursor), u"5");  // round again: " key=6" and "key =7" are no "key"
    // An empty value is found with the count 0; blanks around a value are kept.
    WCHAR value[64];
    EXPECT_EQ(IniTextGetString(u"empty", u"x", value, 64, body, &cursor), 0u);
    EXPECT_EQ(Text(value), u"");
    EXPECT_EQ(Get(body, u"blanks", &cursor), u"  in side  ");
    // The next section's keys are not this section's; a missing key leaves the
    // cursor at 0 once it ran into the section's end.
    EXPECT_EQ(Get(body, u"C", &cursor), u"<default>");
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(Get(FindIniTextSection(u"T", text), u"c", &cursor), u"3");
    // A value is cut at the capacity and the cursor still moves to the next line.
    cursor = 0;
    EXPECT_EQ(IniTextGetString(u"blanks", u"", value, 5, body, &cursor), 4u);
    EXPECT_EQ(Text(value), u"  in");
    EXPECT_EQ(Get(body, u"empty", &cursor), u"");
    // No body: every lookup gives its default.
    cursor = 9;
    EXPECT_EQ(IniTextGetString(u"A", u"dflt", value, 3, nullptr, &cursor), 2u);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(FindIniTextSection(u"U", text), nullptr);
}

// A lookup goes from the cursor to the section's end and round from its start;
// only "\n" ends a line, so a key after a lone "\r" or an empty line is still found
// where it stands; a key found ahead of or behind the cursor moves it past its line.
TEST(IniText, ALookupGoesRoundTheSectionFromTheCursor) {
    struct Case {
        const char* text;
        const char16_t* key;
        DWORD cursor;
        const char16_t* value;
        DWORD cursorAfter;
    };
    const Case cases[] = {
        {"[S]\nA=1\rB=2\nC=3", u"B", 0, u"<default>", 0},    // "B=2" follows a lone "\r" in one line
        {"[S]\nA=1\rB=2\nC=3", u"C", 0, u"3", 11},           // the last line, without "\n"
        {"[S]\nA=1\n\nC=3\n[T]\nD=4", u"A", 5, u"1", 4},   // round: behind the cursor
        {"[S]\nA=1\n\nC=3\n[T]\nD=4", u"D", 5, u"<default>", 5},  // the next section is not read
        {"[S]\nA=1\n\nC=3\n", u"E", 4, u"<default>", 4},    // missing: once round, the cursor stays
        {"[S]\nA=1\n[T]", u"E", 4, u"<default>", 0},         // from the section's end: back to 0
        {"[S]\n\n\n", u"A", 0, u"<default>", 0},
    };
    for (const Case& c : cases) {
        const char* body = FindIniTextSection(u"S", c.text);
        ASSERT_NE(body, nullptr) << c.text;
        DWORD cursor = c.cursor;
        EXPECT_EQ(Get(body, c.key, &cursor), c.value) << c.text;
        EXPECT_EQ(cursor, c.cursorAfter) << c.text;
    }
}

// Under a key hold every lookup answers as the round does, the cursor included:
// keys present and missing, in any letter case, duplicates, keys holding '=', and
// cursors at a line's start, inside a line, at the section's end and past it.
TEST(IniText, AKeyHoldAnswersAsTheRoundDoes) {
    const char text[] = "[S]\r\nqdmA=1\r\nQDMB=2\r\nqdmA=3\r\nx=y=z\r\nnoequals\r\n=empty\r\nqdmC=4\r\n[T]\r\nqdmD=5";
    const char* body = FindIniTextSection(u"S", text);
    ASSERT_NE(body, nullptr);
    const char16_t* keys[] = {u"qdmA", u"qdmb", u"qdmC", u"qdmD", u"qdm", u"x", u"x=y", u"noequals", u"missing"};
    const DWORD length = static_cast<DWORD>(std::strlen(body));
    for (DWORD start = 0; start <= length; ++start) {
        for (const char16_t* key : keys) {
            DWORD plain = start;
            const std::u16string expected = Get(body, key, &plain);
            DWORD held = start;
            std::u16string got;
            {
                IniTextKeyHold hold(body);
                got = Get(body, key, &held);
            }
            EXPECT_EQ(got, expected) << "cursor " << start;
            EXPECT_EQ(held, plain) << "cursor " << start;
        }
    }
}

TEST(IniText, IntegersReadBackWhole) {
    const char text[] = "[S]\nmin=-2147483648\nmax=2147483647\nword=abc\nlead=12ab\nnone=\n";
    const char* body = FindIniTextSection(u"S", text);
    DWORD cursor = 0;
    EXPECT_EQ(IniTextGetInt(u"min", 1, body, &cursor), -2147483647 - 1);
    EXPECT_EQ(IniTextGetInt(u"max", 1, body, &cursor), 2147483647);
    EXPECT_EQ(IniTextGetInt(u"word", 1, body, &cursor), 0);
    EXPECT_EQ(IniTextGetInt(u"lead", 1, body, &cursor), 12);
    EXPECT_EQ(IniTextGetInt(u"none", 1, body, &cursor), 1);
    EXPECT_EQ(IniTextGetInt(u"missing", 65535, body, &cursor), 65535);
}

TEST(IniText, LineHelpersStepOverLineEnds) {
    const char text[] = "ab\ncd";
    DWORD count = 0;
    EXPECT_EQ(NextTextLine(text, &count), text + 3);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(NextTextLine(text + 3, &count), text + 6);  // past the terminating zero
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(SkipToNextLine(text), text + 3);
    EXPECT_EQ(SkipToNextLine(text + 3), text + 5);
    // Spans stay inside the given length, also for a last line without "\n".
    const char old[] = "[T]\r\nx=1\r\n[s]\r\ny=2";
    DWORD span = 0;
    EXPECT_EQ(FindSectionSpan("S", old, sizeof(old) - 1, &span), old + 10);
    EXPECT_EQ(span, 8u);
    EXPECT_EQ(FindSectionSpan("S", old, 12, &span), nullptr);  // header cut off
}

TEST_F(StoreTest, RewritingASectionPutsItFirstAndKeepsTheRest) {
    const char16_t* file = u"C:\\Data\\presets.qst";
    PutFile(file, "[T]\r\nx=1\r\n[s]\r\ny=2\r\n[U]\r\nz=3\r\n[S]\r\ny=4\r\n");
    DWORD length = 0;
    std::string s = IniSectionText(u"S", {{u"y", u"9"}}, &length);
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(WriteIniTextSection(ctx, file, u"S", s.data(), length), 1);
    // The header in other letter case is replaced; a second section of that name stays.
    EXPECT_EQ(FileText(file), "[S]\r\ny=9\r\n[T]\r\nx=1\r\n[U]\r\nz=3\r\n[S]\r\ny=4\r\n");
    // A section the file lacks goes in front of the whole old content.
    std::string v = IniSectionText(u"V", {{u"w", u"0"}}, &length);
    EXPECT_EQ(WriteIniTextSection(ctx, file, u"V", v.data(), length), 1);
    EXPECT_EQ(FileText(file), "[V]\r\nw=0\r\n[S]\r\ny=9\r\n[T]\r\nx=1\r\n[U]\r\nz=3\r\n[S]\r\ny=4\r\n");
    // A missing file is created with the section alone.
    EXPECT_EQ(WriteIniTextSection(ctx, u"C:\\Data\\new.qst", u"V", v.data(), length), 1);
    EXPECT_EQ(FileText(u"C:\\Data\\new.qst"), "[V]\r\nw=0\r\n");
    ReleaseSettingsContext(ctx);
}

// A header with blanks before it or around its name heads a section for the engine's
// reader as for the profile functions and the rewrite: the reader finds what a user
// typed there, the section before it ends there, and the rewrite replaces that
// section and no other.
TEST_F(StoreTest, AnIndentedHeaderIsOneSectionToTheReaderAndTheRewrite) {
    const char16_t* file = u"C:\\Data\\user.ini";
    const std::string old = "[T]\r\nx=1\r\n  [ S ]\r\ntyped=yes\r\n\t[U]\r\nz=3\r\n";
    PutFile(file, old);
    DWORD span = 0;
    const char* header = FindSectionSpan("S", old.c_str(), DWORD(old.size()), &span);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(std::string(header, span), "  [ S ]\r\ntyped=yes\r\n");
    ASSERT_NE(FindSectionSpan("T", old.c_str(), DWORD(old.size()), &span), nullptr);
    EXPECT_EQ(span, 10u) << "the section before ends at the indented header";
    DWORD cursor = 0;
    EXPECT_EQ(Get(FindIniTextSection(u"S", old.c_str()), u"typed", &cursor), u"yes");
    cursor = 0;
    EXPECT_EQ(Get(FindIniTextSection(u"T", old.c_str()), u"typed", &cursor), u"<default>");
    WCHAR value[16];
    GetPrivateProfileStringW(u"S", u"typed", u"", value, 16, file);
    EXPECT_EQ(Text(value), u"yes");

    DWORD length = 0;
    std::string s = IniSectionText(u"S", {{u"typed", u"yes"}, {u"y", u"9"}}, &length);
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(WriteIniTextSection(ctx, file, u"S", s.data(), length), 1);
    EXPECT_EQ(FileText(file), "[S]\r\ntyped=yes\r\ny=9\r\n[T]\r\nx=1\r\n\t[U]\r\nz=3\r\n");
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, AFailedRewriteLeavesTheFileWhole) {
    const char16_t* file = u"C:\\Data\\presets.qst";
    const std::string old = "[Other printer]\r\nk=1\r\n[S]\r\ny=2\r\n";
    PutFile(file, old);
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    DWORD length = 0;
    std::string s = IniSectionText(u"S", {{u"y", u"9"}}, &length);
    // The replacement cannot be written (the disk is full): nothing changes.
    SetLastFileStatus(ctx, 0);
    QvexFailFileWritesAfter(3);
    EXPECT_EQ(WriteIniTextSection(ctx, file, u"S", s.data(), length), 0);
    QvexFailFileWritesAfter(-1);
    EXPECT_EQ(FileText(file), old);
    EXPECT_NE(GetLastFileStatus(ctx), 0);
    EXPECT_EQ(FolderEntries(u"C:\\Data"), std::vector<std::string>{"presets.qst"});
    // A read-only file is refused the same way.
    ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteIniTextSection(ctx, file, u"S", s.data(), length), 0);
    EXPECT_EQ(GetLastFileStatus(ctx), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(FileText(file), old);
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, TheEngineAndTheProfileFunctionsReadEachOthersFiles) {
    // A folder and file name outside the ANSI code page: the engine opens by UTF-16.
    const std::u16string file = u"C:\\Daten\u0141\\\u0416urnal.qst";
    MakeFolder(u"C:\\Daten\u0141");
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    DWORD length = 0;
    std::string s = IniSectionText(u"Main", {{u"plain", u"a b"}, {u"padded", u"  x  "}, {u"empty", u""}}, &length);
    ASSERT_EQ(WriteIniTextSection(ctx, file.c_str(), u"Main", s.data(), length), 1);
    WCHAR value[32];
    // The profile functions trim the blanks the engine kept; inner blanks survive.
    EXPECT_EQ(GetPrivateProfileStringW(u"MAIN", u"plain", u"", value, 32, file.c_str()), 3u);
    EXPECT_EQ(Text(value), u"a b");
    GetPrivateProfileStringW(u"Main", u"padded", u"", value, 32, file.c_str());
    EXPECT_EQ(Text(value), u"x");
    EXPECT_EQ(GetPrivateProfileStringW(u"Main", u"empty", u"d", value, 32, file.c_str()), 0u);

    // The other way: the profile functions write "key=value", which the engine finds,
    // but a hand-made "key = value" line is invisible to the engine.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"added", u"p q", file.c_str()));
    char* text = LoadIniText(file.c_str());
    ASSERT_NE(text, nullptr);
    const char* body = FindIniTextSection(u"main", text);
    DWORD cursor = 0;
    EXPECT_EQ(Get(body, u"added", &cursor), u"p q");
    EXPECT_EQ(Get(body, u"padded", &cursor), u"  x  ");
    FreeIniText(text);
    PutFile(file, "[Main]\r\nspaced = v\r\n");
    text = LoadIniText(file.c_str());
    ASSERT_NE(text, nullptr);
    cursor = 0;  // a cursor belongs to the body it was moved in
    EXPECT_EQ(Get(FindIniTextSection(u"Main", text), u"spaced", &cursor), u"<default>");
    FreeIniText(text);
    GetPrivateProfileStringW(u"Main", u"spaced", u"", value, 32, file.c_str());
    EXPECT_EQ(Text(value), u"v");
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, LoadingAMissingFileCreatesItEmpty) {
    MakeFolder(u"C:\\Data");
    char* text = LoadIniText(u"C:\\Data\\none.qst");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);
    FreeIniText(text);
    EXPECT_EQ(FileText(u"C:\\Data\\none.qst"), "");
    EXPECT_EQ(LoadIniText(u"none.qst"), nullptr);                  // not a drive path
    EXPECT_EQ(LoadIniText(u"C:\\Missing\\none.qst"), nullptr);     // no folder
}

TEST_F(StoreTest, AHeldFileIsReadOnceUntilTheHoldEnds) {
    MakeFolder(u"C:\\Data");
    const std::u16string held = u"C:\\Data\\user.ini", other = u"C:\\Data\\other.ini";
    PutFile(held, "[us]\r\nStampCount=1\r\n");
    PutFile(other, "[x]\r\na=1\r\n");
    auto load = [](const std::u16string& path) {
        char* text = LoadIniText(path.c_str());
        std::string copy = text != nullptr ? text : "<null>";
        FreeIniText(text);
        return copy;
    };
    {
        IniTextHold hold(held.c_str());
        PutFile(held, "[us]\r\nStampCount=2\r\n");
        PutFile(other, "[x]\r\na=2\r\n");
        EXPECT_EQ(load(u"c:\\data\\USER.INI"), "[us]\r\nStampCount=1\r\n");
        EXPECT_EQ(load(other), "[x]\r\na=2\r\n") << "only the held path";
        {
            IniTextHold inner(other.c_str());
            PutFile(other, "[x]\r\na=3\r\n");
            EXPECT_EQ(load(other), "[x]\r\na=3\r\n") << "an inner hold holds nothing";
        }
        EXPECT_EQ(load(held), "[us]\r\nStampCount=1\r\n") << "the outer hold outlives the inner one";
    }
    EXPECT_EQ(load(held), "[us]\r\nStampCount=2\r\n");
}

// Memory running out while the held text's section index or a key hold's table is
// made leaves every lookup answering as without them.
TEST_F(StoreTest, LookupsAnswerAlikeWhenMemoryRunsOutForTheirIndexes) {
    MakeFolder(u"C:\\Data");
    const std::u16string path = u"C:\\Data\\user.ini";
    PutFile(path, "[S]\r\nqdmA=1\r\nqdmB=2\r\n[T]\r\nqdmC=3\r\n");
    int failedRuns = 0;
    for (unsigned n = 1;; ++n) {
        ASSERT_LT(n, 100u);
        WCHAR b[16] = {}, missing[16] = {};
        const char* body = nullptr;
        bool fired = false;
        // A thread of its own: the index and the key table are the thread's, and
        // another thread's earlier ones would keep the room they took.
        std::thread([&] {
            const IniTextHold hold(path.c_str());
            const char* held = GetHeldIniText(path.c_str());
            if (held == nullptr) return;
            DWORD cursor = 0;
            QvexCountOperatorNew(true);
            QvexFailNthAllocation(n);
            body = FindIniTextSection(u"S", held);
            {
                const IniTextKeyHold keys(body);
                IniTextGetString(u"qdmB", u"-", b, 16, body, &cursor);
                IniTextGetString(u"qdmC", u"-", missing, 16, body, &cursor);
            }
            fired = QvexPendingAllocationFailure() == 0;
            QvexFailNthAllocation(0);
            QvexCountOperatorNew(false);
        }).join();
        ASSERT_NE(body, nullptr) << n;
        EXPECT_EQ(Text(b), u"2") << n;
        EXPECT_EQ(Text(missing), u"-") << n;
        if (!fired) break;
        ++failedRuns;
    }
    EXPECT_GE(failedRuns, 2);
}

TEST_F(StoreTest, SectionsOfTheHeldTextAreFoundAsInAnyText) {
    MakeFolder(u"C:\\Data");
    const std::u16string path = u"C:\\Data\\user.ini";
    // Duplicates, letter case, a '[' that heads no section, a header that is the
    // last line without a line end, and names that begin alike.
    const std::string file =
        "a=1\r\n[Stamp1us]\r\nk=1\r\n[stamp10us]\r\nk=10\r\n [Stamp2us]\r\n[Stamp2us\r\n"
        "[STAMP1US]\r\nk=dup\r\n[Stamp2us]x\r\nk=2\r\n[Stamp3us]";
    PutFile(path, file);
    const char16_t* names[] = {u"Stamp1us", u"stamp10US", u"Stamp2us", u"Stamp3us", u"Stamp1", u"Stamp4us", u""};
    IniTextHold hold(path.c_str());
    const char* held = GetHeldIniText(path.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(GetHeldIniText(u"C:\\Data\\other.ini"), nullptr);
    ASSERT_EQ(std::string(held), file);
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(names); ++i) {
            const char* plain = FindIniTextSection(names[i], file.c_str());
            const char* found = FindIniTextSection(names[i], held);
            ASSERT_EQ(found == nullptr, plain == nullptr) << "name " << i;
            if (plain != nullptr) {
                EXPECT_EQ(found - held, plain - file.c_str()) << "name " << i;
            }
        }
    }
    PutFile(path, "[Stamp1us]\r\nk=new\r\n");
    EXPECT_EQ(FindIniTextSection(u"Stamp2us", held) - held, FindIniTextSection(u"Stamp2us", file.c_str()) - file.c_str())
        << "the held text stays as it was read";
}

TEST_F(StoreTest, TheSectionBufferGrowsForTheLargestSection) {
    // Every setting of the catalogue as one line: the largest section a settings
    // file writes, well past the first 32,768 bytes.
    IniTextBuffer buffer;
    ASSERT_EQ(AllocIniTextBuffer(&buffer), 1);
    DWORD cursor = 0;
    ASSERT_EQ(IniTextBeginSection(&cursor, u"VORNA Lineo 520 QVEX", &buffer), 1);
    std::u16string longText(255, u'w');
    for (int i = 0; i < 2084; ++i) {
        std::string digits = std::to_string(i);
        std::u16string key = u"qdmSetting" + std::u16string(digits.begin(), digits.end());
        ASSERT_EQ(IniTextPutString(&cursor, key.c_str(), i % 100 == 0 ? longText.c_str() : u"-2147483648", &buffer), 1);
    }
    EXPECT_GT(cursor, kIniSectionInitialSize);
    EXPECT_LT(cursor, buffer.size);
    EXPECT_EQ(buffer.text[cursor], 0);
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    MakeFolder(u"C:\\Data");
    ASSERT_EQ(WriteIniTextSection(ctx, u"C:\\Data\\big.qst", u"VORNA Lineo 520 QVEX", buffer.text, cursor), 1);
    FreeIniTextBuffer(&buffer);
    char* text = LoadIniText(u"C:\\Data\\big.qst");
    ASSERT_NE(text, nullptr);
    DWORD read = 0;
    const char* body = FindIniTextSection(u"VORNA Lineo 520 QVEX", text);
    EXPECT_EQ(IniTextGetInt(u"qdmSetting2083", 0, body, &read), -2147483647 - 1);
    WCHAR value[300];
    EXPECT_EQ(IniTextGetString(u"qdmSetting2000", u"", value, 300, body, &read), 255u);
    FreeIniText(text);
    ReleaseSettingsContext(ctx);
}
