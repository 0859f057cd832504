// TEMPORARY: the printer-identity services of installation and server
// synchronisation, still to come with them. Until then the client-name read reads
// its value and the server-type report says no print server answered.

#include "core/store/registry_data.h"
#include "ui64/sync/printer_identity.h"

bool HasClientNameData(HANDLE printer) {
    WCHAR name[261] = {};
    return ReadPrinterDataValue(printer, name, sizeof(name) - sizeof(WCHAR), u"ClientName") != 0 && name[0] != 0;
}

bool ReportsServerType17(HANDLE /*printer*/, const WCHAR* /*printerName*/) { return false; }

int SyncServerPresetFiles(SettingsContext* /*ctx*/) { return 0; }
