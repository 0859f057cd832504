// The installed-options dialog: ticking a unit in the check list switches its
// setting and, through the rule table, its dependent units; the tray list shows the
// installed trays (those no rule disables) and the controls below it edit the
// selected tray's paper, media, orientation and lock settings; the paper and media
// lists offer what the selected tray feeds by the description's rules.

#include "ui64/modules/option_list_module.h"

#include "core/model/node_queries.h"
#include "core/model/tray_paper_rules.h"
#include "core/options/option_engine.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "platform/prsht.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/option_list_rules.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_layers.h"

namespace {

enum : WORD {
    kSettingUnitList = 1633,
    kSettingSelectedTray = 1634,
    kSettingTrayPaper = 1635,
    kSettingTrayMedia = 1636,
    kSettingTrayOrientation = 1637,
    kSettingTrayLock = 1640,
};

// Per-tray settings, indexed by the tray's bit number.
constexpr WORD kTrayPresent = kId_qdmTrayField0;
constexpr WORD kTrayOrientation = kId_qdmTrayOrient0;
constexpr WORD kTrayPaper = kId_qdmTray1Paper;
constexpr WORD kTrayMedia = kId_qdmTray1Media;
constexpr WORD kTrayLock = kId_qdmTrayLock0;

constexpr WORD kFirstHeading = 6001;
constexpr WORD kPictureOn = 7003, kPictureOff = 7001, kPictureOnGrey = 7004, kPictureOffGrey = 7002;
constexpr WORD kPicturePortrait = 6193, kPictureLandscape = 6194;
// Units without a rule row that are grey while no remote unit is installed.
constexpr WORD kFirstRemoteUnit = 285, kLastRemoteUnit = 288;
constexpr DWORD kFirstTrayOption = 2;

// One rule table serves every model.
int ModelOf(const SettingsContext*) { return 0; }

DWORD Option(SettingsContext* ctx, SHORT setting) {
    return GetFieldOptionValueById(ctx, static_cast<WORD>(setting));
}

bool ConditionHolds(SettingsContext* ctx, const ConditionTerm* condition) {
    return condition == nullptr || TestOptionConditionList(ctx, condition) != 0;
}

bool IsLocked(SettingsContext* ctx, const OptionListRule* rule) {
    const OptionEffect* lock = rule->lock;
    return lock != nullptr && lock->setting != 0 && Option(ctx, lock->setting) == static_cast<DWORD>(lock->value) &&
           ConditionHolds(ctx, lock->condition);
}

void TurnOn(SettingsContext* ctx, const OptionListRule* rule) {
    SetFieldOptionValueById(ctx, static_cast<WORD>(rule->setting), static_cast<DWORD>(rule->value));
    if (rule->secondSetting != 0)
        SetFieldOptionValueById(ctx, static_cast<WORD>(rule->secondSetting), static_cast<DWORD>(rule->secondValue));
}

// Applies each effect whose condition holds when its turn comes, in the written order.
void ApplyEffects(SettingsContext* ctx, const OptionEffect* effects) {
    for (; effects != nullptr && effects->setting != 0; ++effects)
        if (ConditionHolds(ctx, effects->condition))
            SetFieldOptionValueById(ctx, static_cast<WORD>(effects->setting), static_cast<DWORD>(effects->value));
}

int FlagsOf(const OptionListRule* rule) {
    return (rule->traysFlag != 0 ? kOptionTraysChanged : 0) | (rule->repaintFlag != 0 ? kOptionRepaintNeeded : 0);
}

// The rule of a requirement entry when the entry counts (its row exists and its
// condition holds), else null.
const OptionListRule* CountingRule(SettingsContext* ctx, const OptionRequirement* entry) {
    if (entry == nullptr || entry->setting == 0) return nullptr;
    const OptionListRule* rule = FindOptionListRule(entry->key, ModelOf(ctx));
    return rule != nullptr && ConditionHolds(ctx, entry->condition) ? rule : nullptr;
}

// --- The dialog.

DialogPage* PageOf(SettingsContext* ctx, HWND dialog) { return FindDialogByWindow(ctx, dialog); }

// Grey (display bits set) or hidden (usability 1).
bool IsGreyOrHidden(const DialogControlRow* control) {
    if (control == nullptr) return false;
    const WORD state = GetControlState(control);
    return (state & kControlDisplayMask) != 0 || (state & kControlUsabilityMask) == 1;
}

// The bit number of tray option `option`, or -1 when the table does not list it.
int TrayBit(DWORD option) {
    const TrayBitRow* row = FindTrayBitRow(option);
    return row->optionId != 0 ? static_cast<int>(row->bit & 31) : -1;
}

int SelectedTrayBit(SettingsContext* ctx) { return TrayBit(static_cast<DWORD>(GetFieldValue(ctx, kSettingSelectedTray))); }

// Shows `controlId`'s bound value in its window.
void ShowControl(SettingsContext* ctx, DialogPage* page, WORD controlId) {
    if (DialogControlRow* control = FindControlById(ctx, page, controlId)) ShowControlValue(ctx, page, control);
}

// The selected tray's lists and the setting whose rules say what a tray feeds.
struct TrayChoiceList {
    WORD control;
    WORD setting;
};
constexpr TrayChoiceList kTrayChoiceLists[] = {
    {kIdc_OPTION_CHOICE_PAPERSIZE, kId_dmPaperSize},
    {kIdc_OPTION_CHOICE_PAPERMEDIA, kId_qdmMediaType},
};
constexpr int kMostTrayChoices = 64;

// Makes the list offer what the selected tray feeds: the list's own options that a
// document printed from that tray may take (its paper sizes, its media), so that a
// tray is never set up with a paper it cannot feed. Refilled only when that changed.
void OfferWhatTheTrayFeeds(SettingsContext* ctx, DialogControlRow* control, WORD setting) {
    HWND window = GetControlWindow(control);
    const ModelOffset item = GetControlItem(control);
    if (window == nullptr || item == 0) return;
    const auto tray = static_cast<DWORD>(GetFieldValue(ctx, kSettingSelectedTray));
    const auto source =
        static_cast<WORD>(MapOptionToFieldValue(ctx, FindFieldDescriptor(ctx, kId_dmDefaultSource), tray));
    DWORD offered[kMostTrayChoices] = {};
    int count = 0;
    ForEachOfferedOption(ctx, item, [&](DWORD code) {
        if (IsOptionFedBySource(ctx, source, setting, code)) offered[count++] = code;
        return count < kMostTrayChoices;
    });
    bool same = SendMessageW(window, CB_GETCOUNT, 0, 0) == count;
    for (int i = 0; same && i < count; ++i)
        same = static_cast<DWORD>(SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == offered[i];
    if (same) return;
    SendMessageW(window, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        WCHAR text[kScratchChars] = {};
        LoadMessageText(ctx, offered[i], text, kScratchChars, TRUE);
        const LRESULT at = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(offered[i]));
    }
}

// Loads the detail controls from the selected tray's settings. The paper and media
// lists offer the description's options, while a tray's settings hold paper and media
// codes: their work settings, which have no value map, take the tray's values as
// options, and a choice goes back through the tray setting's own map.
void LoadTrayDetails(SettingsContext* ctx, DialogPage* page) {
    const int n = SelectedTrayBit(ctx);
    if (n < 0) return;
    SetFieldValue(ctx, kSettingTrayPaper, GetFieldOptionValueById(ctx, static_cast<WORD>(kTrayPaper + n)));
    SetFieldValue(ctx, kSettingTrayMedia, GetFieldOptionValueById(ctx, static_cast<WORD>(kTrayMedia + n)));
    SetFieldValue(ctx, kSettingTrayOrientation,
                  GetFieldValue(ctx, static_cast<WORD>(kTrayOrientation + n)) == 1 ? kIdc_RADIOLIST_5_2 : kIdc_RADIOLIST_5_1);
    SetFieldValue(ctx, kSettingTrayLock, GetFieldValue(ctx, static_cast<WORD>(kTrayLock + n)));
    for (WORD id : {kIdc_OPTION_CHOICE_PAPERSIZE, kIdc_OPTION_CHOICE_PAPERMEDIA, kIdc_RADIOLIST_5_1, kIdc_RADIOLIST_5_2, kIdc_OPTION_CHOICE_TRAYLOCK})
        ShowControl(ctx, page, id);
}

// Sets a tray's presence setting from `from` to `to`, leaving other values alone.
void MoveTrayPresence(SettingsContext* ctx, int bit, ULONGLONG from, ULONGLONG to) {
    const auto id = static_cast<WORD>(kTrayPresent + bit);
    if (bit >= 0 && GetFieldValue(ctx, id) == from) SetFieldValue(ctx, id, to);
}

// The tray list's columns in ninths of its width: the tray's name, which may be a
// long one ("Large capacity tray"), the paper size, the orientation picture under its
// heading and the media type.
constexpr int kColumnNinths[4] = {3, 2, 2, 2};

// Fills the tray list: its four columns, then every tray no rule disables.
void FillTrayList(SettingsContext* ctx, DialogPage* page, DialogControlRow* control) {
    HWND list = GetControlWindow(control);
    if (list == nullptr || SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) return;
    if (const DialogEngineState* state = GetDialogEngineState(ctx); state != nullptr && state->refreshBusy != 0) return;
    RECT client{};
    GetClientRect(list, &client);
    // The columns are made once; a rebuild only refills the rows.
    if (SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) == 0) {
        for (int i = 0; i < 4; ++i) {
            WCHAR heading[64] = {};
            LoadMessageText(ctx, kFirstHeading + i, heading, 64, TRUE);
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            column.cx = (client.right - client.left) * kColumnNinths[i] / 9;
            column.pszText = heading;
            column.iSubItem = i;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
        }
    }
    SetFieldValue(ctx, kSettingSelectedTray, kFirstTrayOption);
    const ModelOffset item = GetControlItem(control);
    int listed = 0;
    int guard = 0;
    for (ModelOffset entry = item != 0 ? FirstOptionEntry(ctx, item) : 0; entry != 0 && guard < 65536;
         entry = NextOptionEntry(ctx, entry), ++guard) {
        const DWORD option = GetNodeOptionValue(ctx, item, entry, nullptr);
        if (option == 0) break;
        const int bit = TrayBit(option);
        if (IsOptionDisabled(item, option, ctx) != 0) {
            MoveTrayPresence(ctx, bit, 1, 0);
            continue;
        }
        WCHAR name[kScratchChars] = {};
        LoadMessageText(ctx, option, name, kScratchChars, TRUE);
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        row.iItem = listed;
        row.pszText = name;
        row.lParam = static_cast<LPARAM>(option);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
        MoveTrayPresence(ctx, bit, 0, 1);
        if (listed++ == 0) {
            SetFieldValue(ctx, kSettingSelectedTray, option);
            LVITEMW state{};
            state.state = state.stateMask = LVIS_SELECTED;
            SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        }
    }
    LoadTrayDetails(ctx, page);
}

