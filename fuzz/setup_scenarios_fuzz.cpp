// Fuzz target: what setup scenarios and the first-use check read, on a
// printer-interface context of an installed Lineo 520. A settings file's list file
// lies wherever the user stored the file and may be edited by hand: the scenario
// backup it names is removed when the settings file is deleted, so no list may
// lead the removal to any file but those of a scenario folder the export made. The
// name of a settings file a user picks becomes the list file's path and the
// backup folder's name, which must stay in their buffers and inside the shared
// data folder's scenario folder. The install stamps of the shared and the user's
// INI are plain texts any program can change, and the first-use kind is read from
// them.
//
// Byte 0 picks the road (modulo 3):
// - 0, the list file: byte 1 picks what its "DefaultQst" line starts with (a
//   scenario backup made for the input, a file of the shared data folder, of its
//   scenario folder, of another folder, or nothing), and the rest follows on that
//   line as the input gives it (its own further lines and sections included). The
//   settings file is then deleted: the files outside the backup's folder stay, and
//   a line naming the backup just as the export wrote it removes its folder.
// - 1, the name: the rest is a settings file's path (UTF-16) whose list path and
//   backup path are made; both end within their buffers, and the backup lies one
//   folder deep in the scenario folder, which is removed again.
// - 2, the stamps: byte 1 (bit 0) takes the user's INI away; then three texts of a
//   16-bit length and their UTF-16 units, the user's install time and the shared
//   INI's first install and install times, are stored in the printer's sections
//   and the printer's first-use kind read: one of the four kinds, a first use when
//   the user's INI or its time is missing.
//
// Coverage (libFuzzer's count over the committed corpus, then over that corpus
// grown by a 90-second run): of ui64/install/setup_scenarios.cpp, the 5 functions
// these roads are for, MakeScenarioListPath (10 then 12 of 35 edges),
// MakeScenarioBackupPath (17 of 53), RemoveScenarioBackup (3 then 4 of 9) with
// IsScenarioFolder (7 then 11 of 40: each refusal of a named folder that lies
// elsewhere, is the scenario folder itself or a file in it, or is missing) and
// RemoveFolderOfFile (8 then 9 of 33); of ui64/install/first_use.cpp,
// CompareInstallStamps (7 then 8 of 19) with its stamp comparison through
// GetFirstUseKind, each kind but the administrator's change. The edges left are
// paths that do not fit their buffers and failing file calls; not the export and
// the list refreshes, which read only what the driver wrote.
//
// Speed: an input writes one or three INI keys, or two small files, and makes or
// removes a folder or two. Most inputs leave the platform's caches changed, and
// libFuzzer's leak check after each of them was seven tenths of the run (45 inputs
// a second per CPU second); it runs every kLeakCheckPeriod inputs instead. Rate per
// CPU second (libFuzzer with -seed=1 from an empty folder and the committed corpus,
// -runs=1000 and -runs=3000, the difference of their user and system CPU time over
// the 2,000 inputs between, so the set-up and the corpus are taken off): 521 to
// 1,489 over three runs at a load of 8 to 10 on 8 processors (the runs differ in
// the inputs they make and so in the share of each road).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "ui64/base/interface_paths.h"
#include "ui64/install/first_use.h"
#include "ui64/install/setup_scenarios.h"

namespace {

constexpr WCHAR kUserFile[] = u"C:\\Docs\\scenario\\mine.qst";
constexpr WCHAR kListFile[] = u"C:\\Docs\\scenario\\mine.lst";
constexpr WCHAR kOutsideFile[] = u"C:\\Docs\\keep\\keep.txt";
constexpr size_t kMostTextUnits = 600;

void Fail(const char* what) {
    std::fprintf(stderr, "setup_scenarios: %s\n", what);
    std::abort();
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool EndsWithin(const WCHAR* text, size_t units) {
    for (size_t i = 0; i < units; ++i)
        if (text[i] == 0) return true;
    return false;
}

std::u16string Upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    return text;
}

std::u16string RestAsUnits(FuzzReader* in) {
    std::u16string text;
    while (!in->AtEnd()) {
        const char16_t unit = static_cast<char16_t>(in->Word(2));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

struct Run {
    SettingsContext* ctx = nullptr;
    std::u16string shared;          // the shared data folder, with its separator
    std::u16string sharedFile;      // a file right in it
    std::u16string scenarioFile;    // a file right in its scenario folder
    std::u16string userIni, sharedIni, section;
};

const Run* RunState() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr) Fail("the printer or its context could not be made");
        WCHAR folder[MAX_PATH] = {};
        if (GetSharedDataFolder(folder, MAX_PATH, made->ctx) <= 0) Fail("no shared data folder");
        made->shared = std::u16string(folder) + u"\\";
        made->sharedFile = made->shared + u"keep.txt";
        made->scenarioFile = made->shared + u"qvex\\keep.txt";
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(made->ctx->printer, 2));
        WCHAR userIni[MAX_PATH] = {}, sharedIni[MAX_PATH] = {};
        if (info == nullptr || !BuildUserSettingsIniPath(userIni, MAX_PATH, 1, made->ctx->printer, info) ||
            !BuildUserSettingsIniPath(sharedIni, MAX_PATH, 0, made->ctx->printer, info))
            Fail("the printer's INI paths could not be built");
        made->userIni = userIni;
        made->sharedIni = sharedIni;
        made->section = info->pPrinterName;
        GlobalFree(info);
        // A user who has printed before: the user's INI is there.
        if (!Exists(made->userIni) && !WriteFuzzInput(made->userIni.c_str(), nullptr, 0))
            Fail("the user's INI could not be made");
        return made;
    }();
    return run;
}

