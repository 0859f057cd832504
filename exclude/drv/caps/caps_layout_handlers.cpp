// The capability handlers of page layout and finishing: covers and mark sheets,
// duplex and N-up kinds (asked with settings tried and put back), shift and creep
// margins, folding, chapters and the separation sheets.

#include "exclude/drv/caps/caps_layout_handlers.h"

#include "core/model/model_values.h"
#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/options/capability_getters.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/store/locale_probes.h"
#include "exclude/drv/caps/caps_builders.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/support/caps_support.h"
#include "platform/heap.h"

namespace {

// Null stays null here: a call that only wants the count passes no buffer, and adding an offset to
// null would hand the list builder a pointer it takes for a real one.
DWORD* OffsetEntries(void* data, int offset) { return data != nullptr ? CapsEntries(data) + offset : nullptr; }

}  // namespace

int CapsCover(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return IsEnabled(ctx, kId_qdmFuncSelectCover) != 0 && IsSortAvailable(ctx) != 0 ? 1 : 0;
}

// Asks the paper source list twice, first without a buffer for the size and then for the values,
// and needs at least two sources besides kVal_ALL. A list of kVal_ALL and two trays has 3 entries,
// 2 of them usable, and answers 1; kVal_ALL and one tray answers 0.
int CapsMarkSheet(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsEnabled(ctx, kId_qdmFuncSelectMark) == 0) return 0;
    const int count = CallCapsHandler(ctx, kCapsPaperSourceList, nullptr);
    if (count <= 0) return 0;
    auto* sources = static_cast<DWORD*>(AllocZeroedBuffer(sizeof(DWORD) * static_cast<size_t>(count)));
    // Without memory the sources are counted as they come, the automatic one included.
    if (sources == nullptr) return count > 1 ? 1 : 0;
    const int listed = CallCapsHandler(ctx, kCapsPaperSourceList, sources);
    int usable = 0;
    // Bounded by both counts: a second answer longer than the first cannot read past the buffer,
    // and a -1 skips the loop, so the result is 0.
    for (int i = 0; i < listed && i < count; ++i)
        if (sources[i] != kVal_ALL) ++usable;
    GlobalFree(sources);
    return usable >= 2 ? 1 : 0;
}

// The list ends with the entry 0, which is counted too: three enabled values fill entries 0 to 2,
// the 0 goes to entry 3 and the answer is 4.
int CapsMarkPaperTypeList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    if (CapsMarkSheet(ctx, kCapsMarkSheet, nullptr) == 0) return 0;
    const ModelOffset item = GetItemNode(kId_qdmMarkPaperType, ctx);
    if (item != 0 && IsOptionDisabled(item, 0, ctx) == 0) {
        const int count = ListEnabledFieldValues(ctx, CapsEntries(data), kId_qdmMarkPaperType);
        // A failed listing is reported as -1 only when there is a buffer to fill; a count-only
        // call gets 2, the size of the fixed pair below.
        if (count == -1) return data != nullptr ? -1 : 2;
        PutCapsEntry(data, count, 0);
        return count + 1;
    }
    // With the item absent from the model or disabled, the list is the fixed pair 1, 0.
    PutCapsEntry(data, 0, 1);
    PutCapsEntry(data, 1, 0);
    return 2;
}

int CapsDuplex(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsDuplexLocked(ctx) != 0) return 1;
    return IsDuplexUnitInstalled(ctx);
}

// An entry 0 leads unless duplex is locked, and the types follow it. Two types give 0 plus both
// and the answer 3 when unlocked, but just the two types and the answer 2 when locked.
int CapsDuplexTypeList(SettingsContext* ctx, DWORD id, void* data) {
    if (CapsDuplex(ctx, kCapsDuplex, nullptr) == 0) return 0;
    // The copy has to be held before the first SetFieldValue, because the switch below is only a
    // trial and must not stay in the caller's settings.
    SettingsRecordCopy copy(ctx);
    if (!copy.Held()) return -1;
    const int lead = IsDuplexLocked(ctx) != 0 ? 0 : 1;
    if (lead == 1) PutCapsEntry(data, 0, 0);
    SetFieldValue(ctx, kId_qdmFuncSelectDuplex, 1);
    const int count = ListOptionCapsValues(ctx, id, OffsetEntries(data, lead), kId_qdmDuplexType);
    return count == -1 ? -1 : count + lead;
}

// Unlike CapsDuplexTypeList, this changes no setting and so needs no record copy: the types are
// those enabled under the settings as they stand. A failed or empty listing leaves just the
// leading entry, if there is one.
int CapsDuplexTypeEnabled(SettingsContext* ctx, DWORD /*id*/, void* data) {
    if (CapsDuplex(ctx, kCapsDuplex, nullptr) == 0) return 0;
    const int lead = IsDuplexLocked(ctx) != 0 ? 0 : 1;
    if (lead == 1) PutCapsEntry(data, 0, 0);
    const int count = ListEnabledFieldValues(ctx, OffsetEntries(data, lead), kId_qdmDuplexType);
    return lead + (count > 0 ? count : 0);
}

