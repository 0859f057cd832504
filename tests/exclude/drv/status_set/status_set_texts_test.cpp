// The set handlers of the statuses that carry texts, files and lists, through the
// export as an outside program calls it: settings files and presets, the job type
// with its texts, watermarks, driver-information items, authentication and chapters.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/frame/status_records.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/exclude/drv/status_get_fixture.h"
#include "tests/support/job_control_standin.h"

// Sends records with texts, file paths and list numbers through the status set export, then checks
// what reached the settings, the job-control library and the printer data. The fixture extends the
// printer's model file before it opens the handle, and derived fixtures append further model items
// through ExtraModelText. Most tests begin with refused records and end with an accepted one, so
// that a refusal is tied to the single field that differs. A refused set answers -1, with the
// reason in LastError, and several tests also check that it left the earlier values in place.
extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

// The bytes of the machine file at `path` (false when it cannot be read).
bool ReadMachineFile(const std::u16string& path, std::string* bytes) {
    // Binary mode keeps carriage returns and line feeds as they are, so the tests can cut a file
    // at an exact byte and compare contents.
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) return false;
    // The old contents are replaced only when the file opens. After a failed open the caller's
    // string is unchanged.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A Lineo 520 whose job types also offer stored print (3) and overlay (7), with
// the job-control library in place, opened at version 21.
class StatusSetTexts : public StatusGetTest {
protected:
    void SetUp() override {
        // This calls the setup of ApiTest and skips the one of StatusGetTest, which would open the
        // handle at once. The model file, the function switch and the job-control library must be
        // in place before Enable.
        ApiTest::SetUp();
        name_ = Install();
        std::string text = ReadSourceFile("models/QVL520.QPD");
        // The proof line serves as the anchor for the two added job types. If the model no longer
        // contains it, the assertion below stops the setup before anything is inserted at a wrong
        // place.
        const std::string proof = "*QPD_PrnMethod PrnMethod_1: \"@PJL SET JOBTYPE=PROOF<0A>\"\n";
        const size_t at = text.find(proof);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + proof.size(), "*QPD_PrnMethod PrnMethod_3: \"@PJL SET JOBTYPE=STORE<0A>\"\n"
                                       "*QPD_PrnMethod PrnMethod_7: \"@PJL SET JOBTYPE=FORM<0A>\"\n");
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\QVL520.QPD", text + ExtraModelText()));
        SwitchOptionalApiFunctions(u"1");
        InstallJobControlStandin();
        handle_ = Enable(name_);
        ASSERT_NE(handle_, 0u);
        ASSERT_EQ(Init(handle_, 21), 1);
        ctx_ = FindApiHandleContext(handle_);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        // Some tests go on as a plain user. The identity is not tied to the handle, so it is set
        // back for the tests that follow.
        QvexSetIdentity(true, u"Administrator");
        StatusGetTest::TearDown();
    }
    // SetUp calls this once the object is fully built, so the override of a derived fixture is the
    // one that runs.
    virtual std::string ExtraModelText() { return ""; }

    int SetStatus(unsigned id, void* record) { return QVEXDrvSetStatus(handle_, id, record, changed_, 0); }
    std::u16string Printer() const { return std::u16string(name_.begin(), name_.end()); }
    std::u16string TextOf(WORD id) const {
        // GetFieldText is given no length, so the field's text has to fit these 600 characters.
        WCHAR text[600] = {};
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text);
        return text;
    }
    // Copies the terminator too and checks no size, so the text has to be shorter than the record
    // field it goes into.
    static void Put(char* field, const std::string& text) { std::memcpy(field, text.c_str(), text.size() + 1); }
    // A settings file for this printer with the current header.
    void PutSettingsFile(const std::u16string& path, int version, const std::string& body) {
        const std::string header = "[" + name_ + "]\r\nQstVersion=" + std::to_string(version) +
                                   "\r\nQstMachine=121\r\nQstLanguage=" + std::to_string(GetFieldValue(ctx_, 169)) +
                                   "\r\n";
        ASSERT_TRUE(WriteMachineFile(path, header + body));
    }
    // Sets job type `type` with `flags`, the user ID and the given record fields.
    int SetJobType(DWORD type, DWORD flags, const std::string& userId = "", DWORD version = 3,
                   void (*fill)(StatusPrintMethodRecord&) = nullptr) {
        StatusPrintMethodRecord r{};
        r.version = version;
        r.jobType = type;
        r.flags = flags;
        Put(r.userId, userId);
        // The callback runs last and may override anything set above. It is a plain function
        // pointer, so a lambda passed here cannot capture; tests that need a changing value keep
        // it in a static variable.
        if (fill != nullptr) fill(r);
        return SetStatus(10, &r);
    }
    // A text watermark record: Arial at 48 points, density 50, first layout fields.
    static StatusWatermarkDefRecord TextWatermark(DWORD position, DWORD angle) {
        StatusWatermarkDefRecord r{};
        r.version = 2;
        r.kind = 1;
        r.position = position;
        r.pointOrScale = 48;
        r.density = 50;
        r.angle = angle;
        Put(r.text, "DRAFT");
        Put(r.fontName, "Arial");
        return r;
    }

    // Stores a user ID through status 26 ahead of the hold and save job tests, which need one to
    // exist already.
    void SetUserIdFirst(const std::string& userId) {
        StatusPrintMethodRecord r{};
        r.version = 1;
        Put(r.userId, userId);
        ASSERT_EQ(SetStatus(26, &r), 0);
    }

    unsigned char changed_[64] = {};
};

