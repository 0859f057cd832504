// Administrator defaults and locks: function numbers from the administrator's INI
// files, locked values from printer data applied in their fixed order, the
// lock-default image and the custom media record.

#include <cstring>
#include <string>

#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/admin_functions.h"
#include "core/store/admin_locks.h"
#include "core/store/custom_media.h"
#include "core/store/registry_data.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "tests/support/module_recorder.h"
#include "tests/support/store_fixture.h"

namespace {

const std::u16string kDriverIni = std::u16string(kDriverDir) + u"RI6RO172.ini";
constexpr char kSection[] = "VORNA Lineo 520 QVEX";  // the printer's and the driver's section

void SetDword(HANDLE printer, const char16_t* name, DWORD value) {
    EXPECT_EQ(SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
              DWORD(ERROR_SUCCESS));
}

// Joins the sixteen consecutive fields into one string so that a single comparison covers them
// all. A space follows every number, the last one too, so expected strings must also end in a
// space.
std::string SpecialFields(SettingsContext* ctx) {
    std::string text;
    for (WORD id = kId_wdmSpecial1; id < kId_wdmSpecial1 + 16; ++id) text += std::to_string(GetFieldValue(ctx, id)) + " ";
    return text;
}

using AdminDefaults = WithOpenContext<StoreTest>;

TEST(LockedOptionTable, NamesEachLockOnce) {
    // Stops the test on a wrong count, because the loop below indexes eight rows without a bound
    // of its own.
    ASSERT_EQ(GetLockedOptionCount(), 8);
    const LockedOptionRow* rows = GetLockedOptionTable();
    EXPECT_EQ(rows[0].settingId, 13);
    EXPECT_EQ(rows[3].settingId, 0);  // the all-kinds N-up lock
    EXPECT_EQ(rows[6].settingId, 10442);
    for (int i = 0; i < 8; ++i) {
        // Lock bits and locked values run in step with the row index: row 3 pairs bit 10422 with
        // value 1239, and row 7 pairs 10426 with 1243. Reordering rows breaks this pairing.
        EXPECT_EQ(rows[i].lockBitId, 10419 + i);
        EXPECT_EQ(rows[i].lockedValueId, 1236 + i);
        EXPECT_EQ(rows[i].reserved, 0);
    }
}

// The lookup takes two steps: the driver INI gives the path of a second file, and SectionName
// under [Common] in that file gives a kind. The kind "user" selects the section called after the
// current user, while driver and printer select kSection.
TEST_F(AdminDefaults, UserInformationFunctionsComeFromTheSectionTheFileNames) {
    QvexSetIdentity(true, u"alice");
    PutFile(kDriverIni, std::string("[") + kSection + "]\r\nUserInfomationFile=%SYSTEMROOT%\\userinfo.ini\r\n");
    // Functions 1, 2 and 16 have values here but belong to switches that are off, so they must
    // come back as 0. Switch n governs function n + 1: switch 2 lets Function3=33 through.
    const std::string functions = "Function1=11\r\nFunction2=22\r\nFunction3=33\r\nFunction7=77\r\nFunction8=88\r\n"
                                  "Function10=100\r\nFunction12=120\r\nFunction15=150\r\nFunction16=160\r\n";
    // Only the functions of build switches 2, 6, 7, 9, 11 and 14 are read.
    const std::string read = "0 0 33 0 0 0 77 88 0 100 0 120 0 0 150 0 ";
    const std::string none = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    struct { const char* kind; const char* section; std::string fields; } cases[] = {
        {"user", "alice", read},     // any case
        {"Driver", kSection, read},
        {"PRINTER", kSection, read},
        {"Group", "Group", none},    // no such kind
        {"", "alice", none},         // no kind at all
    };
    for (auto& c : cases) {
        // Rewritten for each case at the place %SYSTEMROOT% expands to, with the numbers under the
        // one section that case should reach.
        PutFile(u"C:\\Windows\\userinfo.ini", std::string("[Common]\r\nSectionName=") + c.kind + "\r\n[" + c.section +
                                                  "]\r\n" + functions);
        // Fills the fields with 9 first, so a 0 afterwards shows that the load wrote the field
        // rather than skipped it.
        for (WORD id = kId_wdmSpecial1; id < kId_wdmSpecial1 + 16; ++id) SetFieldValue(ctx_, id, 9);
        LoadUserInformationFunctions(ctx_);
        EXPECT_EQ(SpecialFields(ctx_), c.fields) << c.kind;
    }
    // A bare file name is no path: every field is 0.
    PutFile(kDriverIni, std::string("[") + kSection + "]\r\nUserInfomationFile=userinfo.ini\r\n");
    LoadUserInformationFunctions(ctx_);
    EXPECT_EQ(SpecialFields(ctx_), none);
}

TEST_F(AdminDefaults, UserDriverSettingsSwitchReadsTheUsersValue) {
    EXPECT_EQ(ReadUserDriverSettingsSwitch(), 0u);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kUserSettingsRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The answer keeps three states apart: 2 for a stored 1, 1 for a stored 0, and 0 for any other
    // number. The last is also the answer when no value exists, as checked before the key is
    // created.
    struct { DWORD stored, answer; } cases[] = {{1, 2}, {0, 1}, {7, 0}};
    for (auto c : cases) {
        RegSetValueExW(key, kUserSettingsEnabledValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.stored), 4);
        EXPECT_EQ(ReadUserDriverSettingsSwitch(), c.answer) << c.stored;
    }
    RegCloseKey(key);
    // Build switch 1 is off: the field is left alone.
    SetFieldValue(ctx_, 1204, 5);
    ApplyUserDriverSettingsSwitch(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, 1204), 5u);
}

