// The entries of the engine's owner-drawn controls, one painter per kind: option
// lists with their restricted mark or entry picture, picture lists, the check list,
// the preset list drawn with each preset applied, and the owner-drawn buttons. Each
// answers WM_DRAWITEM in the system colours of the entry's state.

#include "ui64/controls/owner_drawn_entries.h"

#include <string_view>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "platform/resources.h"
#include "platform/wingdi.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_internal.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/control_values.h"
#include "ui64/features/preset_rows.h"
#include "ui64/features/preset_slots.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_layers.h"
#include "ui64/preview/value_pictures.h"

namespace {

// Room for 1024 characters and the terminating zero: ReadEntryText refuses a list text of 1025
// characters or more.
constexpr int kTextChars = 1025;
// The kinds of extra record asked of GetControlExtra: kind 4 is read by MarkPicture, kind 9 by
// PaintOwnerButton.
constexpr WORD kExtraMarks = 4;
constexpr WORD kExtraTwoLines = 9;
constexpr UINT kBoxUnchecked = 7001, kBoxUncheckedGrey = 7002, kBoxChecked = 7003, kBoxCheckedGrey = 7004;
constexpr DWORD kStyleRaised = 2;

// A focus-only action repaints nothing, so the painters go straight on to FinishEntry, which then
// changes just the focus rectangle over the entry already on screen.
bool DrawsEntry(const DRAWITEMSTRUCT* item) { return (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0; }

// The focus rectangle of the entry, when the action or state asks for it.
void FinishEntry(const DRAWITEMSTRUCT* item) {
    // The edit part of a combo gets no frame; only rows of the list mark a greyed selection.
    if ((item->itemState & ODS_COMBOBOXEDIT) == 0)
        MarkGreyedSelection(item->hDC, item->rcItem, (item->itemState & ODS_DISABLED) != 0,
                            (item->itemState & ODS_SELECTED) != 0);
    // DrawFocusRect inverts its pixels, so a second call takes the rectangle away. That is why
    // ODA_FOCUS alone is enough to call it: when the entry loses the focus, the state bit is
    // already clear and this call erases the old rectangle.
    if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) DrawFocusRect(item->hDC, &item->rcItem);
}

LONG Height(const RECT& r) { return r.bottom - r.top; }

// `text` clipped and opaque over the item rectangle from `x`, centred vertically.
void WriteEntryText(HDC dc, const RECT& item, LONG x, const WCHAR* text) {
    const auto length = static_cast<UINT>(std::u16string_view(text).size());
    SIZE extent{};
    MeasureText(dc, text, &extent);
    // An empty text has no height of its own, so it is measured as a null text, the call the other
    // painters use for the height of a line.
    if (length == 0) MeasureText(dc, nullptr, &extent);
    // ETO_OPAQUE fills the whole item rectangle with the DC's background colour, even for an empty
    // text, so callers set that colour first and draw pictures afterwards. In an item from 20 to
    // 36 with text 13 high, the text starts at 20 + (16 - 13) / 2 = 21.
    ExtTextOutW(dc, x, item.top + (Height(item) - extent.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &item, text, length, nullptr);
}

// A picture of the preview drawing centred in `square`, drawn into the item's DC.
void DrawEntryPicture(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HDC dc, const RECT& square,
                      UINT picture) {
    SharedPaintScope scope(ctx, dc);
    DrawPreviewLayer(ctx, dialog, control, nullptr, &square, picture, kPreviewTransparent, FALSE);
}

// The list text of an entry of a list box or combo box.
void ReadEntryText(HWND list, UINT index, bool combo, WCHAR* text) {
    // The text is emptied first, so each early return below leaves a valid empty string. An item
    // id of -1 is what an empty list or combo sends.
    text[0] = 0;
    if (list == nullptr || index == static_cast<UINT>(-1)) return;
    const UINT lengthMessage = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const LRESULT length = SendMessageW(list, lengthMessage, index, 0);
    // The length is checked before the copy because LB_GETTEXT and CB_GETLBTEXT take no buffer
    // size and would write past the end of a longer text. 1024 characters still fit.
    if (length < 0 || length >= kTextChars) return;
    SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
}

// The restricted mark of a kind-4 extra record: its picture when the flag is set, else 0.
UINT MarkPicture(const DialogControlRow* control) {
    const WORD* extra = GetControlExtra(control, kExtraMarks);
    if (extra == nullptr) return 0;
    // Both values are 32 bits stored as two words, low word first: words 0x1234 and 0x0001 in
    // extra[4] and extra[5] give 0x00011234.
    const DWORD flag = extra[2] | (static_cast<DWORD>(extra[3]) << 16);
    const DWORD picture = extra[4] | (static_cast<DWORD>(extra[5]) << 16);
    return flag != 0 ? picture : 0;
}

// The text entry shared by kind 48 and the plain kind-47 lists: restricted entries
// grey beside the mark, entries with a picture beside it, others from the left.
void DrawTextEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item,
                   bool combo, const EntryColours& colours) {
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    WCHAR text[kTextChars];
    ReadEntryText(item->hwndItem, item->itemID, combo, text);
    const auto option = static_cast<DWORD>(item->itemData);
    // The picture square is as wide as the row is high. In a row 16 high starting at 0 it covers 0
    // to 16, and the text of an entry with a picture starts at 16.
    const RECT square{r.left, r.top, r.left + Height(r), r.bottom};
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    UINT picture = 0;
    SetTextColor(dc, colours.text);
    // The restricted mark takes precedence: the entry's own picture is looked up only when no mark
    // applies. Option code 0 is never marked, and a control without a set mark flag shows its
    // restricted options like the others.
    if (const UINT mark = MarkPicture(control); mark != 0 && option != 0 && IsOptionRestricted(node, option, ctx) != 0) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        picture = mark;
    } else {
        picture = GetComboEntryPictureId(control->controlId, option, IsControlGreyed(control) ? 1 : 0);
    }
    // The text must come before the picture, since its opaque fill covers the whole row, the
    // picture square included.
    WriteEntryText(dc, r, picture != 0 ? square.right : r.left, text);
    if (picture != 0) DrawEntryPicture(ctx, dialog, control, dc, square, picture);
}

