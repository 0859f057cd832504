// The core operations a library may replace by its own build: the three steps of
// building a context that differ between libraries (its dialog page table, its
// first settings buffer, its stored-settings step), the merge of a caller's
// settings record, the two steps of building defaults, the feature-module table,
// the colour-profile list's selection and file check, whether message texts are
// completed without a resource library, the font-table writer and the store of a
// quality-list entry. The core reaches them only
// through this table, which holds the core's own functions unless a library
// selects its builds for the process or links its own table.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;
struct FeatureModule;
struct FontSubstitutionRow;

struct CoreVariants {
    // Gives a new context its dialog page table; FALSE when memory runs out.
    BOOL (*attachDialogPages)(SettingsContext* ctx);
    // A new settings buffer for build level `level`, or null (as CreateDefaultSettingsBuffer).
    BYTE* (*buildFirstSettings)(SettingsContext* ctx, int level);
    // The stored-settings step of building a context; answers 1.
    int (*applyStoredSettings)(SettingsContext* ctx);
    // The merge of a caller's record (as ApplyCallerDevmode).
    int (*mergeCallerDevmode)(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
    // The environment bytes of a new default record (as SetEnvironmentBytes).
    void (*setEnvironmentBytes)(SettingsContext* ctx);
    // Every setting to its default (as FillModelDefaults).
    void (*fillModelDefaults)(SettingsContext* ctx);
    // The feature-module rows a new context copies (as GetFeatureModuleTable).
    const FeatureModule* (*moduleTable)(LONG* count);
    // Selects an entry of the colour-profile list (as SelectCmmProfile).
    void (*selectCmmProfile)(SettingsContext* ctx, int index);
    // Whether a profile file may be added (as IsCmmProfileFileAcceptable).
    bool (*isCmmProfileFileAcceptable)(const WCHAR* path);
    // Whether LoadMessageText completes a text when the resource library is missing
    // (the completion then runs on the empty text).
    BOOL completeWithoutLibrary;
    // Writes the rows of a font-substitution table (as WriteFontTableRows).
    int (*writeFontTable)(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags);
    // Stores the settings into the quality-list entry of key `key` ("QualityList%d")
    // (as SaveQualityListByKey, which writes the file only).
    void (*saveQualityListEntry)(SettingsContext* ctx, LPCWSTR key);
    // The library's step after a context was newly built (never for one taken from the
    // context cache); null for none.
    int (*afterContextBuilt)(SettingsContext* ctx);
};

// The core's own functions.
extern const CoreVariants kCoreOwnVariants;

// A library may define this table; the linker then binds it as the library's
// variants, so that choosing them runs no code when the library loads. Libraries
// that do not define it leave the weak reference null.
extern const CoreVariants kLinkedCoreVariants __attribute__((weak, visibility("hidden")));

// The table in force: the selected one, else the linked one, else the core's own.
const CoreVariants& CoreVariantsInUse();
// Selects `variants` for the whole process; null goes back to the core's own.
void SelectCoreVariants(const CoreVariants* variants);

// The merge in force, for the core's own callers of the merge.
int MergeCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
// The font-table writer in force, for the core's table save.
int WriteFontTableInUse(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags);
