// Computed condition items worked out from a context's current settings.

#include "core/model/computed_items.h"

#include <array>
#include <iterator>

#include "core/model/finisher_rules.h"
#include "core/model/tray_paper_rules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"

namespace {

// Each reader with the setting it reads, in reader order (checked below).
struct ReaderRow {
    // Must equal the row's own place in the table, because the lookups below index the table by
    // reader and don't search this column.
    int reader;
    WORD id;
};
// Indexed directly by CachedSetting, so a new reader needs its row at the same place as its
// enumerator. The rows written as a base plus an offset fill the gaps the enum leaves:
// kReadTray1Paper + 6 is the last of trays 1-7, and kReadTray26PaperLct1 follows as base + 7.
constexpr ReaderRow kReaders[] = {
    {kReadOrientation, kId_dmOrientation},
    {kReadDefaultSource, kId_dmDefaultSource},
    {kReadCoverTray, kId_qdmCoverInputTray},
    {kReadMarkPageTray, kId_qdmMPInputTray},
    {kReadFuncSelectStaple, kId_qdmFuncSelectStaple},
    {kReadStapleType, kId_qdmStapleType},
    {kReadFuncSelectPunch, kId_qdmFuncSelectPunch},
    {kReadPunchType, kId_qdmPunchType},
    {kReadFuncSelectNup, kId_qdmFuncSelectNup},
    {kReadNupType, kId_qdmNUPType},
    {kReadFuncSelectDuplex, kId_qdmFuncSelectDuplex},
    {kReadDuplexType, kId_qdmDuplexType},
    {kReadTray1Paper, kId_qdmTray1Paper},
    {kReadTray1Paper + 1, kId_qdmTray2Paper},
    {kReadTray1Paper + 2, kId_qdmTray3Paper},
    {kReadTray1Paper + 3, kId_qdmTray4Paper},
    {kReadTray1Paper + 4, kId_qdmTray5Paper},
    {kReadTray1Paper + 5, kId_qdmTray6Paper},
    {kReadTray1Paper + 6, kId_qdmTray7Paper},
    {kReadTray26PaperLct1, kId_qdmTray26PaperLCT1},
    {kReadTray27PaperLct2, kId_qdmTray27PaperLCT2},
    {kReadTray28PaperManual, kId_qdmTray28PaperManual},
    {kReadTray29PaperMulti, kId_qdmTray29PaperMulti},
    {kReadTray30PaperExt1, kId_qdmTray30PaperExt1},
    {kReadOptionLct1, kId_qdmSourceOptionTypeLCT1},
    {kReadOptionLct2, kId_qdmSourceOptionTypeLCT2},
    {kReadOptionManual, kId_qdmSourceOptionTypeManual},
    {kReadOptionMulti, kId_qdmSourceOptionTypeMulti},
    {kReadOptionFinMF, kId_qdmOutputOption2TypeFinMF},
    {kReadOptionFin100, kId_qdmOutputOption2TypeFin100},
    {kReadOptionPunch, kId_qdmOutputOptionTypePunch},
    {kReadOptionPunch3, kId_qdmOutputOption3TypePunch3},
    {kReadBackCoverTray, kId_qdmBackCoverInputTray},
    {kReadChapterTray, kId_wdmChapterTray},
    {kReadReverseCoverTray, kId_qdmReverseCoverInputTray},
    {kReadTrayOrient0, kId_qdmTrayOrient0},
    {kReadTrayOrient0 + 1, kId_qdmTrayOrient1},
    {kReadTrayOrient0 + 2, kId_qdmTrayOrient2},
    {kReadTrayOrient0 + 3, kId_qdmTrayOrient3},
    {kReadTrayOrient0 + 4, kId_qdmTrayOrient4},
    {kReadTrayOrient0 + 5, kId_qdmTrayOrient5},
    {kReadTrayOrient0 + 6, kId_qdmTrayOrient6},
    {kReadTrayOrient25, kId_qdmTrayOrient25},
    {kReadTrayOrient25 + 1, kId_qdmTrayOrient26},
    {kReadTrayOrient25 + 2, kId_qdmTrayOrient27},
    {kReadTrayOrient25 + 3, kId_qdmTrayOrient28},
    {kReadTrayOrient25 + 4, kId_qdmTrayOrient29},
    {kReadTrayLock0, kId_qdmTrayLock0},
    {kReadTrayLock0 + 1, kId_qdmTrayLock1},
    {kReadTrayLock0 + 2, kId_qdmTrayLock2},
    {kReadTrayLock0 + 3, kId_qdmTrayLock3},
    {kReadTrayLock0 + 4, kId_qdmTrayLock4},
    {kReadTrayLock0 + 5, kId_qdmTrayLock5},
    {kReadTrayLock0 + 6, kId_qdmTrayLock6},
    {kReadTrayLock25, kId_qdmTrayLock25},
    {kReadTrayLock25 + 1, kId_qdmTrayLock26},
    {kReadTrayLock25 + 2, kId_qdmTrayLock27},
    {kReadTrayLock25 + 3, kId_qdmTrayLock28},
    {kReadOptionFin1NA, kId_qdmOutputOption2TypeFIN1NA},
    {kReadOptionFin1EU, kId_qdmOutputOption2TypeFIN1EU},
    {kReadOptionFin1NE, kId_qdmOutputOption2TypeFIN1NE},
    {kReadOptionFin1NoPunch, kId_qdmOutputOption2TypeFIN1NoPunch},
    {kReadOptionFin3NA, kId_qdmOutputOption2TypeFIN3NA},
    {kReadOptionFin3EU, kId_qdmOutputOption2TypeFIN3EU},
    {kReadOptionFin3NE, kId_qdmOutputOption2TypeFIN3NE},
    {kReadOptionFin3NoPunch, kId_qdmOutputOption2TypeFIN3NoPunch},
    {kReadOptionFin4NA2, kId_qdmOutputOption2TypeFIN4NA2},
    {kReadOptionFin4EU, kId_qdmOutputOption2TypeFIN4EU},
    {kReadOptionPunch2, kId_qdmOutputOptionTypePunch2},
    {kReadOptionFinBF, kId_qdmOutputOptionTypeFinBF},
    {kReadOptionStacker, kId_qdmOutputOption3TypeStacker},
    {kReadOptionCuttingUnit, kId_qdmOutputOption3TypeCuttingUnit},
};
static_assert(std::size(kReaders) == kCachedSettingCount);
// A reader added to both the enum and the table passes the check above but still stops here until
// this number is raised.
static_assert(std::size(kReaders) == 72);

// Runs only while compiling. The count checks alone would miss two swapped rows, which would make
// two readers return each other's setting.
constexpr bool ReadersInOrder() {
    for (size_t i = 0; i < std::size(kReaders); ++i)
        if (kReaders[i].reader != static_cast<int>(i)) return false;
    return true;
}
static_assert(ReadersInOrder(), "each row stands at its reader's place");

// The readers with a descriptor slot in the working record.
constexpr int kSlottedReaders = static_cast<int>(std::size(WorkingRecord{}.computedItemReaders));
// Readers 0-31 own a slot and kReadBackCoverTray is 32, the first without one. A reader inserted
// before it needs another slot in WorkingRecord, or the build stops here.
static_assert(kReadBackCoverTray == kSlottedReaders);

// N-up types that turn the page a quarter on the sheet.
bool NupTurnsPage(DWORD type) {
    // The gaps between the ranges count as not turning: 18, 129 and 161 turn the page, while 19,
    // 131 and 165 do not.
    return (type >= 1 && type <= 18) || type == 129 || type == 130 || (type >= 161 && type <= 164);
}

// A kept descriptor is used only while it is still a row of this context's catalogue
// copy with the reader's id; anything else is looked up again.
bool IsOwnDescriptor(const SettingsContext* ctx, const FieldDescriptor* field, WORD id) {
    // With no kept pointer or no catalogue rows there is nothing to compare against, so the caller
    // makes a fresh lookup.
    if (field == nullptr || ctx->catalogue == nullptr || ctx->catalogue->rows == nullptr) return false;
    const FieldDescriptor* first = ctx->catalogue->rows;
    const FieldDescriptor* end = first + ctx->catalogue->count;
    // The range test comes first so that the id is read only through a pointer into the current
    // rows. A pointer kept from an earlier catalogue copy is then rejected without being
    // dereferenced. The id test catches a slot that points into the rows but at another setting.
    return field >= first && field < end && field->id == id;
}

// Tries the reader's slot first, then searches by setting id and refills the slot. The reader must
// already be in range, since it indexes kReaders unchecked; ReadCachedSetting sees to that.
FieldDescriptor* ReaderDescriptor(SettingsContext* ctx, CachedSetting reader) {
    const WORD id = kReaders[reader].id;
    WorkingRecord* working = ctx->working;
    // A context that shares the template's working record goes without slots, so that no
    // descriptor of its own catalogue is written into that shared record.
    const bool slotted = reader < kSlottedReaders && working != nullptr &&
                         working != GetSettingsContextTemplate().working;
    if (slotted) {
        auto* kept = static_cast<FieldDescriptor*>(working->computedItemReaders[reader]);
        if (IsOwnDescriptor(ctx, kept, id)) return kept;
    }
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    // A failed lookup stores null, which IsOwnDescriptor rejects, so the next call searches again
    // and a miss is never remembered.
    if (slotted) working->computedItemReaders[reader] = field;
    return field;
}

// Paper codes with their option-vocabulary names.
struct PaperCodeName {
    WORD code;
    LPCWSTR name;
};
// Searched from the front by GetPaperCodeName. Codes outside this list, such as the free size 256,
// have no name there.
constexpr PaperCodeName kPaperCodeNames[] = {
    {1, u"LETTER"}, {3, u"LEDGER"}, {5, u"LEGAL"}, {6, u"HALFLETTER"}, {7, u"EXECUTIVE"},
    {8, u"A3"}, {9, u"A4"}, {11, u"A5"}, {12, u"JISB4"}, {13, u"JISB5"},
    {14, u"FOOLSCAP"}, {70, u"A6"}, {88, u"JISB6"}, {93, u"K16"}, {512, u"A3WIDE"},
    {513, u"FOLIO"}, {514, u"FGL"}, {515, u"INCH13x19"}, {517, u"K8"}, {564, u"GOVERNMENTLG"},
    {565, u"ENGQUATRO"}, {566, u"INCH13x19d2"}, {567, u"INCH12d6x19d2"}, {568, u"INCH12d6x18d5"},
    {569, u"INCH13x18"}, {570, u"SRA3"}, {571, u"SRA4"}, {572, u"MM226x310"}, {573, u"MM310x432"},
    {574, u"INCH11x14"},
};
static_assert(std::size(kPaperCodeNames) == 30);

// Columns are the setting id, then the metric and the inch limits in 1/1200 inch. The pairs differ
// because each is rounded in its own unit: 2362 is about 50 mm, while 2352 is 1.96 inch. The zero
// row ends the walk in IsAdjustValueOutOfRange and must stay last.
constexpr AdjustRangeRow kAdjustRangeTable[] = {
    {static_cast<SHORT>(kId_qdmAjstPosVer), -2362, 2362, -2352, 2352},
    {static_cast<SHORT>(kId_qdmAjstPosHor), -2362, 2362, -2352, 2352},
    {static_cast<SHORT>(kId_qdmCutPosAdjst), -15118, 15118, -15120, 15120},
    {static_cast<SHORT>(kId_qdmPosCutForeEdge), 94, 944, 94, 948},
    {0, 0, 0, 0, 0},
};
static_assert(std::size(kAdjustRangeTable) == kAdjustRangeRowCount + 1);

// Items 893 and 894: the default lock is on and the locked defaults switch the
// function on.
DWORD IsLockedDefaultOn(SettingsContext* ctx, WORD function) {
    // The locked default counts only while the lock is on; without it the answer is 0 whatever
    // default is stored.
    if (!IsDefaultLocked(ctx)) return 0;
    return GetLockDefaultFieldValue(ctx, function) != 0 ? 1 : 0;
}

// Item 857: chapters are on and the first chapter row is a page range from page 1.
DWORD IsChapterDesignatedFromPage1(SettingsContext* ctx) {
    // With the chapter function off the answer is 0, whatever chapter rows the record still holds.
    if (GetFieldValue(ctx, kId_qdmFuncSelectChapter) == 0) return 0;
    BYTE kind = 0;
    WORD page = 0;
    if (!GetFirstChapterRow(ctx, &kind, &page)) return 0;
    return kind == 3 && page == 1 ? 1 : 0;
}

}  // namespace

