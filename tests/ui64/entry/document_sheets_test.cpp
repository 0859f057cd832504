// The document property sheets as applications and the common property-sheet
// library meet them: size requests, the pages and the header, what OK and Cancel
// leave in the caller's record and the stores, the first use of a device's trays,
// the install options, and the no-UI merge.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/store/device_config.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/com.h"
#include "platform/commctrl.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/winddiui.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"
#include "ui64/base/accessors.h"
#include "ui64/entry/document_sheets.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/entry/sheet_steps.h"
#include "ui64/intake/quick_block.h"

namespace {

constexpr INT kPaperSizeChoice = 2017;
constexpr short kPaperA3 = 8;

// The user's choice of A3 in the paper list of the first page that offers one, from
// tray 2, which feeds it (tray 1, the default source, does not).
void ChooseA3(HWND sheet) {
    // A failed ASSERT returns only from this helper. The caller's steps go on, so the sheet is
    // still closed by the button they press.
    HWND sources = ShowPageWithControl(sheet, kIdc_BASIC_CHOICE_SOURCE);
    ASSERT_NE(sources, nullptr);
    EXPECT_TRUE(ChooseComboText(sources, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2"));
    // The page is looked up again, because the paper list need not be on the page that holds the
    // sources.
    HWND page = ShowPageWithControl(sheet, kPaperSizeChoice);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(ChooseComboText(page, kPaperSizeChoice, u"A3"));
}
constexpr DWORD kPromptForRecord = DM_IN_PROMPT | DM_OUT_BUFFER;

// The calls a sheet function received: the pages it was handed, the results set.
struct SheetCalls {
    // These handles belong to the test: it has to destroy them, since no real property-sheet
    // library took them over.
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<LPARAM> results;
    bool refuseSecond = false;
};
// The callback's arguments carry no pointer of the test's own, so what it records has to be
// global. SetUp and TearDown both empty it.
SheetCalls gCalls;

LONG_PTR RecordingSheet(HANDLE, UINT function, LPARAM first, LPARAM second) {
    if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
        // A refused page is not added to the list, so the count stays at 1. Without clearing the
        // flag every later page would be refused too, and not just the second.
        if (gCalls.refuseSecond && gCalls.pages.size() == 1) {
            gCalls.refuseSecond = false;
            return 0;
        }
        gCalls.pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(first));
        // A value other than 0 tells the caller that its page was taken, and the page's own handle
        // serves for that.
        return first;
    }
    if (function == CPSFUNC_SET_RESULT) gCalls.results.push_back(second);
    return 1;
}

// Reaches the sheets in two ways. Prompt opens them as an application does, with the user's steps
// queued first. Header, Info and Call play the common property-sheet library by hand, one reason
// at a time, with RecordingSheet as its callback. The output starts as 0x5A throughout, so a test
// can tell a record that was left alone from one that was written.
class DocumentSheets : public PrinterSheetsTest {
protected:
    void SetUp() override {
        PrinterSheetsTest::SetUp();
        if (HasFatalFailure()) return;
        output_.assign(kSettingsRecordSize, 0x5A);
        gCalls = SheetCalls{};
    }
    void TearDown() override {
        // The pages go before the base class takes its own things down, and before the list that
        // holds their handles is emptied.
        for (HPROPSHEETPAGE page : gCalls.pages) DestroyPropertySheetPage(page);
        gCalls = SheetCalls{};
        PrinterSheetsTest::TearDown();
    }
    DEVMODEW* Output() { return reinterpret_cast<DEVMODEW*>(output_.data()); }
    DOCUMENTPROPERTYHEADER Header(DWORD fMode) {
        DOCUMENTPROPERTYHEADER header{};
        header.cbSize = sizeof(header);
        header.hPrinter = printer_;
        header.pszPrinterName = name_.data();
        // The header points at output_, so output_ must not be given a different size while a
        // header is in use.
        header.pdmOut = Output();
        header.fMode = fMode;
        return header;
    }
    PROPSHEETUI_INFO Info(DOCUMENTPROPERTYHEADER* header) {
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof(info);
        // Any handle that is not null will do, because RecordingSheet ignores it.
        info.hComPropSheet = reinterpret_cast<HANDLE>(0x51);
        info.pfnComPropSheet = RecordingSheet;
        info.lParamInit = reinterpret_cast<LPARAM>(header);
        return info;
    }
    // The same info has to be passed for the whole life of a sheet: INIT leaves the context in its
    // UserData, and the later reasons find it there.
    LONG Call(PROPSHEETUI_INFO* info, WORD reason, LPARAM lParam = 0) {
        info->Reason = reason;
        return DocumentPropertySheetsBody(info, lParam);
    }
    // Opens the preferences as an application does, with the user's steps in `user`.
    LONG Prompt(std::function<void(HWND)> user, DWORD fMode = kPromptForRecord) {
        // The steps are queued before the call, because the call does not return until the sheet
        // has been closed.
        QvexAnswerWith(QvexModalKind::PropertySheet, std::move(user));
        return DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), nullptr, fMode);
    }

    std::vector<BYTE> output_;
};

