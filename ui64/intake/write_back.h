// The write-back road of the printer-interface library: applying a sheet, turning
// the context's settings back into the caller's record and storing what must
// survive in printer data and the per-user INI file. The printer's font lists are
// stored by font_table_store.h.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct FontSubstitutionRow;

// The apply step of a sheet page; the result of StoreSheetSettings. Leaves the
// context's sheet-applied flag at 1 and a new snapshot of what was stored.
int ApplySheetChanges(SettingsContext* ctx);
// Stores the sheet's settings: the device settings and font lists for device
// sheets, the caller's output record and the per-user INI for document sheets. 1,
// or 0 when the settings could not be written (the last file status says why).
int StoreSheetSettings(SettingsContext* ctx);
// SyncAndWriteBack with mode 3, at the end of the document sheets.
int WriteBackDocumentSettings(SettingsContext* ctx);
// Rewrites the public part from the settings (sync `mode`), then
// WriteOutputAndUserIni; its answer.
int SyncAndWriteBack(SettingsContext* ctx, int mode);
// WriteDocumentSettingsToOutput, then the per-user INI settings. 1, or 0 when the
// INI settings could not be written.
int WriteOutputAndUserIni(SettingsContext* ctx);
// With DM_OUT_DEFAULT or DM_OUT_BUFFER: the record into the caller's output with
// the quick capabilities and the collate fields the model allows. 1.
int WriteDocumentSettingsToOutput(SettingsContext* ctx);
// Device sheets with authentication compiled in: a filled network key is sent to
// the job-control store; an empty one is emptied there, in the settings, in the text
// buffer and in control 2988 of the advanced page; the secure mode goes off with the
// authentication mode.
void StoreNetworkKeyOfDeviceSheets(SettingsContext* ctx);
// SyncAndSaveDeviceSettings with mode 3, at the end of the device sheets.
int SaveDeviceSettings(SettingsContext* ctx);
// Rewrites the public part (sync `mode`) and stores the device settings and font
// lists. 1, or 0 when the device settings could not be written.
int SyncAndSaveDeviceSettings(SettingsContext* ctx, int mode);
