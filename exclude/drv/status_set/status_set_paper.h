// Set handlers of the paper and resolution statuses: the document paper with its
// custom size (written back ordered into the caller's record and into the public
// record in tenths of a millimetre), the output paper, the resolution in whichever
// form the model offers it, and the paper rotation by record version.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Paper and resolution.
int SetPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetOutputPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetResolution(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPaperRotation(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
