// Custom paper size module: the limits of a custom paper size by tray, orientation
// and side, as the size dialogs and the message texts ask for them, and the size in
// hundredths of an inch that the size dialogs edit while the display unit is inch.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;
struct CustomSizeLimit;

// Sides of LookupCustomSizeLimits.
enum : int { kCustomSizeWidth = 0, kCustomSizeLength = 1 };

// Inch mode: the display unit is not metric and dmPaperSize is the user-defined size.
bool IsInchCustomSize(const SettingsContext* ctx);

// Tenths of a millimetre that cover `x` hundredths of an inch: the smallest r whose
// x-back conversion r × 100 / 254 is not below x. Products are 64-bit; a result
// beyond 32 bits answers the largest 32-bit value.
DWORD HundredthInchToTenthMm(DWORD x);
// x × 100 / 254, truncated.
DWORD TenthMmToHundredthInch(DWORD x);

// True when control `controlId` is not in `dialog` or its hidden bits (bits 0-1 of
// the control's state word) are not 0.
bool IsControlUnusable(const SettingsContext* ctx, DialogPage* dialog, WORD controlId);
// The first usable control of the side's three edits (2682-2684 length, 2689-2691
// width) in `dialog`, or null.
DialogControlRow* FindCustomSizeEditControl(const SettingsContext* ctx, DialogPage* dialog, int side);

// The limit table of the model when the printer reports its model functions
// (wdmPrnInfoFuncSupport0 non-zero): the per-model row whose key equals
// wdmPrnInfoFunc0, or null. Null also when the printer reports nothing.
const CustomSizeLimit* GetModelSizeLimitTable(const SettingsContext* ctx);

// The first row of `table` (ended by tray key 0) for the tray and orientation
// whose platform is 3 (both) or `platform` (1 Windows 9x layout, 2 the others).
const CustomSizeLimit* FindCustomSizeLimitRow(const CustomSizeLimit* table, int trayKey, int orientationKey,
                                              int platform);
// The maximum and minimum, in 1/1200 inch snapped to display steps, of `side` for
// a custom size of tray `trayKey` and orientation `orientationKey`. 1 when a limit
// row applies, else 0 with the outputs unchanged.
int LookupCustomSizeLimits(SettingsContext* ctx, int trayKey, int orientationKey, LONG* maximum, LONG* minimum,
                           int side);
// The limits of a size control of the open size dialog (1017 or 1041), with the
// tray and orientation that dialog edits. 1 when found; 0 with the outputs unchanged
// for any other dialog or control.
int GetCustomSizeLimitsForControl(SettingsContext* ctx, const DialogControlRow* control, LONG* maximum,
                                  LONG* minimum);
// The same for size field `controlId` of dialog `dialogId`, whichever dialog is open.
int GetCustomSizeLimitsForField(SettingsContext* ctx, WORD dialogId, WORD controlId, LONG* maximum, LONG* minimum);

// The range of `side` in display units that the size fields of dialog `dialogId`
// (1017 or 1041) keep to: the limits of the paper source and orientation the dialog
// edits, else, for a source without limits (the bypass tray, tray 1), the range of
// the side's size field itself. 1 when known; 0 with the outputs unchanged for any
// other dialog or when neither is known.
int GetSizeDialogRangeInDisplayUnits(SettingsContext* ctx, WORD dialogId, int side, LONG* minimum, LONG* maximum);

// Brings qdmPaperINCHLength and qdmPaperINCHWidth to the stored custom size, held
// inside the ranges of the first usable edits of dialog 1041. Nothing without the
// dialog or either edit.
void ClampInchCustomSize(SettingsContext* ctx);
