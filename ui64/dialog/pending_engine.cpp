// TEMPORARY: the parts the dialog engine calls that are still to come (the change
// path, tooltips and help, the file-dialog hook, and the preset, file-dialog and
// custom-size services of the feature dialogs). Each definition does the least that
// keeps the engine correct and goes when its part is built.

#include <cwctype>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/preset_lists.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/file_dialog_hook.h"
#include "ui64/features/custom_size_dialog.h"
#include "ui64/features/file_dialogs.h"
#include "ui64/features/help_topics.h"
#include "ui64/features/preset_services.h"

// --- Change path: a change always stands; no rule question is asked.
int ApplyControlChange(SettingsContext* ctx, DialogPage*, DialogControlRow* control, DWORD value, int write) {
    if (write == 1) SetFieldOptionValue(ctx, GetControlBoundField(control), value);
    return 0;
}
int AskRuleQuestion(SettingsContext*, ModelOffset, HWND) { return 0; }
int ApplyNodeFollowUps(SettingsContext* ctx, DialogPage*, ModelOffset, WORD action) {
    if (action != 0) RunChangeAction(ctx, action);
    return 0;
}
void RunChangeAction(SettingsContext* ctx, WORD code) {
    if (ctx == nullptr) return;
    if (code == 1 || code == 3 || code == 4) RecomputePaperLayout(ctx, code);
    else if (code == 2) AddUpdateFlags(ctx, kUpdateSaveCommand);
    else DispatchModuleCommand(ctx, code);
}
void ClearPendingFollowUp(SettingsContext*, UINT, WPARAM, LPARAM, int) {}

// --- Tooltips and help: none shown.
void UpdateControlTooltip(SettingsContext*, DialogControlRow*, HWND, int, int) {}
int IsTooltipControl(SettingsContext*, const DialogControlRow*) { return 0; }
void OnTooltipTimer(SettingsContext*, HWND, WPARAM) {}
void ShowControlHelp(HWND, HWND, UINT, WPARAM, LPARAM) {}
void ShowDialogHelp(SettingsContext*, DialogPage*, HWND) {}
void ShowContextHelpTarget(SettingsContext*, HWND) {}
WORD GetComboEntryPictureId(SHORT, DWORD, int) { return 0; }
WORD GetComboEntryTooltipId(SHORT, DWORD) { return 0; }

// --- File-dialog hook: the common dialog goes on by itself.
UINT_PTR FileDialogHookProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

namespace qvexui {

// --- Presets: the core's list, read-only where writing is asked.
void ApplyPresetByIndex(SettingsContext* ctx, int index) {
    if (index >= 0 && index < 16) {
        ::ApplyPresetByIndex(ctx, index);
        return;
    }
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), u"");
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment), u"");
}
void ApplyPresetByKey(SettingsContext* ctx, const WCHAR* key) { ::ApplyPreset(ctx, key); }
int ReadPresetListEntryText(SettingsContext* ctx, HWND list, int row, int which, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    const LRESULT index = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (index < 0 || index > 15) return 0;
    ReadPresetListText(ctx, static_cast<int>(index), which == 1 ? u"Name" : u"Comment", buffer, 1025);
    return buffer[0] != 0 ? 1 : 0;
}
int AssignPresetFileName(SettingsContext*, int) { return 0; }
int MakeNewPresetFileName(SettingsContext*, WCHAR* buffer) {
    if (buffer != nullptr) buffer[0] = 0;
    return 0;
}
int SavePresetByIndex(SettingsContext*, int) { return 0; }
int FindPresetIndexByName(SettingsContext* ctx, const WCHAR* name, int hint) {
    if (ctx == nullptr || name == nullptr) return -1;
    auto same = [&](int index) {
        WCHAR text[1025];
        ReadPresetListText(ctx, index, u"Name", text, 1025);
        return std::u16string_view(text) == std::u16string_view(name);
    };
    const int count = GetPresetCount(ctx);
    if (hint >= 0 && hint < count && same(hint)) return hint;
    for (int i = 0; i < count; ++i)
        if (same(i)) return i;
    return -1;
}
int PostDuplicatePresetName(SettingsContext* ctx, DialogPage* dialog, int) {
    const int count = GetPresetCount(ctx);
    for (int i = 1; i < count; ++i) {
        WCHAR name[1025];
        ReadPresetListText(ctx, i, u"Name", name, 1025);
        if (FindPresetIndexByName(ctx, name, -1) == i) continue;
        if (dialog != nullptr && dialog->window != nullptr) PostMessageW(dialog->window, 0x8004, static_cast<WPARAM>(i), 0);
        return i;
    }
    return -1;
}
int IsPresetWritableByIndex(SettingsContext*, int index) { return index > 0 ? 1 : 0; }

// --- File dialogs: the plain open or save dialog of the row's kind.
int PrepareFileDialog(SettingsContext*, DialogPage*, OPENFILENAMEW*) { return 1; }
int RunCheckedFileDialog(HWND, SettingsContext*, DialogPage* dialog, OPENFILENAMEW* request, WCHAR*) {
    if (request == nullptr) return 0;
    const bool save = dialog != nullptr && (dialog->flags & (0x800 | 0x2000)) != 0;
    return save ? GetSaveFileNameW(request) : GetOpenFileNameW(request);
}
const WCHAR* GetFileDialogFilter(const DialogPage* dialog) {
    const DWORD flags = dialog != nullptr ? dialog->flags : 0;
    if (flags & 0x4000) return u"*.qcm";
    if (flags & 0x400) return u"*.bmp";
    if ((flags & (0x800 | 0x1000)) != 0 || (dialog != nullptr && dialog->dialogId == 1037)) return u"*.qpo";
    return u"*.qst";
}
int MatchFileExtension(const DialogPage* dialog, const WCHAR* lastFour) {
    const WCHAR* filter = GetFileDialogFilter(dialog);
    if (std::u16string_view(filter) == u"*.*") return 1;
    if (lastFour == nullptr) return 0;
    for (int i = 0; i < 4; ++i) {
        if (lastFour[i] == 0 || filter[i + 1] == 0) return 0;
        if (std::towlower(static_cast<wint_t>(lastFour[i])) != std::towlower(static_cast<wint_t>(filter[i + 1]))) return 0;
    }
    return 1;
}

// --- Help topics: none known.
const WCHAR* LookupHelpTopic(WORD) { return nullptr; }

// --- Custom sizes: the stored sizes stay as they are.
int StoreCustomSizeTable(SettingsContext*) { return 1; }

}  // namespace qvexui
