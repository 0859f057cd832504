// Row 4 of the interface library's module table: the chapter dialog and the chapter
// list of the cover-and-marks page. The rows, their storage and the merge are the
// core's chapters module; this row adds the buttons, the owner-drawn row lists, the
// Delete buttons' states, the dialog's OK and Cancel, and the row snapshot that the
// settings state save and restore carry. Codes it does not answer go to the core's row.

#include "ui64/modules/chapters_dialog.h"

#include <algorithm>
#include <cstring>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/chapter_pages.h"
#include "ui64/modules/chapter_tray_choices.h"
#include "ui64/modules/module_rows.h"

namespace {

// The headings of the row lists' five columns (number, page, kind, tray, print mode),
// on the cover-and-marks page and in the chapter dialog.
struct ColumnHeading {
    WORD dialog, control;
    int column;
};
constexpr ColumnHeading kColumnHeadings[] = {
    {kIdd_CVRMARK, 5206, 0},
    {kIdd_CVRMARK, kIdc_CVRMARK_STATIC_PAGE, 1},
    {kIdd_CVRMARK, kIdc_CVRMARK_STATIC_KIND, 2},
    {kIdd_CVRMARK, 5207, 3},
    {kIdd_CVRMARK, 5209, 4},
    {kIdd_DIALOG_CHAPTER, 5207, 0},
    {kIdd_DIALOG_CHAPTER, kIdc_CHAPTER_STATIC_PAGE, 1},
    {kIdd_DIALOG_CHAPTER, kIdc_CHAPTER_STATIC_KIND, 2},
    {kIdd_DIALOG_CHAPTER, 5208, 3},
    {kIdd_DIALOG_CHAPTER, 5209, 4},
};

enum : WORD {
    kCommandAdd = 300,
    kCommandDelete = 301,
    kCommandDeleteAll = 302,
};

enum : WORD {
    kMessageConfirmDelete = 10064,
    kMessageConfirmDeleteAll = 12001,
    kMessageRowUsesDocumentTray = 10074,
};

// The list text of each kind and print mode.
constexpr WORD kKindTexts[4] = {906, 907, 908, 13770};
constexpr WORD kPrintTexts[3] = {915, 909, 910};
// Column starts of a row, in 320ths of the row's width.
constexpr int kColumnStarts[4] = {24, 68, 142, 246};

// The chapter dialog's window while it is open, else null.
HWND ChapterDialogWindow(SettingsContext* ctx) {
    const DialogPage* page = FindDialogPage(ctx, kIdd_DIALOG_CHAPTER);
    return page != nullptr ? page->window : nullptr;
}

int RowsInUse(SettingsContext* ctx) { return static_cast<int>(GetFieldValue(ctx, kId_wdmChapterNum)); }

// Keeps row list `list` at one line per chapter in use (never more than the list may
// hold): an empty list has no line, so it shows neither a selected blank row nor a
// scroll bar with nothing to scroll, and a list whose chapters fit shows no bar.
void ShowRowLines(SettingsContext* ctx, HWND list) {
    if (list == nullptr) return;
    const LRESULT rows = std::min<LRESULT>(RowsInUse(ctx), static_cast<LRESULT>(GetFieldValue(ctx, kId_wdmChapterMax)));
    LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (; lines >= 0 && lines < rows; ++lines) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    for (; lines > rows && lines > 0; --lines) SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(lines - 1), 0);
}

// Answers the message box `id` (warning icon, the printer's name as caption).
int Warn(SettingsContext* ctx, HWND owner, WORD id) { return ShowWarningBox(ctx, owner, id); }

