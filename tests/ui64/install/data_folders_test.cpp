// The shared data folder at setup: the administrator's folder settings, creating and
// securing the folder so that every user can keep files there without taking it
// over, links planted in it, the old default folder, and the small file operations.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/links.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/security.h"
#include "platform/system.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/folder_security.h"
#include "ui64/install/install_files.h"

namespace {

// What the access list of an entry grants Everyone, Administrators and SYSTEM.
struct Grants {
    // Stays false both when the descriptor can't be read and when it holds no access list, so a
    // missing path looks the same as an entry nobody secured.
    bool hasDacl = false;
    // Each mask is the union over the entries that name the SID, so a right split over two entries
    // still counts as one grant.
    ACCESS_MASK everyone = 0, administrators = 0, system = 0;
    BYTE everyoneFlags = 0;
    bool ownerIsAdministrators = false;
};

// Compares a binary SID with its parts: byte 0 is the revision, byte 1 the count of
// sub-authorities, byte 7 the low byte of the authority, and the sub-authorities follow from byte
// 8 as 4-byte numbers. S-1-5-32-544 is therefore asked for as authority 5 with {32, 544}.
bool SidIs(const BYTE* sid, BYTE authority, std::vector<DWORD> subs) {
    if (sid[0] != 1 || sid[1] != subs.size() || sid[7] != authority) return false;
    for (size_t i = 0; i < subs.size(); ++i) {
        DWORD sub = 0;
        // Copied rather than read through a DWORD pointer, because a SID inside a byte buffer need
        // not be aligned for one.
        std::memcpy(&sub, sid + 8 + 4 * i, 4);
        if (sub != subs[i]) return false;
    }
    return true;
}

// Reads owner and access list in one self-relative descriptor and walks its raw bytes. Every early
// return hands back what was found so far, with the rest left at "nothing granted".
Grants GrantsOf(const std::u16string& path) {
    Grants grants;
    DWORD needed = 0;
    // The call without a buffer is expected to fail; it is made only for the size. If the size is
    // still 0 there is no descriptor to read, for example because the path does not exist.
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return grants;
    std::vector<BYTE> bytes(needed);
    if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, bytes.data(), needed,
                          &needed))
        return grants;
    // In the relative form Owner and Dacl are byte offsets from the start of the buffer, not
    // pointers, and 0 means that the part is absent.
    SECURITY_DESCRIPTOR_RELATIVE header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.Owner != 0) grants.ownerIsAdministrators = SidIs(bytes.data() + header.Owner, 5, {32, 544});
    // The owner is already set at this point, so an entry with an owner but no access list is
    // still reported correctly.
    if (header.Dacl == 0) return grants;
    grants.hasDacl = true;
    ACL acl;
    std::memcpy(&acl, bytes.data() + header.Dacl, sizeof acl);
    // The entries follow the ACL header directly. They differ in length with their SIDs, so the
    // walk must advance by each entry's own AceSize and can't index an array.
    size_t at = header.Dacl + sizeof(ACL);
    for (WORD i = 0; i < acl.AceCount; ++i) {
        ACCESS_ALLOWED_ACE ace;
        std::memcpy(&ace, bytes.data() + at, sizeof ace);
        // SidStart is only the first DWORD of the SID; the rest runs on behind the fixed
        // structure, which is why the pointer goes into the buffer and not into the copied ace.
        const BYTE* sid = bytes.data() + at + offsetof(ACCESS_ALLOWED_ACE, SidStart);
        // S-1-1-0 is Everyone. The flags are kept for this SID alone, since they show whether new
        // files and subfolders inherit the grant.
        if (SidIs(sid, 1, {0})) {
            grants.everyone |= ace.Mask;
            grants.everyoneFlags = ace.Header.AceFlags;
        }
        // S-1-5-32-544 is the built-in Administrators group, the same SID as in the owner check
        // above.
        if (SidIs(sid, 5, {32, 544})) grants.administrators |= ace.Mask;
        // S-1-5-18 is the SYSTEM account; it has a single sub-authority.
        if (SidIs(sid, 5, {18})) grants.system |= ace.Mask;
        at += ace.Header.AceSize;
    }
    return grants;
}

