// Fuzz target: what the printer reports over the bidirectional channel, and the
// device-configuration INI file in which a kept result waits, on a settings context
// of an installed Lineo 520 on a bidirectional port.
//
// Byte 0 picks the reader (its value modulo 3). 0: a device query, full or (bit 7)
// of the versions only, through a library double whose every answer comes from the
// rest of the input: the open status, the model name it reports, the entry counts,
// the sizes a size query answers, the bytes delivered and the size it says it
// delivered. The double writes only within the buffers it is given, as the
// library's contract says. 1: the rest of the input is the device-configuration INI
// file, and the kept result is read from it and applied. 2: the rest is a print
// server's copy of that file, whose section of the server's printer becomes this
// printer's.
//
// No input may crash or read outside a reply; the context's settings are put back
// and the INI file removed after every input.
//
// Speed: a reply that is taken saves the device's settings to the device INI and
// the printer's data and loads the stored settings back, as the driver does; those
// writes and reads are most of an input's time. The leak check runs every
// kLeakCheckPeriod inputs rather than after each: after each it took two thirds of
// the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/bidi_query.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/ini_files.h"
#include "core/store/server_sync.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "tools/printer_install.h"

namespace {

constexpr char16_t kModel[] = u"Lineo 520";
constexpr char16_t kServerPrinter[] = u"SRV Lineo";
constexpr char16_t kServerCopy[] = u"C:\\_qvex\\server\\ZQ00C171.ini";

// The replies, read from the front.
struct Input : FuzzReader {
    using FuzzReader::FuzzReader;
    // A size: small, around a reply's size, or huge.
    DWORD Size() {
        switch (Byte() % 4) {
        case 0: return Byte();
        case 1: return Word() & 0x3FF;
        case 2: return Word() | static_cast<DWORD>(Word()) << 16;
        default: return 0;
        }
    }
    // An entry count: mostly small, else none (-1) or any.
    LONG Count() {
        const uint8_t choice = Byte();
        if (choice < 200) return choice % 40;
        if (choice < 230) return -1;
        return static_cast<LONG>(Word() | static_cast<DWORD>(Word()) << 16);
    }
};
Input gInput;

HANDLE const kConnection = reinterpret_cast<HANDLE>(0x1001);
HANDLE const kRequest = reinterpret_cast<HANDLE>(0x2002);

DWORD OpenPrinter(LPCWSTR, HANDLE* connection, DWORD* status) {
    const uint8_t choice = gInput.Byte();
    if (choice == 0xFF) return 0;
    *connection = kConnection;
    *status = choice == 0xFE ? 0 : 1;
    return 1;
}
DWORD Close(HANDLE) { return 1; }
DWORD RequestData(HANDLE, HANDLE* request, DWORD, DWORD* word) {
    *request = kRequest;
    *word = gInput.Byte();
    SetLastError(kBidiErrorNone);
    return gInput.Byte() != 0xFF;
}
DWORD RequestGroup(HANDLE, HANDLE* request, WORD, DWORD) {
    *request = kRequest;
    SetLastError(kBidiErrorNone);
    return gInput.Byte() != 0xFF;
}
// The model the printer reports: the driver's own, or a text of the input.
DWORD ModelName(HANDLE, DWORD, LPWSTR buffer, DWORD characters) {
    if (characters == 0) return 0;
    std::u16string name = kModel;
    if (gInput.Byte() >= 0xF0) {
        name.clear();
        for (uint8_t c = gInput.Byte(); c != 0 && name.size() < 80; c = gInput.Byte()) name.push_back(c);
    }
    const size_t n = std::min<size_t>(name.size(), characters - 1);
    std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return 1;
}
// A reply: the size query answers any size; a read fills at most the buffer given
// and reports any delivered size.
void Answer(BYTE* buffer, DWORD size, DWORD* sizeOut) {
    if (buffer == nullptr) {
        *sizeOut = gInput.Size();
        return;
    }
    const DWORD filled = std::min<DWORD>(size, gInput.Size());
    for (DWORD i = 0; i < filled; ++i) buffer[i] = gInput.Byte();
    *sizeOut = (gInput.Byte() & 3) == 3 ? gInput.Size() : filled;
}
LONG GetItem(HANDLE, DWORD, BYTE* buffer, DWORD size, DWORD* sizeOut) {
    *sizeOut = 0;
    const LONG count = gInput.Count();
    if (count == -1) return -1;
    Answer(buffer, size, sizeOut);
    return count;
}
DWORD GetGroupItem(HANDLE, WORD, DWORD, BYTE* buffer, DWORD size, DWORD* sizeOut) {
    *sizeOut = 0;
    if (gInput.Byte() == 0xFF) {
        SetLastError(2);
        return 0;
    }
    Answer(buffer, size, sizeOut);
    if (buffer == nullptr) {
        // The library reports a key's size through a failure with error 5.
        SetLastError(kBidiErrorSizeOnly);
        return 0;
    }
    return 1;
}
BOOL Initialize(BidiLibraryInterface* table) {
    *table = BidiLibraryInterface{0x5632, OpenPrinter, Close, RequestData, RequestGroup, ModelName, nullptr,
                                  GetItem,  GetGroupItem};
    return TRUE;
}

struct Run {
    SettingsContext* ctx = nullptr;
    WCHAR deviceIni[MAX_PATH] = {};
};

// The printer on a bidirectional port with the double in its driver folder, the
// driver INI naming its model, and a context, made on the first input.
Run* TheRun() {
    static Run* run = [] {
        HANDLE printer = OpenLineoFuzzPrinter();
        const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        if (printer == nullptr || !QvexSetPrinterAttributes(name, PRINTER_ATTRIBUTE_ENABLE_BIDI))
            return static_cast<Run*>(nullptr);
        const std::u16string library = std::u16string(kDriverFilesFolder) + u"\\" + kBidiLibraryName;
        WriteFuzzInput(library.c_str(), reinterpret_cast<const uint8_t*>("double"), 6);
        QvexRegisterModule(kBidiLibraryName, {{kBidiInitializeExport, reinterpret_cast<FARPROC>(Initialize)}});
        auto* made = new Run;
        made->ctx = CreateSettingsContext(printer, printer, nullptr, kModeCommandBase);
        if (made->ctx == nullptr || !GetDeviceConfigIniPath(made->deviceIni, made->ctx)) return static_cast<Run*>(nullptr);
        WritePrivateProfileStringW(name.c_str(), u"Models", kModel, GetDriverIniPath(made->ctx));
        return made;
    }();
    return run;
}

}  // namespace

