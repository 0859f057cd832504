// TEMPORARY: the printer-identity services of installation and the rename, still to
// come with them. Until then the client-name read reads its value and the server-type
// report asks the print-server configuration service.

#include "core/store/registry_data.h"
#include "ui64/sync/printer_identity.h"
#include "ui64/sync/server_config_link.h"

bool HasClientNameData(HANDLE printer) {
    WCHAR name[261] = {};
    return ReadPrinterDataValue(printer, name, sizeof(name) - sizeof(WCHAR), u"ClientName") != 0 && name[0] != 0;
}

bool ReportsServerType17(HANDLE printer, const WCHAR* printerName) {
    DWORD type = 0;
    return GetServerTypeOfPrinter(printer, printerName, &type) == 1 && type == kServerTypeFiles;
}
