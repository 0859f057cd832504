// Data protection: a secret sealed for the machine opens again, its stored bytes
// do not show it, and a changed blob or one from another machine root is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dpapi.h"
#include "platform/local_memory.h"
#include "platform/security.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using DataProtection = MachineRootTest;

// Protect and Unprotect wrap the two system calls and copy their results into std::string, so that
// the tests can search, change and cut blobs freely. Whether a blob opens depends on the identity,
// the entropy and the machine root in force at that moment. The tests switch these between sealing
// and opening, and switch them back to show that the same blob still opens.
DATA_BLOB BlobOf(std::string& bytes) {
    return DATA_BLOB{DWORD(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
}

// Seals `secret` with `flags`; the blob's bytes, empty on failure.
std::string Protect(std::string secret, DWORD flags, DATA_BLOB* entropy = nullptr) {
    // The parameter is a copy because BlobOf needs writable bytes to point at. The DATA_BLOB owns
    // nothing and is valid only while that string lives unchanged.
    DATA_BLOB in = BlobOf(secret), out{};
    if (!CryptProtectData(&in, u"job password", entropy, nullptr, nullptr, flags | CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

// Opens `blob`; true with the clear text in *secret, or false with the last error in *error.
bool Unprotect(std::string blob, std::string* secret, DWORD* error, DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in = BlobOf(blob), out{};
    LPWSTR description = nullptr;
    if (!CryptUnprotectData(&in, &description, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        *error = GetLastError();
        // Both outputs start out null and must still be null after a refusal, so the failure path
        // has nothing to free.
        EXPECT_EQ(out.pbData, nullptr);
        EXPECT_EQ(description, nullptr);
        return false;
    }
    secret->assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    EXPECT_EQ(std::u16string(description), u"job password");
    // The clear text and the description are separate allocations, both owned by the caller, and
    // each is released only after it has been read.
    LocalFree(out.pbData);
    LocalFree(description);
    return true;
}

TEST_F(DataProtection, MachineSecretRoundTripsAndIsNotShown) {
    const std::string secret = "Pa55word-of-the-job";
    std::string blob = Protect(secret, CRYPTPROTECT_LOCAL_MACHINE);
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(blob.find(secret), std::string::npos);
    // Looks for a fragment too, since a blob could hide the whole secret and still show part of
    // it.
    EXPECT_EQ(blob.find("Pa55"), std::string::npos);
    EXPECT_NE(Protect(secret, CRYPTPROTECT_LOCAL_MACHINE), blob);  // a fresh nonce each time

    std::string opened;
    DWORD error = 0;
    ASSERT_TRUE(Unprotect(blob, &opened, &error));
    EXPECT_EQ(opened, secret);
    QvexSetIdentity(false, u"another user");  // machine scope opens for every user
    ASSERT_TRUE(Unprotect(blob, &opened, &error));

    struct stat key;
    ASSERT_EQ(stat(Host(".qvex/protect/machine.key").c_str(), &key), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_EQ(key.st_size, 32);
}

TEST_F(DataProtection, ChangedBlobsAreRefused) {
    std::string blob = Protect("secret", CRYPTPROTECT_LOCAL_MACHINE);
    ASSERT_FALSE(blob.empty());
    // Flips a single bit at places spread from near the start to the last byte; each change must
    // give the same error.
    for (size_t at : {size_t{5}, size_t{10}, size_t{30}, size_t{40}, blob.size() - 1}) {
        std::string changed = blob;
        changed[at] = char(changed[at] ^ 0x01);
        std::string opened;
        DWORD error = 0;
        EXPECT_FALSE(Unprotect(changed, &opened, &error)) << "byte " << at;
        EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA)) << "byte " << at;
    }
    std::string opened;
    DWORD error = 0;
    // A blob cut short by one byte is refused like a changed one.
    EXPECT_FALSE(Unprotect(blob.substr(0, blob.size() - 1), &opened, &error));
    EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA));
}

TEST_F(DataProtection, BlobOpensOnlyWhereAndForWhomItWasMade) {
    QvexSetIdentity(false, u"alice");
    // Without CRYPTPROTECT_LOCAL_MACHINE the blob is tied to the identity set at this point, so
    // "bob" is refused below and "alice" succeeds again.
    std::string userBlob = Protect("hers", 0);
    BYTE salt[] = {1, 2, 3};
    DATA_BLOB entropy{3, salt};
    std::string saltedBlob = Protect("salted", CRYPTPROTECT_LOCAL_MACHINE, &entropy);
    std::string machineBlob = Protect("shared", CRYPTPROTECT_LOCAL_MACHINE);
    std::string opened;
    DWORD error = 0;

    // The same blob is tried first without and then with its entropy, so the missing salt is the
    // only reason for the refusal.
    EXPECT_FALSE(Unprotect(saltedBlob, &opened, &error));
    EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA));
    EXPECT_TRUE(Unprotect(saltedBlob, &opened, &error, &entropy));
    EXPECT_EQ(opened, "salted");

    QvexSetIdentity(false, u"bob");
    EXPECT_FALSE(Unprotect(userBlob, &opened, &error));
    EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA));
    QvexSetIdentity(false, u"alice");
    EXPECT_TRUE(Unprotect(userBlob, &opened, &error));
    EXPECT_EQ(opened, "hers");

    // Another machine root has a key of its own.
    char other[] = "/tmp/qvex-other-root-XXXXXX";
    // mkdtemp writes the final name over the X characters, which is why `other` is a writable
    // array.
    ASSERT_NE(mkdtemp(other), nullptr);
    QvexSetMachineRoot(other);
    EXPECT_FALSE(Unprotect(machineBlob, &opened, &error));
    EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA));
    // The fixture's root returns before the temporary one is deleted. The blob then opens again,
    // so the refusal came from the other root and not from damage.
    QvexSetMachineRoot(root_);
    std::filesystem::remove_all(other);
    EXPECT_TRUE(Unprotect(machineBlob, &opened, &error));
}

}  // namespace
