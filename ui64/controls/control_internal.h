// Helpers shared by the control procedures and the control painting and by nothing
// else: a control's shown state, its item's numeric or text data, and the shared
// paint DC set around one drawing.
#pragma once

#include "core/model/model_image.h"
#include "core/settings/control_fields.h"
#include "platform/wingdi.h"

struct SettingsContext;

// Greyed by its rule (state bits 2-3 equal to 1).
inline bool IsControlGreyed(const DialogControlRow* control) {
    return ((GetControlState(control) & kControlDisplayMask) >> 2) == 1;
}
// Hidden by its item's disable rule (state bits 0-1 equal to 1).
inline bool IsControlHiddenByRule(const DialogControlRow* control) {
    return (GetControlState(control) & kControlUsabilityMask) == 1;
}

// The Numeric data of the control's item; false when the item is not Numeric.
bool ReadNumericItem(const SettingsContext* ctx, const DialogControlRow* control, NumericItemValue* range);
// The String data of the control's item; false when the item is not a String.
bool ReadStringItem(const SettingsContext* ctx, const DialogControlRow* control, StringItemValue* data);

// Makes `dc` the shared paint DC for one drawing and puts the previous one back when
// it ends.
class SharedPaintScope {
public:
    SharedPaintScope(SettingsContext* ctx, HDC dc);
    ~SharedPaintScope();
    SharedPaintScope(const SharedPaintScope&) = delete;
    SharedPaintScope& operator=(const SharedPaintScope&) = delete;

private:
    SettingsContext* ctx_;
    HDC previous_ = nullptr;
};

struct DialogPage;

// The message the auto-repeat of a stepping button is started (wParam the starting
// message) and ended (wParam 0) with.
constexpr UINT kMsgAutoRepeat = 0x8002;
// A kind-21 button with an extra record of kind 5: its press starts the auto-repeat.
inline bool IsStepButton(const DialogControlRow* control) {
    return GetControlKind(control) == 21 && GetControlExtra(control, 5) != nullptr;
}

// The hand cursor (or, with `pressed`, the pressed hand) of the context's dialogs.
HCURSOR HandCursor(SettingsContext* ctx, bool pressed);
bool IsCursorShowing(HCURSOR cursor);
// The hand or the pressed hand is the current cursor.
bool IsHandShowing(SettingsContext* ctx);
// Shows the hand, remembering the cursor it replaces, unless a hand already shows.
void ShowHandCursor(SettingsContext* ctx);
// Puts the remembered cursor back and forgets it.
void RestoreRememberedCursor(SettingsContext* ctx);
bool IsCursorRemembered(SettingsContext* ctx);

// Draws `text` in `box`; a disabled caption is engraved (white one pixel right and
// down, then the grey-text colour in place). The text colour is `normal` afterwards.
void DrawCaptionText(HDC dc, const WCHAR* text, const RECT& box, UINT format, bool disabled, COLORREF normal);
