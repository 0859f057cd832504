// The steps the document and device property sheets share: the checks before a
// sheet call, the set-up of a sheet's settings context, the pages handed to the
// common property-sheet library, its info header, COM around a sheet and the call
// of the library itself.
#pragma once

#include "platform/compstui.h"
#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Icon the common property-sheet library shows for the driver's sheets.
constexpr ULONG_PTR kSheetIconId = 64082;
// Kind masks of AddDialogPages: the dialog table's document and device pages.
constexpr DWORD kDocumentPages = 0x1;
constexpr DWORD kDevicePages = 0x2;
// The sheet function's set-result answer of an accepted sheet.
constexpr LPARAM kSheetResultAccepted = 1;

// What the opening checks read: the printer's level-2 information (freed by
// EndOpeningChecks) and whether the printer was renamed since setup.
struct SheetOpening {
    PRINTER_INFO_2W* info;
    bool renamed;
};

// Reads the printer information; a printer that was not renamed must pass its
// first-use check. False (nothing held) when either fails.
bool BeginOpeningChecks(HANDLE printer, SheetOpening* opening);
// Frees what the opening checks read.
void EndOpeningChecks(SheetOpening* opening);

// The stored-settings check at a sheet's open: a stored record of another size, or
// a private part that is neither current nor an older version of the same model, is
// replaced by the defaults with the stored and bidirectional settings reloaded; an
// older version of the same model is upgraded.
void CheckStoredSettings(SettingsContext* ctx);
// The install options of the settings data folder's install INI for the printer's
// section: "QvexInstDone" 1 takes the display language from "DispLang", 0 applies
// the install options, anything else (or no file) nothing.
void ApplyInstallIniOptions(SettingsContext* ctx);
// qdmTSE and qdmAdmin from the printer and the caller's rights.
void SetSessionFlags(SettingsContext* ctx);

// Creates the pages of every dialog-table row sharing a bit with `kindMask` whose
// item its rule does not disable, in row order, and hands them to the context's
// sheet. The accepted flag starts at 0. The number of pages the sheet took; 0
// without a context, a working record, a sheet function or a sheet handle.
int AddDialogPages(SettingsContext* ctx, DWORD kindMask);
// Fills the info header of reason 1: no Apply button, the printer name as title,
// the library's module handle and the sheets' icon.
void FillSheetInfoHeader(PROPSHEETUI_INFO_HEADER* header, LPWSTR title);
// Initialises COM for HTML help on Windows not later than major version 5; the
// sheet session remembers when it holds it.
void BeginSheetCom(SettingsContext* ctx);
// Releases the COM initialisation the sheet session holds, if any.
void EndSheetCom(SettingsContext* ctx);
// Tells the sheet its result is `result` (the sheet function's set-result call).
void SetSheetResult(SettingsContext* ctx, LPARAM result);

// Shows the sheets of `function` through "compstui.dll"'s CommonPropertySheetUIW,
// loaded for the call and freed after; its answer, or -1 when the library or the
// export is missing.
LONG CallCommonPropertySheetUi(HWND window, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result);
