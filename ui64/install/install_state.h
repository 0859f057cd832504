// What the install steps remember on one context while they run: the install
// options being taken over, the batch install's user-code flags and the
// authentication values it set, and the path of the batch INI.
#pragma once

#include "platform/wintypes.h"
#include "ui64/base/ui_state.h"

struct SettingsContext;

// The context's install record (inside the interface library's own record); null
// without a context of its own or memory.
InstallWorkState* GetInstallWorkState(SettingsContext* ctx);
