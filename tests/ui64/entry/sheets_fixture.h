// What the tests of the property sheets share: the installed Lineo 520 with its
// name, and the settings context behind a shown sheet's pages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/store/field_persistence.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "tests/support/context_fixture.h"
#include "ui64/entry/document_sheets.h"
#include "ui64/entry/entry_bodies.h"

// The settings context a page of the sheets works on.
inline SettingsContext* PageContext(HWND page) {
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(page, DWLP_USER));
}

// The context of the sheet's current page.
inline SettingsContext* SheetContext(HWND sheet) {
    return PageContext(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
}

// The texts of drop-down `control` of `page`, in list order.
inline std::vector<std::u16string> ComboEntries(HWND page, INT control) {
    std::vector<std::u16string> texts;
    HWND combo = GetDlgItem(page, control);
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        WCHAR text[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.emplace_back(text);
    }
    return texts;
}

// Replaces the text of edit `control` of `dialog` by `text`, typed as the user would.
inline void TypeIntoEdit(HWND dialog, INT control, const char16_t* text) {
    HWND edit = GetDlgItem(dialog, control);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    QvexTypeText(text);
    QvexPumpMessages();
}

// Stores installed-option setting `unit` of `printer` as on (a finisher or cutting
// unit the printer reported), for the contexts made after.
inline void InstallPrinterUnit(HANDLE printer, WORD unit) {
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    SetFieldValue(ctx, unit, 1);
    EXPECT_EQ(SaveFieldToPrinterData(printer, ctx, FindFieldDescriptor(ctx, unit)), 1);
    DisposeSettingsContext(ctx, kReleaseDestroy);
    FlushContextCache(1);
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

// A printer of the model the test is given, and its document preferences opened as an
// application opens them, with the user's steps scripted.
class ModelSheetsTest : public MachineTest, public testing::WithParamInterface<LineoModel> {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        // Setting up runs the printer event in the built library.
        if (Setup() == PrinterSetup::Initialise) RegisterOwnLibraries();
        printer_ = InstallPrinter(GetParam(), Brand::Vorna, u"", Setup());
        ASSERT_NE(printer_, nullptr);
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
        ASSERT_NE(info, nullptr);
        name_ = info->pPrinterName;
        GlobalFree(info);
        output_.assign(kSettingsRecordSize, 0);
    }
    void TearDown() override {
        FlushContextCache(1);
        CoreProcessDetach();
        MachineTest::TearDown();
    }
    // How the printer is installed: by default only added, as most sheet tests need.
    virtual PrinterSetup Setup() const { return PrinterSetup::Plain; }
    DEVMODEW* Output() { return reinterpret_cast<DEVMODEW*>(output_.data()); }
    // Opens the preferences for a record, with the user's steps in `user`.
    LONG Prompt(std::function<void(HWND)> user) {
        QvexAnswerWith(QvexModalKind::PropertySheet, std::move(user));
        return DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    }

    HANDLE printer_ = nullptr;
    std::u16string name_;
    std::vector<BYTE> output_;
};
