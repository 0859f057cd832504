// The driver interface's frame: an outside program learns the offered version, opens
// a handle, fixes the version in force, reads the last error and closes the handle;
// a failing Enable leaves nothing behind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/node_queries.h"
#include "core/settings/api_state.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/exports/quality_data.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tests/exclude/drv/api_fixture.h"
#include "tests/support/allocation_points.h"

namespace {

using ApiFrame = ApiTest;

std::string Narrow(const char16_t* text) {
    const std::u16string wide(text);
    return std::string(wide.begin(), wide.end());
}

int CountBits(const BYTE* bitmap) {
    int count = 0;
    for (DWORD id = 1; id <= 512; ++id) count += IsApiIdBitSet(bitmap, id) ? 1 : 0;
    return count;
}

TEST_F(ApiFrame, OfferedVersionComesFromTheDriverIni) {
    const std::string name = Install();
    // The shipped driver INI offers the version this driver implements; the version
    // in force stays the one at load until Init.
    EXPECT_EQ(QVEXDrvCheckAPIVer(name.c_str()), kApiHighestVersion);
    EXPECT_EQ(GetOfferedApiVersion(), kApiHighestVersion);
    EXPECT_EQ(GetCurrentApiVersion(), kApiVersionAtLoad);
    struct {
        const char* ini;
        int offered, current;
    } cases[] = {
        {"", 3, 3},                             // no key
        {"[QVEXAPI]\nQVEXAPIVer=30\n", 21, 3},  // held to 21; the version in force stays
        {"[QVEXAPI]\nQVEXAPIVer=2\n", 2, 2},    // an offer of 3 or less is put in force
        {"[QVEXAPI]\nQVEXAPIVer=-5\n", 3, 3},   // negative counts as missing
    };
    for (const auto& c : cases) {
        ResetApiGlobalState();
        WriteDriverIni(c.ini);
        EXPECT_EQ(QVEXDrvCheckAPIVer(name.c_str()), c.offered) << c.ini;
        EXPECT_EQ(GetOfferedApiVersion(), c.offered) << c.ini;
        EXPECT_EQ(GetCurrentApiVersion(), c.current) << c.ini;
    }
    // A null or empty name answers 0 and changes nothing.
    EXPECT_EQ(QVEXDrvCheckAPIVer(nullptr), 0);
    EXPECT_EQ(QVEXDrvCheckAPIVer(""), 0);
    EXPECT_EQ(GetOfferedApiVersion(), 3);
}

TEST_F(ApiFrame, InitPutsTheLowerOfOfferedAndRequestedInForceForEveryHandle) {
    const std::string name = Install();
    const ApiHandle handle = Enable(name);
    ASSERT_NE(handle, 0u);
    // Without Init the version in force is the one at load.
    EXPECT_EQ(GetCurrentApiVersion(), 3);
    EXPECT_EQ(GetStatusIdLimit(0), 35);
    EXPECT_EQ(GetCapsIdLimit(0), 56);

    EXPECT_EQ(Init(handle, 6), 1);
    EXPECT_EQ(GetStatusIdLimit(1), 264);
    EXPECT_EQ(GetCapsIdLimit(1), 275);
    EXPECT_EQ(GetCapsIdLimit(2), 3);  // the extended rows, at any version

    EXPECT_EQ(Init(handle, 40), 1);
    EXPECT_EQ(GetCurrentApiVersion(), 21);
    EXPECT_EQ(Init(handle, -4), 1);  // a negative request counts as 0
    EXPECT_EQ(GetCurrentApiVersion(), 0);
    EXPECT_EQ(GetStatusIdLimit(0), 0);

    // No record, or no handle: 0, and the version in force stays.
    EXPECT_EQ(Init(handle, 21), 1);
    EXPECT_EQ(QVEXDrvInit(handle, nullptr), 0);
    EXPECT_EQ(Init(0, 6), 0);
    EXPECT_EQ(GetCurrentApiVersion(), 21);
}

TEST_F(ApiFrame, LastErrorIsKeptFromVersionNineOnly) {
    const std::string name = Install();
    const ApiHandle handle = Enable(name);
    ASSERT_NE(handle, 0u);
    SettingsContext* ctx = FindApiHandleContext(handle);
    ASSERT_NE(ctx, nullptr);

    Init(handle, 8);
    EXPECT_EQ(SetApiLastError(ctx, kApiErrorGeneral), 0);  // a failed call below 9 stores nothing
    EXPECT_EQ(QVEXDrvGetLastError(handle), -1);
    Init(handle, 9);
    EXPECT_EQ(QVEXDrvGetLastError(handle), 0);  // Enable's code
    EXPECT_EQ(SetApiLastError(ctx, kApiErrorRuleRefused), 1);
    EXPECT_EQ(QVEXDrvGetLastError(handle), 7);
    EXPECT_EQ(QVEXDrvGetLastError(0), -1);
}

TEST_F(ApiFrame, AClosedOrInventedHandleAnswersAsHandleZero) {
    const std::string name = Install();
    const ApiHandle handle = Enable(name);
    ASSERT_NE(handle, 0u);
    Init(handle, 21);
    Disable(handle);
    const ApiHandle second = Enable(name);
    EXPECT_NE(second, handle) << "numbers are never handed out twice";
    for (ApiHandle h : {ApiHandle{0}, handle, ApiHandle{0x7777}}) {
        EXPECT_EQ(FindApiHandleContext(h), nullptr) << h;
        EXPECT_EQ(Init(h, 6), 0) << h;
        EXPECT_EQ(QVEXDrvGetLastError(h), -1) << h;
        EXPECT_EQ(QVEXDrvSaveQualityData(h), 0) << h;
        EXPECT_EQ(QVEXDrvRestoreQualityData(h), 0) << h;
        EXPECT_EQ(QVEXDrvDisable(h), 1) << h;
    }
    EXPECT_EQ(GetCurrentApiVersion(), 21);
    EXPECT_NE(FindApiHandleContext(second), nullptr);
}

TEST_F(ApiFrame, EnableBuildsTheHandlesStateAndDisableFreesIt) {
    const std::string name = Install();
    const ApiHandle handle = Enable(name);
    ASSERT_NE(handle, 0u);
    SettingsContext* ctx = FindApiHandleContext(handle);
    ASSERT_NE(ctx, nullptr);
    ApiState* state = GetApiState(ctx);
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->judgeSnapshot, nullptr);
    EXPECT_EQ(GlobalSize(state->judgeSnapshot), 269u * 8 * 8);
    ASSERT_NE(state->qualityCopy, nullptr);
    EXPECT_EQ(std::memcmp(state->qualityCopy, ctx->settings, GetSettingsBufferSize()), 0);
    EXPECT_EQ(std::u16string(ctx->working->printerName), DriverName(LineoModel::Lineo520, Brand::Vorna));
    EXPECT_NE(ctx->working->chapters.rows, nullptr);
    // The preset list control is bound to its item node.
    DialogControlRow* presets = FindControlById(ctx, FindDialogPage(ctx, kIdd_PRESET), kIdc_PRESET_ICONLIST);
    ASSERT_NE(presets, nullptr);
    EXPECT_NE(GetControlItemNode(presets), 0u);
    EXPECT_EQ(GetControlItemNode(presets), GetItemNodeByKey(presets->symbolKey, ctx));
    // The printer opened for Enable is closed; each later call reopens it by name.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenApiPrinter(ctx, &printer, nullptr));
    EXPECT_EQ(ctx->printer, printer);
    CloseApiPrinter(printer);

