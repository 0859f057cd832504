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
// without it the default section is only read); then values, each a 16-bit name
// number (0xFFFF ends the values), a type byte, a 16-bit length and that many bytes
// (at most eight values), stored as printer data under the name of that number in
// the list of every name the driver reads. No input may crash or read outside a
// value; every value written, the user INI file and the context's settings are put
// back after every input.
//
// Roads: the cheap readers (the custom media slots, the font lists, the lock values
// and the default image, the sealed secrets) run on every input. The costly ones each
// run on a share of the inputs, picked by a hash of the input, so that an input
// always takes the same roads; the corpus replay takes them all. The stored settings
// of every area (about 4 ms) load on one input in 19, the default section is read key
// by key (about 8 ms) on one in 47, and the administrator's defaults are brought in
// step (about 45 ms) on one in 128 of the inputs with bit 1; the others with bit 1
// read the default section as an input without it. The shares are pairwise coprime,
// so on an input that leaves the font table alone each road is picked apart from the
// others. An input that sets the font table's stored count has that table read row by
// row (and written from the model when the count cannot be read), so the font lists
// run on one input in 1 + count / 16 of those (in 2 when the count cannot be read),
// and the stored settings, which load the lists too, that many times less often. The
// user INI bytes are written only when a reader of that file runs: a rewrite makes
// the next read parse the file again.
//
// Put back: a value the input writes twice is kept and put back once, the stored
// default image only when the defaults were brought in step (no other reader writes
// it), and the user INI file only when an input wrote it or its text changed.
//
// Speed: the run is set up once. In a profile under the sanitizers (a minute, after
// the corpus was read in) the default section read key by key is 18% of the time,
// bringing the defaults in step 16%, the stored settings' load 15% (the user INI file
// parsed again after an input rewrote it 7%), writing the input's printer-data values
// and putting them back 19%, the font lists 9% and the other cheap readers 7%.
// Across the run the comparison tracing is 28%, libFuzzer 12%, the sanitizer's
// runtime 10%, the kernel 10% and the memory calls 3%. The leak check after each
// input, which the parked context's caches set off, runs every kLeakCheckPeriod
// inputs instead.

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
// One input in this many loads the stored settings of every area (about 4 ms).
constexpr unsigned kStoredSettingsShare = 19;
// One input in this many reads the default section key by key (about 8 ms).
constexpr unsigned kDefaultSectionShare = 47;
// One input with bit 1 in this many brings the administrator's defaults in step
// (about 45 ms: the default section read and then written back key by key).
constexpr unsigned kSyncShare = 128;
// Rows of a stored font table that cost about as much as all the other cheap readers.
constexpr unsigned kTableRowsPerWeight = 16;

// A printer-data value the input overwrote: its name's place in the list of names,
// and the value as it was.
struct Written {
    size_t name;
    KeptPrinterValue kept;
};

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    std::vector<std::u16string> names;  // every printer-data name the readers read
    std::vector<FieldDescriptor*> secrets;
    std::string userIni;                // the user INI file's host path
    std::string userIniText;            // and its text before any input
    std::vector<Written> written;       // this input's values, kept for the whole run
    size_t tableCount = 0;              // where the font table's count is in names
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
        const auto tableCount = std::find(made->names.begin(), made->names.end(), u"FontTableNum");
        made->tableCount = size_t(tableCount - made->names.begin());
        return made;
    }();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    Run* run = TheRun();
    if (run == nullptr || size < 1) return 0;
    HANDLE printer = run->printer;
    SettingsContext* ctx = run->ctx;
    // The values, each kept as it was before the input first overwrites it.
    std::vector<Written>& written = run->written;
    written.clear();
    size_t at = 1;
    unsigned tableWeight = 1;  // what the font lists cost against a stored table of usual length
    for (size_t values = 0; at + 2 <= size && values < kMostValues; ++values) {
        const unsigned number = data[at] | data[at + 1] << 8;
        at += 2;
        if (number == 0xFFFF || at + 3 > size) break;
        const size_t name = number % run->names.size();
        const DWORD type = data[at] % 12;
        size_t length = data[at + 1] | data[at + 2] << 8;
        at += 3;
        length = std::min(length, size - at);
        if (std::none_of(written.begin(), written.end(), [&](const Written& w) { return w.name == name; }))
            written.push_back({name, KeepPrinterValue(printer, run->names[name])});
        SetPrinterDataW(printer, run->names[name].c_str(), type, data + at, static_cast<DWORD>(length));
        if (name == run->tableCount) {
            const int rows = length >= 2 ? int16_t(data[at] | data[at + 1] << 8) : 0;
            tableWeight = length >= 2 ? 1 + unsigned(std::max(rows, 0)) / kTableRowsPerWeight : 2;
        }
        at += length;
    }
    // The costly readers, each on its own share of the inputs. A font table whose
    // stored count the input set is read row by row (and, when the count cannot be
    // read, first written from the model), so both readers of the font lists run
    // the less often the longer it is.
    const bool loadsStored = TakesCostlyRoad(data, size, kStoredSettingsShare * tableWeight);
    const bool loadsFontLists = TakesCostlyRoad(data, size, tableWeight);
    const bool syncs = (data[0] & 2) != 0 && TakesCostlyRoad(data, size, kSyncShare);
    const bool readsDefault = !syncs && TakesCostlyRoad(data, size, kDefaultSectionShare);
    // Only those readers look into the user INI file: on an input that takes none of
    // them, writing the file would only make the next one parse it again.
    const bool withIni = (data[0] & 1) != 0 && (loadsStored || syncs || readsDefault);

    if (withIni) {
        std::ofstream(run->userIni, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(size - at));
    }
    // Only the bringing in step writes the stored image.
    KeptPrinterValue lockDefault;
    if (syncs) lockDefault = KeepPrinterValue(printer, u"LockDefaultData");

    PushSettingsSnapshot(ctx);
    if (loadsStored) LoadStoredSettings(printer, -1, ctx);
    LoadCustomMediaData(printer, ctx);
    if (loadsFontLists) LoadFontLists(printer, ctx);
    ApplyLockedValues(printer, ctx);
    LoadLockDefaultData(printer, ctx);
    if (syncs) SyncAdminDefaults(ctx);
    else if (readsDefault) LoadDefaultSection(ctx);
    for (FieldDescriptor* field : run->secrets) LoadSealedField(printer, ctx, field, GetFieldName(ctx, WORD(field->id)));
    FreeFontListFields(ctx);
    PopSettingsSnapshot(ctx, TRUE);

    // What the input and the readers wrote goes back, newest first. The user INI
    // file is written again only when it changed: a rewrite makes the next read
    // parse it again.
    if (syncs) PutBackPrinterValue(printer, u"LockDefaultData", lockDefault);
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        PutBackPrinterValue(printer, run->names[it->name], it->kept);
    if (withIni || syncs || ReadHostFileText(run->userIni) != run->userIniText)
        std::ofstream(run->userIni, std::ios::binary | std::ios::trunc) << run->userIniText;
    return 0;
}
