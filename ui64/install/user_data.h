// The per-user copy of a printer's settings INI and lists: the corrections of older
// releases' places (paths into the shared folder, data in the user's LocalLow
// folder).
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

// Answers of CheckTsIniCorrection and CorrectTsIniPaths.
enum : int { kTsIniDone = 0, kTsIniFailed = 1, kTsIniCorrectionDue = 2, kTsIniFirstUse = 3 };

// Whether the per-user INI's list paths still point into the shared folder: done,
// correction due, to be treated as first use, or failed.
int CheckTsIniCorrection(HANDLE printer, const PRINTER_INFO_2W* info);
// Repoints the per-user INI's list paths from the shared folder to the per-user
// folder and copies the list files' sections; done, first use, or failed.
int CorrectTsIniPaths(HANDLE printer, const PRINTER_INFO_2W* info);
// Moves the printer's and the language's per-user data from the user's LocalLow
// folder into the per-user folder once; 1 done or nothing to do, 0 failure.
int MoveLocalLowUserData(HANDLE printer, const PRINTER_INFO_2W* info);

// Per-version upgrade of the printer's stored data; 0 on failure.
int UpgradePrinterData(HANDLE printer, int kind);
// Copies the preset and quality lists named by the batch INI; 1 means stop.
int ApplyBatchInstQstLists(HANDLE printer, const PRINTER_INFO_2W* info);
// Creates the per-user data folder and copies the preset and quality files; 0 on failure.
int CopySharedListsToUserFolder(HANDLE printer);
