// Row 3 of the interface library's module table: the dialogs of the custom paper
// sizes. The user-size dialog edits the ten stored user sizes one row at a time
// through the size work fields; the size input dialog edits the one-off custom paper
// or print size; the unit dialog converts the entered custom size when the user
// switches between millimetres and inches, so that no size is lost on the way.

#include "ui64/modules/custom_size_dialogs.h"

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/wingdi.h"
#include "ui64/base/ui_state.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/intake/device_answers.h"
#include "ui64/modules/module_rows.h"

namespace qvexui {
namespace {

// Connects the custom-size dialogs to the settings: CustomSizeHook finds the page a message
// belongs to and passes it to the code for that dialog, while CustomSizeCommand runs commands 200
// to 205 and hands other codes to the core module's row. The user-size dialog does not edit a
// stored size directly. A row is copied into the work fields, edited there and stored back under
// the row number in freeSizeCurrentRow. A change of row must therefore store the fields under the
// old number before the number moves and the new row is copied in. The other two dialogs work on
// the custom paper and print settings without a row.
enum : WORD {
    kCommandBindPaperSize = 200,
    kCommandBindPrintSize = 201,
    kCommandOrderSides = 202,
    kCommandTrayOfPaper = 203,
    kCommandTrayOfOutputPaper = 204,
    kCommandStoreCurrentRow = 205,
};

// User-size dialog controls.
constexpr WORD kUserSizeFields[] = {kIdc_FREESIZE_EDIT_NAME,       kIdc_FREESIZE_EDIT_LENGTH_MM,
                                    kIdc_FREESIZE_EDIT_WIDTH_MM,   kIdc_FREESIZE_EDIT_LENGTH_INCH,
                                    kIdc_FREESIZE_EDIT_WIDTH_INCH, kIdc_FREESIZE_EDIT_WIDTH_MISC,
                                    kIdc_FREESIZE_EDIT_LENGTH_MISC};
// Kept apart from the edit fields because spins report through WM_VSCROLL and go through
// DispatchControlMessage, while edits report through WM_COMMAND.
constexpr WORD kUserSizeSpins[] = {kIdc_FREESIZE_SPIN_LENGTH_MM,   kIdc_FREESIZE_SPIN_WIDTH_MM,
                                   kIdc_FREESIZE_SPIN_LENGTH_INCH, kIdc_FREESIZE_SPIN_WIDTH_INCH,
                                   kIdc_FREESIZE_SPIN_WIDTH_MISC,  kIdc_FREESIZE_SPIN_LENGTH_MISC};
// The size input controls whose command is followed by ClampInchCustomSize while the custom size
// is held in inches.
constexpr WORD kInputInchControls[] = {kIdc_FREE_CHOICE_TRAY, kIdc_FREE_RADIO_ORIENT_1, kIdc_FREE_RADIO_ORIENT_2,
                                       kIdc_FREE_BUTTON_DEFAULT};

// Text id of row 0; row n uses 109 + n, so row 2 has text 111. The same id is the list entry's
// item data, from which DrawEntry works the row back out.
constexpr UINT kFirstSizeText = 109;
constexpr int kTextChars = 1025;

// One control of the size input dialog and the custom paper and print size
// settings it shows.
struct SizeBinding {
    // Both ends are included and every id between them is tried, so the edits and spins of one
    // side must be numbered without a foreign control in between. Ids with no control on the page
    // are skipped.
    WORD first, last;  // controls first to last
    WORD paper, print;
};
constexpr SizeBinding kSizeBindings[] = {
    {kIdc_FREE_EDIT_LENGTH1, kIdc_FREE_SPIN_LENGTH3, kId_qdmPaperFreeSizeLength, kId_qdmPrintFreeSizeLength},
    {kIdc_FREE_EDIT_WIDTH1, kIdc_FREE_SPIN_WIDTH3, kId_qdmPaperFreeSizeWidth, kId_qdmPrintFreeSizeWidth},
    {kIdc_FREE_CHOICE_TRAY, kIdc_FREE_CHOICE_TRAY, kId_qdmPaperFreeSizeTray, kId_qdmPrintFreeSizeTray},
    {kIdc_FREE_RADIO_ORIENT_1, kIdc_FREE_RADIO_ORIENT_2, kId_qdmPaperFreeSizeOrient, kId_qdmPrintFreeSizeOrient},
    {kIdc_FREE_RADIO_ORIENT2_1, kIdc_FREE_RADIO_ORIENT2_2, kId_wdmPaperFreeSizeOrient2, kId_wdmPrintFreeSizeOrient2},
};

// The length and width pairs command 202 keeps in order; the first is the work row.
struct SidePair {
    WORD length, width;
};
// OrderSides recognises the work pair by its length id, because that pair alone has to be written
// back to a stored row.
constexpr SidePair kSidePairs[] = {
    {kId_wdmFreeSizeLength, kId_wdmFreeSizeWidth},
    {kId_qdmPaperFreeSizeLength, kId_qdmPaperFreeSizeWidth},
    {kId_qdmPrintFreeSizeLength, kId_qdmPrintFreeSizeWidth},
};

template <size_t N>
bool Listed(const WORD (&list)[N], WORD id) {
    for (WORD entry : list)
        if (entry == id) return true;
    return false;
}

// The result can always be used as a row index: a missing state or a number outside 0 to
// kFreeSizeSlotCount - 1 reads as row 0.
LONG CurrentRow(SettingsContext* ctx) {
    const InterfaceUiState* state = GetInterfaceUiState(ctx);
    return state != nullptr && state->freeSizeCurrentRow >= 0 && state->freeSizeCurrentRow < kFreeSizeSlotCount
               ? state->freeSizeCurrentRow
               : 0;
}

// Stores the number unchecked, as CurrentRow does the range check on reading. Without a state
// nothing is kept.
void SetCurrentRow(SettingsContext* ctx, LONG row) {
    if (InterfaceUiState* state = GetInterfaceUiState(ctx)) state->freeSizeCurrentRow = row;
}

// One dialog serves both the paper and the print size: its controls are pointed at one set of
// settings or the other. Command 200 binds the length controls to kId_qdmPaperFreeSizeLength,
// command 201 to kId_qdmPrintFreeSizeLength. The page must already exist, else nothing is bound,
// although the command still answers 1.
void BindInputControls(SettingsContext* ctx, bool paper) {
    DialogPage* page = FindDialogPage(ctx, kIdd_DIALOG_FREESIZE_INPUT);
    if (page == nullptr) return;
    for (const SizeBinding& binding : kSizeBindings)
        for (WORD id = binding.first; id <= binding.last; ++id)
            if (DialogControlRow* control = FindControlById(ctx, page, id))
                SetControlBoundField(control, FindFieldDescriptor(ctx, paper ? binding.paper : binding.print));
}

void SwapValues(SettingsContext* ctx, WORD a, WORD b) {
    // The value of `a` is held here because the next line overwrites it.
    const ULONGLONG first = GetFieldValue(ctx, a);
    SetFieldValue(ctx, a, GetFieldValue(ctx, b));
    SetFieldValue(ctx, b, first);
}

// Command 202: every length at least its width; the inch size of the custom paper
// size with them.
void OrderSides(SettingsContext* ctx) {
    for (const SidePair& pair : kSidePairs) {
        // Equal sides stay as they are. A length of 2000 with a width of 3000 becomes 3000 by
        // 2000.
        if (GetFieldValue(ctx, pair.length) >= GetFieldValue(ctx, pair.width)) continue;
        SwapValues(ctx, pair.length, pair.width);
        // The work fields are a copy of the current row, so the swap is stored there too;
        // otherwise the next copy from that row would bring the old order back.
        if (pair.length == kId_wdmFreeSizeLength) StoreFreeSizeFieldsInPaperRow(ctx, CurrentRow(ctx));
    }
    // The inch size is a separate pair of settings, so it is compared and swapped on its own,
    // whatever happened to the pairs above.
    if (IsInchCustomSize(ctx) && GetFieldValue(ctx, kId_wdmInputFreeSizeType) == 1 &&
        GetFieldValue(ctx, kId_qdmPaperINCHLength) < GetFieldValue(ctx, kId_qdmPaperINCHWidth))
        SwapValues(ctx, kId_qdmPaperINCHLength, kId_qdmPaperINCHWidth);
}

// Commands 203 and 204: a stored user size becomes the work size and its tray the
// paper source.
void TakeStoredSizeTray(SettingsContext* ctx, WORD paperSetting) {
    const auto code = static_cast<DWORD>(GetFieldValue(ctx, paperSetting));
    // Any other paper code leaves the work fields and the paper source untouched, and the command
    // still answers 1.
    if (!IsFreeSizePaperCode(code)) return;
    LoadUserSizeOfSlot(ctx, GetSlotOfPaperCode(ctx, code));
    GetCustomPaperTray(ctx, code, 1);
}

// Answers 1 for each of its own codes, even when the command found nothing to change. Other codes
// get the core row's answer, or 0 when that row has no command.
int CustomSizeCommand(SettingsContext* ctx, WORD code, void* data) {
    if (ctx == nullptr) return 0;
    switch (code) {
    case kCommandBindPaperSize: BindInputControls(ctx, true); return 1;
    case kCommandBindPrintSize: BindInputControls(ctx, false); return 1;
    case kCommandOrderSides: OrderSides(ctx); return 1;
    case kCommandTrayOfPaper: TakeStoredSizeTray(ctx, kId_dmPaperSize); return 1;
    case kCommandTrayOfOutputPaper: TakeStoredSizeTray(ctx, kId_qdmOutPaperSize); return 1;
    case kCommandStoreCurrentRow: StoreFreeSizeFieldsInPaperRow(ctx, CurrentRow(ctx)); return 1;
    default:
        return kCustomSizeModuleRow.command != nullptr ? kCustomSizeModuleRow.command(ctx, code, data) : 0;
    }
}

// --- User-size dialog ---

HWND EntryList(SettingsContext* ctx, DialogPage* page) {
    return GetControlWindow(FindControlById(ctx, page, kIdc_FREESIZE_CHOICE_ENTRY));
}

void RepaintList(SettingsContext* ctx, DialogPage* page) {
    // The highlight follows freeSizeCurrentRow, which the list window knows nothing about, so a
    // change of row needs an explicit repaint.
    if (HWND list = EntryList(ctx, page)) InvalidateRect(list, nullptr, TRUE);
}

// Runs the entry list's own command as a selection change would.
void RunListCommand(SettingsContext* ctx, DialogPage* page, DialogControlRow* list) {
    HWND window = GetControlWindow(list);
    DispatchControlCommand(ctx, page, list, MAKEWPARAM(kIdc_FREESIZE_CHOICE_ENTRY, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(window));
}

void FillEntryList(SettingsContext* ctx, DialogPage* page, DialogControlRow* control) {
    HWND list = GetControlWindow(control);
    // A list that already holds all its entries is kept, so a second initialisation adds no
    // duplicates; any other count is cleared and filled afresh.
    if (list != nullptr && SendMessageW(list, CB_GETCOUNT, 0, 0) != kFreeSizeSlotCount) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (UINT i = 0; i < kFreeSizeSlotCount; ++i) {
            WCHAR text[kTextChars] = {};
            LoadMessageText(ctx, kFirstSizeText + i, text, kTextChars, TRUE);
            const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            // The text id goes to the position the list reported for the new entry. A negative
            // answer is an error, and then there is no entry to attach it to.
            if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), kFirstSizeText + i);
        }
    }
    // The dialog starts on row 0 in all three places: the state, the list selection and the work
    // fields. CB_SETCURSEL sends no CBN_SELCHANGE, so the list's command is run by hand at the
    // end.
    SetCurrentRow(ctx, 0);
    if (list != nullptr) SendMessageW(list, CB_SETCURSEL, 0, 0);
    CopyPaperRowToFreeSizeFields(ctx, 0);
    RunListCommand(ctx, page, control);
}

