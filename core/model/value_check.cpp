// The value check against the model's rules. A value of a list setting is first
// mapped to its option id, then looked up in the item's options and run through the
// option's disable and restrict rules; a few settings follow rules of their own (the
// N-up pair, the function-select pairs, user colour-matching profiles). The wrappers
// count a restricted value as allowed: only the dialog engine reacts to that state.

#include "core/model/value_check.h"

#include "core/model/model_image_access.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/merge_flags.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/user_paper_rows.h"

namespace {

// The settings tested only through the function that selects them.
struct FunctionPair {
    WORD tested;
    WORD function;
};
// A setting in the first column is judged by its function: value 94 is tested against the disable
// rules only while function 58 is on. Restrict rules are not consulted for these settings.
constexpr FunctionPair kFunctionPairs[] = {{94, 58}, {121, 63}, {120, 62}, {513, 78}, {524, 518}};

// An answer of 0 means the setting has no pair, so 0 cannot serve as a function id in the table.
WORD FunctionOf(WORD id) {
    for (const FunctionPair& pair : kFunctionPairs)
        if (pair.tested == id) return pair.function;
    return 0;
}

// Compares the whole word, so callers must mask off kUiFlagBits first.
bool IsListType(WORD type) {
    return type == kUiPickOne || type == kUiPickMany || type == kUiPickPage || type == kUiPickSlot;
}

bool HasValueMap(const FieldDescriptor* field) {
    return field != nullptr && field->side != nullptr && field->side->valueMap != nullptr;
}

// A setting whose item exists, whose item-level disable and restrict rules do not
// hold, and whose value is not 0.
bool IsFunctionOn(SettingsContext* ctx, WORD function) {
    ItemNode node;
    if (!ReadItemNode(ctx, FindItemNodeById(function, ctx), &node)) return false;
    // The constraint record of the item itself is evaluated with option 0, unlike the per-option
    // tests, which start from the item and an option id.
    const ModelOffset record = PlainOffset(node.constraint);
    if (EvaluateDisableRule(record, 0, ctx) != 0 || EvaluateRestrictRule(record, 0, ctx) != 0) return false;
    return GetFieldValue(ctx, function) != 0;
}

// The N-up rule: an N-up type of another kind than the N-up kind setting holds moves
// the kind along, and a type the model disables falls back to the first type of the
// kind for the orientation.
void ApplyNupRule(SettingsContext* ctx, DWORD value, ModelOffset item, DWORD option) {
    // While the function is off nothing is adjusted. The caller leaves the value allowed either
    // way, so this rule acts only by writing settings, never by refusing.
    if (!IsFunctionOn(ctx, kId_qdmFuncSelectNup)) return;
    // m is the kind now stored and k the kind the incoming type belongs to; k is 0 when the type
    // gives no kind to move to.
    const DWORD m = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmNUPPOSTKind));
    const DWORD k = GetNupKindForNupType(value);
    const bool portrait = GetFieldValue(ctx, kId_dmOrientation) == kVal_PORTRAIT;
    // Leaving for kind 1 also rewrites the type. With kind 2 stored, portrait orientation and a
    // type of kind 1, the kind becomes 1 and the type becomes 1; any orientation other than
    // portrait gives type 3.
    auto moveKind = [&] {
        if (k != 0) SetFieldValue(ctx, kId_qdmNUPPOSTKind, k);
        if (k == 1) SetFieldValue(ctx, kId_qdmNUPType, portrait ? 1 : 3);
    };
    switch (m) {
        case 1:
            // Coming from kind 1, k cannot be 1 in this branch, so only the kind has to follow and
            // the type stays as given.
            if (k != 1) {
                if (k != 0) SetFieldValue(ctx, kId_qdmNUPPOSTKind, k);
            } else if (IsOptionDisabled(item, option, ctx) != 0) {
                SetFieldValue(ctx, kId_qdmNUPType, portrait ? 1 : 3);
            }
            break;
        case 2:
        case 3:
        case 4:
        case 9:
            // For these kinds a type of the matching kind is left alone without asking whether the
            // model disables it.
            if (k != m) moveKind();
            break;
        case 10:
            if (k != 10) moveKind();
            else if (IsOptionDisabled(item, option, ctx) != 0) SetFieldValue(ctx, kId_qdmNUPType, portrait ? 161 : 163);
            break;
        case 11:
            if (k != 11) moveKind();
            else if (IsOptionDisabled(item, option, ctx) != 0) SetFieldValue(ctx, kId_qdmNUPType, portrait ? 129 : 130);
            break;
        default: break;
    }
}

