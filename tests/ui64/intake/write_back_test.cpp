// The write-back of the sheets: the caller's output record with its collate fields,
// the device apply with the network key and the directory update, the font-
// substitution tables in printer data and settings under their catalogue names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/field_persistence.h"
#include "core/store/font_lists.h"
#include "core/store/locale_probes.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/winddiui.h"
#include "tests/support/context_fixture.h"
#include "tests/support/job_control_standin.h"
#include "ui64/intake/font_accessors.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/quick_block.h"
#include "ui64/intake/sheet_session.h"
#include "ui64/intake/write_back.h"

namespace {

int SortValues(SettingsContext*, WORD id, int capacity, int* values, int* count) {
    *count = id == kId_qdmSortType ? 2 : 0;
    if (*count == 0) return 0;
    if (values == nullptr || capacity < 2) return 1;
    values[0] = 0;
    values[1] = 1;
    return 0;
}

// An empty list answers 0, not 1, because nothing failed to fit.
int NoSortValues(SettingsContext*, WORD, int, int*, int* count) {
    *count = 0;
    return 0;
}

struct SheetCall {
    HANDLE sheet;
    UINT function;
    LPARAM first, second;
};
// Kept at file level because RecordSheetCall is a plain function pointer with no fixture to reach.
// SetUp empties it, so one test does not see the calls of another.
std::vector<SheetCall> sheetCalls;
LONG_PTR RecordSheetCall(HANDLE sheet, UINT function, LPARAM first, LPARAM second) {
    sheetCalls.push_back({sheet, function, first, second});
    return 1;
}

// Gives each test an open context with its sheet session, a lister that offers two sort values and
// a zeroed caller's record. The tests pick the write-back path through fMode and the sheet flags,
// then compare the context's record with the caller's.
class WriteBack : public WithOpenContext<ContextTest> {
protected:
    void SetUp() override {
        WithOpenContext<ContextTest>::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the session would be asked for with a context that may not exist.
        if (HasFatalFailure()) return;
        session_ = GetSheetSession(ctx_);
        ASSERT_NE(session_, nullptr);
        QvexUseOptionValueLister(SortValues);
        // Zeroed to the full 1236 bytes of the record, so that a test can tell whether the
        // write-back touched any byte of it.
        output_.assign(1236, 0);
        sheetCalls.clear();
    }
    void TearDown() override {
        // The lister is set for the process, not for the context, so it is withdrawn here and does
        // not reach later tests.
        QvexUseOptionValueLister(nullptr);
        WithOpenContext<ContextTest>::TearDown();
    }
    // Views the context's own bytes, not a copy: a change made through this pointer is what the
    // write-back reads.
    DEVMODEW* Record() { return reinterpret_cast<DEVMODEW*>(ctx_->settings); }
    DEVMODEW* Output() { return reinterpret_cast<DEVMODEW*>(output_.data()); }
    void SetWindowsVersion(DWORD major, DWORD minor, WORD servicePack) {
        OSVERSIONINFOEXW version{};
        version.dwOSVersionInfoSize = sizeof version;
        version.dwMajorVersion = major;
        version.dwMinorVersion = minor;
        version.wServicePackMajor = servicePack;
        QvexSetVersion(version);
    }

