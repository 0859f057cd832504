// The value check: whether the printer model allows a value for a setting in the
// current state of the other settings, why not, and how a refused value is put
// right; with the validators of the public settings-record fields and the paper-code
// tests that build on it.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// Value states.
enum : int {
    kValueRefused = 0,
    kValueAllowed = 1,
    kValueDisabled = 4,
    kValueRestricted = 5,
};

// Answers of the wrappers.
enum : int {
    kAnswerRefused = 0,
    kAnswerAllowed = 1,
    kAnswerNotLinked = 2,  // no descriptor, or a descriptor without symbol key
    kAnswerNoItem = 3,     // no item, or an item of type TypeUnknown only
};

// The state of `value` for setting `id` against `item` (0: none): refused, allowed,
// disabled by the option's rule (or its function-select pair), restricted. Checking
// qdmNUPType may set qdmNUPPOSTKind and qdmNUPType.
int CheckValueAgainstItem(const FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx,
                          ModelOffset item);
// CheckValueAgainstItem with the item of GetItemNode.
int GetFieldValueState(const FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx);
// 1 allowed (also restricted), 0 refused (also disabled), 2 not linked, 3 no item.
int IsFieldValueAllowed(WORD id, DWORD value, SettingsContext* ctx);
// As IsFieldValueAllowed, but a refused value is put right and the answer is then 1.
int EnforceFieldValue(WORD id, DWORD value, SettingsContext* ctx);
// Answers 2 and 3, else 0 only for a Numeric item without range or with the value
// outside it.
int IsFieldValueInRange(WORD id, DWORD value, SettingsContext* ctx);
// The check without the setting-specific rules and the restrict rule: 1 or 0.
int IsValueSelectable(const FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx);
int IsFieldValueSelectable(WORD id, DWORD value, SettingsContext* ctx);
int EnforceSelectableValue(WORD id, DWORD value, SettingsContext* ctx);
// qdmScaleH/V outside the Numeric range are clamped to it; every other refused value
// goes back to the model default.
void RepairFieldValue(SettingsContext* ctx, const FieldDescriptor* field, WORD id, DWORD value);

// 1 when an option of the chain from `firstOption` has option id `option`.
int IsOptionListed(const SettingsContext* ctx, ModelOffset firstOption, DWORD option);
int IsBooleanValue(DWORD value);
int IsInNumericRange(const NumericItemValue& range, DWORD value);

// Validators of the public settings-record fields: 1 valid, 0 invalid. Fields the model
// does not control fall back to their fixed ranges (dmPaperSize has none).
int IsValidDefaultSource(LONG value, SettingsContext* ctx);
int IsValidOrientation(LONG value, SettingsContext* ctx);
int IsValidPaperSize(LONG value, SettingsContext* ctx);
int IsValidPrintQuality(LONG value, SettingsContext* ctx);
int IsValidDuplex(LONG value, SettingsContext* ctx);
int IsValidColor(LONG value, SettingsContext* ctx);
int IsValidTTOption(LONG value, SettingsContext* ctx);
int IsValidICMMethod(LONG value, SettingsContext* ctx);
int IsValidICMIntent(LONG value, SettingsContext* ctx);
int IsValidMediaType(LONG value, SettingsContext* ctx);
int IsValidDitherType(LONG value, SettingsContext* ctx);
int AlwaysValid(LONG value, SettingsContext* ctx);
int IsStandardDefaultSource(LONG value, SettingsContext* ctx);

// Paper codes.
int IsStandardPaperSize(DWORD code, SettingsContext* ctx);
int IsSameAsOriginalPaper(DWORD code, SettingsContext* ctx);
int IsCustomPaperCode(DWORD code, SettingsContext* ctx);
int IsRegisteredCustomPaperCode(DWORD code, SettingsContext* ctx);
int IsPrintQualityPreset(LONG value, SettingsContext* ctx);
// The paper row of dmPaperSize / qdmOutPaperSize when it holds a user size code
// 384-393, else -1.
int GetCustomPaperIndexOfPaperSize(SettingsContext* ctx);
int GetCustomPaperIndexOfOutPaper(SettingsContext* ctx);