// The heap an input leaves changed (caches, parked contexts) made libFuzzer's leak
// check after each input most of the run: the check runs every kLeakCheckPeriod
// inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr || size < 1) return 0;
    SettingsContext* ctx = run->ctx;
    PushSettingsSnapshot(ctx);
    switch (data[0] % 3) {
    case 0:
        gInput = Input(data + 1, size - 1);
        RunBidiQuery(ctx, (data[0] & 0x80) != 0 ? DWORD{kBidiVersionsOnly} : DWORD{0});
        break;
    case 1:
        WriteFuzzInput(run->deviceIni, data + 1, size - 1);
        LoadBidiSettingsFromFile(run->deviceIni, ctx);
        LoadBidiFunc(ctx);
        ReadTwoColorPrintFlag(ctx, 10434);
        ApplyStoredBidiSettingsVariant(ctx, FALSE);
        break;
    case 2: {
        WriteFuzzInput(kServerCopy, data + 1, size - 1);
        ServerConfigLink link{};
        std::char_traits<char16_t>::copy(link.serverPrinterName, kServerPrinter, std::size(kServerPrinter));
        RefreshBidiSettingsFromServer(kServerCopy, &link, ctx);
        break;
    }
    }
    DeleteFileW(run->deviceIni);
    PopSettingsSnapshot(ctx, TRUE);
    PeriodicLeakCheck();
    return 0;
}
