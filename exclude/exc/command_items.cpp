// The items of a command-base handle and how one command line writes them. Items up
// to 745 mirror settings of the handle's context; the punch-hole and booklet kinds
// live only in the handle and combine with the punch and binding values, which carry
// the kind and the position in one number.

#include "exclude/exc/command_items.h"

#include <initializer_list>

#include "core/model/node_queries.h"
#include "core/model/tray_paper_rules.h"
#include "core/options/option_convert.h"
#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/setting_id_names.h"
#include "exclude/exc/command_base.h"
#include "platform/devmode.h"

namespace {

// Hole kind and the punch value of its first position (top); right and left follow.
struct PunchBaseRow {
    LONG holeKind;
    LONG firstValue;
};
// HoleKindOfPunch searches this table by first value and takes the first match, so kind 1 must
// stay ahead of kind 2, which starts at the same value. CombinePunchValue also picks the row of
// kind 6 by its index, 5, so the order of the rows matters there too.
constexpr PunchBaseRow kPunchBaseTable[7] = {{1, 1}, {2, 1}, {3, 17}, {4, 33}, {5, 49}, {6, 66}, {7, 67}};
// Booklet kind and the binding value of its first position.
struct BindingBaseRow {
    LONG bookletKind;
    LONG firstValue;
};
// Each kind owns three consecutive values: 1 to 3, 17 to 19 and 20 to 22. BindingPosition and
// BindingGroupStart list the same numbers, so a new row needs entries there as well.
constexpr BindingBaseRow kBindingBaseTable[3] = {{0, 1}, {1, 17}, {2, 20}};

// The hole kind that has only one punch value whatever the position.
constexpr DWORD kSingleValueHoleKind = 6;

bool IsOneOf(DWORD v, std::initializer_list<DWORD> set) {
    for (DWORD x : set)
        if (x == v) return true;
    return false;
}

// Punch positions: 1 right, 2 left, 0 top.
DWORD PunchPosition(DWORD v) {
    if (IsOneOf(v, {2, 18, 34, 50, 68})) return 1;
    // 66 is the single value of kind 6 and counts as left, so moving from it to kind 3 gives 17 +
    // 2 = 19.
    if (IsOneOf(v, {3, 19, 35, 51, 66, 69})) return 2;
    return 0;
}
// A punch value brought to the first value of its group.
DWORD PunchGroupStart(DWORD v) {
    if (IsOneOf(v, {2, 18, 34, 50, 68})) return v - 1;
    // 66 is left out although PunchPosition counts it as left: it is already the first value of
    // its group, and 64 would match no row of the table.
    if (IsOneOf(v, {3, 19, 35, 51, 69})) return v - 2;
    return v;
}
DWORD BindingPosition(DWORD v) {
    if (IsOneOf(v, {2, 18, 21})) return 1;
    if (IsOneOf(v, {3, 19, 22})) return 2;
    return 0;
}
DWORD BindingGroupStart(DWORD v) {
    // 18 becomes 17 and 22 becomes 20, the first values of booklet kinds 1 and 2. A number outside
    // the groups comes back unchanged.
    if (IsOneOf(v, {2, 18, 21})) return v - 1;
    if (IsOneOf(v, {3, 19, 22})) return v - 2;
    return v;
}

// Writes an assignment chain into the handle.
void ApplyAssignments(ExcHandle* handle, const ConditionTerm* terms, int propagate) {
    // A chain is a constant table's; the bound only keeps a damaged one finite.
    for (int guard = 0; terms != nullptr && guard < 64; terms = terms->next, ++guard)
        ApplyHandleItem(handle, terms->settingId, terms->value, propagate);
}

// The kind bit counts only together with kKeywordPseudo, so both must be set on a row before its
// value is combined.
bool HasPseudoBit(const OptionKeyword* row, ULONGLONG bit) {
    return (row->flags & kKeywordPseudo) != 0 && (row->flags & bit) != 0;
}

// The punch-hole kind a value row stands for: its own value while its condition
// holds, else the first value of the list whose condition holds.
DWORD ApplyPunchHoleValue(ExcHandle* handle, const OptionKeyword* row, const OptionValue* chosen, int propagate) {
    auto kind = static_cast<DWORD>(chosen->value);
    if (TestOptionConditionList(handle->ctx, chosen->condition) == 0) {
        const OptionValue* values = nullptr;
        const int count = GetOptionValueRows(row, &values);
        // If no row's condition holds either, the chosen row's own value is kept.
        for (int i = 0; i < count; ++i) {
            if (TestOptionConditionList(handle->ctx, values[i].condition) != 0) {
                kind = static_cast<DWORD>(values[i].value);
                break;
            }
        }
    }
    // The kind goes in first because CombinePunchValue reads it from the handle. Going from kind 3
    // with punch value 19 to kind 4 keeps the left position: 19 is position 2, so the new value is
    // 33 + 2 = 35. With no punch item held nothing is written here, and the returned kind is left
    // for the caller to write.
    if (IsHandleItemHeld(handle, kId_qdmPunchType)) {
        ApplyHandleItem(handle, kPunchHoleItem, kind, propagate);
        ApplyHandleItem(handle, kId_qdmPunchType, CombinePunchValue(handle, handle->itemValues[kId_qdmPunchType]),
                        propagate);
    }
    return kind;
}

// Unlike the punch-hole case, the chosen row's condition is not tested. The kind is returned even
// when no binding item is held, so the caller can still write it.
DWORD ApplyBookletValue(ExcHandle* handle, const OptionValue* chosen, int propagate) {
    const auto kind = static_cast<DWORD>(chosen->value);
    if (IsHandleItemHeld(handle, kId_qdmDuplexType)) {
        ApplyHandleItem(handle, kBookletItem, kind, propagate);
        ApplyHandleItem(handle, kId_qdmDuplexType, CombineBindingValue(handle, handle->itemValues[kId_qdmDuplexType]),
                        propagate);
    }
    return kind;
}

}  // namespace