// Restores what an entry changed in the item's DC.
void EndEntryColours(HDC dc, COLORREF oldBackground) {
    // The background goes back to the colour the caller saved; the text colour ends as the menu
    // text colour whatever it was before the entry.
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    SetBkColor(dc, oldBackground);
}

}  // namespace

// Looks the option code up as a preview bitmap; a resource of size zero counts as no picture.
// FitPictureListItems and PaintPictureListEntry both ask here, so the row height and the painting
// rest on the same test.
bool HasOptionPicture(SettingsContext* ctx, UINT code) {
    DWORD size = 0;
    HGLOBAL data = FindPreviewBitmapResource(ctx, code, &size);
    if (data == nullptr) return false;
    FreeResource(data);
    return size != 0;
}

// Chooses the row height of a picture list from its entries, so the list must be filled first, as
// FillOwnerListBox does. One entry without a picture turns the whole list into text lines; an
// empty list counts as having pictures and keeps the height of its size row.
void FitPictureListItems(SettingsContext* ctx, DialogControlRow* control) {
    HWND window = GetControlWindow(control);
    const ItemSizeRow* size = FindItemSize(static_cast<WORD>(control->controlId));
    // A control without a window, a size row or the picture-list flag keeps the height it has.
    if (window == nullptr || size == nullptr || (GetControlFlags(control) & kControlFlagPictureList) == 0) return;
    const LRESULT count = SendMessageW(window, LB_GETCOUNT, 0, 0);
    bool pictures = true;
    for (LRESULT i = 0; i < count && pictures; ++i)
        pictures = HasOptionPicture(ctx, static_cast<WORD>(SendMessageW(window, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    UINT height = size->height;
    if (!pictures) {
        // A line of the list's font with a little air, as a plain list's line.
        HDC dc = GetDC(window);
        // A DC from GetDC starts with the system's default font, so the list's own font is
        // selected for the measurement and taken out again before the DC is released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE line{};
        MeasureText(dc, nullptr, &line);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        // A font line of 13 gives rows of 17, two pixels of air above and below once
        // WriteEntryText centres the name.
        height = static_cast<UINT>(line.cy + 4);
    }
    // Unless a list has rows of varying height, index 0 sets the height of all its rows. The
    // message is sent only when the height differs.
    if (height != 0 && static_cast<UINT>(SendMessageW(window, LB_GETITEMHEIGHT, 0, 0)) != height)
        SendMessageW(window, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(height));
    // A list that shows pictures keeps its window size; only a list of names is closed up.
    if (pictures || height == 0) return;
    // A list of fewer names than its lines closes up to them (one line at least), so
    // that a lone choice does not stand in a box of empty lines; it never grows.
    const LONG lines = count > 1 ? static_cast<LONG>(count) : 1;
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // Integer division counts the whole rows that fit. A client area of 100 with rows of 17 holds
    // 5: with three entries the list shrinks to 3 * 17 = 51 plus the frame, with five or more it
    // stays as it is.
    if (client.bottom / static_cast<LONG>(height) <= lines) return;
    // SetWindowPos takes the outer height, so what the borders add to the client area is added
    // back to the rows.
    const LONG frame = (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, lines * static_cast<LONG>(height) + frame,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// GetEntryColours gives a greyed entry the same colours whether selected or not, so this frame is
// what shows which option of a greyed list is chosen.
void MarkGreyedSelection(HDC dc, const RECT& rect, bool greyed, bool selected) {
    if (!greyed || !selected || dc == nullptr) return;
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Greyed is tested first and wins over selected, so a greyed list never shows the highlight
// colours.
EntryColours GetEntryColours(bool greyed, bool selected) {
    if (greyed) return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_GRAYTEXT)};
    if (selected) return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    return {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_MENUTEXT)};
}

LRESULT PaintOptionListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control,
                             const DRAWITEMSTRUCT* item) {
    if (item == nullptr || item->hDC == nullptr || control == nullptr) return 0;
    if (DrawsEntry(item)) {
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        const EntryColours colours = GetEntryColours(IsControlGreyed(control), selected);
        const COLORREF oldBackground = SetBkColor(item->hDC, colours.background);
        // The tooltip follows the selected entry only while the list is dropped down; painting the
        // closed combo leaves it alone. It is placed at the combo's right edge, converted from
        // screen to dialog coordinates, and moved down by the entry's top: a combo at 40 and an
        // entry at 32 give 72.
        if (selected && dialog != nullptr && dialog->window != nullptr &&
            SendMessageW(item->hwndItem, CB_GETDROPPEDSTATE, 0, 0) != 0) {
            RECT list{};
            GetWindowRect(item->hwndItem, &list);
            POINT at{list.right, list.top};
            ScreenToClient(dialog->window, &at);
            UpdateControlTooltip(ctx, control, dialog->window, at.x, at.y + item->rcItem.top);
        }
        DrawTextEntry(ctx, dialog, control, item, true, colours);
        EndEntryColours(item->hDC, oldBackground);
    }
    FinishEntry(item);
    return 1;
}

LRESULT PaintPictureListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control,
                              const DRAWITEMSTRUCT* item) {
    if (item == nullptr || item->hDC == nullptr || control == nullptr) return 0;
    // An entry with item data 0 carries no option, so nothing is painted for it beyond what
    // FinishEntry adds.
    if (DrawsEntry(item) && item->itemData != 0) {
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        const EntryColours colours = GetEntryColours(IsControlGreyed(control), selected);
        HDC dc = item->hDC;
        const COLORREF oldBackground = SetBkColor(dc, colours.background);
        if ((GetControlFlags(control) & kControlFlagPictureList) != 0) {
            // The row is filled first because the picture is drawn transparent and need not cover
            // the whole row.
            HBRUSH brush = CreateSolidBrush(colours.background);
            FillRect(dc, &item->rcItem, brush);
            DeleteObject(brush);
            // Resource ids are 16 bits wide, so the code is cut to a word, as FitPictureListItems
            // does when it looks for pictures.
            const auto code = static_cast<UINT>(static_cast<WORD>(item->itemData));
            // A row as tall as the list's pictures shows the option's picture; a list
            // fitted to text lines shows every option by its name.
            const ItemSizeRow* size = FindItemSize(static_cast<WORD>(control->controlId));
            // The height test keeps a list uniform. With a size row of 48 and rows fitted to 17,
            // an option that does have a picture still shows its name, because 17 is below 48.
            // Without a size row the picture alone decides.
            if (HasOptionPicture(ctx, code) && (size == nullptr || Height(item->rcItem) >= size->height)) {
                PreviewState* state = GetPreviewState(ctx);
                const COLORREF oldPreview = state != nullptr ? state->background : 0;
                // The preview state belongs to the context and outlives this entry, so its
                // background is changed to the row's colour for this one call and put back after
                // it.
                if (state != nullptr) state->background = colours.background;
                DrawPreviewBitmap(ctx, dialog, control, dc, &item->rcItem, 0, 0, MAKEINTRESOURCEW(code),
                                  kPreviewTransparent, FALSE);
                if (state != nullptr) state->background = oldPreview;
            } else {
                // An option the resource libraries hold no picture of shows its name,
                // so the list stays readable.
                WCHAR text[kTextChars];
                LoadMessageText(ctx, code, text, kTextChars, TRUE);
                SetTextColor(dc, colours.text);
                WriteEntryText(dc, item->rcItem, item->rcItem.left + 2, text);
            }
        } else {
            DrawTextEntry(ctx, dialog, control, item, false, colours);
        }
        EndEntryColours(dc, oldBackground);
    }
    FinishEntry(item);
    return 1;
}

LRESULT PaintCheckListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control,
                            const DRAWITEMSTRUCT* item) {
    if (item == nullptr || item->hDC == nullptr || control == nullptr) return 0;
    // Control ids are compared as 16-bit values; an item of another control is left undrawn and
    // answered with 0.
    if (item->CtlID != static_cast<UINT>(static_cast<WORD>(control->controlId))) return 0;
    if (DrawsEntry(item) && item->itemData != 0) {
        HDC dc = item->hDC;
        const auto option = static_cast<DWORD>(item->itemData);
        // The check list's extra record is a plain list of setting ids, one per row. A
        // reserved function's row switches nothing, so it shows no box and grey words.
        const WORD* settings = GetControlExtraRecord(control);
        // The row number indexes the record directly, so the list's rows must stand in the
        // record's order, one id for each. Item id -1, sent by an empty list, gives setting 0,
        // which is drawn unchecked.
        const WORD setting = settings != nullptr && item->itemID != static_cast<UINT>(-1) ? settings[item->itemID] : 0;
        const bool reserved = IsReservedHiddenFunction(setting);
        const bool checked = setting != 0 && !reserved && GetFieldValue(ctx, setting) != 0;
        const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
        // A row is grey for three separate reasons: the whole control is greyed, its option is
        // restricted, or its function is reserved. The selection does not change the colours here.
        const bool greyed = IsControlGreyed(control) || IsOptionRestricted(node, option, ctx) != 0 || reserved;
        const COLORREF oldBackground = SetBkColor(dc, GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        WCHAR text[kTextChars];
        LoadMessageText(ctx, option, text, kTextChars, TRUE);
        SIZE extent{};
        MeasureText(dc, nullptr, &extent);
        // The text starts two line heights in to leave room for the box: with a line of 13 it
        // starts at 26, clear of the box square of a row 17 high.
        WriteEntryText(dc, item->rcItem, item->rcItem.left + 2 * extent.cy, text);
        const UINT box = checked ? (greyed ? kBoxCheckedGrey : kBoxChecked) : (greyed ? kBoxUncheckedGrey : kBoxUnchecked);
        const RECT square{item->rcItem.left, item->rcItem.top, item->rcItem.left + Height(item->rcItem), item->rcItem.bottom};
        // The box is drawn after the text, whose opaque fill would otherwise wipe it out.
        if (!reserved)
            DrawPreviewBitmap(ctx, dialog, control, dc, &square, 0, 0, MAKEINTRESOURCEW(box), kPreviewTransparent, FALSE);
        EndEntryColours(dc, oldBackground);
    }
    FinishEntry(item);
    return 1;
}

// Applies the entry's preset for the time of the drawing, lets the linked control compose its
// picture from the resulting settings, and takes the preset back. The push and the pop both hang
// on `room`, so a return added between them would leave a snapshot level behind.
LRESULT PaintPresetListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control,
                             const DRAWITEMSTRUCT* item) {
    if (ctx == nullptr || item == nullptr || item->hDC == nullptr || control == nullptr) return 0;
    if (DrawsEntry(item)) {
        // The preset is applied on a snapshot level of its own. With every level in
        // use a further push would drop the oldest (the one a Cancel goes back to),
        // so the entry is then drawn with the settings as they are.
        const bool room = ctx->working != nullptr && ctx->working->snapshots.depth < kSnapshotLevels;
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        if (room) {
            PushSettingsSnapshot(ctx);
            WCHAR key[kTextChars];
            ReadEntryText(item->hwndItem, item->itemID, false, key);
            static constexpr WORD kKept[] = {kId_dmDefaultSource, kId_qdmMediaType, kId_qdmOutputTrayID, kId_dmColor,
                                             kId_qdmColor};
            ULONGLONG kept[5] = {};
            // These values are read before the preset is applied, while they are still the user's
            // own.
            for (int i = 0; i < 5; ++i) kept[i] = GetFieldValue(ctx, kKept[i]);
            qvexui::ApplyPresetByKey(ctx, key);
            // A selected entry that is redrawn without a selection change shows the user's current
            // source, media type, output tray and colour instead of the preset's. When the
            // selection has just changed, the preset's own values stand.
            if ((item->itemAction & ODA_SELECT) == 0 && selected)
                for (int i = 0; i < 5; ++i) SetFieldValue(ctx, kKept[i], kept[i]);
            // The follow-ups come after the kept values are back, so they work on the settings the
            // picture will show.
            ApplyNodeFollowUps(ctx, dialog, static_cast<ModelOffset>(GetControlItemNode(control)),
                               GetControlAction(control));
        }

        if (item->itemData != 0) {
            HDC dc = item->hDC;
            const bool greyed = IsControlGreyed(control);
            // An entry neither greyed nor selected is plain white with black text, whatever the
            // system colours are.
            const COLORREF background =
                greyed ? GetSysColor(COLOR_BTNFACE) : selected ? GetSysColor(COLOR_HIGHLIGHT) : 0xFFFFFF;
            const COLORREF text = greyed ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : 0;
            PreviewState* state = GetPreviewState(ctx);
            const COLORREF oldPreview = state != nullptr ? state->background : 0;
            if (state != nullptr) state->background = background;

            HWND dialogWindow = dialog != nullptr ? dialog->window : nullptr;
            HGDIOBJ oldFont = SelectObject(
                dc, reinterpret_cast<HGDIOBJ>(dialogWindow != nullptr ? SendMessageW(dialogWindow, WM_GETFONT, 0, 0) : 0));
            SIZE extent{};
            MeasureText(dc, nullptr, &extent);
            const RECT& r = item->rcItem;
            // The name takes two lines under the picture, so that a preset's whole
            // name shows in the list's narrow columns.
            RECT band{r.left, r.bottom - (2 * extent.cy + 4), r.right, r.bottom};
            HBRUSH brush = CreateSolidBrush(background);
            FillRect(dc, &band, brush);
            DeleteObject(brush);
            WCHAR name[kTextChars];
            qvexui::ReadPresetListEntryText(ctx, item->hwndItem, static_cast<int>(item->itemID), 1, name);
            const int oldMode = SetBkMode(dc, TRANSPARENT);
            const COLORREF oldText = SetTextColor(dc, text);
            RECT lines = band;
            // DT_CALCRECT only measures: it shrinks `lines` to the wrapped name and draws nothing.
            DrawTextW(dc, name, -1, &lines, DT_CENTER | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
            RECT words = band;
            const LONG spare = (band.bottom - band.top) - (lines.bottom - lines.top);
            // Centres a short name in the band. With a line of 13 the band is 2 * 13 + 4 = 30
            // high; a one-line name leaves 17 spare and moves down 8, a two-line name leaves 4 and
            // moves down 2. A longer name leaves nothing spare and starts at the top.
            if (spare > 0) words.top += spare / 2;
            DrawTextW(dc, name, -1, &words, DT_CENTER | DT_NOPREFIX | DT_WORDBREAK | DT_END_ELLIPSIS);
            SetTextColor(dc, oldText);
            SetBkMode(dc, oldMode);
            SelectObject(dc, oldFont);

            // The picture gets what is left above the name band: in an entry from 0 to 100 with a
            // band of 30, it covers 0 to 70.
            const RECT picture{r.left, r.top, r.right, band.top};
            // The picture comes from another control, named by its id. With id 0, or when the
            // dialog has no such control, the entry shows its name alone.
            const WORD linked = GetControlLinked(control);
            if (DialogControlRow* target = linked != 0 ? FindControlById(ctx, dialog, linked) : nullptr)
                ComposeValuePicture(ctx, dialog, target, dc, &picture);
            if (state != nullptr) state->background = oldPreview;
        }
        // The pop comes after the picture is composed, since the picture needs the preset's
        // settings. TRUE discards the trial, as OnPresetIconListCommand does for a refused preset;
        // an accepted one is popped with FALSE.
        if (room) PopSettingsSnapshot(ctx, TRUE);
    }
    FinishEntry(item);
    return 1;
}

// Draws the button in one of two ways, then lays the offered options' pictures over it. With a
// kind-9 record the painter writes two captions itself to the right of a picture square; otherwise
// DrawButtonFace draws the caption and returns the width that places the picture.
LRESULT PaintOwnerButton(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item) {
    if (item == nullptr || item->hDC == nullptr || control == nullptr) return 0;
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0) return 1;
    HDC dc = item->hDC;
    HWND window = item->hwndItem;
    const RECT& r = item->rcItem;
    const int focused = ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) ? 1 : 0;
    const int pressed = (item->itemState & ODS_SELECTED) != 0 ? 1 : 0;
    const LONG h = Height(r);
    const WORD* twoLines = GetControlExtra(control, kExtraTwoLines);
    int captionWidth = 0;
    if (twoLines != nullptr) {
        DrawButtonFace(ctx, dialog, control, nullptr, dc, &r, kStyleRaised, pressed, focused);
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldText = GetTextColor(dc);
        const bool enabled = IsWindowEnabled(window) != FALSE;
        // The left inset equals the button's height, which keeps the picture square free of text.
        RECT area{r.left + h, r.top + 8, r.right - 8, r.bottom - 8};
        WCHAR first[kTextChars], second[kTextChars];
        // Words 1 and 2 of the record are the text ids of the two captions; a nonzero word 4 asks
        // for the line between them.
        LoadMessageText(ctx, twoLines[1], first, kTextChars, FALSE);
        LoadMessageText(ctx, twoLines[2], second, kTextChars, FALSE);
        SIZE line{};
        MeasureText(dc, first, &line);
        RECT lower = area;
        // The second caption starts 7 below the first line of text. With the area at 8 and a line
        // of 13 it starts at 28, and the separating line drawn 4 above it lies at 24, between the
        // two.
        lower.top = area.top + line.cy + 7;
        DrawCaptionText(dc, first, area, DT_WORDBREAK, !enabled, oldText);
        DrawCaptionText(dc, second, lower, DT_WORDBREAK, !enabled, oldText);
        if (twoLines[4] != 0) {
            HPEN pen = CreatePen(PS_SOLID, 1, enabled ? oldText : GetSysColor(COLOR_GRAYTEXT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            MoveToEx(dc, area.left, lower.top - 4, nullptr);
            LineTo(dc, area.right, lower.top - 4);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
    } else {
        // The caption is looked up before the face is drawn and cleared straight after, so
        // DrawButtonFace must stay between the two calls.
        LookUpButtonCaption(ctx, control);
        captionWidth = DrawButtonFace(ctx, dialog, control, window, dc, &r, kStyleRaised, pressed, focused);
        ClearButtonCaption(ctx);
    }

    // The pictures of the offered options.
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    ItemNode itemNode;
    // Only an item whose data is a list of options has pictures to offer; for other layouts the
    // data offset must not be walked as option entries.
    if (ctx != nullptr && node != 0 && ReadItemNode(ctx, node, &itemNode) && ItemDataLayout(itemNode.uiType) == kItemDataOptions) {
        // Each picture gets a square of the item's height; a transparent picture
        // replaces everything inside the rectangle it is given.
        RECT square{r.left, r.top, r.left + h, r.bottom};
        DWORD flags = kPreviewTransparent;
        LONG x = 0, y = 0;
        if (twoLines != nullptr) {
            flags |= kPreviewCentreX | kPreviewCentreY;
            x = h / 2;
            y = h / 2;
        } else {
            // Places the square just left of a centred caption: a button 100 wide and 20 high with
            // a caption of 40 gives (100 - 40) / 2 - 20 = 10, so the picture spans 10 to 30, where
            // the caption begins. Without a caption it is centred, at 50 - 10 = 40.
            const LONG left = captionWidth > 0 ? (r.right - r.left - captionWidth) / 2 - h : (r.right - r.left) / 2 - h / 2;
            square = RECT{r.left + left, r.top + 2, r.left + left + h, r.bottom};
        }
        ModelOffset entry = PlainOffset(itemNode.data);
        // The entries form a chain of offsets ending in 0. The guard stops the walk after 4096
        // entries, so a chain that loops back on itself cannot hang the painting.
        for (int guard = 0; entry != 0 && guard < 4096; ++guard) {
            OptionEntry option;
            if (!ReadImageRecord(ctx->modelImage, entry, &option)) break;
            const DWORD code = GetNodeOptionValue(ctx, node, entry, nullptr);
            // A value of 0 ends the walk just as an unreadable record does; entries behind it are
            // not drawn.
            if (code == 0) break;
            // Disabled options are passed over, but the chain goes on. All pictures share one
            // square, so a later one is drawn over an earlier one.
            if (IsOptionDisabled(node, code, ctx) == 0)
                DrawPreviewBitmap(ctx, dialog, control, dc, &square, x, y,
                                  MAKEINTRESOURCEW(static_cast<WORD>(code)), flags, FALSE);
            entry = PlainOffset(option.next);
        }
    }
    return 1;
}
