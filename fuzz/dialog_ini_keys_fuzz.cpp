// Fuzz target: the INI keys the dialogs' feature and module code reads, on a
// printer-interface context of an installed Lineo 520. The user INI file is the
// user's own and the driver's package INI lies in the driver folder; both are plain
// texts any program can change. From the user INI: the print-quality list's file
// entries (and the settings file an entry names, whose machine key says the driver
// wrote it, and the quality name its companion file keeps), the preset list's
// names and comments as the sheets and the lock dialog read them; from the package
// INI: the user sizes' count, their sections' width, length, tray and orientation
// keys (the size table, and a size's section taken in as a settings file), and
// the default settings file's name. Each value read must end inside its buffer and
// be taken as a value of its kind; no key may crash a reader or make it read
// outside the file, and the context's settings and both INI files are put back
// after every input.
//
// Input: byte 0 picks the list entry and user size the readers ask for (low
// nibble: the entry, modulo 10; high nibble: the size, modulo 10); then keys, each
// a slot byte (modulo the slots below) and the key's value up to a zero or a line
// end (the last slot is the list entry again, its value a name in the preset
// folder); a 0xFF slot ends the keys, and the rest is added to the user INI as it
// stands (its own sections and lines).
//
// Coverage (libFuzzer's count over the committed corpus, then over that corpus
// grown by a four-minute run; a function inlined into its caller, as
// ReadQualityFileName is, counts in it): ReadListEntry (3 of 17 edges),
// IsListSaveTargetAllowed (5 of 17) with its folder test (12 of 33) and the
// machine key of a settings file taken in from elsewhere, LoadQualityNameByIndex
// and LoadQualityNameByKey (4 of 13) with the companion's quality name,
// ReadPresetListText (7 of 23), LoadCurrentPresetNameAndComment (2 of 4),
// ReadPackageFreeSizeCount (3 of 7), BuildCustomSizeTable (7 of 29),
// LoadPackageCustomSize (2 of 8) with ImportCustomSizeSection (2 of 10), and
// ReadPackageDefaultQst (2 of 14); the grown corpus reaches no further function.
// Most edges left are the sanitizers' own checks. Not read here: the version
// dialog's and the job-type dialog's keys, which only their dialog's window reads,
// and the refresh of the default presets, which shows a dialog.
//
// Speed: an input writes up to four small files and reads about sixty keys, forty
// of them the user sizes' table, which reads them as of one look at the package INI
// (a read hold) rather than one look per key. The files are written through one
// descriptor each, with no stream buffer made and freed per write.
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=1000 and -runs=5000, the difference of their user and system CPU time
// over the 4,000 inputs between, so the set-up and the corpus are taken off): 272 at
// a load of 17 on 8 processors with the writes alone changed, 182 to 187 at a load of
// 30 to 33 with the hold too (the rate falls as the load rises: 232 at 20 before any
// change, 143 at 30), short of 300 under load. What is left is the readers' own, each
// sound as it stands: every other key read looks at its file's status and, the file
// having been written within the clock's present tick, at its bytes, under the
// file's read lock (a fifth); the user INI's path reads the shared data folder from
// the registry for each list key (a sixth); the message texts of the size names (a
// twelfth); and the sanitizer's allocator with its fill of every block (a third of
// all).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "fuzz/fuzz_machine.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/features/list_save_targets.h"
#include "ui64/features/preset_slots.h"
#include "ui64/features/quality_lists.h"
#include "ui64/modules/default_packages.h"
#include "ui64/modules/lock_module.h"

namespace {

constexpr char16_t kSettingsFile[] = u"C:\\Docs\\quality\\taken.qsr";
constexpr size_t kMostKeys = 24;
constexpr size_t kMostValueBytes = 600;

void Fail(const char* what) {
    std::fprintf(stderr, "dialog_ini_keys: %s\n", what);
    std::abort();
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Where a slot's key lies: the user INI, the package INI, the settings file an
// entry names or the quality file's companion in the preset folder; the section;
// the key.
enum File { kUser, kPackage, kTaken, kCompanion };
struct Slot {
    File file;
    std::string section;
    std::string key;
    std::string prefix = {};  // put before the value
};

struct Run {
    SettingsContext* ctx = nullptr;
    std::string userIni, packageIni, takenFile, companion;  // host paths
    std::string userText, packageText;           // as they were before any input
    std::string takenText, companionText;        // as the last input left them (empty at first)
    std::string presetFolder;                    // its Windows path and a separator
    std::vector<Slot> slots;
};

std::vector<Slot> Slots(SettingsContext* ctx, const std::string& presetFolder, int entry, int size) {
    const std::string list = Narrow(GetPrinterListSection(ctx));
    const std::string printer = Narrow(GetPrinterSectionName(ctx));
    const std::string language = Narrow(GetLanguageSection(ctx));
    WCHAR key[kUserListKeyLength];
    WCHAR section[kEntrySectionLength];
    FormatFreeSizeSection(section, size, ctx);
    const std::string sizeSection = Narrow(section);
    std::vector<Slot> slots = {
        {kUser, list, Narrow(MakeQualityListKey(key, entry))},
        {kUser, list, "PresetList" + std::to_string(entry) + Narrow(kNameSuffix)},
        {kUser, list, "PresetList" + std::to_string(entry) + Narrow(kCommentSuffix)},
        {kUser, list, Narrow(FormatPresetKey(key, entry, kPresetKeyName))},
        {kUser, list, Narrow(FormatPresetKey(key, entry, kPresetKeyComment))},
        {kPackage, language, Narrow(kFreeSizeCountKey)},
        {kPackage, Narrow(StoreSettingsLanguageCode(ctx)), Narrow(kDefaultPackageKey)},
        {kTaken, printer, Narrow(kQstMachineKey)},
        {kCompanion, language, Narrow(kQualityNameKey)},
    };
    for (WORD id = kId_wdmFreeSizeName + 1; id <= kId_wdmFreeSizeName + 4; ++id) {
        const WCHAR* name = GetFieldName(ctx, id);
        if (name != nullptr) slots.push_back({kPackage, sizeSection, Narrow(name)});
    }
    // The quality entry naming a file of the preset folder, where the list saves.
    slots.push_back({kUser, list, Narrow(MakeQualityListKey(key, entry)), presetFolder});
    return slots;
}

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr || !QvexMapPath(GetUserIniPath(made->ctx), &made->userIni) ||
            !QvexMapPath(GetDriverIniPath(made->ctx), &made->packageIni))
            Fail("the printer, its context or its INI files could not be made");
        const uint8_t nothing = 0;
        WriteFuzzInput(kSettingsFile, &nothing, 0);
        if (!QvexMapPath(kSettingsFile, &made->takenFile)) Fail("no settings file");
        // The companion of a quality entry's file lies in the preset folder, named
        // as the entry's file with the companion's extension.
        WCHAR folder[MAX_PATH] = {};
        if (GetPresetFolder(folder, MAX_PATH, made->ctx) == 0) Fail("no preset folder");
        made->presetFolder = Narrow(folder) + "\\";
        const std::u16string companion = std::u16string(folder) + u"\\taken.qsq";
        WriteFuzzInput(companion.c_str(), &nothing, 0);
        if (!QvexMapPath(companion.c_str(), &made->companion)) Fail("no companion file");
        made->userText = ReadHostFileText(made->userIni);
        made->packageText = ReadHostFileText(made->packageIni);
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
    const int entry = (data[0] & 0x0F) % 10;
    const int sizeIndex = (data[0] >> 4) % 10;
    const std::vector<Slot> slots = Slots(ctx, run->presetFolder, entry, sizeIndex);

