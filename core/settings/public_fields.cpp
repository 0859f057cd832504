// Public settings fields of the settings record.

#include "core/settings/public_fields.h"

#include "core/settings/devmode.h"

WORD GetDevmodeSpecVersion(const DEVMODEW* devmode) {
    if (devmode == nullptr) return 0;
    switch (devmode->dmSize) {
        case 188: return 0x320;
        case 212: return 0x400;
        case 220: return 0x401;
        default: return devmode->dmSpecVersion;
    }
}

// Until the public fields can be derived, the record keeps the fields it has.
void SyncDevmodeFromSettings(DEVMODEW* /*record*/, SettingsContext* /*ctx*/, int /*type*/) {}