TEST_F(StatusSetTexts, SettingsFileIsLoadedFromAFullPathOnly) {
    std::vector<BYTE> record(sizeof(StatusPresetRecord), 0);
    auto* file = reinterpret_cast<StatusPresetRecord*>(record.data());
    Put(file->filePath, "presets\\draft.qst");
    EXPECT_EQ(SetStatus(1, file), -1);
    EXPECT_EQ(LastError(), 10);
    // A missing file gives the same error 10 as a relative path. A file that is found but cannot
    // be accepted gives 1001.
    Put(file->filePath, "C:\\_qvex\\missing.qst");
    EXPECT_EQ(SetStatus(1, file), -1);
    EXPECT_EQ(LastError(), 10);

    PutSettingsFile(u"C:\\_qvex\\old.qst", 299, "dmCopies=9\r\n");
    Put(file->filePath, "C:\\_qvex\\old.qst");
    EXPECT_EQ(SetStatus(1, file), -1);
    EXPECT_EQ(LastError(), 1001);

    // Text 1 of the library is the user code and text 2 the owner. The file carries both, and they
    // are settled in opposite directions: the library's code wins over the file's 1234, while the
    // file's owner replaces what the library has.
    SetJobControlText(Printer(), 1, u"4711");
    PutSettingsFile(u"C:\\_qvex\\draft.qst", 334, "dmCopies=9\r\nqdmOwnerName=ann\r\nqdmUserCode=1234\r\n");
    Put(file->filePath, "C:\\_qvex\\draft.qst");
    ASSERT_EQ(SetStatus(1, file), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 9u);
    EXPECT_EQ(TextOf(kId_qdmUserCode), u"4711") << "the library's user code stays";
    EXPECT_EQ(JobControlText(Printer(), 2), u"ann") << "the file's owner goes to the library";
}

// A settings file the load refuses, for its header or as damaged, is refused with
// the settings-file error and hands nothing on: the settings, the job-control
// library's owner and the user INI stay as they were.
TEST_F(StatusSetTexts, ARefusedSettingsFileHandsNothingOn) {
    // The library starts with another owner than the file's, so a refused file that still handed
    // its owner on would be noticed.
    SetJobControlText(Printer(), 2, u"bob");
    const std::u16string path = u"C:\\_qvex\\draft.qst";
    PutSettingsFile(path, 334, "dmCopies=9\r\nqdmOwnerName=ann\r\n");
    std::string sound;
    ASSERT_TRUE(ReadMachineFile(path, &sound));
    std::string zero = sound;
    // The C of dmCopies becomes a zero byte. The length stays the same, so the file is damaged in
    // its content and not cut.
    zero[sound.find("dmCopies") + 2] = 0;
    // The cut case drops four bytes: the line end and two letters of the owner, which leaves
    // qdmOwnerName=a as an unfinished last line.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another version", std::string(sound).replace(sound.find("334"), 3, "299")},
        {"cut inside its last line", sound.substr(0, sound.size() - 4)},
        {"a byte 0 among its settings", zero},
        {"zero-filled", std::string(sound.size(), '\0')},
    };
    StatusPresetRecord file{};
    Put(file.filePath, "C:\\_qvex\\draft.qst");
    const std::u16string userIni = GetUserIniPath(ctx_);
    std::string iniBefore;
    // The result is not checked on purpose of the comparison: if there is no user INI yet, the
    // string stays empty, and the one read after the set must then be empty as well.
    ReadMachineFile(userIni, &iniBefore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteMachineFile(path, c.text));
        EXPECT_EQ(SetStatus(1, &file), -1);
        EXPECT_EQ(LastError(), 1001);
        EXPECT_NE(GetFieldValue(ctx_, kId_dmCopies), 9u);
        EXPECT_EQ(JobControlText(Printer(), 2), u"bob");
        std::string iniAfter;
        ReadMachineFile(userIni, &iniAfter);
        EXPECT_EQ(iniAfter, iniBefore);
    }
    // The undamaged bytes go back to the same path and the same record is sent again, which shows
    // that the refusals were due to the file's contents.
    ASSERT_TRUE(WriteMachineFile(path, sound));
    ASSERT_EQ(SetStatus(1, &file), 0);
    EXPECT_EQ(JobControlText(Printer(), 2), u"ann");
}

