// The frame of the versioned driver interface: handles and the contexts they name,
// the version in force, the enable bitmaps of capability and status ids, the last
// error, and the printer each call reopens.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// What an outside program holds for an open printer: a number from the handle
// table, never an address.
using ApiHandle = DWORD;

// The settings context an open handle names; null for 0, a closed or unknown handle.
SettingsContext* FindApiHandleContext(ApiHandle handle);
// Stores the last error of the context's interface state; 1, or 0 when there is no
// context or state or the version in force is below 9.
int SetApiLastError(SettingsContext* ctx, int code);
// The version in force and the version the driver INI offers.
int GetCurrentApiVersion();
int GetOfferedApiVersion();
// The highest status (capability) id of a range under the version in force.
int GetStatusIdLimit(int range);
int GetCapsIdLimit(int range);
// True when the id of the kind (0 capability, 1 status) is enabled.
bool IsApiIdEnabled(int kind, DWORD id);
// Reopens the context's printer for one call; CloseApiPrinter closes it.
bool OpenApiPrinter(SettingsContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
void CloseApiPrinter(HANDLE printer);