int SetHandleItem(ExcHandle* handle, DWORD item, DWORD value) {
    // Item numbers start at 1 and index the arrays directly. A negative id cast to DWORD becomes a
    // large number and fails the upper test.
    if (item < 1 || item > static_cast<DWORD>(kCommandItemCount)) return -1;
    handle->itemSet[item] = 1;
    handle->itemValues[item] = value;
    return 0;
}

int IsHandleItemChanged(const ExcHandle* handle, DWORD item, DWORD value) {
    // An item out of range counts as unchanged, which makes a propagating ApplyHandleItem return
    // before it touches anything.
    if (item < 1 || item > static_cast<DWORD>(kCommandItemCount)) return 0;
    return handle->itemSet[item] == 0 || handle->itemValues[item] != value ? 1 : 0;
}

int IsHandleItemHeld(const ExcHandle* handle, DWORD item) {
    return item >= 1 && item <= static_cast<DWORD>(kCommandItemCount) && handle->itemSet[item] != 0 ? 1 : 0;
}

void ApplyHandleItem(ExcHandle* handle, DWORD item, DWORD value, int propagate) {
    if (propagate != 0 && IsHandleItemChanged(handle, item, value) == 0) return;
    if (SetHandleItem(handle, item, value) != 0) return;
    if (item <= kLastSettingItem) SetFieldValue(handle->ctx, static_cast<WORD>(item), value);
    if (propagate == 0) return;
    if (item <= kLastSettingItem) {
        const ModelOffset node = FindKeywordItemNode(handle->ctx, item, 0);
        if (node != 0) RunItemTransact(node, handle->ctx);
    }
    // The transact may have moved other settings, so the held items are read again. The hole kind
    // is not derived here: between the two writes of ApplyPunchHoleValue the punch value still
    // belongs to the old kind, and deriving from 19 would turn a new kind 4 back into 3.
    RefreshHandleItems(handle, 0);
}

