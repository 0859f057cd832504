// Device queries on the dialog side. The query itself is the core's; the dialog side
// adds its progress window, hands a query at the opening of the document sheets to
// the feature module that runs it (event 17), asks only the firmware versions for
// the version button, and copies the device's default trays into the tray settings
// once per device configuration. A failed query records no error status here: the
// core keeps one only for contexts of the interface for other programs.

#include "ui64/intake/device_query.h"

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/bidi_query.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "ui64/base/lock_data.h"
#include "ui64/messages/message_boxes.h"

namespace {

// Bytes of the ANSI printer name handed to the address export.
constexpr DWORD kAnsiNameBytes = 260;

// Event 65's record: the answer, then two words no module fills.
struct DeviceQueryWantedEvent {
    ULONGLONG answer;
    ULONGLONG reserved[2];
};
static_assert(sizeof(DeviceQueryWantedEvent) == 24);

HWND OpenProgress(SettingsContext* ctx, HWND owner) {
    return CreateProgressWindow(ctx, owner, kMessageDeviceQueryRunning);
}

void CloseProgress(HWND owner, HWND window) { DestroyProgressWindow(owner, window); }

// "BidiExFlag" lives in the printer's section of the device-configuration INI when
// the section holds it and the printer is not in server-client mode, else in
// printer data.
bool KeepsBidiExFlagInIni(SettingsContext* ctx) {
    return GetServerClientMode(ctx) != 1 && HasBidiExFlagInIni(ctx) != 0;
}

// A zeroed value as large as text setting `id`, or null without memory.
void* AllocEmptyValue(SettingsContext* ctx, WORD id) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    return AllocZeroedBuffer((field != nullptr ? GetPackedSize(field->packed) : 0) + sizeof(WCHAR));
}

}  // namespace

const DeviceQueryProgressHooks kLinkedDeviceQueryProgress = {&OpenProgress, &CloseProgress};

int ShowDeviceQueryFailedMessage(SettingsContext* ctx, HWND window) {
    return ShowWarningBox(ctx, window, kMessageDeviceQueryFailed);
}

int BroadcastDeviceConfigEvent(SettingsContext* ctx, HWND window) {
    if (ctx == nullptr) return 0;
    DeviceConfigWantedEvent event{window, 0};
    DispatchContextEvent(ctx, kEventDeviceConfigWanted, &event);
    return static_cast<int>(static_cast<DWORD>(event.answer));
}

DWORD AskModulesForDeviceQuery(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    DeviceQueryWantedEvent event{};
    DispatchContextEvent(ctx, kEventServerConfigQuery, &event);
    return static_cast<DWORD>(event.answer);
}

int GetPrinterNetworkAddress(SettingsContext* ctx, char* buffer, DWORD size) {
    if (ctx == nullptr || buffer == nullptr || size == 0) return 0;
    const WCHAR* path = BuildDriverFilePath(ctx, kBidiLibraryName);
    HMODULE library = path != nullptr ? LoadLibraryW(path) : nullptr;
    if (library == nullptr) return 0;
    auto address = reinterpret_cast<PrinterAddressFn>(GetProcAddress(library, kPrinterAddressExport));
    auto* name = address != nullptr ? static_cast<char*>(AllocZeroedBuffer(kAnsiNameBytes)) : nullptr;
    if (name == nullptr) {
        FreeLibrary(library);
        return 0;
    }
    WideToAnsi(name, GetPrinterSectionName(ctx), static_cast<int>(kAnsiNameBytes));
    name[kAnsiNameBytes - 1] = 0;
    // The library writes the address as text; whatever it does, the caller gets a
    // terminated text inside its buffer.
    for (DWORD i = 0; i < size; ++i) buffer[i] = 0;
    address(name, 0, size, buffer, 0);
    buffer[size - 1] = 0;
    GlobalFree(name);
    FreeLibrary(library);
    return 1;
}

