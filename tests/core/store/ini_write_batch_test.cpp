// The write batch of the INI files: the writes it keeps reach the file in one
// rewrite that leaves the same bytes as the writes one by one, a read of one
// section finds it as those writes leave it, and a rewrite that fails half-way
// leaves the file as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "platform/files.h"
#include "tests/support/store_fixture.h"

TEST_F(StoreTest, ABatchWritesOnceWhatTheWritesOneByOneWouldLeave) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    DWORD listLength = 0;
    const std::string list = IniSectionText(u"Stamp1", {{u"Text", u"Draft"}, {u"Size", u"12"}}, &listLength);
    // Keys set in other letter case, added behind blank lines, removed; sections
    // replaced by the engine and then edited, added and removed.
    const std::vector<std::function<void(const std::u16string&)>> writes = {
        [](const std::u16string& f) { WriteIniString(u"printer", u"COUNT", u"3", f.c_str()); },
        [](const std::u16string& f) { WriteIniString(u"Printer", u"Added", u"new value", f.c_str()); },
        [](const std::u16string& f) { WriteIniString(u"Printer", u"Old", nullptr, f.c_str()); },
        [&](const std::u16string& f) { WriteIniTextSection(ctx, f.c_str(), u"Stamp1", list.data(), DWORD(list.size())); },
        [](const std::u16string& f) { WriteIniInt(f.c_str(), u"Stamp1", 7, u"Angle"); },
        [](const std::u16string& f) { WriteIniString(u" New [1] ", u" Key ", u" spaced ", f.c_str()); },
        [](const std::u16string& f) { WriteIniString(u"Gone", nullptr, nullptr, f.c_str()); },
        [](const std::u16string& f) { WriteIniString(u"Printer", u"Count", u"4", f.c_str()); },
        [](const std::u16string& f) { WriteIniString(u"Missing", u"Nothing", nullptr, f.c_str()); },
        // A Latin-1 letter in another case names the section that is there.
        [](const std::u16string& f) { WriteIniString(u"\u00C8t\u00C9", u"K", u"v", f.c_str()); },
    };
    struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"comments, blanks, a second section of a name",
         "; kept\r\n[Printer]\r\ncount = 1\r\nOld=x\r\n; note\r\n\r\n\r\n[Gone]\r\na=1\r\n[Stamp1]\r\nText=old\r\n"
         "[printer]\r\nCount=2\r\n[\xe8t\xe9]\r\nk=1\r\n"},
        {"a last line without its line end", "[Printer]\nCount=1\n[Other]\nk=v"},
        {"no file at all", "<missing>"},
        {"UTF-16", Utf16File(u"[Printer]\r\nCount=1\r\nOld=\u0416\r\n[Gone]\r\n[\u00E8t\u00E9]\r\nk=1\r\n")},
    };
    int n = 0;
    for (auto& file : files) {
        SCOPED_TRACE(file.what);
        const std::u16string one = u"C:\\Data\\one" + Digits(n) + u".ini", batched = u"C:\\Data\\batch" + Digits(n) + u".ini";
        ++n;
        MakeFolder(u"C:\\Data");
        if (file.bytes != "<missing>") {
            PutFile(one, file.bytes);
            PutFile(batched, file.bytes);
        }
        for (auto& write : writes) write(one);
        {
            IniWriteBatch batch(ctx, batched.c_str());
            for (auto& write : writes) write(batched);
            EXPECT_EQ(FileText(batched), file.bytes);  // nothing written yet
            EXPECT_EQ(batch.Commit(), 1);
        }
        EXPECT_EQ(FileText(batched), FileText(one));
    }
    // A read through the core's functions sees what the batch holds.
    IniWriteBatch batch(ctx, u"C:\\Data\\batch0.ini");
    WriteIniString(u"Printer", u"Count", u"9", u"C:\\Data\\batch0.ini");
    EXPECT_EQ(ReadIniInt(u"Printer", u"Count", 0, u"C:\\Data\\batch0.ini"), 9);
    ReleaseSettingsContext(ctx);
}