// Selects row `index` of the dialog's row list and repaints it.
void SelectRow(SettingsContext* ctx, HWND dialog, int index) {
    HWND list = GetDlgItem(dialog, kIdc_CHAPTER_CHOICE_CHAPTER);
    if (list == nullptr) return;
    ShowRowLines(ctx, list);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The Add button: the page box's entries merged into the rows, or the refusal shown.
void AddFromPageBox(SettingsContext* ctx, HWND dialog) {
    WCHAR text[kChapterPageTextSize + 513] = {};
    GetControlText(ctx, kIdc_CHAPTER_PAGE, text);
    text[kChapterPageTextSize] = 0;
    const int message = AddChapterPageText(ctx, text);
    if (message < 0) return;
    if (message > 0) {
        Warn(ctx, dialog, static_cast<WORD>(message));
        SetFocus(GetDlgItem(dialog, kIdc_CHAPTER_PAGE));
        InvalidateRect(GetDlgItem(dialog, kIdc_CHAPTER_CHOICE_CHAPTER), nullptr, TRUE);
        return;
    }
    const int rows = RowsInUse(ctx);
    if (rows > 0) SelectRow(ctx, dialog, rows - 1);
}

// The Delete button: the row selected in the dialog's list, after the user's OK.
void DeleteSelectedRow(SettingsContext* ctx, HWND dialog) {
    if (ShowWarningOkCancel(ctx, dialog, kMessageConfirmDelete) != IDOK) return;
    HWND list = GetDlgItem(dialog, kIdc_CHAPTER_CHOICE_CHAPTER);
    const LRESULT selected = list != nullptr ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (selected < 0 || RemoveChapterRow(ctx, static_cast<int>(selected)) != 0) return;
    // The selection stays at its place, or moves up when the last row went.
    const int rows = RowsInUse(ctx);
    SelectRow(ctx, dialog, selected > 0 && selected >= rows ? static_cast<int>(selected) - 1 : static_cast<int>(selected));
}

int ChapterModuleCommand(SettingsContext* ctx, WORD code, void* privateData) {
    if (code < kCommandAdd || code > kCommandDeleteAll)
        return kChaptersModuleRow.command != nullptr ? kChaptersModuleRow.command(ctx, code, privateData) : 0;
    HWND dialog = ChapterDialogWindow(ctx);
    if (dialog == nullptr) return 1;
    switch (code) {
    case kCommandAdd:
        AddFromPageBox(ctx, dialog);
        break;
    case kCommandDelete:
        DeleteSelectedRow(ctx, dialog);
        break;
    default:
        if (ShowWarningOkCancel(ctx, dialog, kMessageConfirmDeleteAll) != IDOK) break;
        ClearChapterRows(ctx);
        SelectRow(ctx, dialog, 0);
        break;
    }
    return 1;
}

// The row snapshot of the private block: one pointer, null while there is none.
ChapterRow** SnapshotSlot(void* privateData) { return static_cast<ChapterRow**>(privateData); }

void SaveRowSnapshot(SettingsContext* ctx, void* privateData) {
    ChapterRow** slot = SnapshotSlot(privateData);
    const ChapterRow* rows = ctx->working->chapters.rows != nullptr ? EnsureChapterArray(ctx) : nullptr;
    if (slot == nullptr || rows == nullptr) return;
    const auto bytes = static_cast<SIZE_T>(GetFieldValue(ctx, kId_wdmChapterMax)) * sizeof(ChapterRow);
    // A snapshot taken under a smaller wdmChapterMax is replaced by one that holds them all.
    if (*slot != nullptr && GlobalSize(*slot) < bytes) {
        GlobalFree(*slot);
        *slot = nullptr;
    }
    if (*slot == nullptr) *slot = static_cast<ChapterRow*>(GlobalAlloc(GPTR, bytes > 0 ? bytes : 1));
    if (*slot != nullptr) std::memcpy(*slot, rows, bytes);
}

void RestoreRowSnapshot(SettingsContext* ctx, void* privateData) {
    ChapterRow** slot = SnapshotSlot(privateData);
    if (slot == nullptr || *slot == nullptr || ctx->working->chapters.rows == nullptr) return;
    ChapterRow* rows = EnsureChapterArray(ctx);
    const auto bytes = static_cast<SIZE_T>(GetFieldValue(ctx, kId_wdmChapterMax)) * sizeof(ChapterRow);
    if (rows != nullptr && GlobalSize(*slot) >= bytes) std::memcpy(rows, *slot, bytes);
}

// Event 3: the Delete button is grey while no used row is selected, Delete All while
// no row is used; a row list's lines follow the chapters in use.
int AnswerDeleteButtonState(SettingsContext* ctx, ControlStateQueryEvent* query) {
    auto* control = static_cast<DialogControlRow*>(query->control);
    const WORD id = control != nullptr ? static_cast<WORD>(control->controlId) : WORD{0};
    if (id == kIdc_CVRMARK_CHOICE_CHAPTERLIST || id == kIdc_CHAPTER_CHOICE_CHAPTER) {
        // Each refresh keeps a row list's lines in step with the chapters in use, which a
        // loaded preset or restored defaults may have changed; the rules decide its state.
        const auto* dialog = static_cast<const DialogPage*>(query->dialog);
        if (dialog != nullptr && dialog->window != nullptr) ShowRowLines(ctx, GetDlgItem(dialog->window, id));
        return 0;
    }
    if (id != kIdc_CHAPTER_BUTTON_DELL && id != kIdc_CHAPTER_BUTTON_DELLALL) return 0;
    const int rows = RowsInUse(ctx);
    bool grey = rows <= 0;
    if (id == kIdc_CHAPTER_BUTTON_DELL) {
        const auto* dialog = static_cast<const DialogPage*>(query->dialog);
        HWND list = dialog != nullptr && dialog->window != nullptr ? GetDlgItem(dialog->window, kIdc_CHAPTER_CHOICE_CHAPTER) : nullptr;
        const LRESULT selected = list != nullptr ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
        grey = selected < 0 || selected >= rows;
    }
    // A button with something to delete leaves the decision to the rules, from a state
    // that is not grey.
    SetControlGreyState(control, grey);
    if (grey) query->answer = 1;
    return 1;
}

// Event 25 of the chapter dialog: OK recomputes the use trays, Cancel takes back the
// count a delete changed.
void AnswerChapterDialogClosed(SettingsContext* ctx, const DialogClosedEvent* closed) {
    const auto* dialog = static_cast<const DialogPage*>(closed->dialog);
    if (dialog == nullptr || static_cast<WORD>(dialog->dialogId) != kIdd_DIALOG_CHAPTER) return;
    if (closed->buttonId == IDOK) RecomputeChapterUseTrays(ctx);
    else if (closed->buttonId == IDCANCEL) SetFieldValue(ctx, kId_wdmChapterNum, ctx->working->chapters.previousCount);
    // The Covers page's list shows the chapters the dialog leaves.
    const DialogPage* page = FindDialogPage(ctx, kIdd_CVRMARK);
    if (page != nullptr && page->window != nullptr) {
        HWND list = GetDlgItem(page->window, kIdc_CVRMARK_CHOICE_CHAPTERLIST);
        ShowRowLines(ctx, list);
        if (list != nullptr) InvalidateRect(list, nullptr, TRUE);
    }
}

int ChapterModuleEvent(SettingsContext* ctx, DWORD event, void* record, void* privateData) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    switch (event) {
    case kEventModuleListCreated:
        if (ChapterRow** slot = SnapshotSlot(privateData)) *slot = nullptr;
        return 0;
    case kEventModuleListFreeing:
        if (ChapterRow** slot = SnapshotSlot(privateData); slot != nullptr && *slot != nullptr) {
            GlobalFree(*slot);
            *slot = nullptr;
        }
        return 0;
    case kEventControlStateQuery:
        return record != nullptr ? AnswerDeleteButtonState(ctx, static_cast<ControlStateQueryEvent*>(record)) : 0;
    case kEventSubDialog25:
        if (record != nullptr) AnswerChapterDialogClosed(ctx, static_cast<const DialogClosedEvent*>(record));
        return 0;
    case kEventSnapshotPushed:
        SaveRowSnapshot(ctx, privateData);
        return 0;
    case kEventSnapshotRestored:
        RestoreRowSnapshot(ctx, privateData);
        return 0;
    default:
        return kChaptersModuleRow.event != nullptr ? kChaptersModuleRow.event(ctx, event, record, privateData) : 0;
    }
}

