// User lists of a printer: presets and quality lists (settings files named in the
// user INI) and stamps and user paper sizes (numbered sections of the user INI, per
// language), with the paper rows that summarise the user sizes.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// "StampCount" of the language section of the user INI; 0 when missing.
int GetStampCount(SettingsContext* ctx);
// Reads stamp `index`'s section into the watermark settings / writes them into it.
void LoadStamp(SettingsContext* ctx, int index);
void SaveStamp(SettingsContext* ctx, int index);
// Loads the stamp the settings select, when a watermark is on.
void ReloadCurrentStamp(SettingsContext* ctx);

// User paper size `index` (0-9): its section into the size work fields (and the
// slot), the work fields into its section (and the slot), or its section into the
// source-size work fields.
void LoadFreeSize(SettingsContext* ctx, int index);
void SaveFreeSize(SettingsContext* ctx, int index);
void LoadSourceFreeSize(SettingsContext* ctx, int index);
// Paper row `row` from the size work fields / the source-size work fields, and the
// size work fields from paper row `row`.
void StoreFreeSizeFieldsInPaperRow(SettingsContext* ctx, int row);
void StoreSourceSizeFieldsInPaperRow(SettingsContext* ctx, int row);
void CopyPaperRowToFreeSizeFields(SettingsContext* ctx, int row);

// Quality list `index`: its settings file into the context / the context's quality
// settings into its file.
void LoadQualityList(SettingsContext* ctx, int index);
void SaveQualityList(SettingsContext* ctx, int index);
