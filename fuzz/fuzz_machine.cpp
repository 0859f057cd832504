// The fuzzing run's machine root: one temporary folder for the whole run.

#include "fuzz/fuzz_machine.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include "core/settings/api_state.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVEX_FUZZ_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVEX_FUZZ_LSAN 1
#endif
#ifdef QVEX_FUZZ_LSAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Writes `size` bytes over host file `path` (made when missing) through one
// descriptor: a file stream would make, fill and free a buffer of its own per write.
bool WriteWhole(const std::string& path, const void* data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += size_t(put);
    }
    return close(fd) == 0 && done == size;
}

}  // namespace

bool WriteFuzzInput(LPCWSTR windowsPath, const uint8_t* data, size_t size) {
    // The folder lives as long as the run and is removed when it ends.
    static const struct RunRoot {
        std::string path;
        RunRoot() {
            // Every input is written to a file: a memory-backed folder keeps that
            // from costing a disk journal per input; /tmp where there is none.
            char inMemory[] = "/dev/shm/qvex-fuzz-XXXXXX";
            char onDisk[] = "/tmp/qvex-fuzz-XXXXXX";
            if (mkdtemp(inMemory) != nullptr) path = inMemory;
            else if (mkdtemp(onDisk) != nullptr) path = onDisk;
            QvexSetMachineRoot(path);
        }
        ~RunRoot() {
            std::error_code error;
            if (!path.empty()) std::filesystem::remove_all(path, error);
        }
    } root;
    std::string host;
    if (root.path.empty() || !QvexMapPath(windowsPath, &host)) return false;
    // The folders are made only when the file cannot be: most inputs write a file
    // that is already there.
    if (WriteWhole(host, data, size)) return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), error);
    return WriteWhole(host, data, size);
}

HANDLE OpenLineoFuzzPrinter() {
    static HANDLE printer = []() -> HANDLE {
        CoreProcessAttach();
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed.bin", &nothing, 0);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return nullptr;
        const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        HANDLE opened = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        return OpenPrinterW(name.c_str(), &opened, &all) ? opened : nullptr;
    }();
    return printer;
}

SettingsContext* OpenLineoFuzzContext(DWORD mode, HANDLE* printer) {
    *printer = OpenLineoFuzzPrinter();
    return *printer != nullptr ? CreateSettingsContext(*printer, *printer, nullptr, mode) : nullptr;
}

std::string ReadHostFileText(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

SettingsContext* OpenInterfaceFuzzContext() {
    static SettingsContext* ctx = []() -> SettingsContext* {
        HANDLE printer = OpenLineoFuzzPrinter();
        if (printer == nullptr) return nullptr;
        return CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    }();
    return ctx;
}

SettingsContext* OpenDriverInterfaceFuzzContext(HANDLE* printer) {
    const uint8_t nothing = 0;
    WriteFuzzInput(u"C:\\_qvex\\seed.bin", &nothing, 0);
    const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return nullptr;
    if (!OpenPrinterW(name.c_str(), printer, nullptr)) return nullptr;
    SettingsContext* ctx = CreateSettingsContextEx(*printer, *printer, nullptr, 0, kModeDriverInterface, 0, nullptr);
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    std::memcpy(ctx->working->printerName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    ctx->working->interfaceState = static_cast<ApiState*>(AllocZeroedBuffer(sizeof(ApiState)));
    return ctx;
}

void ResetParkedContexts() {
    // A context destroyed and another made at its address is taken for the old one:
    // its pop finds nothing pushed and changes nothing, so it keeps its fresh settings.
    static std::set<SettingsContext*> known;
    for (int cache = 1; cache <= 2; ++cache) {
        for (int slot = 0; slot < 2; ++slot) {
            SettingsContext* ctx = QvexCachedContext(cache, slot);
            if (ctx == nullptr) continue;
            if (!known.insert(ctx).second) PopSettingsSnapshot(ctx, TRUE);
            PushSettingsSnapshot(ctx);
        }
    }
}

BYTE* ReusedBuffer::Take(size_t size, const void* bytes, size_t count) {
#ifdef QVEX_FUZZ_LSAN
    ASAN_UNPOISON_MEMORY_REGION(room_.data(), room_.size());
#endif
    // One byte more than the largest size asked, so that a size of 0 still has an
    // address and the byte at the end is always poisoned.
    if (room_.size() < size + 1) room_.resize(size + 1);
    if (bytes != nullptr && count > size) count = size;
    if (bytes == nullptr) count = 0;
    if (count != 0) std::memcpy(room_.data(), bytes, count);
    std::memset(room_.data() + count, 0, size - count);
#ifdef QVEX_FUZZ_LSAN
    ASAN_POISON_MEMORY_REGION(room_.data() + size, room_.size() - size);
#endif
    return room_.data();
}

KeptPrinterValue KeepPrinterValue(HANDLE printer, const std::u16string& name) {
    KeptPrinterValue value;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, name.c_str(), &value.type, nullptr, 0, &needed) == ERROR_FILE_NOT_FOUND) return value;
    value.bytes.resize(needed);
    value.present = GetPrinterDataW(printer, name.c_str(), &value.type, value.bytes.data(), needed, &needed) ==
                    ERROR_SUCCESS;
    return value;
}

