// What the printer-interface library does while an application prints: the
// document events at a document's start and pages, the billing-code and
// authentication pop-ups, and the spooler's print-time query, which fits a job's
// paper to the printer's forms.
#pragma once

#include "platform/devmode.h"
#include "platform/winddiui.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"

// Bits of the printer's "UserCustomizePopup" value.
enum : DWORD { kPopupBillingCode = 0x1, kPopupAuthentication = 0x2 };

// Shows the pop-up dialogs `bits` asks for at a document start and stores the
// job-control values they edit: 1 when it ran, 0 when the printer's stored print
// method or a missing context skipped it.
int ShowStartDocPopups(HANDLE printer, DWORD bits);
// All forms of the printer in one heap block (free with GlobalFree), their count
// in *count; null when there are none or the spooler cannot list them.
FORM_INFO_1W* EnumPrinterForms(HANDLE printer, DWORD* count);

// Outcomes of MatchDevmodeFormToForms.
enum : int { kFormMatched = 0, kFormCustomSize = 1, kFormNotFound = 2 };
// Finds the printer's form for a job's record, by paper size, paper index or form
// name in that order, and rewrites the record's paper fields and form name to the
// form found. `form` receives the form (its name in `formName`, 32 characters);
// a paper size without a form gives the custom size instead.
int MatchDevmodeFormToForms(HANDLE printer, DEVMODEW* record, FORM_INFO_1W* form, WCHAR* formName);

// Document events: 1 handled, 0 not supported.
INT DocumentEventBody(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
// Print-time query: TRUE when the job can be printed with its settings.
BOOL QueryPrintBody(DEVQUERYPRINT_INFO* info);