int UpdateDeviceConfigWithProgress(SettingsContext* ctx, HWND owner) {
    return QueryDeviceConfiguration(ctx, owner, kBidiWithProgress);
}

int UpdateDeviceConfigSilently(SettingsContext* ctx) { return QueryDeviceConfiguration(ctx, nullptr, kBidiPlain); }

int QueryDeviceVersions(SettingsContext* ctx, HWND owner) {
    if (ctx == nullptr) return 0;
    void* systemVersion = AllocEmptyValue(ctx, kId_qdmSystemVersion);
    void* emulationVersion = AllocEmptyValue(ctx, kId_qdmEmulationVersion);
    int answer = 0;
    if (systemVersion != nullptr && emulationVersion != nullptr) {
        if (!IsBidiSupportEnabled(ctx)) {
            answer = 1;
        } else {
            if (IsBidiEnabled(ctx) && CanOpenBidiPrinter(ctx, kBidiVersionsOnly)) {
                HWND window = OpenProgress(ctx, owner);
                answer = RunBidiQuery(ctx, kBidiVersionsOnly);
                CloseProgress(owner, window);
            }
            // Versions the printer did not confirm are not shown as its own.
            if (answer == 0) {
                SetFieldValue(ctx, kId_qdmSystemVersion, reinterpret_cast<ULONGLONG>(systemVersion));
                SetFieldValue(ctx, kId_qdmEmulationVersion, reinterpret_cast<ULONGLONG>(emulationVersion));
            }
        }
    }
    GlobalFree(systemVersion);
    GlobalFree(emulationVersion);
    return answer;
}

int RefreshDeviceConfigAtOpen(SettingsContext* ctx, HWND owner) {
    if (ctx == nullptr || !IsBidiSupportEnabled(ctx)) return 1;
    // A configuration kept in the device-configuration INI file decides first.
    if (GetServerClientMode(ctx) != 1 && HasBidiFlagEntry(ctx)) {
        if (!IsBidiConfigured(ctx)) return BroadcastDeviceConfigEvent(ctx, owner);
        SetBiDirect(ctx, 1);
        return 1;
    }
    if (!IsBidiFlagSetInPrinterData(ctx->printer, ctx) || AskModulesForDeviceQuery(ctx) != 0)
        return BroadcastDeviceConfigEvent(ctx, owner);
    SetBiDirect(ctx, 1);
    BYTE func = 0;
    if (ReadBidiFuncPrinterData(ctx->printer, &func)) SetBidiFunc(ctx, func);
    return 1;
}

int AreDeviceTraysApplied(SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    // Trays that could not be marked as applied would be applied at every opening.
    if (!CanWriteBidiPrinterData(ctx)) return 1;
    if (KeepsBidiExFlagInIni(ctx)) return IsBidiExFlagSetInIni(ctx) ? 1 : 0;
    return IsBidiExFlagSetInPrinterData(ctx->printer) ? 1 : 0;
}

void dialog_side::ApplyDeviceDefaultTrays(SettingsContext* ctx) {
    if (ctx == nullptr || AreDeviceTraysApplied(ctx) || HasBatchInstallSettingsFile(ctx) != 0) return;
    ::ApplyDeviceDefaultTrays(ctx);
    const FieldDescriptor* chapterTray = FindFieldDescriptor(ctx, kId_wdmChapterTray);
    LPCWSTR ini = GetUserIniPath(ctx);
    if (chapterTray == nullptr || chapterTray->valueName == nullptr || !IsDrivePath(ini)) return;
    WCHAR text[12] = {};
    wtext::FormatDecimal(text, 12, GetFieldValue(ctx, kId_wdmChapterTray));
    WriteIniString(GetPrinterSectionName(ctx), chapterTray->valueName, text, ini);
}

int MarkDeviceTraysApplied(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    if (KeepsBidiExFlagInIni(ctx)) return WriteBidiExFlag(ctx, 1);
    return WriteBidiExFlagPrinterData(ctx->printer, 1);
}
