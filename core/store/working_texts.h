// Texts the store keeps per context between calls: the driver-directory buffer that
// the driver-file builders append to, the driver INI path and the model database
// name. Callers hold the answered pointer until their next call of the same kind.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

constexpr int kDriverIniPathLength = 261;
constexpr int kModelDatabaseNameLength = 33;

// The driver-directory buffer (MAX_PATH characters) of the context.
WCHAR* DriverDirectoryBuffer(SettingsContext* ctx);
// The driver INI path buffer (261 characters) of the context.
WCHAR* DriverIniPathBuffer(SettingsContext* ctx);
// The model database name buffer (33 characters) of the context.
WCHAR* ModelDatabaseNameBuffer(SettingsContext* ctx);
