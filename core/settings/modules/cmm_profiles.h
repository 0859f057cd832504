// Colour-matching profiles: the list of named profile files a user keeps per printer
// in the user INI (the first entries are the built-in ones), referred to by the four
// colour-matching settings as 200 + the entry's index. Row 2 of the feature-module
// table: its commands move entries between the INI and the add-profile dialog's name
// and path items, and its events copy the counts, name profiles in message texts and
// repair references that point past the end of the list.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// References of a colour-matching setting to a stored profile start here.
constexpr DWORD kCmmReferenceBase = 200;
// Every name and path passes through a transfer text of this many characters.
constexpr int kCmmTransferLength = 260;

// "CmmCount" (0 when missing), "CmmDefault" (4) and "CmmMax" (16) of the language
// section of the user INI; SetCmmCount writes the count as decimal text.
int GetCmmCount(SettingsContext* ctx);
void SetCmmCount(SettingsContext* ctx, int count);
int GetCmmDefault(SettingsContext* ctx);
int GetCmmMax(SettingsContext* ctx);
// "ColorMatching<index><language>" into `buffer` (`capacity` characters); the buffer.
WCHAR* FormatCmmSection(SettingsContext* ctx, WCHAR* buffer, int capacity, int index);

// Entry `index` (0 for an index at or above the count) into the name and path items:
// their texts become the entry's name and path, or empty for a negative index. The
// plain form writes the settings bound to the add-profile dialog's controls (nothing
// without the control); ByItemId finds the settings by the controls' symbol keys and
// skips one that cannot be found.
void LoadCmmProfile(SettingsContext* ctx, int index);
void LoadCmmProfileByItemId(SettingsContext* ctx, int index);
// The setting that holds the path of the profile being edited: the one the profile
// path control's symbol names, found without the dialog engine; null when none.
FieldDescriptor* FindProfilePathField(SettingsContext* ctx);
// The name and path items into entry `index`, only for 0 <= index < count.
void StoreCmmProfile(SettingsContext* ctx, int index);
// Removes entry `index` (0 <= index < count) by moving each later entry down one
// through the items, then lowers the count; the former last section stays in the
// file and the items hold the former last entry.
void DeleteCmmProfile(SettingsContext* ctx, int index);

// value - 200 when `value` refers to a stored entry below the count, else -1.
int GetCmmProfileIndex(SettingsContext* ctx, DWORD value);
// The same on setting `id`'s current value.
int GetCmmProfileIndexOfItem(SettingsContext* ctx, WORD id);
// The same on the profile list's bound setting; -1 without the list control.
int GetSelectedCmmProfileIndex(SettingsContext* ctx);
// Selects an entry of the profile list; the printer-interface library has its own,
// the core has no list to select in.
void SelectCmmProfile(SettingsContext* ctx, int index);
// The core accepts every profile file; the printer-interface library checks the file.
bool IsCmmProfileFileAcceptable(const WCHAR* path);

// Remembers the value of the colour-matching setting in force (by qdmAdjustMode and
// qdmAdjustObject); nothing when qdmAdjustObject is outside 0-2.
void RememberCmmSelection(SettingsContext* ctx);
// For a dialog of the user-settings sheet (flag 0x20) that was cancelled: writes the
// remembered values back, raises event 36, stores the settings into the active
// quality list and raises event 35. `dialog` is the dialog engine's DialogPage.
void RestoreCmmSelection(SettingsContext* ctx, void* dialog);
// For a dialog of the user-settings sheet: forgets the remembered values.
void ForgetCmmSelection(SettingsContext* ctx, void* dialog);
// With a quality list active: each colour-matching setting that refers past the
// count takes the value the active list's companion file gives it.
void RepairCmmReferences(SettingsContext* ctx);

// The condition items 1379-1394 that the module computes (0 for 1382-1394).
DWORD EvalCmmConditionItem(SettingsContext* ctx, WORD id);
