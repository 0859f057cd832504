// Chapters module (row 4 of the feature-module table): the chapter array of a
// context, its INI keys, the merge of new chapter pages with its overlap and tray
// rules, delete and clear, the pass of the rows through the rules, the default
// chapter trays that device configuration reports, the copy of one sheet media type
// to the others, and the module data requests of the interface for other programs.
// Counts and indexes reach this file from INI files, settings files and other
// programs, so every one is held to the array that is actually allocated.

#include "core/settings/modules/chapters_module.h"

#include <cstring>
#include <iterator>

#include "core/model/node_queries.h"
#include "core/settings/api_state.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/model_tables.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"

namespace {

// wdmChapterUseTray1-8 are not one run of ids: 1-3 are 1020-1022, 4-8 are 1028-1032.
constexpr WORD kChapterUseTrayIds[8] = {kId_wdmChapterUseTray1, kId_wdmChapterUseTray2, kId_wdmChapterUseTray3,
                                        kId_wdmChapterUseTray4, kId_wdmChapterUseTray5, kId_wdmChapterUseTray6,
                                        kId_wdmChapterUseTray7, kId_wdmChapterUseTray8};
// The same eight slots for the trays of page ranges. Slot n of either array is the setting for the
// nth distinct tray found, so the order of the ids matters.
constexpr WORD kDesignUseTrayIds[8] = {kId_wdmDesignUseTray1, kId_wdmDesignUseTray2, kId_wdmDesignUseTray3,
                                       kId_wdmDesignUseTray4, kId_wdmDesignUseTray5, kId_wdmDesignUseTray6,
                                       kId_wdmDesignUseTray7, kId_wdmDesignUseTray8};
// Bounds the index into both id arrays; a ninth tray of one kind has no setting to go to.
constexpr int kUseTraySlots = 8;

// ChaptersCommand uses the command code as an index into this list, so the order has to follow the
// order of the copy commands.
constexpr WORD kSheetMediaTypeIds[] = {kId_qdmCoverMediaType, kId_qdmBackCoverMediaType, kId_qdmMPInputMediaType,
                                       kId_qdmChapterMediaType, kId_qdmReverseCoverMediaType};

// The tray code whose bin value the default chapter trays fall back to.
constexpr DWORD kDefaultTrayCode = 3;

// The rows are looked up by option id, and an option id of 0 ends the table.
constexpr TrayBitRow kTrayBitTable[] = {
#define TRAY_BIT(bit, id, second) {bit, id, second},
#include "core/settings/modules/chapter_tray_bits.inc"
#undef TRAY_BIT
    {0, 0, 0},
};
// Catches a row added to the data file without raising kTrayBitRowCount.
static_assert(std::size(kTrayBitTable) == kTrayBitRowCount + 1);

// Keeps the low 16 bits of the field, so the result is between 0 and 65535 and never negative once
// held in an int.
WORD WordSetting(const SettingsContext* ctx, WORD id) { return static_cast<WORD>(GetFieldValue(ctx, id)); }

// wdmChapterMax: the rows a list may hold.
int ChapterCapacity(const SettingsContext* ctx) { return WordSetting(ctx, kId_wdmChapterMax); }

// wdmChapterNum held to wdmChapterMax: a count read from a file never names rows
// the list cannot hold.
int ChaptersInUse(const SettingsContext* ctx) {
    // A stored count of 50 with a maximum of 30 answers 30; a maximum of 0 answers 0.
    const int count = WordSetting(ctx, kId_wdmChapterNum);
    const int capacity = ChapterCapacity(ctx);
    return count < capacity ? count : capacity;
}

int AllocatedRows(const SettingsContext* ctx) {
    void* rows = ctx->working->chapters.rows;
    // The size comes from the heap block itself, so the row pointer has to be the start of a
    // Global block. The heap may round the size up and report more than was asked for; the
    // division drops a partial row.
    return rows != nullptr ? static_cast<int>(GlobalSize(rows) / sizeof(ChapterRow)) : 0;
}

void SetCount(SettingsContext* ctx, int count) { SetFieldValue(ctx, kId_wdmChapterNum, static_cast<DWORD>(count)); }

// Copies at most kChapterRangeLength - 1 characters and a terminator.
void CopyRangeText(WCHAR* target, const WCHAR* source) {
    // Leaves room for the terminator and fills the rest with zeros, so no characters of an older
    // text stay behind. A null source gives an empty text.
    int i = 0;
    for (; source != nullptr && i + 1 < kChapterRangeLength && source[i] != 0; ++i) target[i] = source[i];
    for (; i < kChapterRangeLength; ++i) target[i] = 0;
}

// The decimal number at `text` (leading blanks skipped), saturated at 0x7FFFFFFF.
LONG ParseNumber(const WCHAR* text) {
    while (*text == u' ' || *text == u'\t') ++text;
    // Stops at the first character that is not a digit, and a text without digits gives 0. The sum
    // is 64 bits wide so that one more digit cannot overflow before the check below: "3000000000"
    // is caught at its tenth digit.
    LONGLONG value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<LONG>(value);
}

// The last page of a range text: the number after "-", or the whole text without one.
LONG RangeEnd(const WCHAR* text, int length) {
    // "3-7" gives 7, since only the part behind the first dash is read, and "12" gives 12. A dash
    // with nothing behind it gives 0.
    for (int i = 0; i < length && text[i] != 0; ++i)
        if (text[i] == u'-') return ParseNumber(text + i + 1);
    // The copy is one longer than a range text, so it is terminated even if the source fills its
    // whole length.
    WCHAR copy[kChapterRangeLength + 1] = {};
    for (int i = 0; i < length && i < kChapterRangeLength && text[i] != 0; ++i) copy[i] = text[i];
    return ParseNumber(copy);
}

LONG RowRangeEnd(const ChapterRow& row) { return RangeEnd(row.pageRange, kChapterRangeLength); }

// A null path stands for the user INI file throughout the read and write helpers.
LPCWSTR ChapterIniPath(SettingsContext* ctx, LPCWSTR path) { return path != nullptr ? path : GetUserIniPath(ctx); }

// Keeps a copy of the list and puts it back on refusal.
struct RowCopy {
    // Null when the allocation failed; the users of this type test it before they change the list.
    ChapterRow* rows = nullptr;
    int count = 0;
    // Copies n whole rows, so the source has to hold that many. Putting the rows back is the
    // caller's part: InsertChapterPages copies them over the list itself.
    RowCopy(const ChapterRow* source, int n) {
        rows = static_cast<ChapterRow*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n) * sizeof(ChapterRow)));
        if (rows == nullptr) return;
        count = n;
        std::memcpy(rows, source, static_cast<size_t>(n) * sizeof(ChapterRow));
    }
    ~RowCopy() {
        if (rows != nullptr) GlobalFree(rows);
    }
    // Two copies of one object would free the same block twice.
    RowCopy(const RowCopy&) = delete;
    RowCopy& operator=(const RowCopy&) = delete;
};