// A row list when its dialog opens: the rows revalidated, one line per chapter in use,
// the first selected.
void FillRowList(SettingsContext* ctx, HWND list) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
    ShowRowLines(ctx, list);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The left edge of column `column` (0-4; 5 the right end) of a row `width` wide.
int ColumnEdge(int width, int column) {
    if (column <= 0) return 0;
    return column >= 5 ? width : width * kColumnStarts[column - 1] / 320;
}

// Lines heading `heading` up with column `column` of `list`, over the cell's text.
void PlaceHeading(HWND dialog, HWND list, WORD heading, int column) {
    HWND window = GetDlgItem(dialog, heading);
    if (window == nullptr || list == nullptr) return;
    RECT listRect{}, own{};
    GetClientRect(list, &listRect);
    GetWindowRect(window, &own);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    ScreenToClient(dialog, &origin);
    POINT at{own.left, own.top};
    ScreenToClient(dialog, &at);
    const int w = listRect.right - listRect.left;
    const int left = ColumnEdge(w, column), right = ColumnEdge(w, column + 1);
    MoveWindow(window, origin.x + left + 1, at.y, right - left - 3, own.bottom - own.top, TRUE);
}

// The text of string `id` into `text` (64 characters).
void StringText(SettingsContext* ctx, UINT id, WCHAR* text) { LoadMessageText(ctx, id, text, 64, FALSE); }

