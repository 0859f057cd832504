// Set handlers of user authentication: the user name and password handed to the
// job-control library, and the authentication mode with its network key, whose two
// settings are saved to the printer data and put back when that save fails.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int SetAuthUser(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetAuthKey(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
