// Opening and closing a handle of the driver interface: the offered version read
// from the printer's driver INI, the context and per-handle state that Enable builds
// (undone entirely on any failure), the interface's own quality-list entry and stamp
// slot, and the version in force that Init fixes for every handle.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The driver INI path of `printer` into `path` (MAX_PATH characters): the model's
// driver INI name in the driver folder, or the bare name when the driver folder
// cannot be read; empty when it does not fit.
void GetApiDriverIniPath(HANDLE printer, WCHAR* path);
// The "QVEXAPIVer" of the named printer's driver INI; -1 without a path or the key.
int ReadApiVersionFromIni(const char* printerName);
// Stores and answers the offered version of the named printer (and puts it in force
// when it is 3 or less); 0 for a null or empty name.
int CheckApiVersion(const char* printerName);

// Opens a handle on the named printer; 0 on any failure, with everything undone.
ApiHandle EnableApiHandle(const char* printerName);
// Frees the context's interface state and releases the context.
void DisableApiHandle(SettingsContext* ctx);
// Puts the lower of the offered and the requested version in force; 0 without a
// context, else 1.
int InitApiVersion(SettingsContext* ctx, LONG requested);