// Joins two listings: the N-up types under the current settings, then those enabled once the kind
// is set to kVal_NUPPOSTKind_9. With 4 and 3 values the second part fills entries 4 to 6 and the
// answer is 7. The parts are not compared, so a value found in both is listed twice.
int CapsNupTypeList(SettingsContext* ctx, DWORD id, void* data) {
    SettingsRecordCopy copy(ctx);
    if (!copy.Held()) return -1;
    int count = ListOptionCapsValues(ctx, id, CapsEntries(data), kId_qdmNUPType);
    if (count == -1) return -1;
    if (IsFieldValueAllowed(kId_qdmNUPPOSTKind, kVal_NUPPOSTKind_9, ctx) == 1) {
        SetFieldValue(ctx, kId_qdmNUPPOSTKind, kVal_NUPPOSTKind_9);
        const int posters = ListEnabledFieldValues(ctx, OffsetEntries(data, count), kId_qdmNUPType);
        if (posters > 0) count += posters;
    }
    return count;
}

// Walks the enabled kinds, sets each in turn and appends the types enabled under it, after a
// leading 0 when the kind is not locked. Without kinds or without memory the answer is that lead
// alone.
int CapsNupTypeEnabled(SettingsContext* ctx, DWORD /*id*/, void* data) {
    SettingsRecordCopy copy(ctx);
    if (!copy.Held()) return -1;
    int count = 0;
    if (IsNupKindLocked(ctx) == 0) PutCapsEntry(data, count++, 0);
    const int kinds = ListEnabledFieldValues(ctx, nullptr, kId_qdmNUPPOSTKind);
    if (kinds <= 0) return count;
    auto* values = static_cast<DWORD*>(AllocZeroedBuffer(sizeof(DWORD) * static_cast<size_t>(kinds)));
    if (values == nullptr) return count;
    const int listed = ListEnabledFieldValues(ctx, values, kId_qdmNUPPOSTKind);
    for (int i = 0; i < listed && i < kinds; ++i) {
        // Must come before the listing below, which is judged against the record's current kind.
        SetFieldValue(ctx, kId_qdmNUPPOSTKind, values[i]);
        const int types = ListEnabledFieldValues(ctx, OffsetEntries(data, count), kId_qdmNUPType);
        if (types > 0) count += types;
    }
    GlobalFree(values);
    return count;
}

// Only whether the second pair of limits can be had matters; the limits themselves are dropped.
int CapsShiftMargin(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    LONG minimum = 0, maximum = 0;
    return GetShiftMarginRanges(ctx, nullptr, nullptr, &minimum, &maximum) == 1 ? 1 : 0;
}

int CapsFoldTypeList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    // No fold (0) leads; each fold follows that the fold status takes with the units
    // installed, whichever unit of the model's does the folding. A fold the model's
    // rules disable is passed over before the status is tried with the fold switched
    // on, which only a fold still in question costs.
    PutCapsEntry(data, 0, 0);
    int count = 1;
    const ModelOffset item = GetItemNode(kId_qdmFoldType, ctx);
    const FieldDescriptor* field = FindFieldDescriptor(ctx, kId_qdmFoldType);
    // Kinds that are passed over leave no gap: if 1 and 3 are taken and 2 is not, the entries are
    // 0, 1, 3 and the answer is 3.
    for (DWORD kind = 1; kind <= 3; ++kind) {
        const DWORD option = field != nullptr ? MapFieldValueToOption(ctx, field, kind) : kind;
        // A model without the fold item skips every kind, which leaves the single entry 0.
        if (item == 0 || IsOptionDisabled(item, option, ctx) != 0) continue;
        if (IsCapsValueTaken(ctx, kId_qdmFoldType, kind)) PutCapsEntry(data, count++, kind);
    }
    return count;
}

// Three outcomes for the caller: 0 when the separation sheet is not enabled, the upper limit of
// the cycle when its range can be read, and -1 when it cannot.
int CapsSeparationCycleMax(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsEnabled(ctx, kId_qdmExtOutput2SeparationSheet) == 0) return 0;
    LONG minimum = 0, maximum = 0;
    return GetNumericItemRange(ctx, kId_qdmSeparationSheetCycle, &minimum, &maximum) == 1 ? maximum : -1;
}

int CapsCoverMediaType(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    for (WORD setting : {kId_qdmCoverMediaType, kId_qdmBackCoverMediaType, kId_qdmMPInputMediaType,
                         kId_qdmChapterMediaType, kId_qdmReverseCoverMediaType})
        if (IsEnabled(ctx, setting) != 0) return 1;
    return 0;
}

int CapsChapterMax(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return IsEnabled(ctx, kId_qdmFuncSelectChapter) != 0 ? static_cast<int>(GetFieldValue(ctx, kId_wdmChapterMax)) : 0;
}

int CapsMarginOverlap(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return CallCapsHandler(ctx, kCapsEdgeCorner, nullptr) != 0 && IsEnabled(ctx, kId_qdmFuncSelectMarginOverlap) != 0
               ? 1
               : 0;
}

// The folding function must be enabled and at least one of the three folding units must have a
// nonzero setting; neither is enough alone.
int CapsFolding(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsEnabled(ctx, kId_qdmFunc2SelectFolding) == 0) return 0;
    for (WORD setting : {kId_qdmOutputOption3TypeFoldingPunch, kId_qdmOutputOption3TypeFoldingFan,
                         kId_qdmOutputOption3TypeFoldingFolder})
        if (GetFieldValue(ctx, setting) != 0) return 1;
    return 0;
}
