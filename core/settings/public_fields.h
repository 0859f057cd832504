// Public settings fields: the platform's part of the settings record as callers
// hand it in and as the driver reports it.
#pragma once

#include "platform/wintypes.h"

struct DEVMODEW;

// The spec version a settings record stands for, judged by its public size: 188
// bytes 0x320, 212 bytes 0x400, 220 bytes 0x401, any other size the record's own
// dmSpecVersion; 0 for no record.
WORD GetDevmodeSpecVersion(const DEVMODEW* devmode);

struct SettingsContext;

// Rewrites the public fields of `record` from the context's settings (`type` as the
// derived settings take it).
void SyncDevmodeFromSettings(DEVMODEW* record, SettingsContext* ctx, int type);
