// The device property sheets and PrinterProperties: who may change the printer, what
// OK stores and Cancel leaves, the network key at OK, the directory service told
// of every call on a sheet's context, and the end-to-end path of a user who sets up
// a printer and then prints with what it offers.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tests/support/job_control_standin.h"
#include "tools/sheet_script.h"
#include "ui64/entry/device_sheets.h"
#include "ui64/entry/entry_bodies.h"

namespace {

constexpr WORD kPrinterMemory = kId_qdmPrinterMemory;
constexpr INT kNetworkKeyControl = 2988;

// RecordingSheet is a plain callback with no fixture to reach, so its record is global. SetUp
// empties it, or pages from an earlier test would still be in it.
std::vector<UINT> gPageTemplates;

// Plays the property sheet host for tests that call the entry directly: it notes the template id
// of each page added and answers 1 to every function, so the caller carries on as if the page had
// been taken.
LONG_PTR RecordingSheet(HANDLE, UINT function, LPARAM first, LPARAM) {
    if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
        const PROPSHEETPAGEW* page = QvexPropertySheetPageRecord(reinterpret_cast<HPROPSHEETPAGE>(first));
        gPageTemplates.push_back(page != nullptr ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(page->pszTemplate)) : 0);
        // The template is read before this call because the page's record goes with the page. No
        // real sheet takes ownership here, so the callback has to free it.
        DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(first));
        return 1;
    }
    return 1;
}

class DeviceSheets : public PrinterSheetsTest {
protected:
    // A failed assertion in the base SetUp only returns from that function, so the failure is
    // tested before the printer's name is used.
    void SetUp() override {
        PrinterSheetsTest::SetUp();
        if (HasFatalFailure()) return;
        // The device sheets hold the printer with the right to administer it.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.c_str(), &administered_, &all));
        gPageTemplates.clear();
    }
    // The handle is closed before the base class takes down its own state, and it is still null if
    // SetUp stopped early.
    void TearDown() override {
        if (administered_ != nullptr) ClosePrinter(administered_);
        PrinterSheetsTest::TearDown();
    }
    // The script is queued first because the call after it is modal and returns only once the
    // script has closed the sheet. The tests expect TRUE after OK and FALSE after Cancel.
    BOOL Show(std::function<void(HWND)> user) {
        QvexAnswerWith(QvexModalKind::PropertySheet, std::move(user));
        return PrinterPropertiesBody(nullptr, administered_);
    }
    // Answers 0xFFFFFFFF when the value cannot be read, which keeps a missing value apart from a
    // stored 0.
    DWORD PermissionValue() {
        DWORD value = 0, type = 0, needed = 0;
        return GetPrinterDataW(administered_, u"Permission", &type, reinterpret_cast<BYTE*>(&value), 4, &needed) ==
                       ERROR_SUCCESS
                   ? value
                   : 0xFFFFFFFF;
    }

    HANDLE administered_ = nullptr;
};

