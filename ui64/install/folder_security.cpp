// Access rights of the driver's data folders. Every user must be able to keep INI,
// list and scenario files in the shared folder, but no user may take the folder or
// another user's files over: the access list grants modify rights to everyone and
// full control only to Administrators and SYSTEM. Setup runs with the spooler's
// rights, so the walks never follow a link a user may have planted in the folder.

#include "ui64/install/folder_security.h"

#include "ui64/install/data_folders.h"

#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"

namespace {

// Read, write, append, attributes, extended attributes, execute, delete and
// synchronise: all a user needs for files, without WRITE_DAC, WRITE_OWNER and the
// deletion of others' entries through the folder.
constexpr ACCESS_MASK kEveryoneModifyAccess = 0x001301BF;

// One access-allowed entry of the data folders' list.
struct AceSpec {
    SID_IDENTIFIER_AUTHORITY authority;
    BYTE subCount;
    DWORD sub0, sub1;
    ACCESS_MASK mask;
};
const AceSpec kDataFolderAces[] = {
    {SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID, 0, kEveryoneModifyAccess},
    {SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, FILE_ALL_ACCESS},
    {SECURITY_NT_AUTHORITY, 1, SECURITY_LOCAL_SYSTEM_RID, 0, FILE_ALL_ACCESS},
};
constexpr int kDataFolderAceCount = sizeof(kDataFolderAces) / sizeof(kDataFolderAces[0]);

// The SID of one entry; null when it cannot be made.
PSID MakeSid(const AceSpec& spec) {
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&spec.authority, spec.subCount, spec.sub0, spec.sub1, 0, 0, 0, 0, 0, 0, &sid))
        return nullptr;
    return sid;
}

// Whether the file at `path` has one name only. A file that cannot be asked counts
// as shared: its rights are then left alone.
bool HasSingleName(const WCHAR* path) {
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool single = GetFileInformationByHandle(file, &info) && info.nNumberOfLinks <= 1;
    CloseHandle(file);
    return single;
}

// Sets `information` of `descriptor` on `path` and, unless kSecureFolderOnly, on
// the entries inside it by `flags`.
int ApplyToPath(const WCHAR* path, PSECURITY_DESCRIPTOR descriptor, DWORD flags, DWORD information) {
    SetFileSecurityW(path, information, descriptor);
    if (!(flags & kSecureFolderOnly)) ApplySecurityToFolderEntries(path, descriptor, flags, information);
    return 1;
}

}  // namespace

PSECURITY_DESCRIPTOR BuildEveryoneAccessDescriptor() {
    PSID sids[kDataFolderAceCount] = {};
    DWORD aclSize = sizeof(ACL);
    bool ok = true;
    for (int i = 0; i < kDataFolderAceCount && ok; ++i) {
        sids[i] = MakeSid(kDataFolderAces[i]);
        ok = sids[i] != nullptr;
        if (ok) aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sids[i]);
    }
    auto* descriptor = ok ? static_cast<SECURITY_DESCRIPTOR*>(AllocZeroedBuffer(sizeof(SECURITY_DESCRIPTOR))) : nullptr;
    auto* acl = descriptor != nullptr ? static_cast<PACL>(AllocZeroedBuffer(aclSize)) : nullptr;
    ok = acl != nullptr && InitializeAcl(acl, aclSize, ACL_REVISION2);
    for (int i = 0; i < kDataFolderAceCount && ok; ++i)
        ok = AddAccessAllowedAceEx(acl, ACL_REVISION2, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                   kDataFolderAces[i].mask, sids[i]);
    ok = ok && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE);
    // The entries hold copies of the SIDs.
    for (PSID sid : sids)
        if (sid != nullptr) FreeSid(sid);
    if (ok) return descriptor;
    if (acl != nullptr) GlobalFree(acl);
    if (descriptor != nullptr) GlobalFree(descriptor);
    return nullptr;
}

void FreeEveryoneAccessDescriptor(PSECURITY_DESCRIPTOR descriptor) {
    if (descriptor == nullptr) return;
    auto* absolute = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (absolute->Dacl != nullptr) GlobalFree(absolute->Dacl);
    GlobalFree(descriptor);
}

PSECURITY_DESCRIPTOR BuildAdministratorsOwnerDescriptor() {
    PSID owner = MakeSid(kDataFolderAces[1]);
    if (owner == nullptr) return nullptr;
    auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(AllocZeroedBuffer(sizeof(SECURITY_DESCRIPTOR)));
    if (descriptor != nullptr && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorOwner(descriptor, owner, FALSE))
        return descriptor;
    if (descriptor != nullptr) GlobalFree(descriptor);
    FreeSid(owner);
    return nullptr;
}

void FreeAdministratorsOwnerDescriptor(PSECURITY_DESCRIPTOR descriptor) {
    if (descriptor == nullptr) return;
    auto* absolute = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    if (absolute->Owner != nullptr) FreeSid(absolute->Owner);
    GlobalFree(descriptor);
}

int ApplyAdministratorsOwner(const WCHAR* path, DWORD flags) {
    PSECURITY_DESCRIPTOR descriptor = BuildAdministratorsOwnerDescriptor();
    if (descriptor == nullptr) return 0;
    ApplyToPath(path, descriptor, flags, OWNER_SECURITY_INFORMATION);
    FreeAdministratorsOwnerDescriptor(descriptor);
    return 1;
}

int ApplyEveryoneAccess(const WCHAR* path, DWORD flags) {
    PSECURITY_DESCRIPTOR descriptor = BuildEveryoneAccessDescriptor();
    if (descriptor == nullptr) return 0;
    ApplyToPath(path, descriptor, flags, DACL_SECURITY_INFORMATION);
    FreeEveryoneAccessDescriptor(descriptor);
    return 1;
}

int ApplySecurityToFolderEntries(const WCHAR* folder, PSECURITY_DESCRIPTOR descriptor, DWORD flags,
                                 DWORD information) {
    auto* path = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    auto* find = static_cast<WIN32_FIND_DATAW*>(AllocZeroedBuffer(sizeof(WIN32_FIND_DATAW)));
    HANDLE search = INVALID_HANDLE_VALUE;
    if (path != nullptr && find != nullptr && wtext::Copy(path, MAX_PATH, folder) &&
        wtext::Append(path, MAX_PATH, u"\\*.*"))
        search = FindFirstFileW(path, find);
    const int listed = search != INVALID_HANDLE_VALUE ? 1 : 0;
    const int folderLength = wtext::Length(folder);
    if (listed) {
        do {
            const WCHAR* name = find->cFileName;
            if (wtext::EqualNoCase(name, u".") || wtext::EqualNoCase(name, u"..")) continue;
            // A link is neither changed nor followed: its target may lie anywhere.
            if (find->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (!wtext::CopyN(path, MAX_PATH, folder, folderLength) || !wtext::Append(path, MAX_PATH, u"\\") ||
                !wtext::Append(path, MAX_PATH, name))
                continue;
            if (find->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (flags & kSecureSubfolders) SetFileSecurityW(path, information, descriptor);
                if (flags & kSecureDescend) ApplySecurityToFolderEntries(path, descriptor, flags, information);
            } else if (HasSingleName(path)) {
                // A further hard link is another name of a file that may live anywhere.
                SetFileSecurityW(path, information, descriptor);
            }
        } while (FindNextFileW(search, find));
        FindClose(search);
    }
    if (find != nullptr) GlobalFree(find);
    if (path != nullptr) GlobalFree(path);
    return listed;
}
