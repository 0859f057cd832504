// Fuzz target: the files setup and first use read on the machine, on a settings
// context of a Lineo 520 installed for user alice on a terminal server. The model
// database of the system folder is shared with the maker's other programs, the
// driver INI comes with the package, the shared and per-user INI files hold the
// list paths an older release wrote, and a colour profile is any file a user picks.
//
// Byte 0 picks the reader (modulo 5): 0, the rest is the model database, whose
// entry is read and checked against the package; 1, the rest is the printer's
// section of the driver INI, whose model list is registered in the database; 2, the
// rest is the shared INI file, then a line "=====", then the user's INI file, and
// the user's list paths are checked and moved into the user's folder; 3, the rest
// is a colour profile whose header the profile dialog checks; 4, the rest is a
// package's list of files to install: a count text (three characters), then up to eight entries, each
// a key number byte and a name text (both texts end at a zero byte), written as a
// list INI whose files are brought up to date from the driver folder. No input may
// crash or read outside a text; the files the input and the readers wrote are put
// back after every input (every file a list names is kept before and put back or
// removed after, so that the copies do not pile up in the machine's folders).
//
// Speed: the package list's install is two fifths of an input's time, and most of
// it is the mapping of paths: the harness keeps each file the list names before
// the install (a sixth of the time), and a file missing as spelt is looked for in
// the driver folder (about 2,100 files) under another spelling; the landing files
// put back change that folder per input, so it is scanned for the names asked
// rather than listed whole. The list itself is read once for its key names, so a
// count of 999 costs the keys the list has, not 999 reads (the install then was
// two fifths of the time on its own). The INI key reads are a sixth of all, the
// model database a tenth, the sanitizer's allocator with its zeroing and fresh
// pages about half. The leak check, which the caches these reads fill set off
// after most inputs (about a tenth of the time), runs every kLeakCheckPeriod
// inputs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "tools/printer_install.h"
#include "ui64/base/interface_paths.h"
#include "ui64/install/model_database.h"
#include "ui64/install/package_files.h"
#include "ui64/install/user_data.h"
#include "ui64/modules/cmm_profile_dialogs.h"