// Restore Defaults of the installed options: every tray's paper, media, feed and
// lock back on the model's default, as the tray list shows all the trays and not only
// the selected one. A tray setting the model has no item for takes the default the
// selected tray's controls were just given (a feed, a lock off).
void RestoreTrayDefaults(SettingsContext* ctx) {
    const ULONGLONG feed = GetFieldValue(ctx, kSettingTrayOrientation) == kIdc_RADIOLIST_5_2 ? 1 : 0;
    for (WORD n = 0; n < 32; ++n)
        for (const WORD first : {kTrayPaper, kTrayMedia, kTrayOrientation, kTrayLock}) {
            const auto id = static_cast<WORD>(first + n);
            if (GetItemNode(id, ctx) != 0) SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
            else if (first == kTrayLock) SetFieldValue(ctx, id, 0);
            else if (first == kTrayOrientation) SetFieldValue(ctx, id, feed);
        }
}

void RebuildTrayList(SettingsContext* ctx, DialogPage* page) {
    DialogControlRow* control = FindControlById(ctx, page, kIdc_OPTION_CHOICE_SOURCE);
    if (control == nullptr || GetControlWindow(control) == nullptr) return;
    SendMessageW(GetControlWindow(control), LVM_DELETEALLITEMS, 0, 0);
    FillTrayList(ctx, page, control);
}