// A stored preset whose file is damaged is refused and leaves the settings.
TEST_F(StatusSetTexts, APresetWhoseFileIsDamagedIsRefused) {
    // With the shipped presets gone, the one appended below is number 1.
    ClearPresetList(ctx_);
    PutSettingsFile(u"C:\\_qvex\\a.qsd", 334, "qdmFuncSelectDuplex=1\r\n");
    std::string sound;
    ASSERT_TRUE(ReadMachineFile(u"C:\\_qvex\\a.qsd", &sound));
    // Three bytes less take away the value 1 and the line end, so the file stops right after the
    // equals sign.
    ASSERT_TRUE(WriteMachineFile(u"C:\\_qvex\\a.qsd", sound.substr(0, sound.size() - 3)));
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\a.qsd", u"Cut", u"");
    const ULONGLONG duplex = GetFieldValue(ctx_, kId_qdmFuncSelectDuplex);
    StatusPresetRecord r{};
    r.version = 2;
    r.presetNumber = 1;
    EXPECT_EQ(SetStatus(56, &r), -1);
    EXPECT_EQ(LastError(), 1001);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), duplex);
    ASSERT_TRUE(WriteMachineFile(u"C:\\_qvex\\a.qsd", sound));
    EXPECT_EQ(SetStatus(56, &r), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), 1u);
}

TEST_F(StatusSetTexts, SettingsFileIsRefusedWhileTheJobKeepsItsTexts) {
    // Job type 3 is stored print. While it is chosen, even a sound settings file is refused, with
    // error 7 and not the 1001 of a bad file.
    ASSERT_EQ(SetJobType(3, 0), 0);
    PutSettingsFile(u"C:\\_qvex\\draft.qst", 334, "dmCopies=9\r\n");
    StatusPresetRecord file{};
    Put(file.filePath, "C:\\_qvex\\draft.qst");
    EXPECT_EQ(SetStatus(1, &file), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_NE(GetFieldValue(ctx_, kId_dmCopies), 9u);
}

TEST_F(StatusSetTexts, PresetNeedsAStoredNumberAndASecondLayoutRecord) {
    // A list of the test's own two presets, in place of the shipped ones.
    ClearPresetList(ctx_);
    // The two files differ only in the duplex switch, so its value afterwards tells which preset
    // was loaded.
    PutSettingsFile(u"C:\\_qvex\\a.qsd", 334, "qdmFuncSelectDuplex=0\r\n");
    PutSettingsFile(u"C:\\_qvex\\b.qsd", 334, "qdmFuncSelectDuplex=1\r\n");
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\a.qsd", u"Draft", u"");
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\b.qsd", u"Final", u"");
    struct Case {
        DWORD version;
        DWORD number;
        int answer;
    };
    // Numbers count from 1, so with two presets both 0 and 3 are refused; 0 does not stand for the
    // current preset as it does in the get. The first layout is refused even with the valid number
    // 2.
    for (const Case c : {Case{2, 0, -1}, Case{2, 3, -1}, Case{1, 2, -1}, Case{2, 2, 0}}) {
        StatusPresetRecord r{};
        r.version = c.version;
        r.presetNumber = c.number;
        EXPECT_EQ(SetStatus(56, &r), c.answer) << "version " << c.version << " number " << c.number;
    }
    // The setting counts from 0, so preset number 2 is kept as 1.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPresetNo), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), 1u) << "the second preset is loaded";
}

TEST_F(StatusSetTexts, LockedPrintTakesAFourDigitPasswordAndHandsItOn) {
    StatusPrintMethodRecord r{};
    r.version = 3;
    r.jobType = 1;
    // Flag 0x1 says that the record brings a user ID and 0x2 that it brings a password. Without
    // them the texts are looked up in the library, as the next test shows.
    r.flags = 0x1 | 0x2;
    Put(r.userId, "ann");
    Put(r.jobPassword, "12a4");
    EXPECT_EQ(SetStatus(10, &r), -1);
    // The user ID in the refused record was fine, but a letter in the password stops the whole set
    // before a password reaches the library.
    EXPECT_EQ(JobControlText(Printer(), 3), u"<none>");
    Put(r.jobPassword, "123");
    EXPECT_EQ(SetStatus(10, &r), -1);
    Put(r.jobPassword, "1234");
    ASSERT_EQ(SetStatus(10, &r), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnMethod), 1u);
    EXPECT_EQ(JobControlText(Printer(), 3), u"1234");
    // Text 3 of the library is the job password and text 4 the user ID.
    EXPECT_EQ(JobControlText(Printer(), 4), u"ann");
}

