// A user's way through the sheets of a Lineo 520: the printing preferences changed
// and accepted, found again by a new process, and the device sheets changing an
// installed option that decides what the document sheets offer.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/commctrl.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "tests/support/own_model_fixture.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "ui64/entry/device_sheets.h"
#include "ui64/entry/document_sheets.h"
#include "ui64/entry/entry_bodies.h"

namespace {

constexpr DWORD kNoPresetOption = 118;  // qdmPresetNo: no stored preset

constexpr UINT kFinishingPage = 1004;

DWORD OptionOf(const char* name) {
    const ValueSymbolRow* row = FindValueSymbolByName(name);
    return row != nullptr ? row->optionId : 0;
}

class SheetsEndToEnd : public OwnModelContextTest {
protected:
    // The shipped description with the finishing page offered only with the larger
    // memory option installed.
    std::string ModelText() override {
        return ReadSourceFile("models/QVL520.QPD") +
               "\n*OpenUI *QPD_IDD_FINISH: Boolean\n"
               "*DefaultQPD_IDD_FINISH: False\n"
               "*CloseUI: *QPD_IDD_FINISH\n"
               "*Judge 92=SmallMemory: QPD_PrinterMemory == Tray8Paper_512\n"
               "*Exclusive: { QPD_IDD_FINISH SmallMemory NULL NULL NULL NULL NULL NULL }\n";
    }
    void SetUp() override {
        OwnModelContextTest::SetUp();
        if (HasFatalFailure()) return;
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        name_ = DriverName(LineoModel::Lineo520, Brand::Vorna);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.c_str(), &administered_, &all));
    }
    void TearDown() override {
        if (administered_ != nullptr) ClosePrinter(administered_);
        FlushContextCache(1);
        OwnModelContextTest::TearDown();
    }
    // The document sheets with `record` as the caller's record in and out.
    LONG Preferences(std::vector<BYTE>* record, DWORD fMode, std::function<void(HWND)> user) {
        QvexAnswerWith(QvexModalKind::PropertySheet, std::move(user));
        auto* devmode = reinterpret_cast<DEVMODEW*>(record->data());
        return DocumentPropertiesBody(nullptr, printer_, name_.data(), devmode, devmode, fMode);
    }
    // The dialog ids of the document pages the sheets show.
    std::vector<UINT> DocumentPages() {
        std::vector<BYTE> record(kSettingsRecordSize);
        std::vector<UINT> pages;
        Preferences(&record, DM_IN_PROMPT | DM_OUT_BUFFER, [&](HWND sheet) {
            HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            const auto count = static_cast<INT>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            for (INT index = 0; index < count; ++index) {
                SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
                pages.push_back(SheetContext(sheet)->currentDialogId);
            }
            QvexPressControl(sheet, IDCANCEL);
        });
        return pages;
    }
    void SetMemory(const char* option) {
        QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
            SetFieldOptionValueById(SheetContext(sheet), kId_qdmPrinterMemory, OptionOf(option));
            QvexPressControl(sheet, IDOK);
        });
        EXPECT_TRUE(PrinterPropertiesBody(nullptr, administered_));
    }

    std::u16string name_;
    HANDLE administered_ = nullptr;
};

TEST_F(SheetsEndToEnd, PreferencesComeBackAndTheInstalledOptionsDecideThePages) {
    std::vector<BYTE> record(kSettingsRecordSize);
    ASSERT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(record.data()),
                                     nullptr, DM_OUT_BUFFER),
              IDOK);
    struct Change {
        WORD id;
        ULONGLONG value;
    } changes[] = {{kId_dmPaperSize, 8}, {kId_qdmFuncSelectDuplex, 1}, {kId_qdmFuncSelectStaple, 1}};
    EXPECT_EQ(Preferences(&record, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER,
                          [&](HWND sheet) {
                              for (const Change& c : changes) SetFieldValue(SheetContext(sheet), c.id, c.value);
                              // As a change made on the pages does, the settings leave the
                              // stored preset they started from.
                              SetFieldOptionValueById(SheetContext(sheet), kId_qdmPresetNo, kNoPresetOption);
                              QvexPressControl(sheet, IDOK);
                          }),
              IDOK);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(record.data())->dmPaperSize, 8);

    // A new process: nothing cached, the application hands its record back in.
    FlushContextCache(1);
    std::vector<ULONGLONG> seen;
    EXPECT_EQ(Preferences(&record, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER,
                          [&](HWND sheet) {
                              for (const Change& c : changes) seen.push_back(GetFieldValue(SheetContext(sheet), c.id));
                              QvexPressControl(sheet, IDCANCEL);
                          }),
              IDCANCEL);
    EXPECT_EQ(seen, (std::vector<ULONGLONG>{8, 1, 1}));

    SetMemory("Tray8Paper_512");
    FlushContextCache(1);
    std::vector<UINT> pages = DocumentPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), kFinishingPage), 0);
    SetMemory("Tray8Paper_1024");
    FlushContextCache(1);
    pages = DocumentPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), kFinishingPage), 1);
}

}  // namespace
