// Fuzz target: stored state read back from printer data and the user INI file, on a
// settings context of an installed Lineo 520. Anybody who can write the printer's
// data or the user's INI file can put anything there, and the driver reads it back
// whenever a context loads: the stored settings of every area, the custom media
// slots, the three font lists, the administrator's default image and the printer's
// default section, the lock values and the sealed secrets.
//
// Input: byte 0 holds switches (bit 0: the bytes after the values are the user INI
// file; bit 1: the administrator's defaults are brought in step, which writes the
// whole default section key by key and so costs a hundred times a plain read;
// without it the default section is only read); then values, each a 16-bit name number (0xFFFF ends the values), a type
// byte, a 16-bit length and that many bytes (at most eight values), stored as
// printer data under the name of that number in the list of every name the driver
// reads. No input may crash or
// read outside a value; every value written, the user INI file and the context's
// settings are put back after every input.
//
// Speed: the run is set up once, and every reader runs on each input. In a profile
// under the sanitizers (two and a half minutes of a ten-minute run, from its second
// minute on) the default section taken key by key is 42% of the time (its item range
// 28%, its settings-file section 24%; with bit 1 it is also written back key by key,
// 26%) and the stored settings' load 14%; the INI key reads within them are 19% of
// all (the look at the file each key read takes 7%, the user INI file parsed again
// after an input rewrote it 6%, the section and key lookups 6%). Writing the input's
// printer-data values and putting them back is about 3% (the copy of the printer's
// record each change makes is under 1%, so a change without it gains nothing that
// shows). Across the run the comparison tracing is 28%, the sanitizer's runtime a
// quarter (its allocator 8%), the kernel 13%, the memory calls 4% and libFuzzer 1%.
// The leak check after each input, which the parked context's caches set off, was a
// sixth of the time and runs every kLeakCheckPeriod inputs instead.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/admin_locks.h"
#include "core/store/custom_media.h"
#include "core/store/field_persistence.h"
#include "core/store/font_lists.h"
#include "core/store/ini_files.h"
#include "core/store/job_control.h"
#include "fuzz/fuzz_machine.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "ui64/intake/protected_values.h"

namespace {

constexpr int kNumberedRows = 4;
// A few values per input reach every reader's checks.
constexpr size_t kMostValues = 8;
// The job-control kinds whose settings are kept sealed.
constexpr DWORD kSecretKinds[] = {3, 8, 10, 11};

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    std::vector<std::u16string> names;  // every printer-data name the readers read
    std::vector<FieldDescriptor*> secrets;
    std::string userIni;                // the user INI file's host path
    std::string userIniText;            // and its text before any input
};

// Every name under which the readers look into printer data.
std::vector<std::u16string> StoredNames(Run* run) {
    std::vector<std::u16string> names;
    const FieldCatalogue* catalogue = run->ctx->catalogue;
    for (SHORT i = 0; i < catalogue->count; ++i) {
        const FieldDescriptor& row = catalogue->rows[i];
        if (row.storageKind == 1 && row.valueName != nullptr) names.emplace_back(row.valueName);
    }
    for (const char16_t* name : {u"CustomMediaDataNum", u"CustomMediaData", u"DeviceFontNum", u"DeviceFont",
                                 u"OptionFontNum", u"OptionFont", u"FontTableNum", u"LastFontTableNum",
                                 u"DefFontTableNum", u"LockDefaultData"})
        names.emplace_back(name);
    for (const char16_t* table : {u"TTFontTable", u"DevFontTable", u"TTFontDefTable", u"DevFontDefTable"})
        for (int i = 0; i < kNumberedRows; ++i) names.push_back(table + std::u16string(1, u'0' + i));
    for (int group = 0; group < kLockGroupCount; ++group) {
        int count = 0;
        const LockDataValue* values = GetLockDataValues(group, &count);
        for (int i = 0; i < count; ++i) names.emplace_back(values[i].name);
    }
    for (DWORD kind : kSecretKinds) {
        WORD first = 0, second = 0;
        GetJobControlKindSettings(kind, &first, &second);
        for (WORD id : {first, second}) {
            FieldDescriptor* field = id != 0 ? FindFieldDescriptor(run->ctx, id) : nullptr;
            if (field == nullptr || GetFieldName(run->ctx, id) == nullptr) continue;
            run->secrets.push_back(field);
            names.emplace_back(GetFieldName(run->ctx, id));
        }
    }
    return names;
}

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenLineoFuzzContext(kModeCommandBase, &made->printer);
        if (made->ctx == nullptr || !QvexMapPath(GetUserIniPath(made->ctx), &made->userIni))
            return static_cast<Run*>(nullptr);
        // The stores hold what a printer in use holds before the input changes it.
        SaveUserIniFields(made->printer, made->ctx);
        SaveCustomMediaData(made->printer, made->ctx);
        SaveLockDefaultData(made->printer, made->ctx);
        SaveDefaultSection(made->ctx);
        made->userIniText = ReadHostFileText(made->userIni);
        made->names = StoredNames(made);
        return made;
    }();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    Run* run = TheRun();
    if (run == nullptr || size < 1) return 0;
    HANDLE printer = run->printer;
    SettingsContext* ctx = run->ctx;
    const bool withIni = (data[0] & 1) != 0;

    // The values, each kept as it was before it is overwritten.
    std::vector<std::pair<std::u16string, KeptPrinterValue>> written;
    size_t at = 1;
    while (at + 2 <= size && written.size() < kMostValues) {
        const unsigned number = data[at] | data[at + 1] << 8;
        at += 2;
        if (number == 0xFFFF || at + 3 > size) break;
        const std::u16string& name = run->names[number % run->names.size()];
        const DWORD type = data[at] % 12;
        size_t length = data[at + 1] | data[at + 2] << 8;
        at += 3;
        length = std::min(length, size - at);
        written.emplace_back(name, KeepPrinterValue(printer, name));
        SetPrinterDataW(printer, name.c_str(), type, data + at, static_cast<DWORD>(length));
        at += length;
    }
    if (withIni) {
        std::ofstream(run->userIni, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(size - at));
    }
    const KeptPrinterValue lockDefault = KeepPrinterValue(printer, u"LockDefaultData");

    PushSettingsSnapshot(ctx);
    LoadStoredSettings(printer, -1, ctx);
    LoadCustomMediaData(printer, ctx);
    LoadFontLists(printer, ctx);
    ApplyLockedValues(printer, ctx);
    LoadLockDefaultData(printer, ctx);
    if (data[0] & 2) SyncAdminDefaults(ctx);
    else LoadDefaultSection(ctx);
    for (FieldDescriptor* field : run->secrets) LoadSealedField(printer, ctx, field, GetFieldName(ctx, WORD(field->id)));
    FreeFontListFields(ctx);
    PopSettingsSnapshot(ctx, TRUE);

    // What the input and the readers wrote goes back, newest first.
    PutBackPrinterValue(printer, u"LockDefaultData", lockDefault);
    for (auto it = written.rbegin(); it != written.rend(); ++it) PutBackPrinterValue(printer, it->first, it->second);
    std::ofstream(run->userIni, std::ios::binary | std::ios::trunc) << run->userIniText;
    return 0;
}
