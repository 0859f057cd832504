// File security: owners and inheritable access lists on folders, the difference
// between full control and modify rights for a user who is not an administrator,
// and what new files take from their folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/host_files.h"
#include "platform/security.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

// This is FILE_ALL_ACCESS, 0x001F01FF, less 0x000C0040: the rights to change the list (WRITE_DAC),
// to change the owner (WRITE_OWNER) and to delete a folder's children (FILE_DELETE_CHILD).
// Reading, writing and DELETE on the entry itself stay in.
constexpr ACCESS_MASK kModify = 0x001301BF;

// Tests set a list with Secure, switch the acting user with QvexSetIdentity, then try file calls
// or look at the stored result with Read. The identity holds until it is set again, so the order
// of those switches decides which user each check is about.
class FileSecurity : public MachineRootTest {
protected:
    // The base fixture runs first, as the folder is made on the machine root. A failed ASSERT here
    // ends the set-up and keeps the test body from running.
    void SetUp() override {
        MachineRootTest::SetUp();
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY, nt = SECURITY_NT_AUTHORITY;
        ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone_));
        ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                             0, 0, &administrators_));
        ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0,
                                             0, 0, &users_));
        ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system_));
        // Some tests end as the clerk, so each one starts by choosing the administrator again. The
        // folder is created with no descriptor and has no list until a test calls Secure.
        QvexSetIdentity(true, u"admin");
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_qvex", nullptr));
    }
    // Each SID came from AllocateAndInitializeSid and so goes back through FreeSid, before the
    // base fixture clears up.
    void TearDown() override {
        for (PSID sid : {everyone_, administrators_, users_, system_}) FreeSid(sid);
        MachineRootTest::TearDown();
    }

    // The SID is borrowed from the fixture, not owned. The flags are the inheritance bits of the
    // entry; 0 makes it count for the folder alone.
    struct Grant {
        PSID sid;
        ACCESS_MASK mask;
        DWORD flags;
    };
    // Sets the owner and a list of `grants` on `path` as the driver does.
    BOOL Secure(LPCWSTR path, PSID owner, std::vector<Grant> grants) {
        // The descriptor built below points into this buffer, so it must live until
        // SetFileSecurityW returns. An entry takes 8 bytes plus its SID, which is 12 bytes for one
        // subauthority and 16 for two; the longest list here is 8 + 20 + 20 + 24 = 72 bytes.
        std::vector<BYTE> aclBytes(512);
        auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
        EXPECT_TRUE(InitializeAcl(acl, DWORD(aclBytes.size()), ACL_REVISION));
        // Entries are appended in the order given, and tests index what Read returns by that
        // order.
        for (const Grant& g : grants) EXPECT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, g.flags, g.mask, g.sid));
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        // Without an owner only the list is named here, so the call leaves the owner alone and
        // does not ask for the right to change it.
        SECURITY_INFORMATION info = DACL_SECURITY_INFORMATION;
        if (owner != nullptr) {
            SetSecurityDescriptorOwner(&sd, owner, FALSE);
            info |= OWNER_SECURITY_INFORMATION;
        }
        // The result is handed back unchecked because some tests expect a refusal and then look at
        // GetLastError.
        return SetFileSecurityW(path, info, &sd);
    }

    // The SID is copied out as bytes, so an entry stays valid after the buffer it was read from is
    // gone.
    struct Entry {
        std::vector<BYTE> sid;
        ACCESS_MASK mask;
        BYTE flags;
    };
    // The owner and list entries GetFileSecurityW reports for `path`.
    std::vector<Entry> Read(LPCWSTR path, std::vector<BYTE>* owner = nullptr) {
        // The size is asked for first: a call with no buffer must fail with
        // ERROR_INSUFFICIENT_BUFFER and report the bytes needed, and the second call then gets
        // exactly that many.
        DWORD needed = 0;
        EXPECT_FALSE(GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> bytes(needed);
        EXPECT_TRUE(GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, bytes.data(),
                                     needed, &needed));
        // The answer is self-relative: Owner and Dacl are offsets from the start of the buffer,
        // not pointers. Structures are copied out of the bytes before their fields are used.
        SECURITY_DESCRIPTOR_RELATIVE header;
        std::memcpy(&header, bytes.data(), sizeof header);
        // An offset of 0 means that no owner is recorded; the caller's vector is then left as it
        // was.
        if (owner != nullptr && header.Owner != 0)
            owner->assign(bytes.begin() + header.Owner, bytes.begin() + header.Owner + GetLengthSid(bytes.data() + header.Owner));
        std::vector<Entry> entries;
        // An entry without a list gives an empty result, which looks the same as a list with no
        // entries.
        if (!(header.Control & SE_DACL_PRESENT)) return entries;
        ACL acl;
        std::memcpy(&acl, bytes.data() + header.Dacl, sizeof acl);
        size_t offset = header.Dacl + sizeof(ACL);
        for (WORD i = 0; i < acl.AceCount; ++i) {
            ACCESS_ALLOWED_ACE ace;
            std::memcpy(&ace, bytes.data() + offset, sizeof ace);
            BYTE* sid = bytes.data() + offset + offsetof(ACCESS_ALLOWED_ACE, SidStart);
            entries.push_back({std::vector<BYTE>(sid, sid + GetLengthSid(sid)), ace.Mask, ace.Header.AceFlags});
            // Entries differ in length with their SID, so the step is the entry's own size. One
            // for the users group takes 24 bytes, one for everyone 20.
            offset += ace.Header.AceSize;
        }
        return entries;
    }
    // SIDs are compared by content, since the one read back from a descriptor lies at another
    // address than the fixture's.
    static std::vector<BYTE> Bytes(PSID sid) {
        auto* start = static_cast<BYTE*>(sid);
        return std::vector<BYTE>(start, start + GetLengthSid(sid));
    }
    // CREATE_NEW makes this fail when the file is already there. After a refused open nothing else
    // is called, so the caller can still read the error from GetLastError.
    static bool MakeFile(LPCWSTR path) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        bool ok = WriteFile(file, "x", 1, &written, nullptr) && written == 1;
        CloseHandle(file);
        return ok;
    }

    PSID everyone_ = nullptr, administrators_ = nullptr, users_ = nullptr, system_ = nullptr;
};