// A read of one section writes the batch first only when a kept write could change
// that section; either way it finds the section as the writes one by one leave it.
TEST_F(StoreTest, AReadOfOneSectionFindsItAsTheWritesOneByOneLeaveIt) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    DWORD length = 0;
    const std::string stamp1 = IniSectionText(u"Stamp1", {{u"Text", u"Draft"}}, &length);
    const std::string forged = IniSectionText(u"Stamp1", {{u"Text", u"x\r\n[Stamp2]\r\nText=forged"}}, &length);
    const std::string accented = IniSectionText(u"St\u00e4mp", {{u"Text", u"Draft"}}, &length);
    using Write = std::function<void(const std::u16string&)>;
    const Write section1 = [&](const std::u16string& f) {
        WriteIniTextSection(ctx, f.c_str(), u"Stamp1", stamp1.data(), DWORD(stamp1.size()));
    };
    struct {
        const char* what;
        Write write;
        const char16_t* read;
        bool writesFirst;
    } cases[] = {
        {"another section's text", section1, u"Stamp2", false},
        {"another section's key", [](const std::u16string& f) { WriteIniString(u"Printer", u"Count", u"3", f.c_str()); },
         u"Stamp2", false},
        {"the section's text, in other letter case", section1, u"STAMP1", true},
        {"the section's key", [](const std::u16string& f) { WriteIniString(u"stamp2", u"Text", u"new", f.c_str()); },
         u"Stamp2", true},
        {"the section's removal", [](const std::u16string& f) { WriteIniString(u"Stamp2", nullptr, nullptr, f.c_str()); },
         u"Stamp2", true},
        {"a text whose value starts the section",
         [&](const std::u16string& f) { WriteIniTextSection(ctx, f.c_str(), u"Stamp1", forged.data(), DWORD(forged.size())); },
         u"Stamp2", true},
        {"a name past ASCII", [&](const std::u16string& f) {
             WriteIniTextSection(ctx, f.c_str(), u"St\u00e4mp", accented.data(), DWORD(accented.size()));
         }, u"Stamp2", true},
    };
    const std::string old = "[Printer]\r\nCount=1\r\n[Stamp2]\r\nText=old\r\n";
    MakeFolder(u"C:\\Data");
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string one = u"C:\\Data\\one" + Digits(n) + u".ini", batched = u"C:\\Data\\read" + Digits(n) + u".ini";
        ++n;
        PutFile(one, old);
        PutFile(batched, old);
        c.write(one);
        char* expected = LoadIniText(one.c_str());
        ASSERT_NE(expected, nullptr);
        const char* expectedBody = FindIniTextSection(c.read, expected);
        IniWriteBatch batch(ctx, batched.c_str());
        c.write(batched);
        char* text = LoadIniTextForSection(batched.c_str(), c.read);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(FileText(batched) != old, c.writesFirst);
        const char* body = FindIniTextSection(c.read, text);
        ASSERT_EQ(body == nullptr, expectedBody == nullptr);
        if (body != nullptr) {
            // The section's lines up to the next header.
            auto lines = [](const char* from) { return std::string(from, std::strcspn(from, "[")); };
            EXPECT_EQ(lines(body), lines(expectedBody));
        }
        EXPECT_EQ(IsIniSectionWithoutEntries(c.read, batched.c_str()), IsIniSectionWithoutEntries(c.read, one.c_str()));
        FreeIniText(text);
        FreeIniText(expected);
        EXPECT_EQ(batch.Commit(), 1);
        EXPECT_EQ(FileText(batched), FileText(one));
    }
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, ABatchThatFailsHalfWayLeavesTheFileAsItWas) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const std::u16string file = u"C:\\Data\\user.ini";
    const std::string old = "[Printer]\r\nCount=2\r\nPresetList0=a.qst\r\n[Stamp0]\r\nText=Keep me\r\n";
    PutFile(file, old);
    IniWriteBatch batch(ctx, file.c_str());
    for (int i = 0; i < 200; ++i) WriteIniString(u"Printer", (u"Key" + Digits(i)).c_str(), u"value", file.c_str());
    WriteIniString(u"Stamp0", nullptr, nullptr, file.c_str());
    QvexFailFileWritesAfter(static_cast<long long>(old.size()));
    EXPECT_EQ(batch.Commit(), 0);
    QvexFailFileWritesAfter(-1);
    EXPECT_EQ(FileText(file), old);
    EXPECT_EQ(FolderEntries(u"C:\\Data"), std::vector<std::string>{"user.ini"});  // no temporary file left
    ReleaseSettingsContext(ctx);
}