TEST_F(DocumentSheets, SizeRequestsAnswerTheRecordSizeWithoutThePrinter) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof(header);
    header.pdmOut = Output();
    // With no info structure the second argument is the header itself. Mode 0 asks only for the
    // size, even though an output is given and no printer is.
    EXPECT_EQ(DocumentPropertySheetsBody(nullptr, reinterpret_cast<LPARAM>(&header)), 1236);
    EXPECT_EQ(header.cbOut, 1236u);
    EXPECT_EQ(DocumentPropertiesBody(nullptr, nullptr, nullptr, Output(), nullptr, 0), 1236);
    // A prompt with nowhere to put the record is also taken as a size request, so no sheet may
    // open.
    EXPECT_EQ(DocumentPropertiesBody(nullptr, nullptr, nullptr, nullptr, nullptr, kPromptForRecord), 1236);
    EXPECT_EQ(AdvancedDocumentPropertiesBody(nullptr, nullptr, nullptr, nullptr, nullptr), 1236);
    EXPECT_TRUE(QvexModalRuns().empty());
    EXPECT_EQ(output_, std::vector<BYTE>(kSettingsRecordSize, 0x5A));
}

TEST_F(DocumentSheets, InitAddsTheDocumentPagesTheRulesAllowAndTheHeaderNamesThePrinter) {
    DOCUMENTPROPERTYHEADER header = Header(kPromptForRecord);
    PROPSHEETUI_INFO info = Info(&header);
    gCalls.refuseSecond = true;
    ASSERT_EQ(Call(&info, PROPSHEETUI_REASON_INIT), 1) << "a refused page is skipped";
    auto* ctx = reinterpret_cast<SettingsContext*>(info.UserData);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->working->sheetFlags, 1u);
    std::vector<WORD> expected;
    // The expected list is worked out from the context's own page table by the two conditions for
    // a document page: bit 1 in its flags, and a setting that is not disabled. The order of the
    // table must be kept.
    for (SHORT i = 0; i < ctx->dialogPages->count; ++i) {
        const DialogPage& row = ctx->dialogPages->pages[i];
        if ((row.flags & 1) != 0 && IsSettingItemDisabled(ctx, static_cast<SHORT>(row.symbolKey)) == 0)
            expected.push_back(static_cast<WORD>(row.dialogId));
    }
    // With three or more there is a page after the refused one, which shows that adding goes on
    // past it.
    ASSERT_GE(expected.size(), 3u);
    expected.erase(expected.begin() + 1);  // the refused one
    ASSERT_EQ(gCalls.pages.size(), expected.size());
    HMODULE resources = LoadResourceLibrary(ctx);
    for (size_t n = 0; n < expected.size(); ++n) {
        const PROPSHEETPAGEW* page = QvexPropertySheetPageRecord(gCalls.pages[n]);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->dwFlags, PSP_HASHELP);
        EXPECT_EQ(page->hInstance, resources);
        // The pages carry dialog numbers from the resource library and not templates in memory, so
        // the module checked above has to be the one that holds them.
        EXPECT_EQ(page->pszTemplate, MAKEINTRESOURCEW(expected[n])) << n;
        EXPECT_EQ(page->lParam, reinterpret_cast<LPARAM>(ctx));
    }

    PROPSHEETUI_INFO_HEADER shown{};
    EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&shown)), 1);
    EXPECT_EQ(shown.Flags, 6);
    EXPECT_EQ(std::u16string(shown.pTitle), name_);
    EXPECT_EQ(shown.hInst, nullptr);
    EXPECT_EQ(shown.IconID, 64082u);
    EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_GET_ICON), -1);
    EXPECT_EQ(Call(&info, 7), 1);
    // The result is wider than 32 bits on purpose: of 0x100000005 only the low half, 5, is passed
    // on.
    SETRESULT_INFO set{sizeof(set), 0, nullptr, 0x100000005};
    EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set)), 1);
    EXPECT_EQ(info.Result, 5u);

    // DESTROY releases the context and clears UserData, so ctx must not be used after this. Both
    // calls that follow find no context and answer -1.
    EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(info.Result, 0u) << "not accepted, no trays due";
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_DESTROY), -1) << "no context left";
    EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&shown)), -1);
}

