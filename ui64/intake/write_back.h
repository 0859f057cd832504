// The write-back road of the printer-interface library: applying a sheet, turning
// the context's settings back into the caller's record and storing what must
// survive in printer data and the per-user INI file, with the printer's font lists
// and the library's own pieces of the settings store.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct FontSubstitutionRow;

// The apply step of a sheet page; the result of StoreSheetSettings. Leaves the
// context's sheet-applied flag at 1 and a new snapshot of what was stored.
int ApplySheetChanges(SettingsContext* ctx);
// Stores the sheet's settings: the device settings and font lists for device
// sheets, the caller's output record and the per-user INI for document sheets. 1.
int StoreSheetSettings(SettingsContext* ctx);
// SyncAndWriteBack with mode 3, at the end of the document sheets. 1.
int WriteBackDocumentSettings(SettingsContext* ctx);
// Rewrites the public part from the settings (sync `mode`), then
// WriteOutputAndUserIni. 1.
int SyncAndWriteBack(SettingsContext* ctx, int mode);
// WriteDocumentSettingsToOutput, then the per-user INI settings. 1.
int WriteOutputAndUserIni(SettingsContext* ctx);
// With DM_OUT_DEFAULT or DM_OUT_BUFFER: the record into the caller's output with
// the quick capabilities and the collate fields the model allows. 1.
int WriteDocumentSettingsToOutput(SettingsContext* ctx);
// Device sheets with authentication compiled in: a filled network key is sent to
// the job-control store; an empty one is emptied there, in the settings, in the text
// buffer and in control 2988 of the advanced page; the secure mode goes off with the
// authentication mode.
void StoreNetworkKeyOfDeviceSheets(SettingsContext* ctx);
// SyncAndSaveDeviceSettings with mode 3, at the end of the device sheets. 1.
int SaveDeviceSettings(SettingsContext* ctx);
// Rewrites the public part (sync `mode`) and stores the device settings and font
// lists. 1.
int SyncAndSaveDeviceSettings(SettingsContext* ctx, int mode);

// The device settings of area 2 with the font lists written when changed (or, for
// the printer setup, the model's default lists); 1 when both were saved.
int SaveDeviceSettingsAndFonts(HANDLE printer, SettingsContext* ctx);
int SaveDeviceSettingsWithDefaultFonts(HANDLE printer, SettingsContext* ctx);
// The device-font, option-font and substitution lists, each written when it changed
// since the snapshot / taken from the model description. 1.
int SaveFontListsIfChanged(HANDLE printer, SettingsContext* ctx);
int SaveDefaultFontLists(HANDLE printer, SettingsContext* ctx);
// Writes the model's substitution table as the printer's default table when the
// printer has none yet: the save's result; 1 when it has one.
int EnsureDefaultFontTable(HANDLE printer, SettingsContext* ctx);
// Writes `count` 128-byte rows as the current table (or with flag 0x100 the default
// table): the previous current table's rows are removed first, then the rows and
// the count. 1, or 0 when a write or the allocation failed; a failed allocation
// leaves the stored table as it was.
int WriteFontSubstitutionTable(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags);
// Deletes the rows the last written current table counted. 1.
int DeleteStaleFontTableValues(HANDLE printer);
// Replaces the context's substitution table by the printer's default table. 1, or 0
// (both settings 0) when the default table counts rows that cannot be read.
int LoadDefaultFontTable(HANDLE printer, SettingsContext* ctx);
// Reads / writes the setting as printer data under its catalogue name instead of
// its value name: the core's result, 0 without a descriptor or catalogue name.
int ReadItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field);
int WriteItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field);