void DrawEntry(SettingsContext* ctx, DialogControlRow* control, const DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    // An entry is drawn as disabled when either the engine's control state or the list window
    // itself says so.
    const bool disabled = (GetControlState(control) & kControlDisplayMask) != 0 || (item->itemState & ODS_DISABLED) != 0;
    // Marks the row being edited rather than the one under the cursor: item data 111 less 109 is
    // row 2, highlighted only while CurrentRow is 2.
    const bool current = static_cast<LONG>(item->itemData) - static_cast<LONG>(kFirstSizeText) == CurrentRow(ctx);
    const EntryColours colours = GetEntryColours(disabled, current);
    const COLORREF oldBackground = SetBkColor(dc, colours.background);
    const COLORREF oldText = SetTextColor(dc, colours.text);
    WCHAR text[kTextChars] = {};
    LoadMessageText(ctx, static_cast<UINT>(item->itemData), text, kTextChars, TRUE);
    SIZE extent{};
    MeasureText(dc, text, &extent);
    // ETO_OPAQUE fills the whole entry with the background colour, so no separate erase is needed.
    // The text is centred vertically: for top 10, bottom 30 and a text height of 14 it starts at
    // 10 + (20 - 14) / 2 = 13.
    ExtTextOutW(dc, r.left, r.top + (r.bottom - r.top - extent.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &r, text,
                static_cast<UINT>(wtext::Length(text)), nullptr);
    // The device context belongs to the list, so it gets its own colours back.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBackground);
    if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
}

void OnEntrySelected(SettingsContext* ctx, DialogPage* page, DialogControlRow* control) {
    RunListCommand(ctx, page, control);
    // CurrentRow is still the row being left. Going from row 2 to row 5, the work fields are
    // stored in row 2 here, and only then does the number become 5 and row 5 get copied in. Moving
    // the number first would write row 2's size over row 5.
    StoreFreeSizeFieldsInPaperRow(ctx, CurrentRow(ctx));
    HWND list = GetControlWindow(control);
    const LRESULT selected = list != nullptr ? SendMessageW(list, CB_GETCURSEL, 0, 0) : -1;
    // With no selection the old row has been stored but stays the current one.
    if (selected < 0 || selected >= kFreeSizeSlotCount) return;
    SetCurrentRow(ctx, static_cast<LONG>(selected));
    CopyPaperRowToFreeSizeFields(ctx, static_cast<int>(selected));
    RunListCommand(ctx, page, control);
    RepaintList(ctx, page);
    RefreshDialogControls(ctx, page, 0);
}

// After an edit of the work fields: the current row keeps them.
void KeepEditInCurrentRow(SettingsContext* ctx, DialogPage* page) {
    const LONG row = CurrentRow(ctx);
    // Puts the list selection back on the row that receives the edit, so that the list and the
    // state agree.
    if (HWND list = EntryList(ctx, page)) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    StoreFreeSizeFieldsInPaperRow(ctx, row);
    RepaintList(ctx, page);
}

// Default: every user size back to the shipped size, then the model's defaults for
// the work fields through the button's own command, row by row.
void ResetUserSizes(SettingsContext* ctx, DialogPage* page, DialogControlRow* button, WPARAM wParam,
                    LPARAM lParam) {
    // The table is rebuilt first because the loop below reads its rows from it.
    BuildCustomSizeTable(ctx);
    for (int row = 0; row < kFreeSizeSlotCount; ++row) {
        // The button's command works on the work fields, so each row has to be loaded before it
        // runs and stored after it.
        CopyPaperRowToFreeSizeFields(ctx, row);
        DispatchControlCommand(ctx, page, button, wParam, lParam);
        SetCurrentRow(ctx, row);
        StoreFreeSizeFieldsInPaperRow(ctx, row);
    }
    // The loop leaves the last row current, so the selection, the state and the work fields are
    // all taken back to row 0.
    if (HWND list = EntryList(ctx, page)) SendMessageW(list, CB_SETCURSEL, 0, 0);
    SetCurrentRow(ctx, 0);
    CopyPaperRowToFreeSizeFields(ctx, 0);
    RepaintList(ctx, page);
    RefreshDialogControls(ctx, page, 0);
}

// Answers 1 when the message has been dealt with here and 0 otherwise. Branches that answer 1 for
// an edit, a spin or the Default button have run the control's own dispatch themselves.
int UserSizeHook(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, WPARAM wParam,
                 LPARAM lParam) {
    const WORD id = static_cast<WORD>(control->controlId);
    if (id == kIdc_FREESIZE_CHOICE_ENTRY) {
        switch (message) {
        case WM_INITDIALOG: FillEntryList(ctx, page, control); return 1;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Only a full draw or a selection change is painted; a focus change alone answers 0.
            if (item == nullptr || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 0;
            // An item id of -1 means the list has no entry to draw, and item data 0 means no text
            // id was attached. Both count as handled.
            if (item->itemID != static_cast<UINT>(-1) && item->itemData != 0) DrawEntry(ctx, control, item);
            return 1;
        }
        case WM_COMMAND:
            switch (HIWORD(wParam)) {
            case CBN_SELCHANGE: OnEntrySelected(ctx, page, control); return 1;
            case CBN_SETFOCUS: {
                if (HWND list = GetControlWindow(control))
                    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(CurrentRow(ctx)), 0);
                // Both messages are sent, not posted, so the page window has processed a press and
                // release at client point 0,0 before the hook answers.
                SendMessageW(page->window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                SendMessageW(page->window, WM_LBUTTONUP, 0, 0);
                return 1;
            }
            case CBN_KILLFOCUS: return 1;
            default: return 0;
            }
        default: return 0;
        }
    }
    if (id == kIdc_FREESIZE_CHOICE_SOURCETRAY && message == WM_COMMAND) {
        // The tray is stored under the list's selection rather than CurrentRow. Unlike the edits
        // below, this branch does not dispatch the command itself and answers 0.
        if (HWND list = EntryList(ctx, page)) {
            const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
            if (selected >= 0 && selected < kFreeSizeSlotCount)
                StoreFreeSizeFieldsInPaperRow(ctx, static_cast<int>(selected));
        }
        return 0;
    }
    if (Listed(kUserSizeFields, id) && message == WM_COMMAND &&
        (HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == EN_CHANGE)) {
        // The dispatch comes first so that the row receives the values the command leaves in the
        // work fields; storing first would keep the values from before the edit.
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        KeepEditInCurrentRow(ctx, page);
        return 1;
    }
    if (Listed(kUserSizeSpins, id) && message == WM_VSCROLL) {
        DispatchControlMessage(ctx, page, control, message, wParam, lParam);
        KeepEditInCurrentRow(ctx, page);
        return 1;
    }
    if (id == kIdc_FREESIZE_BUTTON_DEFAULT && message == WM_COMMAND) {
        ResetUserSizes(ctx, page, control, wParam, lParam);
        return 1;
    }
    return 0;
}

// --- Size input dialog ---

int SizeInputHook(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, WPARAM wParam,
                  LPARAM lParam) {
    const WORD id = static_cast<WORD>(control->controlId);
    // These tests rely on the ids of each group of three being consecutive; a control numbered in
    // between would be treated as one of the group.
    const bool edit = (id >= kIdc_FREE_EDIT_LENGTH1 && id <= kIdc_FREE_EDIT_LENGTH3) ||
                      (id >= kIdc_FREE_EDIT_WIDTH1 && id <= kIdc_FREE_EDIT_WIDTH3);
    const bool spin = (id >= kIdc_FREE_SPIN_LENGTH1 && id <= kIdc_FREE_SPIN_LENGTH3) ||
                      (id >= kIdc_FREE_SPIN_WIDTH1 && id <= kIdc_FREE_SPIN_WIDTH3);
    if (edit && message == WM_COMMAND && (HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == EN_CHANGE)) {
        // No row is stored here, unlike in the user-size dialog: these controls are bound straight
        // to the settings in kSizeBindings.
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        return 1;
    }
    if (spin && message == WM_VSCROLL) {
        DispatchControlMessage(ctx, page, control, message, wParam, lParam);
        return 1;
    }
    if (Listed(kInputInchControls, id) && message == WM_COMMAND && IsInchCustomSize(ctx) &&
        GetFieldValue(ctx, kId_wdmInputFreeSizeType) == 1) {
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        // Runs after the dispatch so that the limits are applied to what the command has just set.
        // Outside an inch custom size these controls answer 0 and are not dispatched here.
        ClampInchCustomSize(ctx);
        return 1;
    }
    return 0;
}

// --- Unit dialog ---

LONG Clamp(LONG value, LONG smallest, LONG largest) {
    // The lower limit is applied last and wins if the limits cross: 12 with smallest 10 and
    // largest 8 becomes 8, then 10.
    if (value > largest) value = largest;
    if (value < smallest) value = smallest;
    return value;
}

// The size field of `side` of the size input dialog, or 0.
WORD SizeFieldOf(SettingsContext* ctx, int side) {
    // Callers take 0 as "no limits known" and store their result unclamped.
    const DialogControlRow* edit = FindCustomSizeEditControl(ctx, FindDialogPage(ctx, kIdd_DIALOG_FREESIZE_INPUT), side);
    return edit != nullptr ? static_cast<WORD>(edit->controlId) : WORD{0};
}

// Now in inches: the inch setting takes the stored size of one side.
void StoredSizeToInch(SettingsContext* ctx, WORD stored, WORD inch, int side) {
    const auto value = static_cast<LONG>(GetFieldValue(ctx, stored));
    // A side at its default is converted directly, without the detour through tenths of a
    // millimetre and the clamping below.
    if (IsSizeAtDefault(ctx, value, side)) {
        SetFieldValue(ctx, inch, static_cast<ULONGLONG>(GetFieldInDisplayUnits(ctx, stored, 0)));
        return;
    }
    // Goes from internal units to tenths of a millimetre and then to hundredths of an inch: 2540
    // tenths (254 mm) are 10 inches, so 1000.
    const DWORD tenthMm = InternalToDisplayUnits(kUnitMetric, static_cast<DWORD>(value), 1200);
    auto result = static_cast<LONG>(TenthMmToHundredthInch(tenthMm));
    // GetSizeFieldLimits answers in display units, which are inches by now, so the limits compare
    // directly with the result.
    LONG smallest = 0, largest = 0;
    if (const WORD field = SizeFieldOf(ctx, side);
        field != 0 && GetSizeFieldLimits(ctx, kIdd_DIALOG_FREESIZE_INPUT, field, &smallest, &largest))
        result = Clamp(result, smallest, largest);
    SetFieldValue(ctx, inch, static_cast<ULONGLONG>(result));
}

// Now in millimetres: the stored size of one side takes the inch setting.
void InchToStoredSize(SettingsContext* ctx, WORD inch, WORD stored, int side) {
    // A side at its default keeps its stored value, so switching units back and forth cannot shift
    // it by rounding.
    if (IsSizeAtDefault(ctx, static_cast<LONG>(GetFieldValue(ctx, stored)), side)) return;
    // The same route backwards: 1000 hundredths of an inch become 2540 tenths of a millimetre,
    // then internal units.
    const DWORD tenthMm = HundredthInchToTenthMm(static_cast<DWORD>(GetFieldValue(ctx, inch)));
    auto result = static_cast<LONG>(DisplayToInternalUnits(kUnitMetric, tenthMm, 1200));
    // The limits come in display units but the result is in internal units, so both limits are
    // converted before clamping.
    LONG smallest = 0, largest = 0;
    if (const WORD field = SizeFieldOf(ctx, side);
        field != 0 && GetSizeFieldLimits(ctx, kIdd_DIALOG_FREESIZE_INPUT, field, &smallest, &largest))
        result = Clamp(result, SetFieldFromDisplayUnits(ctx, 0, smallest), SetFieldFromDisplayUnits(ctx, 0, largest));
    SetFieldValue(ctx, stored, static_cast<ULONGLONG>(result));
}

void OnUnitChosen(SettingsContext* ctx) {
    const ULONGLONG unit = GetFieldValue(ctx, kId_qdmDspUnit);
    // kId_wdmDspUnit holds the unit last acted on. Confirming the dialog without a change stops
    // here, so no size is converted twice.
    if (unit == GetFieldValue(ctx, kId_wdmDspUnit)) return;
    SetFieldValue(ctx, kId_wdmDspUnit, unit);
    // The new unit is already stored at this point; for any other input type only the sizes are
    // left alone.
    if (GetFieldValue(ctx, kId_wdmInputFreeSizeType) != 1) return;
    // Length and width are converted separately, so one may be at its default while the other is
    // not. The way back to millimetres also requires paper code 256.
    if (IsInchCustomSize(ctx)) {
        StoredSizeToInch(ctx, kId_qdmPaperFreeSizeLength, kId_qdmPaperINCHLength, kCustomSizeLength);
        StoredSizeToInch(ctx, kId_qdmPaperFreeSizeWidth, kId_qdmPaperINCHWidth, kCustomSizeWidth);
    } else if (IsMetricDisplayUnit(ctx) && static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize)) == 256) {
        InchToStoredSize(ctx, kId_qdmPaperINCHLength, kId_qdmPaperFreeSizeLength, kCustomSizeLength);
        InchToStoredSize(ctx, kId_qdmPaperINCHWidth, kId_qdmPaperFreeSizeWidth, kCustomSizeWidth);
    }
}

