// Identity and access checks of the stand-in: the caller's token, SIDs, security
// descriptors with their access lists, and AccessCheck, answered from a
// configurable identity (administrator or not, user name) instead of a real logon.
#pragma once

#include <string>

#include "platform/wintypes.h"

using PSID = void*;
using PACL = struct ACL*;
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_DESCRIPTOR_CONTROL = WORD;

enum SECURITY_IMPERSONATION_LEVEL {
    SecurityAnonymous = 0,
    SecurityIdentification = 1,
    SecurityImpersonation = 2,
    SecurityDelegation = 3,
};

enum : DWORD {
    TOKEN_QUERY = 0x0008,
    SECURITY_DESCRIPTOR_REVISION = 1,
    ACL_REVISION = 2,
    ACL_REVISION2 = 2,
    SECURITY_WORLD_RID = 0,
    SECURITY_BUILTIN_DOMAIN_RID = 32,
    DOMAIN_ALIAS_RID_ADMINS = 544,
    DOMAIN_ALIAS_RID_USERS = 545,
    ACCESS_ALLOWED_ACE_TYPE = 0,
};

// Control bits of a security descriptor.
enum : SECURITY_DESCRIPTOR_CONTROL {
    SE_OWNER_DEFAULTED = 0x0001,
    SE_GROUP_DEFAULTED = 0x0002,
    SE_DACL_PRESENT = 0x0004,
    SE_DACL_DEFAULTED = 0x0008,
};

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == 6);

#define SECURITY_NT_AUTHORITY \
    { { 0, 0, 0, 0, 0, 5 } }
#define SECURITY_WORLD_SID_AUTHORITY \
    { { 0, 0, 0, 0, 0, 1 } }

// Absolute-form security descriptor, with the size Windows gives it on 64-bit.
// Callers only pass it to the functions below.
struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR) == 40);
static_assert(offsetof(SECURITY_DESCRIPTOR, Control) == 2);
static_assert(offsetof(SECURITY_DESCRIPTOR, Owner) == 8);
static_assert(offsetof(SECURITY_DESCRIPTOR, Dacl) == 32);
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

// Access list header; the entries follow it inside AclSize bytes.
struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
static_assert(sizeof(ACL) == 8);

struct ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};
static_assert(sizeof(ACE_HEADER) == 4);

// An access-allowed entry: the SID starts at SidStart and runs past the record.
struct ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 12);
static_assert(offsetof(ACCESS_ALLOWED_ACE, SidStart) == 8);

struct GENERIC_MAPPING {
    ACCESS_MASK GenericRead;
    ACCESS_MASK GenericWrite;
    ACCESS_MASK GenericExecute;
    ACCESS_MASK GenericAll;
};
static_assert(sizeof(GENERIC_MAPPING) == 16);

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
struct PRIVILEGE_SET {
    DWORD PrivilegeCount;
    DWORD Control;
    LUID_AND_ATTRIBUTES Privilege[1];
};
static_assert(sizeof(LUID_AND_ATTRIBUTES) == 12 && sizeof(PRIVILEGE_SET) == 20);

// Sets the identity that tokens and GetUserNameW report. The default is an
// administrator when the process runs as root, with the host's user name.
void QvexSetIdentity(bool administrator, const std::u16string& userName);
// Whether the configured identity is an administrator (the registry refuses
// writes to HKEY_LOCAL_MACHINE otherwise).
bool QvexIdentityIsAdministrator();
// The user name a token was opened with; false when `token` is not a token.
bool QvexTokenUserName(HANDLE token, std::u16string* userName);
// Makes the identity a token was opened with the configured identity again; false
// when `token` is not a token.
bool QvexSetIdentityFromToken(HANDLE token);

// Pseudo handles of the calling process and thread; CloseHandle need not be called.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// ImpersonateSelf: the calling thread takes an impersonation token of the
// process's identity until RevertToSelf.
BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level);
BOOL RevertToSelf();

// OpenThreadToken: the calling thread's impersonation token; FALSE with
// ERROR_NO_TOKEN when the thread is not impersonating.
BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL openAsSelf, HANDLE* token);
// OpenProcessToken: the process's token.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);

// SIDs: S-R-authority-subauthorities, in the Windows binary form.
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount,
                              DWORD sub0, DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4,
                              DWORD sub5, DWORD sub6, DWORD sub7, PSID* sid);
PVOID FreeSid(PSID sid);
DWORD GetLengthSid(PSID sid);
BOOL IsValidSid(PSID sid);
BOOL EqualSid(PSID first, PSID second);

// Security descriptors and their access lists.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision);
BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL acl, BOOL defaulted);
BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted);
BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted);
BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor);

// AccessCheck: grants `desiredAccess` when the access list's allowed entries for
// the token's groups (generic rights mapped through `mapping`) cover it; an
// absent access list grants everything. The function result says whether the
// check could be made; *accessStatus says whether access is granted.
BOOL AccessCheck(PSECURITY_DESCRIPTOR descriptor, HANDLE token, DWORD desiredAccess,
                 const GENERIC_MAPPING* mapping, PRIVILEGE_SET* privileges, DWORD* privilegesLength,
                 DWORD* grantedAccess, BOOL* accessStatus);

// GetUserNameW: the identity's user name; FALSE with ERROR_INSUFFICIENT_BUFFER and
// the needed count (terminator included) in *size when the buffer is too small.
BOOL GetUserNameW(LPWSTR buffer, DWORD* size);
