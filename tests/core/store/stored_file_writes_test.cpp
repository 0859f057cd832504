// Writes of a stored INI file by several writers and on guarded files: two
// processes writing one file lose nothing, every kind of write keeps the file's
// mode, owner and own access list, and a folder that takes no new file still takes
// a write into its file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/security.h"
#include "tests/support/store_fixture.h"

namespace {

std::u16string Number(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Waits for the go file, so both processes write at the same time.
void AwaitGo(const std::filesystem::path& go) {
    while (!std::filesystem::exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Writes keys Key0.. of `section`, each value its number + 1: each in a batch of
// its own (a whole-file rewrite per key) or each by a single profile call.
void WriteKeys(const std::u16string& file, const char16_t* section, int count, bool batched) {
    for (int i = 0; i < count; ++i) {
        const std::u16string key = u"Key" + Number(i);
        if (!batched) {
            WriteIniInt(file.c_str(), section, i + 1, key.c_str());
            continue;
        }
        IniWriteBatch batch(nullptr, file.c_str());
        WriteIniInt(file.c_str(), section, i + 1, key.c_str());
        if (batch.Commit() != 1) _exit(2);
    }
}

TEST_F(StoreTest, TwoProcessesWritingOneFileLoseNothing) {
    constexpr int kKeys = 60;
    const struct {
        const char* what;
        bool childBatched;
    } cases[] = {{"a batch against single calls", false}, {"a batch against a batch", true}};
    MakeFolder(u"C:\\Data");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string file = u"C:\\Data\\shared" + Digits(n) + u".ini";
        const std::filesystem::path go = HostPath(u"C:\\Data") + "/go" + std::to_string(n++);
        PutFile(file, "[Parent]\r\nKept=1\r\n");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AwaitGo(go);
            WriteKeys(file, u"Child", kKeys, c.childBatched);
            _exit(0);
        }
        std::filesystem::create_directories(go);
        WriteKeys(file, u"Parent", kKeys, true);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        int lost = 0;
        for (const char16_t* section : {u"Parent", u"Child"})
            for (int i = 0; i < kKeys; ++i) lost += ReadIniInt(section, (u"Key" + Digits(i)).c_str(), 0, file.c_str()) != i + 1;
        EXPECT_EQ(lost, 0) << FileText(file);
        EXPECT_EQ(ReadIniInt(u"Parent", u"Kept", 0, file.c_str()), 1);
        for (const std::string& name : FolderEntries(u"C:\\Data")) EXPECT_EQ(name.find(".qvx"), std::string::npos) << name;
    }
}

class GuardedStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                             0, 0, &administrators_));
        ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0,
                                             0, 0, &users_));
        QvexSetIdentity(true, u"admin");
        MakeFolder(u"C:\\Data");
    }
    void TearDown() override {
        QvexSetIdentity(true, u"admin");
        FreeSid(administrators_);
        FreeSid(users_);
        StoreTest::TearDown();
    }
    // Gives `path` a list of its own: full control for administrators and `users`
    // for users, passed on to new files with `inherit`.
    BOOL Secure(LPCWSTR path, ACCESS_MASK users, DWORD inherit = 0) {
        std::vector<BYTE> aclBytes(256);
        auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
        EXPECT_TRUE(InitializeAcl(acl, DWORD(aclBytes.size()), ACL_REVISION));
        EXPECT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, administrators_));
        EXPECT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, users, users_));
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        SetSecurityDescriptorOwner(&sd, administrators_, FALSE);
        return SetFileSecurityW(path, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &sd);
    }
    // The owner and list of `path` as GetFileSecurityW reports them.
    static std::vector<BYTE> Security(LPCWSTR path) {
        DWORD needed = 0;
        GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
        std::vector<BYTE> bytes(needed);
        if (!GetFileSecurityW(path, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, bytes.data(), needed,
                              &needed))
            bytes.clear();
        return bytes;
    }

    PSID administrators_ = nullptr, users_ = nullptr;
};

