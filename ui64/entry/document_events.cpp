// Document events and the print-time query: at a document's start the library hands
// the graphics library its display texts and shows the pop-ups the printer asks
// for; before a job prints, the spooler asks whether its settings can be taken in,
// and the job's paper is fitted to one of the printer's forms on the way.

#include "ui64/entry/document_events.h"

#include <cstddef>
#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/winuser.h"
#include "ui64/base/entry_switches.h"
#include "ui64/base/lock_data.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/install/first_use.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/messages/escape_text_rows.h"
#include "ui64/messages/resource_strings.h"

namespace {

// The INI key of the stored print method (setting qdmPrnMethod).
constexpr const WCHAR* kPrnMethodKey = u"PrnMethod";
// Job-control items the pop-ups edit: the billing code, and the user and password
// of the authentication.
constexpr DWORD kAuthenticationItems = kJobMask_AuthenticationUserName | kJobMask_AuthenticationPassword;
// Forms whose sizes differ by at most this much, in thousandths of a millimetre,
// are the same paper.
constexpr LONG kFormTolerance = 1000;
// The public record's size up to the end of its form name.
constexpr WORD kFormNameEnd = offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName);

// True when the printer's stored print method begins with "5" or "7": methods
// that hold the job at the printer, for which the pop-ups are asked elsewhere.
bool PrintMethodSkipsPopups(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return false;
    WCHAR path[MAX_PATH] = {};
    WCHAR method[MAX_PATH] = {};
    const int perUser = IsTerminalServicesPrinter(printer) ? 1 : 0;
    if (info->pPrinterName != nullptr && GetIniFileNameForPrinter(path, nullptr, perUser, printer))
        ReadIniString(info->pPrinterName, kPrnMethodKey, u"", method, MAX_PATH, path);
    GlobalFree(info);
    return method[0] == u'5' || method[0] == u'7';
}

// Copies `form` into `out`, its name into `name` (32 characters, cut to 31 and a
// terminator) and `out`'s name pointing there.
void CopyForm(const FORM_INFO_1W& form, FORM_INFO_1W* out, WCHAR* name) {
    *out = form;
    int length = 0;
    if (form.pName != nullptr)
        while (length < CCHFORMNAME - 1 && form.pName[length] != 0) ++length;
    std::memcpy(name, form.pName, static_cast<size_t>(length) * sizeof(WCHAR));
    name[length] = 0;
    out->pName = name;
}

// Writes the form found at `index` into the job's record: its size in tenths of a
// millimetre, its paper index and its name, cut to fit the 32-character field.
void ApplyFormToRecord(const FORM_INFO_1W& form, DWORD index, DEVMODEW* record) {
    record->dmPaperWidth = static_cast<SHORT>(form.Size.cx / 100);
    record->dmPaperLength = static_cast<SHORT>(form.Size.cy / 100);
    record->dmPaperSize = static_cast<SHORT>(index + 1);
    record->dmFields |= DM_FORMNAME;
    WCHAR name[CCHFORMNAME];
    FORM_INFO_1W copy;
    CopyForm(form, &copy, name);
    std::memset(record->dmFormName, 0, sizeof record->dmFormName);
    std::memcpy(record->dmFormName, name, sizeof name);
}

// True when form name `name` equals the record's form name, which fills its whole
// field when it has no terminator there.
bool IsRecordFormName(const WCHAR* name, const WCHAR (&field)[CCHFORMNAME]) {
    for (int i = 0; i < CCHFORMNAME; ++i) {
        if (name[i] != field[i]) return false;
        if (name[i] == 0) return true;
    }
    return name[CCHFORMNAME] == 0;
}

}  // namespace

int ShowStartDocPopups(HANDLE printer, DWORD bits) {
    if (PrintMethodSkipsPopups(printer)) return 0;
    SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeOtherEntryPoints);
    if (ctx == nullptr) return 0;
    const DWORD mask = ((bits & kPopupBillingCode) != 0 ? kJobMask_BillingCode : 0) |
                       ((bits & kPopupAuthentication) != 0 ? kAuthenticationItems : 0);
    ExportJobControlItems(ctx, mask);
    HWND owner = GetActiveWindow();
    if ((bits & kPopupBillingCode) != 0) OpenSubDialog(ctx, kOpenSubDialog, kIdd_DIALOG_POP_BILLINGCODE, owner);
    if ((bits & kPopupAuthentication) != 0) OpenSubDialog(ctx, kOpenSubDialog, kIdd_DIALOG_POP_AUTHENTICATION, owner);
    OpenJobControl(ctx);
    SaveJobControlValues(ctx, mask);
    CloseJobControl(ctx);
    ReleaseSettingsContext(ctx);
    return 1;
}

