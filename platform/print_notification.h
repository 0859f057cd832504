// The stand-in of the maker's optional print-notification library (RIVEVer.dll in
// the system folder). Only the module table calls the two exports directly; the
// driver reaches them through GetProcAddress. Tests choose the answers.
#pragma once

#include <string>

#include "platform/wintypes.h"

// "HXGetPrintNotificationCapability": the notices the printer named `printerName`
// (ANSI) supports in *flags (bit 0 job completion, bit 1 job error); 0 = success.
DWORD QvexHXGetPrintNotificationCapability(LPCSTR printerName, DWORD* flags);
// "HXGetPrintNotificationValue": the notices switched on in *flags; 0 = success.
DWORD QvexHXGetPrintNotificationValue(DWORD* flags);

// Sets what the two exports answer: their results and the flags they report. The
// default is success with both notices supported (3) and both switched off (0).
void QvexSetPrintNotificationAnswers(DWORD capabilityResult, DWORD capabilityFlags, DWORD valueResult,
                                     DWORD valueFlags);
// The printer name of the last capability call and the number of value calls since
// the last reset.
std::string QvexLastPrintNotificationPrinter();
int QvexPrintNotificationValueCalls();
// Back to the default answers.
void QvexResetPrintNotification();