TEST_F(DocumentSheets, OkReturnsTheChosenPaperAndTheRefreshedQuickBlock) {
    const LONG answer = Prompt([&](HWND sheet) {
        // These steps run while the sheet is open, inside the call, and the output can be looked
        // at only once Prompt has returned.
        ChooseA3(sheet);
        QvexPressControl(sheet, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(Output()->dmPaperSize, kPaperA3);
    EXPECT_EQ(std::memcmp(output_.data() + 220, "QVEX", 4), 0);
    EXPECT_EQ(std::vector<BYTE>(output_.begin() + kQuickRequestOffset, output_.begin() + kQuickRequestOffset + 32),
              std::vector<BYTE>(32, 0))
        << "the request block is cleared";
    // Only a change from the filler is asked for, as the contents of this block depend on the
    // printer.
    EXPECT_NE(std::vector<BYTE>(output_.begin() + kQuickCapsOffset, output_.begin() + kQuickCapsOffset + 32),
              std::vector<BYTE>(32, 0x5A));
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::PropertySheet);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].caption, name_ + u" Properties");
}

TEST_F(DocumentSheets, CancelLeavesTheCallersRecordUntouched) {
    const LONG answer = Prompt([&](HWND sheet) {
        ChooseA3(sheet);
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    // The answer alone would not show a partial write; comparing with the filler covers every byte
    // of the record.
    EXPECT_EQ(output_, std::vector<BYTE>(kSettingsRecordSize, 0x5A));
    // The choice must not have reached the printer's stored settings either.
    EXPECT_NE(Stored(kId_dmPaperSize), static_cast<ULONGLONG>(kPaperA3));
}

TEST_F(DocumentSheets, WithoutTheCommonPropertySheetLibraryTheCallReportsCancel) {
    // Two ways to be without the library: no module of that name, and a module that lacks the
    // function the sheets need.
    struct {
        bool library;
        const char* exportName;
    } cases[] = {{false, nullptr}, {true, "SomethingElse"}};
    for (const auto& c : cases) {
        // The registration from the fixture or from the case before is removed first, so that each
        // case starts without the module.
        QvexUnregisterModule(u"compstui.dll");
        if (c.library) QvexRegisterModule(u"compstui.dll", {{c.exportName, reinterpret_cast<FARPROC>(&RecordingSheet)}});
        EXPECT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), nullptr, kPromptForRecord),
                  IDCANCEL)
            << c.library;
        // The same failure is reported as 0 here, while DocumentPropertiesBody above gives
        // IDCANCEL.
        EXPECT_EQ(AdvancedDocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), nullptr), 0);
    }
    EXPECT_TRUE(QvexModalRuns().empty());
}

}  // namespace

