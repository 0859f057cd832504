// The driver interface's bridge to the job-control library: the items a settings
// record export reads from it and the item a status set hands to it.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Reads the items of `mask` from the job-control library into the settings.
void ImportApiJobControlItems(SettingsContext* ctx, DWORD mask);
// Hands the item of `itemBit` from the settings to the job-control library.
void ExportApiJobControlItem(SettingsContext* ctx, DWORD itemBit);
