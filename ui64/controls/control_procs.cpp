// The subclass window procedure of the engine's controls: what the standard window
// classes lack. The hand over clickable pictures and lists, clicks on the trays and
// bins of the paper-path pictures, pictures that advance their linked control, arrow
// keys stepping number edits, characters a setting cannot hold refused, pictures and
// sliders painted by the engine, and where a control's tooltip shows.

#include "ui64/controls/control_procs.h"

#include <string>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "platform/prsht.h"
#include "platform/wingdi.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/controls/ansi_text.h"
#include "ui64/controls/button_proc.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_internal.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_types.h"
#include "ui64/controls/preview_regions.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/value_pictures.h"

namespace {

// Ids of the two paper-path pictures. IsPaperPathPicture treats both alike, but the second has its
// regions measured from its right edge, so PictureRelative and the tooltip placement in OnHitTest
// must agree on which is which.
constexpr WORD kPrinterPicture = 2067, kExtensionsPicture = 3203;
// A bit tested in a string item's inputKind, so it can be set together with other bits.
constexpr WORD kInputAscii = 2;

// What every handler works on, built once per message by ControlWndProc. ctx and dialog can be
// null in it, but the message handlers run after both have been checked; CallSaved is also called
// before that, and so touches nothing but control and window.
struct Place {
    SettingsContext* ctx;
    DialogPage* dialog;
    DialogControlRow* control;
    HWND window;
};

LRESULT CallSaved(const Place& p, UINT message, WPARAM wParam, LPARAM lParam) {
    // The control row keeps the window procedure that was in place before subclassing. Messages
    // not fully handled here must end up there, or the standard behaviour of the edit, list or
    // slider is lost; DefWindowProcW stands in when the slot is empty.
    const auto saved = reinterpret_cast<WNDPROC>(GetControlSlot(p.control, kControlSavedProcOffset));
    return saved != nullptr ? CallWindowProcW(saved, p.window, message, wParam, lParam)
                            : DefWindowProcW(p.window, message, wParam, lParam);
}

bool HiddenOrGreyed(const DialogControlRow* control) {
    return IsControlHiddenByRule(control) || IsControlGreyed(control);
}

POINT ScreenPoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

RECT WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

bool Inside(const RECT& rect, POINT point) {
    // Left and top edges count, right and bottom do not, so two rectangles sharing an edge do not
    // both claim a point on it. A rectangle from 0 to 10 holds 0 and 9 but not 10, and an empty
    // one holds nothing.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// --- Paper-path pictures ----------------------------------------------------

// The point relative to the picture: to its right edge for the extensions picture.
POINT PictureRelative(const DialogControlRow* control, HWND window, POINT screen) {
    const RECT rect = WindowRectOf(window);
    // For the extensions picture x comes out negative inside the window: with its right edge at
    // 500, a point at screen x 480 becomes -20. The region rectangles it is compared with use the
    // same origin.
    const LONG edge = static_cast<WORD>(control->controlId) == kExtensionsPicture ? rect.right : rect.left;
    return POINT{screen.x - edge, screen.y - rect.top};
}

bool IsPaperPathPicture(const DialogControlRow* control) {
    const auto id = static_cast<WORD>(control->controlId);
    return GetControlKind(control) == kKindPicture && (id == kPrinterPicture || id == kExtensionsPicture);
}

// The usable list `id` of the dialog, or null when it is absent or greyed.
DialogControlRow* UsableList(const Place& p, WORD id) {
    DialogControlRow* list = FindControlById(p.ctx, p.dialog, id);
    return list != nullptr && !IsControlGreyed(list) ? list : nullptr;
}

// A value of 0 means that no region was hit, and rect then has no meaning. With a hit, rect is
// relative to the same edge as the point that was passed in.
struct RegionHit {
    WORD value = 0;
    RECT rect{};
};

RegionHit FindSourceRegion(const Place& p, POINT relative) {
    RegionHit hit;
    if (const PreviewRegionRow* row = FindPreviewRegion(p.ctx, &hit.rect, relative, GetPreviewHitTableA()))
        hit.value = row->value;
    return hit;
}

RegionHit FindOutputRegion(const Place& p, POINT relative) {
    RegionHit hit;
    // The extended table replaces the plain one. When it exists and the point misses its rows, the
    // result stays 0 and the plain table is not searched as well.
    if (const PreviewRegionRowEx* table = GetOutputRegionTable()) {
        if (const PreviewRegionRowEx* row = FindPreviewRegionEx(p.ctx, &hit.rect, relative, table)) hit.value = row->value;
    } else if (const PreviewRegionRow* row = FindPreviewRegion(p.ctx, &hit.rect, relative, GetPreviewHitTableC())) {
        hit.value = row->value;
    }
    return hit;
}

// While the administrator locked the paper source, only the locked tray may be chosen.
bool SourceLockForbids(const Place& p, WORD value) {
    // No lock applies when the lock feature is not compiled in or the lock field is 0.
    if (!IsFeatureCompiledIn(p.ctx, kFeatureAdminLocks) || GetSnapshotFieldValue(p.ctx, kId_qdmLock000InfoBitTray) == 0)
        return false;
    const auto locked = static_cast<DWORD>(GetSnapshotFieldValue(p.ctx, kId_wdmLock001Info));
    // The locked tray is stored as a field value while the hit regions carry option values, so it
    // has to be mapped through the paper source field before the two can be compared.
    return value != MapFieldValueToOption(p.ctx, FindFieldDescriptor(p.ctx, kId_dmDefaultSource), locked);
}

// --- Linked pictures --------------------------------------------------------

// The linked control of a picture: by id in this dialog, else the first usable row
// with that key.
DialogControlRow* LinkedOf(const Place& p) {
    const WORD linked = GetControlLinked(p.control);
    if (linked == 0 || p.dialog == nullptr) return nullptr;
    // A row found by id is returned even if it is hidden or greyed, so callers must test that
    // themselves; the search by key below skips such rows.
    if (DialogControlRow* byId = FindControlById(p.ctx, p.dialog, linked)) return byId;
    for (SHORT c = 0; c < p.dialog->controlCount; ++c) {
        DialogControlRow* row = &p.dialog->controls[c];
        if (static_cast<WORD>(row->symbolKey) == linked && !HiddenOrGreyed(row)) return row;
    }
    return nullptr;
}

// Whether the point lies in the hot area of an offered, unrestricted option.
bool OnOfferedOption(const Place& p, POINT relative) {
    // The options hang off the picture's item node as a chain of offsets into the model image:
    // node.data gives the first entry and each entry's next field gives the following one, with 0
    // as the end.
    ItemNode node;
    const auto item = static_cast<ModelOffset>(GetControlItemNode(p.control));
    if (item == 0 || !ReadItemNode(p.ctx, item, &node) || node.data == 0) return false;
    RECT client{};
    GetClientRect(p.window, &client);
    ModelOffset entry = PlainOffset(node.data);
    // The bound of 4096 entries ends the walk even if the chain in the image loops back on itself.
    // A failed read or an option value of 0 also ends it with no hit.
    for (int guard = 0; entry != 0 && guard < 4096; ++guard) {
        OptionEntry option;
        if (!ReadImageRecord(p.ctx->modelImage, entry, &option)) return false;
        const DWORD code = GetNodeOptionValue(p.ctx, item, entry, nullptr);
        if (code == 0) return false;
        // Disabled or restricted options are passed over, so their hot areas do not react, but the
        // walk goes on to the entries behind them.
        if (IsOptionDisabled(item, code, p.ctx) == 0 && IsOptionRestricted(item, code, p.ctx) == 0) {
            if (const PreviewLayerRow* row = FindPreviewLayerRow(static_cast<WORD>(code))) {
                LONG left = row->dx;
                // With this flag dx counts from the right edge of the client area. In a client
                // area 200 wide, dx -40 and width 30 give a hot area from 160 to 190.
                if (row->flags & kPreviewRightOnAnchor) left += client.right;
                const RECT hot{left, row->dy, left + row->width, row->dy + row->height};
                if (Inside(hot, relative)) return true;
            }
        }
        entry = PlainOffset(option.next);
    }
    return false;
}

// The control a click on a linked picture acts on, and the dialog it was found in.
DialogControlRow* ClickTarget(const Place& p, DialogPage** found) {
    *found = p.dialog;
    const WORD linked = GetControlLinked(p.control);
    // A picture without a link is its own target.
    if (linked == 0) return p.control;
    DialogPageTable* pages = p.ctx->dialogPages;
    for (SHORT d = 0; pages != nullptr && d < pages->count; ++d) {
        DialogPage* page = &pages->pages[d];
        // A match by id on any page comes first, so the target may belong to another page than the
        // picture. That is why the page is handed back along with the row.
        if (DialogControlRow* byId = FindControlById(p.ctx, page, linked)) {
            *found = page;
            return byId;
        }
    }
    // A radio group bound by key: the row after the checked one that can be chosen,
    // wrapping to the first such row that is not the checked one.
    for (SHORT d = 0; pages != nullptr && d < pages->count; ++d) {
        DialogPage* page = &pages->pages[d];
        SHORT checked = -1;
        DWORD value = 0;
        for (SHORT c = 0; c < page->controlCount && checked < 0; ++c) {
            DialogControlRow* row = &page->controls[c];
            if (static_cast<WORD>(row->symbolKey) != linked) continue;
            // The rows of a radio group share one setting, and the checked row is the one whose
            // control id equals the setting's value.
            value = GetControlValue(p.ctx, row);
            if (value == static_cast<WORD>(row->controlId)) checked = c;
        }
        if (checked < 0) continue;
        *found = page;
        // With rows 10, 11 and 12 of one key and 10 checked, the click goes to 11, or to 12 if 11
        // is greyed. With 12 checked nothing follows, and the second loop wraps round to 10.
        for (SHORT c = checked + 1; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            if (static_cast<WORD>(row->symbolKey) == linked && !HiddenOrGreyed(row)) return row;
        }
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            if (static_cast<WORD>(row->symbolKey) == linked && !HiddenOrGreyed(row) &&
                static_cast<WORD>(row->controlId) != value)
                return row;
        }
        // The group was found but offers no other row, so the click has no target. Later pages are
        // not searched for another group with the same key.
        return nullptr;
    }
    return nullptr;
}

// --- Sliders ----------------------------------------------------------------

bool SliderReversed(SettingsContext* ctx, DialogControlRow* control) {
    // The answer starts at 0, so a slider counts as not reversed unless a handler of the query
    // event says otherwise.
    ControlQueryEvent query{control, 0};
    DispatchContextEvent(ctx, kEventControlQuery, &query);
    return query.answer != 0;
}

// Whether the client point lies on an arrow button that cannot move the value.
bool OnDisabledArrow(const Place& p, POINT client) {
    NumericItemValue range{};
    const FieldDescriptor* field = GetControlBoundField(p.control);
    // Without a bound field or a readable range neither arrow can be judged, and both count as
    // usable.
    if (field == nullptr || !ReadNumericItem(p.ctx, p.control, &range)) return false;
    LONG position = static_cast<LONG>(GetFieldValue(p.ctx, static_cast<WORD>(field->id)));
    // Mirrors the value so that the test works on the thumb's place on screen. In a reversed
    // slider from 0 to 100, the value 100 gives position 0, which makes the left arrow the dead
    // one.
    if (SliderReversed(p.ctx, p.control)) position = range.maximum - position;
    if (position < range.minimum) position = range.minimum;
    if (position > range.maximum) position = range.maximum;
    RECT rect{};
    GetClientRect(p.window, &rect);
    const LONG arrow = GetScrollArrowWidth();
    if (client.x < arrow && position <= range.minimum) return true;
    return client.x >= rect.right - arrow && position >= range.maximum;
}

// --- Message handlers -------------------------------------------------------

LRESULT OnPaint(const Place& p) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(p.window, &paint);
    const RECT mine = WindowRectOf(p.window);
    // Walks the siblings lying above this window and cuts their areas out of the paint region, so
    // that the picture does not draw over them.
    for (HWND above = GetWindow(p.window, GW_HWNDPREV); above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
        RECT rect = WindowRectOf(above);
        // A sibling that covers this window completely is left out of the clipping, since
        // excluding it would leave nothing to paint.
        if (rect.left <= mine.left && rect.top <= mine.top && rect.right >= mine.right && rect.bottom >= mine.bottom)
            continue;
        MapWindowPoints(nullptr, p.window, reinterpret_cast<POINT*>(&rect), 2);
        ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    {
        // The drawing code gets no device context as an argument; it paints through the shared one
        // set here. The inner block ends this scope before EndPaint, after which dc is no longer
        // valid.
        SharedPaintScope shared(p.ctx, dc);
        if (GetControlKind(p.control) == kKindPicture) ComposeValuePicture(p.ctx, p.dialog, p.control, nullptr, nullptr);
        else DrawSlider(p.ctx, p.dialog, p.control, SliderReversed(p.ctx, p.control) ? 1 : 0);
    }
    EndPaint(p.window, &paint);
    return 0;
}

LRESULT OnEraseBackground(const Place& p, WPARAM wParam) {
    const DialogEngineState* state = GetDialogEngineState(p.ctx);
    RECT client{};
    GetClientRect(p.window, &client);
    HBRUSH brush = nullptr;
    // Without an engine state there is no brush for this case, and the background stays as it is.
    // The answer is still 1, which tells Windows that no further erasing is needed.
    if (IsControlGreyed(p.control)) brush = state != nullptr ? state->faceBrush : nullptr;
    else if (GetControlKind(p.control) == kKindPictureList) brush = GetStockObject(WHITE_BRUSH);
    else brush = state != nullptr ? state->whiteBrush : nullptr;
    if (brush != nullptr) FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    return 1;
}

LRESULT OnHitTest(const Place& p, WPARAM wParam, LPARAM lParam) {
    const POINT screen = ScreenPoint(lParam);
    HWND dialogWindow = p.dialog->window;
    // 1. A window above this one that the engine does not run, or a later engine
    // control over the point, decides for itself.
    for (HWND child = GetWindow(dialogWindow, GW_CHILD); child != nullptr && child != p.window;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // The walk runs from the topmost child down to this window, so each window met lies above
        // it. Invisible ones and those away from the point do not count.
        if (!IsWindowVisible(child) || !Inside(WindowRectOf(child), screen)) continue;
        bool engine = false;
        for (SHORT c = 0; c < p.dialog->controlCount && !engine; ++c) engine = GetControlWindow(&p.dialog->controls[c]) == child;
        if (!engine) return CallSaved(p, WM_NCHITTEST, wParam, lParam);
    }
    // Engine controls are compared by their order in the dialog's table: only rows after this one
    // can take the point from it, so this flag turns true once the loop has passed the control's
    // own row.
    bool later = false;
    for (SHORT c = 0; c < p.dialog->controlCount; ++c) {
        DialogControlRow* row = &p.dialog->controls[c];
        if (row == p.control) {
            later = true;
            continue;
        }
        HWND window = GetControlWindow(row);
        if (!later || window == nullptr || GetControlKind(row) == kKindTab || IsControlHiddenByRule(row)) continue;
        const RECT rect = WindowRectOf(window);
        if (screen.x >= rect.left && screen.x <= rect.right && screen.y >= rect.top && screen.y <= rect.bottom)
            return CallSaved(p, WM_NCHITTEST, wParam, lParam);
    }

    // 2. Whether the hand is wanted.
    const WORD kind = GetControlKind(p.control);
    const auto id = static_cast<WORD>(p.control->controlId);
    bool wanted = false, tooltipPlaced = false;
    POINT tooltip{};
    if (!HiddenOrGreyed(p.control)) {
        if ((kind == kKindPictureList && id != kIdc_OPTION_CHOICE_OPTION) || kind == kKindPresetIcons) {
            wanted = true;
        } else if (IsPaperPathPicture(p.control)) {
            // Cleared before each test, so that the tray or bin found by an earlier mouse position
            // does not linger once the pointer has left its region.
            SetControlWord(p.control, kControlTooltipOffset, 0);
            const POINT relative = PictureRelative(p.control, p.window, screen);
            RegionHit hit;
            if (UsableList(p, kIdc_BASIC_CHOICE_SOURCE) != nullptr) hit = FindSourceRegion(p, relative);
            // Bins are looked up only if no tray was hit, so where regions overlap the tray
            // decides the tooltip.
            if (hit.value == 0 && UsableList(p, kIdc_BASIC_CHOICE_OUTPUTTRAY) != nullptr) hit = FindOutputRegion(p, relative);
            if (hit.value != 0) {
                wanted = true;
                SetControlWord(p.control, kControlTooltipOffset, hit.value);
                const RECT picture = WindowRectOf(p.window);
                // Turns the region back into screen coordinates from the edge it was measured
                // from. The tooltip starts at the region's top left corner for the extensions
                // picture and at its top right corner for the printer picture.
                tooltip = id == kExtensionsPicture ? POINT{picture.right + hit.rect.left, picture.top + hit.rect.top}
                                                   : POINT{picture.left + hit.rect.right, picture.top + hit.rect.top};
                tooltipPlaced = true;
            }
        } else if ((kind == kKindPicture || kind == kKindIcons) && id != 0 && id != kIdc_BASIC_PREVIEW_2039 &&
                   GetControlLinked(p.control) != 0) {
            const RECT picture = WindowRectOf(p.window);
            wanted = OnOfferedOption(p, POINT{screen.x - picture.left, screen.y - picture.top});
            if (wanted && kind == kKindPicture) {
                const DialogControlRow* linked = LinkedOf(p);
                // An unusable linked control takes the hand away again. If no linked control is
                // found in this dialog the hand stays, because ClickTarget also searches the other
                // pages.
                if (linked != nullptr && HiddenOrGreyed(linked)) wanted = false;
            }
        }
    }

    // 3. Show or restore.
    if (wanted) ShowHandCursor(p.ctx);
    else if (IsCursorRemembered(p.ctx)) RestoreRememberedCursor(p.ctx);

    // 4. The tooltip's place.
    if (!tooltipPlaced) {
        const RECT rect = WindowRectOf(p.window);
        tooltip = POINT{rect.left, rect.bottom + 4};
        if (kind == kKindPresetIcons) {
            tooltip = screen;
            const ItemSizeRow* cell = FindItemSize(id);
            // Within the first row of icons the tooltip is centred on the icon's column and keeps
            // the pointer's height. With the window at x 100, cells 40 wide and the pointer at
            // 195, the column is 2 and x becomes 200. The width test guards the division.
            if (cell != nullptr && cell->width > 0 && screen.y - rect.top < cell->height && screen.x >= rect.left) {
                const LONG column = (screen.x - rect.left) / cell->width;
                tooltip.x = rect.left + column * cell->width + cell->width / 2;
            }
        }
    }
    ScreenToClient(dialogWindow, &tooltip);
    UpdateControlTooltip(p.ctx, p.control, dialogWindow, tooltip.x, tooltip.y);

    // 5. Static pictures and labels take the mouse.
    if (kind >= kKindStaticText && kind <= kKindGroupBox) return HTCLIENT;
    // 6. An arrow that cannot move the slider refuses the click.
    if (kind == kKindSlider) {
        POINT client = screen;
        ScreenToClient(p.window, &client);
        if (OnDisabledArrow(p, client)) return HTERROR;
    }
    return CallSaved(p, WM_NCHITTEST, wParam, lParam);
}

LRESULT OnPress(const Place& p, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsStepButton(p.control)) {
        // Posted, not sent, so the button handles the press itself before repeating starts. The
        // message number travels as a nonzero wParam, which ControlWndProc requires to run the
        // repeat. The space key comes through here too, and returns before lParam is read as a
        // point.
        PostMessageW(p.window, kMsgAutoRepeat, message, 0);
        return CallSaved(p, message, wParam, lParam);
    }
    if (GetControlKind(p.control) == kKindSlider) {
        if (HiddenOrGreyed(p.control)) return 0;
        NumericItemValue range{};
        RECT client{};
        GetClientRect(p.window, &client);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (GetControlBoundField(p.control) != nullptr && ReadNumericItem(p.ctx, p.control, &range) &&
            Inside(client, point)) {
            if (OnDisabledArrow(p, point)) return 0;
            UpdateControlTooltip(p.ctx, nullptr, p.dialog->window, 0, 0);
            // The window returned here lives only for the duration of the saved procedure's call.
            // A scroll bar tracks the mouse inside that call until the button is released, so the
            // window has to be destroyed afterwards; IsWindow covers the case that it is already
            // gone.
            auto popup = reinterpret_cast<HWND>(OnScrollBarMessage(p.ctx, p.dialog, p.control, WM_LBUTTONDOWN, wParam, lParam));
            const LRESULT answer = CallSaved(p, message, wParam, lParam);
            if (popup != nullptr && IsWindow(popup)) DestroyWindow(popup);
            return answer;
        }
    }
    return CallSaved(p, message, wParam, lParam);
}

