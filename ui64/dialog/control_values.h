// The interface library's helpers between dialog controls and settings: the value
// and text of a control's setting, the lock-default value, an option's value code,
// the remembered position-adjustment setting, button captions and the characters a
// number field accepts.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct DialogControlRow;

// Option value of the control's setting / sets it.
DWORD GetControlValue(const SettingsContext* ctx, const DialogControlRow* control);
void SetControlValue(SettingsContext* ctx, const DialogControlRow* control, DWORD option);
// Text of the setting of the first control row with `controlId` in any dialog into
// `buffer` (the setting's size in characters); 0 / null when there is no such row.
BYTE* GetControlText(const SettingsContext* ctx, WORD controlId, WCHAR* buffer);
BYTE* SetControlText(SettingsContext* ctx, WORD controlId, const WCHAR* text);
// The descriptor of setting `id` (also into *field when given) and its value in the
// context's lock-default image.
ULONGLONG GetLockDefaultValueAndDescriptor(SettingsContext* ctx, WORD id, FieldDescriptor** field);
// The value code of option entry `entry` of `item`: a choice item's option code, a
// text item's first word, else 0; *rule gets the item's rule of that code (or 0).
DWORD GetNodeOptionValue(const SettingsContext* ctx, ModelOffset item, ModelOffset entry, ModelOffset* rule);

// Remembers the control's setting when it is a position adjustment (704, 705, 711),
// which turns the signed-format switch on; forgets it and turns the switch off.
void RememberPositionAdjustField(SettingsContext* ctx, const DialogControlRow* control);
void ForgetPositionAdjustField(SettingsContext* ctx);

// String id that shows an empty button caption.
constexpr WORD kEmptyCaption = 65535;
constexpr int kButtonCaptionRows = 24;
// Clears, then stores and answers the caption string of the control's row of the
// button caption table; 0 when the control has none.
WORD LookUpButtonCaption(SettingsContext* ctx, const DialogControlRow* control);
void ClearButtonCaption(SettingsContext* ctx);

// 1 for a digit, backspace, the language's decimal separator, and "-" while the
// signed-format switch is on; else 0.
int IsAllowedNumberChar(const SettingsContext* ctx, WCHAR character);