// Answers 2 and 3 of the wrappers, or 0 when the setting is linked to an item; the
// descriptor and item come back through the out arguments.
int LinkAnswer(WORD id, SettingsContext* ctx, FieldDescriptor** field, ModelOffset* item, WORD* typeWord) {
    *field = FindFieldDescriptor(ctx, id);
    if (*field == nullptr || (*field)->symbolKey == 0) return kAnswerNotLinked;
    *item = GetItemNode(id, ctx);
    ItemNode node;
    // The type word is handed back with its flag bits still set, so callers mask it before
    // comparing it with a type.
    if (!ReadItemNode(ctx, *item, &node) || node.uiType == kUiTypeUnknown) return kAnswerNoItem;
    *typeWord = node.uiType;
    return 0;
}

// qdmPresetNo keeps a stored preset number (0-127 once its option ids 119-134 and
// 118 are read as 0-15 and 255) and otherwise goes back to no preset.
void EnforcePresetNumber(SettingsContext* ctx, DWORD value) {
    // The converted number only decides whether to keep the setting; it is not written back. For
    // example, 120 counts as 1 and stays stored as 120, while 135 is above 127 with a low byte
    // other than 255, so the setting goes back to option 0.
    DWORD decided = value;
    if (value >= 119 && value <= 134) decided = value - 119;
    else if (value == 118) decided = 255;
    // Only the low byte is compared with 255, so a wider value such as 0xFFFF also counts as 255
    // and is kept.
    if (decided <= 127 || (decided & 0xFF) == 255) return;
    SetFieldOptionValueById(ctx, kId_qdmPresetNo, 0);
}

// The value-map step of the list types: the option id of `value`, or false when the
// map has the setting but not the value.
bool MapToOption(SettingsContext* ctx, const FieldDescriptor* field, DWORD* value, DWORD* option) {
    *option = 0;
    // Without a map the value is used as the option id itself and option stays 0. Callers rely on
    // that 0 when the item has no option list.
    if (!HasValueMap(field)) return true;
    const DWORD mapped = MapFieldValueToOption(ctx, field, *value);
    // An unchanged result is ambiguous: the value may map to itself or be missing from the map.
    // IsFieldValueMapped tells the two apart; on failure value is untouched and option is 0.
    if (mapped == *value && !IsFieldValueMapped(ctx, field, *value)) return false;
    *option = mapped;
    *value = mapped;
    return true;
}

// A public field's check with its fallback for fields the model does not control.
int ValidateField(WORD id, LONG value, SettingsContext* ctx, int (*fallback)(LONG, SettingsContext*)) {
    // The model's answer is final when it is allowed or refused. The fallback runs only when the
    // setting is not linked or has no item, and a null fallback then gives 0.
    const int answer = IsFieldValueSelectable(id, static_cast<DWORD>(value), ctx);
    if (answer == kAnswerAllowed || answer == kAnswerRefused) return answer;
    return fallback != nullptr ? fallback(value, ctx) : 0;
}

// Keeps the low 16 bits and sign-extends them, as suits the 16-bit DEVMODE members: 65532 becomes
// -4, so negative print quality values survive being passed as a LONG.
LONG Short(LONG value) {
    return static_cast<SHORT>(value);
}

}  // namespace

int IsOptionListed(const SettingsContext* ctx, ModelOffset firstOption, DWORD option) {
    OptionEntry entry;
    return FindInImageChain(ContextImage(ctx), firstOption, &entry, PlainNext<OptionEntry>,
                            [option](const OptionEntry& e) { return e.optionId == option; }) != 0;
}

// The comparison is unsigned, so -1 arrives as a huge number and fails.
int IsBooleanValue(DWORD value) {
    return value <= 1;
}

// Both ends are inclusive. The value is compared as signed, so 0xFFFFFFFF is tested as -1 and a
// range may have a negative minimum.
int IsInNumericRange(const NumericItemValue& range, DWORD value) {
    const auto v = static_cast<LONG>(value);
    return range.minimum <= v && v <= range.maximum;
}