// A click on a paper-path picture chooses the tray or bin under it.
LRESULT OnPaperPathClick(const Place& p, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The region lookup subtracts the picture's screen rectangle, so the click must be in screen
    // coordinates first.
    ClientToScreen(p.window, &screen);
    const POINT relative = PictureRelative(p.control, p.window, screen);
    HWND sheet = GetParent(p.dialog->window);
    auto choose = [&](WORD listId, WORD value) {
        SelectComboItemByData(p.ctx, p.dialog, listId, value);
        PostMessageW(p.dialog->window, WM_PAINT, 0, 0);
        // Tells the property sheet that this page has changed, which enables its Apply button.
        if (sheet != nullptr) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(p.dialog->window), 0);
    };
    if (UsableList(p, kIdc_BASIC_CHOICE_SOURCE) != nullptr) {
        const RegionHit hit = FindSourceRegion(p, relative);
        if (hit.value != 0) {
            // A locked tray setting ends the click here, before the output bins are looked at.
            if (SourceLockForbids(p, hit.value)) return CallSaved(p, message, wParam, lParam);
            choose(kIdc_BASIC_CHOICE_SOURCE, hit.value);
        }
    }
    if (UsableList(p, kIdc_BASIC_CHOICE_OUTPUTTRAY) != nullptr) {
        const RegionHit hit = FindOutputRegion(p, relative);
        if (hit.value != 0) choose(kIdc_BASIC_CHOICE_OUTPUTTRAY, hit.value);
    }
    return 0;
}

