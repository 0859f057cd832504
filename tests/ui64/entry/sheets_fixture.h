// What the tests of the property sheets share: the installed Lineo 520 with its
// name, and the settings context behind a shown sheet's pages.
#pragma once

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/printer_info.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "tests/support/context_fixture.h"

// The settings context a page of the sheets works on.
inline SettingsContext* PageContext(HWND page) {
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

// The context of the sheet's current page.
inline SettingsContext* SheetContext(HWND sheet) {
    return PageContext(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
}

class PrinterSheetsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (HasFatalFailure()) return;
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
        ASSERT_NE(info, nullptr);
        name_ = info->pPrinterName;
        GlobalFree(info);
    }

    // A stored setting as a new process finds it: nothing cached, a new context.
    ULONGLONG Stored(WORD id) {
        FlushContextCache(1);
        SettingsContext* ctx = Create();
        const ULONGLONG value = ctx != nullptr ? GetFieldValue(ctx, id) : ~0ULL;
        if (ctx != nullptr) DisposeSettingsContext(ctx, kReleaseDestroy);
        return value;
    }

    std::u16string name_;
};