// The name of tray value `tray` of the chapter tray choice.
void TrayName(SettingsContext* ctx, WORD tray, WCHAR* text) {
    const DWORD option = MapFieldValueToOption(ctx, FindFieldDescriptor(ctx, kId_wdmChapterTray), tray);
    StringText(ctx, option, text);
}

// Draws one line of a row list: number, page, kind, tray and print mode columns. A
// line whose row holds no chapter stays blank, without number or cells, so that an
// empty list reads as empty.
void DrawRowLine(SettingsContext* ctx, const DRAWITEMSTRUCT* item, bool readOnly) {
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0 && (item->itemAction & ODA_FOCUS) == 0) return;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const ChapterRow* row = GetChapterRow(ctx, static_cast<int>(item->itemID));
    // A line without a chapter is never drawn selected: the list must not read as if
    // an empty chapter were chosen.
    const bool empty = row == nullptr || row->page == 0;
    const bool selected = !readOnly && !empty && (item->itemState & ODS_SELECTED) != 0;
    const int background = readOnly ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    const int foreground = readOnly ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    FillRect(dc, &r, GetSysColorBrush(background));
    SetBkColor(dc, GetSysColor(background));
    SetTextColor(dc, GetSysColor(foreground));
    const int w = r.right - r.left;
    int edges[6] = {r.left, 0, 0, 0, 0, r.right};
    for (int i = 0; i < 4; ++i) edges[i + 1] = r.left + w * kColumnStarts[i] / 320;
    WCHAR texts[5][64] = {};
    const auto index = static_cast<int>(item->itemID);
    if (empty) {
        if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
        return;
    }
    wtext::FormatDecimal(texts[0], 64, static_cast<ULONGLONG>(index) + 1);
    if (row->kind == 3) wtext::CopyCut(texts[1], 17, row->pageRange);
    else wtext::FormatDecimal(texts[1], 64, row->page);
    if (row->kind < 4) StringText(ctx, kKindTexts[row->kind], texts[2]);
    if (row->kind == 0 || row->kind == 3) {
        TrayName(ctx, row->tray, texts[3]);
        if (row->print < 3) StringText(ctx, kPrintTexts[row->print], texts[4]);
    }
    for (int i = 0; i < 5; ++i) {
        RECT cell{edges[i], r.top, edges[i + 1] - 1, r.bottom};
        SIZE size{};
        GetTextExtentPoint32W(dc, texts[i], static_cast<int>(wtext::Length(texts[i])), &size);
        ExtTextOutW(dc, cell.left + 1, r.top + (r.bottom - r.top - size.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &cell,
                    texts[i], static_cast<UINT>(wtext::Length(texts[i])), nullptr);
        if (i > 0) {
            MoveToEx(dc, edges[i] - 1, r.top, nullptr);
            LineTo(dc, edges[i] - 1, r.bottom);
        }
    }
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - 1);
    if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
}

