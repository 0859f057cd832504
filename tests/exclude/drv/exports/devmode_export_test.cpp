// The settings record export: the modes an outside program asks for, their flags,
// the failures, the merge of a caller's record, and the judge snapshot of a status
// set taken under a version raised after Enable.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/api_state.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "exclude/drv/dispatch/judge_snapshot.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/exports/devmode_export.h"
#include "exclude/drv/exports/devmode_exports.h"
#include "exclude/drv/frame/api_handles.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

// Checks the two exports that hand out a settings record, one with flags alone and one that also
// takes a caller's record. The fixture installs, enables and initialises a handle at version 21,
// and tests plant values straight into that handle's context before calling an export. They then
// compare the return value, the last error, the output buffer and the context. Success returns the
// record size, failure returns -1. The last test leaves the exports aside and checks the status
// snapshot kept in the API state.
constexpr int kRecordSize = 1236;

class DevmodeExport : public ApiTest {
protected:
    // The order matters: the context is looked up by the handle, so Enable must have succeeded
    // first. Init then puts version 21 in force, and a test that needs another version calls Init
    // again.
    void SetUp() override {
        ApiTest::SetUp();
        name_ = Install();
        handle_ = Enable(name_);
        ASSERT_NE(handle_, 0u);
        ctx_ = FindApiHandleContext(handle_);
        ASSERT_EQ(Init(handle_, 21), 1);
    }
    ULONGLONG Get(WORD id) const { return GetFieldValue(ctx_, id); }
    void Put(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }

    std::string name_;
    ApiHandle handle_ = 0;
    // Found through the handle and not owned here. A test that disables the handle and enables
    // again has to look the context up anew.
    SettingsContext* ctx_ = nullptr;
};

TEST_F(DevmodeExport, CallsWithoutAModeOrRecordFailWithTheirCodes) {
    std::vector<BYTE> out(kRecordSize);
    EXPECT_EQ(QVEXDrvGetDevmode(0, 1, out.data()), -1);
    EXPECT_EQ(QVEXDrvGetDevmodeEx(0, 8, out.data(), out.data()), -1);
    // Each row names the export, its flags, whether a caller's record is passed and the error
    // expected. Flags without a mode give error 1, as do 8 on the plain export and 0x70, whose
    // bits only modify a mode. A proper merge request with no record gives error 5.
    struct {
        bool extended;
        int flags;
        bool record;
        int error;
    } cases[] = {
        {false, 0, false, 1}, {false, 8, true, 1}, {false, 0x70, false, 1},
        {true, 8 | 0x10, true, 1}, {true, 0, true, 1}, {true, 8, false, 5},
    };
    for (const auto& c : cases) {
        // The plain export has no parameter for a caller's record, so the record column counts
        // only in the extended rows.
        const int answer = c.extended ? QVEXDrvGetDevmodeEx(handle_, c.flags, out.data(), c.record ? out.data() : nullptr)
                                      : QVEXDrvGetDevmode(handle_, c.flags, out.data());
        EXPECT_EQ(answer, -1) << c.flags;
        EXPECT_EQ(QVEXDrvGetLastError(handle_), c.error) << c.flags;
    }
}

// A null output buffer asks for the size alone, yet the handle's settings must still change. The
// planted copies value, five above the original, has to be gone afterwards, while the planted UI
// mode mark has to survive the rebuild.
TEST_F(DevmodeExport, DefaultsAreRebuiltEvenWhenOnlyTheSizeIsAsked) {
    const ULONGLONG copies = Get(kId_dmCopies);
    Put(kId_dmCopies, copies + 5);
    Put(kId_qdmUseUserMacro, 1);
    Put(kId_qdmUserPrintMacro, 33);
    Put(kId_qdmUIModeChange, 1);
    // Flags 3: the defaults, which also drop the user macro: none in use, the list on
    // the description's first slot (32).
    EXPECT_EQ(QVEXDrvGetDevmode(handle_, 3, nullptr), kRecordSize);
    EXPECT_EQ(Get(kId_dmCopies), copies);
    EXPECT_EQ(Get(kId_qdmUseUserMacro), 0u);
    EXPECT_EQ(Get(kId_qdmUserPrintMacro), 32u);
    EXPECT_EQ(Get(kId_qdmUIModeChange), 1u);
    EXPECT_EQ(QVEXDrvGetLastError(handle_), 0);
}