int CustomSizeHook(SettingsContext* ctx, HWND window, void* controlData, UINT message, UINT_PTR wParam,
                   LONG_PTR lParam, void*) {
    if (ctx == nullptr) return 0;
    DialogPage* page = FindHookPage(ctx, window);
    // Messages from a window that belongs to no known page are left alone.
    if (page == nullptr) return 0;
    auto* control = static_cast<DialogControlRow*>(controlData);
    // The engine offers a dialog's command to the hook once per control: only the
    // control the command is from acts on it (else a click anywhere would run the
    // Default button's reset of all ten user sizes).
    if (control != nullptr && message == WM_COMMAND && LOWORD(wParam) != static_cast<WORD>(control->controlId))
        return 0;
    switch (page->dialogId) {
    case kIdd_DIALOG_FREESIZE:
        // UserSizeHook and SizeInputHook read the control's id at once, so a message without a
        // control must stop here. The unit dialog is the reverse: it acts only on the OK command
        // that comes without a control.
        return control != nullptr ? UserSizeHook(ctx, page, control, message, wParam, lParam) : 0;
    case kIdd_DIALOG_FREESIZE_INPUT:
        return control != nullptr ? SizeInputHook(ctx, page, control, message, wParam, lParam) : 0;
    case kIdd_DIALOG_UNIT:
        // The engine closes the dialog: the hook always answers 0.
        if (control == nullptr && message == WM_COMMAND && LOWORD(wParam) == IDOK) OnUnitChosen(ctx);
        return 0;
    default: return 0;
    }
}

}  // namespace

