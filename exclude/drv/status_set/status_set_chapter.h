// Set handler of the chapter pages: the chapter function on or off, and a chapter
// added, deleted or all of them cleared through the chapter module's data requests,
// whose rows are first loaded again from the stored chapter settings.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int SetChapter(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
