// Paper application: turns a paper code into the dot settings the graphics library
// lays pages out with (paper length and width, printable length and width, offsets of
// the printable area), once for the document's source paper and once for the output
// paper, and keeps the public dmPaperLength / dmPaperWidth and the millimetre work
// fields in step.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// The largest user length or width (1/1200 inch) whose tenths of a millimetre still
// fit the public 16-bit length and width (3276 mm).
constexpr DWORD kOversizePaperLimit = 154771;

// Source paper `code` (mapped to a paper option through setting `field`'s value map,
// 8 in every call of this system) into settings 40-45, qdmFuncSelectFreeShortOver and
// `record`'s dmPaperLength, dmPaperWidth and dmFields. The Oriented form exchanges a
// user size's length and width for the dot settings when `record` is in landscape.
// Answers the record's new dmFields, or the paper-size test's answer (0) when the
// code is refused or has no printable area and nothing was written.
DWORD ApplySourcePaper(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record);
DWORD ApplySourcePaperOriented(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record);
DWORD ApplySourcePaperFields(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record, int swap);

// Output paper `code` (field 46, qdmOutPaperSize) into settings 47-52 and the output
// size in 0.1 mm (598, 599), then RefreshWorkLengthFields. A refused code or one
// without a printable area leaves 47-52 as they were.
void ApplyOutputPaper(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record);
void ApplyOutputPaperOriented(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record);
void ApplyOutputPaperFields(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record, int swap);

// Source settings 40-45 from `record`'s own dmPaperLength and dmPaperWidth, at the
// record's dmPrintQuality, with the margins of the user paper (code 256).
void ApplyDevmodePaperDimensions(DEVMODEW* record, SettingsContext* ctx);

// The millimetre work fields: user sizes of the body-print and binding-finish papers
// (1252-1255) and the seven adjustment lengths (1256-1262).
void RefreshWorkLengthFields(SettingsContext* ctx);

// The paper of the context's own record after a change: its public dimensions, its
// source paper and its output paper (the forms above work on any record).
void ApplyDevmodePaperDimensions(SettingsContext* ctx);
void ApplySourcePaper(SettingsContext* ctx, WORD paper);
void ApplyOutputPaper(SettingsContext* ctx, WORD paper);