TEST_F(FileSecurity, InheritableEntriesReachEntriesCreatedLater) {
    ASSERT_TRUE(MakeFile(u"C:\\_qvex\\before.ini"));
    // The three entries cover the cases of inheritance: to files and folders, to nothing, and to
    // files alone.
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_,
                       {{everyone_, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
                        {system_, FILE_ALL_ACCESS, 0},
                        {users_, FILE_GENERIC_READ, OBJECT_INHERIT_ACE}}));
    std::vector<BYTE> owner;
    auto folder = Read(u"C:\\_qvex", &owner);
    EXPECT_EQ(owner, Bytes(administrators_));
    ASSERT_EQ(folder.size(), 3u);
    EXPECT_EQ(folder[1].sid, Bytes(system_));

    ASSERT_TRUE(MakeFile(u"C:\\_qvex\\ZQ00C171.ini"));
    auto file = Read(u"C:\\_qvex\\ZQ00C171.ini");
    ASSERT_EQ(file.size(), 2u);  // the SYSTEM entry is not inheritable
    EXPECT_EQ(file[0].sid, Bytes(everyone_));
    EXPECT_EQ(file[0].mask, ACCESS_MASK{FILE_ALL_ACCESS});
    // A file has nothing below it, so the inheritance bits are dropped and just the mark that the
    // entry was inherited is left.
    EXPECT_EQ(file[0].flags, BYTE{INHERITED_ACE});
    EXPECT_EQ(file[1].sid, Bytes(users_));

    ASSERT_TRUE(CreateDirectoryW(u"C:\\_qvex\\sub", nullptr));
    auto sub = Read(u"C:\\_qvex\\sub");
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].flags, BYTE{OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERITED_ACE});
    // The users entry is meant for files alone. A subfolder carries it on for the files inside but
    // is not itself governed by it, hence INHERIT_ONLY_ACE.
    EXPECT_EQ(sub[1].flags, BYTE{OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE | INHERITED_ACE});
    ASSERT_TRUE(MakeFile(u"C:\\_qvex\\sub\\deeper.ini"));
    // Both entries reach the file one level further down, as each still has OBJECT_INHERIT_ACE on
    // the subfolder.
    EXPECT_EQ(Read(u"C:\\_qvex\\sub\\deeper.ini").size(), 2u);

    EXPECT_TRUE(Read(u"C:\\_qvex\\before.ini").empty());  // existing files keep theirs

    // A renamed folder keeps its security and that of its entries.
    ASSERT_TRUE(MoveFileExW(u"C:\\_qvex\\sub", u"C:\\_qvex\\moved", 0));
    EXPECT_EQ(Read(u"C:\\_qvex\\moved").size(), 2u);
    EXPECT_EQ(Read(u"C:\\_qvex\\moved\\deeper.ini").size(), 2u);
}

