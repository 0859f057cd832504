// The printer's font lists as the interface library stores them: the device
// settings saved with the three lists, the substitution table written in two halves
// per row with the previous table's rows removed first, the default table loaded
// back into the settings, and settings read and written under their catalogue name.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct FontSubstitutionRow;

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
