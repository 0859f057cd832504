// The INI text engine on a user INI kept in UTF-16LE, as Windows editors save it:
// stamps saved into it and read back from it, every other key left readable, and a
// file the engine cannot decode left as it is.

#include <string>

#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_text.h"
#include "core/store/user_lists.h"
#include "tests/support/persistence_fixture.h"

namespace {

class IniTextEncoding : public PersistenceTest {
protected:
    SettingsContext* ctx_ = nullptr;
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    std::u16string UserIni() const { return GetUserIniPath(ctx_); }
    // Writes section `section` holding `key`=`value` into `path` through the engine.
    int WriteSection(const std::u16string& path, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
        IniTextBuffer buffer;
        if (!AllocIniTextBuffer(&buffer)) return -1;
        DWORD cursor = 0;
        IniTextBeginSection(&cursor, section, &buffer);
        IniTextPutString(&cursor, key, value, &buffer);
        const int written = WriteIniTextSection(ctx_, path.c_str(), section, buffer.text, cursor);
        FreeIniTextBuffer(&buffer);
        return written;
    }
};

TEST_F(IniTextEncoding, AStampSavedIntoAUtf16UserIniKeepsEveryKeyReadable) {
    const std::u16string others = u"[VORNA Lineo 520 QVEX]\r\nPresetList0Name=Entw\u00fcrfe \u65e5\u672c\r\n";
    PutFile(UserIni(), Utf16File(others + u"[us]\r\nStampCount=1\r\n[Stamp0us]\r\nqdmWmKind=2\r\n"));
    SetFieldValue(ctx_, kId_qdmWmKind, 1);
    SaveStamp(ctx_, 1);

    const std::string file = FileText(UserIni());
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(file.size() % 2, 0u);
    EXPECT_EQ(file.find("\xFF\xFE", 2) % 2, 1u) << "a second byte-order mark inside the file";
    // The untouched section keeps its bytes, characters outside the ANSI page too.
    EXPECT_NE(file.find(Utf16File(others).substr(2)), std::string::npos);
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Entw\u00fcrfe \u65e5\u672c");
    EXPECT_EQ(Ini(ctx_, u"StampCount", u"us"), u"2");
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp0us"), u"2");
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp1us"), u"1");

    // The engine reads the stamps back from the same file.
    LoadStamp(ctx_, 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmKind), 2u);
    LoadStamp(ctx_, 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmKind), 1u);

    // Saving stamp 0 again replaces its section in place of a second copy.
    SetFieldValue(ctx_, kId_qdmWmKind, 3);
    SaveStamp(ctx_, 0);
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp0us"), u"3");
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp1us"), u"1");
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Entw\u00fcrfe \u65e5\u672c");
}

TEST_F(IniTextEncoding, AUtf16FileOfAnOddLengthIsNeitherReadNorShortened) {
    const std::u16string path = u"C:\\_qvex\\odd.ini";
    const std::string odd = Utf16File(u"[Stamp0us]\r\nqdmWmKind=2\r\n") + "\x41";
    PutFile(path, odd);
    EXPECT_EQ(LoadIniText(path.c_str()), nullptr);

    EXPECT_EQ(WriteSection(path, u"Stamp1us", u"qdmWmKind", u"1"), 0);
    EXPECT_EQ(GetLastFileStatus(ctx_), static_cast<LONG>(ERROR_INVALID_DATA));
    EXPECT_EQ(FileText(path), odd);
}

// The mark alone is an empty UTF-16 file: the section is written after it in UTF-16.
TEST_F(IniTextEncoding, AnEmptyUtf16FileGetsItsFirstSectionInUtf16) {
    const std::u16string path = u"C:\\_qvex\\empty.ini";
    PutFile(path, "\xFF\xFE");
    EXPECT_EQ(WriteSection(path, u"S", u"y", u"9"), 1);
    EXPECT_EQ(FileText(path), Utf16File(u"[S]\r\ny=9\r\n"));
    char* text = LoadIniText(path.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "[S]\r\ny=9\r\n");
    FreeIniText(text);
}

}  // namespace
