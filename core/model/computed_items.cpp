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

// Setting ids of the readers, in reader order.
constexpr WORD kReaderIds[] = {
    7, 13, 125, 123,                                  // orientation, source, cover, mark page
    63, 121, 62, 120,                                 // staple and punch
    56, 92, 58, 94,                                   // N-up and duplex
    10175, 10176, 10177, 10178, 10179, 10180, 10181,  // trays 1-7 paper
    10200, 10201, 10202, 10203, 10204,                // LCT1, LCT2, manual, multi, external
    10018, 10019, 10021, 10022,                       // source options LCT1, LCT2, manual, multi
    10082, 10084, 10072, 10291,                       // FinMF, Fin100, Punch, Punch3
    127, 1026, 410,                                   // back cover, chapter, reverse cover trays
    10143, 10144, 10145, 10146, 10147, 10148, 10149,  // orientation bits 0-6
    10168, 10169, 10170, 10171, 10172,                // orientation bits 25-29
    10239, 10240, 10241, 10242, 10243, 10244, 10245,  // lock bits 0-6
    10264, 10265, 10266, 10267,                       // lock bits 25-28
    10086, 10087, 10088, 10089,                       // FIN1 NA, EU, NE, no punch
    10094, 10095, 10096, 10097,                       // FIN3 NA, EU, NE, no punch
    10098, 10099,                                     // FIN4 NA2, EU
    10073, 10059, 10302, 10301,                       // Punch2, FinBF, stacker, cutting unit
};
static_assert(std::size(kReaderIds) == kCachedSettingCount);
static_assert(std::size(kReaderIds) == 72);

// The readers with a descriptor slot in the working record.
constexpr int kSlottedReaders = static_cast<int>(std::size(WorkingRecord{}.computedItemReaders));
static_assert(kReadBackCoverTray == kSlottedReaders);

// N-up types that turn the page a quarter on the sheet.
bool NupTurnsPage(DWORD type) {
    return (type >= 1 && type <= 18) || type == 129 || type == 130 || (type >= 161 && type <= 164);
}

// A kept descriptor is used only while it is still a row of this context's catalogue
// copy with the reader's id; anything else is looked up again.
bool IsOwnDescriptor(const SettingsContext* ctx, const FieldDescriptor* field, WORD id) {
    if (field == nullptr || ctx->catalogue == nullptr || ctx->catalogue->rows == nullptr) return false;
    const FieldDescriptor* first = ctx->catalogue->rows;
    const FieldDescriptor* end = first + ctx->catalogue->count;
    return field >= first && field < end && field->id == id;
}

FieldDescriptor* ReaderDescriptor(SettingsContext* ctx, CachedSetting reader) {
    const WORD id = kReaderIds[reader];
    WorkingRecord* working = ctx->working;
    const bool slotted = reader < kSlottedReaders && working != nullptr &&
                         working != GetSettingsContextTemplate().working;
    if (slotted) {
        auto* kept = static_cast<FieldDescriptor*>(working->computedItemReaders[reader]);
        if (IsOwnDescriptor(ctx, kept, id)) return kept;
    }
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (slotted) working->computedItemReaders[reader] = field;
    return field;
}

// Paper codes with their option-vocabulary names.
struct PaperCodeName {
    WORD code;
    LPCWSTR name;
};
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
    if (!IsDefaultLocked(ctx)) return 0;
    return GetLockDefaultFieldValue(ctx, function) != 0 ? 1 : 0;
}

// Item 857: chapters are on and the first chapter row is a page range from page 1.
DWORD IsChapterDesignatedFromPage1(SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_qdmFuncSelectChapter) == 0) return 0;
    BYTE kind = 0;
    WORD page = 0;
    if (!GetFirstChapterRow(ctx, &kind, &page)) return 0;
    return kind == 3 && page == 1 ? 1 : 0;
}

}  // namespace

WORD GetCachedSettingId(CachedSetting reader) {
    return reader >= 0 && reader < kCachedSettingCount ? kReaderIds[reader] : 0;
}

DWORD ReadCachedSetting(SettingsContext* ctx, CachedSetting reader) {
    if (ctx == nullptr || reader < 0 || reader >= kCachedSettingCount) return 0;
    FieldDescriptor* field = ReaderDescriptor(ctx, reader);
    return field != nullptr ? static_cast<DWORD>(ReadFieldValue(ctx, field)) : 0;
}