    const size_t live = QvexLiveAllocations();
    Disable(handle);
    EXPECT_LT(QvexLiveAllocations(), live);
}

TEST_F(ApiFrame, EnableRefusesWhatItCannotOpen) {
    Install();
    const size_t live = QvexLiveAllocations();
    EXPECT_EQ(Enable(""), 0u);
    EXPECT_EQ(QVEXDrvEnable(nullptr), 0u);
    EXPECT_EQ(Enable("No Such Printer"), 0u);
    EXPECT_EQ(Enable(std::string(300, 'x')), 0u);
    EXPECT_EQ(QvexLiveAllocations(), live);
}

TEST_F(ApiFrame, EnableFailsWhenThePrinterInterfaceLibraryCannotAnswer) {
    const std::string name = Install();
    // Without the printer-interface library DocumentPropertiesW answers -1: no record
    // size to allocate, so Enable stops there.
    ASSERT_TRUE(DeleteFileW((std::u16string(kDriverFilesFolder) + u"\\" + kInterfaceLibraryFile).c_str()));
    // The copy the install's default record loaded is let go, as a new process has none.
    QvexReleaseDocumentPropertiesLibrary();
    const size_t live = QvexLiveAllocations();
    EXPECT_EQ(Enable(name), 0u);
    EXPECT_EQ(QvexLiveAllocations(), live);
    EXPECT_EQ(GetCurrentApiVersion(), 3);
}

