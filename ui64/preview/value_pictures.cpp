// Value pictures: a picture control drawn as the stack of the preview bitmaps of its
// item's allowed options, the first laid as the base and later ones over it, with
// the feature modules asked to tint a value (event 56) and to draw an overlay over
// the paper (event 7) once per picture.

#include "ui64/preview/value_pictures.h"

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "ui64/dialog/control_values.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_layers.h"
#include "ui64/preview/preview_overlays.h"

namespace {

// What event 56 answers when no module tints the value.
constexpr ULONGLONG kNoTint = 0xFFFF;
// A damaged option chain cannot hold a dialog's paint for ever.
constexpr int kOptionWalkLimit = 65536;

bool InList(const WORD* list, DWORD value) {
    for (; *list != 0; ++list)
        if (*list == value) return true;
    return false;
}

// The overlay box of a paper picture; false for any other picture.
bool PaperBox(DWORD value, INT* width, INT* height) {
    if (InList(kPortraitPaperPictures, value)) {
        *width = kPortraitBoxWidth;
        *height = kPortraitBoxHeight;
        return true;
    }
    if (InList(kLandscapePaperPictures, value)) {
        *width = kLandscapeBoxWidth;
        *height = kLandscapeBoxHeight;
        return true;
    }
    return false;
}

// The index of the value's row in the layer table, 0 when it has none.
ULONGLONG LayerRowIndex(DWORD value) {
    const PreviewLayerRow* row = FindPreviewLayerRow(static_cast<WORD>(value));
    return row == nullptr ? 0 : static_cast<ULONGLONG>(row - GetPreviewLayerTable());
}

void SetColourAdjust(PreviewState* state, INT brightness, INT others) {
    state->colourAdjust[0] = brightness;
    for (int i = 1; i < 6; ++i) state->colourAdjust[i] = others;
}

}  // namespace

void ComposeValuePicture(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC dc, const RECT* rect) {
    PreviewState* state = GetPreviewState(ctx);
    if (state == nullptr || control == nullptr) return;
    const ModelOffset item = static_cast<ModelOffset>(GetControlItemNode(control));
    ItemNode node;
    if (item == 0 || !ReadItemNode(ctx, item, &node) || PlainOffset(node.data) == 0) return;
    const bool external = dc != nullptr && rect != nullptr;
    if (dc != nullptr && rect == nullptr) return;  // an owner-drawn entry always gives its rectangle
    const COLORREF background = state->background;

    const bool pickOne = (node.uiType & ~kUiFlagBits) == kUiPickOne;
    const DWORD selected = pickOne && GetControlLinked(control) == 0
                               ? GetFieldOptionValue(ctx, GetControlBoundField(control))
                               : 0;
    DWORD flags = 0;
    if (const WORD* adjust = GetControlExtra(control, kColourAdjustExtraKind)) {
        const auto* record = reinterpret_cast<const ColourAdjustRecord*>(adjust);
        for (int i = 0; i < 6; ++i)
            state->colourAdjust[i] = static_cast<INT>(GetFieldOptionValueById(ctx, record->settings[i])) + 50;
        flags = kPreviewBaseLayer;
    }
    const HDC sharedBefore = state->sharedPaintDc;
    HWND window = external ? nullptr : GetControlWindow(control);
    if (external) state->sharedPaintDc = dc;
    else if (GetControlExtra(control, kWatermarkExtraKind) != nullptr) state->background = 0xFFFFFF;

    BeginPreviewComposition(ctx);
    bool overlayRequested = false;
    ModelOffset entry = PlainOffset(node.data);
    for (int guard = 0; entry != 0 && guard < kOptionWalkLimit; ++guard, entry = NextPickListOption(ctx, item, entry)) {
        const DWORD value = GetNodeOptionValue(ctx, item, entry, nullptr);
        if (value == 0) break;
        if (selected != 0 && value != selected) continue;
        PictureOverlayEvent tint{control, static_cast<WORD>(value), kNoTint};
        DispatchContextEvent(ctx, kEventPictureOverlayQuery, &tint);
        if (tint.answer != kNoTint) {
            SetColourAdjust(state, static_cast<INT>(tint.answer) + 50, kPreviewColourNeutral);
            flags |= kPreviewBaseLayer;
            state->colourAdjustedPending = 1;
        }
        if (IsOptionDisabled(item, value, ctx) != 0) continue;
        DrawPreviewLayer(ctx, page, control, window, external ? rect : nullptr, value, flags, external ? TRUE : FALSE);
        INT boxWidth = 0, boxHeight = 0;
        if (!overlayRequested && PaperBox(value, &boxWidth, &boxHeight)) {
            RECT target{};
            if (external) target = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
            else if (window != nullptr) GetClientRect(window, &target);
            OverlayRequestEvent overlay{control,          static_cast<ULONGLONG>(boxWidth),
                                        static_cast<ULONGLONG>(boxHeight), dc,
                                        &target,          LayerRowIndex(value)};
            DispatchContextEvent(ctx, kEventValuePicture7, &overlay);
            overlayRequested = true;
        }
        if (pickOne) break;
        flags = kPreviewTransparent;
    }

    EndPreviewComposition(ctx, window, external ? rect : nullptr);
    if (external) state->sharedPaintDc = sharedBefore;
    SetColourAdjust(state, kPreviewColourNeutral, kPreviewColourNeutral);
    state->background = background;
}
