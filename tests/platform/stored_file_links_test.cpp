// A link planted at each file the one opener serves (the font list, a copy's source
// and target, a registry hive, a printer record, a file whose attributes are set)
// leads no read, write, copy, rename or mode change to the file it points at: that
// file keeps its bytes and its mode, and nothing it holds is answered.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/platform/machine_root_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

// A path that cannot be opened gives an empty string, just as an empty file does. The path is
// followed if it is a link, so a caller who cares which file the bytes came from must ask IsLink
// as well.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Uses lstat because stat would follow the link and describe the file behind it. A path that does
// not exist answers false.
bool IsLink(const std::string& path) {
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Answers 0 when the key cannot be opened or the value cannot be read, so a caller can tell a
// stored value from a missing one only if it stored something other than 0. The hive case stores 1
// for that reason.
DWORD ReadProbe() {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Probe", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    if (RegQueryValueExW(key, u"Value", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        value = 0;
    RegCloseKey(key);
    return value;
}

class StoredFileLinks : public MachineRootTest {
protected:
    void SetUp() override {
        // The base setup runs first because Host(), used below, names paths under the machine
        // root.
        MachineRootTest::SetUp();
        // mkdtemp writes the final name over the X's in place, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/qvex-outside-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        outside_ = folder;
        std::filesystem::create_directories(Host("C/data"));
    }
    void TearDown() override {
        std::filesystem::remove_all(outside_);
        MachineRootTest::TearDown();
    }
    std::string outside_;
};

// Each round clears the link's place, prepares a target, plants the link, acts through the
// platform call for that road, and then checks that the target is unchanged. All rounds share one
// root and one outside folder, so the removals at both ends of the loop keep one case from
// deciding the next.
TEST_F(StoredFileLinks, ALinkAtAFileTheOpenerServesLeadsNowhere) {
    enum Road { kFontList, kCopyTarget, kCopySource, kMoveTarget, kHive, kAttributes };
    const struct {
        const char* what;
        Road road;
        const char* at;  // the link, below the root
        bool inside;     // to another stored file inside the root, else to a private file outside
    } cases[] = {
        {"the font list, to another stored file", kFontList, "C/Windows/Fonts/families.tsv", true},
        {"the font list, to a file outside", kFontList, "C/Windows/Fonts/families.tsv", false},
        {"a copy's target, to another stored file", kCopyTarget, "C/data/copy.txt", true},
        {"a copy's target, to a file outside", kCopyTarget, "C/data/copy.txt", false},
        {"a copy's source, to another stored file", kCopySource, "C/data/source.txt", true},
        {"a copy's source, to a file outside", kCopySource, "C/data/source.txt", false},
        {"a move's target folder, to a folder outside", kMoveTarget, "C/data/into", false},
        {"the machine hive, to a copy outside", kHive, ".qvex/registry/machine.reg", false},
        {"a file made read-only, to another stored file", kAttributes, "C/data/mode.txt", true},
        {"a file made read-only, to a file outside", kAttributes, "C/data/mode.txt", false},
        {"a file in a folder linked outside made read-only", kAttributes, "C/data/linked", false},
    };
    const std::string kept = "kept bytes\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QvexResetPlatform();
        const std::string link = Host(c.at);
        // The hive and the default cases fill this path; the move case replaces it with a folder.
        std::string target = c.inside ? Host("C/data/other.txt") : outside_ + "/private";
        // Removes a link itself and not what it points to, so clearing the place cannot harm an
        // earlier target.
        std::filesystem::remove_all(link);
        // Cuts the last path component, so "C/data/copy.txt" makes "C/data" below the root.
        // symlink fails if the parent folder is missing.
        std::filesystem::create_directories(link.substr(0, link.rfind('/')));
        switch (c.road) {
        case kHive: {
            // The copy outside holds a value the root's hive never had.
            HKEY key = nullptr;
            const DWORD one = 1;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr),
                      LONG{ERROR_SUCCESS});
            ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
                      LONG{ERROR_SUCCESS});
            RegCloseKey(key);
            // Throws if the registry calls above have not put the hive on disk. Overwriting is
            // needed because earlier cases leave their own file at the same outside path.
            std::filesystem::copy_file(link, target, std::filesystem::copy_options::overwrite_existing);
            // Set explicitly, since the mode checks further down expect exactly 0600 whatever mode
            // the copy arrived with.
            chmod(target.c_str(), 0600);
            // The name must be free before the link is planted, because symlink does not replace
            // an existing file.
            std::filesystem::remove(link);
            QvexResetPlatform();
            break;
        }
        case kMoveTarget:
            target = outside_ + "/folder";
            std::filesystem::create_directories(target);
            std::ofstream(Host("C/data/moved.txt")) << kept;
            break;
        default:
            // The font list gets a line in its own tab-separated form, so a family named "Outside"
            // would show up in the list if the target's content were taken over.
            std::ofstream(target, std::ios::binary) << (c.road == kFontList ? "Outside\t1\t0\n" : kept);
            chmod(target.c_str(), 0600);
            break;
        }
        // The move case's target is a folder and has no bytes to compare; its own branch checks
        // that it stays empty.
        const std::string before = c.road == kMoveTarget ? std::string() : ReadAll(target);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        switch (c.road) {
        case kFontList:
            if (c.inside) {
                // The link was replaced, not written through, and the face it led to
                // is no family.
                EXPECT_TRUE(QvexAddFontFamily(u"Mine", TRUE, ANSI_CHARSET));
                // Checked before the bytes are read, since ReadAll would follow a link still in
                // place and show the target's content.
                EXPECT_FALSE(IsLink(link));
                EXPECT_EQ(ReadAll(link).find("Outside"), std::string::npos);
                EXPECT_NE(ReadAll(link).find("Mine"), std::string::npos);
            } else {
                // A link out of the root names no file of the machine: nothing is written.
                EXPECT_FALSE(QvexAddFontFamily(u"Mine", TRUE, ANSI_CHARSET));
            }
            break;
        case kCopyTarget:
            // With a real source present, a missing source cannot be what makes the copy fail.
            std::ofstream(Host("C/data/source.txt")) << "copied\n";
            EXPECT_FALSE(CopyFileW(u"C:\\data\\source.txt", u"C:\\data\\copy.txt", FALSE));
            break;
        case kCopySource:
            EXPECT_FALSE(CopyFileW(u"C:\\data\\source.txt", u"C:\\data\\copy.txt", FALSE));
            EXPECT_FALSE(std::filesystem::exists(Host("C/data/copy.txt")));
            break;
        case kMoveTarget:
            // Replacing is allowed, so a file already at the destination could not explain the
            // refusal. The source must also survive the failed move.
            EXPECT_FALSE(MoveFileExW(u"C:\\data\\moved.txt", u"C:\\data\\into\\moved.txt", MOVEFILE_REPLACE_EXISTING));
            EXPECT_TRUE(std::filesystem::is_empty(target));
            EXPECT_TRUE(std::filesystem::exists(Host("C/data/moved.txt")));
            break;
        case kHive:
            EXPECT_EQ(ReadProbe(), 0u) << "a value was read from the copy outside";
            break;
        case kAttributes: {
            // The folder link leads to the folder of the file outside, named as it is there.
            const bool folder = c.at == std::string("C/data/linked");
            if (folder) {
                std::filesystem::remove(link);
                ASSERT_EQ(symlink(outside_.c_str(), link.c_str()), 0);
            }
            const std::u16string name = folder ? u"C:\\data\\linked\\private" : u"C:\\data\\mode.txt";
            // Both directions are tried, as setting read-only and clearing it are separate
            // requests to change a mode.
            EXPECT_FALSE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
            EXPECT_FALSE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL));
            struct stat info{};
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            // The mask drops the file type and keeps the permission and special bits: a regular
            // file's 0100600 becomes 0600.
            EXPECT_EQ(info.st_mode & 07777, 0600u) << "the mode of the file the link leads to changed";
            break;
        }
        }
        if (c.road != kMoveTarget) {
            EXPECT_EQ(ReadAll(target), before);
        }
        // Targets inside the root are left out here; the attributes case has already checked the
        // mode of its own.
        if (!c.inside && c.road != kMoveTarget) {
            struct stat info{};
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
        }
        std::filesystem::remove_all(link);
        // The copy-source case expects no copy.txt afterwards, so neither file may outlive its
        // round. Removing a file that is not there is no error.
        std::filesystem::remove(Host("C/data/source.txt"));
        std::filesystem::remove(Host("C/data/copy.txt"));
    }
}