TEST_F(AdminDefaults, PrinterInfoFunctionsFollowTheSupportMask) {
    SetFieldValue(ctx_, 169, 1);  // the language section is "us"
    // The support mask sits in the language section and the function numbers in the printer's
    // section. Mask 5 is binary 101, so only functions 0 and 2 are supported.
    std::string ini = "[us]\r\nPrnInfoFuncSupport=5\r\n[" + std::string(kSection) + "]\r\n";
    for (int i = 0; i < 8; ++i) ini += "PrnInfoFunc" + std::to_string(i) + "=" + std::to_string(10 + i) + "\r\n";
    PutFile(kDriverIni, ini);
    LoadPrinterInfoFunctions(ctx_);
    // All eight numbers are in the file, 10 to 17, but those whose mask bit is clear load as 0,
    // and their support fields are 0 as well.
    const DWORD functions[8] = {10, 0, 12, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(GetFieldValue(ctx_, static_cast<WORD>(kId_wdmPrnInfoFunc0 + i)), functions[i]) << i;
        EXPECT_EQ(GetFieldValue(ctx_, static_cast<WORD>(kId_wdmPrnInfoFuncSupport0 + i)), functions[i] != 0 ? 1u : 0u) << i;
    }
}

TEST_F(AdminDefaults, LockDefaultImageRoundTripsThroughPrinterData) {
    BYTE* image = ctx_->working->lockDefaults;
    ASSERT_NE(image, nullptr);
    // With nothing stored yet the load reports 0.
    EXPECT_EQ(LoadLockDefaultData(printer_, ctx_), 0);
    // The cast keeps the low byte, so the pattern wraps: index 37 gives 259, stored as 3.
    for (UINT i = 0; i < GetSettingsBufferSize(); ++i) image[i] = static_cast<BYTE>(i * 7);
    EXPECT_EQ(SaveLockDefaultData(printer_, ctx_), 1);
    // Clears the image so that the bytes checked below can only come from the stored copy.
    std::memset(image, 0, GetSettingsBufferSize());
    EXPECT_EQ(LoadLockDefaultData(printer_, ctx_), 1);
    // The last byte shows that the whole buffer made the trip, not just its beginning.
    EXPECT_EQ(image[GetSettingsBufferSize() - 1], static_cast<BYTE>((GetSettingsBufferSize() - 1) * 7));
}

TEST_F(AdminDefaults, CustomMediaRecordRoundTrips) {
    // Field 1581 gives the number of slots the record holds; the reset copies it into 1582, the
    // count in use.
    SetFieldOptionValueById(ctx_, 1581, 3);
    ResetCustomMediaData(ctx_);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 1582), 3u);
    EXPECT_EQ(LoadCustomMediaData(printer_, ctx_), 0);  // nothing stored
    SetFieldValue(ctx_, 1583, 4);  // quota of slot 1
    BYTE name[257] = "Heavy 300";
    // Text fields travel as a pointer cast to an integer, which is why the checks cast the value
    // back before comparing.
    SetFieldValue(ctx_, 1599, reinterpret_cast<ULONGLONG>(name));
    SetFieldValue(ctx_, 1582, 5);  // more in use than the record holds
    EXPECT_EQ(SaveCustomMediaData(printer_, ctx_), 1);
    // Resetting between save and load empties the name, so what is read afterwards must come from
    // printer data.
    ResetCustomMediaData(ctx_);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetFieldValue(ctx_, 1599))), "");
    EXPECT_EQ(LoadCustomMediaData(printer_, ctx_), 1);
    // The count of 5 comes back as 3, limited to the capacity in field 1581.
    EXPECT_EQ(GetFieldValue(ctx_, 1582), 3u);
    EXPECT_EQ(GetFieldValue(ctx_, 1583), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetFieldValue(ctx_, 1599))), "Heavy 300");
}

class LockedValues : public WithOpenContext<ModuleTest> {
protected:
    void SetUp() override {
        WithOpenContext<ModuleTest>::SetUp();
        // Must follow the base SetUp, so that commands recorded during it do not enter the counts.
        gRecorder.calls.clear();
    }
    // Walks of command 312 (no row answers it, so each walk passes every row).
    int CaptureCommands() const { return gRecorder.Count(false, kCommandCaptureLockInfo) / kFeatureModuleCount; }
};

