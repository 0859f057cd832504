// The changed-status bitmap a status set hands back: every other status whose
// related settings the set changed (as the model's rules judge a change worth
// telling: not one that only disabled an item, nor a restriction already in force),
// and the set status itself only where its own settings moved away from what the
// caller asked for.

#include "exclude/drv/dispatch/changed_statuses.h"

#include <cstring>

#include "core/settings/api_state.h"
#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_types.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/devmode.h"

namespace {
constexpr int kSeparationFromVersion = 10;
constexpr int kRotationFromVersion = 14;
constexpr int kChapterCompareRequest = 6;

// (stored, requested) pairs of N-up and duplex types that the rules turn into one
// another: the set status reports its own change then.
struct TypePair {
    DWORD stored;
    DWORD requested;
};
constexpr TypePair kNupPairs[] = {{1, 3}, {3, 1}, {3, 2}, {129, 130}, {130, 129}, {161, 163}, {163, 161}, {163, 162}};
constexpr TypePair kDuplexPairs[] = {{18, 17}, {17, 18}, {17, 19}, {21, 20}, {20, 21}, {20, 22}};

// Statuses whose related settings are examined also as their text, line-art and
// image variants.
constexpr DWORD kPerObjectStatuses[] = {39, 40, 41, 42, 43, 46, 267, 269};
// Job texts whose change is reported whatever the rules say.
constexpr WORD kJobTexts[] = {202, 204, 205, 206, 207, 208, 976};

template <typename T, size_t N>
bool Contains(const T (&list)[N], T value) {
    for (const T& each : list) {
        if (each == value) return true;
    }
    return false;
}

template <size_t N>
bool HasPair(const TypePair (&pairs)[N], DWORD stored, DWORD requested) {
    for (const TypePair& pair : pairs) {
        if (pair.stored == stored && pair.requested == requested) return true;
    }
    return false;
}

bool IsTextType(UINT type) {
    return type == 7 || type == 10 || type == 11 || type == 13 || type == 14 || type == 15;
}

// Two texts of `size` bytes in characters of `unit` bytes, up to their terminators.
bool TextsDiffer(const BYTE* a, const BYTE* b, UINT size, UINT unit) {
    for (UINT at = 0; at + unit <= size; at += unit) {
        if (std::memcmp(a + at, b + at, unit) != 0) return true;
        bool end = true;
        for (UINT k = 0; k < unit; ++k) end = end && a[at + k] == 0;
        if (end) return false;
    }
    return false;
}

// True when setting `s` differs from its snapshot value; texts by content, and only
// when both are there.
bool DiffersFromSnapshot(SettingsContext* ctx, WORD s, bool* isJobText) {
    FieldDescriptor* field = nullptr;
    const ULONGLONG now = GetFieldValue(ctx, s, &field);
    const ULONGLONG before = GetSnapshotFieldValue(ctx, s);
    *isJobText = false;
    if (field == nullptr) return false;
    const UINT type = GetPackedType(field->packed);
    if (!IsTextType(type)) return now != before;
    if (now == 0 || before == 0) return false;
    const UINT unit = GetValueTypeRow(type)->valueClass == kValueWideText ||
                              GetValueTypeRow(type)->valueClass == kValueIniWide
                          ? 2
                          : 1;
    const bool differ = TextsDiffer(reinterpret_cast<const BYTE*>(now), reinterpret_cast<const BYTE*>(before),
                                    GetPackedSize(field->packed), unit);
    *isJobText = differ && Contains(kJobTexts, s);
    return differ;
}

bool DiffersPlainly(SettingsContext* ctx, WORD s) {
    bool jobText = false;
    return DiffersFromSnapshot(ctx, s, &jobText);
}

bool NodeDisabledOrRestricted(SettingsContext* ctx, WORD setting) {
    const ModelOffset node = GetEffectiveItemNode(setting, ctx);
    return node != 0 && (IsOptionDisabled(node, 0, ctx) == 1 || IsOptionRestricted(node, 0, ctx) == 1);
}

// What one examined setting says about its status.
enum class Verdict { kNext, kSet, kStop };

// Rules for related setting `s` (slot `j`) of status `i`.
Verdict ExamineSetting(SettingsContext* ctx, DWORD i, int j, WORD s, const StatusJudgeEntry* judge) {
    if ((s == kId_qdmExtOutput2SeparationSheet || s == kId_qdmSeparationSheetCycle) &&
        GetCurrentApiVersion() < kSeparationFromVersion)
        return Verdict::kNext;
    if (i == kStatusPaperSize && (s == kId_dmPaperLength || s == kId_dmPaperWidth)) {
        const DEVMODEW* record = reinterpret_cast<const DEVMODEW*>(GetSettingsBuffer(ctx));
        const bool userSize = record != nullptr && record->dmPaperLength != 0 && record->dmPaperWidth != 0 &&
                              (record->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH);
        return userSize && DiffersPlainly(ctx, s) ? Verdict::kSet : Verdict::kNext;
    }
    if (i == kStatusScale) {
        const ULONGLONG scaleType = GetFieldValue(ctx, kId_qdmScaleType);
        if (scaleType <= 2 && s == kId_qdmScaleV) return Verdict::kNext;
        if (s == kId_qdmScaleH && scaleType == 2) return DiffersPlainly(ctx, s) ? Verdict::kSet : Verdict::kNext;
    }
    if (i == kStatusResolution) {
        const int mode = GetResolutionMode(ctx);
        if (mode == -1) return Verdict::kNext;
        if (mode == 0 && s == kId_qdmDstResolutionBoth) return Verdict::kNext;
        if (mode != 0 && s == kId_qdmDstResolutionW) return Verdict::kNext;
    }
    if (i == kStatusShiftMargin) {
        const WORD functionSwitch = GetFunctionSwitch(i);
        if (s == functionSwitch) return Verdict::kNext;
        if (GetFieldValue(ctx, functionSwitch) == GetSnapshotFieldValue(ctx, functionSwitch)) return Verdict::kStop;
    }
    if (i == kStatusColorMatching || i == kStatusPrinterSide)
        return DiffersPlainly(ctx, s) ? Verdict::kSet : Verdict::kNext;

    bool jobText = false;
    if (!DiffersFromSnapshot(ctx, s, &jobText)) return Verdict::kNext;
    if (jobText) return Verdict::kSet;

    const WORD functionSwitch = GetFunctionSwitch(i);
    const DWORD switchFlags = GetFunctionSwitchFlags(i);
    if (functionSwitch != 0 && functionSwitch != s) {
        if ((switchFlags & 1) && NodeDisabledOrRestricted(ctx, functionSwitch)) return Verdict::kNext;
        if ((switchFlags & 2) && GetFieldValue(ctx, functionSwitch) == 0 &&
            (s == kId_qdmMarkPaperType || s == kId_qdmCoverType))
            return Verdict::kNext;
    }
    const ModelOffset node = GetEffectiveItemNode(s, ctx);
    if (node == 0 || judge == nullptr) return Verdict::kSet;
    if (IsOptionDisabled(node, 0, ctx) == 1) return Verdict::kNext;
    const bool restrictedNow = IsOptionRestricted(node, 0, ctx) == 1;
    const bool restrictedBefore = judge[(i - 1) * kJudgeEntriesPerStatus + j].restricted != 0;
    return !restrictedNow || !restrictedBefore ? Verdict::kSet : Verdict::kNext;
}

// Whether status `i`'s related settings report a change.
bool RelatedSettingsChanged(SettingsContext* ctx, const StatusRow* row, const StatusJudgeEntry* judge) {
    const DWORD i = row->id;
    const int variants = Contains(kPerObjectStatuses, i) ? 4 : 1;
    for (int j = 0; j < kStatusRelatedCount && row->related[j] != 0; ++j) {
        for (int k = 0; k < variants; ++k) {
            const WORD s = k == 0 ? row->related[j] : ResolvePerObjectField(row->related[j], k - 1);
            const Verdict verdict = ExamineSetting(ctx, i, j, s, judge);
            if (verdict == Verdict::kSet) return true;
            if (verdict == Verdict::kStop) return false;
        }
    }
    return false;
}

// The set status's own bit: only where its own settings moved away from the request.
void MarkOwnStatus(SettingsContext* ctx, DWORD id, const void* record, BYTE* changed) {
    switch (id) {
        case kStatusNup:
            if (HasPair(kNupPairs, static_cast<DWORD>(GetFieldValue(ctx, kId_qdmNUPType)),
                        ReadLe32(record, offsetof(StatusSwitchRecord, value1))))
                SetApiIdBit(changed, id);
            break;
        case kStatusDuplex:
            if (HasPair(kDuplexPairs, static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDuplexType)),
                        ReadLe32(record, offsetof(StatusSwitchRecord, value1))))
                SetApiIdBit(changed, id);
            break;
        case kStatusSort: {
            const int caps = AskCapability(ctx, kCapsSeparationCycleMax);
            if (caps != -1 && caps != 0 && GetFieldValue(ctx, kId_qdmExtOutput2SeparationSheet) != 0 &&
                GetFieldValue(ctx, kId_qdmSeparationSheetCycle) !=
                    ReadLe32(record, offsetof(StatusSwitchRecord, value3)))
                SetApiIdBit(changed, id);
            break;
        }
        case kStatusChapter:
            if (GetFieldValue(ctx, kId_qdmFuncSelectChapter) !=
                ReadLe32(record, offsetof(StatusChapterRecord, chapterFunction)))
                SetApiIdBit(changed, id);
            break;
        case kStatusPaperRotation:
            if (GetCurrentApiVersion() >= kRotationFromVersion && DiffersPlainly(ctx, kId_qdmRotationMode) &&
                (DiffersPlainly(ctx, kId_qdmNupLayout) || DiffersPlainly(ctx, kId_qdmBookLayout)))
                SetApiIdBit(changed, id);
            break;
        case kStatusCoverMediaType:
            // The cover paper type changes the statuses of the cover that prints it.
            if (DiffersPlainly(ctx, kId_qdmExtOutput2ReverseCoverOutside)) {
                if (IsSettingSelectable(ctx, kId_qdmFuncSelectBack, 0, kOfferNotDisabled | kOfferNotRestricted)) {
                    SetApiIdBit(changed, kStatusBackCover);
                } else if (IsSettingSelectable(ctx, kId_qdmFuncSelectReverseCover, 0,
                                               kOfferNotDisabled | kOfferNotRestricted)) {
                    SetApiIdBit(changed, kStatusReverseCover);
                }
            }
            break;
        default:
            break;
    }
}

