// Identity and access checks of the stand-in. A token is a snapshot of the
// configured identity: its groups are Everyone, Authenticated Users, Users and,
// for an administrator, Administrators. AccessCheck walks the access list's
// allowed entries against those groups.

#include "platform/security.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/handles.h"
#include "platform/machine.h"

namespace {

// The binary SID header; SubAuthority runs on for SubAuthorityCount entries.
struct SidHeader {
    BYTE Revision;
    BYTE SubAuthorityCount;
    // All fields are made of bytes, so the header has no padding and may be laid over a SID at any
    // address, such as one inside an access list entry.
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
};
// Sub-authorities are found at sizeof(SidHeader) + 4 * i, so any padding here would shift every
// length and offset computed below.
static_assert(sizeof(SidHeader) == 8);
constexpr BYTE kSidRevision = 1;
constexpr BYTE kMaxSubAuthorities = 15;

struct Identity {
    bool administrator;
    std::u16string userName;
};

// Guards the pointer and the identity behind it. It is not recursive, so CurrentIdentity must not
// be called while it is held.
std::mutex identityLock;
// Null until first use. The object is then created once and overwritten in place, never freed, so
// it stays usable during static destruction.
Identity* currentIdentity = nullptr;

std::u16string HostUserName() {
    std::string name;
    // The effective user decides, not the real one. If the account has no entry or an empty name,
    // the USER variable is tried, then the fixed name "user", so the result is not empty unless
    // USER itself is set to an empty text.
    if (const passwd* entry = getpwuid(geteuid())) name = entry->pw_name;
    if (name.empty()) {
        const char* env = std::getenv("USER");
        name = env ? env : "user";
    }
    // Host user names are ASCII in practice; other bytes become '?'.
    std::u16string wide;
    // The loop variable is unsigned so that bytes from 0x80 up fail the ASCII test; as a signed
    // char they would be negative and pass. A letter stored as two UTF-8 bytes becomes two
    // question marks.
    for (unsigned char c : name) wide.push_back(c < 0x80 ? char16_t(c) : u'?');
    return wide;
}

Identity DefaultIdentity() {
    // Effective user id 0, the root account, counts as the administrator.
    return Identity{geteuid() == 0, HostUserName()};
}

// Answers a copy made under the lock, so callers can read it while another thread sets a new
// identity. The host is asked only when no identity has been set yet.
Identity CurrentIdentity() {
    std::lock_guard<std::mutex> guard(identityLock);
    if (currentIdentity == nullptr) currentIdentity = new Identity(DefaultIdentity());
    return *currentIdentity;
}

// A token keeps the identity it was opened with and the access it was opened for.
struct TokenObject : KernelObject {
    Identity identity;
    // The rights the token was opened with; AccessCheck refuses a token that lacks TOKEN_QUERY.
    DWORD access = 0;
};

// Each thread has its own flag, so ImpersonateSelf on one thread does not let another one open a
// thread token. It changes no identity: thread and process tokens both come from NewToken.
thread_local bool impersonating = false;

// These are the pseudo handle values Windows uses, -1 for the process and -2 for the thread. They
// are compared by value and name no entry made by QvexNewHandle.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

HANDLE NewToken(DWORD access) {
    auto token = std::make_shared<TokenObject>();
    // The identity is copied, so a later QvexSetIdentity affects new tokens but not this one. That
    // is what lets QvexSetIdentityFromToken bring back an earlier identity.
    token->identity = CurrentIdentity();
    token->access = access;
    return QvexNewHandle(std::move(token));
}

const SidHeader* AsSid(PSID sid) {
    return static_cast<const SidHeader*>(sid);
}

DWORD SubAuthorityAt(const void* sid, unsigned i) {
    DWORD value;
    // The bytes are copied out rather than read through a DWORD pointer, so the SID needs no
    // alignment. The caller must make sure that i is below SubAuthorityCount.
    std::memcpy(&value, static_cast<const BYTE*>(sid) + sizeof(SidHeader) + 4 * i, 4);
    return value;
}

bool SidIs(const void* sid, const BYTE (&authority)[6], std::initializer_list<DWORD> subs) {
    const auto* header = static_cast<const SidHeader*>(sid);
    // Comparing the count first keeps the loop below within the sub-authorities the SID says it
    // has.
    if (header->SubAuthorityCount != subs.size()) return false;
    if (std::memcmp(header->IdentifierAuthority.Value, authority, 6) != 0) return false;
    unsigned i = 0;
    for (DWORD sub : subs)
        if (SubAuthorityAt(sid, i++) != sub) return false;
    return true;
}

// Whether the token of `identity` holds the group `sid`.
bool TokenHasGroup(const Identity& identity, const void* sid) {
    // In text form the four groups are S-1-1-0, S-1-5-11, S-1-5-32-545 and, for administrators
    // only, S-1-5-32-544. The first three match for every identity.
    static const BYTE world[6] = {0, 0, 0, 0, 0, 1};
    static const BYTE nt[6] = {0, 0, 0, 0, 0, 5};
    if (SidIs(sid, world, {0})) return true;                                                  // Everyone
    if (SidIs(sid, nt, {11})) return true;                                                    // Authenticated Users
    if (SidIs(sid, nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS})) return true;  // Users
    return identity.administrator && SidIs(sid, nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
}


// Replaces generic rights by the specific ones of the caller's mapping. With GenericRead = 0x1, a
// mask of GENERIC_READ | 0x4 becomes 0x5. AccessCheck maps both the request and the entries,
// because the two can only be compared bit by bit once neither holds generic bits.
ACCESS_MASK MapGeneric(ACCESS_MASK mask, const GENERIC_MAPPING* mapping) {
    if (mask & GENERIC_READ) mask |= mapping->GenericRead;
    if (mask & GENERIC_WRITE) mask |= mapping->GenericWrite;
    if (mask & GENERIC_EXECUTE) mask |= mapping->GenericExecute;
    if (mask & GENERIC_ALL) mask |= mapping->GenericAll;
    return mask & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

// Checks that the entries of `acl` lie inside its size and hold valid SIDs.
bool AclIsWellFormed(const ACL* acl) {
    if (acl->AclRevision < ACL_REVISION || acl->AclRevision > 4 || acl->AclSize < sizeof(ACL)) return false;
    const BYTE* base = reinterpret_cast<const BYTE*>(acl);
    size_t offset = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        // The header must fit before it is read; only then is its AceSize known.
        if (offset + sizeof(ACE_HEADER) > acl->AclSize) return false;
        ACE_HEADER header;
        std::memcpy(&header, base + offset, sizeof header);
        // The lower limit also keeps the walk moving: an entry of size 0 would leave the offset
        // where it is.
        if (header.AceSize < sizeof(ACE_HEADER) || offset + header.AceSize > acl->AclSize) return false;
        if (header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
            size_t sidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
            // The fixed part of the SID must lie inside the entry before its SubAuthorityCount is
            // read. The next check then uses that count to make sure the whole SID fits: with two
            // sub-authorities the entry needs at least 8 + 8 + 8 = 24 bytes.
            if (header.AceSize < sidOffset + sizeof(SidHeader)) return false;
            const auto* sid = reinterpret_cast<const SidHeader*>(base + offset + sidOffset);
            if (sidOffset + sizeof(SidHeader) + 4u * sid->SubAuthorityCount > header.AceSize) return false;
        }
        offset += header.AceSize;
    }
    return true;
}

}  // namespace

