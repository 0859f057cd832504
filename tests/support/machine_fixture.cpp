// The shared test fixture: a fresh machine root per test and printer installation.

#include "tests/support/machine_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/settings/context_cache.h"
#include "core/settings/printer_info.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/locale.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/spooler.h"

// Gives each test its own directory as the machine root, so that Windows paths and installed
// printers resolve there and vanish with it. SetUp resets the platform before it points it at the
// new directory; installs and opens work inside that root, and TearDown closes the handles
// gathered in printers_ before it drops the caches and the directory. InstallPrinterFromCopy
// shortens an installation by copying a root that an earlier run left, found by a folder name that
// ends in a hash of the installation's inputs. The free helpers map paths, read files of the
// source tree and change what the spooler stores.
std::string HostPath(const std::u16string& windowsPath) {
    std::string host;
    EXPECT_TRUE(QvexMapPath(windowsPath.c_str(), &host)) << "no machine root for this path";
    return host;
}

// Reads the write time through a handle first, overwrites through the host path, then sets the
// saved time through a second handle, as the first was opened for reading only.
void RewriteKeepingWriteTime(const std::u16string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
    {
        // Opening for both in and out does not truncate, so 3 bytes written over a 10-byte file
        // leave its length at 10 and its last 7 bytes as they were. The block closes the stream
        // before the time is restored; a flush after that would stamp a new write time.
        std::fstream out(HostPath(path), std::ios::in | std::ios::out | std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

std::string ReadSourceFile(const std::string& relativePath) {
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream text;
    // A stream that failed to open inserts no characters, which is how an unreadable file gives
    // the empty string.
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> InstalledOptionsPageKeys(const std::string& printer) {
    const std::string text = ReadSourceFile("models/QVL" + printer + ".QPD");
    const std::string list = "*QPD_IDC_OPTION_CHOICE_OPTION: IDList{", prefix = "IDC_OPTION_CHOICE_OPTION_";
    std::vector<std::string> keys;
    const size_t at = text.find(list);
    if (at == std::string::npos) return keys;
    // Takes the text between the braces and splits it at white space. Without a closing brace the
    // length passed is larger than what is left, and substr stops at the end of the file.
    std::istringstream entries(text.substr(at + list.size(), text.find('}', at) - at - list.size()));
    // Only entries that start with the prefix count, and they lose it:
    // IDC_OPTION_CHOICE_OPTION_Tray gives "Tray", while an entry such as NONE is passed over.
    for (std::string entry; entries >> entry;)
        if (entry.rfind(prefix, 0) == 0) keys.push_back(entry.substr(prefix.size()));
    return keys;
}

void RegisterOwnLibraries() {
    // Calls the overload that takes a directory, with this build's output directory, not itself.
    RegisterOwnLibraries(QVEX_BINARY_DIR);
}

// The record is taken by value because pDevMode needs a pointer to writable bytes; they live until
// the function returns, past the SetPrinterW call.
void StorePrinterDefaultRecord(HANDLE printer, std::vector<BYTE> record) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(info, nullptr);
    // A second handle is opened by the printer's name because the caller's may lack the right to
    // change the printer.
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(info->pPrinterName, &admin, &defaults));
    // Only the record's pointer is replaced, so the other level-2 fields go back as they were
    // read.
    info->pDevMode = reinterpret_cast<LPDEVMODEW>(record.data());
    EXPECT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(info), 0));
    GlobalFree(info);
    ClosePrinter(admin);
}

void MachineTest::SetUp() {
    QvexResetPlatform();
    std::filesystem::path machines = std::filesystem::path(QVEX_BINARY_DIR) / "test-machines";
    std::filesystem::create_directories(machines);
    std::string folder = (machines / "machine-XXXXXX").string();
    // mkdtemp replaces the six X characters in `folder` itself, so each test gets its own
    // directory even when several test programs run at once. root_ is set only after this
    // succeeded.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    root_ = folder;
    QvexSetMachineRoot(root_);
}

void MachineTest::TearDown() {
    // Handles are closed while the platform state and the files behind them still exist; the reset
    // and the removal below would pull both away.
    for (HANDLE printer : printers_) ClosePrinter(printer);
    printers_.clear();
    // Cached contexts and model images belong to this machine; the next test's
    // machine uses the same Windows paths.
    FlushContextCache(1);
    FreeModelImageCache();
    QvexResetPlatform();
    QvexSetMachineRoot("");
    // root_ stays empty when SetUp could not make a directory, and then there is nothing to
    // remove.
    if (!root_.empty()) std::filesystem::remove_all(root_);
}

HANDLE MachineTest::InstallPrinter(LineoModel model, Brand brand, const std::u16string& printerName,
                                   PrinterSetup setup) {
    if (!InstallLineoPrinter(model, brand, printerName, setup)) {
        // ADD_FAILURE marks the test as failed but returns here; the fatal ASSERT macros cannot be
        // used in a function that returns a value. Callers get null.
        ADD_FAILURE() << "installing the printer failed with " << GetLastError();
        return nullptr;
    }
    return OpenPrinter(printerName.empty() ? DriverName(model, brand) : printerName);
}