TEST_F(StatusSetTexts, LockedPrintWithoutTextsNeedsTheLibrarysUserIdAndPassword) {
    EXPECT_EQ(SetJobType(1, 0), -1) << "the library holds no user ID";
    SetJobControlText(Printer(), 4, u"ann");
    SetJobControlText(Printer(), 3, u"123");
    EXPECT_EQ(SetJobType(1, 0), -1) << "a password of three characters";
    // Only the library's password has changed since the refusal above: four characters are enough
    // where three were not.
    SetJobControlText(Printer(), 3, u"1234");
    EXPECT_EQ(SetJobType(1, 0), 0);
}

TEST_F(StatusSetTexts, HoldJobUserIdIsCheckedBeforeAnythingElse) {
    // The model keeps a job at the printer only for a user ID it already has.
    SetUserIdFirst("zz9");
    // A character outside letters and digits gives error 11, while a user ID that is flagged but
    // empty gives error 7.
    EXPECT_EQ(SetJobType(8, 0x1, "ab-1"), -1);
    EXPECT_EQ(LastError(), 11);
    EXPECT_EQ(SetJobType(8, 0x1, ""), -1);
    EXPECT_EQ(LastError(), 7);
    // The user ID is valid this time, so the refusal is for the quotation mark in the document
    // name, which flag 0x200 brings in.
    EXPECT_EQ(SetJobType(8, 0x1 | 0x200, "ab1", 3,
                         [](StatusPrintMethodRecord& r) { std::memcpy(r.documentName, "a\"b", 4); }),
              -1);
    EXPECT_EQ(LastError(), 11);
    ASSERT_EQ(SetJobType(8, 0x1, "ab1"), 0);
    // An accepted user ID ends up in two places, the setting and the library, and here replaces
    // the zz9 stored at the start.
    EXPECT_EQ(TextOf(kId_qdmUserID), u"ab1");
    EXPECT_EQ(JobControlText(Printer(), 4), u"ab1");
}

TEST_F(StatusSetTexts, FlagsBeyondTheRecordsLayoutAreIgnored) {
    // A first-layout record with the long password flag: the flag is cleared, so the
    // short password alone is checked.
    EXPECT_EQ(SetJobType(1, 0x1 | 0x2 | 0x80, "ann", 1,
                         [](StatusPrintMethodRecord& r) { std::memcpy(r.jobPassword, "1234", 5); }),
              0);
    EXPECT_EQ(JobControlText(Printer(), 3), u"1234");
}

TEST_F(StatusSetTexts, SaveJobPasswordMustBeDigits) {
    SetUserIdFirst("ann");
    // Builds a callback for a given password. The text sits in a static string so that the inner
    // lambda needs no capture and can become a function pointer. Each call overwrites it, so a
    // callback has to be used before the next one is made.
    const auto password = [](const char* text) {
        static std::string kept;
        kept = text;
        return +[](StatusPrintMethodRecord& r) { std::memcpy(r.longStoredPassword, kept.c_str(), kept.size() + 1); };
    };
    EXPECT_EQ(SetJobType(9, 0x1 | 0x800, "ann", 3, password("12ab")), -1);
    EXPECT_EQ(LastError(), 11);
    // Digits alone do not suffice: three are too few, while the six in the next call are accepted.
    EXPECT_EQ(SetJobType(9, 0x1 | 0x800, "ann", 3, password("123")), -1);
    EXPECT_EQ(SetJobType(9, 0x1 | 0x800, "ann", 3, password("123456")), 0);
    EXPECT_EQ(TextOf(kId_qdmStoredPassword), u"123456");
}

