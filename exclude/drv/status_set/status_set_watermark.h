// Set handlers of the watermarks: the one being edited, which is checked against the
// model's lists and saved into the interface's stamp slot while the current settings
// stay as they were, and the one chosen for printing.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Watermarks and the copy-protection pattern.
int SetWatermarkDef(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetWatermarkChoice(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// Copies stored stamp `number` (1-based, listed by capability 32, never 256) into
// the interface's stamp slot 256, the current settings left as they were; false for
// a number that is not a stored stamp (last error 100 when the list had no memory),
// and false when the slot could not be written (the last file status says why).
bool CopyStampToSlot(SettingsContext* ctx, DWORD number);