// The rows the chapter comparison reads: wdmChapterNum held to wdmChapterMax.
size_t ChaptersCompared(SettingsContext* ctx) {
    const size_t count = static_cast<WORD>(GetFieldValue(ctx, kId_wdmChapterNum));
    const size_t capacity = static_cast<WORD>(GetFieldValue(ctx, kId_wdmChapterMax));
    return count < capacity ? count : capacity;
}

// Compares the chapter table before the set with the current one; a difference sets
// status 67, and a difference or a chapter set stores the chapters.
void CompareChapters(SettingsContext* ctx, DWORD id, const void* chapters, size_t chapterRows, BYTE* changed) {
    bool differ = true;
    ChapterRow* current = EnsureChapterArray(ctx);
    if (current != nullptr && chapters != nullptr && ChaptersCompared(ctx) <= chapterRows) {
        ModuleDataRequest request{};
        request.first = const_cast<void*>(chapters);
        request.second = current;
        differ = HandleModuleDataRequest(ctx, kChapterCompareRequest, &request) == 1 && request.value[2] != 0;
    }
    if (differ) SetApiIdBit(changed, kStatusChapter);
    if (differ || id == kStatusChapter) SaveChapterSettings(ctx);
}

}  // namespace

void FillChangedStatuses(SettingsContext* ctx, DWORD setId, const void* record, BYTE* changed,
                         const void* chapters, size_t chapterRows) {
    if (ctx == nullptr || changed == nullptr) return;
    const DWORD size = GetApiBitmapSize();
    std::memset(changed, 0, size);
    ApiState* state = GetApiState(ctx);
    const auto* judge = state != nullptr ? static_cast<const StatusJudgeEntry*>(state->judgeSnapshot) : nullptr;
    const int lowLimit = GetStatusIdLimit(0);
    const int highLimit = GetStatusIdLimit(1);
    for (int id = 1; id <= highLimit && id <= static_cast<int>(kApiHighestStatusId); ++id) {
        if (id > lowLimit && id < static_cast<int>(kApiHighRangeFirst)) {
            id = static_cast<int>(kApiHighRangeFirst) - 1;
            continue;
        }
        // A status beyond the caller's bitmap cannot be reported.
        if (static_cast<DWORD>(id - 1) / 8 >= size) break;
        const StatusRow* row = FindStatusRow(static_cast<DWORD>(id));
        if (row == nullptr || row->enabled == 0) continue;
        if (static_cast<DWORD>(id) == setId) {
            MarkOwnStatus(ctx, setId, record, changed);
            CompareChapters(ctx, setId, chapters, chapterRows, changed);
        } else if (RelatedSettingsChanged(ctx, row, judge)) {
            SetApiIdBit(changed, static_cast<DWORD>(id));
        }
    }
}