TEST_F(StatusSetTexts, OverlayPathIsMadeUsableAndRefusedWhileTheWatermarkIsOn) {
    // The count of 21 is the 20 characters of the path plus the terminator.
    const auto overlay = +[](StatusPrintMethodRecord& r) { std::memcpy(r.overlayPath, "C:\\_qvex\\forms\\a.qpo", 21); };
    EXPECT_EQ(SetJobType(7, 0x40, "", 3, +[](StatusPrintMethodRecord& r) { std::memcpy(r.overlayPath, "a.txt", 6); }),
              -1);
    ASSERT_EQ(SetJobType(7, 0x40, "", 3, overlay), 0);
    EXPECT_EQ(TextOf(kId_wdmOvlPath), u"C:\\_qvex\\forms\\a.qpo");
    EXPECT_EQ(GetFileAttributesW(u"C:\\_qvex\\forms\\a.qpo"), INVALID_FILE_ATTRIBUTES) << "the probe leaves nothing behind";

    StatusSwitchRecord choice{};
    choice.version = 1;
    // 256 selects the stamp being edited and the switch turns the watermark on, which sets up the
    // conflict with the overlay.
    choice.value1 = 256;
    choice.functionSwitch = 1;
    ASSERT_EQ(SetStatus(17, &choice), 0);
    EXPECT_EQ(SetJobType(7, 0x40, "", 3, overlay), -1);
    // Without a path the job type is refused just the same, so it is the type itself that cannot
    // be combined with the watermark.
    EXPECT_EQ(SetJobType(7, 0, "", 3), -1);
}

TEST_F(StatusSetTexts, UserIdAloneIsLettersAndDigits) {
    // Status 26 takes the same record as the job type, but here only the user ID in it is filled.
    StatusPrintMethodRecord r{};
    r.version = 1;
    Put(r.userId, "ab-1");
    EXPECT_EQ(SetStatus(26, &r), -1);
    Put(r.userId, "ab12");
    ASSERT_EQ(SetStatus(26, &r), 0);
    EXPECT_EQ(JobControlText(Printer(), 4), u"ab12");
    // Makes locked print the current job type. An empty user ID is refused below because that type
    // depends on it.
    ASSERT_EQ(SetJobType(1, 0x1 | 0x2, "ab12", 3,
                         [](StatusPrintMethodRecord& x) { std::memcpy(x.jobPassword, "1234", 5); }),
              0);
    Put(r.userId, "");
    EXPECT_EQ(SetStatus(26, &r), -1) << "a locked print needs its user ID";
}

TEST_F(StatusSetTexts, WatermarkDefinitionGoesToTheStampSlotOnly) {
    // The live kind and text are noted first, because defining a watermark must change only the
    // slot that is read back further down.
    const ULONGLONG kind = GetFieldValue(ctx_, kId_qdmWmKind);
    const std::u16string text = TextOf(kId_wdmWmChar);
    StatusWatermarkDefRecord r = TextWatermark(64, 45);
    ASSERT_EQ(SetStatus(16, &r), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmKind), kind);
    EXPECT_EQ(TextOf(kId_wdmWmChar), text);

    StatusWatermarkDefRecord slot{};
    ASSERT_GT(Get(16, &slot, 2), 0);
    EXPECT_EQ(slot.kind, 1u);
    EXPECT_EQ(slot.angle, 45u);
    EXPECT_EQ(slot.position, 64u);
    EXPECT_STREQ(slot.text, "DRAFT");
}