    SheetSession* session_ = nullptr;
    std::vector<BYTE> output_;
};

TEST_F(WriteBack, OnlyOutDefaultCopiesAndSetsCollationInTheContextsRecord) {
    session_->fMode = DM_OUT_DEFAULT;
    session_->output = Output();
    SetFieldValue(ctx_, kId_qdmFuncSelectSort, 1);
    // 5 is neither DMCOLLATE_FALSE nor DMCOLLATE_TRUE. It serves as a mark that shows which state
    // of the record reached the caller.
    Record()->dmCollate = 5;
    Record()->dmFields &= ~static_cast<DWORD>(DM_COLLATE);
    ASSERT_EQ(WriteDocumentSettingsToOutput(ctx_), 1);
    // The order of the two steps shows here: the record is copied out first, still with 5 and
    // without DM_COLLATE, and then collation is set in the context's record, which ends with 1 and
    // the bit.
    EXPECT_EQ(Output()->dmCollate, 5);
    EXPECT_EQ(Output()->dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(Record()->dmCollate, 1);
    EXPECT_NE(Record()->dmFields & DM_COLLATE, 0u);
}

TEST_F(WriteBack, NothingIsWrittenWithoutAnOutputMode) {
    session_->fMode = 0;
    session_->output = Output();
    ASSERT_EQ(WriteDocumentSettingsToOutput(ctx_), 1);
    // An output pointer alone is not enough: with fMode 0 the call still answers 1, and all 1236
    // bytes stay as SetUp left them.
    EXPECT_EQ(output_, std::vector<BYTE>(1236, 0));
}

TEST_F(WriteBack, OutBufferSetsCollationUnlessAnOldSystemKeepsTheCallers) {
    // The input is a copy of the settings that differs in DM_COLLATE, so the caller claims a
    // collate field that the context's record, cleared below, does not have.
    std::vector<BYTE> input(ctx_->settings, ctx_->settings + 1236);
    auto* in = reinterpret_cast<DEVMODEW*>(input.data());
    in->dmFields |= DM_COLLATE;
    session_->fMode = DM_OUT_BUFFER;
    session_->input = in;
    session_->output = Output();
    SetFieldValue(ctx_, kId_qdmFuncSelectSort, 1);
    Record()->dmCollate = 0;
    Record()->dmFields &= ~static_cast<DWORD>(DM_COLLATE);

    // On 5.0 with service pack 3 the output keeps dmCollate 0 and no DM_COLLATE, although
    // qdmFuncSelectSort is 1 and the lister offers sort values.
    SetWindowsVersion(5, 0, 3);
    ASSERT_EQ(WriteDocumentSettingsToOutput(ctx_), 1);
    EXPECT_EQ(Output()->dmCollate, 0) << "the copy's collate fields stay";
    EXPECT_EQ(Output()->dmFields & DM_COLLATE, 0u);

    SetWindowsVersion(5, 1, 0);
    // The same input and sort setting now lead to dmCollate 1 with its field bit, once the system
    // is 5.1 and qdmCallSrc is 1.
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    ASSERT_EQ(WriteDocumentSettingsToOutput(ctx_), 1);
    EXPECT_EQ(Output()->dmCollate, 1);
    EXPECT_NE(Output()->dmFields & DM_COLLATE, 0u);

    // The output buffer also carries fresh capabilities and no request.
    EXPECT_NE(output_[kQuickCapsOffset + 7] & 0x02, 0);
    EXPECT_EQ(std::vector<BYTE>(output_.begin() + kQuickRequestOffset, output_.begin() + kQuickRequestOffset + 32),
              std::vector<BYTE>(32, 0));

    QvexUseOptionValueLister(NoSortValues);
    // Starting from 1 makes a skipped field visible: the 0 expected below has to be written by the
    // call. The sort setting is still 1, so the empty value list is what turns collation off.
    Output()->dmCollate = 1;
    ASSERT_EQ(WriteDocumentSettingsToOutput(ctx_), 1);
    EXPECT_EQ(Output()->dmCollate, 0) << "a model without sort values clears collation";
    EXPECT_EQ(Output()->dmFields & DM_COLLATE, 0u);
}

TEST_F(WriteBack, ApplyingTheDeviceSheetsWithAnEmptyNetworkKeyClearsIt) {
    InstallJobControlStandin();
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
    ASSERT_NE(info, nullptr);
    // The name is copied before the block is freed, because the strings of a PRINTER_INFO_2W lie
    // in the same block as the structure.
    const std::u16string name = info->pPrinterName;
    GlobalFree(info);
    // The key is planted in three places: job control text 11, the catalogue field and the working
    // record's scratch text. The test ends by finding each of them empty.
    SetJobControlText(name, 11, u"secret");
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmAuthenticationNetworkKey), u"secret");
    // 14 bytes are the six characters and the terminator at two bytes each.
    std::memcpy(ctx_->working->textScratch, u"secret", 14);
    ctx_->working->sheetFlags = kSheetDevice;
    session_->sheetFunction = RecordSheetCall;
    // The handle is an opaque mark that is merely recorded. Finding 0x77 again below shows that
    // the stored handle is passed on unchanged.
    session_->sheetHandle = reinterpret_cast<HANDLE>(0x77);
    // The device sheets hold the printer with the right to administer it.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE administered = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &administered, &all));
    // The context's own handle is saved and lent out for the time of the apply.
    HANDLE used = ctx_->printer;
    ctx_->printer = administered;