class DataFolders : public PersistenceTest {
protected:
    // Tests start out as an administrator, who may set owners and access lists. A test about
    // another user switches the identity itself, after the folder has been prepared.
    void SetUp() override {
        PersistenceTest::SetUp();
        QvexSetIdentity(true, u"admin");
    }
    std::u16string Registry(const std::u16string& name) {
        WCHAR text[300] = {};
        return ReadDriverRegistryValue(name.c_str(), text, sizeof(text) - 2) ? text : u"<none>";
    }
    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // The default text marks a key that is gone; a key that is present without a value gives ""
    // instead.
    static std::u16string IniValue(const std::u16string& ini, const std::u16string& key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(kPrinterSection, key.c_str(), u"<none>", text, 300, ini.c_str());
        return text;
    }
    // The time is a FILETIME count of 100 ns steps, split into its low and high 32 bits. The
    // ASSERT leaves only this helper, so a test goes on after a failed open and reports it as a
    // failure.
    static void SetWriteTime(const std::u16string& path, ULONGLONG time) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME stamp{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
        CloseHandle(file);
    }
    // Gives 0 when the file can't be queried, which never equals one of the stamps the tests set,
    // so a vanished file fails the comparison.
    static ULONGLONG WriteTime(const std::u16string& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
        return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    }
    // The shared folder with a file, a subfolder with a file, a link to a folder and
    // one to a file outside, and a hard link to a file outside.
    void PlantSharedFolder(const std::u16string& folder) {
        PutFile(folder + u"\\a.ini", "[x]\r\n");
        PutFile(folder + u"\\sub\\b.ini", "[x]\r\n");
        PutFile(u"C:\\Precious\\keep.txt", "keep");
        PutFile(u"C:\\Precious\\hard.txt", "hard");
        // A recursive walk that followed this link would secure or delete the content of
        // C:\Precious, which is outside the shared folder.
        ASSERT_TRUE(CreateSymbolicLinkW((folder + u"\\outside").c_str(), u"C:\\Precious", SYMBOLIC_LINK_FLAG_DIRECTORY));
        ASSERT_TRUE(CreateSymbolicLinkW((folder + u"\\file.lnk").c_str(), u"C:\\Precious\\keep.txt", 0));
        // A hard link is a second name of the same file, not a pointer to it. Rights set through
        // hard.ini would land on C:\Precious\hard.txt, and no link attribute gives that away.
        ASSERT_TRUE(CreateHardLinkW((folder + u"\\hard.ini").c_str(), u"C:\\Precious\\hard.txt", nullptr));
    }
};

// FILE_ALL_ACCESS, 0x1F01FF, without WRITE_DAC (0x40000), WRITE_OWNER (0x80000) and
// FILE_DELETE_CHILD (0x40): files can be read, written and deleted, but rights and owner can't be
// changed.
constexpr ACCESS_MASK kModify = 0x1301BF;