void RepaintControl(SettingsContext* ctx, DialogPage* page, WORD id) {
    if (DialogControlRow* control = FindControlById(ctx, page, id); control != nullptr && GetControlWindow(control))
        InvalidateRect(GetControlWindow(control), nullptr, TRUE);
}

void MarkPageChanged(HWND dialog) {
    if (HWND parent = GetParent(dialog)) SendMessageW(parent, PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
}

// A click or a space in the check list.
void ToggleSelectedUnit(SettingsContext* ctx, HWND dialog, DialogPage* page, DialogControlRow* control) {
    HWND list = GetControlWindow(control);
    const LRESULT selected = list != nullptr ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (selected >= 0 && !IsGreyOrHidden(control)) {
        const auto key = static_cast<WORD>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        const int changed = ToggleOptionUnit(ctx, key);
        if (changed > 0 && (changed & kOptionRepaintNeeded) != 0) InvalidateRect(list, nullptr, TRUE);
        if (changed > 0 && (changed & kOptionTraysChanged) != 0) RebuildTrayList(ctx, page);
    }
    SetFieldValue(ctx, kSettingUnitList, 0);
    DispatchControlCommand(ctx, page, control, MAKEWPARAM(kIdc_OPTION_CHOICE_OPTION, 1), 0);
    MarkPageChanged(dialog);
    RefreshDialogControls(ctx, page, 0);
}

// Draws one unit of the check list: its picture, then its name.
void DrawUnit(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, const DRAWITEMSTRUCT* item) {
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0 || item->itemData == 0) return;
    const auto key = static_cast<WORD>(item->itemData);
    const OptionListRule* rule = FindOptionListRule(key, ModelOf(ctx));
    bool grey = IsGreyOrHidden(control) || (rule != nullptr && IsLocked(ctx, rule));
    if (rule == nullptr && key >= kFirstRemoteUnit && key <= kLastRemoteUnit &&
        GetFieldValue(ctx, kId_qdmOutputOptionTypeRemote) == 0)
        grey = true;
    const bool installed = rule != nullptr && IsOptionUnitInstalled(ctx, rule);
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    FillRect(dc, &r, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    const WORD picture = installed ? (grey ? kPictureOnGrey : kPictureOn) : (grey ? kPictureOffGrey : kPictureOff);
    DrawPreviewBitmap(ctx, page, control, dc, &r, 0, 0, MAKEINTRESOURCEW(picture), kPreviewTransparent, FALSE);
    WCHAR name[kScratchChars] = {};
    LoadMessageText(ctx, key, name, kScratchChars, TRUE);
    SetBkColor(dc, GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    SIZE size{};
    GetTextExtentPoint32W(dc, name, wtext::Length(name), &size);
    RECT text{r.left + 2 * size.cy, r.top, r.right, r.bottom};
    ExtTextOutW(dc, text.left, r.top + (r.bottom - r.top - size.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &text, name,
                static_cast<UINT>(wtext::Length(name)), nullptr);
    if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &r);
}

// The name of option `value` through the value map of `controlId`'s setting.
void ValueName(SettingsContext* ctx, DialogPage* page, WORD controlId, DWORD value, WCHAR* text) {
    const DialogControlRow* control = FindControlById(ctx, page, controlId);
    const FieldDescriptor* field = control != nullptr ? GetControlBoundField(control) : nullptr;
    LoadMessageText(ctx, MapFieldValueToOption(ctx, field, value), text, kScratchChars, TRUE);
}

// Draws one row of the tray list: name, paper size, orientation picture, media type.
void DrawTrayRow(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, const DRAWITEMSTRUCT* item) {
    HWND list = GetControlWindow(control);
    const DWORD option = static_cast<DWORD>(item->itemData);
    const int n = TrayBit(option);
    const bool grey = IsGreyOrHidden(control);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const int background = grey ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    const int foreground = grey ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    FillRect(dc, &r, GetSysColorBrush(background));
    SetBkColor(dc, GetSysColor(background));
    SetTextColor(dc, GetSysColor(foreground));
    int left = r.left;
    for (int column = 0; column < 4; ++column) {
        const auto width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        RECT cell{left, r.top, left + width, r.bottom};
        left += width;
        WCHAR text[kScratchChars] = {};
        if (column == 2) {
            if (n < 0) continue;
            const bool turned = GetFieldValue(ctx, static_cast<WORD>(kTrayOrientation + n)) == 1;
            const bool feed = GetFieldValue(ctx, kId_qdmMachineTypeFeed) == 1;
            const WORD picture = turned == feed ? kPictureLandscape : kPicturePortrait;
            DrawPreviewBitmap(ctx, page, control, dc, &cell, 0, 0, MAKEINTRESOURCEW(picture), kPreviewTransparent, FALSE);
            continue;
        }
        if (column == 0) LoadMessageText(ctx, option, text, kScratchChars, TRUE);
        else if (n >= 0 && column == 1)
            ValueName(ctx, page, kIdc_OPTION_CHOICE_PAPERSIZE, GetFieldOptionValueById(ctx, static_cast<WORD>(kTrayPaper + n)), text);
        else if (n >= 0)
            ValueName(ctx, page, kIdc_OPTION_CHOICE_PAPERMEDIA, GetFieldOptionValueById(ctx, static_cast<WORD>(kTrayMedia + n)), text);
        SIZE size{};
        GetTextExtentPoint32W(dc, text, wtext::Length(text), &size);
        ExtTextOutW(dc, cell.left + 2, r.top + (r.bottom - r.top - size.cy) / 2, ETO_CLIPPED | ETO_OPAQUE, &cell, text,
                    static_cast<UINT>(wtext::Length(text)), nullptr);
    }
}

// A change of the tray list's selection.
void SelectTray(SettingsContext* ctx, DialogPage* page, const NMLISTVIEW* change) {
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
    if ((change->uNewState & LVIS_SELECTED) == 0 || (change->uOldState & LVIS_SELECTED) != 0) return;
    const auto option = static_cast<DWORD>(change->lParam);
    if (option == GetFieldValue(ctx, kSettingSelectedTray)) return;
    SetFieldValue(ctx, kSettingSelectedTray, option);
    LoadTrayDetails(ctx, page);
    RefreshDialogControls(ctx, page, 0);
}

// The orientation radio pair into qdmTrayOrient<n>; written when it differs, or always
// on a command.
void StoreTrayOrientation(SettingsContext* ctx, bool command) {
    const int n = SelectedTrayBit(ctx);
    if (n < 0) return;
    const ULONGLONG value = GetFieldValue(ctx, kSettingTrayOrientation) == kIdc_RADIOLIST_5_1 ? 0 : 1;
    const auto id = static_cast<WORD>(kTrayOrientation + n);
    if (command || GetFieldValue(ctx, id) != value) SetFieldValue(ctx, id, value);
}

// A command of one of the detail controls: the control's own handling, then the
// selected tray's setting.
int EditSelectedTray(SettingsContext* ctx, HWND dialog, DialogPage* page, DialogControlRow* control, UINT_PTR wParam,
                     LONG_PTR lParam) {
    const auto id = static_cast<WORD>(control->controlId);
    const int n = SelectedTrayBit(ctx);
    if (id == kIdc_RADIOLIST_5_1 || id == kIdc_RADIOLIST_5_2) {
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        StoreTrayOrientation(ctx, true);
        RepaintControl(ctx, page, kIdc_OPTION_CHOICE_SOURCE);
        MarkPageChanged(dialog);
        RefreshDialogControls(ctx, page, 0);
        return 1;
    }
    const bool combo = id == kIdc_OPTION_CHOICE_PAPERSIZE || id == kIdc_OPTION_CHOICE_PAPERMEDIA;
    if (combo && HIWORD(wParam) != CBN_SELCHANGE) return 0;
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    if (n >= 0 && combo) {
        const WORD target = id == kIdc_OPTION_CHOICE_PAPERSIZE ? kTrayPaper : kTrayMedia;
        const WORD source = id == kIdc_OPTION_CHOICE_PAPERSIZE ? kSettingTrayPaper : kSettingTrayMedia;
        SetFieldOptionValueById(ctx, static_cast<WORD>(target + n), static_cast<DWORD>(GetFieldValue(ctx, source)));
    } else if (n >= 0) {
        SetFieldValue(ctx, static_cast<WORD>(kTrayLock + n), GetFieldValue(ctx, kSettingTrayLock));
    }
    RepaintControl(ctx, page, kIdc_OPTION_CHOICE_SOURCE);
    return 1;
}

}  // namespace

int ApplyRequiredOptions(SettingsContext* ctx, const OptionListRule* toggled) {
    int result = 0;
    for (const OptionListRule* rule = GetOptionListRuleTable(ModelOf(ctx)); rule->key != 0; ++rule) {
        if (rule->required == nullptr || !IsOptionUnitInstalled(ctx, rule)) continue;
        bool satisfied = false;
        for (const OptionRequirement* entry = rule->required; entry->setting != 0 && !satisfied; ++entry) {
            const OptionListRule* unit = CountingRule(ctx, entry);
            satisfied = unit != nullptr && IsOptionUnitInstalled(ctx, unit);
        }
        if (satisfied) continue;
        const OptionListRule* chosen = CountingRule(ctx, &rule->required[0]);
        if (chosen == nullptr || chosen == toggled)
            chosen = rule->required[0].setting != 0 ? CountingRule(ctx, &rule->required[1]) : nullptr;
        if (chosen == nullptr) continue;
        TurnOn(ctx, chosen);
        result |= FlagsOf(chosen);
    }
    return result;
}

int ToggleOptionUnit(SettingsContext* ctx, WORD key) {
    const OptionListRule* rule = FindOptionListRule(key, ModelOf(ctx));
    if (ctx == nullptr || rule == nullptr || IsLocked(ctx, rule)) return -1;
    if (!IsOptionUnitInstalled(ctx, rule)) {
        TurnOn(ctx, rule);
        ApplyEffects(ctx, rule->onEffects);
    } else {
        SetFieldOptionValueById(ctx, static_cast<WORD>(rule->setting), static_cast<DWORD>(1 - rule->value));
        ApplyEffects(ctx, rule->offEffects);
    }
    return FlagsOf(rule) | ApplyRequiredOptions(ctx, rule);
}

int HandleOptionDialogMessage(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                              LONG_PTR lParam) {
    DialogPage* page = PageOf(ctx, dialog);
    auto* row = static_cast<DialogControlRow*>(control);
    if (page == nullptr || row == nullptr) return 0;
    const auto id = static_cast<WORD>(row->controlId);
    switch (message) {
    case WM_LBUTTONUP:
        if (id != kIdc_OPTION_CHOICE_OPTION) return 0;
        ToggleSelectedUnit(ctx, dialog, page, row);
        return 1;
    case WM_CHAR:
        if (id != kIdc_OPTION_CHOICE_OPTION || wParam != u' ') return 0;
        ToggleSelectedUnit(ctx, dialog, page, row);
        return 1;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlID != id) return 0;
        if (id == kIdc_OPTION_CHOICE_OPTION) DrawUnit(ctx, page, row, item);
        else if (id == kIdc_OPTION_CHOICE_SOURCE) DrawTrayRow(ctx, page, row, item);
        else return 0;
        return 1;
    }
    case WM_INITDIALOG:
        if (id != kIdc_OPTION_CHOICE_SOURCE) return 0;
        FillTrayList(ctx, page, row);
        return 1;
    case WM_NOTIFY: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (id != kIdc_OPTION_CHOICE_SOURCE || change == nullptr || change->hdr.code != static_cast<UINT>(LVN_ITEMCHANGED)) return 0;
        SelectTray(ctx, page, change);
        return 1;
    }
    case WM_PAINT:
        if (id == kIdc_RADIOLIST_5_1 || id == kIdc_RADIOLIST_5_2) StoreTrayOrientation(ctx, false);
        // Before a tray list shows its value, it offers what the selected tray feeds.
        for (const TrayChoiceList& list : kTrayChoiceLists)
            if (list.control == id) OfferWhatTheTrayFeeds(ctx, row, list.setting);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) != id) return 0;
        if (id == kIdc_OPTION_BUTTON_DEFAULT) {
            DispatchControlCommand(ctx, page, row, wParam, lParam);
            RestoreTrayDefaults(ctx);
            MarkPageChanged(dialog);
            RepaintControl(ctx, page, kIdc_OPTION_CHOICE_OPTION);
            RebuildTrayList(ctx, page);
            RefreshDialogControls(ctx, page, 0);
            return 1;
        }
        if (id == kIdc_OPTION_CHOICE_PAPERSIZE || id == kIdc_OPTION_CHOICE_PAPERMEDIA || id == kIdc_OPTION_CHOICE_TRAYLOCK || id == kIdc_RADIOLIST_5_1 ||
            id == kIdc_RADIOLIST_5_2)
            return EditSelectedTray(ctx, dialog, page, row, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

int OptionListDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                         LONG_PTR lParam, void*) {
    const DialogPage* page = PageOf(ctx, dialog);
    if (page == nullptr || static_cast<WORD>(page->dialogId) != kIdd_DIALOG_OPTION) return 0;
    return HandleOptionDialogMessage(ctx, dialog, control, message, wParam, lParam);
}

namespace {

// The row's command and event handlers answer nothing.
int OptionListCommand(SettingsContext*, WORD, void*) { return 0; }
int OptionListEvent(SettingsContext*, DWORD, void*, void*) { return 0; }

}  // namespace

constinit const FeatureModule kUiOptionListModuleRow = {0, nullptr, OptionListCommand, OptionListDialogHook,
                                                        OptionListEvent};