TEST_F(DeviceSheets, WhoCannotWritePrinterDataGetsTheReadOnlyPages) {
    struct {
        bool denied;
        ULONGLONG noPermission;
        DWORD permissionValue;
    } cases[] = {{false, 0, 1}, {true, 1, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        // The old value is removed while writing is still allowed, so whatever is read after the
        // sheet was written during this round.
        DeletePrinterDataW(administered_, u"Permission");
        QvexSetPrinterDataWriteDenied(name_, c.denied);
        // 99 is neither expected answer, so a script that did not run is noticed.
        ULONGLONG seen = 99;
        EXPECT_FALSE(Show([&](HWND sheet) {
            seen = GetFieldValue(SheetContext(sheet), kId_qdmNoPermission);
            // The sheet is cancelled in both cases, yet the first expects Permission to be 1: the
            // value is written without OK.
            QvexPressControl(sheet, IDCANCEL);
        }));
        // Writing is allowed again before the checks, so the denial does not reach the next round
        // or test.
        QvexSetPrinterDataWriteDenied(name_, false);
        EXPECT_EQ(seen, c.noPermission) << c.denied;
        EXPECT_EQ(PermissionValue(), c.permissionValue) << c.denied;
    }
}

TEST_F(DeviceSheets, OkStoresTheDeviceSettingsAndCancelLeavesThem) {
    const ULONGLONG before = Stored(kPrinterMemory);
    // Picks a value sure to differ from the stored one: 1 becomes 2, and anything else becomes 1.
    const ULONGLONG changed = before == 1 ? 2 : 1;
    EXPECT_FALSE(Show([&](HWND sheet) {
        SetFieldValue(SheetContext(sheet), kPrinterMemory, changed);
        QvexPressControl(sheet, IDCANCEL);
    }));
    // Confirms the old value before the second sheet makes the same change, so the final check can
    // only be met by OK.
    EXPECT_EQ(Stored(kPrinterMemory), before);
    EXPECT_TRUE(Show([&](HWND sheet) {
        SetFieldValue(SheetContext(sheet), kPrinterMemory, changed);
        QvexPressControl(sheet, IDOK);
    }));
    EXPECT_EQ(Stored(kPrinterMemory), changed);
}

TEST_F(DeviceSheets, AnEmptyNetworkKeyAtOkClearsTheStoredKeyAndTheField) {
    InstallJobControlStandin();
    SetJobControlText(name_, 11, u"secret");
    std::u16string shown = u"unread";
    EXPECT_TRUE(Show([&](HWND sheet) {
        HWND page = ShowPageWithControl(sheet, kNetworkKeyControl);
        ASSERT_NE(page, nullptr);
        // The setting is emptied first and the control is then given other text, so a blank
        // control after the apply must have been written after that point.
        SetFieldText(PageContext(page), FindFieldDescriptor(PageContext(page), kId_wdmAuthenticationNetworkKey), u"");
        SetWindowTextW(GetDlgItem(page, kNetworkKeyControl), u"typed");
        // The store that OK runs first, with the page still there to look at.
        SendMessageW(sheet, PSM_APPLY, 0, 0);
        WCHAR text[64] = {};
        // Read before OK is pressed, because the page and its control are destroyed with the
        // sheet.
        GetWindowTextW(GetDlgItem(page, kNetworkKeyControl), text, 64);
        shown = text;
        QvexPressControl(sheet, IDOK);
    }));
    EXPECT_EQ(shown, u"");
    EXPECT_EQ(JobControlText(name_, 11), u"");
}

// An administrator switches user authentication and reduced fonts on on the advanced
// page and, in the locked settings it opens, locks the header and footer: after OK
// the printer keeps all three.
TEST_F(DeviceSheets, TheAdvancedPageAndTheLocksItOpensAreKeptAtOk) {
    EXPECT_TRUE(Show([&](HWND sheet) {
        HWND page = ShowPageWithControl(sheet, 3140);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(TickCheckBox(page, kIdc_ADVANCED_CHOICE_AUTHENTICATION));
        EXPECT_TRUE(TickCheckBox(page, kIdc_ADVANCED_CHOICE_REDUCE_FONT));
        // Queued before the button is pressed, since that press does not return until the locks
        // dialog has closed. The message box answer inside is queued ahead of the dialog's OK for
        // the same reason.
        QvexAnswerWith(QvexModalKind::Dialog, [](HWND locks) {
            EXPECT_TRUE(TickCheckBox(locks, kIdc_LIMITATION_CHOICE_MARGIN));
            QvexAnswerMessageBox(IDOK);  // the locks will be applied
            QvexPressControl(locks, IDOK);
        });
        QvexPressControl(page, kIdc_ADVANCED_CHOICE_LIMITATION_SETTING);
        QvexPressControl(sheet, IDOK);
    }));
    EXPECT_EQ(Stored(kId_qdmPrnFuncAuthenticationMode), 1u);
    EXPECT_EQ(Stored(kId_qdmPrnFuncReduceFont), 1u);
    EXPECT_EQ(Stored(kId_qdmLock001InfoBitHeaderFooter), 1u);
}

TEST_F(DeviceSheets, EveryCallWithAContextTellsTheDirectoryService) {
    DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), 0, administered_, name_.data()};
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof(info);
    info.hComPropSheet = reinterpret_cast<HANDLE>(0x52);
    info.pfnComPropSheet = RecordingSheet;
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    // All calls share one info structure, so the context that INIT leaves in UserData is there for
    // the later reasons.
    auto call = [&](WORD reason, LPARAM lParam = 0) {
        info.Reason = reason;
        return DevicePropertySheetsBody(&info, lParam);
    };
    // Without a context nothing reaches the printer.
    EXPECT_EQ(call(PROPSHEETUI_REASON_DESTROY), -1);
    EXPECT_EQ(call(PROPSHEETUI_REASON_GET_INFO_HEADER), -1);
    // The two refused calls above must leave no update behind, or the count of five at the end
    // would be off.
    EXPECT_TRUE(QvexDirectoryUpdates().empty());
    EXPECT_EQ(DevicePropertySheetsBody(nullptr, 0), -1);

    // The remaining calls need the context made here, so a failure stops the test.
    ASSERT_EQ(call(PROPSHEETUI_REASON_INIT), 1);
    ASSERT_NE(info.UserData, 0u);
    EXPECT_EQ(reinterpret_cast<SettingsContext*>(info.UserData)->working->sheetFlags, 2u);
    ASSERT_FALSE(gPageTemplates.empty());
    EXPECT_EQ(gPageTemplates[0], 1011u) << "the device pages in table order";
    PROPSHEETUI_INFO_HEADER shown{};
    EXPECT_EQ(call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&shown)), 1);
    EXPECT_EQ(shown.Flags, 6);
    EXPECT_EQ(std::u16string(shown.pTitle), name_);
    EXPECT_EQ(shown.IconID, 64082u);
    SETRESULT_INFO set{sizeof(set), 0, nullptr, 1};
    EXPECT_EQ(call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set)), 1);
    EXPECT_EQ(call(PROPSHEETUI_REASON_GET_ICON), -1);
    EXPECT_EQ(call(PROPSHEETUI_REASON_DESTROY), 1);
    // SET_RESULT passed 1, but no call applied the sheet, so the result stays 0.
    EXPECT_EQ(info.Result, 0u) << "not accepted";
    const std::vector<QvexDirectoryUpdate> updates = QvexDirectoryUpdates();
    // One update for each call since INIT: INIT, GET_INFO_HEADER, SET_RESULT, GET_ICON and
    // DESTROY. GET_ICON counts although it answered -1.
    ASSERT_EQ(updates.size(), 5u);
    for (const QvexDirectoryUpdate& update : updates) {
        EXPECT_EQ(update.objectGuid, u"");
        EXPECT_EQ(update.action, 2u);
    }
}

TEST_F(DeviceSheets, WithoutTheCommonPropertySheetLibraryThePresetResultStands) {
    // With the library gone no sheet can open, so no script is queued, and the call is still
    // expected to return TRUE.
    QvexUnregisterModule(u"compstui.dll");
    EXPECT_TRUE(PrinterPropertiesBody(nullptr, administered_));
}

}  // namespace