TEST_F(DataFolders, FolderSettingMovesTheSharedFolderAndLeavesTheIniWithoutTheKey) {
    // With Windows on D:, %SYSTEMDRIVE% has to expand to D:. A result on D: thus proves that the
    // variable was resolved and no fixed C: was used.
    QvexSetWindowsDrive(u'D');
    // The file is there for its folder: the setting is taken only when the folder it names exists.
    PutFile(u"D:\\Data\\readme.txt", "");
    const std::u16string ini = u"C:\\Setup\\QVEX.ini";
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nQVEXDirectory=%SYSTEMDRIVE%\\Data\r\nOther=1\r\n");
    // A fixed time in the past, so that a rewrite of the INI which didn't put the time back would
    // show.
    SetWriteTime(ini, 130000000000000000ull);
    EXPECT_TRUE(ApplyDataFolderSettings(printer_, kPrinterSection, ini.c_str()));
    // The driver's own folder name is appended to the administrator's folder, so D:\Data becomes
    // D:\Data\_qvex.
    EXPECT_EQ(Registry(kDataFolderRegistryValue), u"D:\\Data\\_qvex");
    EXPECT_EQ(IniValue(ini, u"QVEXDirectory"), u"<none>");
    EXPECT_EQ(IniValue(ini, u"Other"), u"1");
    // The administrator's file keeps its time.
    EXPECT_EQ(WriteTime(ini), 130000000000000000ull);

    // A folder that does not exist changes nothing, but the key still goes.
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nQVEXDirectory=C:\\Nowhere\r\n");
    ApplyDataFolderSettings(printer_, kPrinterSection, ini.c_str());
    // Still the value from the first step, not a cleared one: a bad folder must not undo an
    // earlier good setting.
    EXPECT_EQ(Registry(kDataFolderRegistryValue), u"D:\\Data\\_qvex");
    EXPECT_EQ(IniValue(ini, u"QVEXDirectory"), u"<none>");
    // A present but empty value clears the registry value.
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nQVEXDirectory=\r\n");
    ApplyDataFolderSettings(printer_, kPrinterSection, ini.c_str());
    EXPECT_EQ(Registry(kDataFolderRegistryValue), u"");
    // No INI at all: nothing changes and an empty INI is left behind.
    const std::u16string none = u"C:\\Setup\\none.ini";
    ApplyDataFolderSettings(printer_, kPrinterSection, none.c_str());
    EXPECT_EQ(FileText(none), "");
}

