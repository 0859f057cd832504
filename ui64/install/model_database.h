// The machine's model database: one INI file in the system folder in which every
// installed model of the maker is listed with its libraries and version, so that the
// maker's other programs find them. Setup registers the printer's models there and
// the record conversion of a local printer checks the entries
// (ReloadModelIfDatabaseChanged).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

inline constexpr WCHAR kModelDatabaseName[] = u"vrndb.ini";
// Longest model name, without the terminator.
constexpr int kModelNameLength = 32;

// Registers the models of "Models1", "Models2", ... of the driver INI, else the single
// model of "Models". False without memory or when neither names a model; true
// without writing anything while the model record names no data library.
bool RegisterModelInDatabase(SettingsContext* ctx);
// 1 when at least "Models1" named a model (each then registered), else 0.
int RegisterListedModels(SettingsContext* ctx);
// Compares the database entries with the package without regard to case and
// registers every model again on any difference. As the two above.
bool CheckModelDatabaseEntry(SettingsContext* ctx);
int CheckListedModelsInDatabase(SettingsContext* ctx);
// "LoadDll32" and "Version32" of the single model's section of the package install
// INI; 1, or 0 without a model name.
int ReadPackageModelDll(WCHAR* library, DWORD librarySize, WCHAR* version, DWORD versionSize, SettingsContext* ctx);
// "LoadDll", "ResDll" and "Version" of the single model's section of the database
// `databasePath`; 1, or 0 without a model name.
int ReadModelDatabaseEntry(WCHAR* library, DWORD librarySize, WCHAR* resource, DWORD resourceSize, WCHAR* version,
                           DWORD versionSize, const WCHAR* databasePath, SettingsContext* ctx);
// The text after its leading blanks.
const WCHAR* SkipLeadingBlanks(const WCHAR* text);

// Re-reads the model database entry when the model's modules changed.
int ReloadModelIfDatabaseChanged(SettingsContext* ctx);
