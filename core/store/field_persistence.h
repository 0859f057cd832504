// Field persistence: every persistent setting of the catalogue loaded from and stored
// to the printer's data or the per-printer user INI file, as its descriptor says; the
// packed lock groups and the action word, each kept as one value with a migration
// from the older per-field values; the help file name in printer data.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct IniTextBuffer;

// Areas a walk takes; kAllAreas only for loads.
constexpr int kAllAreas = -1;

// Load walk modes.
enum : DWORD {
    kLoadPlain = 0,
    kLoadChapterMode = 2,
    kLoadFromServer = 0x10,  // printer-data values come from the print server
};

// Save walk flags: the force bit and the filters below it.
enum : DWORD {
    kSaveAllFields = 0,
    kSaveStorableExtended = 1,
    kSaveChapterMode = 2,
    kSaveCustomFunctions = 4,
    kSaveEvenUnchanged = 0x80000000,
};

// Bytes a printer-data value of a field is read through without an allocation.
constexpr DWORD kFieldReadBufferSize = 1044;

// Loads the persistent settings of a group: 1 areas 3 and 1; 2 area 2 and the font
// lists; -1 all areas and the font lists; any other group nothing. Answers 1.
int LoadStoredSettings(HANDLE printer, int group, SettingsContext* ctx);

// LoadStoredFieldsEx without a server connection.
int LoadStoredFields(HANDLE printer, SettingsContext* ctx, int area, DWORD mode);
// The load walk over area `area` (-1 all, 1, 2, 3) under the settings mutex: every
// stored field from its store, the work fields filled from the build switches and
// the administrator's functions, the lock groups and the action word (migrated from
// their older values when missing). `server` is the print-server connection used in
// mode 0x10. In chapter mode the modules are asked about each field of the area,
// and the fields they keep are read under their own names from then on. Answers 1
// whatever single values do.
int LoadStoredFieldsEx(HANDLE printer, SettingsContext* ctx, int area, DWORD mode, void* server);
// Loads the lock bits stored together as one printer-data value, the group whose
// first setting is `firstId` (10418 or 10426), falling back to the single values.
// 1, or 0 for an id that starts no group.
int LoadPackedLockGroup(HANDLE printer, SettingsContext* ctx, WORD firstId);
// The save walk over area 1, 2 or 3 under the settings mutex. The low bits of
// `flags` filter the fields (0 all, 1 storable extended, 2 chapter mode, 4 custom
// functions); area-2 values equal to the snapshot are left alone unless bit 31 is
// set. 1 when every value was stored; 0 when a value or the INI file's rewrite could
// not be written (a full or read-only disk), with the system error code of the first
// failure left as the context's last file status.
int SaveStoredFields(HANDLE printer, SettingsContext* ctx, int area, DWORD flags);
// Saves areas 3 and 1 with flags 0. 1, or 0 when either save failed (the last file
// status says why).
int SaveUserIniFields(HANDLE printer, SettingsContext* ctx);

// Stores one field in its store: printer data for storage kind 1 in area 0 or 2, the
// INI file `iniPath` (null: the user INI file) for storage kind 2. The store's
// result; 1 when the field is not stored.
int SaveField(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath);
// Writes the field as printer data under its value name (REG_DWORD for qdmLogging,
// REG_BINARY otherwise). 1, or 0 when the write fails (the spooler's error left as the
// last error); 1 without a value name.
int SaveFieldToPrinterData(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field);
// Writes the field as INI key (its value name) in its section (none: the printer's
// section) of `iniPath`, or appends "key=value" to `sink` at *sinkLength when a sink
// is given. Non-zero on success; 1 without writing for a path that is not a drive
// path or a field without a value name.
int SaveFieldToIni(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath,
                   IniTextBuffer* sink, DWORD* sinkLength);
// Reads the field from printer data (from the print server in mode 0x10). 1 when a
// value was read and copied, 0 otherwise; 1 without reading without a value name.
int LoadFieldFromPrinterData(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, DWORD mode,
                             void* server);
// Reads the field from its INI key, or from the in-memory section text `source` at
// *cursor when given. Non-zero when a value was taken into the field; 1 without
// reading for a path that is not a drive path or a field without a value name; 0
// when the key is missing or empty (the field keeps its value).
int LoadFieldFromIni(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath, const char* source,
                     DWORD* cursor);

// The INI write bar: a terminal-services user without administrator rights writes no
// INI key while bit 0 of the system flags word is set (never in this configuration).
BOOL IsIniWriteBarred(const SettingsContext* ctx);

// Whether a setting is one of the extended settings that settings files and the
// filtered save keep: ids 10001-10442 except 10001-10011, 10354 and 10355.
BOOL IsStorableExtendedItem(const FieldDescriptor* field);

// Reads printer data "HelpFileName" into `buffer` (`size` bytes). 1 when read; 0 when
// not, or when the buffer or size is missing.
int ReadHelpFileName(WCHAR* buffer, DWORD size, SettingsContext* ctx);