// Returns one of the kValue states. It is not a pure query: for qdmNUPType it can change the N-up
// settings through ApplyNupRule, even when reached from a caller that only asks. Types that none
// of the branches handle stay allowed.
int CheckValueAgainstItem(const FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx,
                          ModelOffset item) {
    ItemNode node{};
    const bool haveItem = ReadItemNode(ctx, item, &node);
    const WORD type = haveItem ? node.uiType & ~kUiFlagBits : 0;
    // MapToOption overwrites value with the option id, so the original is kept for the tests
    // further down that work on setting values.
    const DWORD handedIn = value;
    const ModelImage* image = ContextImage(ctx);
    int state = kValueAllowed;
    if (type == kUiBoolean) {
        // The 0 or 1 goes straight into state here and in the numeric branch, so these results
        // must agree with the numbers behind kValueRefused and kValueAllowed.
        state = IsBooleanValue(value);
    } else if (type == kUiNumeric) {
        NumericItemValue range;
        state = ReadImageRecord(image, PlainOffset(node.data), &range) && IsInNumericRange(range, value);
    } else if (IsListType(type)) {
        DWORD option = 0;
        if (!MapToOption(ctx, field, &value, &option)) {
            state = kValueRefused;
        } else if (node.data == 0) {
            // With no option list to search, the map alone decides: a value that maps to a
            // non-zero option passes, while one that maps to 0, or a setting without a map, is
            // refused.
            state = option == 0 ? kValueRefused : kValueAllowed;
        } else if (!IsOptionListed(ctx, PlainOffset(node.data), value)) {
            // This comes before the special cases, so an N-up type or function-select value that
            // the list lacks is refused without reaching its own rule.
            state = kValueRefused;
        } else if (id == kId_qdmNUPType) {
            // The rule takes both forms: the setting value to find the kind, and the option id to
            // ask whether the model disables it.
            ApplyNupRule(ctx, handedIn, item, value);
        } else if (WORD function = FunctionOf(id); function != 0) {
            if (IsFunctionOn(ctx, function) && IsOptionDisabled(item, value, ctx) != 0) state = kValueDisabled;
        } else if ((id == kId_qdmColorMatchingMode || (id >= kId_wdmColorMatchingText && id <= kId_wdmColorMatchingImage)) &&
                   handedIn >= 200 && handedIn <= 215) {
            // The user colour-matching profiles are the user's own, whatever the model says.
        } else if (IsOptionDisabled(item, value, ctx) != 0) {
            state = kValueDisabled;
        } else if (IsOptionRestricted(item, value, ctx) != 0) {
            state = kValueRestricted;
        }
    }
    // Placed last so that it overrides every earlier result: these two values pass even when the
    // map or the option list does not know them.
    if ((id == kId_qdmUserPrintMacro && handedIn == 160) || (id == kId_qdmColorMode && handedIn == 255)) state = kValueAllowed;
    return state;
}

int GetFieldValueState(const FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx) {
    return CheckValueAgainstItem(field, id, value, ctx, GetItemNode(id, ctx));
}

int IsFieldValueAllowed(WORD id, DWORD value, SettingsContext* ctx) {
    FieldDescriptor* field;
    ModelOffset item = 0;
    WORD typeWord = 0;
    if (int answer = LinkAnswer(id, ctx, &field, &item, &typeWord); answer != 0) return answer;
    const int state = CheckValueAgainstItem(field, id, value, ctx, item);
    return state == kValueAllowed || state == kValueRestricted ? kAnswerAllowed : kAnswerRefused;
}

// After a link is found the answer is always allowed, because an unacceptable value is replaced or
// deliberately kept rather than reported. Callers must read the setting again to see what it now
// holds.
int EnforceFieldValue(WORD id, DWORD value, SettingsContext* ctx) {
    FieldDescriptor* field;
    ModelOffset item = 0;
    WORD typeWord = 0;
    if (int answer = LinkAnswer(id, ctx, &field, &item, &typeWord); answer != 0) return answer;
    const int state = CheckValueAgainstItem(field, id, value, ctx, item);
    if (state == kValueAllowed || state == kValueRestricted) return kAnswerAllowed;
    // Handled before the merge flags are read, so neither keeping nor repairing applies to the
    // preset number.
    if (id == kId_qdmPresetNo) {
        EnforcePresetNumber(ctx, value);
        return kAnswerAllowed;
    }
    const DWORD merge = ctx->working != nullptr ? ctx->working->mergeFlags : 0;
    // The flag protects disabled values only; a value that is refused outright is still replaced.
    if (state == kValueDisabled && (merge & kMergeKeepDisabled)) return kAnswerAllowed;
    if (merge & kMergeRepair) RepairFieldValue(ctx, field, id, value);
    else ResetFieldToModelDefault(ctx, id);
    return kAnswerAllowed;
}

