// Default presets: the preset files an administrator ships with the driver, listed
// in a list file, copied into the preset folder and appended to the user's preset
// list when their conditions on the model hold; the refresh that keeps the stored
// presets in step with the model; and the conversion of a settings file into a copy
// that fits the current driver.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Flags of InstallDefaultPresets.
enum : DWORD {
    kInstallAddToList = 0x1,
    kInstallRefreshFiles = 0x2,
    kInstallResaveCopies = 0x10,
    kInstallDeleteCopies = 0x20,
    kInstallConditionFilter = 0x40,
    kInstallRefreshMode = 0x80,
    kInstallAdministrator = 0x100,
    kInstallKeepCopies = 0x1000,
};
// The preset list never grows past this many entries through the installation.
constexpr int kMaxInstalledPresets = 16;
// A package's default-file list ("NumDeficonfiles", "NumDefqualityfiles") is read
// up to this many entries.
constexpr int kMaxDefaultEntries = 65534;
// Name and comment texts of a stored preset.
constexpr int kStoredPresetTextLength = 512;
// A condition term's name holds at most this many characters with the terminator.
constexpr int kConditionNameLength = 260;

// One entry of the stored-preset snapshot the refresh takes before it rebuilds the
// list.
struct StoredPreset {
    WCHAR path[MAX_PATH];
    WCHAR qsdName[MAX_PATH];  // the path with the extension "qsd"
    WCHAR name[kStoredPresetTextLength];
    WCHAR comment[kStoredPresetTextLength];
    BOOL removed;
};

// One entry of a package's default list as an installer's add step sees it.
struct DefaultFileEntry {
    int number;           // n of its entry key
    LPCWSTR source;       // the expanded file the package names
    LPCWSTR copy;         // its per-user copy, extension "qsr"
};
// What tells the installers of a package's default lists apart: the keys of the
// list, the mark of a finished batch installation, the conversion kind of the copies
// and the step that puts one entry on the user's list.
struct DefaultFileList {
    LPCWSTR countKey;     // "NumDeficonfiles"
    LPCWSTR entryKey;     // "Deficonfiles", followed by n
    LPCWSTR doneKey;      // written as 1 after a batch installation succeeded
    DWORD convertKind;    // ConvertSettingsFile's flags for the copies
    // Flag 0x1's step; false ends the walk (the list is full).
    bool (*add)(const DefaultFileEntry& entry, DWORD flags, SettingsContext* ctx, void* data);
};

// Options of ReconcileStoredPresets.
enum : DWORD {
    kKeepPresetsWithoutExtension = 0x1,  // a user preset whose file has no extension stays
};
// Asked once before stored presets are dropped; 0 keeps the list as it is.
using PresetDropQuestion = int (*)(SettingsContext* ctx);

// The list file "DefaultQst" of the printer section of the user INI into
// `destination` (MAX_PATH characters); 1 when the user INI is a drive path and the
// key is not empty, else 0.
int GetDefaultPresetListFile(LPWSTR destination, SettingsContext* ctx);
// Drops stored presets whose conditions no longer hold, then adds the defaults that
// now qualify and the list lacks. 1 when the final installation succeeded; 0 when
// there is no list file or count, a default entry cannot be read or expanded
// (nothing is changed then), or memory runs out.
int RevalidateStoredPresets(SettingsContext* ctx, void* ignored);
// The refresh with options: a snapshot of the stored presets, drop marks for copies
// of listed defaults whose rules fail and for user presets that can no longer be
// applied, `ask` (when given and something is dropped) before any change, the kept
// presets appended again, then the defaults that qualify. The installation's result;
// 0 as RevalidateStoredPresets, and when `ask` declines.
int ReconcileStoredPresets(SettingsContext* ctx, DWORD options, PresetDropQuestion ask);
// Entry `index` of `entryKey` ("Deficonfiles%u") of `section` of a package, expanded
// to a full path into `path` (MAX_PATH characters); false when it is empty or does
// not expand.
bool ReadDefaultFileEntry(LPCWSTR package, LPCWSTR section, LPCWSTR entryKey, int index, WCHAR* path,
                          SettingsContext* ctx);