void QvexSetIdentity(bool administrator, const std::u16string& userName) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(identityLock);
    if (currentIdentity == nullptr) currentIdentity = new Identity();
    *currentIdentity = Identity{administrator, userName};
}

bool QvexIdentityIsAdministrator() {
    const QvexPlatformScope platformScope;
    return CurrentIdentity().administrator;
}

bool QvexTokenUserName(HANDLE token, std::u16string* userName) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<TokenObject>(token);
    if (object == nullptr || userName == nullptr) return false;
    *userName = object->identity.userName;
    return true;
}

bool QvexSetIdentityFromToken(HANDLE token) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<TokenObject>(token);
    if (object == nullptr) return false;
    std::lock_guard<std::mutex> guard(identityLock);
    if (currentIdentity == nullptr) currentIdentity = new Identity();
    *currentIdentity = object->identity;
    return true;
}

void QvexResetSecurity() {
    const QvexPlatformScope platformScope;
    // Worked out before the lock is taken, so the host's user lookup does not run under it.
    Identity fresh = DefaultIdentity();
    std::lock_guard<std::mutex> guard(identityLock);
    if (currentIdentity == nullptr) currentIdentity = new Identity();
    *currentIdentity = fresh;
    impersonating = false;
}

HANDLE GetCurrentProcess() {
    const QvexPlatformScope platformScope;
    return kCurrentProcess;
}