// Answers 0 for a reader out of range, which can happen because callers build readers by adding an
// offset to a base and casting.
WORD GetCachedSettingId(CachedSetting reader) {
    return reader >= 0 && reader < kCachedSettingCount ? kReaders[reader].id : 0;
}

// A result of 0 is ambiguous: the setting may be 0, the context null, the reader out of range or
// the descriptor not found.
DWORD ReadCachedSetting(SettingsContext* ctx, CachedSetting reader) {
    if (ctx == nullptr || reader < 0 || reader >= kCachedSettingCount) return 0;
    FieldDescriptor* field = ReaderDescriptor(ctx, reader);
    return field != nullptr ? static_cast<DWORD>(ReadFieldValue(ctx, field)) : 0;
}

// A layout that turns the page inverts the plain answer: portrait gives 1 and landscape gives 0,
// where without such a layout it is the other way round. N-up is tested first, and a turning type
// there settles the result, so a turning N-up together with a turning duplex counts as one turn,
// not two. An N-up type that does not turn falls through to the duplex test.
int IsFinisherOrientationSwapped(const SettingsContext* ctx) {
    const bool portrait = GetFieldValue(ctx, kId_dmOrientation) == kVal_PORTRAIT;
    if (GetFieldValue(ctx, kId_qdmFuncSelectNup) == 1 &&
        NupTurnsPage(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmNUPType))))
        return portrait ? 1 : 0;
    if (GetFieldValue(ctx, kId_qdmFuncSelectDuplex) == 1 && GetFieldValue(ctx, kId_qdmDuplexType) >= 17)
        return portrait ? 1 : 0;
    return portrait ? 0 : 1;
}