TEST_F(FileSecurity, ModifyRightsAreNotFullControl) {
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_, {{users_, kModify, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}}));
    QvexSetIdentity(false, u"clerk");
    // The clerk falls under the users entry, whose mask lacks WRITE_DAC, so replacing the list is
    // refused.
    EXPECT_FALSE(Secure(u"C:\\_qvex", nullptr, {{everyone_, FILE_ALL_ACCESS, 0}}));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Secure always sends a list too, so a change of the owner alone needs its own descriptor. It
    // is refused for want of WRITE_OWNER.
    SECURITY_DESCRIPTOR ownerOnly;
    InitializeSecurityDescriptor(&ownerOnly, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&ownerOnly, users_, FALSE);
    EXPECT_FALSE(SetFileSecurityW(u"C:\\_qvex", OWNER_SECURITY_INFORMATION, &ownerOnly));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // The steps from here on need no more than modify rights. The file inherits them from the
    // folder, so it can be reopened for both reading and writing and then deleted through its own
    // DELETE right.
    EXPECT_TRUE(MakeFile(u"C:\\_qvex\\user.ini"));  // create and write
    HANDLE file = CreateFileW(u"C:\\_qvex\\user.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(DeleteFileW(u"C:\\_qvex\\user.ini"));
    EXPECT_TRUE(CreateDirectoryW(u"C:\\_qvex\\lists", nullptr));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\_qvex\\lists"));

    QvexSetIdentity(true, u"admin");  // an administrator sets both
    EXPECT_TRUE(Secure(u"C:\\_qvex", administrators_, {{everyone_, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}}));
    QvexSetIdentity(false, u"clerk");
    // The clerk counts as everyone, whose FILE_ALL_ACCESS includes WRITE_DAC. The same kind of
    // call that failed above now succeeds.
    EXPECT_TRUE(Secure(u"C:\\_qvex", nullptr, {{everyone_, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE}}));  // now full control
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

// A read is checked against the file's list however its path is spelt.
TEST_F(FileSecurity, AReadNeedsTheRightToRead) {
    // FILE_GENERIC_WRITE does not include FILE_READ_DATA, so members of users may write these
    // files but not read them.
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_,
                       {{administrators_, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
                        {users_, FILE_GENERIC_WRITE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}}));
    ASSERT_TRUE(MakeFile(u"C:\\_qvex\\private.ini"));
    QvexSetIdentity(false, u"clerk");
    for (const char16_t* path : {u"C:\\_qvex\\private.ini", u"c:\\_QVEX\\Private.INI"}) {
        for (DWORD disposition : {DWORD{OPEN_EXISTING}, DWORD{OPEN_ALWAYS}}) {
            // The error is cleared on each pass, so that the code left by the pass before cannot
            // stand in for this one's.
            SetLastError(0);
            EXPECT_EQ(CreateFileW(path, GENERIC_READ, 0, nullptr, disposition, 0, nullptr), INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        }
    }
    // The same open succeeds for the administrator, which shows that the list caused the refusals
    // and not a missing file.
    QvexSetIdentity(true, u"admin");
    HANDLE file = CreateFileW(u"C:\\_qvex\\private.ini", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(FileSecurity, ReadOnlyGrantRefusesWritingAndDeleting) {
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_,
                       {{administrators_, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
                        {users_, FILE_GENERIC_READ, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}}));
    ASSERT_TRUE(MakeFile(u"C:\\_qvex\\shared.ini"));
    QvexSetIdentity(false, u"clerk");
    HANDLE file = CreateFileW(u"C:\\_qvex\\shared.ini", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // The inherited read grant let the open above through; asking the same file for write access
    // goes beyond it.
    EXPECT_EQ(CreateFileW(u"C:\\_qvex\\shared.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(u"C:\\_qvex\\shared.ini"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Here it is the folder's list that counts: a new file needs the right to add one to the
    // folder, which a read grant lacks.
    EXPECT_FALSE(MakeFile(u"C:\\_qvex\\new.ini"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // The source may be read, but its copy would be a new file in the same folder, so the copy
    // fails as well.
    EXPECT_FALSE(CopyFileW(u"C:\\_qvex\\shared.ini", u"C:\\_qvex\\copy.ini", FALSE));
    EXPECT_TRUE(std::filesystem::exists(Host("C/_qvex/shared.ini")));

    // A folder without a list is open to everyone.
    EXPECT_TRUE(CreateDirectoryW(u"C:\\open", nullptr));
    EXPECT_TRUE(MakeFile(u"C:\\open\\any.ini"));
    EXPECT_TRUE(DeleteFileW(u"C:\\open\\any.ini"));
}

TEST_F(FileSecurity, NewEntryTakesTheCreatorsDescriptor) {
    // One entry for the users group needs 8 + 24 = 32 bytes, so 64 are enough.
    std::vector<BYTE> aclBytes(64);
    auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
    InitializeAcl(acl, 64, ACL_REVISION);
    AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, users_);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    SetSecurityDescriptorOwner(&sd, administrators_, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &sd, FALSE};
    // The folder has no list in this test, so what is read back can come from these attributes
    // alone. The handle is granted writing although the new list gives users no more than reading.
    HANDLE file = CreateFileW(u"C:\\_qvex\\given.ini", GENERIC_WRITE, 0, &attributes, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    std::vector<BYTE> owner;
    auto entries = Read(u"C:\\_qvex\\given.ini", &owner);
    EXPECT_EQ(owner, Bytes(administrators_));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mask, ACCESS_MASK{FILE_GENERIC_READ});
}

// The store is kept between checks; a change another process makes to it, in place
// and within the same clock tick (same file, same size), counts at the next check.
TEST_F(FileSecurity, AChangeToTheStoreBehindTheStandInsBackCountsAtOnce) {
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_,
                       {{administrators_, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
                        {users_, FILE_GENERIC_READ, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}}));
    ASSERT_TRUE(MakeFile(u"C:\\_qvex\\shared.ini"));
    const std::string store = Host(".qvex/security/files.txt");
    std::stringstream read;
    // The whole store is kept in memory, so the test can put back exactly these bytes after each
    // change.
    read << std::ifstream(store, std::ios::binary).rdbuf();
    const std::string kept = read.str();
    // The file's own line renamed to a path of the same length: it then has no list.
    std::string hex;
    // The store holds paths as lower-case hexadecimal, two digits a byte: the first letter, C, is
    // 0x43 and becomes "43". The search below relies on that form.
    for (unsigned char c : std::string("C/_qvex/shared.ini")) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    std::string renamed = kept;
    const size_t at = renamed.find(hex);
    ASSERT_NE(at, std::string::npos);
    // The last letter, i, is 0x69. Turning its final digit from 9 to a gives 0x6a, which is j, and
    // the length stays the same.
    renamed[at + hex.size() - 1] = 'a';  // "...ini" becomes "...inj"
    // Opening with both in and out neither truncates the file nor replaces it, so its inode and
    // size stay. The stream is a temporary, so the bytes are flushed and the file closed before
    // the lambda returns.
    auto rewriteInPlace = [&](const std::string& bytes) {
        std::ofstream(store, std::ios::binary | std::ios::in | std::ios::out).write(bytes.data(), std::streamsize(bytes.size()));
    };
    auto canWrite = [] {
        HANDLE file = CreateFileW(u"C:\\_qvex\\shared.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    };
    QvexSetIdentity(false, u"clerk");
    // Whole-second times, as some file systems keep them, hide every such change.
    for (bool wholeSeconds : {false, true}) {
        QvexUseWholeSecondStamps(wholeSeconds);
        // Each round goes from the kept store to the renamed one and back without a pause. With
        // the list in force the clerk may just read; once its line names another path, the file is
        // open to writing.
        for (int round = 0; round < 3; ++round) {
            EXPECT_FALSE(canWrite()) << wholeSeconds << round;
            rewriteInPlace(renamed);
            EXPECT_TRUE(canWrite()) << wholeSeconds << round;
            rewriteInPlace(kept);
        }
    }
    // The setting is not tied to the fixture object, so it is put back for whatever runs next.
    QvexUseWholeSecondStamps(false);
    EXPECT_FALSE(canWrite());
}

// Securing an entry again as it is secured already leaves the store's file alone;
// any difference (the list, the owner) is still written.
TEST_F(FileSecurity, SecuringAgainAsBeforeLeavesTheStoreAlone) {
    // The same grants are passed twice, so the second call has nothing new to store.
    const std::vector<Grant> grants = {{administrators_, FILE_ALL_ACCESS, 0}, {users_, FILE_GENERIC_READ, 0}};
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_, grants));
    const std::string store = Host(".qvex/security/files.txt");
    struct stat before {};
    ASSERT_EQ(stat(store.c_str(), &before), 0);
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_, grants));
    struct stat after {};
    ASSERT_EQ(stat(store.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a write replaces the file

    // Just the mask of the users entry differs here, with the owner and the number of entries as
    // before. The next call changes the owner alone, so each kind of difference is tested by
    // itself.
    ASSERT_TRUE(Secure(u"C:\\_qvex", administrators_, {{administrators_, FILE_ALL_ACCESS, 0}, {users_, kModify, 0}}));
    auto entries = Read(u"C:\\_qvex");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].mask, kModify);
    ASSERT_TRUE(Secure(u"C:\\_qvex", users_, {{administrators_, FILE_ALL_ACCESS, 0}, {users_, kModify, 0}}));
    std::vector<BYTE> owner;
    Read(u"C:\\_qvex", &owner);
    EXPECT_EQ(owner, Bytes(users_));
}

}  // namespace