// True when an entry spanning s..e (kind `kind`) overlaps row `r`: any page of a
// range row, or for a new range the first page of another row.
bool OverlapsChapterRow(const ChapterRow& r, BYTE kind, LONG s, LONG e) {
    // For an old range 5-9, a new 7-12 is caught by its start, 3-6 by its end, and 1-20 by the
    // third test, as neither of its ends lies inside.
    if (r.kind == 3) {
        const LONG a = r.page, b = RowRangeEnd(r);
        return (s >= a && s <= b) || (e >= a && e <= b) || (s < a && b < e);
    }
    // The old row is a single page here. A new range 3-8 is refused over a row at page 5, but a
    // new single page on the same page is no overlap: the merge lets it replace the row.
    return kind == 3 && s <= r.page && r.page <= e;
}

// The merge of InsertChapterPages into `rows` (capacity c) from the old list `old`.
// 0 merged, else the message of the refusal. Each entry is compared with every row
// of the old list, not only with the one at the output position, so that a range
// reaching over a later row is found too.
int MergeChapterPages(SettingsContext* ctx, ChapterRow* rows, const ChapterRow* old, int c, const DWORD* pages,
                      const WCHAR* texts) {
    // One kind, tray and print setting holds for all pages of a call; they are read once from the
    // work fields.
    const auto kind = static_cast<BYTE>(GetFieldValue(ctx, kId_wdmChapterKind));
    const auto tray = static_cast<WORD>(GetFieldValue(ctx, kId_wdmChapterTray));
    const auto print = static_cast<BYTE>(GetFieldValue(ctx, kId_wdmChapterPrint));
    // The cover counts only when it is switched on and is not of the blank type.
    const bool coverOn = GetFieldValue(ctx, kId_qdmFuncSelectCover) != 0 && GetFieldValue(ctx, kId_qdmCoverType) != kVal_CoverType_Blank;
    // Indexes of the next output row, the next old row and the next new page.
    int out = 0, o = 0, p = 0;
    // The old list ends at its first empty row, and never beyond its last place.
    auto oldPage = [&]() -> WORD { return o < c ? old[o].page : 0; };
    // A merge of two lists that compares only their heads, so the pages have to arrive in
    // ascending order for the result to be ascending. With old rows 3 and 8 and new pages 5 and 8,
    // the output is 3, the new 5 and the new 8. The page list must end with 0.
    while (oldPage() != 0 || pages[p] != 0) {
        // Tested before the next entry is looked at, so a full output with anything left in either
        // list is refused.
        if (out >= c) return kChapterRefusedCapacity;
        const DWORD page = pages[p];
        // A row stores its page in 16 bits. InsertRequestedRange passes 0x10000 on purpose to end
        // here.
        if (page > 0xFFFF) return kChapterRefusedPage;
        if (page != 0) {
            // The texts are one block with a fixed stride: the text of page p starts at p times
            // kChapterRangeLength.
            const WCHAR* text = texts != nullptr ? texts + static_cast<size_t>(p) * kChapterRangeLength : nullptr;
            const LONG s = static_cast<LONG>(page);
            // For any other kind, or a range without texts, the entry covers its start page alone.
            const LONG e = kind == 3 && text != nullptr ? RangeEnd(text, kChapterRangeLength) : s;
            for (int i = 0; i < c && old[i].page != 0; ++i)
                if (OverlapsChapterRow(old[i], kind, s, e)) return kChapterRefusedOverlap;
            // A range may not begin on page 1 while a cover is in use; a range that starts later
            // is accepted.
            if (kind == 3 && coverOn && s == 1) return kChapterRefusedCover;
        }
        // Compared with the row written last, which is enough because equal pages arrive next to
        // each other in ascending input.
        if (page != 0 && out > 0 && rows[out - 1].page == page) {
            ++p;  // a page given twice
            continue;
        }
        // The new page goes out when the old list is used up or its head is at or behind the new
        // page. Once the new list has ended, page is 0 and the old rows are copied to the end; p
        // then stays on the terminator.
        if (oldPage() == 0 || (page != 0 && oldPage() >= page)) {
            ChapterRow row{};
            row.page = static_cast<WORD>(page);
            row.kind = kind;
            // The other kinds keep tray and print at 0.
            if (kind == 0 || kind == 3) {
                row.tray = tray;
                row.print = print;
            }
            if (kind == 3 && texts != nullptr) CopyRangeText(row.pageRange, texts + static_cast<size_t>(p) * kChapterRangeLength);
            // Tested before p moves on. Stepping over the old row here is what makes the new one
            // take its place.
            if (oldPage() == page) ++o;  // the new row replaces the old one
            ++p;
            rows[out++] = row;
        } else {
            rows[out++] = old[o++];
        }
    }
    // Clears up to and including index c, so the list ends with an empty row even when it is full.
    // This needs an array of c + 1 rows.
    for (int i = out; i <= c; ++i) rows[i] = ChapterRow{};
    return 0;
}