TEST_F(ApiFrame, EachFailedAllocationOfEnableUndoesEverything) {
    const std::string name = Install();
    // Two Enables first: the model image and the printer-interface library stay loaded,
    // and that library's context cache is filled.
    Disable(Enable(name));
    Disable(Enable(name));
    const size_t live = QvexLiveAllocations();
    int failures = 0;
    for (unsigned n = 1; n < 2000; n = NextAllocationPoint(n)) {
        QvexCountOperatorNew(true);
        QvexFailNthAllocation(n);
        const ApiHandle handle = QVEXDrvEnable(name.c_str());
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        QvexCountOperatorNew(false);
        if (handle != 0) {
            QVEXDrvDisable(handle);
            if (!fired) break;  // every allocation of Enable has been failed once
            continue;           // a failure Enable could live with
        }
        ++failures;
        EXPECT_EQ(GetCurrentApiVersion(), 3) << "allocation " << n;
        // Nothing is left behind; a failure may free what a cache kept, which the
        // later Enables do not build again.
        EXPECT_LE(QvexLiveAllocations(), live) << "allocation " << n;
    }
    EXPECT_GT(failures, 5);
}

TEST_F(ApiFrame, EnableNamesTheInterfacesQualityListEntry) {
    const std::string name = Install();
    const ApiHandle first = Enable(name);
    ASSERT_NE(first, 0u);
    SettingsContext* ctx = FindApiHandleContext(first);
    const std::u16string ini = GetUserIniPath(ctx);
    const std::u16string section = GetPrinterListSection(ctx);
    Disable(first);
    auto Read = [&](const char16_t* key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(section.c_str(), key, u"<none>", text, 300, ini.c_str());
        return std::u16string(text);
    };
    struct {
        const char16_t* entry0;
        const char16_t* entry128;
    } cases[] = {
        {u"C:\\_qvex\\Fine.qst", u"C:\\_qvex\\Finy.qst"},
        {u"C:\\_qvex\\Fine", nullptr},       // no full stop
        {u".qst", nullptr},                  // a full stop first
        {u"C:\\_qvex\\.qst", nullptr},       // right after the last backslash
        {u"C:\\_qv.ex\\Fine", nullptr},      // in a folder name
    };
    for (const auto& c : cases) {
        WritePrivateProfileStringW(section.c_str(), u"QualityList128", nullptr, ini.c_str());
        WritePrivateProfileStringW(section.c_str(), u"QualityList128Name", nullptr, ini.c_str());
        WritePrivateProfileStringW(section.c_str(), u"QualityList0", c.entry0, ini.c_str());
        ASSERT_NE(Enable(name), 0u);
        EXPECT_EQ(Read(u"QualityList0"), c.entry0);
        EXPECT_EQ(Read(u"QualityList128"), c.entry128 != nullptr ? c.entry128 : u"<none>") << Narrow(c.entry0);
        EXPECT_EQ(Read(u"QualityList128Name"), c.entry128 != nullptr ? u"Current Settings" : u"<none>")
            << Narrow(c.entry0);
        Disable(handles_.back());
    }
}

