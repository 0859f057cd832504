// The model database "vrndb.ini" of the system folder. The driver INI names the
// printer's models in its driver section ("Models1", "Models2", ..., else the single
// "Models"), each model's section there its data library ("ResDll"), and the
// package install INI its library and version ("LoadDll32", "Version32"). A key of
// the database is written only with a text: an empty package value keeps the entry.

#include "ui64/install/model_database.h"

#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "ui64/base/interface_paths.h"

namespace {

// One model's texts: from the package and driver INI, or from the database.
struct ModelEntry {
    WCHAR library[MAX_PATH];
    WCHAR resource[MAX_PATH];
    WCHAR version[MAX_PATH];
};

// The files the database work reads and writes, copied out of the context's buffers.
struct ModelFiles {
    WCHAR driverIni[MAX_PATH];
    WCHAR packageIni[MAX_PATH];
    WCHAR database[MAX_PATH];
    WCHAR driverSection[MAX_PATH];
};

// The model record's data library; empty when it names none.
const WCHAR* DataLibraryName(SettingsContext* ctx) {
    const WCHAR* name = ctx->modelRecord != nullptr ? ctx->modelRecord->slots[kSlotDataLibraryName].text : nullptr;
    return name != nullptr ? name : u"";
}

// Whether the context is one whose models may be registered: the model record must
// name the data library that the database entries describe.
bool HasDataLibrary(SettingsContext* ctx) { return ctx != nullptr && DataLibraryName(ctx)[0] != 0; }

bool LoadFiles(SettingsContext* ctx, ModelFiles* files) {
    MakeSystemFolderPath(files->database, MAX_PATH, kModelDatabaseName);
    return wtext::Copy(files->driverIni, MAX_PATH, GetDriverIniPath(ctx)) &&
           wtext::Copy(files->packageIni, MAX_PATH, GetModelDbPath(ctx)) &&
           wtext::Copy(files->driverSection, MAX_PATH, GetDriverSectionName(ctx)) && files->database[0] != 0;
}

// The model name of "Models<n>" of the driver section into `name`, blanks skipped;
// false when there is none.
bool ReadListedModel(const ModelFiles& files, int n, WCHAR* name) {
    WCHAR key[32], text[kModelNameLength + 1];
    wtext::Copy(key, 32, u"Models");
    const int length = wtext::Length(key);
    wtext::FormatDecimal(key + length, 32 - length, static_cast<ULONGLONG>(n));
    ReadIniString(files.driverSection, key, u"", text, kModelNameLength + 1, files.driverIni);
    wtext::Copy(name, kModelNameLength + 1, SkipLeadingBlanks(text));
    return name[0] != 0;
}

// The package's library and version of `model`.
void ReadPackageTexts(const ModelFiles& files, const WCHAR* model, WCHAR* library, DWORD librarySize,
                      WCHAR* version, DWORD versionSize) {
    ReadIniString(model, u"LoadDll32", u"", library, librarySize, files.packageIni);
    ReadIniString(model, u"Version32", u"", version, versionSize, files.packageIni);
}

// The package's texts of a listed model, its data library from the driver INI.
void ReadListedEntry(const ModelFiles& files, const WCHAR* model, ModelEntry* entry) {
    ReadPackageTexts(files, model, entry->library, MAX_PATH, entry->version, MAX_PATH);
    ReadIniString(model, u"ResDll", u"", entry->resource, MAX_PATH, files.driverIni);
}

void ReadDatabaseTexts(const WCHAR* database, const WCHAR* model, ModelEntry* entry) {
    ReadIniString(model, u"LoadDll", u"", entry->library, MAX_PATH, database);
    ReadIniString(model, u"ResDll", u"", entry->resource, MAX_PATH, database);
    ReadIniString(model, u"Version", u"", entry->version, MAX_PATH, database);
}

void WriteIfNotEmpty(const WCHAR* database, const WCHAR* model, const WCHAR* key, const WCHAR* text) {
    if (text[0] != 0) WriteIniString(model, key, text, database);
}

void WriteEntry(const WCHAR* database, const WCHAR* model, const ModelEntry& entry) {
    WriteIfNotEmpty(database, model, u"LoadDll", entry.library);
    WriteIfNotEmpty(database, model, u"ResDll", entry.resource);
    WriteIfNotEmpty(database, model, u"Version", entry.version);
}

bool SameEntry(const ModelEntry& a, const ModelEntry& b) {
    return wtext::EqualNoCase(a.library, b.library) && wtext::EqualNoCase(a.resource, b.resource) &&
           wtext::EqualNoCase(a.version, b.version);
}

// The single model of "Models" into `model`; false when there is none.
bool ReadSingleModel(SettingsContext* ctx, WCHAR* model) {
    const WCHAR* name = ReadModelDatabaseName(ctx);
    if (name == nullptr) return false;
    wtext::Copy(model, kModelNameLength + 1, SkipLeadingBlanks(name));
    return model[0] != 0;
}

// The single model's package texts and the model record's data library.
void ReadSingleEntry(SettingsContext* ctx, const ModelFiles& files, const WCHAR* model, ModelEntry* entry) {
    ReadPackageTexts(files, model, entry->library, MAX_PATH, entry->version, MAX_PATH);
    wtext::CopyCut(entry->resource, MAX_PATH, DataLibraryName(ctx));
}

}  // namespace