// Step 3 of InsertChapterPages: the distinct trays of chapter starts and of page
// ranges (at most wdmChapterTrayMax together, at most eight of each kind), written
// into the use-tray settings, and no print-2 row on a tray that a print-1 row uses.
// 0 accepted, else the message of the refusal.
int ValidateChapterTrays(SettingsContext* ctx, const ChapterRow* rows, int c) {
    // One mask for chapter starts and one for ranges, each with a bit per tray already counted.
    // Starts on trays A and B and a range on B give 2 starts, 1 range and 2 distinct trays.
    DWORD startMask = 0, rangeMask = 0;
    int distinct = 0, starts = 0, ranges = 0;
    const int trayMax = WordSetting(ctx, kId_wdmChapterTrayMax);
    for (int i = 0; i < c && rows[i].page != 0; ++i) {
        const ChapterRow& row = rows[i];
        // The mask keeps the shift below the width of the word. A tray that is not in the bit
        // table gets bit 0, so such trays count as one.
        const DWORD bit = DWORD{1} << (GetChapterTrayBit(ctx, row.tray) & 31);
        // Has to run before either mask is changed below, or a tray's first use would already look
        // counted.
        if ((row.kind == 0 || row.kind == 3) && !(startMask & bit) && !(rangeMask & bit)) ++distinct;
        if (row.kind == 0 && !(startMask & bit)) {
            startMask |= bit;
            ++starts;
            // The limit applies to both kinds together, the eight slots to this kind alone. It is
            // tested before the write because starts - 1 is the index into the id array.
            if (trayMax < distinct || starts > kUseTraySlots) return kChapterRefusedTrays;
            // The count grows with each new tray, so it matches the slots filled so far.
            SetFieldValue(ctx, kId_wdmChapterTrayNum, static_cast<DWORD>(starts));
            SetFieldValue(ctx, kChapterUseTrayIds[starts - 1], row.tray);
        } else if (row.kind == 3 && !(rangeMask & bit)) {
            // The same steps for ranges, with their own mask, slots and count. A tray used by both
            // kinds takes a slot in each.
            rangeMask |= bit;
            ++ranges;
            if (trayMax < distinct || ranges > kUseTraySlots) return kChapterRefusedTrays;
            SetFieldValue(ctx, kId_wdmDesignTrayNum, static_cast<DWORD>(ranges));
            SetFieldValue(ctx, kDesignUseTrayIds[ranges - 1], row.tray);
        }
        // Looks through the whole list and not just the earlier rows, so the refusal does not
        // depend on which of the two rows comes first.
        if (row.print == 2)
            for (int j = 0; j < c && rows[j].page != 0; ++j)
                if (rows[j].print == 1 && rows[j].tray == row.tray) return kChapterRefusedPrint;
    }
    return 0;
}

// The bin value (dmDefaultSource) of a tray code, or 0 when the map has none.
DWORD BinValueOfTrayCode(DWORD code) {
    // The map runs from device code to bin value, and a target of 0 ends it.
    for (const DeviceCodeRow* row = GetTrayBinCodeMap(); row != nullptr && row->target != 0; ++row)
        if (row->code == code) return row->target;
    return 0;
}

// Event 8: a tray attribute word against a query kind.
WORD TestTrayAttributes(DWORD attributes, ULONGLONG kind) {
    // Kind 0 asks for any of the three tray bits, 0xE0 being 0x20, 0x40 and 0x80 together; kinds 1
    // to 3 ask for one each. Attributes of 0x40 answer 1 to kinds 0 and 2, and 0 to kinds 1 and 3.
    switch (kind) {
    case 0: return (attributes & 0xE0) != 0 ? 1 : 0;
    case 1: return (attributes & 0x20) != 0 ? 1 : 0;
    case 2: return (attributes & 0x40) != 0 ? 1 : 0;
    case 3: return (attributes & 0x80) != 0 ? 1 : 0;
    default: return 0;
    }
}

// Event 9: the first of the three default chapter trays the attribute word names.
void SetDefaultChapterTray(SettingsContext* ctx, const DefaultChapterTrayEvent* event) {
    WORD id;
    BYTE mark;
    // The lowest bit wins: attributes of 0x60 set the first default tray and leave the second
    // alone.
    if (event->attributes & 0x20) {
        id = kId_qdmChapterDefTray1;
        mark = 0x04;
    } else if (event->attributes & 0x40) {
        id = kId_qdmChapterDefTray2;
        mark = 0x08;
    } else if (event->attributes & 0x80) {
        id = kId_qdmChapterDefTray3;
        mark = 0x10;
    } else {
        // None of the three bits is set, so neither a setting nor the caller's mark changes.
        return;
    }
    SetFieldValue(ctx, id, event->trayBin);
    // Adds the mark to those already there, so calls for several trays collect in one byte.
    if (event->flag != nullptr) *event->flag = static_cast<BYTE>(*event->flag | mark);
}

// Event 24: a settings file was read or written; its chapter rows go with it.
void TransferChapterRowsWithFile(SettingsContext* ctx, const SettingsFileFinishedEvent* event) {
    const auto f = static_cast<DWORD>(event->flags);
    FieldDescriptor* count = FindFieldDescriptor(ctx, kId_wdmChapterNum);
    // Either of the bits 0x4 and 0x8 of the count field is enough. A context without that field
    // counts as not preset.
    const bool preset = count != nullptr && (count->flags & 0xC) != 0;
    // Flags 1 and 9 load, 5 loads only with a preset count; 2 stores, 6 stores only with a preset
    // count; 3 and 10 do neither. Loading is tested first, so 7 with a preset count loads.
    if (f == 1 || ((f & 0x4) && (f & 0x1) && preset) || ((f & 0x8) && (f & 0x1)))
        LoadChapterRows(ctx, event->path, f);
    else if (f == 2 || ((f & 0x4) && (f & 0x2) && preset))
        StoreChapterRows(ctx, event->path);
}

