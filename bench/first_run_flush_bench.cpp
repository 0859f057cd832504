// Counts the flushes of a first run on a new machine root, as the host program
// makes one: the root prepared, the driver's libraries registered, a Lineo 520
// installed and set up, and the printer opened. Every fsync and fdatasync the
// process makes is counted by the file it flushes (this program's own definitions
// of the two calls stand in for the C library's), and the line prints met where no
// stored file and no folder is flushed more than once.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/machine.h"
#include "platform/spooler.h"
#include "tools/machine_root.h"
#include "tools/printer_install.h"

namespace {

// Flushes by the file flushed, while counting is on.
std::map<std::string, int>* gFlushes = nullptr;
int gDataFlushes = 0, gWholeFlushes = 0;

void Count(int fd, int* kind) {
    if (gFlushes == nullptr) return;
    ++*kind;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    std::string name = length > 0 ? std::string(path, size_t(length)) : "(unnamed)";
    // A temporary copy's flush is its file's: the copy replaces it.
    for (const char* mark : {".qvextmp", ".qvx~"})
        if (const size_t at = name.find(mark); at != std::string::npos) name.resize(at);
    ++(*gFlushes)[name];
}

}  // namespace

// The process's flushes, counted and then made as the C library makes them.
extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
    Count(fd, &gWholeFlushes);
    return int(syscall(SYS_fsync, fd));
}
extern "C" __attribute__((visibility("default"))) int fdatasync(int fd) {
    Count(fd, &gDataFlushes);
    return int(syscall(SYS_fdatasync, fd));
}

int main() {
    const std::string root = std::string(QVEX_BINARY_DIR) + "/bench-first-run-machine";
    std::filesystem::remove_all(root);
    std::map<std::string, int> flushes;
    gFlushes = &flushes;
    const auto start = std::chrono::steady_clock::now();
    std::string unusable;
    if (!PrepareMachineRoot(root, &unusable)) {
        std::fprintf(stderr, "first run: cannot prepare %s: %s\n", root.c_str(), unusable.c_str());
        return 1;
    }
    QvexSetMachineRoot(root);
    RegisterOwnLibraries(QVEX_BINARY_DIR);
    const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    HANDLE printer = nullptr;
    if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, name, PrinterSetup::Initialise) ||
        !OpenPrinterW(name.c_str(), &printer, nullptr)) {
        std::fprintf(stderr, "first run: cannot install the printer\n");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gFlushes = nullptr;
    ClosePrinter(printer);
    int most = 0;
    std::string mostFlushed;
    for (const auto& [path, count] : flushes) {
        const std::string below = path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
        std::printf("  %3d  %s\n", count, below.empty() ? "/" : below.c_str());
        if (count > most) most = count, mostFlushed = below;
    }
    std::printf("first run: %.2f s, %d fdatasync and %d fsync calls on %zu files and folders\n", seconds,
                gDataFlushes, gWholeFlushes, flushes.size());
    std::printf("count first run / flushes of the most flushed file: %d (goal 1)%s\n", most,
                most > 1 ? (" -- not met (" + mostFlushed + ")").c_str() : "");
    std::filesystem::remove_all(root);
    return 0;
}