TEST_F(DevmodeExport, EachModeHandsOutTheRecordItLeavesInTheHandle) {
    for (int flags : {1, 2, 4, 6, 4 | 0x10 | 0x20 | 0x40, 2 | 0x10}) {
        Put(kId_qdmUIModeChange, 1);
        // The 0xCC fill makes a byte the export failed to write show up in the comparison with the
        // context.
        std::vector<BYTE> out(kRecordSize, 0xCC);
        ASSERT_EQ(QVEXDrvGetDevmode(handle_, flags, out.data()), kRecordSize) << flags;
        EXPECT_EQ(std::memcmp(out.data(), ctx_->settings, kRecordSize), 0) << flags;
        // The public part of a DEVMODEW is 220 bytes long, so this signature opens the private
        // part that follows it.
        EXPECT_EQ(std::memcmp(out.data() + 220, "QVEX", 4), 0) << flags;
        EXPECT_EQ(Get(kId_qdmUIModeChange), 1u) << flags;
        // The extended export answers the same for the same modes.
        ASSERT_EQ(QVEXDrvGetDevmodeEx(handle_, flags, out.data(), nullptr), kRecordSize) << flags;
    }
}

// The planted 1 tells whether flag 0x20 did anything. Under version 9 it stays 1; under version 10
// the same call finds no support and clears it to 0. The first call leaves the 1 in place, so it
// isn't planted twice.
TEST_F(DevmodeExport, RefreshFlagsActOnlyFromTheirVersion) {
    // No print-notification library is installed: the refresh finds no support.
    ASSERT_EQ(Init(handle_, 9), 1);
    Put(kId_qdmSupportFunc2SelectJobComplete, 1);
    ASSERT_EQ(QVEXDrvGetDevmode(handle_, 4 | 0x20, nullptr), kRecordSize);
    EXPECT_EQ(Get(kId_qdmSupportFunc2SelectJobComplete), 1u);
    ASSERT_EQ(Init(handle_, 10), 1);
    ASSERT_EQ(QVEXDrvGetDevmode(handle_, 4 | 0x20, nullptr), kRecordSize);
    EXPECT_EQ(Get(kId_qdmSupportFunc2SelectJobComplete), 0u);
}

