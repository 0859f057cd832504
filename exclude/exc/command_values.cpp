// The values of a command-base keyword. Without the filter the keyword's own value
// texts (or its range); with it each candidate is tried on the handle's context and
// kept only when the settings model, deriving what follows from it, leaves every
// other line of the base as it is. Every trial puts the handle back as it found it.

#include "exclude/exc/command_values.h"

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/options/option_convert.h"
#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/settings/out_of_memory.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/setting_id_names.h"
#include "exclude/exc/command_base.h"
#include "exclude/exc/command_items.h"
#include "exclude/exc/command_text.h"
#include "exclude/exc/exc_handles.h"
#include "exclude/exc/text_buffer.h"
#include "platform/heap.h"

namespace {

// ListKeywordValues compares a row's whole flag word with this, so a row carrying any further flag
// takes the ordinary path there. IsKeywordApplicable tests only the two bits.
constexpr ULONGLONG kForceFeedFlags = kKeywordPseudo | kKeywordForceFeed;
constexpr DWORD kValueTextBytes = 1024;

// What a trial changes and puts back: the item flags, the item values and the
// settings record. The rest of the settings buffer is not copied: work settings a
// trial changes keep their new values.
struct TrialCopy {
    // The copy owns all three blocks; null means not allocated, which lets FreeTrialCopy clear up
    // a half-taken copy.
    BYTE* itemSet = nullptr;
    DWORD* itemValues = nullptr;
    BYTE* record = nullptr;
};

// Items are numbered from 1, so the arrays need one slot more than there are items.
constexpr SIZE_T kItemSlots = static_cast<SIZE_T>(kCommandItemCount) + 1;

void FreeTrialCopy(TrialCopy* copy) {
    if (copy->itemSet != nullptr) GlobalFree(copy->itemSet);
    if (copy->itemValues != nullptr) GlobalFree(copy->itemValues);
    if (copy->record != nullptr) GlobalFree(copy->record);
    *copy = {};
}

bool TakeTrialCopy(const ExcHandle* handle, TrialCopy* copy) {
    copy->itemSet = static_cast<BYTE*>(GlobalAlloc(GPTR, kItemSlots));
    copy->itemValues = static_cast<DWORD*>(GlobalAlloc(GPTR, kItemSlots * sizeof(DWORD)));
    copy->record = static_cast<BYTE*>(GlobalAlloc(GPTR, GetDevmodeTotalSize()));
    // Nothing has been changed yet at this point, so a failed allocation only means that the trial
    // does not take place; TryCommandValue then answers 0.
    if (copy->itemSet == nullptr || copy->itemValues == nullptr || copy->record == nullptr) {
        FreeTrialCopy(copy);
        return false;
    }
    std::memcpy(copy->itemSet, handle->itemSet, kItemSlots);
    std::memcpy(copy->itemValues, handle->itemValues, kItemSlots * sizeof(DWORD));
    std::memcpy(copy->record, GetSettingsBuffer(handle->ctx), GetDevmodeTotalSize());
    return true;
}

// Restoring also frees the copy, so each successful TakeTrialCopy is matched by exactly one call
// of this.
void RestoreTrialCopy(ExcHandle* handle, TrialCopy* copy) {
    std::memcpy(handle->itemSet, copy->itemSet, kItemSlots);
    std::memcpy(handle->itemValues, copy->itemValues, kItemSlots * sizeof(DWORD));
    std::memcpy(GetSettingsBuffer(handle->ctx), copy->record, GetDevmodeTotalSize());
    FreeTrialCopy(copy);
}

// Appends one text of a multi-string with its NUL.
int AppendEntry(TextBuffer* out, const char* text) {
    // The texts ON and OFF become ON, NUL, OFF, NUL, and EndList adds the last NUL. An empty list
    // stays at length 0, without even that NUL.
    return AppendText(out, text) != 0 || AppendByte(out, 0) != 0 ? -1 : 0;
}

// Ends a non-empty multi-string with its final NUL.
int EndList(TextBuffer* out) { return out->length > 0 ? AppendByte(out, 0) : 0; }

// Writes an item the way a trial does: the setting for a setting item, the handle
// always.
void WriteTrialItem(ExcHandle* handle, DWORD item, DWORD value) {
    // Unlike ApplyHandleItem this runs no transact and reads nothing back. A trial makes all its
    // writes first and derives once afterwards.
    if (item >= 1 && item <= kLastSettingItem) SetFieldValue(handle->ctx, static_cast<WORD>(item), value);
    SetHandleItem(handle, item, value);
}

void WriteTrialChain(ExcHandle* handle, const ConditionTerm* terms) {
    // The chains are the constant table's; the bound only keeps a damaged one finite.
    for (int guard = 0; terms != nullptr && guard < 64; terms = terms->next, ++guard)
        WriteTrialItem(handle, terms->settingId, terms->value);
}

// The item node's numeric record, when the node has one.
bool ReadNumericRecord(const SettingsContext* ctx, ModelOffset node, NumericItemValue* numeric) {
    ItemNode item;
    // The layout has to be checked before the read, because the item's data offset leads to a
    // numeric record only for this layout.
    if (!ReadItemNode(ctx, node, &item) || ItemDataLayout(item.uiType) != kItemDataNumeric) return false;
    return ReadImageRecord(ctx->modelImage, PlainOffset(item.data), numeric);
}

// Appends a number of a numeric keyword as the model formats it, with its NUL.
int AppendNumber(TextBuffer* out, SettingsContext* ctx, const OptionKeyword* row, LONG value) {
    char text[kValueTextBytes] = {};
    FormatNodeValue(ctx, row->settingId, row->secondKey, kValueKindNumber, static_cast<DWORD>(value), sizeof text,
                    text);
    return AppendEntry(out, text);
}

}  // namespace

