// Fuzz target: a settings file of arbitrary bytes taken in as a preset, as the
// maintenance dialog's Load button takes each file the user chose
// (qvexui::TakeInPresetFile), on a printer-interface context of an installed
// Lineo 520. The file is outside input: its name and comment are read from its list
// section (its title stands in for a missing name), its entry is added to the
// preset list of the user INI and the preset is applied, which loads the whole file
// into the context's settings. No file may crash the take-in or make it read outside
// the file; the entry added must name the file (or nothing, where the file was of
// another driver version, machine or language and left its slot), and its name and
// comment must end inside their rooms. The context's settings and the user INI are put back after
// every input.
//
// Reach: no shipped model (410, 520, 630) gives the Load button an entry in its
// description, so the button opens no file dialog and a user reaches this road on
// none of them; the target calls the take-in itself, the one step past the dialog,
// so that the reader is fuzzed should a model offer the button.
//
// Input: byte 0 picks the file's name (even: "Chosen.qsr", odd: "chosen", no
// extension, whose title is the whole name); the rest is the file.
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=1000 and -runs=5000, the difference of their user and system CPU time
// over the 4,000 inputs between, so the set-up and the corpus are taken off): 193 at
// a load of 31 on 8 processors, short of 300. An input is the take-in itself: the
// file's name and comment read from the file just written (parsed whole, a fifth),
// the entry's four keys and count written to the user INI (a sixth), the preset
// applied, which loads the file into the settings and, for a file of another
// version, machine or language, blanks its slot and loads the first preset in its
// place (three tenths), and the preset lists' counts read around it (a tenth); the
// user INI is put back with one write.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "fuzz/fuzz_machine.h"
#include "platform/machine.h"
#include "ui64/modules/presets_module.h"

namespace {

constexpr const char16_t* kFiles[] = {u"C:\\Docs\\presets\\Chosen.qsr", u"C:\\Docs\\presets\\chosen"};

void Fail(const char* what) {
    std::fprintf(stderr, "preset_file: %s\n", what);
    std::abort();
}

struct Run {
    SettingsContext* ctx = nullptr;
    std::string userIni;   // host path
    std::string userText;  // as it was before any input
};

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr || !QvexMapPath(GetUserIniPath(made->ctx), &made->userIni))
            Fail("the printer, its context or its user INI could not be made");
        const uint8_t nothing = 0;
        for (const char16_t* file : kFiles)
            if (!WriteFuzzInput(file, &nothing, 0)) Fail("no settings file");
        made->userText = ReadHostFileText(made->userIni);
        return made;
    }();
    return run;
}

// A text the reader filled must end inside its room.
void CheckEnds(const WCHAR* text, size_t units, const char* what) {
    if (!TextEndsInside(text, units)) Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (size < 1) return 0;
    SettingsContext* ctx = run->ctx;
    const char16_t* file = kFiles[data[0] & 1];
    if (!WriteFuzzInput(file, data + 1, size - 1)) Fail("the settings file could not be written");

    PushSettingsSnapshot(ctx);
    const int before = GetPresetCount(ctx);
    if (!qvexui::TakeInPresetFile(ctx, file)) Fail("a list with room refused the file");
    const int after = GetPresetCount(ctx);
    if (after != before + 1) Fail("the file took no entry in an undamaged list");
    WCHAR key[kUserListKeyLength];
    WCHAR text[kUserListTextLength];
    ReadUserListText(ctx, FormatPresetKey(key, after - 1, kPresetKeyPath), text);
    // A file of another driver version, machine or language leaves its slot empty
    // (the first preset stands in for it); any other file keeps its name there.
    if (text[0] != 0 && std::u16string(text) != file) Fail("the entry added names another file");
    for (int kind : {kPresetKeyName, kPresetKeyComment}) {
        ReadUserListText(ctx, FormatPresetKey(key, after - 1, kind), text);
        CheckEnds(text, kUserListTextLength, "the entry's name or comment does not end in its room");
    }
    PopSettingsSnapshot(ctx, TRUE);

    WriteHostFileText(run->userIni, run->userText);
    PeriodicLeakCheck();
    return 0;
}

// The machine and the printer are made before the first input, so that their
// set-up counts against no input's time limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    TheRun();
    return 0;
}