    EXPECT_EQ(ApplySheetChanges(ctx_), 1);
    // Put back before ClosePrinter, so that the context does not hold a closed handle when the
    // fixture tears it down.
    ctx_->printer = used;
    ClosePrinter(administered);
    WCHAR key[64] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmAuthenticationNetworkKey), key);
    EXPECT_EQ(std::u16string(key), u"");
    EXPECT_EQ(ctx_->working->textScratch[0], 0);
    EXPECT_EQ(JobControlText(name, 11), u"");
    EXPECT_EQ(session_->applied, 1u);
    const std::vector<QvexDirectoryUpdate> updates = QvexDirectoryUpdates();
    // One apply gives one directory update, with an empty object GUID.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].objectGuid, u"");
    EXPECT_EQ(updates[0].action, 2u);
    ASSERT_EQ(sheetCalls.size(), 1u);
    EXPECT_EQ(sheetCalls[0].sheet, reinterpret_cast<HANDLE>(0x77));
    EXPECT_EQ(sheetCalls[0].function, 9u);
    EXPECT_EQ(sheetCalls[0].first, 0);
    EXPECT_EQ(sheetCalls[0].second, 1);
}

// Two applies on one context: without an output mode the call succeeds and nobody is told; with
// DM_OUT_BUFFER the sheet is called once and the record is written.
TEST_F(WriteBack, DocumentSheetsTellTheSheetOnlyWhenTheCallerWantsARecord) {
    ctx_->working->sheetFlags = kSheetDocument;
    session_->sheetFunction = RecordSheetCall;
    session_->fMode = 0;
    SetFieldValue(ctx_, kId_qdmPresentUIMode, 3);
    EXPECT_EQ(ApplySheetChanges(ctx_), 1);
    EXPECT_TRUE(sheetCalls.empty());
    // The directory update belongs to the device sheets: with kSheetDocument the list stays empty.
    EXPECT_TRUE(QvexDirectoryUpdates().empty());
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPresentUIMode), 3u);
    session_->fMode = DM_OUT_BUFFER;
    session_->output = Output();
    EXPECT_EQ(ApplySheetChanges(ctx_), 1);
    EXPECT_EQ(sheetCalls.size(), 1u);
    // A DEVMODEW takes 220 bytes, so this signature is the start of the private part right behind
    // it. Finding it proves that the apply wrote the record and did not just call the sheet.
    EXPECT_EQ(std::memcmp(output_.data() + 220, "QVEX", 4), 0);
}

// Font-substitution tables in printer data.
class FontTables : public WithoutModelFonts<WithOpenContext<ContextTest>> {
protected:
    // Builds rows that can be told apart: Rows(3, u'B') gives the faces B0, B1, B2 and the device
    // fonts D0, D1, D2. Clearing a row first leaves both texts terminated. The index is a single
    // character, so counts up to ten give digits.
    static std::vector<FontSubstitutionRow> Rows(int count, char16_t mark) {
        std::vector<FontSubstitutionRow> rows(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            rows[i] = {};
            rows[i].trueTypeFace[0] = mark;
            rows[i].trueTypeFace[1] = static_cast<char16_t>(u'0' + i);
            rows[i].deviceFont[0] = u'D';
            rows[i].deviceFont[1] = static_cast<char16_t>(u'0' + i);
        }
        return rows;
    }
    // A value longer than the 64 bytes would answer ERROR_MORE_DATA and count as absent, so this
    // suits short values.
    bool Has(const std::u16string& name) {
        BYTE buffer[64];
        DWORD needed = 0;
        return GetPrinterDataW(printer_, name.c_str(), nullptr, buffer, sizeof buffer, &needed) == ERROR_SUCCESS;
    }
    // 0xFFFF stands for a count that could not be read, which keeps a missing value apart from a
    // stored 0.
    WORD Count(const char16_t* name) {
        WORD count = 0;
        DWORD needed = 0;
        return GetPrinterDataW(printer_, name, nullptr, reinterpret_cast<BYTE*>(&count), 2, &needed) == ERROR_SUCCESS
                   ? count
                   : 0xFFFF;
    }
};