bool ServesKeyword(const OptionKeyword* row, const OptionValue& value, const char* keyword) {
    // A row without a keyword of its own serves several: each of its values names the keyword it
    // belongs to, and only the values naming the requested one count.
    if (row->keyword != nullptr) return true;
    return value.optionKeyword != nullptr && keyword != nullptr && std::strcmp(value.optionKeyword, keyword) == 0;
}

int IsKeywordApplicable(const ExcHandle* handle, const OptionKeyword* row) {
    // Forced feed is not tied to a held item here; IsForceFeedValue makes the check on the
    // finishing items instead.
    if ((row->flags & kKeywordPseudo) != 0 && (row->flags & kKeywordForceFeed) != 0) return 1;
    if (!IsHandleItemHeld(handle, static_cast<DWORD>(row->settingId))) return 0;
    // Every item the row's dependencies would write must be held as well, or the keyword does not
    // apply.
    for (const ConditionTerm* term = row->dependencies; term != nullptr; term = term->next)
        if (!IsHandleItemHeld(handle, term->settingId)) return 0;
    return 1;
}

int IsForceFeedValue(ExcHandle* handle, int index) {
    // With neither punching nor stapling held, no index matches and the filtered list is empty.
    // Otherwise exactly one of the indexes 0 to 2 does, since ForceFeedIndex answers one of them.
    if (!IsHandleItemHeld(handle, kId_qdmFuncSelectPunch) && !IsHandleItemHeld(handle, kId_qdmFuncSelectStaple))
        return 0;
    return index == ForceFeedIndex(handle) ? 1 : 0;
}

DWORD ClampThroughSettings(SettingsContext* ctx, const OptionKeyword* row, DWORD value) {
    const auto item = static_cast<WORD>(row->settingId);
    const bool modelBased = (row->flags & kKeywordFromModelItem) != 0;
    // A plain row is limited by its own range without touching the settings: with a range of 1 to
    // 99, 150 gives 99 and 0 gives 1. The other rows are written into the settings, and the value
    // that remains after deriving is the answer.
    if (!modelBased && (row->flags & kKeywordFromValueList) == 0) {
        const NumericRange* range = row->values.range;
        if (range == nullptr) return value;
        if (value < range->minimum) return range->minimum;
        return value > range->maximum ? range->maximum : value;
    }
    BYTE* record = static_cast<BYTE*>(GlobalAlloc(GPTR, GetDevmodeTotalSize()));
    // Without a copy to put back nothing is tried: the limit stands as it is.
    if (record == nullptr) return value;
    // Only the settings are changed below, not the handle's items, so a copy of the record is
    // enough here and no TrialCopy is needed.
    std::memcpy(record, GetSettingsBuffer(ctx), GetDevmodeTotalSize());
    if (modelBased)
        SetFieldOptionValueById(ctx, item, value);
    else
        SetFieldValue(ctx, item, value);
    RecomputeDerivedSettings(ctx);
    // The value is read in the form in which it was written, option value or setting value, and
    // before the record is put back, which would wipe out the result.
    const DWORD rested = modelBased ? GetFieldOptionValueById(ctx, item) : static_cast<DWORD>(GetFieldValue(ctx, item));
    std::memcpy(GetSettingsBuffer(ctx), record, GetDevmodeTotalSize());
    GlobalFree(record);
    return rested;
}