TEST_F(DataFolders, ClientFolderSettingIsStoredForALocalPrinterOnly) {
    const std::u16string ini = u"C:\\Setup\\QVEX.ini";
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nQVEXDirectoryClient=%USERPROFILE%\r\n");
    ApplyDataFolderSettings(printer_, kPrinterSection, ini.c_str());
    // The variable is stored as written, because it has to expand for whoever uses the printer
    // later. Its 13 characters make 26 bytes.
    const std::u16string text = u"%USERPROFILE%";
    const auto* start = reinterpret_cast<const BYTE*>(text.data());
    EXPECT_EQ(Data(kDataFolderClientValue), std::vector<BYTE>(start, start + text.size() * 2));  // no terminator
    EXPECT_EQ(IniValue(ini, u"QVEXDirectoryClient"), u"<none>");

    // The server name makes this a connection to another machine's printer, whose data a client
    // must not change.
    HANDLE remote = AddPrinter(u"\\\\srv\\Lineo", u"\\\\srv");
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nQVEXDirectoryClient=C:\\Client\r\n");
    ApplyDataFolderSettings(remote, kPrinterSection, ini.c_str());
    DWORD needed = 0;
    // Asking with no buffer is enough here: a stored value would answer with its size, while a
    // missing one answers "file not found".
    EXPECT_EQ(GetPrinterDataW(remote, kDataFolderClientValue, nullptr, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
    // The key goes from the INI even though the setting was not applied.
    EXPECT_EQ(IniValue(ini, u"QVEXDirectoryClient"), u"<none>");
}

TEST_F(DataFolders, SpoolFolderGoesToPrinterDataOrTheMachineByTheAllSwitch) {
    SettingsContext* ctx = Make();
    ASSERT_NE(ctx, nullptr);
    // The folder is made first so that the setting names one that exists.
    MakeFolder(u"C:\\Spool");
    const std::u16string ini = u"C:\\Setup\\QVEX.ini";
    const std::u16string folder = u"C:\\Spool";
    const auto* start = reinterpret_cast<const BYTE*>(folder.c_str());
    // Unlike the client folder, this value is stored with its terminator: "C:\Spool" has 8
    // characters, so 9 are compared, 18 bytes.
    const std::vector<BYTE> withTerminator(start, start + (folder.size() + 1) * 2);

    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nSpoolDirectory=C:\\Spool\r\nSpoolDirectoryAll=OFF\r\n");
    // With the switch OFF the folder belongs to this printer alone: it goes to the printer's data,
    // the machine's value stays missing, and both keys leave the INI.
    EXPECT_EQ(ApplySpoolDirectorySetting(ini.c_str(), kPrinterSection, ctx), 1);
    EXPECT_EQ(Data(u"SpoolDirectory"), withTerminator);
    EXPECT_EQ(Registry(u"SpoolDirectory"), u"<none>");
    EXPECT_EQ(IniValue(ini, u"SpoolDirectory"), u"<none>");
    EXPECT_EQ(IniValue(ini, u"SpoolDirectoryAll"), u"<none>");

    // The value of the OFF step has to go first, otherwise the check below couldn't tell whether
    // ON had written to the printer as well.
    DropData(u"SpoolDirectory");
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nSpoolDirectory=%SYSTEMDRIVE%\\Spool\r\nSpoolDirectoryAll=ON\r\n");
    ApplySpoolDirectorySetting(ini.c_str(), kPrinterSection, ctx);
    // The machine's value holds the expanded path, not the text with the variable.
    EXPECT_EQ(Registry(u"SpoolDirectory"), u"C:\\Spool");
    EXPECT_FALSE(HasData(u"SpoolDirectory"));
    // An empty folder with "ON" clears the machine's value.
    PutFile(ini, "[VORNA Lineo 520 QVEX]\r\nSpoolDirectory=\r\nSpoolDirectoryAll=ON\r\n");
    ApplySpoolDirectorySetting(ini.c_str(), kPrinterSection, ctx);
    EXPECT_EQ(Registry(u"SpoolDirectory"), u"");
}

TEST_F(DataFolders, CreatingSecuresTheFolderOnlyAndSecuringReachesItsFilesButNoSubfolder) {
    // The folder and its content exist before the call, so this is the case of a folder someone
    // else made and filled earlier.
    PlantSharedFolder(kSharedDir);
    ASSERT_EQ(CreateSharedDataFolder(printer_), 1);
    Grants folder = GrantsOf(kSharedDir);
    EXPECT_TRUE(folder.hasDacl);
    EXPECT_TRUE(folder.ownerIsAdministrators);
    // Compared for equality, not just for the wanted bits, so that an extra right for Everyone
    // fails the test too.
    EXPECT_EQ(folder.everyone, kModify);  // no WRITE_DAC, no WRITE_OWNER
    // Both flags are needed: one hands the entry on to new files, the other to new subfolders.
    EXPECT_EQ(folder.everyoneFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(folder.administrators, FILE_ALL_ACCESS);
    EXPECT_EQ(folder.system, FILE_ALL_ACCESS);
    // Creating does not go through the content. A file that was there before stays as it was until
    // the securing call below.
    EXPECT_FALSE(GrantsOf(std::u16string(kSharedDir) + u"\\a.ini").hasDacl);

    // This second step goes over the files directly in the folder and gives them owner and rights
    // of their own.
    EXPECT_EQ(SecureSharedFolderOfPrinter(printer_), 1);
    Grants file = GrantsOf(std::u16string(kSharedDir) + u"\\a.ini");
    EXPECT_TRUE(file.hasDacl);
    EXPECT_TRUE(file.ownerIsAdministrators);
    EXPECT_EQ(file.everyone, kModify);
    // Subfolders, links and further names of outside files keep what they had.
    for (const char16_t* entry : {u"\\sub", u"\\sub\\b.ini", u"\\outside", u"\\file.lnk", u"\\hard.ini"}) {
        Grants kept = GrantsOf(std::u16string(kSharedDir) + entry);
        // Neither part may have been set, so one combined check covers both the access list and
        // the owner.
        EXPECT_FALSE(kept.hasDacl || kept.ownerIsAdministrators) << std::string(entry, entry + 1);
    }
    // The targets are also asked by their own paths, since a change made through a link would show
    // there and not on the link.
    for (const char16_t* outside : {u"C:\\Precious", u"C:\\Precious\\keep.txt", u"C:\\Precious\\hard.txt"})
        EXPECT_FALSE(GrantsOf(outside).hasDacl);
}

TEST_F(DataFolders, EveryUserKeepsFilesInTheFolderButCannotChangeItsRights) {
    ASSERT_EQ(CreateSharedDataFolder(printer_), 1);
    // From here on the caller is no administrator. The folder had to be created before the switch,
    // because that step sets the owner and the rights.
    QvexSetIdentity(false, u"bob");
    const std::u16string ini = std::u16string(kSharedDir) + u"\\bob.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", ini.c_str()));
    Grants inherited = GrantsOf(ini);
    EXPECT_TRUE(inherited.hasDacl);
    // Nobody secured this file; it got its rights by inheritance from the folder when bob created
    // it.
    EXPECT_EQ(inherited.everyone, kModify);

    PSECURITY_DESCRIPTOR open = BuildEveryoneAccessDescriptor();
    ASSERT_NE(open, nullptr);
    // The refusal has to hold for the file bob made himself as well as for the folder. Otherwise
    // he could shut other users out of a file they share.
    for (const std::u16string& path : {ini, std::u16string(kSharedDir)}) {
        EXPECT_FALSE(SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, open));
        // The error is read directly after the failed call, before another call can replace it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    FreeEveryoneAccessDescriptor(open);
    PSECURITY_DESCRIPTOR owner = BuildAdministratorsOwnerDescriptor();
    // Taking a file over by its owner must fail too, since an owner can normally change the rights
    // again.
    EXPECT_FALSE(SetFileSecurityW(ini.c_str(), OWNER_SECURITY_INFORMATION, owner));
    FreeAdministratorsOwnerDescriptor(owner);
}

TEST_F(DataFolders, FoldersThatAreNotTheDriversOwnKeepTheirRights) {
    // An administrator's folder value without the driver's folder name.
    MakeFolder(u"C:\\Data");
    // Written straight to the registry, so it lacks the "_qvex" that the INI setting would have
    // appended.
    StoreTest::SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"C:\\Data");
    EXPECT_EQ(CreateSharedDataFolder(printer_), 1);
    // Creating succeeds but securing answers 0: C:\Data may hold other things, and Everyone must
    // not be given rights to them.
    EXPECT_EQ(SecureSharedFolderOfPrinter(printer_), 0);
    EXPECT_FALSE(GrantsOf(u"C:\\Data").hasDacl);

    // A server naming the user's profile as a connection's client folder.
    QvexSetIdentity(true, u"alice");
    HANDLE remote = AddPrinter(u"\\\\srv\\Lineo", u"\\\\srv");
    SetPrinterText(remote, kDataFolderClientValue, u"%USERPROFILE%");
    WCHAR folder[MAX_PATH];
    ASSERT_GT(GetSharedDataDirectory(folder, MAX_PATH, remote, nullptr), 0);
    // The path ends in the driver's folder name and still must stay unsecured, so the name alone
    // does not decide. It lies in one user's profile, which would otherwise be opened to everyone.
    EXPECT_EQ(std::u16string(folder), u"C:\\Users\\alice\\_qvex");
    EXPECT_EQ(CreateSharedDataFolder(remote), 1);
    EXPECT_EQ(SecureSharedFolderOfPrinter(remote), 0);
    EXPECT_FALSE(GrantsOf(folder).hasDacl);

    // A shared folder that is itself a link.
    StoreTest::SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"");
    MakeFolder(u"C:\\Precious");
    // RemoveDirectoryW takes only an empty folder, and the link can be created only once the name
    // is free.
    DeleteFolderContents(kSharedDir);
    RemoveDirectoryW(kSharedDir);
    ASSERT_TRUE(CreateSymbolicLinkW(kSharedDir, u"C:\\Precious", SYMBOLIC_LINK_FLAG_DIRECTORY));
    CreateSharedDataFolder(printer_);
    // Setting rights through the link would change C:\Precious, so the folder itself is checked
    // and not just its entries.
    EXPECT_EQ(SecureSharedFolderOfPrinter(printer_), 0);
    EXPECT_FALSE(GrantsOf(u"C:\\Precious").hasDacl);
}

