// Switches and small values of the interface library's dialogs.

#include "ui64/base/ui_switches.h"

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/settings/value_types.h"
#include "platform/winuser.h"
#include "ui64/base/ui_state.h"

namespace {

// Entry 0 belongs to switch number 1, the one switch that is on.
constexpr DWORD kRefreshSwitches[8] = {1, 0, 0, 0, 0, 0, 0, 0};
// Class names are read into this many characters.
constexpr int kClassNameLength = 48;

// Whether the text setting `id` holds anything: its first character, one byte or
// two by the setting's type.
bool IsTextFilled(const SettingsContext* ctx, WORD id) {
    FieldDescriptor* field = nullptr;
    // For a text setting the returned value is used as the address of its characters, and the call
    // also supplies the descriptor that tells their type and size.
    const auto* text = reinterpret_cast<const BYTE*>(GetFieldValue(ctx, id, &field));
    if (text == nullptr || field == nullptr) return false;
    const bool wide = GetPackedType(field->packed) == kTypeWideText;
    // A wide character can have a zero low byte, such as U+0100, so the second byte is tested too,
    // but only when the setting is large enough to hold it.
    return text[0] != 0 || (wide && GetPackedSize(field->packed) >= 2 && text[1] != 0);
}

// Gives one descendant window its class's own window procedure back.
BOOL RestoreOneWindow(HWND child, LPARAM /*unused*/) {
    WCHAR name[kClassNameLength] = {};
    // TRUE keeps the enumeration going, so a window that cannot be looked up is skipped and the
    // rest are still handled.
    if (GetClassNameW(child, name, kClassNameLength) == 0) return TRUE;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // With no module given, the lookup is meant for the system's own classes; windows whose class
    // is not found keep their current procedure.
    if (!GetClassInfoExW(nullptr, name, &windowClass) || windowClass.lpfnWndProc == nullptr) return TRUE;
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowClass.lpfnWndProc));
    return TRUE;
}

}  // namespace

int IsMetricCustomPaper(const SettingsContext* ctx) {
    return IsMetricDisplayUnit(ctx) && GetSnapshotFieldValue(ctx, kId_dmPaperSize) == kVal_PAPER256 ? 1 : 0;
}

void RestoreClassWindowProcs(SettingsContext* /*ctx*/, HWND window) {
    // Does nothing unless a top-level window of one of these two classes exists. The enumeration
    // then reaches nested children as well, but not the given window itself.
    if (FindWindowW(u"CorelDRAW 8.0", nullptr) == nullptr && FindWindowW(u"CorelDRAW 9.0", nullptr) == nullptr) return;
    EnumChildWindows(window, &RestoreOneWindow, 0);
}

int UseGenericChapterTrayNote() { return 0; }

int IsRefreshSwitchOn(int index) {
    // Numbers start at 1: 1 reads entry 0 and gives 1, while 0 and 9 fall outside the table and
    // give 0.
    if (index < 1 || index > 8) return 0;
    return static_cast<int>(kRefreshSwitches[index - 1]);
}

void ResetSelectedFileCount(SettingsContext* ctx) { SetSelectedFileCount(ctx, 0); }

DWORD GetSelectedFileCount(SettingsContext* ctx) {
    const InterfaceUiState* state = GetInterfaceUiState(ctx);
    return state != nullptr ? state->selectedFileCount : 0;
}

void SetSelectedFileCount(SettingsContext* ctx, DWORD count) {
    // Without a record the count is dropped silently, and GetSelectedFileCount goes on answering
    // 0.
    if (InterfaceUiState* state = GetInterfaceUiState(ctx)) state->selectedFileCount = count;
}

// Returns the requested bits whose setting is filled: with mask 7, a user name, no password and
// secure mode 0, the result is 1. Authentication mode 0 gives 0 whatever the texts hold.
DWORD GetFilledAuthFields(const SettingsContext* ctx, DWORD mask) {
    if (GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) == 0) return 0;
    DWORD filled = 0;
    if ((mask & 1) != 0 && IsTextFilled(ctx, kId_wdmAuthenticationUserName)) filled |= 1;
    if ((mask & 2) != 0 && IsTextFilled(ctx, kId_wdmAuthenticationPassword)) filled |= 2;
    // The network key counts only while secure mode is on, so a key left over from earlier is not
    // reported.
    if ((mask & 4) != 0 && GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode) != 0 &&
        IsTextFilled(ctx, kId_wdmAuthenticationNetworkKey))
        filled |= 4;
    return filled;
}

DWORD GetLockInfoValue(const SettingsContext* ctx) {
    return static_cast<DWORD>(GetSnapshotFieldValue(ctx, kId_qdmLockInfoLockInfo));
}
