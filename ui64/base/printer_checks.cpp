// Printer and platform tests of the interface library: each reads what it needs
// anew (the printer's level-2 information, printer data, the version record), since
// the sheets and the spooler's calls may meet a printer that changed meanwhile.

#include "ui64/base/printer_checks.h"

#include "core/settings/printer_info.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/system.h"

namespace {

// The version record, or false when the system does not give it.
bool ReadVersion(OSVERSIONINFOEXW* version) {
    *version = {};
    version->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(version)) != FALSE;
}

}  // namespace

int IsRemotePrinterName(const WCHAR* printerName) {
    if (printerName == nullptr) return 0;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, kPrinterReadAccess};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName, &printer, &defaults)) return 0;
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    const int answer = IsServerPrinterInfo(info) ? 1 : 0;
    if (info != nullptr) GlobalFree(info);
    ClosePrinter(printer);
    return answer;
}

bool IsLocalPrinter(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return true;
    const bool local = !IsServerPrinterInfo(info);
    GlobalFree(info);
    return local;
}

bool IsServerPrinterInfo(const PRINTER_INFO_2W* info) {
    return info != nullptr && info->pServerName != nullptr;
}

bool IsOsMajorAbove5() {
    OSVERSIONINFOEXW version;
    return ReadVersion(&version) && version.dwMajorVersion >= 6;
}

bool IsWin2000BeforeSp4() {
    OSVERSIONINFOEXW version;
    return ReadVersion(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0 &&
           version.wServicePackMajor < 4;
}

bool IsWin2000Sp4() {
    OSVERSIONINFOEXW version;
    return ReadVersion(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0 &&
           version.wServicePackMajor == 4;
}

bool IsAdminChangeSet(HANDLE printer, DWORD* value) {
    DWORD read = 0;
    if (!ReadPrinterDataValue(printer, &read, sizeof(read), u"AdminChange")) return false;
    if (value != nullptr) *value = read;
    return read != 0;
}

int TestByteBit(DWORD value, int bit) {
    if (bit < 0 || bit > 7) return 0;
    return static_cast<int>((value & 0xFF) >> bit) & 1;
}
