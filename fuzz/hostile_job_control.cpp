// The hostile job-control library double of the fuzz targets.

#include "fuzz/hostile_job_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/job_control.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

// The answers, read from the front.
struct Input : FuzzReader {
    using FuzzReader::FuzzReader;
    // A status: mostly success, else one of the answers the driver knows, else any.
    DWORD Status() {
        // Five of the eight remainders report success, so most calls get past the status check and
        // deeper into the driver; byte 13, for instance, leaves 5 and answers kJobControlNoValue.
        switch (Byte() % 8) {
        case 5: return kJobControlNoValue;
        case 6: return kJobControlBadItem;
        // The low bit is forced on so that this arbitrary status can't come out as 0, which means
        // success.
        case 7: return Word() | 1;
        default: return 0;
        }
    }
    // A length: small, around the buffers' sizes, or huge.
    DWORD Length() {
        // The byte picks the range and a further draw gives the value; the last range starts at
        // 0xFFFF0000, far above a real buffer's size.
        switch (Byte() % 4) {
        case 0: return Byte();
        case 1: return Word() & 0x3FF;
        case 2: return Word();
        default: return 0xFFFF0000u | Word();
        }
    }
};
// One cursor serves every function of the double, so the order and number of draws decide what an
// input means. Adding or moving a draw changes how existing inputs play out.
Input gInput;
// Handles are just numbers counted up from a non-null start; nothing stands behind them, so
// closing one frees nothing. The count isn't reset between inputs.
UINT_PTR gNextHandle = 0x5000;

HANDLE NewHandle() { return reinterpret_cast<HANDLE>(gNextHandle++); }

DWORD Open(LPCWSTR, HANDLE* connection) {
    const DWORD status = gInput.Status();
    // On failure the caller's handle stays untouched, so the driver must not rely on it.
    if (status == 0) *connection = NewHandle();
    return status;
}
DWORD Close(HANDLE) { return 0; }
DWORD Read(HANDLE, DWORD, DWORD, void* buffer, DWORD size, DWORD* needed) {
    *needed = gInput.Length();
    const DWORD status = gInput.Status();
    // The count filled is a second draw, unrelated to the size reported in `needed`, and the
    // buffer is filled even when the status is a failure. The cut to `size` keeps the write
    // inside: a drawn length of 0xFFFF0000 with a 64-byte buffer writes 64 bytes.
    if (buffer != nullptr) gInput.Fill(buffer, std::min<DWORD>(size, gInput.Length()));
    return status;
}
DWORD Write(HANDLE, DWORD, DWORD, const void*, DWORD) { return gInput.Status(); }
DWORD Drop(HANDLE, DWORD) { return 0; }
DWORD Dialog(HANDLE, DWORD, void*) { return 0; }
DWORD Flags(HANDLE, DWORD, DWORD) { return gInput.Status(); }
DWORD Property(HANDLE, DWORD, DWORD, DWORD, void* buffer, DWORD size, DWORD* sizeOut) {
    // At most four bytes are written, yet four are always reported: a caller passing a size of 2
    // gets two bytes and is told four.
    gInput.Fill(buffer, std::min<DWORD>(size, 4));
    *sizeOut = 4;
    return gInput.Status();
}
DWORD State(HANDLE, DWORD, DWORD* flags) {
    *flags = gInput.Byte();
    return gInput.Status();
}
JobControlInterface gMain = {Open, Close, Read, Write, Drop, Dialog, Flags, Property, State};

DWORD TransformOpen(DWORD, HANDLE* handle) {
    const DWORD status = gInput.Status();
    if (status == 0) *handle = NewHandle();
    return status;
}
DWORD TransformClose(HANDLE) { return 0; }
DWORD TransformSetProperty(HANDLE, DWORD, const void* data, DWORD size) {
    // Reads what it was given, so that a wrong size shows.
    volatile BYTE sum = 0;
    // The sum is volatile so that the compiler can't drop the loop as unused; each byte is really
    // read, and a sanitizer can catch a size beyond the data.
    for (DWORD i = 0; i < size; ++i) sum = static_cast<BYTE>(sum + static_cast<const BYTE*>(data)[i]);
    return gInput.Status();
}
DWORD Transform(HANDLE, const BYTE* input, DWORD length, BYTE* output, DWORD capacity, DWORD* outputLength) {
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < length; ++i) sum = static_cast<BYTE>(sum + input[i]);
    *outputLength = gInput.Length();
    // The reported output length was drawn separately and isn't cut to `capacity`, so it may claim
    // far more than was written here.
    if (output != nullptr) gInput.Fill(output, std::min<DWORD>(capacity, gInput.Length()));
    return gInput.Status();
}
JobControlTransformInterface gTransform = {TransformOpen, TransformClose, TransformSetProperty, Transform};

