// Bidirectional-channel switches: the device configuration kept for a printer and
// the server configuration services.
#pragma once

struct SettingsContext;

// Reloads all stored settings and applies a device-configuration result that waits
// in the device-configuration INI file. Answers 1.
int ApplyStoredBidiSettings(SettingsContext* ctx);