int ChaptersCommand(SettingsContext* ctx, WORD code, void*) {
    // The bounds test also keeps the subtraction below inside kSheetMediaTypeIds.
    if (code < kCommandCopyMediaTypeFirst || code > kCommandCopyMediaTypeLast) return 0;
    SyncSheetMediaTypes(ctx, kSheetMediaTypeIds[code - kCommandCopyMediaTypeFirst]);
    return 1;
}

// The chapters module also decides which fields the chapter-mode walks of the
// persistence and of settings files touch: only the chapter work fields 1019-1032
// are stored and loaded under their own names, and the design fields 1033-1041 stay
// out of settings files. Without this answer every field would be renamed into the
// user INI file.
int ChaptersEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    switch (event) {
    case kEventStoreStoredField:
    case kEventLoadStoredField: {
        if (record == nullptr) return 0;
        auto* stored = static_cast<StoredFieldEvent*>(record);
        // An event without a field is treated as id 0.
        WORD id = stored->field != nullptr ? static_cast<WORD>(stored->field->id) : 0;
        // Chapter fields are left to the caller: 0 is returned and skip is not touched. All other
        // fields are marked to be skipped.
        if (kIds_Chapters.Holds(id)) return 0;
        stored->skip = 1;
        return 1;
    }
    case kEventSettingsFileField: {
        if (record == nullptr) return 0;
        auto* file = static_cast<SettingsFileFieldEvent*>(record);
        WORD id = file->field != nullptr ? static_cast<WORD>(file->field->id) : 0;
        // The opposite test to the one above: here the listed fields are the ones left out.
        if (!kIds_DesignTrays.Holds(id)) return 0;
        file->skip = 1;
        return 1;
    }
    case kEventTrayAttributeQuery: {
        auto* query = static_cast<TrayAttributeQueryEvent*>(record);
        if (query != nullptr) query->answer = TestTrayAttributes(query->attributes, query->kind);
        return 1;
    }
    case kEventDefaultChapterTray:
        if (record != nullptr) SetDefaultChapterTray(ctx, static_cast<DefaultChapterTrayEvent*>(record));
        return 1;
    case kEventResetDefaultTrays: {
        // All three default trays get the same bin value, or 0 when the map has no row for the
        // code.
        const DWORD bin = BinValueOfTrayCode(kDefaultTrayCode);
        SetFieldValue(ctx, kId_qdmChapterDefTray1, bin);
        SetFieldValue(ctx, kId_qdmChapterDefTray2, bin);
        SetFieldValue(ctx, kId_qdmChapterDefTray3, bin);
        return 1;
    }
    case kEventSettingsApplied:
        // LoadChapterSettingsOnce raises this event after reading the fields, so freshly loaded
        // rows pass through the rules as well.
        RevalidateChapterTrays(ctx);
        return 1;
    case kEventChapterSettingsNeeded: {
        // Loads even without a record; the record only receives the result.
        const int result = LoadChapterSettingsOnce(ctx);
        if (record != nullptr) static_cast<ChapterSettingsEvent*>(record)->answer = static_cast<DWORD>(result);
        return 1;
    }
    case kEventChapterSettingsMaybeNeeded:
        // Loads only while the chapter function is switched on, but the event is answered either
        // way.
        if (GetFieldValue(ctx, kId_qdmFuncSelectChapter) != 0) EnsureChapterSettingsLoaded(ctx);
        return 1;
    case kEventAreaFieldsLoaded:
    case kEventAreaFieldsSaved: {
        auto* area = static_cast<AreaFieldsEvent*>(record);
        // Only stored area 3 in chapter mode carries rows. LoadChapterRows goes by the count in
        // the context, so the rows are read after the fields are in. The answer is 0 even when the
        // rows were moved.
        if (area == nullptr || area->area != 3 || area->mode != kLoadChapterMode) return 0;
        if (event == kEventAreaFieldsLoaded) LoadChapterRows(ctx, nullptr, 0);
        else StoreChapterRows(ctx, nullptr);
        return 0;
    }
    case kEventSettingsFileFinished:
        if (record != nullptr) TransferChapterRowsWithFile(ctx, static_cast<SettingsFileFinishedEvent*>(record));
        return 0;
    default:
        return 0;
    }
}

// Request 1: profile `index` into the add-profile items, and the name item's text
// into the caller's buffer, cut to its capacity.
int CopyCmmProfileName(SettingsContext* ctx, int index, ModuleDataRequest* record) {
    // The name field is found through the dialog: the control of the add-profile page, then its
    // symbol, then the symbol's field. Any missing link answers 0 and leaves the buffer untouched.
    DialogControlRow* control = FindControlById(ctx, FindDialogPage(ctx, kIdd_CMMADDPROFILE), kIdc_CMM_EDIT_NAME);
    if (control == nullptr) return 0;
    const SymbolRow* symbol = FindSymbolByKey(static_cast<WORD>(control->symbolKey));
    FieldDescriptor* field =
        symbol != nullptr && symbol->fieldId != 0 ? FindFieldDescriptor(ctx, static_cast<WORD>(symbol->fieldId)) : nullptr;
    if (field == nullptr) return 0;
    // Has to come before the text is read, since it fills the items that GetFieldText reads. From
    // here on the request answers 1, even without a usable buffer.
    LoadCmmProfileByItemId(ctx, index);
    auto* buffer = static_cast<WCHAR*>(record->first);
    if (buffer == nullptr || record->capacity == 0) return 1;
    // GetFieldText needs the field's size in characters and at least 6.
    const size_t bytes = (GetPackedSize(field->packed) + 8) * sizeof(WCHAR);
    auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    if (text == nullptr) {
        buffer[0] = 0;
        return 1;
    }
    GetFieldText(ctx, field, text);
    size_t i = 0;
    // The capacity counts characters including the terminator: 5 leaves room for 4.
    for (; i + 1 < record->capacity && text[i] != 0; ++i) buffer[i] = text[i];
    buffer[i] = 0;
    GlobalFree(text);
    return 1;
}

