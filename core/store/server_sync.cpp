// The print-server configuration service: the installation test, the connection
// state, the fetch of one printer-data value through a service record, and the row
// that hands the fetched device-configuration file to the bidirectional switches.

#include "core/store/server_sync.h"

#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/bidi_switches.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/spooler.h"

const ServerSyncRow kServerSyncRow = {
    kDeviceConfigIniName,
    {u"%%SystemDrive%%\\_qvex\\%ws", u"%%SystemRoot%%\\%ws", u"%%SystemRoot%%\\%ws"},
    RefreshBidiSettingsFromServer,
};

namespace {

// The registry value and library of the service this build uses; null when none.
struct ServerService {
    LPCWSTR flagValue;
    LPCWSTR libraryName;
};

ServerService ChooseServerService() {
    if (IsBuildSwitchOn(kSwitchHxService)) return {kHxBidiFlagValue, u"VIZEDOVI.dll"};
    if (IsBuildSwitchOn(kSwitchTrelcomService)) return {kTrelcomFlagValue, u"VURARIVAD.dll"};
    return {nullptr, nullptr};
}

}  // namespace

WCHAR* BuildServerServicePath(WCHAR* destination, int capacity, SettingsContext* /*ctx*/) {
    if (destination == nullptr || capacity <= 0) return destination;
    const ServerService service = ChooseServerService();
    return MakeSystemFolderPath(destination, capacity, service.libraryName != nullptr ? service.libraryName : u"");
}

int IsServerServiceInstalled(SettingsContext* ctx) {
    const ServerService service = ChooseServerService();
    if (service.flagValue == nullptr) return 0;
    DWORD flag = 0;
    if (!ReadMachineRegistryValue(kRelayDriverRegistryKey, service.flagValue, &flag, sizeof(flag)) || flag != 1)
        return 0;
    WCHAR path[MAX_PATH] = {};
    BuildServerServicePath(path, MAX_PATH, ctx);
    return FileExists(path) ? 1 : 0;
}

int ReadTrelcomConnection(HANDLE printer, DWORD* destination) {
    return ReadPrinterDataValue(printer, destination, sizeof(DWORD), kTrelcomConnectionValue);
}

int GetServerServiceConnectionState(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    if (!IsTerminalServicesPrinter(ctx->printer) || !IsServerServiceInstalled(ctx)) return 0;
    DWORD connected = 0;
    return ReadTrelcomConnection(ctx->printer, &connected) && connected == 1 ? 1 : 2;
}

int FetchServerPrinterData(HANDLE printer, LPCWSTR valueName, DWORD* typeOut, BYTE* destination,
                           DWORD expectedSize, DWORD* sizeOut, DWORD type, ServerConfigLink* link) {
    if (link == nullptr || valueName == nullptr || destination == nullptr || link->getPrinterDataSize == nullptr ||
        link->getPrinterData == nullptr)
        return 0;
    char* key = link->ansiPaths[0];
    char* value = link->ansiPaths[1];
    std::memset(key, 0, sizeof(link->ansiPaths[0]));
    std::memcpy(key, kServerPrinterDataKey, sizeof(kServerPrinterDataKey));
    WideToAnsi(value, valueName, sizeof(link->ansiPaths[1]));
    value[sizeof(link->ansiPaths[1]) - 1] = 0;
    DWORD size = 0;
    if (link->getPrinterDataSize(link->connection, link->serverType, link->serverPrinterNameAnsi, key, value, &size) != 0)
        return 0;
    // A value of another size than the caller's leaves the local data alone; asking
    // for it first would only make the server's size decide an allocation.
    if (size != expectedSize || size == 0) return 0;
    auto* buffer = static_cast<BYTE*>(AllocZeroedBuffer(size));
    if (buffer == nullptr) return 0;
    int result = 0;
    if (link->getPrinterData(link->connection, link->serverType, link->serverPrinterNameAnsi, key, value, size,
                             buffer) == 0) {
        SetPrinterDataW(printer, valueName, type, buffer, size);
        if (typeOut != nullptr) *typeOut = type;
        if (sizeOut != nullptr) *sizeOut = size;
        std::memcpy(destination, buffer, size);
        result = 1;
    }
    GlobalFree(buffer);
    return result;
}