// Mind the argument order: the largest limit comes before the smallest here, the other way round
// from GetSizeFieldLimits. Both are LONG pointers, so the compiler would not notice a mix-up.
int GetSizeFieldLimitSetting(SettingsContext* ctx, WORD dialogId, WORD controlId, LONG* largest, LONG* smallest) {
    if (ctx == nullptr || largest == nullptr || smallest == nullptr) return 0;
    return GetCustomSizeLimitsForField(ctx, dialogId, controlId, largest, smallest);
}

// Tries two sources in turn: the custom-size limits, which are converted to display units, then
// the range of the control's item in the model, which is already read in those units. Answers 0
// when neither yields limits, and callers must then not use the outputs.
int GetSizeFieldLimits(SettingsContext* ctx, WORD dialogId, WORD controlId, LONG* smallest, LONG* largest) {
    if (ctx == nullptr || smallest == nullptr || largest == nullptr) return 0;
    LONG high = 0, low = 0;
    if (GetSizeFieldLimitSetting(ctx, dialogId, controlId, &high, &low)) {
        *largest = GetFieldInDisplayUnits(ctx, 0, high);
        *smallest = GetFieldInDisplayUnits(ctx, 0, low);
        return 1;
    }
    const DialogControlRow* control = FindControlById(ctx, FindDialogPage(ctx, dialogId), controlId);
    if (control == nullptr) return 0;
    ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    // A control without an item node yet is looked up by its symbol key.
    if (node == 0) node = FindItemNodeByKey(control->symbolKey, ctx);
    return node != 0 && GetItemSizeRangeInDisplayUnits(ctx, node, smallest, largest) != 0 ? 1 : 0;
}

