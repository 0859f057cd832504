// Answers the interface library gives about the device for the current settings:
// the tray of a custom paper size, whether a record prints in colour, and the
// offered resolutions as dpi pairs.
#pragma once

#include "platform/devmode.h"
#include "platform/wintypes.h"

struct SettingsContext;

// For a user paper code (256, 448, 384-393): the tray of its row, refreshed from
// the stored custom sizes. Mode 0 answers the tray, mode 1 writes it into
// dmDefaultSource and answers 1, other modes answer 0. Other codes answer 0.
DWORD GetCustomPaperTray(SettingsContext* ctx, DWORD paperCode, int mode);
// 0 for a record whose machine has no colour, or which the administrator's colour
// lock (bit 0 of `lockBits`) holds at monochrome; else 1.
int IsColorDeviceForRecord(BYTE lockBits, const DEVMODEW* record);
// The offered resolutions as (x, y) pairs into `pairs` (two entries per
// resolution; null asks only the count); the count of pairs.
int ListResolutionPairs(SettingsContext* ctx, DWORD* pairs);