int IsAnyFreeSizePaperCode(WORD paper) {
    return paper == 256 || paper == 448 || IsRegisteredSizePaperCode(paper);
}

int IsRegisteredSizePaperCode(WORD paper) {
    return (paper >= 384 && paper <= 393) || paper == 449;
}

LPCWSTR GetPaperCodeName(WORD paper) {
    for (const PaperCodeName& row : kPaperCodeNames)
        if (row.code == paper) return row.name;
    return nullptr;
}

int IsTrokFinisherInstalled(const SettingsContext* ctx) {
    // The cast is needed because reading through a slotted reader may store its descriptor in the
    // working record, so even this query can write to the context.
    auto* c = const_cast<SettingsContext*>(ctx);
    for (CachedSetting r : {kReadOptionFinMF, kReadOptionFin1NA, kReadOptionFin1EU, kReadOptionFin1NE,
                            kReadOptionFin1NoPunch})
        if (ReadCachedSetting(c, r) != 0) return 1;
    return 0;
}

// One non-zero option of the group is enough, and the remaining ones are then not read.
int IsFin100FinisherInstalled(const SettingsContext* ctx) {
    auto* c = const_cast<SettingsContext*>(ctx);
    for (CachedSetting r : {kReadOptionFin100, kReadOptionFin3NA, kReadOptionFin3EU, kReadOptionFin3NE,
                            kReadOptionFin3NoPunch, kReadOptionFin4NA2, kReadOptionFin4EU})
        if (ReadCachedSetting(c, r) != 0) return 1;
    return 0;
}