void PutBackPrinterValue(HANDLE printer, const std::u16string& name, const KeptPrinterValue& value) {
    if (value.present) SetPrinterDataW(printer, name.c_str(), value.type, value.bytes.data(), DWORD(value.bytes.size()));
    else DeletePrinterDataW(printer, name.c_str());
}

void KeepLeakChecksPeriodic(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-detect_leaks=", 14) == 0) return;
    static std::vector<char*> args;
    static char flag[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.push_back(flag);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

void PeriodicLeakCheck() {
    static int calls = 0;
    if (++calls % kLeakCheckPeriod != 0) return;
#ifdef QVEX_FUZZ_LSAN
    if (__lsan_do_recoverable_leak_check() != 0) std::abort();
#endif
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

void SetUpBeforeFirstInput() {
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
}

// Weak, so that a target's own LLVMFuzzerInitialize takes its place.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    SetUpBeforeFirstInput();
    return 0;
}

namespace {

uint32_t InputHash(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Whether `name` is one libFuzzer gives an input that crashed, leaked, hung or ran
// out of memory: such an input is kept under that name and replayed as it ran.
bool IsCrashInputName(const std::string& name) {
    for (const char* prefix : {"crash-", "leak-", "timeout-", "oom-", "slow-unit-"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The bytes of every seed committed for this target, by hash.
const std::unordered_multimap<uint32_t, std::string>& CommittedSeeds() {
    static const std::unordered_multimap<uint32_t, std::string> seeds = [] {
        std::unordered_multimap<uint32_t, std::string> kept;
#ifdef QVEX_FUZZ_SEED_FOLDER
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(QVEX_FUZZ_SEED_FOLDER, error)) {
            if (!entry.is_regular_file(error) || IsCrashInputName(entry.path().filename().string())) continue;
            std::string bytes = ReadHostFileText(entry.path().string());
            const uint32_t hash = InputHash(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            kept.emplace(hash, std::move(bytes));
        }
#endif
        return kept;
    }();
    return seeds;
}

bool IsCommittedSeed(uint32_t hash, const uint8_t* data, size_t size) {
    const auto [first, last] = CommittedSeeds().equal_range(hash);
    for (auto seed = first; seed != last; ++seed)
        if (seed->second.size() == size && (size == 0 || std::memcmp(seed->second.data(), data, size) == 0))
            return true;
    return false;
}

}  // namespace

bool TakesCostlyRoad(const uint8_t* data, size_t size, unsigned share) {
    static const bool everyRoad = std::getenv("QVEX_FUZZ_EVERY_ROAD") != nullptr;
    if (everyRoad || share <= 1) return true;
    const uint32_t hash = InputHash(data, size);
    return hash % share == 0 || IsCommittedSeed(hash, data, size);
}

void InsertIniLines(std::string* text, const std::string& section, const std::string& lines) {
    const std::string header = "[" + section + "]";
    size_t at = 0;
    while ((at = text->find(header, at)) != std::string::npos) {
        if (at == 0 || (*text)[at - 1] == '\n') break;
        at += header.size();
    }
    if (at == std::string::npos) {
        *text += "\r\n" + header + "\r\n" + lines;
        return;
    }
    const size_t end = text->find('\n', at);
    text->insert(end == std::string::npos ? text->size() : end + 1, end == std::string::npos ? "\r\n" + lines : lines);
}

void WriteHostFileText(const std::string& hostPath, const std::string& text) {
    WriteWhole(hostPath, text.data(), text.size());
}

bool TextEndsInside(const WCHAR* text, size_t units) {
    for (size_t i = 0; i < units; ++i)
        if (text[i] == 0) return true;
    return false;
}