// Clamps the two scale settings to the model's range and resets everything else. With a range of
// 25 to 400, for instance, 500 becomes 400 and 10 becomes 25.
void RepairFieldValue(SettingsContext* ctx, const FieldDescriptor* field, WORD id, DWORD value) {
    if (id == kId_qdmScaleH || id == kId_qdmScaleV) {
        ItemNode node;
        NumericItemValue range;
        if (ReadItemNode(ctx, GetItemNode(id, ctx), &node) && (node.uiType & ~kUiFlagBits) == kUiNumeric &&
            ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &range)) {
            const auto v = static_cast<LONG>(value);
            // The range is read from the item of id, but the write goes to the descriptor found by
            // the id of field when one is given.
            FieldDescriptor* target = FindFieldDescriptor(ctx, static_cast<WORD>(field != nullptr ? field->id : id));
            if (v < range.minimum) {
                SetFieldOptionValue(ctx, target, static_cast<DWORD>(range.minimum));
                return;
            }
            if (v > range.maximum) {
                SetFieldOptionValue(ctx, target, static_cast<DWORD>(range.maximum));
                return;
            }
        }
    }
    // Also reached by a scale setting whose range cannot be read or whose value already lies
    // within it.
    ResetFieldToModelDefault(ctx, id);
}

// Tests the numeric limits alone: other types are allowed unseen, disable rules are not asked, and
// a range that cannot be read refuses the value.
int IsFieldValueInRange(WORD id, DWORD value, SettingsContext* ctx) {
    FieldDescriptor* field;
    ModelOffset item = 0;
    WORD typeWord = 0;
    if (int answer = LinkAnswer(id, ctx, &field, &item, &typeWord); answer != 0) return answer;
    if ((typeWord & ~kUiFlagBits) != kUiNumeric) return kAnswerAllowed;
    ItemNode node;
    NumericItemValue range;
    if (!ReadItemNode(ctx, item, &node) || !ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &range))
        return kAnswerRefused;
    return IsInNumericRange(range, value);
}

// A check without side effects that knows none of the exceptions in CheckValueAgainstItem. A
// listed but disabled colour-matching profile 200 is allowed there and refused here, and N-up
// types move nothing. Restrict rules are not asked, so a restricted option passes.
int IsValueSelectable(const FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx) {
    const ModelOffset item = GetItemNode(id, ctx);
    ItemNode node{};
    const bool haveItem = ReadItemNode(ctx, item, &node);
    const WORD type = haveItem ? node.uiType & ~kUiFlagBits : 0;
    if (type == kUiBoolean) return IsBooleanValue(value);
    if (type == kUiNumeric) {
        NumericItemValue range;
        return ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &range) && IsInNumericRange(range, value);
    }
    if (!IsListType(type)) return 1;
    DWORD option = 0;
    if (!MapToOption(ctx, field, &value, &option)) return 0;
    if (node.data == 0) return option != 0;
    return IsOptionListed(ctx, PlainOffset(node.data), value) && IsOptionDisabled(item, value, ctx) == 0;
}

int IsFieldValueSelectable(WORD id, DWORD value, SettingsContext* ctx) {
    FieldDescriptor* field;
    ModelOffset item = 0;
    WORD typeWord = 0;
    if (int answer = LinkAnswer(id, ctx, &field, &item, &typeWord); answer != 0) return answer;
    return IsValueSelectable(field, id, value, ctx) ? kAnswerAllowed : kAnswerRefused;
}

// Unlike IsFieldValueSelectable, this may write the setting, replacing a value that is not
// selectable and then answering allowed.
int EnforceSelectableValue(WORD id, DWORD value, SettingsContext* ctx) {
    FieldDescriptor* field;
    ModelOffset item = 0;
    WORD typeWord = 0;
    if (int answer = LinkAnswer(id, ctx, &field, &item, &typeWord); answer != 0) return answer;
    if (IsValueSelectable(field, id, value, ctx)) return kAnswerAllowed;
    // For these settings nothing is reset. The answer says only whether the map knows the value,
    // so a mapped option that the model disables still gives 1.
    if (HasValueMap(field) && (typeWord & 3)) return IsFieldValueMapped(ctx, field, value) ? 1 : 0;
    if (id == kId_qdmPresetNo) EnforcePresetNumber(ctx, value);
    else ResetFieldToModelDefault(ctx, id);
    return kAnswerAllowed;
}

int IsStandardDefaultSource(LONG value, SettingsContext* /*ctx*/) {
    return (value >= 1 && value <= 15) || IsValueInFieldDomain(kId_dmDefaultSource, value);
}