int IsFinisherOrientationSwapped(const SettingsContext* ctx) {
    const bool portrait = GetFieldValue(ctx, kId_dmOrientation) == 1;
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
    auto* c = const_cast<SettingsContext*>(ctx);
    for (CachedSetting r : {kReadOptionFinMF, kReadOptionFin1NA, kReadOptionFin1EU, kReadOptionFin1NE,
                            kReadOptionFin1NoPunch})
        if (ReadCachedSetting(c, r) != 0) return 1;
    return 0;
}

int IsFin100FinisherInstalled(const SettingsContext* ctx) {
    auto* c = const_cast<SettingsContext*>(ctx);
    for (CachedSetting r : {kReadOptionFin100, kReadOptionFin3NA, kReadOptionFin3EU, kReadOptionFin3NE,
                            kReadOptionFin3NoPunch, kReadOptionFin4NA2, kReadOptionFin4EU})
        if (ReadCachedSetting(c, r) != 0) return 1;
    return 0;
}

const AdjustRangeRow* GetAdjustRangeTable() { return kAdjustRangeTable; }

DWORD IsAdjustValueOutOfRange(SettingsContext* ctx, WORD id) {
    for (const AdjustRangeRow* row = GetAdjustRangeTable(); row->id != 0; ++row) {
        if (static_cast<WORD>(row->id) != id) continue;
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
    DWORD argument;
};

// The handlers the rows name.
DWORD FreeSizeSupported(SettingsContext* ctx, DWORD kind) { return IsFreeSizeSupported(ctx, kind); }
// Trays 1-7 (`tray` 0-6): the tray's paper setting and its orientation bit.
DWORD TrayPaperSupported(SettingsContext* ctx, DWORD tray) {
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
    return IsPaperInTray(ctx, static_cast<WORD>(source), GetEffectiveOutputPaperSize(ctx));
}
DWORD FinisherEdgeKindIs(SettingsContext* ctx, DWORD kind) { return GetFinisherEdgeKind(ctx) == kind ? 1 : 0; }
DWORD ChapterDesignatedFromPage1(SettingsContext* ctx, DWORD) { return IsChapterDesignatedFromPage1(ctx); }
// The paper allows the chosen destination resolution.
DWORD DestinationResolutionFits(SettingsContext* ctx, DWORD) {
    return GetPaperResolutionLimitBelowCurrent(ctx, kResolutionDestination) == 0 ? 1 : 0;
}
DWORD SpecialPageTrayPaperInSource(SettingsContext* ctx, DWORD reader) {
    return IsSpecialPageTrayPaperInSource(ctx, static_cast<CachedSetting>(reader));
}
DWORD FoldPaperType(SettingsContext* ctx, DWORD paperClass) {
    return IsFoldPaperType(ctx, static_cast<int>(paperClass));
}
DWORD FoldDirectionAvailable(SettingsContext* ctx, DWORD direction) {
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
    std::array<BYTE, kJudgeHookSpan> index{};
    WORD previous = 0;
    for (size_t i = 0; i < std::size(kJudgeHookRows); ++i) {
        const WORD id = kJudgeHookRows[i].id;
        if (!kIds_JudgeHooks.Holds(id)) throw "a judge hook row outside the hook ids";
        if (id <= previous) throw "judge hook rows must rise by id";
        previous = id;
        index[id - kIds_JudgeHooks.first] = static_cast<BYTE>(i + 1);
    }
    return index;
}
constexpr auto kJudgeHookIndex = IndexJudgeHookRows();

}  // namespace

DWORD GetJudgeHookValue(SettingsContext* ctx, WORD id) {
    if (ctx == nullptr || !kIds_JudgeHooks.Holds(id)) return 0;
    // Worked out for its side effect only: the effective paper may ask the feature
    // modules for the standard output size.
    (void)GetEffectiveOutputPaperSize(ctx);
    const BYTE row = kJudgeHookIndex[id - kIds_JudgeHooks.first];
    if (row == 0) return 0;
    const JudgeHookRow& hook = kJudgeHookRows[row - 1];
    return hook.handler(ctx, hook.argument);
}