TEST_F(FontTables, ANewCurrentTableRemovesThePreviousRowsFirst) {
    ASSERT_EQ(WriteFontSubstitutionTable(printer_, Rows(5, u'A').data(), 5, 0), 1);
    EXPECT_EQ(Count(u"LastFontTableNum"), 5);
    ASSERT_EQ(WriteFontSubstitutionTable(printer_, Rows(3, u'B').data(), 3, 0), 1);
    EXPECT_EQ(Count(u"LastFontTableNum"), 3);
    // The value names count from 1, so a table of three rows uses the numbers 1 to 3.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(Has(u"TTFontTable" + std::u16string(1, static_cast<char16_t>(u'0' + i)))) << i;
        EXPECT_TRUE(Has(u"DevFontTable" + std::u16string(1, static_cast<char16_t>(u'0' + i)))) << i;
    }
    // Numbers 4 and 5 came from the table of five rows. Had they not been removed, they would stay
    // behind as rows beyond the stored count.
    EXPECT_FALSE(Has(u"TTFontTable4"));
    EXPECT_FALSE(Has(u"DevFontTable5"));
    FontSubstitutionRow row{};
    // Here 0 is the good answer, unlike the writers, which answer 1. The mark B shows that the
    // first row is from the second table.
    ASSERT_EQ(ReadFontTableRows(printer_, &row, 1, 0), 0u);
    EXPECT_EQ(row.trueTypeFace[0], u'B');
}

TEST_F(FontTables, ATableThatCannotBeMadeLeavesTheStoredOne) {
    // Both tables are built before the loop, so the allocations counted while a failure is armed
    // are those of the write alone.
    const std::vector<FontSubstitutionRow> stored = Rows(5, u'A'), written = Rows(3, u'B');
    int failedWrites = 0;
    // Pass n lets the nth allocation of the write fail, which tries each point where memory can
    // run out. The loop ends at the first pass whose write needs fewer than n allocations; the
    // limit of 200 stops a run that would not end.
    for (unsigned n = 1;; ++n) {
        ASSERT_LT(n, 200u);
        // Five rows are stored anew while no failure is armed, since an earlier pass may have
        // replaced them with three.
        ASSERT_EQ(WriteFontSubstitutionTable(printer_, stored.data(), 5, 0), 1);
        QvexCountOperatorNew(true);
        QvexFailNthAllocation(n);
        const int answer = WriteFontSubstitutionTable(printer_, written.data(), 3, 0);
        // Nothing pending means that the failure was used up. It must be read before the next line
        // resets the counter.
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        QvexCountOperatorNew(false);
        if (!fired) {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(Count(u"LastFontTableNum"), 3);
            break;
        }
        if (answer == 1) {  // a failure the write could live with
            EXPECT_EQ(Count(u"LastFontTableNum"), 3) << n;
            continue;
        }
        ++failedWrites;
        EXPECT_EQ(answer, 0) << n;
        // A failed write has to leave the old count and the old last row. That works only if the
        // memory is obtained before the first stored row is removed.
        EXPECT_EQ(Count(u"LastFontTableNum"), 5) << n;
        EXPECT_TRUE(Has(u"TTFontTable5")) << n;
    }
    // Guards against a loop that proves nothing: at least two allocations must be ones the write
    // cannot do without.
    EXPECT_GE(failedWrites, 2);
}