// Each kind of write the store makes of an INI file, setting `value`.
struct Write {
    const char* what;
    std::function<int(SettingsContext*, const std::u16string&, int value)> write;
};
const Write kWrites[] = {
    {"a key by the profile functions",
     [](SettingsContext*, const std::u16string& f, int v) { return int(WriteIniInt(f.c_str(), u"S", v, u"k")); }},
    {"a batch",
     [](SettingsContext* ctx, const std::u16string& f, int v) {
         IniWriteBatch batch(ctx, f.c_str());
         WriteIniInt(f.c_str(), u"S", v, u"k");
         return batch.Commit();
     }},
    {"a section by the engine",
     [](SettingsContext* ctx, const std::u16string& f, int v) {
         DWORD length = 0;
         const std::u16string number = Number(v);
         const std::string text = IniSectionText(u"S", {{u"k", number.c_str()}}, &length);
         return WriteIniTextSection(ctx, f.c_str(), u"S", text.data(), length);
     }},
};

TEST_F(GuardedStoreTest, EveryKindOfWriteKeepsTheFilesModeOwnerAndOwnList) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const std::u16string file = u"C:\\Data\\guarded.ini";
    PutFile(file, "[S]\r\nk=0\r\n");
    const std::string host = HostPath(file);
    ASSERT_EQ(chmod(host.c_str(), 0600), 0);
    // Another owner only where this process may give one (as a privileged user).
    const bool otherOwner = chown(host.c_str(), 4321, 4321) == 0;
    // An administrator made the file read-only for users.
    ASSERT_TRUE(Secure(file.c_str(), FILE_GENERIC_READ));
    const std::vector<BYTE> own = Security(file.c_str());
    ASSERT_FALSE(own.empty());
    int value = 0;
    for (const Write& w : kWrites) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(w.write(ctx, file, ++value), 1);
        EXPECT_EQ(ReadIniInt(u"S", u"k", -1, file.c_str()), value);
        struct stat info{};
        ASSERT_EQ(stat(host.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        if (otherOwner) {
            EXPECT_EQ(info.st_uid, 4321u);
        }
        EXPECT_EQ(Security(file.c_str()), own);
    }
    // The list still holds: a user's rewrite is refused and changes nothing.
    QvexSetIdentity(false, u"user");
    EXPECT_EQ(kWrites[1].write(ctx, file, 99), 0);
    EXPECT_EQ(kWrites[2].write(ctx, file, 99), 0);
    EXPECT_EQ(ReadIniInt(u"S", u"k", -1, file.c_str()), value);
    EXPECT_EQ(FolderEntries(u"C:\\Data"), std::vector<std::string>{"guarded.ini"});
    ReleaseSettingsContext(ctx);
}

TEST_F(GuardedStoreTest, AFolderThatTakesNoNewFileStillTakesWritesIntoItsFile) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const std::u16string file = u"C:\\Data\\user.ini";
    PutFile(file, "[S]\r\nk=0\r\n[T]\r\nother=kept\r\n");
    // Users may read the folder and write the file, but add nothing to the folder.
    ASSERT_TRUE(Secure(u"C:\\Data", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE));
    QvexSetIdentity(false, u"user");
    ASSERT_EQ(CreateFileW(u"C:\\Data\\new.ini", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    int value = 0;
    for (const Write& w : kWrites) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(w.write(ctx, file, ++value), 1);
        EXPECT_EQ(ReadIniInt(u"S", u"k", -1, file.c_str()), value);
    }
    EXPECT_EQ(FileText(file), "[S]\r\nk=3\r\n[T]\r\nother=kept\r\n");
    EXPECT_EQ(FolderEntries(u"C:\\Data"), std::vector<std::string>{"user.ini"});
    ReleaseSettingsContext(ctx);
}

}  // namespace