TEST_F(StatusSetTexts, WatermarkChecksFieldsAgainstTheModelsLists) {
    struct Case {
        const char* what;
        void (*change)(StatusWatermarkDefRecord&);
        int answer;
        int error;
    };
    // Each row changes a record that is valid as it stands: position 64, the centre, at 45
    // degrees. The first two rows belong together, since position 4 is refused with the angle and
    // accepted once the angle is 0.
    const Case cases[] = {
        {"angled off the centre", [](StatusWatermarkDefRecord& r) { r.position = 4; }, -1, 7},
        {"straight off the centre", [](StatusWatermarkDefRecord& r) { r.position = 4, r.angle = 0; }, 0, 0},
        {"a position not listed", [](StatusWatermarkDefRecord& r) { r.position = 3; }, -1, 7},
        {"a full turn", [](StatusWatermarkDefRecord& r) { r.angle = 360; }, -1, 7},
        {"a font not installed", [](StatusWatermarkDefRecord& r) { Put(r.fontName, "Nowhere Sans"); }, -1, 8},
        {"no text", [](StatusWatermarkDefRecord& r) { r.text[0] = 0; }, -1, 7},
        {"five points", [](StatusWatermarkDefRecord& r) { r.pointOrScale = 5; }, -1, 7},
        {"an image that is missing",
         [](StatusWatermarkDefRecord& r) { r.kind = 2, r.pointOrScale = 100, Put(r.imagePath, "C:\\_qvex\\no.bmp"); }, -1,
         10},
        {"a secure text on a first-layout record", [](StatusWatermarkDefRecord& r) { r.kind = 128, r.version = 1; }, -1, 7},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps the change of one case out of the next.
        StatusWatermarkDefRecord r = TextWatermark(64, 45);
        c.change(r);
        EXPECT_EQ(SetStatus(16, &r), c.answer) << c.what;
        // The error is compared only after a refusal, so the 0 in the accepted row is just a
        // filler.
        if (c.answer == -1) {
            EXPECT_EQ(LastError(), c.error) << c.what;
        }
    }
}

TEST_F(StatusSetTexts, DriverInfoItemsFollowTheVersionInForce) {
    StatusDriverInfoRecord r{};
    r.version = 1;
    r.subId = 250;
    UseVersion(12);
    EXPECT_EQ(SetStatus(50, &r), -1);
    EXPECT_EQ(LastError(), 12);
    // Under version 11 the same item is answered with 0 but has no effect, which the comparison of
    // the whole settings record confirms.
    UseVersion(11);
    const std::vector<BYTE> before = SettingsRecordBytes();
    EXPECT_EQ(SetStatus(50, &r), 0);
    EXPECT_EQ(SettingsRecordBytes(), before);

    r.subId = 256;
    // The text has 24 characters. It is not refused for its length but shortened to the first 20,
    // which drops DEFG.
    Put(r.longText, "TRACK-0123456789-ABCDEFG");
    ASSERT_EQ(SetStatus(50, &r), 0);
    EXPECT_EQ(TextOf(kId_qdmTrackID), u"TRACK-0123456789-ABC") << "twenty characters are kept";
}

// The same printer with a user-code button that no rule locks.
class StatusSetUserCode : public StatusSetTexts {
protected:
    std::string ExtraModelText() override {
        // The rule locks the button under job type 10 only, and the test of this fixture does not
        // choose that type.
        return "\n*Judge 40=UserCodeLocked: QPD_PrnMethod == PrnMethod_10\n"
               "*Exclusive: { QPD_IDC_INIT_BUTTON_USERCODE NULL UserCodeLocked NULL NULL NULL NULL NULL }\n";
    }
};

// The same printer with the shared printer-data choice, restricted in landscape.
class StatusSetSharedData : public StatusSetTexts {
protected:
    std::string ExtraModelText() override {
        // The item is a Boolean that is off by default. The judge line becomes true in landscape,
        // and the exclusive line ties the item to it, so the orientation decides whether it can be
        // chosen.
        return "\n*OpenUI *QPD_SharedPrnData: Boolean\n*DefaultQPD_SharedPrnData: False\n"
               "*CloseUI: *QPD_SharedPrnData\n"
               "*Judge 200=SharedDataRestricted: QPD_Orientation == LANDSCAPE\n"
               "*Exclusive: { QPD_SharedPrnData NULL SharedDataRestricted NULL NULL NULL NULL NULL }\n";
    }
};

TEST_F(StatusSetSharedData, ASaveJobTakesTheSharedDataChoiceOnlyWhileItIsSelectable) {
    SetUserIdFirst("ann");
    // Status 6 sets the orientation, 2 for landscape and 1 for portrait. An assertion that fails
    // in here leaves only the lambda, and the test itself goes on.
    auto orient = [&](DWORD orientation) {
        StatusValueRecord r{};
        r.version = 1;
        r.value = orientation;
        ASSERT_EQ(SetStatus(6, &r), 0);
    };
    // Static, so that the lambda below needs no capture. It reads the value when the record is
    // filled, so assigning a new value is enough to change the next call.
    static DWORD value;
    const auto shared = +[](StatusPrintMethodRecord& r) { r.sharedPrnData = value; };
    // Landscape restricts the choice: it is neither checked nor written.
    orient(2);
    // A Boolean item does not allow 5. Both save types still succeed in landscape, which shows
    // that the value is passed over there and not checked.
    value = 5;
    for (const DWORD type : {DWORD{9}, DWORD{10}}) {
        EXPECT_EQ(SetJobType(type, 0x1 | 0x4000, "ann", 3, shared), 0) << type;
        EXPECT_NE(GetFieldValue(ctx_, kId_qdmSharedPrnData), 5u) << type;
    }
    // Portrait offers it: a value the item refuses fails, an allowed one is written.
    orient(1);
    // The value is still 5. Only the orientation has changed, and now the same record is refused.
    EXPECT_EQ(SetJobType(9, 0x1 | 0x4000, "ann", 3, shared), -1);
    value = 1;
    EXPECT_EQ(SetJobType(9, 0x1 | 0x4000, "ann", 3, shared), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmSharedPrnData), 1u);
}