const AdjustRangeRow* GetAdjustRangeTable() { return kAdjustRangeTable; }

// Both limits are inclusive. A vertical position of 2355 is in range under metric display, where
// the limit is 2362, but out of range under inch display, where it is 2352, so the same stored
// value can change its answer with the display unit.
DWORD IsAdjustValueOutOfRange(SettingsContext* ctx, WORD id) {
    for (const AdjustRangeRow* row = GetAdjustRangeTable(); row->id != 0; ++row) {
        // The stored id is signed, so it is cast back before comparing; an id above 32767 would
        // otherwise be negative and never match.
        if (static_cast<WORD>(row->id) != id) continue;
        // The narrowing restores the sign: a field that holds 0xFFF6 is compared as -10, not as
        // 65526.
        const SHORT value = static_cast<SHORT>(GetFieldValue(ctx, id));
        const bool metric = IsMetricDisplayUnit(ctx) != 0;
        const SHORT low = metric ? row->metricMin : row->inchMin;
        const SHORT high = metric ? row->metricMax : row->inchMax;
        return value < low || value > high ? 1 : 0;
    }
    return 0;
}

namespace {

// One judge hook with a rule: the handler works it out from the context and the
// row's argument.
using JudgeHookHandler = DWORD (*)(SettingsContext* ctx, DWORD argument);
struct JudgeHookRow {
    WORD id;
    JudgeHookHandler handler;
    // Its meaning depends on the handler: a tray number, a paper or edge kind, a finisher rule, a
    // setting id or a CachedSetting. The handler casts it back, so a row that pairs a handler with
    // the wrong sort of argument still compiles.
    DWORD argument;
};

// The handlers the rows name.
DWORD FreeSizeSupported(SettingsContext* ctx, DWORD kind) { return IsFreeSizeSupported(ctx, kind); }
// Trays 1-7 (`tray` 0-6): the tray's paper setting and its orientation bit.
DWORD TrayPaperSupported(SettingsContext* ctx, DWORD tray) {
    // The same offset picks both settings: tray 2 gives qdmTray3Paper and qdmTrayOrient2. A tray
    // above 6 would silently run on into the readers behind each group, 7 reaching the LCT1 paper.
    return IsTrayPaperSupported(ctx, GetCachedSettingId(static_cast<CachedSetting>(kReadTray1Paper + tray)),
                                GetCachedSettingId(static_cast<CachedSetting>(kReadTrayOrient0 + tray)));
}
DWORD BindingPunchSize(SettingsContext* ctx, DWORD punch) {
    return IsBindingPunchSize(ctx, static_cast<int>(punch));
}
DWORD BindingPunchLandSet(SettingsContext* ctx, DWORD punch) {
    return IsBindingPunchLandSet(ctx, static_cast<int>(punch));
}
DWORD BindingPunchTypeSupported(SettingsContext* ctx, DWORD) { return IsBindingPunchTypeSupported(ctx); }
DWORD FinisherRule(SettingsContext* ctx, DWORD rule) { return EvalFinisherRule(ctx, static_cast<WORD>(rule)); }
DWORD FinisherOrientationSwapped(SettingsContext* ctx, DWORD) {
    return static_cast<DWORD>(IsFinisherOrientationSwapped(ctx));
}
DWORD PaperInTray(SettingsContext* ctx, DWORD source) {
    // Compares with the resolved paper code, not the raw output setting, which may hold a code
    // such as 1024 that only refers to another setting.
    return IsPaperInTray(ctx, static_cast<WORD>(source), GetEffectiveOutputPaperSize(ctx));
}
DWORD FinisherEdgeKindIs(SettingsContext* ctx, DWORD kind) { return GetFinisherEdgeKind(ctx) == kind ? 1 : 0; }
DWORD ChapterDesignatedFromPage1(SettingsContext* ctx, DWORD) { return IsChapterDesignatedFromPage1(ctx); }
// The paper allows the chosen destination resolution.
DWORD DestinationResolutionFits(SettingsContext* ctx, DWORD) {
    // The sense is turned round: no limit below the current resolution, reported as 0, becomes 1.
    return GetPaperResolutionLimitBelowCurrent(ctx, kResolutionDestination) == 0 ? 1 : 0;
}
DWORD SpecialPageTrayPaperInSource(SettingsContext* ctx, DWORD reader) {
    return IsSpecialPageTrayPaperInSource(ctx, static_cast<CachedSetting>(reader));
}
DWORD FoldPaperType(SettingsContext* ctx, DWORD paperClass) {
    return IsFoldPaperType(ctx, static_cast<int>(paperClass));
}
DWORD FoldDirectionAvailable(SettingsContext* ctx, DWORD direction) {
    // The last argument is all that separates this hook from the multi-fold one below: 0 here, 1
    // there.
    return IsFoldDirectionAvailable(ctx, static_cast<int>(direction), 0);
}
DWORD MultiFoldDirectionAvailable(SettingsContext* ctx, DWORD direction) {
    return IsFoldDirectionAvailable(ctx, static_cast<int>(direction), 1);
}
DWORD MultiFoldTwoFoldOnly(SettingsContext* ctx, DWORD) { return IsMultiFoldTwoFoldOnly(ctx); }
DWORD CutForeEdgeSize(SettingsContext* ctx, DWORD) { return IsCutForeEdgeSize(ctx); }
DWORD LockedDefaultOn(SettingsContext* ctx, DWORD function) {
    return IsLockedDefaultOn(ctx, static_cast<WORD>(function));
}
DWORD AdjustValueOutOfRange(SettingsContext* ctx, DWORD id) {
    return IsAdjustValueOutOfRange(ctx, static_cast<WORD>(id));
}

// The included list expands to one brace row for each JUDGE_HOOK entry, so the handlers it names
// must be defined above this point. The cast lets ids, enum values and plain numbers share the one
// argument column.
constexpr JudgeHookRow kJudgeHookRows[] = {
#define JUDGE_HOOK(id, handler, argument) {id, handler, static_cast<DWORD>(argument)},
#include "core/model/judge_hook_rows.inc"
#undef JUDGE_HOOK
};
static_assert(std::size(kJudgeHookRows) == 69);

constexpr int kJudgeHookSpan = kIds_JudgeHooks.Count();

// Row number + 1 of each judge hook id, 0 for an id without a row; rows out of id
// order or outside the hook ids stop the build.
consteval std::array<BYTE, kJudgeHookSpan> IndexJudgeHookRows() {
    // Starts all zero, so each id that no row claims reads as having no rule.
    std::array<BYTE, kJudgeHookSpan> index{};
    WORD previous = 0;
    for (size_t i = 0; i < std::size(kJudgeHookRows); ++i) {
        const WORD id = kJudgeHookRows[i].id;
        // Reaching a throw during compile-time evaluation is a build error, so neither of these
        // can occur at run time.
        if (!kIds_JudgeHooks.Holds(id)) throw "a judge hook row outside the hook ids";
        // The strict comparison also refuses a second row for the same id, which would otherwise
        // replace the first in the index.
        if (id <= previous) throw "judge hook rows must rise by id";
        previous = id;
        // Stored one higher so that 0 stays free for "no row": the first row is kept as 1. A BYTE
        // has room for 255 rows.
        index[id - kIds_JudgeHooks.first] = static_cast<BYTE>(i + 1);
    }
    return index;
}
constexpr auto kJudgeHookIndex = IndexJudgeHookRows();

}  // namespace

// Goes from id to index entry to row to handler, without a search. The effective paper is worked
// out before the row is looked up, so an id without a rule triggers that side effect too.
DWORD GetJudgeHookValue(SettingsContext* ctx, WORD id) {
    // The range check must come before the subtraction below, which would otherwise index outside
    // the table.
    if (ctx == nullptr || !kIds_JudgeHooks.Holds(id)) return 0;
    // Worked out for its side effect only: the effective paper may ask the feature
    // modules for the standard output size.
    (void)GetEffectiveOutputPaperSize(ctx);
    const BYTE row = kJudgeHookIndex[id - kIds_JudgeHooks.first];
    if (row == 0) return 0;
    // Undoes the + 1 from IndexJudgeHookRows; the zero test above keeps this from reaching row -1.
    const JudgeHookRow& hook = kJudgeHookRows[row - 1];
    return hook.handler(ctx, hook.argument);
}