const WCHAR* SkipLeadingBlanks(const WCHAR* text) {
    if (text == nullptr) return nullptr;
    while (*text == u' ' || *text == u'\t') ++text;
    return text;
}

int RegisterListedModels(SettingsContext* ctx) {
    ModelFiles files;
    if (!HasDataLibrary(ctx) || !LoadFiles(ctx, &files)) return 0;
    WCHAR model[kModelNameLength + 1];
    int n = 1;
    for (; ReadListedModel(files, n, model); ++n) {
        ModelEntry entry;
        ReadListedEntry(files, model, &entry);
        WriteEntry(files.database, model, entry);
    }
    return n > 1 ? 1 : 0;
}

bool RegisterModelInDatabase(SettingsContext* ctx) {
    if (!HasDataLibrary(ctx)) return ctx != nullptr;
    if (RegisterListedModels(ctx)) return true;
    ModelFiles files;
    WCHAR model[kModelNameLength + 1];
    if (!LoadFiles(ctx, &files) || !ReadSingleModel(ctx, model)) return false;
    ModelEntry entry;
    ReadSingleEntry(ctx, files, model, &entry);
    WriteEntry(files.database, model, entry);
    return true;
}

int CheckListedModelsInDatabase(SettingsContext* ctx) {
    ModelFiles files;
    if (!HasDataLibrary(ctx) || !LoadFiles(ctx, &files)) return 0;
    WCHAR model[kModelNameLength + 1];
    int n = 1;
    for (; ReadListedModel(files, n, model); ++n) {
        ModelEntry wanted, stored;
        ReadListedEntry(files, model, &wanted);
        ReadDatabaseTexts(files.database, model, &stored);
        if (!SameEntry(wanted, stored)) {
            RegisterModelInDatabase(ctx);
            return 1;
        }
    }
    return n > 1 ? 1 : 0;
}

bool CheckModelDatabaseEntry(SettingsContext* ctx) {
    if (!HasDataLibrary(ctx)) return ctx != nullptr;
    if (CheckListedModelsInDatabase(ctx)) return true;
    ModelFiles files;
    WCHAR model[kModelNameLength + 1];
    if (!LoadFiles(ctx, &files) || !ReadSingleModel(ctx, model)) return false;
    ModelEntry wanted, stored;
    ReadSingleEntry(ctx, files, model, &wanted);
    ReadDatabaseTexts(files.database, model, &stored);
    if (!SameEntry(wanted, stored)) RegisterModelInDatabase(ctx);
    return true;
}

int ReloadModelIfDatabaseChanged(SettingsContext* ctx) { return CheckModelDatabaseEntry(ctx) ? 1 : 0; }

int ReadPackageModelDll(WCHAR* library, DWORD librarySize, WCHAR* version, DWORD versionSize, SettingsContext* ctx) {
    ModelFiles files;
    WCHAR model[kModelNameLength + 1];
    if (ctx == nullptr || !LoadFiles(ctx, &files) || !ReadSingleModel(ctx, model)) return 0;
    ReadPackageTexts(files, model, library, librarySize, version, versionSize);
    return 1;
}

int ReadModelDatabaseEntry(WCHAR* library, DWORD librarySize, WCHAR* resource, DWORD resourceSize, WCHAR* version,
                           DWORD versionSize, const WCHAR* databasePath, SettingsContext* ctx) {
    WCHAR model[kModelNameLength + 1];
    if (ctx == nullptr || !ReadSingleModel(ctx, model)) return 0;
    ReadIniString(model, u"LoadDll", u"", library, librarySize, databasePath);
    ReadIniString(model, u"ResDll", u"", resource, resourceSize, databasePath);
    ReadIniString(model, u"Version", u"", version, versionSize, databasePath);
    return 1;
}
