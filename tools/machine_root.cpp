// Checking and preparing the host program's machine root.

#include "tools/machine_root.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// 1 when `folder` already holds a machine root: the marker, or the system folder of
// a root set up before the marker was written.
bool HoldsMachineRoot(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / kMachineRootMarker, error) || fs::is_directory(folder / "C" / "Windows", error);
}

}  // namespace

const char kMachineRootMarker[] = ".qvex-machine-root";

bool PrepareMachineRoot(const std::string& root, std::string* error) {
    if (root.empty()) {
        *error = "no folder given";
        return false;
    }
    const fs::path folder = fs::absolute(fs::path(root));
    std::error_code code;
    // The nearest part of the path that exists must be a folder.
    for (fs::path part = folder; !part.empty(); part = part.parent_path()) {
        const fs::file_status status = fs::status(part, code);
        if (!fs::exists(status)) {
            if (part == part.parent_path()) break;
            continue;
        }
        if (!fs::is_directory(status)) {
            *error = part == folder ? root + " is a file, not a folder"
                                    : root + " lies below " + part.string() + ", which is a file";
            return false;
        }
        break;
    }
    if (fs::exists(folder, code)) {
        if (!fs::is_empty(folder, code) && !HoldsMachineRoot(folder)) {
            *error = root + " holds other files and no machine root (no " + kMachineRootMarker +
                     "); give a new or empty folder";
            return false;
        }
    } else if (!fs::create_directories(folder, code)) {
        *error = "cannot create " + root + ": " + code.message();
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "cannot write to " + root + ": " + std::strerror(errno);
        return false;
    }
    if (!fs::exists(folder / kMachineRootMarker, code)) {
        // Made in the root's own folder before the machine root is set, so the root's
        // opener cannot serve it yet; O_EXCL and O_NOFOLLOW keep a link put there from
        // being followed.
        static const char kText[] = "machine root of the QVEX host program\n";
        const int marker = open((folder / kMachineRootMarker).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        const bool written = marker >= 0 && write(marker, kText, sizeof kText - 1) == ssize_t(sizeof kText - 1);
        if (marker < 0 || close(marker) != 0 || !written) {
            *error = "cannot write to " + root;
            return false;
        }
    }
    return true;
}