// Answers 1 when the base would accept the value without any other line changing. The value is
// written with its chains, the settings are derived, the handle is formatted as text, and that
// text is compared with the base. A failure on the way, such as lack of memory, answers 0, the
// same as a refused value.
int TryCommandValue(ExcHandle* handle, const OptionKeyword* row, const OptionValue* value) {
    if (handle == nullptr || handle->baseText == nullptr || handle->ctx == nullptr) return 0;
    SettingsContext* ctx = handle->ctx;
    // This test comes before the copy is taken, so returning here leaves nothing to restore.
    if (!IsOptionValueAvailable(ctx, row, value)) return 0;
    TrialCopy copy;
    if (!TakeTrialCopy(handle, &copy)) return 0;
    const auto item = static_cast<DWORD>(row->settingId);
    // A no-write value leaves the item alone, yet its chains below still run. The value's
    // assignments are written last and win where two writes meet on one item.
    if ((value->flags & kValueNoWrite) == 0) WriteTrialItem(handle, item, static_cast<DWORD>(value->value));
    WriteTrialChain(handle, row->dependencies);
    WriteTrialChain(handle, value->assignments);
    const char* keyword = row->keyword != nullptr ? row->keyword : value->optionKeyword;
    TextBuffer candidate{}, newText{}, diff{};
    int answer = 0;
    // The candidate line plays the part of the update line in DiffCommandText. If the base says
    // OFF and ON is tried, a result of ON is expected and not reported. If deriving puts it back
    // to OFF, the line is reported because it is not what was asked, and the value is refused.
    if (keyword != nullptr && value->keyword != nullptr && InitTextBuffer(&candidate) == 0 &&
        AppendCommandLine(&candidate, keyword, value->keyword) == 0) {
        // The binding must move to the new booklet kind before the refresh, which derives the kind
        // from the binding. For kind 1, binding value 2 becomes 17 + 1 = 18, and the refresh finds
        // kind 1 again; left at 2 it would give kind 0.
        if ((row->flags & kKeywordBooklet) != 0 && IsHandleItemHeld(handle, kId_qdmDuplexType)) {
            SetFieldValue(ctx, kId_qdmDuplexType, CombineBindingValue(handle, handle->itemValues[kId_qdmDuplexType]));
        } else if ((row->flags & kKeywordPunchHole) != 0 && IsHandleItemHeld(handle, kId_qdmPunchType)) {
            // The left position of the new hole kind; a kind without it falls back to
            // the top position.
            const DWORD left = CombinePunchValue(handle, 3);
            // For hole kind 4 the left value is 33 + 2 = 35 and the fallback, made from position
            // value 1, is 33. For kind 6 both are 66.
            SetFieldValue(ctx, kId_qdmPunchType, left);
            const ModelOffset node = FindKeywordItemNode(ctx, kId_qdmPunchType, 0);
            if (node != 0) RunItemTransact(node, ctx);
            // The transact may have replaced the value; a difference shows that the left position
            // did not hold.
            if (static_cast<DWORD>(GetFieldValue(ctx, kId_qdmPunchType)) != left)
                SetFieldValue(ctx, kId_qdmPunchType, CombinePunchValue(handle, 1));
        }
        RecomputeDerivedSettings(ctx);
        // With all three items held, the hole kind under trial is kept even if deriving moved the
        // punch value to another group. Otherwise the kind is taken from the punch value.
        const bool keepHoleKind = IsHandleItemHeld(handle, kPunchHoleItem) && IsHandleItemHeld(handle, kId_qdmPunchType) &&
                                  IsHandleItemHeld(handle, kId_qdmFuncSelectPunch);
        RefreshHandleItems(handle, keepHoleKind ? 0 : 1);
        if (InitTextBuffer(&newText) == 0 && InitTextBuffer(&diff) == 0 && FormatHandleItems(&newText, handle) == 0 &&
            DiffCommandText(&diff, handle->baseText, newText.data, candidate.data) == 0)
            answer = diff.length == 0 ? 1 : 0;
    }
    // The buffers start out zeroed and are freed on every path, including those where some were
    // never set up.
    FreeTextBuffer(&candidate);
    FreeTextBuffer(&newText);
    FreeTextBuffer(&diff);
    // Every path after TakeTrialCopy has to reach this call, or the trial's values would remain in
    // the caller's handle.
    RestoreTrialCopy(handle, &copy);
    return answer;
}