void RefreshHandleItems(ExcHandle* handle, int deriveHoleKind) {
    // Items not held stay that way, whatever their settings do. This loop must come before the
    // derivations below, which work on the binding and punch values it has just read.
    for (DWORD item = 1; item <= kLastSettingItem; ++item)
        if (handle->itemSet[item] != 0)
            handle->itemValues[item] = static_cast<DWORD>(GetFieldValue(handle->ctx, static_cast<WORD>(item)));
    if (IsHandleItemHeld(handle, kId_qdmDuplexType) && IsHandleItemHeld(handle, kBookletItem)) {
        // Binding value 21 has group start 20 and gives booklet kind 2. A value outside the
        // groups, such as 0, matches no row and leaves the booklet kind alone.
        const DWORD start = BindingGroupStart(handle->itemValues[kId_qdmDuplexType]);
        for (const BindingBaseRow& row : kBindingBaseTable) {
            if (static_cast<DWORD>(row.firstValue) != start) continue;
            handle->itemValues[kBookletItem] = static_cast<DWORD>(row.bookletKind);
            break;
        }
    }
    if (deriveHoleKind != 0 && IsHandleItemHeld(handle, kId_qdmPunchType) && IsHandleItemHeld(handle, kPunchHoleItem))
        handle->itemValues[kPunchHoleItem] = HoleKindOfPunch(handle, handle->itemValues[kId_qdmPunchType]);
}

DWORD CombinePunchValue(const ExcHandle* handle, DWORD v) {
    // Zero must pass through: it has position 0, and would otherwise become the top value of the
    // kind.
    if (v == 0 || !IsHandleItemHeld(handle, kPunchHoleItem)) return v;
    const DWORD kind = handle->itemValues[kPunchHoleItem];
    // Kind 6 ignores the position. Adding it would turn left into 66 + 2 = 68, which is a value of
    // kind 7.
    if (kind == kSingleValueHoleKind) return static_cast<DWORD>(kPunchBaseTable[5].firstValue);
    for (const PunchBaseRow& row : kPunchBaseTable)
        if (static_cast<DWORD>(row.holeKind) == kind) return static_cast<DWORD>(row.firstValue) + PunchPosition(v);
    return v;
}

DWORD HoleKindOfPunch(const ExcHandle* handle, DWORD v) {
    // The held kind settles the tie between kinds 1 and 2 and is also the answer when the value
    // belongs to no group; with none held that answer is 0. For example, 35 has group start 33 and
    // gives kind 4.
    const DWORD current = IsHandleItemHeld(handle, kPunchHoleItem) ? handle->itemValues[kPunchHoleItem] : 0;
    const DWORD start = PunchGroupStart(v);
    for (const PunchBaseRow& row : kPunchBaseTable) {
        if (static_cast<DWORD>(row.firstValue) != start) continue;
        // Kinds 1 and 2 share their values; a handle on kind 2 or 3 keeps to 2.
        if (row.holeKind == 1 && (current == 2 || current == 3)) return 2;
        return static_cast<DWORD>(row.holeKind);
    }
    return current;
}

DWORD CombineBindingValue(const ExcHandle* handle, DWORD v) {
    if (!IsHandleItemHeld(handle, kBookletItem)) return v;
    const DWORD kind = handle->itemValues[kBookletItem];
    // With booklet kind 2, binding value 3 is position 2 and becomes 20 + 2 = 22. A kind missing
    // from the table leaves the value as it is.
    for (const BindingBaseRow& row : kBindingBaseTable)
        if (static_cast<DWORD>(row.bookletKind) == kind) return static_cast<DWORD>(row.firstValue) + BindingPosition(v);
    return v;
}