TEST_F(ApiFrame, TheFirstEnableMakesTheStampSlot) {
    const std::string name = Install();
    const ApiHandle first = Enable(name);
    ASSERT_NE(first, 0u);
    SettingsContext* ctx = FindApiHandleContext(first);
    EXPECT_TRUE(HasApiStampSlot(ctx));
    const std::u16string ini = GetUserIniPath(ctx);
    WCHAR section[kEntrySectionLength];
    FormatStampSection(section, 256, ctx);
    // A later Enable leaves a slot that exists alone.
    WritePrivateProfileStringW(section, u"qdmWmKind", u"7", ini.c_str());
    Disable(first);
    ASSERT_NE(Enable(name), 0u);
    WCHAR text[16] = {};
    GetPrivateProfileStringW(section, u"qdmWmKind", u"", text, 16, ini.c_str());
    EXPECT_EQ(std::u16string(text), u"7");
}

TEST_F(ApiFrame, TheBuildOffersItsIdsAndOnlyOfferedRowsAreEnabled) {
    EXPECT_EQ(CountBits(BuildSupportedIdMask(0)), 171);
    EXPECT_EQ(CountBits(BuildSupportedIdMask(1)), 93);
    for (DWORD id : {58u, 59u, 68u, 273u}) EXPECT_FALSE(IsApiIdBitSet(BuildSupportedIdMask(0), id)) << id;
    for (DWORD id : {37u, 44u, 263u}) EXPECT_FALSE(IsApiIdBitSet(BuildSupportedIdMask(1), id)) << id;
    for (DWORD id : {80u, 81u, 82u}) EXPECT_TRUE(IsApiIdBitSet(BuildSupportedIdMask(0), id)) << id;
    for (DWORD id : {52u, 53u, 54u}) EXPECT_TRUE(IsApiIdBitSet(BuildSupportedIdMask(1), id)) << id;

    BuildEnableBitmaps();
    // A capability is enabled only when the build offers it and its row under the
    // version in force supports it: 58, 59 and 68 never are.
    EXPECT_GT(CountBits(GetApiGlobalState().capsEnableBitmap), 0);
    for (DWORD id = 1; id <= 512; ++id) {
        if (!IsApiIdBitSet(GetApiGlobalState().capsEnableBitmap, id)) continue;
        EXPECT_TRUE(IsApiIdBitSet(BuildSupportedIdMask(0), id)) << id;
        const CapsRow* row = FindCapsRow(id);
        EXPECT_TRUE(row != nullptr && row->supported != 0) << id;
    }
    for (DWORD id : {58u, 59u, 68u}) EXPECT_FALSE(IsApiIdBitSet(GetApiGlobalState().capsEnableBitmap, id)) << id;
    // The extended capabilities answer whatever the bitmap says; ids beyond 512 never.
    EXPECT_TRUE(IsApiIdEnabled(0, 0x40000));
    EXPECT_FALSE(IsApiIdEnabled(1, 0x40000));
    EXPECT_FALSE(IsApiIdEnabled(0, 513));
    // The bit order: id 1 is the top bit of byte 0, id 9 the top bit of byte 1.
    BYTE bitmap[kApiBitmapBytes] = {};
    SetApiIdBit(bitmap, 1);
    SetApiIdBit(bitmap, 10);
    EXPECT_EQ(bitmap[0], 0x80);
    EXPECT_EQ(bitmap[1], 0x40);
}

}  // namespace