namespace {

constexpr char kSeparator[] = "\n=====\n";
constexpr char16_t kProfile[] = u"C:\\Users\\alice\\profile.icm";
constexpr char16_t kUserFolder[] = u"C:\\Users\\alice\\_qvex";
constexpr char16_t kPackageList[] = u"C:\\_qvex\\package\\list.ini";
constexpr char16_t kPackageSection[] = u"ENU";
constexpr int kMostListed = 8;

// A file's host path and its text before any input.
struct KeptFile {
    std::string host;
    std::string text;
    bool present = false;
};

KeptFile Keep(const std::u16string& windowsPath) {
    KeptFile kept;
    if (!QvexMapPath(windowsPath.c_str(), &kept.host)) return kept;
    // A name of a list may be no path the host can look at (too long, or through a
    // file): such a file is not there.
    std::error_code error;
    kept.present = std::filesystem::exists(kept.host, error);
    kept.text = ReadHostFileText(kept.host);
    return kept;
}

void PutBack(const KeptFile& kept) {
    std::error_code error;
    if (kept.present) std::ofstream(kept.host, std::ios::binary | std::ios::trunc) << kept.text;
    else std::filesystem::remove(kept.host, error);
}

void Write(const KeptFile& file, const uint8_t* data, size_t size) {
    std::ofstream(file.host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    std::vector<BYTE> info;  // the printer's level-2 information
    std::u16string section;  // the printer's section name
    std::u16string database;
    KeptFile databaseFile, driverIni, sharedIni, userIni;
    std::string userFolder;
};

Run* TheRun() {
    static Run* run = [] {
        QvexSetTerminalServerQueryAnswer(1);
        QvexSetIdentity(true, u"alice");
        auto* made = new Run;
        made->section = DriverName(LineoModel::Lineo520, Brand::Vorna);
        made->ctx = OpenLineoFuzzContext(kModeCommandBase, &made->printer);
        DWORD needed = 0;
        GetPrinterW(made->printer, 2, nullptr, 0, &needed);
        made->info.resize(needed);
        WCHAR database[MAX_PATH] = {};
        if (made->ctx == nullptr || needed == 0 ||
            !GetPrinterW(made->printer, 2, made->info.data(), needed, &needed) ||
            MakeSystemFolderPath(database, MAX_PATH, kModelDatabaseName) == nullptr ||
            !QvexMapPath(kUserFolder, &made->userFolder))
            return static_cast<Run*>(nullptr);
        RegisterModelInDatabase(made->ctx);
        made->database = database;
        made->databaseFile = Keep(database);
        made->driverIni = Keep(GetDriverIniPath(made->ctx));
        WCHAR shared[MAX_PATH] = {}, user[MAX_PATH] = {};
        if (!GetIniFileNameForPrinter(shared, nullptr, 0, made->printer) ||
            !GetIniFileNameForPrinter(user, nullptr, 1, made->printer))
            return static_cast<Run*>(nullptr);
        made->sharedIni = Keep(shared);
        made->userIni = Keep(user);
        return made;
    }();
    return run;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A package's list of files: where each entry's copy lands is worked out as the
// installer does, and whatever is there kept before and put back after.
void InstallFileList(const uint8_t* data, size_t size, SettingsContext* ctx) {
    FuzzReader in(data, size);
    // A count of three characters at most: the list is walked key by key up to the
    // count, and every key read opens the file again, so a count in the tens of
    // thousands costs seconds without reading anything else.
    std::string text = "[ENU]\r\nNumInstallfiles=" + in.Text(3) + "\r\n";
    std::vector<std::u16string> keys;
    for (int i = 0; i < kMostListed && !in.AtEnd(); ++i) {
        const std::string key = "Installfiles" + std::to_string(in.Byte());
        keys.push_back(Wide(key));
        text += key + "=" + in.Text(MAX_PATH) + "\r\n";
    }
    WriteFuzzInput(kPackageList, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<KeptFile> landing;
    for (const std::u16string& key : keys) {
        WCHAR name[MAX_PATH] = {}, target[MAX_PATH] = {};
        ReadIniString(kPackageSection, key.c_str(), u"", name, MAX_PATH, kPackageList);
        if (name[0] == 0 || !ExpandInstallPath(name, MAX_PATH, ctx)) continue;
        if (IsDrivePath(name)) landing.push_back(Keep(name));
        else if (MakeSystemFolderPath(target, MAX_PATH, name) != nullptr) landing.push_back(Keep(target));
    }
    InstallListedFiles(kPackageList, kPackageSection, ctx);
    for (const KeptFile& kept : landing)
        if (!kept.host.empty()) PutBack(kept);
}

}  // namespace

// The heap an input leaves changed (the store's caches of files and contexts)
// sets off libFuzzer's leak check, a rerun of the input and a scan of the heap,
// after most inputs: the check runs every kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    Run* run = TheRun();
    if (run == nullptr || size < 1) return 0;
    SettingsContext* ctx = run->ctx;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(run->info.data());
    PushSettingsSnapshot(ctx);
    switch (data[0] % 5) {
    case 0: {
        Write(run->databaseFile, data + 1, size - 1);
        WCHAR library[MAX_PATH], resource[MAX_PATH], version[64];
        ReadModelDatabaseEntry(library, MAX_PATH, resource, MAX_PATH, version, 64, run->database.c_str(), ctx);
        CheckModelDatabaseEntry(ctx);
        CheckListedModelsInDatabase(ctx);
        break;
    }
    case 1: {
        // The input's keys under the printer's section, ahead of the package's own.
        std::string text = "[";
        text.append(run->section.begin(), run->section.end());
        text += "]\r\n";
        text.append(reinterpret_cast<const char*>(data + 1), size - 1);
        text += "\r\n" + run->driverIni.text;
        Write(run->driverIni, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        RegisterModelInDatabase(ctx);
        RegisterListedModels(ctx);
        WCHAR library[MAX_PATH], version[64];
        ReadPackageModelDll(library, MAX_PATH, version, 64, ctx);
        PutBack(run->driverIni);
        break;
    }
    case 2: {
        const std::string both(reinterpret_cast<const char*>(data + 1), size - 1);
        const size_t split = both.find(kSeparator);
        const std::string shared = both.substr(0, split);
        const std::string user = split == std::string::npos ? std::string() : both.substr(split + sizeof kSeparator - 1);
        Write(run->sharedIni, reinterpret_cast<const uint8_t*>(shared.data()), shared.size());
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(run->userIni.host).parent_path(), error);
        Write(run->userIni, reinterpret_cast<const uint8_t*>(user.data()), user.size());
        if (CheckTsIniCorrection(run->printer, info) == kTsIniCorrectionDue) CorrectTsIniPaths(run->printer, info);
        MoveLocalLowUserData(run->printer, info);
        PutBack(run->sharedIni);
        std::filesystem::remove_all(run->userFolder, error);
        if (run->userIni.present) {
            std::filesystem::create_directories(std::filesystem::path(run->userIni.host).parent_path(), error);
            PutBack(run->userIni);
        }
        break;
    }
    case 3: {
        WriteFuzzInput(kProfile, data + 1, size - 1);
        qvexui::CheckColorProfileHeader(kProfile);
        break;
    }
    case 4:
        InstallFileList(data + 1, size - 1, ctx);
        break;
    }
    PutBack(run->databaseFile);
    PopSettingsSnapshot(ctx, TRUE);
    return 0;
}