int ApplyCommandValue(ExcHandle* handle, const OptionKeyword* row, const char* keyword, const char* value,
                      int propagate) {
    SettingsContext* ctx = handle->ctx;
    // The row's dependencies are written before the value text is looked at, so they stay in force
    // even when the text matches no value row below.
    ApplyAssignments(handle, row->dependencies, propagate);
    const auto item = static_cast<DWORD>(row->settingId);
    if ((row->flags & kKeywordFromModelItem) != 0) {
        const ModelOffset node = FindKeywordItemNode(ctx, row->settingId, row->secondKey);
        if (node == 0 || item < 1 || item > kLastSettingItem) return kLinePlain;
        const bool held = IsHandleItemHeld(handle, item) != 0;
        const DWORD before = held ? handle->itemValues[item] : 0;
        const DWORD option = ParseNodeValue(ctx, row->settingId, row->secondKey, row->valueKind, value);
        SetFieldOptionValueById(ctx, static_cast<WORD>(item), option);
        // The handle holds the setting's own value, not the option value just written, so it is
        // read back through GetFieldValue.
        const auto stored = static_cast<DWORD>(GetFieldValue(ctx, static_cast<WORD>(item)));
        SetHandleItem(handle, item, stored);
        // An item not held has 0 in `before`, so the test on `held` is what lets a first write of
        // 0 run the transact.
        if (propagate != 0 && (!held || before != stored)) RunItemTransact(node, ctx);
        return kLinePlain;
    }
    if ((row->valueKind & (kValueKindList | kValueKindBoolean)) != 0) {
        const OptionValue* chosen = FindValueRowByText(ctx, row, keyword, value);
        if (chosen == nullptr) return kLinePlain;
        ApplyAssignments(handle, chosen->assignments, propagate);
        if ((chosen->flags & kValueNoWrite) != 0) {
            // The "off" of a function stands for any value: the setting keeps its own.
            if (item >= 1 && item <= kLastSettingItem)
                SetHandleItem(handle, item, static_cast<DWORD>(GetFieldValue(ctx, static_cast<WORD>(item))));
            return kLinePlain;
        }
        auto stored = static_cast<DWORD>(chosen->value);
        int answer = kLinePlain;
        // CombinePunchValue and CombineBindingValue take the kind from the handle, so a plain
        // position from the value row lands in the group of the kind in force. BuildChangeList
        // treats the two punch answers differently from a plain line.
        if (HasPseudoBit(row, kKeywordPunch)) {
            stored = CombinePunchValue(handle, stored);
            answer = kLinePunch;
        } else if (HasPseudoBit(row, kKeywordPunchHole)) {
            stored = ApplyPunchHoleValue(handle, row, chosen, propagate);
            answer = kLinePunchHole;
        } else if (HasPseudoBit(row, kKeywordBinding)) {
            stored = CombineBindingValue(handle, stored);
        } else if (HasPseudoBit(row, kKeywordBooklet)) {
            stored = ApplyBookletValue(handle, chosen, propagate);
        }
        ApplyHandleItem(handle, item, stored, propagate);
        return answer;
    }
    ApplyHandleItem(handle, item, static_cast<DWORD>(ParseTableValue(row, value)), propagate);
    return kLinePlain;
}

void RecomputeDerivedSettings(SettingsContext* ctx) {
    // A limit of 0 leaves the print quality as it is, but its bit in dmFields is set either way.
    // The resolution is synchronized from the print quality and so has to follow this write.
    const DWORD limit = GetPaperResolutionLimit(ctx, 0);
    if (limit != 0) SetFieldValue(ctx, kId_dmPrintQuality, limit);
    SetFieldValue(ctx, kId_dmFields, GetFieldValue(ctx, kId_dmFields) | DM_PRINTQUALITY);
    SyncResolutionFromPrintQuality(ctx);
    ApplySourcePaper(ctx, static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize)));
    ApplyOutputPaper(ctx, static_cast<WORD>(GetFieldValue(ctx, kId_qdmOutPaperSize)));
    // The conditional assignments run last, so they see the resolution and papers settled above.
    ApplyFieldActionsForAll(ctx);
}