// Writes the decimal text of `value` at `text` (11 characters hold any value);
// answers the characters written.
int FormatDecimal(WCHAR* text, DWORD value) {
    return wtext::FormatDecimal(text, 11, value);
}

// Request 2: one page or a page range inserted against the chapter dialog.
int InsertRequestedRange(SettingsContext* ctx, ModuleDataRequest* record) {
    DialogPage* dialog = FindDialogPage(ctx, kIdd_DIALOG_CHAPTER);
    if (dialog == nullptr) return 0;
    // Kept at 64 bits until they are checked, so that a large number is not cut into a valid page
    // first.
    const LONGLONG start = record->value[0], end = record->value[2];
    // The text buffer holds 64 characters; a range text of two pages fits in 12.
    WCHAR text[64] = {};
    // An end of 0 is allowed and stands for a single page; a start of 0 is not.
    const bool validPages = start >= 1 && start <= 0xFFFF && end >= 0 && end <= 0xFFFF;
    if (validPages) {
        int n = FormatDecimal(text, static_cast<DWORD>(start));
        // Start 3 and end 8 give "3-8", while an end of 0 or 3 gives just "3".
        if (end != 0 && end != start) {
            // Written over the terminator of the first number; the second number brings its own.
            text[n++] = u'-';
            FormatDecimal(text + n, static_cast<DWORD>(end));
        }
    }
    WCHAR range[kChapterRangeLength];
    CopyRangeText(range, text);
    // Page 0 would read as an empty list, which changes nothing and succeeds. The value 0x10000
    // makes the merge refuse bad input with its page message.
    const DWORD pages[2] = {validPages ? static_cast<DWORD>(start) : 0x10000u, 0};
    // The result of the insertion, 0 or 1, goes into the record; the return value only says that
    // the request was carried out.
    record->value[3] = InsertChapterPages(ctx, dialog, pages, range);
    return 1;
}

// Request 5: row `index` as the INI holds it.
void ReadRequestedRow(SettingsContext* ctx, ModuleDataRequest* record) {
    const LONGLONG index = record->value[0];
    // A negative or too large index answers an empty row instead of being cut to an int.
    if (index < 0 || index > 0xFFFF) {
        for (int i = 1; i < 6; ++i) record->value[i] = 0;
        return;
    }
    const int row = static_cast<int>(index);
    // Reads the user INI file and not the array, so changes that have not been stored do not show.
    record->value[1] = ReadChapterInt(ctx, row, kChapterFieldPage, nullptr, 0);
    record->value[2] = ReadChapterInt(ctx, row, kChapterFieldKind, nullptr, 0);
    record->value[3] = ReadChapterInt(ctx, row, kChapterFieldTray, nullptr, 0);
    record->value[4] = ReadChapterInt(ctx, row, kChapterFieldPrint, nullptr, 0);
    if (record->value[2] == 3) {
        WCHAR text[kChapterRangeLength];
        ReadChapterText(ctx, row, kChapterFieldPageRange, nullptr, 0, text);
        // The fifth value is the last page of a range: "3-8" gives 8, and an empty text gives the
        // start page.
        record->value[5] = text[0] == 0 ? record->value[1] : RangeEnd(text, kChapterRangeLength);
    }
}

}  // namespace

ChapterRow* EnsureChapterArray(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    // One row more than the maximum, so that a full list still ends with an empty row. The merge,
    // the loader and the copies rely on this extra row.
    const int needed = ChapterCapacity(ctx) + 1;
    const int have = AllocatedRows(ctx);
    // The array only grows; a lowered maximum keeps the larger block.
    if (have >= needed) return static_cast<ChapterRow*>(ctx->working->chapters.rows);
    auto* rows = static_cast<ChapterRow*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(needed) * sizeof(ChapterRow)));
    // The old array stays in place and valid when memory runs out.
    if (rows == nullptr) return nullptr;
    if (ctx->working->chapters.rows != nullptr) {
        // GPTR memory is zeroed, so the rows behind the copied ones are empty.
        std::memcpy(rows, ctx->working->chapters.rows, static_cast<size_t>(have) * sizeof(ChapterRow));
        // Row pointers taken before this point are no longer valid; fetch them again after any
        // call that may grow the array.
        GlobalFree(ctx->working->chapters.rows);
    }
    ctx->working->chapters.rows = rows;
    return rows;
}

ChapterRow* GetChapterRow(SettingsContext* ctx, int index) {
    // Bounded by the rows in use and not by the allocated ones. StoreChapterRows takes the null
    // answer as its end.
    if (ctx == nullptr || ctx->working == nullptr || index < 0 || index >= ChaptersInUse(ctx)) return nullptr;
    ChapterRow* rows = EnsureChapterArray(ctx);
    return rows != nullptr ? &rows[index] : nullptr;
}

int GetFirstChapterRow(const SettingsContext* ctx, BYTE* kind, WORD* page) {
    // Does not allocate: a context whose array was never made has no first row.
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->chapters.rows == nullptr) return 0;
    const auto* row = static_cast<const ChapterRow*>(ctx->working->chapters.rows);
    // The two outputs keep their values when the answer is 0.
    if (row->page == 0) return 0;
    *kind = row->kind;
    *page = row->page;
    return 1;
}

void FormatChapterKey(WCHAR* buffer, int index, int field) {
    static constexpr const WCHAR* kNames[] = {u"wdmChapterPage", u"wdmChapterTray", u"wdmChapterKind",
                                              u"wdmChapterPrint", u"wdmChapterPageRange"};
    // Cleared first, so an unknown field or a negative index leaves an empty key.
    buffer[0] = 0;
    if (field < kChapterFieldPage || field > kChapterFieldPageRange || index < 0) return;
    int n = 0;
    for (const WCHAR* name = kNames[field - 1]; *name != 0; ++name) buffer[n++] = *name;
    // Keys count from 1: index 0 with the page field gives "wdmChapterPage1". The longest name has
    // 19 characters, so with ten digits and the terminator a key needs 30 of the 32 the callers
    // provide.
    FormatDecimal(buffer + n, static_cast<DWORD>(index) + 1);
}

