// Settings files on the dialog side: the user is told why a file does not fit, the
// job-control library follows every import, stamps take only marked members, the
// text copy is rewritten on every export and the device setup travels through the
// driver's default settings package.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/value_types.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/responder.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/intake/settings_file_import.h"

namespace {

inline constexpr char16_t kFile[] = u"C:\\_qvex\\import.qst";
inline constexpr char16_t kOtherFile[] = u"C:\\_qvex\\other.qst";

class DialogSettingsFiles : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        InstallJobControlStandin();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // A settings file holding `keys` after a header for this machine (or `machine`).
    void PutSettingsFile(const std::string& keys, int machine = 121) {
        // Version, machine and language form the header, with the language taken from the context
        // so that it fits. Passing another machine such as 999 leaves that as the one thing that
        // does not fit. `keys` follow in the same section and bring their own line ends.
        const std::string text = "[VORNA Lineo 520 QVEX]\r\nQstVersion=334\r\nQstMachine=" + std::to_string(machine) +
                                 "\r\nQstLanguage=" + std::to_string(GetFieldValue(ctx_, kId_qdmLanguageID)) +
                                 "\r\n" + keys;
        PutFile(kFile, text);
    }
    // Counts every box shown so far in the test, not just those of the last call.
    static size_t MessageBoxes() { return QvexModalRunsOf(QvexModalKind::MessageBox).size(); }
    std::u16string Text(WORD id) {
        WCHAR text[300] = {};
        GetFieldText(ctx_, Field(ctx_, id), text);
        return text;
    }
    static std::u16string Key(const char16_t* file, const char16_t* section, const char16_t* key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(section, key, u"<none>", text, 300, file);
        return text;
    }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(DialogSettingsFiles, FileOfAnotherMachineIsRefusedWithOneMessageUnlessSilenced) {
    SetFieldValue(ctx_, kId_qdmPrnMethod, 1);
    PutSettingsFile("qdmPrnMethod=4\r\n", 999);
    ImportSettingsFile(printer_, kFile, 0, ctx_);
    EXPECT_EQ(GetLastFileStatus(ctx_), kFileStatusHeaderRejected);
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnMethod), 1u) << "the file's section is not read";

    // The flag suppresses only the message; the status is the same as before. The count below is
    // still the 1 from the first import.
    ImportSettingsFile(printer_, kFile, kQstNotPlain, ctx_);
    EXPECT_EQ(GetLastFileStatus(ctx_), kFileStatusHeaderRejected);
    EXPECT_EQ(MessageBoxes(), 1u) << "no second message";
}

TEST_F(DialogSettingsFiles, LockedSettingThatDiffersIsRefusedWithItsMessageAndNothingRead) {
    SetFieldValue(ctx_, 10427, 1);
    SetFieldValue(ctx_, kId_qdmPrnMethod, 1);
    PutSettingsFile("qdmHFFontPoint=14\r\nqdmPrnMethod=4\r\n");
    // The file's font point 14 conflicts with the locked setting. The print method is not locked
    // and would change from 1 to 4, so its old value shows that the whole file was refused.
    EXPECT_EQ(ImportSettingsFile(printer_, kFile, 0, ctx_), 0);
    EXPECT_EQ(GetLastFileStatus(ctx_), kFileStatusLockMismatch);
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnMethod), 1u);
}

TEST_F(DialogSettingsFiles, ImportHandsThePersonalValuesToJobControlAndTakesItsUserCode) {
    SetJobControlText(kPrinterSection, 1, u"7777");
    PutSettingsFile("qdmOwnerName=ann\r\nqdmUserID=u42\r\nqdmDocumentName=report\r\n"
                    "wdmAuthenticationUserName=ann.smith\r\nqdmUserCode=1234\r\n");
    ImportSettingsFile(printer_, kFile, 0, ctx_);
    EXPECT_EQ(GetLastFileStatus(ctx_), 0);
    EXPECT_EQ(JobControlText(kPrinterSection, 2), u"ann");
    EXPECT_EQ(JobControlText(kPrinterSection, 4), u"u42");
    EXPECT_EQ(JobControlText(kPrinterSection, 5), u"report");
    EXPECT_EQ(JobControlText(kPrinterSection, 9), u"ann.smith");
    // The library's user code 7777 wins over the 1234 in the file, while the other values go from
    // the file to the library. One connection serves both directions and is closed afterwards.
    EXPECT_EQ(Text(kId_qdmUserCode), u"7777");
    EXPECT_EQ(JobControlStandin().opens, 1);
    EXPECT_TRUE(JobControlStandin().openConnections.empty());
}