// Ticking "chapters" warns when a row already uses the document's paper source.
void WarnOnRowUsingDocumentTray(SettingsContext* ctx, HWND dialog) {
    HWND box = GetDlgItem(dialog, kIdc_CVRMARK_CHOICE_CHAPTER);
    if (box == nullptr || SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED) return;
    if (GetFieldValue(ctx, kId_qdmFuncSelectChapter) != 0) return;
    const DWORD source = static_cast<DWORD>(GetFieldValue(ctx, kId_dmDefaultSource));
    if (source == kVal_ALL) return;
    for (int i = 0; const ChapterRow* row = GetChapterRow(ctx, i); ++i)
        if (row->page != 0 && row->tray == source) {
            Warn(ctx, dialog, kMessageRowUsesDocumentTray);
            return;
        }
}

int ChapterPageHook(SettingsContext* ctx, HWND dialog, DialogControlRow* control, WORD dialogId, UINT message,
                    UINT_PTR wParam, LONG_PTR lParam) {
    const auto id = control != nullptr ? static_cast<WORD>(control->controlId) : WORD{0};
    const bool rowList = id == kIdc_CHAPTER_CHOICE_CHAPTER || id == kIdc_CVRMARK_CHOICE_CHAPTERLIST;
    switch (message) {
    case WM_INITDIALOG:
        if (rowList) {
            FillRowList(ctx, GetDlgItem(dialog, id));
            return 1;
        }
        if (id == kIdc_CHAPTER_PAGE && dialogId == kIdd_DIALOG_CHAPTER) SetControlText(ctx, kIdc_CHAPTER_PAGE, u"");
        for (const ColumnHeading& heading : kColumnHeadings) {
            if (heading.dialog != dialogId || heading.control != id) continue;
            HWND list = GetDlgItem(dialog, dialogId == kIdd_CVRMARK ? kIdc_CVRMARK_CHOICE_CHAPTERLIST : kIdc_CHAPTER_CHOICE_CHAPTER);
            PlaceHeading(dialog, list, id, heading.column);
        }
        return 0;
    case WM_DRAWITEM:
        if (!rowList || lParam == 0) return 0;
        DrawRowLine(ctx, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), dialogId == kIdd_CVRMARK);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) != id) return 0;
        if (id == kIdc_CHAPTER_CHOICE_CHAPTER && HIWORD(wParam) == LBN_SELCHANGE) {
            RefreshDialogControls(ctx, FindDialogByWindow(ctx, dialog), 0);
            return 1;
        }
        if (id == kIdc_CVRMARK_CHOICE_CHAPTER) WarnOnRowUsingDocumentTray(ctx, dialog);
        return 0;
    default:
        return 0;
    }
}

int ChapterModuleHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam, LONG_PTR lParam,
                      void*) {
    const DialogPage* page = FindDialogByWindow(ctx, dialog);
    if (page == nullptr) return 0;
    const auto dialogId = static_cast<WORD>(page->dialogId);
    auto* row = static_cast<DialogControlRow*>(control);
    const bool sheetDialog = dialogId == kIdd_DIALOG_COVER || dialogId == kIdd_DIALOG_MARK || dialogId == kIdd_DIALOG_BACKCOVER || dialogId == kIdd_DIALOG_REVERSECOVER;
    if (sheetDialog || dialogId == kIdd_DIALOG_CHAPTER)
        if (int answer = HandleSheetTrayDialog(ctx, dialog, row, dialogId, message, wParam, lParam)) return answer;
    if (dialogId == kIdd_CVRMARK || dialogId == kIdd_DIALOG_CHAPTER)
        return ChapterPageHook(ctx, dialog, row, dialogId, message, wParam, lParam);
    return 0;
}

}  // namespace

int GetChapterCount(SettingsContext* ctx) { return ctx != nullptr ? RowsInUse(ctx) : 0; }

constinit const FeatureModule kUiChaptersModuleRow = {8, nullptr, ChapterModuleCommand, ChapterModuleHook,
                                                      ChapterModuleEvent};