TEST_F(DataFolders, OldFolderGoesWithoutFollowingLinksAndStaysWhileInUse) {
    PlantSharedFolder(kSharedDir);
    // Still the printer's shared folder: nothing is deleted.
    EXPECT_EQ(RemoveOldSharedFolder(printer_), 0);
    EXPECT_TRUE(Exists(std::u16string(kSharedDir) + u"\\a.ini"));

    PutFile(u"D:\\Shared\\_qvex\\a.ini", "");
    // Pointing the registry value at another folder is what turns the default folder into the old
    // one.
    StoreTest::SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"D:\\Shared\\_qvex");
    EXPECT_EQ(RemoveOldSharedFolder(printer_), 1);
    // The folder can only vanish if everything in it went, so the planted links were removed as
    // entries while their targets, checked next, kept their content.
    EXPECT_FALSE(Exists(kSharedDir));
    EXPECT_EQ(FileText(u"C:\\Precious\\keep.txt"), "keep");
    EXPECT_EQ(FileText(u"C:\\Precious\\hard.txt"), "hard");
    EXPECT_EQ(RemoveOldSharedFolder(printer_), 0);  // nothing left to remove
}

TEST_F(DataFolders, ProfileFolderWithoutFallbackFailsWithoutTheUserEnvironmentLibrary) {
    QvexSetIdentity(true, u"alice");
    WCHAR folder[MAX_PATH];
    // The last argument 0 rules out the shared folder as a substitute; leaving it out, as further
    // down, allows it.
    EXPECT_EQ(GetUserProfileFolder(folder, MAX_PATH, printer_, 0), 1);
    EXPECT_EQ(std::u16string(folder), u"C:\\Users\\alice");
    // Takes the library away so that it can't be loaded for the next calls; this is what makes the
    // profile lookup fail.
    ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\USERENV.dll"));
    EXPECT_EQ(GetUserProfileFolder(folder, MAX_PATH, printer_, 0), 0);
    EXPECT_EQ(GetUserProfileFolder(folder, MAX_PATH, printer_), 1);  // the shared folder stands in

    // Works although USERENV.dll is already gone, so this lookup does not depend on it.
    EXPECT_EQ(GetLocalLowFolder(folder, MAX_PATH), 1);
    EXPECT_EQ(std::u16string(folder), u"C:\\Users\\alice\\AppData\\LocalLow");
    // The path has 31 characters plus the terminator. A buffer of 10 gives a failure, not a
    // shortened path.
    EXPECT_EQ(GetLocalLowFolder(folder, 10), 0);
    QvexUnregisterModule(u"ole32.dll");
    EXPECT_EQ(GetLocalLowFolder(folder, MAX_PATH), 0);
}