TEST_F(DialogSettingsFiles, StampTransferTakesOnlyTheMembersTheCatalogueMarks) {
    // The watermark line settings are stamp members only once the core's loop has
    // marked them in this context.
    TransferSettingsFileItems(printer_, kFile, kQstStamp | kQstWrite, ctx_);
    EXPECT_EQ(Key(kFile, kPrinterSection, u"wdmWmLinePitch"), u"<none>");
    // Writes to another file, so the key that later appears in the first file can only come from
    // the second item transfer.
    TransferSettingsSection(printer_, kOtherFile, kQstStamp | kQstWrite, ctx_);
    EXPECT_NE(Key(kOtherFile, kPrinterSection, u"wdmWmLinePitch"), u"<none>");
    TransferSettingsFileItems(printer_, kFile, kQstStamp | kQstWrite, ctx_);
    EXPECT_NE(Key(kFile, kPrinterSection, u"wdmWmLinePitch"), u"<none>");
}

TEST_F(DialogSettingsFiles, TextCopyIsRewrittenOnEveryExport) {
    // An integer setting of the preset list.
    const FieldDescriptor* member = nullptr;
    for (int row = 0; row < ctx_->catalogue->count && member == nullptr; ++row) {
        const FieldDescriptor* field = &ctx_->catalogue->rows[row];
        // Takes the first setting with bit 2 or 3 of its flags set, a numeric type and at least
        // two bytes. It needs a name because the text copy is searched by that name.
        if ((field->flags & (0x3u << 2)) != 0 && IsNumericValueType(GetPackedType(field->packed)) &&
            GetPackedSize(field->packed) >= 2 && field->side != nullptr && field->side->name != nullptr)
            member = field;
    }
    ASSERT_NE(member, nullptr);
    WCHAR copy[MAX_PATH] = {};
    ASSERT_NE(MakeDataFolderPath(copy, MAX_PATH, u"ZQ00C172.txt", ctx_)[0], 0);
    for (ULONGLONG value : {3u, 5u}) {
        SetFieldValue(ctx_, static_cast<WORD>(member->id), value);
        EXPECT_EQ(ExportSettingsTextCopy(printer_, kFile, kQstWrite, ctx_), 1);
        // Both values are single digits, so u'0' + value is the whole text: "3", then "5". The
        // second round shows that the earlier copy was replaced.
        EXPECT_EQ(Key(copy, kReservedSectionName, member->side->name), std::u16string(1, u'0' + value));
    }
    EXPECT_EQ(std::u16string(GetPrinterSectionName(ctx_)), kPrinterSection) << "the section name comes back";
}

TEST_F(DialogSettingsFiles, DeviceSetupGoesIntoTheDefaultPackageAndReadsBack) {
    const std::u16string language = StoreSettingsLanguageCode(ctx_);
    // The driver's ini file names the default package under the language's section, and the save
    // below writes into the file named there.
    ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"DefaultQst", u"package.qst", GetDriverIniPath(ctx_)));
    SetFieldValue(ctx_, kId_qdmMemoryType, 1);
    EXPECT_EQ(SaveDeviceSetupToDefaultQst(ctx_), 1);
    const std::u16string package = std::u16string(kDriverDir) + u"package.qst";
    EXPECT_EQ(Key(package.c_str(), language.c_str(), u"qdmMemoryType"), u"1");
    EXPECT_NE(Key(package.c_str(), language.c_str(), u"QstVersion"), u"<none>");

    // Set back to 0 so that the 1 read afterwards must come from the package.
    SetFieldValue(ctx_, kId_qdmMemoryType, 0);
    EXPECT_EQ(ReadPackageDeviceItems(package.c_str(), kQstDeviceVariant, ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmMemoryType), 1u);
}

}  // namespace
