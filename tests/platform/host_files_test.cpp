// The comparison of an open host file with bytes kept of it, which decides whether a
// kept copy still stands: only the very same bytes pass, whatever the file's length
// against the pieces it is read in.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/host_files.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

class HostFiles : public MachineRootTest {};

TEST_F(HostFiles, AnOpenFileHoldsOnlyTheVeryBytesKept) {
    // Longer than one piece of the comparison, so its later pieces count too.
    std::string large(200000, 'x');
    for (size_t i = 0; i < large.size(); i += 97) large[i] = char('a' + i % 26);
    std::string lastByte = large;
    lastByte.back() = 'y';
    struct {
        const char* what;
        std::string file, kept;
        bool holds;
    } cases[] = {
        {"both empty", "", "", true},
        {"the same bytes", large, large, true},
        {"the last byte differs", lastByte, large, false},
        {"the file is one byte longer", large + "z", large, false},
        {"the file is one byte shorter", large.substr(1), large, false},
        {"the file is empty", "", "a", false},
        {"nothing kept of a file with bytes", "a", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(Host("file.bin"), std::ios::binary | std::ios::trunc) << c.file;
        const int fd = open(Host("file.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(QvexHostDescriptorHolds(fd, c.kept), c.holds);
        close(fd);
    }
}

}  // namespace
