// TEMPORARY: the driver interface frame and its settings services, still to come.
// Until then no handle is open, the version in force is the lowest and nothing is
// enabled, and the services answer as for a setting without a dialog control.

#include "core/model/node_queries.h"
#include "exclude/drv/api_frame.h"
#include "exclude/drv/interface_services.h"

SettingsContext* FindApiHandleContext(ApiHandle /*handle*/) { return nullptr; }
int SetApiLastError(SettingsContext* /*ctx*/, int /*code*/) { return 0; }
int GetCurrentApiVersion() { return 3; }
int GetOfferedApiVersion() { return 3; }
int GetStatusIdLimit(int /*range*/) { return 3; }
int GetCapsIdLimit(int /*range*/) { return 3; }
bool IsApiIdEnabled(int /*kind*/, DWORD /*id*/) { return false; }
bool OpenApiPrinter(SettingsContext* /*ctx*/, HANDLE* printer, PRINTER_DEFAULTSW* /*defaults*/) {
    if (printer != nullptr) *printer = nullptr;
    return false;
}
void CloseApiPrinter(HANDLE /*printer*/) {}

ModelOffset GetEffectiveItemNode(WORD setting, SettingsContext* ctx) { return GetItemNode(setting, ctx); }
bool IsTerminalServicesContext(SettingsContext* /*ctx*/) { return false; }
bool IsTerminalServicesNonAdmin(SettingsContext* /*ctx*/) { return false; }
bool IsUserMacro160(SettingsContext* /*ctx*/) { return false; }
bool NeedsMarginRecheck(SettingsContext* /*ctx*/, DWORD /*statusId*/) { return false; }
void ClearMarginsIfSwitchedOff(SettingsContext* /*ctx*/) {}