namespace {

// FNV-1a over `text`, continuing from `hash`.
std::uint64_t Fold(std::uint64_t hash, const std::string& text) {
    // Read as unsigned char, so that a byte above 0x7F changes only the low eight bits and is not
    // sign-extended over the whole hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Folds "path:size:time;" without reading the contents. A file that cannot be examined still
// counts with its path and size 0, so the stamp changes once it appears.
std::uint64_t FoldFile(std::uint64_t hash, const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto written = std::filesystem::last_write_time(path, error);
    return Fold(hash, path.string() + ":" + std::to_string(error ? 0 : size) + ":" +
                          std::to_string(written.time_since_epoch().count()) + ";");
}

// A stamp of everything an installation reads or runs: this test program, the
// platform and the driver's libraries, the model descriptions, the resource
// scripts and pictures and the default settings package (each file's path, size
// and write time).
std::string InstallInputsStamp() {
    // The static makes the hash once per process; files that change while the program runs do not
    // alter the stamp.
    static const std::string stamp = [] {
        std::uint64_t hash = 1469598103934665603ull;
        std::error_code error;
        hash = FoldFile(hash, std::filesystem::read_symlink("/proc/self/exe", error));
        const std::string build = QVEX_BINARY_DIR, source = QVEX_SOURCE_DIR;
        for (const char* library : {"/platform/libqvexplatform.so", "/gr64/qvexgr.so", "/ui64/qvexui.so",
                                    "/exclude/qvexexc.so"})
            hash = FoldFile(hash, build + library);
        for (const std::string& folder : {source + "/models", source + "/resources", std::string(QVEX_PREVIEW_BITMAP_DIR),
                                         build + "/default-package"}) {
            // Directory iteration has no fixed order and the hash depends on order, so the paths
            // are sorted before they are folded. A folder that cannot be opened adds nothing.
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) hash = FoldFile(hash, file);
        }
        // Sixteen hex digits and the terminator; the zero padding keeps every stamp equally long.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return std::string(text);
    }();
    return stamp;
}

}  // namespace

// Starts from the kept copy when one matches, and otherwise installs and tries to keep the result.
// Failing to keep it does not fail the test, since the printer is already installed in root_ by
// then.
HANDLE MachineTest::InstallPrinterFromCopy(LineoModel model, Brand brand, const std::u16string& printerName,
                                           PrinterSetup setup) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path copies = fs::path(QVEX_BINARY_DIR) / "test-machines" / "installed";
    // One folder per test program, printer and user locale (the install takes its
    // paper and units from it); its name ends in the stamp of what the
    // installation used, so that a rebuilt program or a changed file makes a new copy.
    const std::string program = fs::read_symlink("/proc/self/exe", error).filename().string();
    // The closing "-" matters to the clean-up below, which compares by prefix: without it a name
    // hash of 12 would also match the folders of 123.
    const std::string printer = program + "-" + std::to_string(static_cast<int>(model)) + "-" +
                                std::to_string(static_cast<int>(brand)) + "-" +
                                std::to_string(static_cast<int>(setup)) + "-" +
                                std::to_string(static_cast<unsigned>(GetUserDefaultLCID())) + "-" +
                                std::to_string(Fold(1469598103934665603ull,
                                                    std::string(printerName.begin(), printerName.end()))) + "-";
    const fs::path kept = copies / (printer + InstallInputsStamp());
    const std::u16string name = printerName.empty() ? DriverName(model, brand) : printerName;
    if (fs::is_directory(kept / "root", error)) {
        // root_ already exists from SetUp, so the contents of the kept root are copied into it
        // rather than a new folder being made. Nothing but files is restored here.
        fs::copy(kept / "root", root_,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing,
                 error);
        if (error) {
            ADD_FAILURE() << "copying the installed machine root failed: " << error.message();
            return nullptr;
        }
        return OpenPrinter(name);
    }
    if (!InstallLineoPrinter(model, brand, printerName, setup)) {
        ADD_FAILURE() << "installing the printer failed with " << GetLastError();
        return nullptr;
    }
    // Kept for the next tests: copied aside whole and then renamed into place, so that
    // a test running beside this one sees the copy complete or not at all.
    fs::create_directories(copies, error);
    // The staging folder lies beside its destination so that the rename stays within one file
    // system, where it happens in one step.
    std::string staging = (copies / "staging-XXXXXX").string();
    if (mkdtemp(staging.data()) != nullptr) {
        fs::copy(root_, fs::path(staging) / "root", fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 error);
        // The rename runs only if the copy succeeded, and its own error is then tested. If another
        // test has put its copy there first, renaming onto that non-empty folder fails, the other
        // copy stays and this staging folder is removed.
        if (error || (fs::rename(staging, kept, error), error)) fs::remove_all(staging, error);
        // Copies an earlier build left of the same printer are of no further use.
        for (const auto& entry : fs::directory_iterator(copies, error)) {
            const std::string other = entry.path().filename().string();
            // The prefix fixes program, model, brand, setup, locale and name, so what is removed
            // differs from the kept folder only in its stamp.
            if (other.rfind(printer, 0) == 0 && entry.path() != kept) fs::remove_all(entry.path(), error);
        }
    }
    return OpenPrinter(name);
}

HANDLE MachineTest::OpenPrinter(const std::u16string& printerName) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) return nullptr;
    // Only handles that opened are recorded, and TearDown closes each of them, so a test must not
    // close one itself.
    printers_.push_back(printer);
    return printer;
}