// Compares `value`, in the units of the stored setting, with the default of the side's item in the
// model. A missing control, an unreadable item or a failed read gives false, so the unit
// conversions then calculate the size instead of treating it as a default.
bool IsSizeAtDefault(SettingsContext* ctx, LONG value, int side) {
    const DialogControlRow* control =
        FindCustomSizeEditControl(ctx, FindDialogPage(ctx, kIdd_DIALOG_FREESIZE_INPUT), side);
    if (control == nullptr) return false;
    // A field not bound yet is found by its symbol.
    auto item = static_cast<ModelOffset>(GetControlItemNode(control));
    if (item == 0) item = FindItemNodeByKey(control->symbolKey, ctx);
    ItemNode node;
    // The layout of an item's data depends on its type, so the type is checked before the data is
    // read as a NumericItemValue.
    if (!ReadItemNode(ctx, item, &node) || ItemDataLayout(node.uiType) != kItemDataNumeric) return false;
    NumericItemValue range{};
    return ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &range) && range.defaultValue == value;
}

}  // namespace qvexui

// constinit makes the compiler insist on constant initialisation, so the row is complete before
// any start-up code could read it.
constinit const FeatureModule kUiCustomSizeModuleRow = {0, nullptr, &qvexui::CustomSizeCommand,
                                                        &qvexui::CustomSizeHook, nullptr};
