// The user quality list of the print-quality page draws each slot as a picture and
// the slot's name. The name lives in the slot's settings file, so each entry loads
// that file inside a settings snapshot and puts the settings back after reading it.

#include "ui64/modules/quality_slot_drawing.h"

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "platform/wingdi.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_layers.h"

namespace qvexui {
namespace {

// The slot pictures, enabled and greyed, for slot 0; the others follow.
constexpr UINT kSlotIcon = 6137, kSlotIconGrey = 6152;
constexpr int kNameChars = 1025;
// The text of a slot that holds no stored setting yet; "%d" stands for its number.
constexpr UINT kEmptySlotText = 20578;

// The slot's number put where its text has "%d" (the text as it is without one).
void PutSlotNumber(WCHAR* text, int capacity, int slot) {
    WCHAR tail[kNameChars] = {};
    for (int i = 0; text[i] != 0 && text[i + 1] != 0; ++i) {
        if (text[i] != u'%' || text[i + 1] != u'd') continue;
        wtext::Copy(tail, kNameChars, text + i + 2);
        text[i] = 0;
        WCHAR number[8] = {};
        wtext::FormatDecimal(number, 8, static_cast<ULONGLONG>(slot + 1));
        wtext::Append(text, capacity, number);
        wtext::Append(text, capacity, tail);
        return;
    }
}

}  // namespace

void GetQualitySlotLabel(SettingsContext* ctx, int slot, WCHAR* label, int capacity) {
    if (label == nullptr || capacity <= 0) return;
    WCHAR name[kNameChars] = {};
    PushSettingsSnapshot(ctx);
    LoadQualityList(ctx, slot);
    if (DialogControlRow* field = FindControlById(ctx, FindDialogPage(ctx, kIdd_DIALOG_USER_PQC), kIdc_USER_QUALITY_EDIT_NAME))
        GetFieldText(ctx, GetControlBoundField(field), name);
    else
        GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmUserSetName), name);
    PopSettingsSnapshot(ctx, TRUE);
    wtext::CopyCut(label, capacity, name);
    if (label[0] != 0) return;
    LoadMessageText(ctx, kEmptySlotText, label, capacity, FALSE);
    PutSlotNumber(label, capacity, slot);
}

void DrawQualitySlotItem(SettingsContext* ctx, DialogPage* page, DialogControlRow* control,
                         const DRAWITEMSTRUCT* item) {
    if (item->itemID == static_cast<UINT>(-1) || item->itemData == 0) return;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const bool disabled = (GetControlState(control) & kControlDisplayMask) != 0 || (item->itemState & ODS_DISABLED) != 0;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const EntryColours colours = GetEntryColours(disabled, selected);
    const COLORREF oldBackground = SetBkColor(dc, colours.background);
    const COLORREF oldText = SetTextColor(dc, colours.text);
    HBRUSH brush = CreateSolidBrush(colours.background);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    const LONG height = r.bottom - r.top;
    const RECT square{r.left, r.top, r.left + height + 10, r.bottom};
    // The layer draws into the item's DC while it is the shared paint DC.
    if (PreviewState* state = GetPreviewState(ctx)) {
        const HDC previous = state->sharedPaintDc;
        state->sharedPaintDc = dc;
        DrawPreviewLayer(ctx, page, control, nullptr, &square, (disabled ? kSlotIconGrey : kSlotIcon) + item->itemID,
                         kPreviewTransparent, FALSE);
        state->sharedPaintDc = previous;
    }
    WCHAR name[kNameChars] = {};
    GetQualitySlotLabel(ctx, static_cast<int>(item->itemID), name, kNameChars);
    SIZE extent{};
    MeasureText(dc, name, &extent);
    ExtTextOutW(dc, square.right, r.top + (height - extent.cy) / 2, ETO_CLIPPED, &r, name,
                static_cast<UINT>(wtext::Length(name)), nullptr);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBackground);
    if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
}

}  // namespace qvexui
