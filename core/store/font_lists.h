// Font lists in printer data: the printer's device fonts, the fonts of its installed
// cartridges and the TrueType-to-printer font substitution table belong to the
// printer, not to a document. A context loads them into blocks named by handles in
// six extension-area settings, seeds them from the model description the first time
// a printer has none, stores them back, and frees them when it goes away.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// One row of the device-font and option-font lists.
#pragma pack(push, 1)
struct FontListEntry {
    DWORD fontId;
    WCHAR name[32];  // terminated, at most 31 characters
};
#pragma pack(pop)
static_assert(sizeof(FontListEntry) == 68);
static_assert(offsetof(FontListEntry, name) == 4);

// One row of the font-substitution table: a TrueType face and the printer font used
// in its place, each stored as its own 64-byte printer-data value.
#pragma pack(push, 1)
struct FontSubstitutionRow {
    WCHAR trueTypeFace[32];
    WCHAR deviceFont[32];
};
#pragma pack(pop)
static_assert(sizeof(FontSubstitutionRow) == 128);
static_assert(offsetof(FontSubstitutionRow, deviceFont) == 64);

// Save flags.
enum : DWORD {
    kFontListFromModel = 1,      // take the list from the model description
    kFontListIfChanged = 2,      // write only when the list differs from the snapshot
    kFontTableDefaults = 0x100,  // the default substitution table's value names
};

// Loads the three lists in order; non-zero when all three were loaded.
int LoadFontLists(HANDLE printer, SettingsContext* ctx);
// Load one list into its count and handle settings; 1 when a list was loaded, 0 when
// the list stays unloaded (count and handle 0).
int LoadDeviceFontList(HANDLE printer, SettingsContext* ctx);
int LoadOptionFontList(HANDLE printer, SettingsContext* ctx);
int LoadFontSubstitutionTable(HANDLE printer, SettingsContext* ctx);

// Stores the device-font (option-font) list: count, then rows. 1, or 0 when there is
// no list to write or a write failed.
int SaveDeviceFontList(HANDLE printer, SettingsContext* ctx, DWORD flags);
int SaveOptionFontList(HANDLE printer, SettingsContext* ctx, DWORD flags);
// Stores the substitution table (or, with 0x100, the default table). 1, or 0 when a
// write failed; 1 without writing when the model is asked and has no table.
int SaveFontSubstitutionTable(HANDLE printer, SettingsContext* ctx, DWORD flags);

// Writes `count` rows as their numbered halves and then the count value. 1, or 0 when
// any write failed or no rows were given.
int WriteFontTableRows(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags);
// Reads `count` rows from their numbered halves into `rows`. 0, the error code of a
// failing read (that row left empty, the rest still read), or ERROR_NOT_ENOUGH_MEMORY
// when no buffer is given.
DWORD ReadFontTableRows(HANDLE printer, FontSubstitutionRow* rows, DWORD count, DWORD flags);

// Frees the three lists the settings name and sets their handles to 0; the counts
// stay. Nothing for a context without settings. Answers 1.
int FreeFontListFields(SettingsContext* ctx);

// The model description's three font lists, each a new block of the global heap
// (freed with GlobalFree) with its row count, or null when the model has none.
struct ModelFontSources {
    BYTE* (*deviceFonts)(SettingsContext* ctx, DWORD* count);
    BYTE* (*fontCartridges)(SettingsContext* ctx, DWORD* count);
    BYTE* (*substitutionDefaults)(SettingsContext* ctx, DWORD* count);
};
// Test hook: the model font lists come from `sources` from now on; null restores the
// model description's.
void QvexUseModelFontSources(const ModelFontSources* sources);
