// The capability handlers of the driver interface, one per row of the capability
// table (rows that share a form share a handler and read their setting from the
// table), and the list builders most of them answer through.
#pragma once

#include "core/options/capability_getters.h"
#include "platform/wintypes.h"

struct SettingsContext;

// ---- list builders -----------------------------------------------------------------

// The values the command base accepts for `setting` as 32-bit entries (may be null);
// for the output tray a leading 0, and only that 0 when fewer than two trays remain.
// The count, 0 for none, -1 on failure.
int ListOptionCapsValues(SettingsContext* ctx, DWORD id, DWORD* values, WORD setting);
// The names of the same values, ANSI entries of `width` bytes: each value's name is
// the one the name getter gives at the position where the code getter gives the
// value; a value the model does not name gets message 204. The count, or -1.
int ListOptionCapsNames(SettingsContext* ctx, DWORD id, char* names, WORD setting, int width, CodeListGetter codes,
                        NameListGetter texts);
// The setting's enabled values (ListEnabledFieldValues).
int ListEnabledCapsValues(SettingsContext* ctx, DWORD id, DWORD* values, WORD setting);
// The names of the setting's enabled values through its value map: mode 1 the text
// of the value's option message, mode 0 the text the option key table gives it. The
// count, or -1.
int ListValueMapNames(SettingsContext* ctx, DWORD id, char* names, WORD setting, int width, int mode);

// One row of the option key table: an option key and the message that names it.
struct OptionKeyText {
    WORD key;
    WORD messageId;
};
static_assert(sizeof(OptionKeyText) == 4);
constexpr int kOptionKeyTextCount = 57;  // rows before the ending key 0
extern const OptionKeyText kOptionKeyTextTable[kOptionKeyTextCount + 1];

// 1 for every id: every capability and status call opens the printer.
int IsPrinterNeededForId(DWORD id);

// ---- handlers shared by rows of one form (the row's setting from the table) -------

int CapsAlwaysOne(SettingsContext* ctx, DWORD id, void* data);
int CapsPresentFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsEnabledFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsEnabledUnrestrictedFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsUnrestrictedFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsOptionList(SettingsContext* ctx, DWORD id, void* data);
int CapsMatchedNames(SettingsContext* ctx, DWORD id, void* data);
int CapsEnabledValueList(SettingsContext* ctx, DWORD id, void* data);
int CapsGatedEnabledValues(SettingsContext* ctx, DWORD id, void* data);
int CapsValueMapKeyNames(SettingsContext* ctx, DWORD id, void* data);
int CapsStringItemLength(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMaximumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMinimumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMaximumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMinimumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMaximumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMinimumShown(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMaximumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsAdjustMinimumTenthMm(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMaximumWord(SettingsContext* ctx, DWORD id, void* data);
int CapsItemMinimumWord(SettingsContext* ctx, DWORD id, void* data);
int CapsIcmList(SettingsContext* ctx, DWORD id, void* data);

// ---- paper, copies and resolution ----------------------------------------------------

int CapsLandscape(SettingsContext* ctx, DWORD id, void* data);
int CapsPaperSizeList(SettingsContext* ctx, DWORD id, void* data);
int CapsPaperSizeNames(SettingsContext* ctx, DWORD id, void* data);
int CapsPaperSizeDimensions(SettingsContext* ctx, DWORD id, void* data);
int CapsCustomSizeWords(SettingsContext* ctx, DWORD id, void* data);
int CapsCustomSizeLimits(SettingsContext* ctx, DWORD id, void* data);
int CapsMaxCopies(SettingsContext* ctx, DWORD id, void* data);
int CapsResolutionList(SettingsContext* ctx, DWORD id, void* data);
int CapsScale(SettingsContext* ctx, DWORD id, void* data);
int CapsScaleRange(SettingsContext* ctx, DWORD id, void* data);

// ---- layout and finishing ------------------------------------------------------------

int CapsCover(SettingsContext* ctx, DWORD id, void* data);
int CapsMarkSheet(SettingsContext* ctx, DWORD id, void* data);
int CapsMarkPaperTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsDuplex(SettingsContext* ctx, DWORD id, void* data);
int CapsDuplexTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsDuplexTypeEnabled(SettingsContext* ctx, DWORD id, void* data);
int CapsNupTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsNupTypeEnabled(SettingsContext* ctx, DWORD id, void* data);
// Capability 34: 1 when the shift margins can be set (the vertical shift is a number
// with a range), else 0.
int CapsShiftMargin(SettingsContext* ctx, DWORD id, void* data);
int CapsFoldTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsSeparationCycleMax(SettingsContext* ctx, DWORD id, void* data);
int CapsCoverMediaType(SettingsContext* ctx, DWORD id, void* data);
int CapsChapterMax(SettingsContext* ctx, DWORD id, void* data);
int CapsMarginOverlap(SettingsContext* ctx, DWORD id, void* data);
int CapsFolding(SettingsContext* ctx, DWORD id, void* data);

// ---- stamps, presets and quality lists ------------------------------------------------

int CapsWatermarkKinds(SettingsContext* ctx, DWORD id, void* data);
int CapsWatermarkList(SettingsContext* ctx, DWORD id, void* data);
int CapsWatermarkNames(SettingsContext* ctx, DWORD id, void* data);
int CapsTwoPlaneStampList(SettingsContext* ctx, DWORD id, void* data);
int CapsPresetList(SettingsContext* ctx, DWORD id, void* data);
int CapsPresetNames(SettingsContext* ctx, DWORD id, void* data);
int CapsUserMacroList(SettingsContext* ctx, DWORD id, void* data);
int CapsUserMacroNames(SettingsContext* ctx, DWORD id, void* data);

// ---- colour, quality and the printer's functions -----------------------------------

int CapsColor(SettingsContext* ctx, DWORD id, void* data);
int CapsColorList(SettingsContext* ctx, DWORD id, void* data);
int CapsColorModeList(SettingsContext* ctx, DWORD id, void* data);
int CapsTonerSave(SettingsContext* ctx, DWORD id, void* data);
int CapsTonerSaveList(SettingsContext* ctx, DWORD id, void* data);
int CapsColorMatching(SettingsContext* ctx, DWORD id, void* data);
int CapsIcmIntentNames(SettingsContext* ctx, DWORD id, void* data);
int CapsColorMatchingModeList(SettingsContext* ctx, DWORD id, void* data);
int CapsColorMatchingModeNames(SettingsContext* ctx, DWORD id, void* data);
int CapsPrintMethodList(SettingsContext* ctx, DWORD id, void* data);
int CapsEmulationList(SettingsContext* ctx, DWORD id, void* data);
int CapsActionMerge(SettingsContext* ctx, DWORD id, void* data);
int CapsHardDisk(SettingsContext* ctx, DWORD id, void* data);
int CapsApiSwitch4(SettingsContext* ctx, DWORD id, void* data);
int CapsApiVersionFlag(SettingsContext* ctx, DWORD id, void* data);
int CapsPageSeparation(SettingsContext* ctx, DWORD id, void* data);
int CapsAuthMode(SettingsContext* ctx, DWORD id, void* data);
int CapsAuthModeCurrent(SettingsContext* ctx, DWORD id, void* data);
int CapsAuthModeList(SettingsContext* ctx, DWORD id, void* data);
int CapsLoadShareList(SettingsContext* ctx, DWORD id, void* data);