// Returns 0 with the texts in `out`, possibly none, or -1 when an append fails. The texts keep the
// order of the table or of the model's pick list.
int ListKeywordValues(TextBuffer* out, ExcHandle* handle, const OptionKeyword* row, const char* keyword, int filter) {
    SettingsContext* ctx = handle->ctx;
    if (row->flags == kForceFeedFlags) {
        for (int i = 0; i < 3; ++i)
            if ((filter == 0 || IsForceFeedValue(handle, i)) && AppendEntry(out, kForceFeedTexts[i]) != 0) return -1;
        return EndList(out);
    }
    if ((row->flags & kKeywordFromModelItem) != 0) {
        // A model-based list offers no value row to try, so the filter lists nothing.
        if (filter != 0) return 0;
        const ModelOffset node = FindKeywordItemNode(ctx, row->settingId, row->secondKey);
        ItemNode item;
        if (node == 0 || !ReadItemNode(ctx, node, &item) || (item.uiType & 3) == 0) return 0;
        // The options form a chain that ends at offset 0. An unreadable record ends the list
        // early, keeping what was gathered, while an option without a command text is passed over.
        for (ModelOffset at = PlainOffset(item.data); at != 0; at = NextPickListOption(ctx, node, at)) {
            OptionEntry option;
            if (!ReadImageRecord(ctx->modelImage, at, &option)) break;
            const char* name = ImageText(ctx->modelImage, option.command);
            if (name != nullptr && AppendEntry(out, name) != 0) return -1;
        }
        return EndList(out);
    }
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    for (int i = 0; i < count; ++i) {
        const OptionValue& value = values[i];
        if (!ServesKeyword(row, value, keyword) || value.keyword == nullptr) continue;
        // An alias is not shown in the unfiltered list. With the filter it is tried only if it has
        // a condition, and is then listed like any other value that passes. The model support test
        // applies to the unfiltered list of printer-option rows; filtered values go through
        // TryCommandValue instead.
        const bool hidden = (value.flags & kValueAlias) != 0;
        bool listed;
        if (filter == 0)
            listed = !hidden && ((row->interfaceMask & kInterfacePrinterOption) == 0 ||
                                 TestModelSupportList(ctx, value.condition) != 0);
        else
            listed = (!hidden || value.condition != nullptr) && TryCommandValue(handle, row, &value) != 0;
        if (listed && AppendEntry(out, value.keyword) != 0) return -1;
    }
    return EndList(out);
}

int ListBooleanValues(TextBuffer* out, ExcHandle* handle, const OptionKeyword* row, const char* keyword, int filter) {
    SettingsContext* ctx = handle->ctx;
    if ((row->flags & kKeywordFromModelItem) != 0) {
        if (filter != 0) return 0;
        const ModelOffset node = FindKeywordItemNode(ctx, row->settingId, row->secondKey);
        ItemNode item;
        BooleanItemValue boolean;
        if (node == 0 || !ReadItemNode(ctx, node, &item) || ItemDataLayout(item.uiType) != kItemDataBoolean ||
            !ReadImageRecord(ctx->modelImage, PlainOffset(item.data), &boolean))
            return 0;
        // The false text comes before the true text, and a missing one is left out, so the list
        // may hold fewer than two entries.
        for (ModelRef text : {boolean.falseCommand, boolean.trueCommand}) {
            const char* name = ImageText(ctx->modelImage, text);
            if (name != nullptr && AppendEntry(out, name) != 0) return -1;
        }
        return EndList(out);
    }
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    for (int i = 0; i < count; ++i) {
        if (!ServesKeyword(row, values[i], keyword) || values[i].keyword == nullptr) continue;
        // TryCommandValue puts the handle back after each trial, so the result for one value does
        // not depend on the values tried before it.
        if (filter != 0 && TryCommandValue(handle, row, &values[i]) == 0) continue;
        if (AppendEntry(out, values[i].keyword) != 0) return -1;
    }
    return EndList(out);
}