// The walk every installer of a package's default list runs: for entries 1 .. count
// (at most 65534) of `section` of `package`, read and expand the entry (skipped when
// either fails), derive its copy, then by `flags`: 0x1 the list's add step (and 0x10
// conversion of the copy), 0x2 the copies refreshed from the driver folder (0x100
// retries and copies a missing copy; 0x1000 keeps existing copies unconverted), 0x20
// the copy deleted. 1 (also for an empty list) or the refresh's result; 0 when the
// user INI is not a drive path. In batch mode (0x100) a result of 1 writes the done
// key.
int WalkDefaultFiles(LPCWSTR package, LPCWSTR section, DWORD flags, SettingsContext* ctx, const DefaultFileList& list,
                     void* data);
// Installs the defaults of `section` of `listFile` by `flags` (table in the header's
// enum). 1 or 0.
int InstallDefaultPresets(LPCWSTR listFile, LPCWSTR section, DWORD flags, SettingsContext* ctx, int storedCount,
                          const StoredPreset* stored);
// Whether a preset file can be offered: loaded into the context, its preset-number
// control raises no alert; a damaged file never can, and one whose header is
// refused or that cannot be read is left unjudged (1). The context's settings are
// unchanged afterwards.
int IsPresetFileUsable(LPCWSTR file, SettingsContext* ctx);
// 1 and the index in *index when a stored preset matches `file` (first 8 characters
// of the base names, case ignored) or `name` (first 36 characters).
int FindStoredPreset(LPCWSTR file, LPCWSTR name, int storedCount, const StoredPreset* stored, int* index);
// "setname" and "setcomment" of `section` of `file` (260 characters each); the result
// of the second read.
int ReadDefaultPresetLabel(LPCWSTR file, LPCWSTR section, LPWSTR name, LPWSTR comment);
// Appends `file` to the preset list ("NoName" for an empty name); with flag 0x40
// only when it is enabled for the driver, its conditions hold and the tint-block
// rule passes. 1.
int AddPresetFromSettingsFile(LPCWSTR ignored, LPCWSTR file, LPCWSTR name, LPCWSTR comment, DWORD flags,
                              SettingsContext* ctx);
// Accepts every preset file.
int AcceptPresetFile(LPCWSTR file, SettingsContext* ctx);
// Rewrites settings file `target` from `source` through the context (loaded from
// the source's language section, exported into the target's printer section), with
// its "condition", "disable" and "Readonly" entries; with flag 4 the paper keys are
// put on the locale's default paper. The context's settings are unchanged
// afterwards. Nothing happens when the source does not exist.
void ConvertSettingsFile(LPCWSTR target, LPCWSTR source, DWORD flags, SettingsContext* ctx);
// 1 when "QstVersion" of the printer section of `file` is present.
int HasSettingsFileVersion(LPCWSTR file, SettingsContext* ctx);
// 1 unless the "disable" section of `file` holds a non-zero number under the driver's
// name.
int IsSettingsFileEnabledForDriver(LPCWSTR file, SettingsContext* ctx);
// 1 when the tint-block function is off, or the file's watermark switch is 0 in the
// section its extension selects ("qsr": printer name, "qsd": language code).
int CheckTintBlockWatermarkRule(LPCWSTR file, SettingsContext* ctx);
// 1 when the "condition" section of `file` holds: groups joined by AND, the lines of
// a group by OR, and within a line '|' binding tighter than '&'.
int EvaluateConditionSection(LPCWSTR file, SettingsContext* ctx);
// Reads one term of a condition line: blanks, an optional '!', the name (into `name`,
// kConditionNameLength characters, cut to fit), blanks, and one '|' or '&'. The
// number of characters consumed.
int ParseConditionTerm(LPCWSTR text, LPWSTR name, BOOL* negated, BOOL* andFollows);