TEST_F(FontTables, TheCoresSaveWritesThroughThisLibrarysWriter) {
    ASSERT_EQ(WriteFontSubstitutionTable(printer_, Rows(4, u'A').data(), 4, 0), 1);
    std::vector<FontSubstitutionRow> rows = Rows(2, u'C');
    // The rows go into the context first; the save then takes them from there to the printer.
    ASSERT_EQ(SetFontSubstitutionTable(ctx_, 2, rows.data()), 1);
    ASSERT_EQ(SaveFontSubstitutionTable(printer_, ctx_, 0), 1);
    EXPECT_EQ(Count(u"LastFontTableNum"), 2);
    EXPECT_EQ(Count(u"FontTableNum"), 2);
    // Row 3 of the stored four is gone. Removing the previous rows is what
    // WriteFontSubstitutionTable does, so this shows the path the save took.
    EXPECT_FALSE(Has(u"TTFontTable3"));
}

// Model source with two default rows. GMEM_FIXED makes the returned handle usable as a pointer
// without a lock, and GMEM_ZEROINIT leaves the texts not set here empty.
BYTE* TwoDefaultRows(SettingsContext*, DWORD* count) {
    *count = 2;
    auto* block = static_cast<FontSubstitutionRow*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 2 * sizeof(FontSubstitutionRow)));
    block[0].trueTypeFace[0] = u'T';
    block[1].trueTypeFace[0] = u'U';
    return reinterpret_cast<BYTE*>(block);
}

TEST_F(FontTables, APrinterWithoutADefaultTableGetsTheModels) {
    const ModelFontSources model = {NoModelFonts, NoModelFonts, TwoDefaultRows};
    QvexUseModelFontSources(&model);
    // Without its count the printer passes as having no default table, which is what makes the
    // next call turn to the model's rows.
    DeletePrinterDataW(printer_, u"DefFontTableNum");
    ASSERT_EQ(EnsureDefaultFontTable(printer_, ctx_), 1);
    EXPECT_EQ(Count(u"DefFontTableNum"), 2);
    EXPECT_TRUE(Has(u"TTFontDefTable2"));
    ASSERT_EQ(LoadDefaultFontTable(printer_, ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), 2u);
    // The setting holds a DWORD handle rather than a pointer, so the rows are reached through
    // ResolveFontList.
    EXPECT_NE(ResolveFontList(static_cast<DWORD>(GetFieldValue(ctx_, kId_qdmFontTable)), nullptr), nullptr);

    // A missing row leaves both settings 0.
    DeletePrinterDataW(printer_, u"DevFontDefTable2");
    // The stored count still says 2, but row 2 has lost its device half, so the load fails. The 2
    // and the handle of the load before must not survive as settings.
    EXPECT_EQ(LoadDefaultFontTable(printer_, ctx_), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTable), 0u);
}

TEST_F(FontTables, SettingsTravelUnderTheirCatalogueName) {
    FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_qdmDuplexType);
    ASSERT_NE(field, nullptr);
    const LPCWSTR valueName = field->valueName;
    SetFieldValue(ctx_, kId_qdmDuplexType, 2);
    ASSERT_EQ(WriteItemUnderAltName(printer_, ctx_, field), 1);
    // This compares pointers, not texts: the descriptor must come out of the call with the very
    // name it had, because other reads and writes of the setting go by it.
    EXPECT_EQ(field->valueName, valueName);
    EXPECT_TRUE(Has(u"qdmDuplexType"));
    // Reset to 0 so that the 2 found after the read can have come from the printer data alone.
    SetFieldValue(ctx_, kId_qdmDuplexType, 0);
    ASSERT_EQ(ReadItemUnderAltName(printer_, ctx_, field), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDuplexType), 2u);
    EXPECT_EQ(ReadItemUnderAltName(printer_, ctx_, nullptr), 0);
    EXPECT_EQ(WriteItemUnderAltName(printer_, ctx_, nullptr), 0);
}

}  // namespace