int ListNumericRange(TextBuffer* out, ExcHandle* handle, const OptionKeyword* row, int filter) {
    SettingsContext* ctx = handle->ctx;
    const NumericRange* range = row->values.range;
    // The range's condition matters only with the filter; when it fails, the answer is an empty
    // list rather than an error.
    if (filter != 0 && range != nullptr && range->condition != nullptr &&
        TestOptionConditionList(ctx, range->condition) == 0)
        return 0;
    const ModelOffset node = FindKeywordItemNode(ctx, row->settingId, row->secondKey);
    NumericItemValue numeric;
    if (node == 0 || !ReadNumericRecord(ctx, node, &numeric)) return 0;
    // The limits come from the model's numeric record, not from the row's range, which only
    // narrows them under the filter. Each limit is tried separately, from the same starting
    // settings.
    LONG minimum = numeric.minimum, maximum = numeric.maximum;
    if (filter != 0) {
        minimum = static_cast<LONG>(ClampThroughSettings(ctx, row, static_cast<DWORD>(minimum)));
        maximum = static_cast<LONG>(ClampThroughSettings(ctx, row, static_cast<DWORD>(maximum)));
    }
    // The list has three entries: minimum, maximum and the record's parameter 5. The third is
    // given as stored and does not go through ClampThroughSettings.
    if (AppendNumber(out, ctx, row, minimum) != 0 || AppendNumber(out, ctx, row, maximum) != 0 ||
        AppendNumber(out, ctx, row, numeric.parameter[5]) != 0)
        return -1;
    return EndList(out);
}

namespace {
int ExcGetCommandValueBody(ExcHandleValue value, const char* keyword, int filter, int capacity, char* buffer,
                           int* needed) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) return -1;
    // Cleared before the early returns below, so a missing or inapplicable keyword answers 0 with
    // a needed size of 0. An unknown handle returns before this and leaves the caller's variable
    // alone.
    if (needed != nullptr) *needed = 0;
    if (keyword == nullptr || handle->ctx == nullptr) return 0;
    const OptionKeyword* row = FindOptionKeyword(handle->ctx, keyword, kInterfaceCommand);
    if (row == nullptr || (filter != 0 && IsKeywordApplicable(handle, row) == 0)) return 0;
    TextBuffer list{};
    if (InitTextBuffer(&list) != 0) return -1;
    // A row whose kind is none of the three keeps this 0 and goes on with an empty list. When a
    // row has several kind bits, list wins over boolean and boolean over number.
    int listed = 0;
    if ((row->valueKind & kValueKindList) != 0)
        listed = ListKeywordValues(&list, handle, row, keyword, filter);
    else if ((row->valueKind & kValueKindBoolean) != 0)
        listed = ListBooleanValues(&list, handle, row, keyword, filter);
    else if ((row->valueKind & kValueKindNumber) != 0)
        listed = ListNumericRange(&list, handle, row, filter);
    int answer = -1;
    if (listed == 0) answer = CopyResultText(list.data, list.length, capacity, buffer, needed);
    FreeTextBuffer(&list);
    return answer;
}
}  // namespace

QVEX_EXPORT int ExcGetCommandValue(ExcHandleValue value, const char* keyword, int filter, int capacity, char* buffer,
                                   int* needed) {
    // Running out of memory inside the body answers -1, the same as the body's own failures, so
    // the caller has one failure value to check.
    return AnswerOutOfMemory<int>(
        -1, [&] { return ExcGetCommandValueBody(value, keyword, filter, capacity, buffer, needed); });
}