FORM_INFO_1W* EnumPrinterForms(HANDLE printer, DWORD* count) {
    if (count == nullptr) return nullptr;
    *count = 0;
    DWORD needed = 0, returned = 0;
    if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0)
        return nullptr;
    auto* forms = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, needed));
    if (forms == nullptr) return nullptr;
    if (!EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(forms), needed, &needed, &returned) || returned == 0) {
        GlobalFree(forms);
        return nullptr;
    }
    *count = returned;
    return forms;
}

int MatchDevmodeFormToForms(HANDLE printer, DEVMODEW* record, FORM_INFO_1W* form, WCHAR* formName) {
    // A record too short to hold a form name (an old public layout) is left as it
    // is: its paper fields and name would lie past the caller's record.
    if (record->dmSize < kFormNameEnd) return kFormNotFound;
    DWORD count = 0;
    FORM_INFO_1W* forms = EnumPrinterForms(printer, &count);
    if (forms == nullptr) return kFormNotFound;
    DWORD match = count;
    int outcome = kFormNotFound;
    if ((record->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH) &&
        record->dmPaperWidth > 0 && record->dmPaperLength > 0) {
        const LONG width = record->dmPaperWidth * 100, length = record->dmPaperLength * 100;
        for (DWORD i = 0; i < count && match == count; ++i) {
            const LONG dx = forms[i].Size.cx - width, dy = forms[i].Size.cy - length;
            if (dx >= -kFormTolerance && dx <= kFormTolerance && dy >= -kFormTolerance && dy <= kFormTolerance)
                match = i;
        }
        if (match == count) {
            *form = FORM_INFO_1W{FORM_USER, formName, SIZEL{width, length}, RECTL{0, 0, width, length}};
            formName[0] = 0;
            outcome = kFormCustomSize;
        }
    } else if ((record->dmFields & DM_PAPERSIZE) != 0 && record->dmPaperSize >= 1 &&
               static_cast<DWORD>(record->dmPaperSize) <= count) {
        match = static_cast<DWORD>(record->dmPaperSize) - 1;
    } else if ((record->dmFields & DM_FORMNAME) != 0) {
        for (DWORD i = 0; i < count && match == count; ++i)
            if (forms[i].pName != nullptr && IsRecordFormName(forms[i].pName, record->dmFormName)) match = i;
    }
    if (match < count) {
        CopyForm(forms[match], form, formName);
        ApplyFormToRecord(forms[match], match, record);
        outcome = kFormMatched;
    }
    GlobalFree(forms);
    return outcome;
}

INT DocumentEventBody(HANDLE printer, HDC dc, INT event, ULONG, PVOID, ULONG, PVOID) {
    switch (static_cast<WORD>(event)) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_STARTDOCPOST:
        return 1;
    case DOCUMENTEVENT_STARTDOC: {
        CheckFirstUseOfPrinter(printer);
        SendEscapeTextRows(printer, dc);
        DWORD popups = 0;
        if (IsBuildSwitchOn(kSwitchStartDocPopups) && ReadUserCustomizePopup(printer, &popups))
            ShowStartDocPopups(printer, popups);
        return 1;
    }
    case DOCUMENTEVENT_STARTPAGE:
        CheckFirstUseOfPrinter(printer);
        return 1;
    default:
        return 0;
    }
}

BOOL QueryPrintBody(DEVQUERYPRINT_INFO* info) {
    if (info == nullptr) return FALSE;
    if (info->pDevMode == nullptr) return TRUE;
    if (CheckFirstUseOfPrinter(info->hPrinter) != 1) return TRUE;
    SettingsContext* ctx = CreateSettingsContext(info->hPrinter, info->hPrinter, nullptr, kModeOtherEntryPoints);
    if (ctx == nullptr) return FALSE;
    BOOL answer = FALSE;
    if (AdoptIncomingDevmode(ctx, info->pDevMode, kAdoptQueryPrint)) {
        FORM_INFO_1W form{};
        WCHAR name[CCHFORMNAME] = {};
        MatchDevmodeFormToForms(info->hPrinter, info->pDevMode, &form, name);
        answer = TRUE;
    }
    ReleaseSettingsContext(ctx);
    return answer;
}