int ReadChapterInt(SettingsContext* ctx, int index, int field, LPCWSTR path, DWORD flags) {
    WCHAR key[32];
    FormatChapterKey(key, index, field);
    LPCWSTR section =
        (flags & kChapterReadLanguageSection) ? StoreSettingsLanguageCode(ctx) : GetPrinterSectionName(ctx);
    // A missing key reads as 0, which for the page field means an empty row.
    return ReadIniInt(section, key, 0, ChapterIniPath(ctx, path));
}

void ReadChapterText(SettingsContext* ctx, int index, int field, LPCWSTR path, DWORD flags, WCHAR* text) {
    WCHAR key[32];
    FormatChapterKey(key, index, field);
    LPCWSTR section =
        (flags & kChapterReadLanguageSection) ? StoreSettingsLanguageCode(ctx) : GetPrinterSectionName(ctx);
    // Makes the text empty before the read; the buffer has to hold kChapterRangeLength characters.
    text[0] = 0;
    ReadIniString(section, key, u"", text, kChapterRangeLength, ChapterIniPath(ctx, path));
}

void WriteChapterInt(SettingsContext* ctx, int index, int field, int value, LPCWSTR path) {
    WCHAR key[32];
    FormatChapterKey(key, index, field);
    // Writing uses the printer section in all cases; the language section is an option for reading
    // alone.
    WriteIniInt(ChapterIniPath(ctx, path), GetPrinterSectionName(ctx), value, key);
}

void WriteChapterText(SettingsContext* ctx, int index, int field, LPCWSTR text, LPCWSTR path) {
    WCHAR key[32];
    FormatChapterKey(key, index, field);
    WriteIniString(GetPrinterSectionName(ctx), key, text, ChapterIniPath(ctx, path));
}

int LoadChapterRows(SettingsContext* ctx, LPCWSTR path, DWORD flags) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    const int capacity = ChapterCapacity(ctx);
    const int count = ChaptersInUse(ctx);
    // Writes the held count back, so the setting agrees with the rows filled below. Without a
    // difference the field is not touched.
    if (count != WordSetting(ctx, kId_wdmChapterNum)) SetCount(ctx, count);
    ChapterRow* rows = EnsureChapterArray(ctx);
    // Without an array no row is loaded, but the count is still the answer.
    if (rows == nullptr) return count;
    for (int i = 0; i < capacity; ++i) {
        // Starts from an empty row, so places from the count up to the capacity lose whatever they
        // held before.
        ChapterRow row{};
        if (i < count) {
            // A page outside 0-65535 is no page: the row stays empty.
            const int page = ReadChapterInt(ctx, i, kChapterFieldPage, path, flags);
            row.page = page >= 0 && page <= 0xFFFF ? static_cast<WORD>(page) : 0;
            row.kind = static_cast<BYTE>(ReadChapterInt(ctx, i, kChapterFieldKind, path, flags));
            row.tray = static_cast<WORD>(ReadChapterInt(ctx, i, kChapterFieldTray, path, flags));
            row.print = static_cast<BYTE>(ReadChapterInt(ctx, i, kChapterFieldPrint, path, flags));
            ReadChapterText(ctx, i, kChapterFieldPageRange, path, flags, row.pageRange);
            // Guarantees a terminator in the last place, whatever was read.
            row.pageRange[kChapterRangeLength - 1] = 0;
        }
        rows[i] = row;
    }
    // The extra row behind the capacity, which ends a full list.
    rows[capacity] = ChapterRow{};
    return count;
}

void StoreChapterRows(SettingsContext* ctx, LPCWSTR path) {
    for (int i = 0;; ++i) {
        const ChapterRow* row = GetChapterRow(ctx, i);
        // No more rows in use, or no array: the normal end when the list has no gap.
        if (row == nullptr) return;
        WriteChapterInt(ctx, i, kChapterFieldPage, row->page, path);
        WriteChapterInt(ctx, i, kChapterFieldKind, row->kind, path);
        WriteChapterInt(ctx, i, kChapterFieldTray, row->tray, path);
        WriteChapterInt(ctx, i, kChapterFieldPrint, row->print, path);
        WCHAR text[kChapterRangeLength];
        // The copy is terminated and padded before it is written as text.
        CopyRangeText(text, row->pageRange);
        WriteChapterText(ctx, i, kChapterFieldPageRange, text, path);
        // An empty row inside the count ends the list: it is written out, then the count is cut to
        // its index. With a count of 5 and an empty fourth row, four rows are written and the
        // count becomes 3.
        if (row->page == 0) {
            SetCount(ctx, i);
            return;
        }
    }
}

int InsertChapterPages(SettingsContext* ctx, DialogPage* /*dialog*/, const DWORD* pages, const WCHAR* texts,
                       int* refusal) {
    int dummy = 0;
    int& message = refusal != nullptr ? *refusal : dummy;
    message = 0;
    // Returns 1 with the message left at 0, as the two allocation checks below do; a caller sees a
    // failure without a refusal reason.
    if (ctx == nullptr || ctx->working == nullptr || pages == nullptr) return 1;
    const int c = ChapterCapacity(ctx);
    ChapterRow* rows = EnsureChapterArray(ctx);
    if (rows == nullptr) return 1;
    // The merge writes into the live array while it reads the old list, so it needs a separate
    // copy, which also serves to undo a refusal. The length includes the extra row.
    RowCopy old(rows, c + 1);
    if (old.rows == nullptr) return 1;
    // The old list must end within its bounds even if the extra row held something.
    old.rows[c] = ChapterRow{};
    int out = 0;
    message = MergeChapterPages(ctx, rows, old.rows, c, pages, texts);
    if (message == 0) {
        while (out < c && rows[out].page != 0) ++out;
        // The trays are judged on the merged list, so old and new rows count together.
        message = ValidateChapterTrays(ctx, rows, c);
    }
    if (message != 0) {
        // Puts back the whole array with its extra row; the chapter count has not been changed at
        // this point.
        std::memcpy(rows, old.rows, static_cast<size_t>(c + 1) * sizeof(ChapterRow));
        return 1;
    }
    // Written only once both checks have passed, so a refused insertion keeps the old count.
    SetCount(ctx, out);
    return 0;
}

