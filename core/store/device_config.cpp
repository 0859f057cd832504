// Device configuration over the bidirectional channel.

#include "core/store/device_config.h"

#include "core/settings/settings_context.h"
#include "platform/spooler.h"

int CanWriteBidiPrinterData(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    BYTE value[4] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(ctx->printer, kBidiFlagValue, &type, value, sizeof(value), &needed) != ERROR_SUCCESS ||
        needed != sizeof(value))
        return 0;
    return SetPrinterDataW(ctx->printer, kBidiFlagValue, REG_BINARY, value, sizeof(value)) == ERROR_SUCCESS ? 1 : 0;
}

// The channel is not queried yet: no configuration is taken.
int QueryDeviceConfiguration(SettingsContext* /*ctx*/, void* /*progress*/, DWORD /*flags*/) {
    return 0;
}