int IsValidDefaultSource(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmDefaultSource, Short(value), ctx, IsStandardDefaultSource);
}

// Goes through EnforceSelectableValue where the other validators use ValidateField, so checking an
// orientation can reset the stored setting.
int IsValidOrientation(LONG value, SettingsContext* ctx) {
    const LONG v = Short(value);
    const int answer = EnforceSelectableValue(kId_dmOrientation, static_cast<DWORD>(v), ctx);
    if (answer == kAnswerAllowed || answer == kAnswerRefused) return answer;
    return v == 1 || v == 2;
}

// There is no fallback, so a paper size is turned down whenever the model has no item for it.
int IsValidPaperSize(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmPaperSize, Short(value), ctx, nullptr);
}

int IsValidPrintQuality(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmPrintQuality, Short(value), ctx,
                         [](LONG v, SettingsContext*) { return IsValueInFieldDomain(kId_dmPrintQuality, v); });
}

int IsValidDuplex(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmDuplex, Short(value), ctx, [](LONG v, SettingsContext*) { return int{v >= 1 && v <= 3}; });
}

int IsValidColor(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmColor, Short(value), ctx, [](LONG v, SettingsContext*) { return int{v == 1 || v == 2}; });
}

int IsValidTTOption(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmTTOption, Short(value), ctx,
                         [](LONG v, SettingsContext*) { return int{v >= 1 && v <= 4}; });
}

// The value is passed on whole, as are those of the intent, media type and dither type, since
// these DEVMODE members are 32 bits wide and Short would cut them.
int IsValidICMMethod(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmICMMethod, value, ctx, [](LONG v, SettingsContext*) {
        return int{(v >= 1 && v <= 4) || IsValueInFieldDomain(kId_dmICMMethod, v)};
    });
}

int IsValidICMIntent(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmICMIntent, value, ctx, [](LONG v, SettingsContext*) {
        return int{v == 1 || v == 2 || IsValueInFieldDomain(kId_dmICMIntent, v)};
    });
}

int IsValidMediaType(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmMediaType, value, ctx, [](LONG v, SettingsContext*) {
        return int{(v >= 1 && v <= 3) || IsValueInFieldDomain(kId_dmMediaType, v)};
    });
}

// Values 5 to 9 are not accepted outright and depend on the field's domain.
int IsValidDitherType(LONG value, SettingsContext* ctx) {
    return ValidateField(kId_dmDitherType, value, ctx, [](LONG v, SettingsContext*) {
        return int{(v >= 1 && v <= 4) || v == 10 || IsValueInFieldDomain(kId_dmDitherType, v)};
    });
}

int AlwaysValid(LONG /*value*/, SettingsContext* /*ctx*/) {
    return 1;
}

int IsStandardPaperSize(DWORD code, SettingsContext* /*ctx*/) {
    return (code >= 1 && code <= 118) || IsValueInFieldDomain(kId_dmPaperSize, static_cast<LONG>(code));
}

int IsSameAsOriginalPaper(DWORD code, SettingsContext* /*ctx*/) {
    return code == 1024;
}

// Wider than the range the two index functions below accept: 448 and 256 count as custom here but
// give index -1 there.
int IsCustomPaperCode(DWORD code, SettingsContext* /*ctx*/) {
    return (code >= 384 && code <= 393) || code == 448 || code == 256;
}

int IsRegisteredCustomPaperCode(DWORD code, SettingsContext* ctx) {
    // Zero is turned away first so that it cannot match a slot whose code reads as 0.
    if (code == 0) return 0;
    const int slots = GetPaperSlotCount(ctx);
    for (int slot = 0; slot < slots; ++slot)
        if (GetPaperCodeOfSlot(ctx, slot) == code) return 1;
    return 0;
}

// Expects a sign-extended value: -4 is a preset, but the same 16 bits passed as 65532 are not.
int IsPrintQualityPreset(LONG value, SettingsContext* /*ctx*/) {
    return value >= -4 && value <= -1;
}

// Codes outside 384 to 393 give -1, so callers must test the result before using it as a slot
// index.
int GetCustomPaperIndexOfPaperSize(SettingsContext* ctx) {
    const auto code = static_cast<DWORD>(GetFieldValue(ctx, kId_dmPaperSize));
    return code >= 384 && code <= 393 ? GetSlotOfPaperCode(ctx, code) : -1;
}

int GetCustomPaperIndexOfOutPaper(SettingsContext* ctx) {
    const auto code = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    return code >= 384 && code <= 393 ? GetSlotOfPaperCode(ctx, code) : -1;
}