// A printer record swapped for a link to a copy outside the root holding another
// value: no read of the printer's data answers it.
using StoredRecordLinks = MachineTest;

TEST_F(StoredRecordLinks, APrinterRecordLinkedOutsideIsNotRead) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // The record is copied out while it holds 7 and then changed to 8 in the root, so the two
    // files differ. Reading 7 after the swap can only mean that the link was followed.
    const DWORD outsideValue = 7, rootValue = 8;
    ASSERT_EQ(SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<const BYTE*>(&outsideValue),
                              sizeof outsideValue),
              DWORD(ERROR_SUCCESS));
    std::string record;
    // Finds the record by its extension, as the test does not know its file name. If several
    // matched, the last one visited would be used.
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/.qvex/spooler/printers"))
        if (entry.path().extension() == ".printer") record = entry.path().string();
    ASSERT_FALSE(record.empty());
    char folder[] = "/tmp/qvex-outside-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string copy = std::string(folder) + "/record";
    std::filesystem::copy_file(record, copy);
    ASSERT_EQ(SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<const BYTE*>(&rootValue), sizeof rootValue),
              DWORD(ERROR_SUCCESS));
    const std::string saved = ReadAll(copy);
    std::filesystem::remove(record);
    ASSERT_EQ(symlink(copy.c_str(), record.c_str()), 0);
    DWORD type = 0, value = 0, size = 0;
    // The result code is left unchecked: a failure that leaves value at 0 passes as well as an
    // answer of 8, and only 7 is ruled out.
    GetPrinterDataW(printer, u"Probe", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &size);
    EXPECT_NE(value, outsideValue) << "the record was read through the link";
    EXPECT_EQ(ReadAll(copy), saved);
    std::filesystem::remove(record);
    std::filesystem::remove_all(folder);
}

}  // namespace