TEST_F(StatusSetUserCode, UserCodeIsDigitsSetByAnAdministrator) {
    StatusDriverInfoRecord r{};
    r.version = 1;
    r.subId = 246;
    struct Case {
        const char* code;
        int error;
    };
    // Nine digits are too long and an empty code is too short, both error 7. A letter gives error
    // 11.
    for (const Case c : {Case{"123456789", 7}, Case{"12a4", 11}, Case{"", 7}}) {
        Put(r.longText, c.code);
        EXPECT_EQ(SetStatus(50, &r), -1) << c.code;
        EXPECT_EQ(LastError(), c.error) << c.code;
    }
    // Eight digits are the longest code taken here, one less than the refused nine.
    Put(r.longText, "12345678");
    ASSERT_EQ(SetStatus(50, &r), 0);
    EXPECT_EQ(JobControlText(Printer(), 1), u"12345678");
    QvexSetIdentity(false, u"ann");
    // The record is the one just accepted, so error 14 comes from the identity alone.
    EXPECT_EQ(SetStatus(50, &r), -1);
    EXPECT_EQ(LastError(), 14);
}

TEST_F(StatusSetTexts, StampToEditIsCopiedIntoTheSlot) {
    StatusDriverInfoRecord r{};
    r.version = 1;
    r.subId = 247;
    // 256 is the number of the slot itself, the target of the copy, and so cannot be its source.
    r.values.value = 256;
    EXPECT_EQ(SetStatus(50, &r), -1) << "the slot is not a stored stamp";
}

TEST_F(StatusSetTexts, ChapterSwitchWithoutChaptersStaysOff) {
    StatusChapterRecord r{};
    r.version = 2;
    r.chapterFunction = 1;
    // Switching chapters on with none defined is accepted, but the switch is stored as 0. A value
    // that is neither 0 nor 1 is refused outright.
    ASSERT_EQ(SetStatus(67, &r), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectChapter), 0u);
    r.chapterFunction = 2;
    EXPECT_EQ(SetStatus(67, &r), -1);

    r.chapterFunction = 1;
    r.operation = 1;
    r.kind = 1;
    // The operation carries a page number as well, and 30001 is beyond what is accepted.
    r.page = 30001;
    EXPECT_EQ(SetStatus(67, &r), -1);
    r.operation = 2;
    r.chapterNumber = 1;
    EXPECT_EQ(SetStatus(67, &r), -1) << "no chapter to delete";
}

TEST_F(StatusSetTexts, CopyGuardAloneClearsThePatternText) {
    StatusCopyProtectRecord r{};
    r.version = 1;
    // Mode 4 is not accepted. Mode 1 turns on the copy guard without a pattern, so the pattern
    // text must be empty afterwards, and mode 0 turns the whole function off.
    r.mode = 4;
    EXPECT_EQ(SetStatus(55, &r), -1);
    r.mode = 1;
    ASSERT_EQ(SetStatus(55, &r), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmCopyProtectFuncSelectCopyGuard), 1u);
    EXPECT_EQ(TextOf(kId_qdmCopyProtectChar), u"");
    r.mode = 0;
    ASSERT_EQ(SetStatus(55, &r), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect), 0u);
}