DWORD GetInterface(WORD version, JobControlInterface** table) {
    const DWORD status = gInput.Status();
    // A refusal leaves `table` unset.
    if (status != 0) return status;
    if (version == kJobControlTransformVersion) {
        JobControlTransformInterface* transform = &gTransform;
        // The transform table has another type than the parameter declares, so its address is
        // copied in as raw bytes; a caller asking for this version must read the result as a
        // JobControlTransformInterface pointer.
        std::memcpy(table, &transform, sizeof transform);
    } else {
        *table = &gMain;
    }
    return 0;
}
// Both tables are static objects, so there is nothing to release.
DWORD DisposeInterface(JobControlInterface*) { return 0; }

// The settings the items write; each must hold its text with a terminator.
constexpr WORD kItemTexts[] = {kId_qdmUserCode,       kId_qdmOwnerName,
                               kId_wdmJOBPassword,    kId_qdmUserID,
                               kId_qdmDocumentName,   kId_wdmStoredPassword,
                               kId_wdmAuthenticationUserName, kId_wdmAuthenticationPassword,
                               kId_wdmAuthenticationNetworkKey, kId_wdmBillingCode};

}  // namespace

void InstallHostileJobControl() {
    const std::u16string library = std::u16string(kDriverFilesFolder) + u"\\" + kJobControlLibraryName;
    // The file holds only six placeholder bytes; the functions come from the exports registered
    // below under the library's bare name.
    WriteFuzzInput(library.c_str(), reinterpret_cast<const uint8_t*>("double"), 6);
    QvexRegisterModule(kJobControlLibraryName,
                       {{kJobControlGetInterfaceExport, reinterpret_cast<FARPROC>(GetInterface)},
                        {kJobControlDisposeInterfaceExport, reinterpret_cast<FARPROC>(DisposeInterface)}});
}

SettingsContext* HostileJobControlContext(HANDLE* printer) {
    static HANDLE opened = nullptr;
    // The set-up runs once and its result is kept, so a failure is not retried: later calls return
    // null as well.
    static SettingsContext* ctx = [] {
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed", &nothing, 0);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return static_cast<SettingsContext*>(nullptr);
        // The double goes in before the printer is opened and the context is made, so it is
        // already in place if either reaches for the library.
        InstallHostileJobControl();
        if (!OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &opened, nullptr))
            return static_cast<SettingsContext*>(nullptr);
        return CreateSettingsContext(opened, opened, nullptr, kModeCommandBase);
    }();
    *printer = opened;
    return ctx;
}

// Replaces the whole reader, so leftovers of the previous input can't leak into this one.
void SetHostileJobControlAnswers(const uint8_t* data, size_t size) { gInput = Input(data, size); }

// Takes from the same cursor as the double's answers, so each call shifts what the driver is told
// next.
uint8_t NextHostileJobControlByte() { return gInput.Byte(); }

void CheckJobControlTexts(SettingsContext* ctx) {
    for (WORD id : kItemTexts) {
        FieldDescriptor* field = FindFieldDescriptor(ctx, id);
        const BYTE* value = GetFieldAddress(ctx, field);
        if (value == nullptr) continue;
        const UINT fieldSize = GetPackedSize(field->packed);
        // strnlen stops at the field's size and returns it when no terminator was found. In a
        // 9-byte field, eight characters and a zero pass, while nine characters abort.
        if (strnlen(reinterpret_cast<const char*>(value), fieldSize) >= fieldSize) {
            std::fprintf(stderr, "setting %u holds a text without its terminator\n", id);
            std::abort();
        }
    }
}
