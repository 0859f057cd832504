// Fuzz target: the printer-interface library's side of the job-control library, on
// a printer-interface context of an installed Lineo 520 whose driver folder holds
// the hostile job-control double: the store operations the sheets call (open, load,
// save, clear and save, close), the slots called directly on an open connection
// (drop a value, the library's dialog, connection flags, properties), the
// job-control settings kept in printer data under their own names (plain and
// sealed), the clearing of kinds, the check whether the library can be used, the
// hand-over after install and the card-authentication query. The library answers
// every call from the input, and anybody who can write the printer's data can put
// anything under the settings' names.
//
// Input: byte 0 picks the road, bytes 1-2 a kind mask, byte 3 a kind; then up to
// four printer-data values (a count byte, then each a name byte picking one of the
// job-control settings' names, a type byte, a length byte and that many bytes); the
// rest are the library's answers. Every text a job-control setting holds keeps its
// terminator inside the setting; once closed, no connection is left open and the
// library is unloaded; the values written and the context's settings are put back
// after every input.
//
// Speed: the context and the double are made once; printer data is kept and put
// back only for the names an input writes, since every printer-data call of the
// machine stand-in reads the printer's whole record. Leak checks run in a periodic
// pass rather than after each input.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, the CPU time of
// a run of the corpus alone taken off): 142 at a load of 19 on 8 processors (1,500
// inputs), 103 to 142 at a load of 34 to 35 (1,000 inputs, three runs), short of
// 300. In a profile of 600 inputs with whole call stacks the machine's case-blind
// path lookup (a folder listed for each file opened) is 17% of the time, the printer
// stand-in's copies of the printer's whole record for each printer-data change 13%,
// libFuzzer's feature bookkeeping 10%, the store and reload of the job-control items
// 8%: the stand-ins' costs, not the target's.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/job_control.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/hostile_job_control.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"

namespace {

constexpr int kMostValues = 4;

struct Run {
    SettingsContext* ctx = nullptr;
    HANDLE printer = nullptr;
    std::vector<std::u16string> names;  // the job-control settings' names
    std::u16string library;             // the double's Windows path
};

Run* TheRun() {
    static Run* run = []() -> Run* {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        made->printer = OpenLineoFuzzPrinter();
        if (made->ctx == nullptr || made->printer == nullptr) return nullptr;
        InstallHostileJobControl();
        made->library = std::u16string(kDriverFilesFolder) + u"\\" + kJobControlLibraryName;
        for (const JobControlItemRow& row : kJobControlItemTable) {
            WORD ids[2] = {};
            GetJobControlKindSettings(row.item, &ids[0], &ids[1]);
            for (WORD id : ids)
                if (const WCHAR* name = id != 0 ? GetFieldName(made->ctx, id) : nullptr) made->names.emplace_back(name);
        }
        return made->names.empty() ? nullptr : made;
    }();
    return run;
}

// One kind: one of the table's, or any number.
DWORD KindOf(uint8_t choice) {
    return choice < 2 * kJobControlItemCount ? kJobControlItemTable[choice % kJobControlItemCount].item : choice;
}

void RunRoad(SettingsContext* ctx, uint8_t road, DWORD mask, DWORD kind) {
    DWORD value = 0;
    switch (road % 7) {
    case 0:  // a dialog's session: open, load, the library's dialog, save, drop, close
        OpenJobControl(ctx);
        LoadJobControlValues(ctx, mask);
        OpenJobControlDialog(ctx);
        SaveJobControlValues(ctx, mask);
        DeleteJobControlValue(ctx, kind);
        CloseJobControl(ctx);
        break;
    case 1:  // the slots of the newer interface versions
        OpenJobControl(ctx);
        ChangeJobControlConnectionFlags(ctx, mask & 0xFF, mask >> 8);
        GetJobControlProperty(ctx, kind, &value);
        CloseJobControl(ctx);
        break;
    case 2:  // the settings in printer data, read back and stored again
        ReloadJobControlItems(ctx, mask);
        StoreJobControlItems(ctx, mask);
        break;
    case 3:
        ClearJobControlItems(ctx, mask);
        ClearJobControlKindItem(ctx, kind);
        OpenJobControl(ctx);
        ClearAndSaveJobControlValues(ctx, mask);
        CloseJobControl(ctx);
        break;
    case 4: SyncJobControlAfterInstall(ctx); break;
    case 5: HasJobControlCardAuth(ctx); break;
    default:
        IsJobControlAvailable(ctx);
        ResetJobControlFlags(ctx);
        ImportJobControlItems(ctx, mask);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr || size < 4) return 0;
    SettingsContext* ctx = run->ctx;
    FuzzReader in(data, size);
    const uint8_t road = in.Byte();
    const DWORD mask = in.Word(2);
    const DWORD kind = KindOf(in.Byte());

    // The printer data the input writes, kept as it was. The road that stores writes
    // back what it read: under a name the input left alone, the value that was there.
    std::vector<const std::u16string*> touched;
    std::vector<KeptPrinterValue> kept;
    const int values = in.Byte() % (kMostValues + 1);
    std::vector<std::pair<const std::u16string*, std::vector<BYTE>>> writes;
    std::vector<DWORD> types;
    for (int i = 0; i < values; ++i) {
        const std::u16string* name = &run->names[in.Byte() % run->names.size()];
        types.push_back(in.Byte() % 4);
        writes.emplace_back(name, in.Bytes(in.Byte()));
        touched.push_back(name);
    }
    for (const std::u16string* name : touched) kept.push_back(KeepPrinterValue(run->printer, *name));
    for (size_t i = 0; i < writes.size(); ++i)
        SetPrinterDataW(run->printer, writes[i].first->c_str(), types[i], writes[i].second.data(),
                        static_cast<DWORD>(writes[i].second.size()));

    // The rest of the input is the library's.
    std::vector<uint8_t> rest;
    while (!in.AtEnd()) rest.push_back(in.Byte());
    SetHostileJobControlAnswers(rest.data(), rest.size());

    PushSettingsSnapshot(ctx);
    RunRoad(ctx, road, mask, kind);
    CheckJobControlTexts(ctx);
    CloseJobControl(ctx);
    if (ctx->working->jobControl.connection != nullptr || GetModuleHandleW(run->library.c_str()) != nullptr) {
        std::fprintf(stderr, "job_control_side: the library stays open after its close\n");
        std::abort();
    }
    PopSettingsSnapshot(ctx, TRUE);
    for (size_t i = touched.size(); i-- > 0;) PutBackPrinterValue(run->printer, *touched[i], kept[i]);
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}