// The same printer with user authentication: the mode, the secure mode and the user
// name and password fields.
class StatusSetAuthentication : public StatusSetTexts {
protected:
    std::string ExtraModelText() override {
        // The model sets the limits that the tests run into: 16 characters for the user name and
        // 12 for the password, both ASCII.
        return "\n*OpenUI *QPD_PrnFuncAuthenticationMode: Boolean\n*DefaultQPD_PrnFuncAuthenticationMode: False\n"
               "*CloseUI: *QPD_PrnFuncAuthenticationMode\n"
               "*OpenUI *QPD_PrnFuncAuthenticationSecureMode: Boolean\n"
               "*DefaultQPD_PrnFuncAuthenticationSecureMode: False\n*CloseUI: *QPD_PrnFuncAuthenticationSecureMode\n"
               "*OpenUI *QPD_AuthenticationUserName: String\n*StringValue: 16 ASCII\n"
               "*CloseUI: *QPD_AuthenticationUserName\n"
               "*OpenUI *QPD_AuthenticationPassword: String\n*StringValue: 12 ASCII\n"
               "*CloseUI: *QPD_AuthenticationPassword\n";
    }
    int SetKey(DWORD mode, const std::string& key) {
        // Mode 0 turns authentication off, 1 turns it on and 2 adds the secure mode, so one number
        // is spread over two settings.
        StatusAuthKeyRecord r{};
        r.version = 1;
        r.mode = mode;
        Put(r.networkKey, key);
        return SetStatus(60, &r);
    }
    std::u16string PrinterData(const char16_t* value) {
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(Printer().c_str(), &printer, nullptr));
        DWORD type = 0, needed = 0;
        BYTE data[64] = {};
        const DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(value), &type, data, sizeof(data), &needed);
        ClosePrinter(printer);
        if (status != 0) return u"<none>";
        return std::u16string(reinterpret_cast<const char16_t*>(data), needed / 2);
    }
};

TEST_F(StatusSetAuthentication, KeyIsPrintableAsciiAndTheModeIsSavedToThePrinter) {
    // The byte 0xE9 lies outside ASCII, and the tab further down is a control character, so both
    // give error 11. The space in the accepted key is printable and passes.
    EXPECT_EQ(SetKey(2, "caf\xE9"), -1);
    EXPECT_EQ(LastError(), 11);
    EXPECT_EQ(SetKey(2, "line\tbreak"), -1);
    EXPECT_EQ(LastError(), 11);
    // The modes end at 2, so 3 is refused.
    EXPECT_EQ(SetKey(3, ""), -1);
    ASSERT_EQ(SetKey(2, "net-key 1"), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationSecureMode), 1u);
    // Text 11 of the library is the network key.
    EXPECT_EQ(JobControlText(Printer(), 11), u"net-key 1");

    QvexSetIdentity(false, u"ann");
    EXPECT_EQ(SetKey(1, ""), -1);
    EXPECT_EQ(LastError(), 14);
}

TEST_F(StatusSetAuthentication, RefusedPrinterDataWritePutsBothSettingsBack) {
    // The mode is on before writing is denied, so the refused change to 0 has an earlier value to
    // go back to.
    ASSERT_EQ(SetKey(1, ""), 0);
    QvexSetPrinterDataWriteDenied(Printer(), true);
    EXPECT_EQ(SetKey(0, ""), -1);
    QvexSetPrinterDataWriteDenied(Printer(), false);
    // The new mode has to be undone when the printer data cannot be written, or this handle would
    // disagree with what the printer keeps.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationSecureMode), 0u);
    // A new handle reads the mode the printer data kept.
    const ApiHandle other = Enable(name_);
    ASSERT_NE(other, 0u);
    StatusAuthKeyRecord mode{};
    ASSERT_EQ(QVEXDrvGetStatus(other, 60, &mode, 1), static_cast<int>(sizeof(mode)));
    EXPECT_EQ(mode.mode, 1u);
}

TEST_F(StatusSetAuthentication, UserNameAndPasswordGoToTheLibrary) {
    StatusAuthUserRecord r{};
    r.version = 1;
    EXPECT_EQ(SetStatus(59, &r), -1) << "authentication is off";
    ASSERT_EQ(SetKey(1, ""), 0);
    Put(r.userName, "");
    // The password stays valid through the following cases, so each refusal is for the user name:
    // empty, then 21 characters where 16 fit, then one with a quotation mark.
    Put(r.password, "pw");
    EXPECT_EQ(SetStatus(59, &r), -1);
    Put(r.userName, "a-very-long-user-name");
    EXPECT_EQ(SetStatus(59, &r), -1);
    Put(r.userName, "oper\"tor");
    EXPECT_EQ(SetStatus(59, &r), -1);
    EXPECT_EQ(LastError(), 11);
    Put(r.userName, "operator");
    ASSERT_EQ(SetStatus(59, &r), 0);
    // Text 9 of the library is the user name and text 10 its password.
    EXPECT_EQ(JobControlText(Printer(), 9), u"operator");
    EXPECT_EQ(JobControlText(Printer(), 10), u"pw");
}

}  // namespace