int DeleteChapterRow(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->interfaceState == nullptr) return 1;
    // Deleting is tied to the chapter dialog: without its choice control the call fails.
    if (FindControlById(ctx, FindDialogPage(ctx, kIdd_DIALOG_CHAPTER), kIdc_CHAPTER_CHOICE_CHAPTER) == nullptr) return 1;
    // The row number is taken from the interface state; request 3 stores it there just before
    // calling.
    const DWORD index = ctx->working->interfaceState->chapterValue;
    // The index comes from another program: only a row in use can be deleted.
    if (index >= static_cast<DWORD>(ChaptersInUse(ctx))) return 1;
    return RemoveChapterRow(ctx, static_cast<int>(index));
}

int RemoveChapterRow(SettingsContext* ctx, int index) {
    // Passing this test also means that the capacity is at least 1, which the write to row c - 1
    // below needs.
    if (ctx == nullptr || ctx->working == nullptr || index < 0 || index >= ChaptersInUse(ctx)) return 1;
    const int c = ChapterCapacity(ctx);
    ChapterRow* rows = EnsureChapterArray(ctx);
    if (rows == nullptr) return 1;
    RowCopy old(rows, c + 1);
    if (old.rows == nullptr) return 1;
    // Closes the gap by moving each later row up one place: removing index 1 from 3, 5, 8 leaves
    // 3, 8.
    for (int i = index; i + 1 < c; ++i) rows[i] = old.rows[i + 1];
    rows[c - 1] = ChapterRow{};
    // The new count is the index of the first empty row. One is always found, since the last place
    // was just cleared.
    for (int i = 0; i < c; ++i) {
        if (rows[i].page == 0) {
            // The earlier count has to be saved before SetCount overwrites it.
            ctx->working->chapters.previousCount = WordSetting(ctx, kId_wdmChapterNum);
            SetCount(ctx, i);
            break;
        }
    }
    return 0;
}

int ClearChapterRows(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    const int c = ChapterCapacity(ctx);
    // Without an array there is nothing to clear, but the count still goes to 0 below.
    if (ChapterRow* rows = EnsureChapterArray(ctx))
        for (int i = 0; i < c; ++i) rows[i] = ChapterRow{};
    ctx->working->chapters.previousCount = WordSetting(ctx, kId_wdmChapterNum);
    SetCount(ctx, 0);
    return 0;
}

// Answers 0 for equal lists and 1 for a difference or a missing list. The range texts take no part
// in the comparison.
int CompareChapterRowLists(SettingsContext* ctx, const ChapterRow* a, const ChapterRow* b) {
    if (a == nullptr || b == nullptr) return 1;
    // The length comes from the context, so both lists must hold at least as many rows as are in
    // use there.
    const int count = ChaptersInUse(ctx);
    for (int i = 0; i < count; ++i)
        if (a[i].page != b[i].page || a[i].kind != b[i].kind || a[i].tray != b[i].tray || a[i].print != b[i].print)
            return 1;
    return 0;
}

const TrayBitRow* GetTrayBitTable() { return kTrayBitTable; }

// Fills the use-tray settings from the rows as ValidateChapterTrays does, but never refuses.
// Starts on trays A, B and A again put A into slot 1, B into slot 2 and 2 into the count.
void RecomputeChapterUseTrays(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    const int c = ChapterCapacity(ctx);
    const ChapterRow* rows = EnsureChapterArray(ctx);
    if (rows == nullptr) return;
    DWORD startMask = 0, rangeMask = 0;
    int starts = 0, ranges = 0;
    for (int i = 0; i < c && rows[i].page != 0; ++i) {
        const ChapterRow& row = rows[i];
        const DWORD bit = DWORD{1} << (GetChapterTrayBit(ctx, row.tray) & 31);
        // Past the eighth slot a tray has no setting to go to; the first ones stay.
        if (row.kind == 0 && !(startMask & bit) && starts < kUseTraySlots) {
            startMask |= bit;
            SetFieldValue(ctx, kChapterUseTrayIds[starts++], row.tray);
        } else if (row.kind == 3 && !(rangeMask & bit) && ranges < kUseTraySlots) {
            rangeMask |= bit;
            SetFieldValue(ctx, kDesignUseTrayIds[ranges++], row.tray);
        }
    }
    // Both counts are written even when they are 0. Slots above the count are not cleared, so read
    // them only up to the count.
    SetFieldValue(ctx, kId_wdmChapterTrayNum, static_cast<DWORD>(starts));
    SetFieldValue(ctx, kId_wdmDesignTrayNum, static_cast<DWORD>(ranges));
}

int GetChapterTrayBit(SettingsContext* ctx, DWORD tray) {
    // The table is keyed by option id while a row stores the field value, so the value is mapped
    // first.
    const DWORD option = MapFieldValueToOption(ctx, FindFieldDescriptor(ctx, kId_wdmChapterTray), tray);
    for (const TrayBitRow* row = kTrayBitTable; row->optionId != 0; ++row)
        if (row->optionId == option) return row->bit;
    // Also the answer for a tray that the table does not list.
    return 0;
}

