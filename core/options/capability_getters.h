// The capability getters that both the printer-interface library and the interface
// for other programs answer from: paper sources, paper sizes with names and
// dimensions, custom-size and copy limits, the numeric ranges of scale and margins.
// Every list getter counts then fills: without an array it answers the count; -1
// when the model gives no list.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

// The value codes of the paper-source item's listed options; -1 when none.
int ListPaperSourceCodes(SettingsContext* ctx, WORD* codes);
// The message texts of the same options, entries of `width` characters.
int ListPaperSourceNames(SettingsContext* ctx, WCHAR* names, int width);
// Model record entry 8: the landscape rotation.
int GetLandscapeAngle(SettingsContext* ctx);
// The value codes of setting `id`'s options (8: the paper-size item, enabled only).
int ListPaperSizeCodes(SettingsContext* ctx, WORD* codes, WORD id);
// The names of the same options, entries of `width` characters.
int ListPaperSizeNames(SettingsContext* ctx, WCHAR* names, int width, WORD id);
// Width and length in 0.1 mm of the paper-size item's listed options (id always 8).
int ListPaperSizeDimensions(SettingsContext* ctx, POINT* sizes, WORD id);
// The smallest (kind 4) or largest (any other kind) custom size in 0.1 mm as two
// words (either may be null); answers length * 65536 + width.
int GetCustomSizeLimitWords(SettingsContext* ctx, WORD* width, WORD* length, int kind);
// The same as two 32-bit values: `largest` 1 for the largest, 0 for the smallest; 1.
int GetCustomSizeLimits(SettingsContext* ctx, LONG* width, LONG* length, int largest);
// A caller's custom width (`id` kId_wdmFreeSizeWidth) or length (kId_wdmFreeSizeLength)
// in 0.1 mm held to the custom-size limits the queries answer: the model record's,
// held to the size fields' ranges. Any other id answers `tenthMm` as it is.
LONG HoldToCustomSizeLimits(SettingsContext* ctx, WORD id, LONG tenthMm);
// The copy limit: the copies item's maximum, else model record entry 5.
int GetMaxCopies(SettingsContext* ctx);
// The enabled values of setting `id`'s item.
int ListEnabledValues(SettingsContext* ctx, DWORD* values, WORD id);
// Minima and maxima of the two scale items (low 16 bits); 1, or 0 when no answer.
int GetScaleRanges(SettingsContext* ctx, WORD* minH, WORD* minV, WORD* maxH, WORD* maxV);
// Minimum and maximum of the two items of a margin pair (each output may be null);
// 1, or 0 when no answer.
int GetBindingMarginRanges(SettingsContext* ctx, LONG* firstMin, LONG* firstMax, LONG* secondMin, LONG* secondMax);
int GetShiftMarginRanges(SettingsContext* ctx, LONG* firstMin, LONG* firstMax, LONG* secondMin, LONG* secondMax);
int GetCreepMarginRanges(SettingsContext* ctx, LONG* firstMin, LONG* firstMax, LONG* secondMin, LONG* secondMax);
// Minimum and maximum of setting `id`'s Numeric item; 1, or 0 when no answer.
int GetNumericItemRange(SettingsContext* ctx, WORD id, LONG* minimum, LONG* maximum);
// 1 when the duplex unit is installed: reported fitted, or supported by the model,
// which builds it in.
int IsDuplexUnitInstalled(SettingsContext* ctx);

// A 16-bit code getter and a names getter as the two converters call them.
using CodeListGetter = int (*)(SettingsContext* ctx, WORD* codes, WORD id);
using NameListGetter = int (*)(SettingsContext* ctx, WCHAR* names, int width, WORD id);
// The getter's codes zero-extended to 32 bits; the count, or -1.
int WidenCodeList(SettingsContext* ctx, DWORD capsId, DWORD* values, WORD id, CodeListGetter getter);
// The getter's names in the system ANSI code page, entries of `width` bytes; the
// count, or -1.
int ConvertNameListToAnsi(SettingsContext* ctx, DWORD capsId, char* names, int width, WORD id, NameListGetter getter);
