// The settings services of the driver interface that the capability and status
// handlers share: the optional-function switches of the driver INI, offer tests,
// option enumerations, the extended capabilities, fixed lookup tables, the colour
// profiles of the module data and the fix-ups after a change or at Enable.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// ---- optional-function switches ("QVEXAPIFunc1" of the driver INI) ---------------

enum : DWORD {
    kApiFunction1 = 0x1,
    kApiFunction2 = 0x2,
    kApiFunction3 = 0x4,
    kApiFunctionStatus73 = 0x200,
    kApiFunctionExtended4 = 0x400,
};
// GetPrivateProfileIntW of `key` in `section` of the printer's driver INI, default
// 0; 0 when there is no INI path.
int ReadApiFunctionSwitches(HANDLE printer, LPCWSTR section, LPCWSTR key);
// 1 when bit 0, 1 or 2 of "QVEXAPIFunc1" is set; IsApiFunctionSwitchOn: any bit of
// `mask`.
int IsApiFunction1On(SettingsContext* ctx);
int IsApiFunction2On(SettingsContext* ctx);
int IsApiFunction3On(SettingsContext* ctx);
int IsApiFunctionSwitchOn(SettingsContext* ctx, DWORD mask);

// ---- fixed tables ------------------------------------------------------------------

// The watermark kinds capability 30 lists, in order.
constexpr int kCaps30ValueCount = 4;
extern const LONG kCaps30ValueList[kCaps30ValueCount];

// A watermark colour by its key.
struct PaletteColor {
    BYTE key;
    BYTE red;
    BYTE green;
    BYTE blue;
};
static_assert(sizeof(PaletteColor) == 4);
constexpr int kPaletteColorCount = 7;
// The row of `key`, or null.
const PaletteColor* FindPaletteColor(DWORD key);

// The tray code of each tray slot 0-31; the slot's settings are 10143 + i
// (orientation), 10175 + i (paper), 10207 + i (media) and 10239 + i (lock).
constexpr int kTraySlotCount = 32;
extern const LONG kTraySlotCodes[kTraySlotCount];

// ---- extended capabilities ---------------------------------------------------------

// 0x30000: qdmMachineTypeColor. 0x40000: 1 from version 17 with switch 0x400.
// 0x50000: from version 18, the header/footer lock. Else 0.
int CapsMachineTypeColor(SettingsContext* ctx, DWORD id, void* data);
int CapsExtendedFunction4(SettingsContext* ctx, DWORD id, void* data);
int CapsHeaderFooterLock(SettingsContext* ctx, DWORD id, void* data);

// ---- offer tests (0 or 1) ------------------------------------------------------------

// The item node a setting answers through: its dialog control's item when that page
// offers it, else the setting's own item node.
ModelOffset GetEffectiveItemNode(WORD setting, SettingsContext* ctx);
// Flags of the offer tests: 1 the disabling rule, 2 the restriction rule.
enum : DWORD { kOfferNotDisabled = 0x1, kOfferNotRestricted = 0x2 };
// The setting has a usable node and an effective node, and with the flags `option`
// is not disabled / restricted.
int IsSettingSelectable(SettingsContext* ctx, WORD setting, DWORD option, DWORD flags);
// The dialog page has the control, the control a symbol key, and with the flags its
// item is not disabled / restricted (a key without rules counts as restricted).
int IsDialogControlUsable(SettingsContext* ctx, WORD dialogId, WORD controlId, DWORD flags);
// True on a terminal-services session (and, second, without administrator rights).
bool IsTerminalServicesContext(SettingsContext* ctx);
bool IsTerminalServicesNonAdmin(SettingsContext* ctx);
// True when the user print macro in use is number 160.
bool IsUserMacro160(SettingsContext* ctx);
// True when the interface's stamp slot (stamp 256) holds a stamp.
bool HasApiStampSlot(SettingsContext* ctx);
// 1 when the first alert of the setting's item that holds (with mode 1: with `value`
// tried in the setting, put back afterwards) shows message text `messageId`. On the
// paths that answer 0 a tried value stays set.
int SelectsAlertMessage(SettingsContext* ctx, WORD setting, DWORD messageId, DWORD value, int mode);

// ---- option enumerations (PickOne items only) -------------------------------------

// The first option of the setting's effective node whose value row carries `value`;
// 0 when none.
WORD FindOptionByValue(SettingsContext* ctx, WORD setting, DWORD value);
// The value-row values (EnumOptionValues) or option texts (EnumOptionNames, `width`
// characters per entry) of the setting's options, with flag 1 leaving out the
// disabled and restricted ones; the count, or -1 when none.
int EnumOptionValues(SettingsContext* ctx, WORD* values, WORD setting, DWORD flags);
int EnumOptionNames(SettingsContext* ctx, WCHAR* names, int width, WORD setting, DWORD flags);
// The same with flags 0, in the form the capability handlers take them.
int EnumOptionValuesAll(SettingsContext* ctx, WORD* values, WORD setting);
int EnumOptionNamesAll(SettingsContext* ctx, WCHAR* names, int width, WORD setting);

// ---- colour profiles through the module data -----------------------------------------

// Characters a profile name buffer of LoadColorProfile holds.
constexpr int kColorProfileNameChars = 64;
// The number of stored colour-matching profiles; 0 when the request fails.
int GetColorProfileCount(SettingsContext* ctx);
// Loads profile `index` and copies its name into `name` (kColorProfileNameChars
// characters); 1 when the request succeeds.
int LoadColorProfile(SettingsContext* ctx, int index, WCHAR* name);

// ---- settings fix-ups ------------------------------------------------------------------

// The shift direction and horizontal shift back to their model defaults when the
// model cannot shift margins (capability 34 answers 0).
void ResetShiftWhenUnsupported(SettingsContext* ctx);
// The margin functions off: the shift direction to its default, the rest to 0.
void ClearMarginFunctions(SettingsContext* ctx);
// True when a margin status change needs its margins checked again.
bool NeedsMarginRecheck(SettingsContext* ctx, DWORD statusId);
// Clears the margin functions when margin selection is off.
void ClearMarginsIfSwitchedOff(SettingsContext* ctx);
// The environment's OS kind from the platform.
void SetOsKindByPlatform(SettingsContext* ctx);
// Code 1 re-derives the paper fields; any other code goes to the feature modules.
void RunModeForwarder(SettingsContext* ctx, WORD code);
// The user paper size of a status-7 record (second to fourth words) into the
// settings record, the size in tenths of a millimetre whatever the display unit;
// nothing while the size is too large for the public fields (qdmFuncSelectFreeShortOver).
void ApplyRecordPaperSize(SettingsContext* ctx, const void* record);
// Saves a job-type action setting under the common key "qdmAction" as a 16-bit
// value in `iniPath`; the descriptor is as it was afterwards.
int SaveActionSetting(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath);

// ---- Enable's steps ------------------------------------------------------------------

// Stores in the control that shows `setting` the item node of its symbol key.
void BindFieldControlNode(WORD setting, SettingsContext* ctx);
// Marks available every load-share row whose option the model offers.
void FillLoadShareAvailability(SettingsContext* ctx);