TEST_F(DataFolders, CopyFileIfChangedCopiesOnlyWhatChanged) {
    const std::u16string source = u"C:\\Pkg\\s.dat", target = u"C:\\Out\\t.dat";
    // The paths in a row are what the call receives, while the content is always read from
    // C:\Out\t.dat. In the first two rows "<missing>" therefore says that nothing was copied
    // there.
    struct {
        const char* what;
        std::u16string target, source;
        // Type 1 copies only when the target is missing; type 2 goes by the file times.
        int type;
        bool targetThere, sameTime, readOnly;
        // An answer of 0 is not always an error: with type 2 it also means that equal times made a
        // copy unnecessary, whereas type 1 answers 1 for a target it keeps.
        int answer;
        const char* content;
    } const cases[] = {
        {"relative target", u"t.dat", source, 2, false, false, false, 0, "<missing>"},
        {"same path", source, source, 2, false, false, false, 1, "<missing>"},
        {"type 1 keeps a target", target, source, 1, true, false, false, 1, "old"},
        {"type 1 fills a gap", target, source, 1, false, false, false, 1, "new"},
        {"equal times", target, source, 2, true, true, false, 0, "old"},
        {"newer source over a read-only target", target, source, 2, true, false, true, 1, "new"},
    };
    for (const auto& c : cases) {
        // A read-only file can't be deleted, so the attribute goes first. Both calls may fail when
        // no target exists, which does no harm.
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(target.c_str());
        PutFile(source, "new");
        SetWriteTime(source, 130000000000000000ull);
        if (c.targetThere) {
            PutFile(target, "old");
            // The smaller number is the older time, so a target without sameTime is always older
            // than its source.
            SetWriteTime(target, c.sameTime ? 130000000000000000ull : 120000000000000000ull);
            if (c.readOnly) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        EXPECT_EQ(CopyFileIfChanged(c.target.c_str(), c.source.c_str(), c.type), c.answer) << c.what;
        EXPECT_EQ(FileText(target), c.content) << c.what;
    }
}

// The host's change time of `path`: what tells every reader that keeps the file
// that it changed.
timespec ChangeTime(const std::u16string& path) {
    std::string host;
    struct stat info {};
    if (!QvexMapPath(path.c_str(), &host) || stat(host.c_str(), &info) != 0) return {};
    // The host moves this time on with every change to the file, even one that sets the write time
    // back. It therefore reveals a rewrite that WriteTime can't show. A path that can't be mapped
    // or read gives zeros.
    return info.st_ctim;
}

TEST_F(DataFolders, IniWriteKeepsTheFileTimeAndLeavesAFileItDoesNotChangeUntouched) {
    const std::u16string ini = u"C:\\Pkg\\keep.ini";
    struct {
        const char* what;
        const char16_t* key;
        // Null asks for the key to be removed, as in WritePrivateProfileStringW.
        const char16_t* value;
        bool changes;
    } const cases[] = {
        {"a key written", u"New", u"1", true},
        {"a key removed", u"Old", nullptr, true},
        {"a missing key removed", u"Gone", nullptr, false},
        {"a value written again", u"Old", u"1", false},
    };
    for (const auto& c : cases) {
        PutFile(ini, "[S]\r\nOld=1\r\n");
        SetWriteTime(ini, 130000000000000000ull);
        // Taken after SetWriteTime, since setting the write time moves the change time as well.
        const timespec changed = ChangeTime(ini);
        EXPECT_EQ(WriteIniKeepFileTime(u"S", c.key, c.value, ini.c_str()), 1) << c.what;
        // Holds for every row: after a real change the old time was put back, otherwise the file
        // was not written at all.
        EXPECT_EQ(WriteTime(ini), 130000000000000000ull) << c.what;
        const std::string text = FileText(ini);
        if (c.changes) {
            EXPECT_NE(text, "[S]\r\nOld=1\r\n") << c.what;
        } else {
            EXPECT_EQ(text, "[S]\r\nOld=1\r\n") << c.what;
            const timespec after = ChangeTime(ini);
            // Equal text and write time would also fit a rewrite with the time restored; only an
            // unmoved change time proves that the file was left alone.
            EXPECT_TRUE(after.tv_sec == changed.tv_sec && after.tv_nsec == changed.tv_nsec) << c.what;
        }
    }
    // A missing file is made, as the write makes it.
    DeleteFileW(ini.c_str());
    EXPECT_EQ(WriteIniKeepFileTime(u"S", u"New", u"1", ini.c_str()), 1);
    WCHAR text[8] = {};
    GetPrivateProfileStringW(u"S", u"New", u"", text, 8, ini.c_str());
    EXPECT_EQ(std::u16string(text), u"1");
}

TEST_F(DataFolders, MatchingFilesAreDeletedAndReadOnlyIsCleared) {
    PutFile(u"C:\\Tmp\\a.tmp", "a");
    PutFile(u"C:\\Tmp\\b.tmp", "b");
    PutFile(u"C:\\Tmp\\c.ini", "c");
    // A plain delete refuses a read-only file, so the attribute has to be cleared on the way.
    SetFileAttributesW(u"C:\\Tmp\\b.tmp", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(DeleteMatchingFiles(u"C:\\Tmp\\*.tmp"), 1);
    EXPECT_FALSE(Exists(u"C:\\Tmp\\a.tmp"));
    EXPECT_FALSE(Exists(u"C:\\Tmp\\b.tmp"));
    EXPECT_TRUE(Exists(u"C:\\Tmp\\c.ini"));
    EXPECT_EQ(DeleteMatchingFiles(u"*.ini"), 0);  // no folder part
    // Both files are gone by now, and a pattern that matches nothing answers 0 as well.
    EXPECT_EQ(DeleteMatchingFiles(u"C:\\Tmp\\*.tmp"), 0);

    SetFileAttributesW(u"C:\\Tmp\\c.ini", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ClearReadOnlyAttribute(u"C:\\Tmp\\c.ini"), 1);
    EXPECT_FALSE(GetFileAttributesW(u"C:\\Tmp\\c.ini") & FILE_ATTRIBUTE_READONLY);
}

}  // namespace
