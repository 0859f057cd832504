// Identity and access checks: the administrator test the driver makes through the
// raw calls answers from the configured identity, and user names size as Windows'.

#include <gtest/gtest.h>

#include "platform/handles.h"
#include "platform/security.h"
#include "tests/support/machine_fixture.h"

namespace {

using Identity = MachineTest;

// The driver's administrator test: an access check of the caller's token against
// a descriptor that grants the Administrators group access 3.
BOOL CallerIsAdministrator() {
    // OpenThreadToken below finds a token only while the thread impersonates, so the thread takes
    // on its own process's identity first. Without this step it fails with ERROR_NO_TOKEN.
    EXPECT_TRUE(ImpersonateSelf(SecurityImpersonation));
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                         0, 0, &administrators));
    // The SID takes 8 bytes plus 4 for each of its two subauthorities, 16 in all. The other 16 are
    // the 8-byte ACL header and the 8 bytes an access-allowed entry has before its SID, so the
    // list has room for exactly one entry.
    DWORD aclSize = GetLengthSid(administrators) + 16;
    EXPECT_EQ(aclSize, 32u);
    std::vector<BYTE> aclBytes(aclSize);
    auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
    SECURITY_DESCRIPTOR descriptor;
    EXPECT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(InitializeAcl(acl, aclSize, ACL_REVISION));
    EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, 3, administrators));
    EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 3, administrators));  // the list is full
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALLOTTED_SPACE_EXCEEDED));
    EXPECT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    EXPECT_TRUE(SetSecurityDescriptorGroup(&descriptor, administrators, FALSE));
    EXPECT_TRUE(SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
    EXPECT_TRUE(IsValidSecurityDescriptor(&descriptor));
    GENERIC_MAPPING mapping{1, 2, 0, 3};
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges, granted = 0;
    // If AccessCheck wrote neither result, -1 would count as true and the comparison would want 1
    // in granted, which still holds 0.
    BOOL status = -1;
    // The return value only says that the check could be made, so it is TRUE for the clerk too.
    // The answer itself is in status, and granted holds the requested right 1 or nothing.
    EXPECT_TRUE(AccessCheck(&descriptor, token, 1, &mapping, &privileges, &privilegesSize, &granted, &status));
    EXPECT_EQ(granted, status ? 1u : 0u);
    FreeSid(administrators);
    CloseHandle(token);
    RevertToSelf();
    return status;
}

TEST_F(Identity, AdministratorTestAnswersFromTheIdentity) {
    QvexSetIdentity(true, u"admin");
    EXPECT_TRUE(CallerIsAdministrator());
    QvexSetIdentity(false, u"clerk");
    EXPECT_FALSE(CallerIsAdministrator());
    // Counted after both runs, so a token left open by either the granted or the refused check
    // shows here.
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(Identity, ThreadTokenOnlyWhileImpersonating) {
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_TOKEN));
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));

    // A descriptor without an access list lets everyone in, administrator or not.
    QvexSetIdentity(false, u"clerk");
    SECURITY_DESCRIPTOR open;
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    SetSecurityDescriptorOwner(&open, everyone, FALSE);
    SetSecurityDescriptorGroup(&open, everyone, FALSE);
    // TRUE with a null pointer means a list that is present but null, which grants everything. An
    // empty list would grant nothing.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    GENERIC_MAPPING mapping{1, 2, 0, 3};
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges, granted = 0;
    BOOL status = FALSE;
    ASSERT_TRUE(AccessCheck(&open, token, 3, &mapping, &privileges, &privilegesSize, &granted, &status));
    EXPECT_TRUE(status);
    EXPECT_EQ(granted, 3u);
    FreeSid(everyone);
    CloseHandle(token);
}

TEST_F(Identity, UserNameSizesWithItsTerminator) {
    QvexSetIdentity(false, u"clerk");
    // "clerk" needs 5 characters and the terminator, so 3 is too small. The failed call puts 6 in
    // size, and the second call passes that 6 back as its buffer size.
    DWORD size = 3;
    WCHAR name[16];
    EXPECT_FALSE(GetUserNameW(name, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 6u);
    EXPECT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"clerk");
}

}  // namespace