namespace {

TEST_F(DocumentSheets, ACancelledFirstUseWithBidirectionalDataStillWritesTheDeviceTrays) {
    const BYTE on[4] = {1, 0, 0, 0};
    // This marks the printer as having bidirectional data, a condition for the tray step on first
    // use.
    ASSERT_EQ(SetPrinterDataW(printer_, u"BidiFlag", REG_BINARY, on, 4), DWORD(ERROR_SUCCESS));
    // Both ends of a first use mark the trays applied; the copy taken at init is
    // freed either way (the leak check of the run sees it).
    struct {
        INT button;
        short paper;  // 0: not A3
    } cases[] = {{IDCANCEL, 0}, {IDOK, kPaperA3}};
    for (const auto& c : cases) {
        // Without the applied mark each pass is a first use again; the first pass would otherwise
        // leave it set for the second.
        DeletePrinterDataW(printer_, u"BidiExFlag");
        output_.assign(kSettingsRecordSize, 0x5A);
        const LONG answer = Prompt([&](HWND sheet) {
            ChooseA3(sheet);
            QvexPressControl(sheet, c.button);
        });
        // IDOK is expected even for the cancelled sheet, because the output was written: the copy
        // from init goes back to the caller, with the trays but without A3.
        EXPECT_EQ(answer, IDOK) << "the sheets report the trays written";
        EXPECT_EQ(std::memcmp(output_.data() + 220, "QVEX", 4), 0);
        if (c.paper == 0) {
            EXPECT_NE(Output()->dmPaperSize, kPaperA3) << "the copy from before the user's change went back";
        } else {
            EXPECT_EQ(Output()->dmPaperSize, c.paper);
        }
        BYTE flag[4] = {};
        DWORD type = 0, needed = 0;
        ASSERT_EQ(GetPrinterDataW(printer_, u"BidiExFlag", &type, flag, 4, &needed), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(flag[0], 1);
    }
    // Once applied, a cancelled sheet leaves the caller's record alone again.
    output_.assign(kSettingsRecordSize, 0x5A);
    // The mark left by the last pass is still there, so this is no first use and Cancel means
    // IDCANCEL with nothing written.
    EXPECT_EQ(Prompt([](HWND sheet) { QvexPressControl(sheet, IDCANCEL); }), IDCANCEL);
    EXPECT_EQ(output_, std::vector<BYTE>(kSettingsRecordSize, 0x5A));
}

TEST_F(DocumentSheets, AStoredRecordOfAnotherSizeIsReplacedByDefaults) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const ULONGLONG defaultPaper = GetFieldValue(ctx, kId_dmPaperSize);
    // Either 8 or 9 is stored, whichever is not the default, so a return to the default can be
    // seen.
    SetFieldValue(ctx, kId_dmPaperSize, defaultPaper == 8 ? 9 : 8);
    auto* record = reinterpret_cast<DEVMODEW*>(ctx->settings);
    // The record now claims 1232 bytes in place of 1236, and that difference alone marks it as one
    // of another size.
    record->dmDriverExtra = static_cast<WORD>(record->dmDriverExtra - 4);
    CheckStoredSettings(ctx);
    EXPECT_EQ(record->dmSize + record->dmDriverExtra, 1236);
    EXPECT_EQ(GetFieldValue(ctx, kId_dmPaperSize), defaultPaper);
    // A record of the right size keeps what it holds.
    SetFieldValue(ctx, kId_dmPaperSize, defaultPaper == 8 ? 9 : 8);
    CheckStoredSettings(ctx);
    EXPECT_NE(GetFieldValue(ctx, kId_dmPaperSize), defaultPaper);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(DocumentSheets, TheInstallIniSetsTheDisplayLanguageOnlyWhenInstallIsDone) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    WCHAR path[MAX_PATH] = {};
    ASSERT_NE(MakeDataFolderPath(path, MAX_PATH, kInstallOptionsIniName, ctx), nullptr);
    const std::u16string section = GetPrinterSectionName(ctx);
    // A done mark of 1 is needed before anything is applied. Then 259, which is 0x103, arrives as
    // 3, its low byte, and a missing language gives 0. With a mark of 2 or none the field keeps
    // the 7 it is given before each case.
    struct {
        const char16_t* done;
        const char16_t* language;
        ULONGLONG expected;  // ~0: unchanged
    } cases[] = {{u"1", u"259", 3}, {u"1", nullptr, 0}, {u"2", u"5", ~0ULL}, {nullptr, u"5", ~0ULL}};
    for (const auto& c : cases) {
        SetFieldValue(ctx, kId_qdmLanguageID, 7);
        // A null key deletes the printer's whole section, so keys from the case before cannot be
        // read in this one.
        WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, path);
        // Another section stays in the file, so the file is there in each case and only the
        // printer's own section differs.
        WritePrivateProfileStringW(u"Other", u"x", u"1", path);
        if (c.done) WritePrivateProfileStringW(section.c_str(), u"QvexInstDone", c.done, path);
        if (c.language) WritePrivateProfileStringW(section.c_str(), u"DispLang", c.language, path);
        ApplyInstallIniOptions(ctx);
        EXPECT_EQ(GetFieldValue(ctx, kId_qdmLanguageID), c.expected == ~0ULL ? 7 : c.expected)
            << (c.done ? "done" : "none") << " " << (c.language ? "lang" : "-");
    }
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(DocumentSheets, TheNoUiPathMergesTheCallersRecordAndSaysWhereThePrinterLives) {
    std::vector<BYTE> input(kSettingsRecordSize);
    // The input is fetched from the printer first, so that it is a complete record and differs
    // from the stored settings only in the paper set below.
    ASSERT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(input.data()),
                                     nullptr, DM_OUT_BUFFER),
              IDOK);
    auto* in = reinterpret_cast<DEVMODEW*>(input.data());
    in->dmPaperSize = kPaperA3;
    // The merge goes by the field bits: a paper size without its bit would not count as set by the
    // caller.
    in->dmFields |= DM_PAPERSIZE;
    DOCUMENTPROPERTYHEADER header = Header(DM_IN_BUFFER | DM_OUT_BUFFER);
    header.pdmIn = in;
    EXPECT_EQ(DocumentPropertySheetsBody(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(header.cbOut, 1236u);
    EXPECT_EQ(Output()->dmPaperSize, kPaperA3);
    EXPECT_TRUE(QvexModalRuns().empty());

    // A printer of a print server: the record says the settings are a client's.
    std::u16string server = u"\\\\server", far = u"Far", port = u"LPT1:", processor = u"winprint",
                   datatype = u"RAW";
    PRINTER_INFO_2W remote{};
    remote.pServerName = server.data();
    remote.pPrinterName = far.data();
    remote.pPortName = port.data();
    remote.pDriverName = name_.data();
    remote.pPrintProcessor = processor.data();
    remote.pDatatype = datatype.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&remote));
    ASSERT_NE(added, nullptr);
    SettingsContext* probe = Create();
    ASSERT_NE(probe, nullptr);
    // The place of the field is taken from a context's own record as a distance from its start, so
    // it can be used on any output of the same layout after the probe is gone.
    const auto offset = static_cast<size_t>(
        GetFieldAddress(probe, FindFieldDescriptor(probe, kId_qdmServerClientMode)) - probe->settings);
    DisposeSettingsContext(probe, kReleaseDestroy);
    ASSERT_LT(offset, kSettingsRecordSize);
    struct {
        HANDLE printer;
        BYTE clientMode;
    } cases[] = {{printer_, 0}, {added, 1}};
    for (const auto& c : cases) {
        // The filler is neither 0 nor 1, so both answers prove that the byte was written.
        output_.assign(kSettingsRecordSize, 0x5A);
        DOCUMENTPROPERTYHEADER plain = Header(DM_OUT_BUFFER);
        plain.hPrinter = c.printer;
        EXPECT_EQ(DocumentPropertySheetsBody(nullptr, reinterpret_cast<LPARAM>(&plain)), 1);
        EXPECT_EQ(output_[offset], c.clientMode);
    }
    ClosePrinter(added);
}