TEST_F(LockedValues, OnlyTheResolutionLockReadsNoPrinterData) {
    SetFieldValue(ctx_, kId_qdmLock000InfoBitResolution, 1);
    // This lock takes its value from field 10442 instead of printer data and puts it into field
    // 152, which goes from 1 to 4.
    SetFieldValue(ctx_, 10442, 4);
    SetFieldValue(ctx_, 152, 1);
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 1);  // no Lock*Data value exists
    EXPECT_EQ(GetFieldValue(ctx_, 152), 4u);
    EXPECT_EQ(CaptureCommands(), 1);
}

TEST_F(LockedValues, FirstMissingValueStopsTheLocksInOrder) {
    SetFieldValue(ctx_, kId_qdmLock000InfoBitTray, 1);
    SetFieldValue(ctx_, kId_qdmLock001InfoBitColor, 1);
    // Starting values that differ from the locked ones, 4 and 2, so each check can tell an applied
    // lock from a skipped one.
    SetFieldValue(ctx_, 13, 7);
    SetFieldValue(ctx_, 15, 1);
    SetDword(printer_, u"LockColorData", 2);
    // The tray comes first: without its value nothing is applied.
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 0);
    EXPECT_EQ(GetFieldValue(ctx_, 13), 7u);
    EXPECT_EQ(GetFieldValue(ctx_, 15), 1u);
    EXPECT_EQ(CaptureCommands(), 0);

    SetDword(printer_, u"LockTrayData", 4);
    DeletePrinterDataW(printer_, u"LockColorData");
    // A failure does not undo earlier locks: the tray keeps its new value although the call
    // returns 0. The lock information is captured only after a pass in which every lock succeeded.
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 0);
    EXPECT_EQ(GetFieldValue(ctx_, 13), 4u);  // applied before the colour failed
    EXPECT_EQ(GetFieldValue(ctx_, 15), 1u);
    EXPECT_EQ(CaptureCommands(), 0);

    SetDword(printer_, u"LockColorData", 2);
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, 15), 2u);  // dmColor, not qdmColor
    EXPECT_EQ(CaptureCommands(), 1);
}

TEST_F(LockedValues, HeaderFooterTextsAreCutToTheirFields) {
    SetFieldValue(ctx_, kId_qdmLock000InfoBitNupKind, 1);
    SetFieldValue(ctx_, kId_qdmLock001InfoBitHeaderFooter, 1);
    SetDword(printer_, u"LockNUPPOSTKindData", 3);
    SetDword(printer_, u"LockNUPTypeData", 0x104);
    const char16_t* numbers[] = {u"LockHFChoiceDateData", u"LockHFChoiceDatePosData", u"LockHFChoiceDateFormData",
                                 u"LockHFChoicePageData", u"LockHFChoicePageFormData", u"LockHFChoiceStrData",
                                 u"LockHFChoiceStrPosData", u"LockHFChoiceStrFormData", u"LockHFChoiceFontData",
                                 u"LockHFChoiceSizeData"};
    // Every number gets 1 first; the size is then overwritten with 12 so that its arrival in field
    // 116 can be recognised.
    for (const char16_t* name : numbers) SetDword(printer_, name, 1);
    SetDword(printer_, u"LockHFChoiceSizeData", 12);
    std::u16string text = u"Confidential - internal distribution only";  // 41 characters
    std::u16string stored = text;
    // The value is a fixed block of 130 UTF-16 units; resize fills the units after the text with
    // zeros, which end the string.
    stored.resize(130);  // 260 bytes
    EXPECT_EQ(SetPrinterDataW(printer_, u"LockHFChoiceStrStringData", REG_BINARY,
                              reinterpret_cast<const BYTE*>(stored.data()), 260),
              DWORD(ERROR_SUCCESS));
    // The font name is missing: the header and footer lock fails at its last text.
    const ULONGLONG points = GetFieldValue(ctx_, 116);
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 0);
    EXPECT_EQ(GetFieldValue(ctx_, 56), 1u);
    // The N-up lock precedes the header and footer lock, so its kind and type stay applied
    // although the pass fails later.
    EXPECT_EQ(GetFieldValue(ctx_, 91), 3u);
    EXPECT_EQ(GetFieldValue(ctx_, 92), 0x104u);
    EXPECT_EQ(GetFieldValue(ctx_, 67), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetFieldValue(ctx_, 114))),
              "Confidential - internal distribu");  // 32 bytes and the terminator
    EXPECT_EQ(GetFieldValue(ctx_, 116), points) << "the size after the failed font name is not applied";
    EXPECT_EQ(CaptureCommands(), 0);

    std::u16string font = u"Arial";
    font.resize(130);
    SetPrinterDataW(printer_, u"LockHFChoiceFontDataName", REG_BINARY, reinterpret_cast<const BYTE*>(font.data()),
                    260);
    // With the font name in place the pass starts again from the first lock, gets past the texts
    // and applies the size, and the capture walk then runs once.
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetFieldValue(ctx_, 115))), "Arial");
    EXPECT_EQ(GetFieldValue(ctx_, 116), 12u);
    EXPECT_EQ(CaptureCommands(), 1);
}

}  // namespace