LRESULT OnRelease(const Place& p, UINT message, WPARAM wParam, LPARAM lParam) {
    // Posts the repeat message with 0, which ControlWndProc answers without running the repeat.
    PostMessageW(p.window, kMsgAutoRepeat, 0, 0);
    if (IsCursorShowing(HandCursor(p.ctx, true))) SetCursor(HandCursor(p.ctx, false));
    const WORD kind = GetControlKind(p.control);
    if (kind == kKindCheckList) {
        DispatchControlMessage(p.ctx, p.dialog, p.control, message, wParam, lParam);
        return CallSaved(p, message, wParam, lParam);
    }
    if (kind == kKindSlider && HiddenOrGreyed(p.control)) return 0;
    RECT client{};
    GetClientRect(p.window, &client);
    // Only a button release carries a point in lParam. The space key's release also arrives here
    // with key data in lParam, so it skips the test.
    const bool inside = message != WM_LBUTTONUP || Inside(client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // Other kinds get the linked click only while the hand cursor is in use, which OnHitTest
    // arranged when the pointer was over something clickable. A release outside the control acts
    // on nothing.
    if (!((kind == kKindPicture || kind == kKindIcons || IsCursorRemembered(p.ctx)) && inside))
        return CallSaved(p, message, wParam, lParam);
    if (IsPaperPathPicture(p.control)) return OnPaperPathClick(p, message, wParam, lParam);
    DialogPage* targetDialog = p.dialog;
    DialogControlRow* target = ClickTarget(p, &targetDialog);
    if (target == nullptr || HiddenOrGreyed(target)) return CallSaved(p, message, wParam, lParam);
    const ControlTypeRow* type = FindControlType(GetControlKind(target));
    // The target's kind decides what a click does to it. A kind without a row or handler, or a
    // handler answering 0, leaves the release to the saved procedure.
    if (type != nullptr && type->onLinkedClick != nullptr &&
        type->onLinkedClick(p.ctx, targetDialog, target, message, wParam, lParam) != 0) {
        SetFocus(GetControlWindow(target));
        PostMessageW(p.dialog->window, WM_PAINT, 0, 0);
        return 0;
    }
    return CallSaved(p, message, wParam, lParam);
}

// VK_UP / VK_DOWN in a number edit: one step, never past the range.
LRESULT OnArrowKey(const Place& p, WPARAM key, LPARAM lParam) {
    FieldDescriptor* field = GetControlBoundField(p.control);
    NumericItemValue range{};
    if (field == nullptr || !ReadNumericItem(p.ctx, p.control, &range) ||
        (GetControlFlags(p.control) & kControlFlagNoArrowKeys) != 0)
        return CallSaved(p, WM_KEYDOWN, key, lParam);
    const bool length = (GetControlFlags(p.control) & kControlFlagDisplayLength) != 0;
    LONG step = 1, maximum = range.maximum, minimum = range.minimum;
    if (length) {
        // For lengths one step is one display unit converted to the field's own unit, and the
        // limits of the custom size replace those of the item.
        step = SetFieldFromDisplayUnits(p.ctx, 0, 1);
        GetCustomSizeLimitsForControl(p.ctx, p.control, &maximum, &minimum);
    }
    const LONG value = static_cast<LONG>(GetFieldValue(p.ctx, static_cast<WORD>(field->id)));
    LONG next = value;
    if (key == VK_UP) {
        if (value >= maximum) return 0;
        // The comparison comes before the addition, so the last step is shortened instead of
        // passing the limit: with maximum 99, step 5 and value 98, the result is 99. At the limit
        // itself the key is swallowed and nothing is stored.
        next = value > maximum - step ? maximum : value + step;
    } else {
        if (value <= minimum) return 0;
        next = value < minimum + step ? minimum : value - step;
    }
    // Widening through a signed type first keeps a negative value negative in the 64-bit event
    // field.
    ControlValueEvent event{p.control, static_cast<ULONGLONG>(static_cast<LONGLONG>(next))};
    DispatchContextEvent(p.ctx, kEventNumericStoreDisplay55, &event);
    SetFieldOptionValue(p.ctx, field, static_cast<DWORD>(next));
    PostMessageW(p.window, WM_PAINT, 0, 0);
    PostMessageW(p.dialog->window, WM_PAINT, 0, 0);
    return 0;
}

int AnsiLength(const std::u16string& text) { return AnsiByteLength(text.c_str(), static_cast<int>(text.size())); }

std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    // GetWindowTextLengthW may report more than the real length, so the string is cut to the
    // number of characters actually copied.
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// The low 16 bits of packed hold the size in bytes: 0x00050020 gives 32.
DWORD FieldByteSize(const FieldDescriptor* field) { return static_cast<DWORD>(field->packed & 0xFFFF); }

bool IsAsciiAllowed(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'\b';
}

LRESULT OnChar(const Place& p, WPARAM wParam, LPARAM lParam) {
    const WORD kind = GetControlKind(p.control);
    if (kind == kKindCheckList) {
        DispatchControlMessage(p.ctx, p.dialog, p.control, WM_CHAR, wParam, lParam);
        return CallSaved(p, WM_CHAR, wParam, lParam);
    }
    if (kind == kKindNumberEdit) {
        // The field is remembered just for this one check and must be forgotten again before
        // returning, whatever the answer is.
        RememberPositionAdjustField(p.ctx, p.control);
        const int allowed = IsAllowedNumberChar(p.ctx, static_cast<WCHAR>(wParam & 0xFF));
        ForgetPositionAdjustField(p.ctx);
        return allowed ? CallSaved(p, WM_CHAR, wParam, lParam) : 0;
    }
    const FieldDescriptor* field = GetControlBoundField(p.control);
    StringItemValue item{};
    if (kind != kKindTextEdit || field == nullptr || !ReadStringItem(p.ctx, p.control, &item))
        return CallSaved(p, WM_CHAR, wParam, lParam);
    const auto character = static_cast<WCHAR>(wParam);
    if ((item.inputKind & kInputAscii) != 0 && !IsAsciiAllowed(character)) return 0;
    // Backspace can only shorten the text, so it skips the length test.
    if (character != u'\b') {
        std::u16string text = WindowText(p.window);
        DWORD start = 0, end = 0;
        SendMessageW(p.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (start > end) std::swap(start, end);
        if (end > text.size()) end = static_cast<DWORD>(text.size());
        if (start < end) text.erase(start, end - start);
        // Builds the text as it would be after the key: the selection goes and the character is
        // added. Adding it at the end is enough, since only the length is used.
        text.push_back(character);
        // The limit is in bytes of the converted text, not in characters, and one byte of the
        // field is held back: a 32-byte field takes 31 bytes.
        if (AnsiLength(text) > static_cast<int>(FieldByteSize(field)) - 1) return 0;
    }
    return CallSaved(p, WM_CHAR, wParam, lParam);
}

LRESULT OnPaste(const Place& p, WPARAM wParam, LPARAM lParam) {
    const FieldDescriptor* field = GetControlBoundField(p.control);
    if (GetControlKind(p.control) == kKindTextEdit && field != nullptr && GetControlItemNode(p.control) != 0) {
        DWORD start = 0, end = 0;
        SendMessageW(p.window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // A full field refuses the paste unless a selection is there to be replaced.
        if (start == end && AnsiLength(WindowText(p.window)) >= static_cast<int>(FieldByteSize(field)) - 1) return 0;
    }
    return CallSaved(p, WM_PASTE, wParam, lParam);
}

}  // namespace

// Finds the control row, the settings context and the page, lets the dialog hooks go first, then
// hands the message to a handler by message and control kind. Cases that break out of the switch
// reach the saved procedure at the end. The press, move and release messages share the cursor
// state that OnHitTest sets up beforehand.
LRESULT ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<DialogControlRow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr) return 0;
    HWND dialogWindow = GetParent(window);
    auto* ctx = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(dialogWindow, DWLP_USER));
    DialogPage* dialog = ctx != nullptr ? FindDialogByWindow(ctx, dialogWindow) : nullptr;
    const Place p{ctx, dialog, control, window};
    if (ctx == nullptr || dialog == nullptr) return CallSaved(p, message, wParam, lParam);
    // An answer of 1 means a hook has consumed the message; not even the saved procedure sees it
    // then.
    if (DispatchDialogHooks(ctx, dialog, control, message, wParam, lParam) == 1) return 0;
    const WORD kind = GetControlKind(control);

    switch (message) {
    case WM_KILLFOCUS:
        if (kind == kKindNumberEdit) DispatchControlMessage(ctx, dialog, control, message, wParam, lParam);
        else if (kind == kKindSlider) InvalidateRect(window, nullptr, TRUE);
        return CallSaved(p, message, wParam, lParam);
    case WM_PAINT:
        if (kind == kKindPicture || kind == kKindSlider) return OnPaint(p);
        break;
    case WM_ERASEBKGND:
        if (kind == kKindPictureList || kind == kKindPresetIcons ||
            (kind == kKindPicture && (control->controlId == kIdc_BASIC_PREVIEW_2039 || control->controlId == 0)))
            return OnEraseBackground(p, wParam);
        break;
    case WM_SETCURSOR:
        // Answering 1 stops further cursor handling. Otherwise the default processing would put
        // the class cursor back over the hand on each mouse move.
        if (IsHandShowing(ctx)) return 1;
        break;
    case WM_NCHITTEST: return OnHitTest(p, wParam, lParam);
    case WM_MOUSEMOVE:
        if (IsCursorShowing(HandCursor(ctx, false)) && (wParam & MK_LBUTTON) != 0) SetCursor(HandCursor(ctx, true));
        break;
    case WM_LBUTTONDOWN:
        if (IsCursorShowing(HandCursor(ctx, false))) SetCursor(HandCursor(ctx, true));
        return OnPress(p, message, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnPress(p, message, wParam, lParam);
    case WM_LBUTTONUP: return OnRelease(p, message, wParam, lParam);
    case WM_RBUTTONDOWN:
        // A right press while the left button is held counts as letting go of the left one.
        if ((wParam & MK_LBUTTON) != 0) PostMessageW(window, WM_LBUTTONUP, wParam, lParam);
        break;
    case WM_KEYDOWN:
        // The space key works a step button like the mouse: key down starts the repeat and key up,
        // below, ends it.
        if (wParam == VK_SPACE && IsStepButton(control)) return OnPress(p, message, wParam, lParam);
        if ((wParam == VK_UP || wParam == VK_DOWN) && kind == kKindNumberEdit) return OnArrowKey(p, wParam, lParam);
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && IsStepButton(control)) return OnRelease(p, message, wParam, lParam);
        break;
    case WM_CHAR: return OnChar(p, wParam, lParam);
    case WM_PASTE: return OnPaste(p, wParam, lParam);
    case kMsgAutoRepeat:
        return wParam != 0 && IsStepButton(control) ? RunAutoRepeat(ctx, dialog, control, window, wParam) : 0;
    default: break;
    }
    return CallSaved(p, message, wParam, lParam);
}
