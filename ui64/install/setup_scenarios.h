// Setup scenarios: when a user stores a settings file from the settings-file dialog,
// a time-stamped folder in the shared data folder receives a settings package with
// copies of the stored presets and quality entries, and a list file beside the
// user's file names them, so that an administrator can hand the package to the
// batch install. ExportSetupScenario, MakeScenarioBackupPath, RemoveScenarioBackup,
// RemoveFolderOfFile and RefreshListsAfterInstall are declared with the setup
// services.
#pragma once

#include "platform/system.h"
#include "platform/wintypes.h"

struct SettingsContext;

// A scenario code is six base-36 digits; its text buffer holds seven characters.
constexpr int kScenarioCodeLength = 6;
// The section of the scenario header and of the list file.
inline constexpr WCHAR kScenarioSection[] = u"ScenarioInstallData";

// The local time as seconds since 1970-01-01 when every month counts 31 days, taken
// as a signed 32-bit number (it wraps like one).
LONG TimeToScenarioCode(const SYSTEMTIME* time);
// The local time as the 14 digits "YYYYMMDDhhmmss" and a terminator into `text`
// (kTimeStampLength + 1 characters): the scenario folders' and the install stamps' form.
constexpr int kTimeStampLength = 14;
void FormatTimeStamp(const SYSTEMTIME* time, WCHAR* text);
// Six base-36 digits of `value` taken as unsigned, most significant first, into
// `text` (seven characters: the digits and the terminator).
void FormatBase36Code(LONG value, WCHAR* text);
// Steps the six base-36 digits at `text` up or down by one in place, carrying or
// borrowing to the left ("ZZZZZZ" + 1 is "000000").
void IncrementBase36Counter(WCHAR* text);
void DecrementBase36Counter(WCHAR* text);
// The base-36 digit of 0-35; 0 for any other value.
WCHAR Base36Digit(int value);

// Copies `sourceSection` of `source` as `targetSection` of `target` (replacing it):
// at most `limit` characters, or with `limit` 0 the whole section however long. 1
// when a non-empty section was read and written; 0 when it is empty, cannot be read
// whole, or the write fails.
int CopyIniSection(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target, const WCHAR* targetSection,
                   DWORD limit);
// Copies a whole section as CopyIniSection with `limit` 0, the first read through
// `firstChars` characters.
int CopyWholeIniSection(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target,
                        const WCHAR* targetSection, DWORD firstChars);
// The list file of a user's settings file into `list` (MAX_PATH characters): the
// three characters after the last '.' of its name become "lst" (a shorter extension
// becomes "lst"); a name without '.' gets ".lst" appended. 0 when it does not fit.
int MakeScenarioListPath(const WCHAR* userFile, WCHAR* list);
// Copies "VORNAINFO" of section "PrinterInformation" from one INI file to another
// when the first has it. 1.
int CopyPrinterInformationKey(const WCHAR* fromFile, const WCHAR* toFile);

// Saves the device settings and rewrites the lists in the current format.
int RefreshListsAfterInstall(HANDLE printer, SettingsContext* ctx);
// Writes the setup scenario of a chosen settings file; 0 on failure.
int ExportSetupScenario(const WCHAR* chosenFile, const WCHAR* backupPath, SettingsContext* ctx);
// Creates a scenario's backup folder and answers the backup file's path; 0 on failure.
int MakeScenarioBackupPath(const WCHAR* chosenFile, WCHAR* outPath, SettingsContext* ctx);
// Deletes every file in the file's folder and the folder.
int RemoveFolderOfFile(const WCHAR* path);
// Deletes the backup folder recorded for a settings file.
int RemoveScenarioBackup(const WCHAR* deletedFile);
