// The helpers of control_internal.h: reading a control's item data and lending the
// shared paint DC to one drawing.

#include "ui64/controls/control_internal.h"

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/settings_context.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

namespace {

// Reads typed item data from the model image, swaps the shared paint DC for the length of a scope,
// and tracks the hand cursor. The cursor functions share three slots of the dialog engine state: 0
// the hand, 1 the pressed hand, 2 the cursor the hand replaced. ShowHandCursor fills slot 2 and
// RestoreRememberedCursor empties it, so the two belong in pairs.
template <typename T>
bool ReadItemData(const SettingsContext* ctx, const DialogControlRow* control, int layout, T* data) {
    ItemNode node;
    const auto item = static_cast<ModelOffset>(GetControlItemNode(control));
    // The order matters: the node is filled only once ReadItemNode succeeds, and its layout must
    // match before the data is read as T, or one record type would be taken for another.
    if (ctx == nullptr || item == 0 || !ReadItemNode(ctx, item, &node) || ItemDataLayout(node.uiType) != layout)
        return false;
    return ReadImageRecord(ctx->modelImage, PlainOffset(node.data), data);
}

}  // namespace

bool ReadNumericItem(const SettingsContext* ctx, const DialogControlRow* control, NumericItemValue* range) {
    return ReadItemData(ctx, control, kItemDataNumeric, range);
}

bool ReadStringItem(const SettingsContext* ctx, const DialogControlRow* control, StringItemValue* data) {
    return ReadItemData(ctx, control, kItemDataString, data);
}

SharedPaintScope::SharedPaintScope(SettingsContext* ctx, HDC dc) : ctx_(ctx) {
    if (PreviewState* state = GetPreviewState(ctx_)) {
        // Keeping the previous value lets scopes nest, provided they end in reverse order.
        previous_ = state->sharedPaintDc;
        state->sharedPaintDc = dc;
    }
}

SharedPaintScope::~SharedPaintScope() {
    if (PreviewState* state = GetPreviewState(ctx_)) state->sharedPaintDc = previous_;
}

HCURSOR HandCursor(SettingsContext* ctx, bool pressed) {
    const DialogEngineState* state = GetDialogEngineState(ctx);
    return state != nullptr ? state->cursors[pressed ? 1 : 0] : nullptr;
}

bool IsCursorShowing(HCURSOR cursor) { return cursor != nullptr && GetCursor() == cursor; }

bool IsHandShowing(SettingsContext* ctx) {
    return IsCursorShowing(HandCursor(ctx, false)) || IsCursorShowing(HandCursor(ctx, true));
}

void ShowHandCursor(SettingsContext* ctx) {
    DialogEngineState* state = GetDialogEngineState(ctx);
    // A hand already showing must not be remembered as the cursor to go back to.
    if (state == nullptr || state->cursors[0] == nullptr || IsHandShowing(ctx)) return;
    HCURSOR previous = SetCursor(state->cursors[0]);
    // The arrow stands in when there was no cursor, because a null slot means nothing is
    // remembered.
    state->cursors[2] = previous != nullptr ? previous : LoadCursorW(nullptr, IDC_ARROW);
}

void RestoreRememberedCursor(SettingsContext* ctx) {
    DialogEngineState* state = GetDialogEngineState(ctx);
    if (state == nullptr || state->cursors[2] == nullptr) return;
    SetCursor(state->cursors[2]);
    // Emptying the slot makes a second call do nothing, so it cannot override a cursor set since.
    state->cursors[2] = nullptr;
}

bool IsCursorRemembered(SettingsContext* ctx) {
    const DialogEngineState* state = GetDialogEngineState(ctx);
    return state != nullptr && state->cursors[2] != nullptr;
}

// Enabled text is drawn in the colour the device context already has; `normal` is only set at the
// end. The background mode should be transparent, as DrawButtonFace sets it, or the grey pass
// would paint over the white copy beneath.
void DrawCaptionText(HDC dc, const WCHAR* text, const RECT& box, UINT format, bool disabled, COLORREF normal) {
    if (disabled) {
        RECT shadow = box;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, 0xFFFFFF);
        DrawTextW(dc, text, -1, &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    RECT place = box;
    DrawTextW(dc, text, -1, &place, format);
    SetTextColor(dc, normal);
}