void RevalidateChapterTrays(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    // The two work fields serve as scratch for the loop below, so what the user had in them is
    // kept and put back at the end.
    const ULONGLONG keptTray = GetFieldValue(ctx, kId_wdmChapterTray);
    const ULONGLONG keptPrint = GetFieldValue(ctx, kId_wdmChapterPrint);
    const ModelOffset trayItem = FindItemNodeById(kId_wdmChapterTray, ctx);
    const ModelOffset printItem = FindItemNodeById(kId_wdmChapterPrint, ctx);
    const WORD count = static_cast<WORD>(ChaptersInUse(ctx));
    for (WORD i = 0; i < count; ++i) {
        ChapterRow* row = GetChapterRow(ctx, i);
        if (row == nullptr) break;
        // The rules work on the fields and not on the rows, so each row's values go through the
        // fields and are read back.
        SetFieldValue(ctx, kId_wdmChapterTray, row->tray);
        if (trayItem != 0) RunItemTransact(trayItem, ctx);
        const auto tray = static_cast<WORD>(GetFieldValue(ctx, kId_wdmChapterTray));
        // The rules replaced the tray. The use-tray setting that named the old one has to follow,
        // or it would point at a tray no longer used by this row.
        if (tray != row->tray) {
            for (WORD id : kChapterUseTrayIds) {
                if (static_cast<WORD>(GetFieldValue(ctx, id)) == row->tray) {
                    SetFieldValue(ctx, id, tray);
                    // One slot per distinct tray, so the first match is enough. A later row with
                    // the same old tray finds no slot left to change.
                    break;
                }
            }
            // Only after the search, which still needs the old value.
            row->tray = tray;
        }
        // The print value follows the tray, so its rules run while the field holds the row's final
        // tray.
        SetFieldValue(ctx, kId_wdmChapterPrint, row->print);
        if (printItem != 0) RunItemTransact(printItem, ctx);
        row->print = static_cast<BYTE>(GetFieldValue(ctx, kId_wdmChapterPrint));
    }
    // Written directly, without running the rules again.
    SetFieldValue(ctx, kId_wdmChapterTray, keptTray);
    SetFieldValue(ctx, kId_wdmChapterPrint, keptPrint);
}

int LoadChapterSettingsOnce(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    // Loading a second time would overwrite changes not yet saved; later calls answer 1 without
    // reading anything.
    if (ctx->working->chapters.rowsLoaded) return 1;
    const int result = LoadStoredFields(ctx->printer, ctx, 3, kLoadChapterMode);
    // The limits are read after the stored fields and before the event, because the pass over the
    // rows is bounded by them.
    ReadChapterLimits(ctx);
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
    // Set whatever the result was, so a failed load is not tried again for this context.
    ctx->working->chapters.rowsLoaded = 1;
    return result;
}

// Goes through the event instead of calling the loader directly; ChaptersEvent runs
// LoadChapterSettingsOnce and puts its result into the record.
int EnsureChapterSettingsLoaded(SettingsContext* ctx) {
    ChapterSettingsEvent event{1, 1};
    DispatchContextEvent(ctx, kEventChapterSettingsNeeded, &event);
    return static_cast<int>(event.answer);
}

int SaveChapterSettings(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    // Uses the same stored area, 3, as the load.
    return SaveStoredFields(ctx->printer, ctx, 3, kSaveChapterMode);
}

void ReadChapterLimits(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    LPCWSTR section = GetPrinterSectionName(ctx);
    LPCWSTR path = GetUserIniPath(ctx);
    const FieldDescriptor* maxField = FindFieldDescriptor(ctx, kId_wdmChapterMax);
    const FieldDescriptor* trayMaxField = FindFieldDescriptor(ctx, kId_wdmChapterTrayMax);
    // The key is the field's own value name where it has one, else the default name.
    LPCWSTR maxKey = maxField != nullptr && maxField->valueName != nullptr ? maxField->valueName : kDefaultChapterMaxKey;
    LPCWSTR trayMaxKey = trayMaxField != nullptr && trayMaxField->valueName != nullptr ? trayMaxField->valueName
                                                                                        : kDefaultChapterTrayMaxKey;
    // A missing key gives a maximum of 0: then no row counts as in use, and inserting a page is
    // refused for capacity.
    SetFieldValue(ctx, kId_wdmChapterMax, static_cast<DWORD>(ReadIniInt(section, maxKey, 0, path)));
    SetFieldValue(ctx, kId_wdmChapterTrayMax, static_cast<DWORD>(ReadIniInt(section, trayMaxKey, 0, path)));
}

void SyncSheetMediaTypes(SettingsContext* ctx, WORD sourceId) {
    // Read once before the writes, so all the other media types get the same value.
    const ULONGLONG value = GetFieldValue(ctx, sourceId);
    for (WORD id : kSheetMediaTypeIds)
        if (id != sourceId) SetFieldValue(ctx, id, value);
}

int HandleModuleDataRequest(SettingsContext* ctx, int request, ModuleDataRequest* record) {
    // A missing record is refused here because each request below answers through it.
    if (ctx == nullptr || record == nullptr) return 0;
    switch (request) {
    case 0:
        record->value[0] = GetCmmCount(ctx);
        return 1;
    case 1:
        return CopyCmmProfileName(ctx, static_cast<int>(record->value[0]), record);
    case 2:
        return InsertRequestedRange(ctx, record);
    case 3:
        // Hands the row number over through the interface state. Without that state
        // DeleteChapterRow answers 1, so nothing is deleted.
        if (ctx->working != nullptr && ctx->working->interfaceState != nullptr)
            ctx->working->interfaceState->chapterValue = static_cast<DWORD>(record->value[0]);
        // 0 means the row was removed, 1 that it was not; the request itself counts as answered in
        // both cases.
        record->value[1] = DeleteChapterRow(ctx);
        return 1;
    case 4:
        record->value[0] = ClearChapterRows(ctx);
        return 1;
    case 5:
        ReadRequestedRow(ctx, record);
        return 1;
    case 6:
        // Both pointers are the caller's own lists and are only read.
        record->value[2] = CompareChapterRowLists(ctx, static_cast<const ChapterRow*>(record->first),
                                                  static_cast<const ChapterRow*>(record->second));
        return 1;
    default:
        return 0;
    }
}

// Row 4 has an 8-byte private block that its handlers are given but do not use.
constinit const FeatureModule kChaptersModuleRow = {8, nullptr, ChaptersCommand, ModuleDialogNotAnswered,
                                                    ChaptersEvent};