HANDLE GetCurrentThread() {
    const QvexPlatformScope platformScope;
    return kCurrentThread;
}

BOOL ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level) {
    const QvexPlatformScope platformScope;
    if (level < SecurityAnonymous || level > SecurityDelegation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    impersonating = true;
    return TRUE;
}

BOOL RevertToSelf() {
    const QvexPlatformScope platformScope;
    impersonating = false;
    return TRUE;
}

BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL, HANDLE* token) {
    const QvexPlatformScope platformScope;
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the calling thread's own token can be asked for here.
    if (thread != kCurrentThread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A thread has a token of its own only between ImpersonateSelf and RevertToSelf.
    // ERROR_NO_TOKEN lets a caller tell this case from a bad handle and turn to OpenProcessToken
    // instead.
    if (!impersonating) {
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    *token = NewToken(desiredAccess);
    return TRUE;
}

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token) {
    const QvexPlatformScope platformScope;
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process != kCurrentProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *token = NewToken(desiredAccess);
    return TRUE;
}

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount,
                              DWORD sub0, DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4,
                              DWORD sub5, DWORD sub6, DWORD sub7, PSID* sid) {
    const QvexPlatformScope platformScope;
    // The limit is 8, not kMaxSubAuthorities, because the call has only eight sub-authority
    // parameters.
    if (authority == nullptr || sid == nullptr || subAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    const DWORD subs[8] = {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7};
    size_t length = sizeof(SidHeader) + 4u * subAuthorityCount;
    // The block comes from calloc and must go back through FreeSid, which uses the matching free.
    auto* block = static_cast<BYTE*>(std::calloc(1, length));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    SidHeader header{kSidRevision, subAuthorityCount, *authority};
    std::memcpy(block, &header, sizeof header);
    // Only the first subAuthorityCount values are stored; the remaining arguments are ignored.
    // Everyone, with one sub-authority, takes 8 + 4 = 12 bytes.
    std::memcpy(block + sizeof header, subs, 4u * subAuthorityCount);
    *sid = block;
    return TRUE;
}

PVOID FreeSid(PSID sid) {
    const QvexPlatformScope platformScope;
    std::free(sid);
    return nullptr;
}

BOOL IsValidSid(PSID sid) {
    const QvexPlatformScope platformScope;
    if (sid == nullptr) return FALSE;
    const SidHeader* header = AsSid(sid);
    // Looks at the header only. The caller must still provide memory for all the sub-authorities
    // the count promises, since GetLengthSid and EqualSid rely on it.
    return header->Revision == kSidRevision && header->SubAuthorityCount <= kMaxSubAuthorities;
}

DWORD GetLengthSid(PSID sid) {
    const QvexPlatformScope platformScope;
    return IsValidSid(sid) ? DWORD(sizeof(SidHeader) + 4u * AsSid(sid)->SubAuthorityCount) : 0;
}

BOOL EqualSid(PSID first, PSID second) {
    const QvexPlatformScope platformScope;
    if (!IsValidSid(first) || !IsValidSid(second)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    DWORD length = GetLengthSid(first);
    // Clears the error so that FALSE for two valid but different SIDs can be told from FALSE for
    // an invalid one, which leaves ERROR_INVALID_SID.
    SetLastError(ERROR_SUCCESS);
    // The lengths are compared first, so memcmp never reads past the shorter SID.
    return length == GetLengthSid(second) && std::memcmp(first, second, length) == 0;
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    const QvexPlatformScope platformScope;
    if (descriptor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    *sd = SECURITY_DESCRIPTOR{};
    sd->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

BOOL InitializeAcl(PACL acl, DWORD length, DWORD revision) {
    const QvexPlatformScope platformScope;
    if (acl == nullptr || length < sizeof(ACL) || length > 0xFFFF) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (revision < ACL_REVISION || revision > 4) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    // Windows rounds the usable size down to whole DWORDs.
    *acl = ACL{BYTE(revision), 0, WORD(length & ~3u), 0, 0};
    return TRUE;
}

BOOL AddAccessAllowedAce(PACL acl, DWORD revision, ACCESS_MASK mask, PSID sid) {
    const QvexPlatformScope platformScope;
    // The list is checked first because the walk below trusts each AceSize to find the end of the
    // used part.
    if (acl == nullptr || !AclIsWellFormed(acl)) {
        SetLastError(ERROR_INVALID_ACL);
        return FALSE;
    }
    if (revision < ACL_REVISION || revision > 4) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    if (!IsValidSid(sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    BYTE* base = reinterpret_cast<BYTE*>(acl);
    size_t used = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER header;
        std::memcpy(&header, base + used, sizeof header);
        used += header.AceSize;
    }
    DWORD sidLength = GetLengthSid(sid);
    size_t aceSize = offsetof(ACCESS_ALLOWED_ACE, SidStart) + sidLength;
    // An entry for Everyone takes 8 + 12 = 20 bytes, so a list of 28 bytes holds exactly one: 8 +
    // 20 = 28 fits, and a second would need 48. On failure the list is unchanged.
    if (used + aceSize > acl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, 0, WORD(aceSize)};
    std::memcpy(base + used, &header, sizeof header);
    std::memcpy(base + used + offsetof(ACCESS_ALLOWED_ACE, Mask), &mask, sizeof mask);
    std::memcpy(base + used + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid, sidLength);
    // Counted last, once the header, mask and SID are in place, so the count covers only finished
    // entries.
    ++acl->AceCount;
    return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL acl, BOOL defaulted) {
    const QvexPlatformScope platformScope;
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // Both flags are cleared first, so a second call does not inherit them from the first.
    // `defaulted` has no effect when `present` is FALSE.
    sd->Control &= WORD(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    if (present) {
        sd->Control |= SE_DACL_PRESENT;
        if (defaulted) sd->Control |= SE_DACL_DEFAULTED;
        // The descriptor keeps the pointer, not a copy, so the list must outlive it, and entries
        // added later count too. A null list with `present` set is accepted, and AccessCheck then
        // grants whatever is asked.
        sd->Dacl = acl;
    } else {
        sd->Dacl = nullptr;
    }
    return TRUE;
}

BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted) {
    const QvexPlatformScope platformScope;
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // Only the pointer is stored and the SID is not examined here; IsValidSecurityDescriptor does
    // that later. The SID must stay allocated as long as the descriptor is used.
    sd->Owner = owner;
    sd->Control = defaulted ? (sd->Control | SE_OWNER_DEFAULTED) : (sd->Control & ~SE_OWNER_DEFAULTED);
    return TRUE;
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL defaulted) {
    const QvexPlatformScope platformScope;
    auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    sd->Group = group;
    sd->Control = defaulted ? (sd->Control | SE_GROUP_DEFAULTED) : (sd->Control & ~SE_GROUP_DEFAULTED);
    return TRUE;
}

BOOL IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor) {
    const QvexPlatformScope platformScope;
    auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) return FALSE;
    // A missing owner or group passes here, although AccessCheck requires both.
    if (sd->Owner != nullptr && !IsValidSid(sd->Owner)) return FALSE;
    if (sd->Group != nullptr && !IsValidSid(sd->Group)) return FALSE;
    if ((sd->Control & SE_DACL_PRESENT) && sd->Dacl != nullptr && !AclIsWellFormed(sd->Dacl)) return FALSE;
    return TRUE;
}

BOOL AccessCheck(PSECURITY_DESCRIPTOR descriptor, HANDLE token, DWORD desiredAccess,
                 const GENERIC_MAPPING* mapping, PRIVILEGE_SET* privileges, DWORD* privilegesLength,
                 DWORD* grantedAccess, BOOL* accessStatus) {
    const QvexPlatformScope platformScope;
    if (mapping == nullptr || privilegesLength == nullptr || grantedAccess == nullptr || accessStatus == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto tokenObject = QvexLookupHandleAs<TokenObject>(token);
    if (tokenObject == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(tokenObject->access & TOKEN_QUERY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Windows insists on an owner and a group before it checks anything.
    const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    // The validity test comes first because it also rejects a null descriptor, before `sd` is
    // dereferenced.
    if (!IsValidSecurityDescriptor(descriptor) || sd->Owner == nullptr || sd->Group == nullptr) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    // A caller can pass no buffer to learn the size needed, then call again with one large enough.
    if (privileges == nullptr || *privilegesLength < sizeof(PRIVILEGE_SET)) {
        *privilegesLength = sizeof(PRIVILEGE_SET);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    privileges->PrivilegeCount = 0;
    privileges->Control = 0;

    ACCESS_MASK wanted = MapGeneric(desiredAccess, mapping);
    ACCESS_MASK granted = 0;
    // No list and an empty list are opposites: without a list every requested right is granted,
    // while a list with no entries grants none.
    if (!(sd->Control & SE_DACL_PRESENT) || sd->Dacl == nullptr) {
        granted = wanted;
    } else {
        const BYTE* base = reinterpret_cast<const BYTE*>(sd->Dacl);
        size_t offset = sizeof(ACL);
        for (WORD i = 0; i < sd->Dacl->AceCount; ++i) {
            ACE_HEADER header;
            std::memcpy(&header, base + offset, sizeof header);
            if (header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
                ACCESS_MASK mask;
                std::memcpy(&mask, base + offset + offsetof(ACCESS_ALLOWED_ACE, Mask), sizeof mask);
                // Rights add up over all matching entries. If Everyone has 0x1 and Users has 0x2,
                // a request for 0x3 succeeds through the two together.
                if (TokenHasGroup(tokenObject->identity, base + offset + offsetof(ACCESS_ALLOWED_ACE, SidStart)))
                    granted |= MapGeneric(mask, mapping);
            }
            offset += header.AceSize;
        }
    }
    // Every wanted bit must be granted: with 0x3 wanted and 0x1 granted, 0x2 is left over and
    // access is denied. A request for no rights at all is denied too. On success only the wanted
    // rights are reported, not others the list would allow.
    if (wanted != 0 && (wanted & ~granted) == 0) {
        *grantedAccess = wanted;
        *accessStatus = TRUE;
    } else {
        *grantedAccess = 0;
        *accessStatus = FALSE;
        SetLastError(ERROR_ACCESS_DENIED);
    }
    // TRUE means that the check was carried out, even when access is denied; the verdict is in
    // `accessStatus`.
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, DWORD* size) {
    const QvexPlatformScope platformScope;
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = CurrentIdentity().userName;
    // Sizes count characters including the terminator: the name "ann" needs 4, which copies 8
    // bytes. The same count is reported on success and when the buffer is too small.
    DWORD needed = DWORD(name.size() + 1);
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
    *size = needed;
    return TRUE;
}