TEST_F(DocumentSheets, ACallersRecordTooShortForItsFieldBitsIsRefusedWithoutTouchingTheOutput) {
    // Each record lies in a heap block of exactly the bytes the caller owns, so a read
    // of dmFields past them is caught.
    struct {
        size_t bytes;
        WORD dmSize;
    } cases[] = {{75, 75}, {72, 0}};
    constexpr DWORD kMergeAndPrompt = kPromptForRecord | DM_IN_BUFFER;
    for (const auto& c : cases) {
        std::vector<BYTE> input(c.bytes, 0);
        auto* in = reinterpret_cast<DEVMODEW*>(input.data());
        // The size is written by its offset, 68, which lies inside both buffers; the structure as
        // a whole is larger than either of them.
        std::memcpy(input.data() + 68, &c.dmSize, sizeof c.dmSize);
        for (const DWORD fMode : {DWORD{DM_IN_BUFFER | DM_OUT_BUFFER}, kMergeAndPrompt}) {
            output_.assign(kSettingsRecordSize, 0x5A);
            SetLastError(0);
            EXPECT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), in, fMode), -1) << c.bytes;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.bytes;
            EXPECT_EQ(output_, std::vector<BYTE>(kSettingsRecordSize, 0x5A)) << c.bytes << " mode " << fMode;
        }
        // The same record is then sent in by the two other ways, the direct call and INIT. Both
        // must turn it down, and INIT must do so before it leaves a context or adds a page, as no
        // DESTROY follows here.
        DOCUMENTPROPERTYHEADER header = Header(DM_IN_BUFFER | DM_OUT_BUFFER);
        header.pdmIn = in;
        EXPECT_EQ(DocumentPropertySheetsBody(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
        header.fMode = kMergeAndPrompt;
        PROPSHEETUI_INFO info = Info(&header);
        EXPECT_EQ(Call(&info, PROPSHEETUI_REASON_INIT), -1);
        EXPECT_EQ(info.UserData, 0u);
        EXPECT_TRUE(gCalls.pages.empty());
        EXPECT_EQ(output_, std::vector<BYTE>(kSettingsRecordSize, 0x5A));

        // Without the merge it is no record: the output is the printer's whole record.
        EXPECT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), in, DM_OUT_BUFFER), IDOK);
        EXPECT_EQ(Output()->dmSize, 220) << c.bytes;
        EXPECT_EQ(Output()->dmDriverExtra, 1016) << c.bytes;
    }
    EXPECT_TRUE(QvexModalRuns().empty());

    // A public part that just holds the field bits is merged and shapes the output.
    std::vector<BYTE> input(76, 0);
    auto* in = reinterpret_cast<DEVMODEW*>(input.data());
    // 76 is the smallest public part that is accepted: 72 bytes and the 4 of dmFields. The output
    // is cut to the same size, although the printer's own record has 220.
    in->dmSize = 76;
    in->dmSpecVersion = 0x401;
    EXPECT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), in, DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Output()->dmSize, 76);
}

TEST_F(DocumentSheets, ComIsHeldForHtmlHelpOnOlderWindowsAndReleasedOnlyWhenTaken) {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // Version 5.1 is Windows XP, which is among the versions where the sheets use HTML Help.
    version.dwMajorVersion = 5;
    version.dwMinorVersion = 1;
    QvexSetVersion(version);
    // This must follow the change of version, or answers worked out for the version before could
    // still be in use.
    ResetPlatformAnswers();
    // 99 is no count the test expects, so it would show that the steps in the sheet did not run.
    unsigned during = 99;
    Prompt([&](HWND sheet) {
        during = QvexComInitCount();
        QvexPressControl(sheet, IDOK);
    });
    // The count must be back at 0 once the sheet is closed: each successful COM initialisation
    // needs one matching release.
    EXPECT_EQ(QvexComInitCount(), 0u);
    ASSERT_EQ(UsesHtmlHelp(GetModelRoot()), 1);
    EXPECT_EQ(during, 1u);
}

}  // namespace