void WriteKeep(const std::u16string& path) {
    static const uint8_t kKeep[] = {'k', 'e', 'e', 'p'};
    if (!WriteFuzzInput(path.c_str(), kKeep, sizeof kKeep)) Fail("a file to keep could not be written");
}

// Whether the bytes after the backup's name leave that name as the whole value: the
// INI reader ends a line only at LF and trims blanks (CR among them) from the
// value's end, so a lone CR followed by more text is part of another name.
bool NamesNothingMore(const std::vector<uint8_t>& rest) {
    for (uint8_t c : rest) {
        if (c == '\n') return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return false;
    }
    return true;
}

void ListRoad(const Run& run, FuzzReader* in) {
    const uint8_t start = in->Byte() % 5;
    std::vector<uint8_t> rest;
    while (!in->AtEnd()) rest.push_back(in->Byte());

    WCHAR backup[MAX_PATH] = {};
    if (!MakeScenarioBackupPath(kUserFile, backup, run.ctx)) Fail("no scenario backup path");
    WriteKeep(backup);
    for (const std::u16string& path : {std::u16string(kOutsideFile), run.sharedFile, run.scenarioFile})
        WriteKeep(path);

    // The list: the line as the export writes it, its start chosen, the rest the
    // input's bytes as they stand.
    const std::u16string starts[] = {u"", backup, run.sharedFile, run.scenarioFile, kOutsideFile};
    std::string text = "[ScenarioInstallData]\r\nDefaultQst=";
    for (char16_t c : starts[start]) text.push_back(static_cast<char>(c));
    text.append(rest.begin(), rest.end());
    if (!WriteFuzzInput(kListFile, reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        Fail("the list file could not be written");
    WriteKeep(kUserFile);

    RemoveScenarioBackup(kUserFile);

    for (const std::u16string& path : {std::u16string(kOutsideFile), run.sharedFile, run.scenarioFile})
        if (!Exists(path)) Fail("a file outside the scenario backup was removed");
    if (!Exists(kUserFile)) Fail("the settings file itself was removed");
    const bool exact = start == 1 && NamesNothingMore(rest);
    if (exact && Exists(backup)) Fail("the backup the list names exactly was kept");
    // What stays of the backup goes before the next input.
    if (Exists(backup)) RemoveFolderOfFile(backup);
    DeleteFileW(kListFile);
}

void NameRoad(const Run& run, FuzzReader* in) {
    const std::u16string chosen = RestAsUnits(in);
    WCHAR list[MAX_PATH + 1];
    for (WCHAR& c : list) c = 0xFFFF;
    if (MakeScenarioListPath(chosen.c_str(), list)) {
        if (!EndsWithin(list, MAX_PATH)) Fail("a list path runs past its buffer");
        const std::u16string made(list);
        if (made.size() < 3 || made.compare(made.size() - 3, 3, u"lst") != 0) {
            // A long extension keeps the characters after its third.
            const size_t dot = made.rfind(u'.');
            if (dot == std::u16string::npos || made.compare(dot + 1, 3, u"lst") != 0)
                Fail("a list path without its list extension");
        }
    }
    WCHAR backup[MAX_PATH + 1];
    for (WCHAR& c : backup) c = 0xFFFF;
    if (!MakeScenarioBackupPath(chosen.c_str(), backup, run.ctx)) return;
    if (!EndsWithin(backup, MAX_PATH)) Fail("a backup path runs past its buffer");
    const std::u16string path(backup);
    const std::u16string root = Upper(run.shared + u"qvex\\");
    if (Upper(path).compare(0, root.size(), root) != 0) Fail("a backup path outside the scenario folder");
    const size_t separator = path.find(u'\\', root.size());
    if (separator == std::u16string::npos || path.find(u'\\', separator + 1) != std::u16string::npos ||
        path.find(u'/', root.size()) != std::u16string::npos)
        Fail("a backup path not one folder deep in the scenario folder");
    RemoveDirectoryW(path.substr(0, separator).c_str());
}

void StampRoad(const Run& run, FuzzReader* in) {
    const bool noUserIni = (in->Byte() & 1) != 0;
    std::u16string times[3];
    for (std::u16string& time : times) time = in->Units(in->Word(2) % kMostTextUnits);
    const WCHAR* section = run.section.c_str();
    WriteIniString(section, u"DrvInstTime", times[0].c_str(), run.userIni.c_str());
    WriteIniString(section, u"DrvFirstInstTime", times[1].c_str(), run.sharedIni.c_str());
    WriteIniString(section, u"DrvInstTime", times[2].c_str(), run.sharedIni.c_str());
    const std::u16string kept = run.userIni + u".kept";
    if (noUserIni && !MoveFileExW(run.userIni.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail("the user's INI could not be taken away");
    int kind = -1;
    const int read = GetFirstUseKind(run.ctx->printer, &kind);
    if (noUserIni && !MoveFileExW(kept.c_str(), run.userIni.c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail("the user's INI could not be put back");
    if (read != 1) Fail("the first-use kind could not be read");
    if (kind < kFirstUseCurrent || kind > kFirstUseAdminChanged) Fail("a first-use kind out of range");
    if ((noUserIni || times[0].empty()) && kind != kFirstUseNew) Fail("a missing user stamp is not a first use");
}

}  // namespace

// The heap an input leaves changed (the folder listings and INI files the
// platform keeps) sets off libFuzzer's leak check, a rerun of the input and a scan
// of the heap, after most inputs: the check runs every kLeakCheckPeriod inputs
// instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    const Run* run = RunState();
    FuzzReader in(data, size);
    switch (in.Byte() % 3) {
        case 0: ListRoad(*run, &in); break;
        case 1: NameRoad(*run, &in); break;
        default: StampRoad(*run, &in); break;
    }
    return 0;
}