// Macro 160 belongs to the list entry with key 128, a distance of 32, the first slot seen in the
// defaults test. The first call runs with no user macro in use and must leave the file absent,
// which proves that the second call created it.
TEST_F(DevmodeExport, CurrentSettingsUnderTheInterfacesMacroAreKeptInItsQualityEntry) {
    WCHAR key[kUserListKeyLength];
    WriteIniString(GetPrinterListSection(ctx_), MakeQualityListKey(key, 128), u"C:\\_qvex\\api128.qst",
                   GetUserIniPath(ctx_));
    ASSERT_EQ(QVEXDrvGetDevmode(handle_, 4, nullptr), kRecordSize);
    EXPECT_EQ(GetFileAttributesW(u"C:\\_qvex\\api128.qst"), INVALID_FILE_ATTRIBUTES);
    Put(kId_qdmUseUserMacro, 1);
    Put(kId_qdmUserPrintMacro, 160);
    ASSERT_EQ(QVEXDrvGetDevmode(handle_, 4, nullptr), kRecordSize);
    EXPECT_NE(GetFileAttributesW(u"C:\\_qvex\\api128.qst"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DevmodeExport, AMergedUserSizeKeepsItsDimensionsAndFieldBits) {
    std::vector<BYTE> record(kRecordSize);
    ASSERT_EQ(QVEXDrvGetDevmode(handle_, 4, record.data()), kRecordSize);
    auto* caller = reinterpret_cast<DEVMODEW*>(record.data());
    caller->dmFields = (caller->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<DWORD>(DM_PAPERSIZE);
    // 256 is the user-defined paper size. With the paper size bit cleared, the two dimensions
    // alone describe the sheet: in tenths of a millimetre, 2100 by 2970 is 210 by 297 mm.
    caller->dmPaperSize = 256;
    caller->dmPaperWidth = 2100;
    caller->dmPaperLength = 2970;
    std::vector<BYTE> out(kRecordSize);
    ASSERT_EQ(QVEXDrvGetDevmodeEx(handle_, 8, out.data(), record.data()), kRecordSize);
    const auto* merged = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(merged->dmPaperWidth, 2100);
    EXPECT_EQ(merged->dmPaperLength, 2970);
    EXPECT_EQ(merged->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH));
    EXPECT_EQ(merged->dmFields & DM_PAPERSIZE, 0u);
}

TEST_F(DevmodeExport, AShortRecordsUserSizeIsNotReadPastItsPublicPart) {
    // dmSize stops before the paper fields: what lies there is not the caller's size.
    std::vector<BYTE> record(kRecordSize);
    ASSERT_EQ(QVEXDrvGetDevmode(handle_, 4, record.data()), kRecordSize);
    const SHORT width = reinterpret_cast<const DEVMODEW*>(record.data())->dmPaperWidth;
    auto* caller = reinterpret_cast<DEVMODEW*>(record.data());
    // 76 bytes end just after dmFields, which lies at 72. The length at 80 and the width at 82 are
    // therefore outside the caller's part, although the field bits claim them, and the handle's
    // own width must come back.
    caller->dmSize = 76;
    caller->dmDriverExtra = 0;
    caller->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    caller->dmPaperWidth = 1234;
    caller->dmPaperLength = 4321;
    std::vector<BYTE> out(kRecordSize);
    ASSERT_EQ(QVEXDrvGetDevmodeEx(handle_, 8, out.data(), record.data()), kRecordSize);
    EXPECT_NE(reinterpret_cast<const DEVMODEW*>(out.data())->dmPaperWidth, 1234);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmPaperWidth, width);
}

TEST_F(DevmodeExport, ARecordTooShortForItsFieldBitsIsRefusedAsMissing) {
    // Only the header up to dmSize is the caller's: dmFields would lie past it.
    for (const WORD size : {WORD{0}, WORD{75}}) {
        // The buffer ends at 72, exactly where dmFields would start, so reading that field would
        // run past the allocation. Size 75 is the largest that still cuts dmFields short.
        std::vector<BYTE> record(72, 0);
        // dmSize is a little-endian word at offset 68. Its high byte stays 0, which is enough for
        // the sizes tried here.
        record[68] = static_cast<BYTE>(size);
        std::vector<BYTE> out(kRecordSize, 0x5A);
        EXPECT_EQ(QVEXDrvGetDevmodeEx(handle_, 8, out.data(), record.data()), -1) << size;
        EXPECT_EQ(QVEXDrvGetLastError(handle_), 5) << size;
        EXPECT_EQ(out, std::vector<BYTE>(kRecordSize, 0x5A)) << size;
    }
}

TEST_F(DevmodeExport, TheJudgeSnapshotHoldsEveryStatusOfTheVersionRaisedAfterEnable) {
    // Enabled under an offer of 5; the offer then rises to the shipped 21 (the driver
    // INI as the install wrote it) and Init puts 21 in force.
    const std::string installed = InstalledDriverIni();
    ASSERT_EQ(DriverIniValue(u"QVEXAPI", u"QVEXAPIVer"), u"21");
    Disable(handle_);
    // The lower offer has to be in the INI before Enable runs, and the saved text goes back only
    // afterwards, so the handle starts under 5 and is raised to 21 later.
    SetDriverIniValue(u"QVEXAPI", u"QVEXAPIVer", u"5");
    handle_ = Enable(name_);
    ASSERT_NE(handle_, 0u);
    WriteDriverIni(installed);
    ASSERT_EQ(QVEXDrvCheckAPIVer(name_.c_str()), 21);
    ASSERT_EQ(Init(handle_, 21), 1);
    ctx_ = FindApiHandleContext(handle_);
    ApiState* state = GetApiState(ctx_);
    ASSERT_NE(state, nullptr);
    auto* entries = static_cast<StatusJudgeEntry*>(state->judgeSnapshot);
    // 7 can't pass for a flag of 0 or 1. An entry that the snapshot skips keeps its 7 and fails
    // the check below, which also names its index.
    for (int i = 0; i < kJudgeSnapshotEntries; ++i) entries[i] = {7, 7};
    PrepareStatusSnapshot(ctx_);
    // Every entry of the version in force is rewritten, the last status's included.
    for (int i = 0; i < kJudgeSnapshotEntries; ++i) {
        ASSERT_LE(entries[i].disabled, 1) << i;
        ASSERT_LE(entries[i].restricted, 1) << i;
    }
}

}  // namespace