    // The keys go into their files, each first in its section.
    std::string texts[4] = {run->userText, run->packageText, "", ""};
    size_t at = 1;
    for (size_t keys = 0; at < size && keys < kMostKeys; ++keys) {
        const uint8_t slot = data[at++];
        if (slot == 0xFF) break;
        std::string value;
        while (at < size && value.size() < kMostValueBytes && data[at] != 0 && data[at] != '\n')
            value.push_back(char(data[at++]));
        if (at < size) ++at;
        const Slot& s = slots[slot % slots.size()];
        InsertIniLines(&texts[s.file], s.section, s.key + "=" + s.prefix + value + "\r\n");
    }
    if (at < size) {
        texts[kUser] += "\r\n";
        texts[kUser].append(reinterpret_cast<const char*>(data + at), size - at);
    }
    // Only a file whose text differs from what it holds is written: the INI files as
    // they stand when the input leaves them alone, the settings file an entry may name
    // and the companion with only what the input gives them.
    const bool userChanged = texts[kUser] != run->userText;
    const bool packageChanged = texts[kPackage] != run->packageText;
    if (userChanged) WriteHostFileText(run->userIni, texts[kUser]);
    if (packageChanged) WriteHostFileText(run->packageIni, texts[kPackage]);
    if (texts[kTaken] != run->takenText) WriteHostFileText(run->takenFile, run->takenText = texts[kTaken]);
    if (texts[kCompanion] != run->companionText) WriteHostFileText(run->companion, run->companionText = texts[kCompanion]);

    PushSettingsSnapshot(ctx);
    WCHAR path[261] = {};
    WCHAR key[kUserListKeyLength];
    qvexui::ReadListEntry(ctx, MakeQualityListKey(key, entry), nullptr, path, 1);
    if (path[0] != 0) Fail("a list entry filled a buffer of one character");
    if (qvexui::ReadListEntry(ctx, MakeQualityListKey(key, entry), nullptr, path, 260) != 0) {
        CheckEnds(path, 260, "a list entry does not end in its buffer");
        qvexui::IsListSaveTargetAllowed(ctx, path);
    }
    qvexui::IsListSaveTargetAllowed(ctx, kSettingsFile);
    qvexui::LoadQualityNameByIndex(ctx, entry);
    WCHAR text[256];
    ReadPresetListText(ctx, entry, kNameSuffix, text, 256);
    CheckEnds(text, 256, "a preset's name does not end in its buffer");
    ReadPresetListText(ctx, entry, kCommentSuffix, text, 8);
    CheckEnds(text, 8, "a preset's comment does not end in its buffer");
    SetFieldOptionValueById(ctx, kId_qdmPresetNo, kFirstPresetOption + DWORD(entry));
    LoadCurrentPresetNameAndComment(ctx);
    const int count = qvexui::ReadPackageFreeSizeCount(ctx);
    if (count != 0 && count != qvexui::kPackageFreeSizeCount) Fail("a user size count the package may not give");
    qvexui::BuildCustomSizeTable(ctx);
    qvexui::LoadPackageCustomSize(ctx, sizeIndex);
    WCHAR qst[MAX_PATH + 1];
    qst[MAX_PATH] = u'#';
    ReadPackageDefaultQst(qst, ctx);
    CheckEnds(qst, MAX_PATH, "the default settings file's name does not end in its buffer");
    PopSettingsSnapshot(ctx, TRUE);

    if (userChanged) WriteHostFileText(run->userIni, run->userText);
    if (packageChanged) WriteHostFileText(run->packageIni, run->packageText);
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
