// Security of files and folders: an owner and an access list kept per path under
// the machine root, set with SetFileSecurityW, given to new entries by their
// creator or inherited from their folder, and checked through AccessCheck when a
// file is opened, created, deleted or has its security changed.
#pragma once

#include <string>

#include "platform/registry.h"  // DELETE, READ_CONTROL, WRITE_DAC, WRITE_OWNER
#include "platform/security.h"
#include "platform/wintypes.h"

using SECURITY_INFORMATION = DWORD;

enum : DWORD {
    OWNER_SECURITY_INFORMATION = 0x00000001,
    GROUP_SECURITY_INFORMATION = 0x00000002,
    DACL_SECURITY_INFORMATION = 0x00000004,

    // Flags of an access-list entry.
    OBJECT_INHERIT_ACE = 0x01,
    CONTAINER_INHERIT_ACE = 0x02,
    NO_PROPAGATE_INHERIT_ACE = 0x04,
    INHERIT_ONLY_ACE = 0x08,
    INHERITED_ACE = 0x10,

    // File access rights (the standard rights come with the registry's key rights).
    FILE_READ_DATA = 0x0001,
    FILE_LIST_DIRECTORY = 0x0001,
    FILE_WRITE_DATA = 0x0002,
    FILE_ADD_FILE = 0x0002,
    FILE_APPEND_DATA = 0x0004,
    FILE_ADD_SUBDIRECTORY = 0x0004,
    FILE_DELETE_CHILD = 0x0040,
    FILE_ALL_ACCESS = 0x001F01FF,
    FILE_GENERIC_READ = 0x00120089,
    FILE_GENERIC_WRITE = 0x00120116,
    FILE_GENERIC_EXECUTE = 0x001200A0,

    SE_SELF_RELATIVE = 0x8000,
    SECURITY_LOCAL_SYSTEM_RID = 18,  // S-1-5-18, the SYSTEM account
};

// A security descriptor in self-relative form: the parts follow the header and
// are found by their offsets from its start (0 when absent).
struct SECURITY_DESCRIPTOR_RELATIVE {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    DWORD Owner;
    DWORD Group;
    DWORD Sacl;
    DWORD Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);
static_assert(offsetof(SECURITY_DESCRIPTOR_RELATIVE, Dacl) == 16);

// AddAccessAllowedAceEx: AddAccessAllowedAce with the entry's inheritance flags
// (OBJECT_INHERIT_ACE, CONTAINER_INHERIT_ACE, NO_PROPAGATE_INHERIT_ACE,
// INHERIT_ONLY_ACE); other flags fail with ERROR_INVALID_FLAGS.
BOOL AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD aceFlags, ACCESS_MASK mask, PSID sid);
// AddAce: inserts the entries of `aceList` (`length` bytes) before entry
// `startingIndex` (MAXDWORD or the count: at the end).
BOOL AddAce(PACL acl, DWORD revision, DWORD startingIndex, LPVOID aceList, DWORD length);

// SetFileSecurityW: sets the owner (OWNER_SECURITY_INFORMATION) and/or the access
// list (DACL_SECURITY_INFORMATION; a descriptor without one, or with a null one,
// leaves the entry open to everyone) of a file or folder. Needs WRITE_OWNER and
// WRITE_DAC from the entry's current list, which an administrator always has.
// Existing entries inside a folder keep theirs, as on Windows. FALSE with
// ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or
// ERROR_INVALID_SECURITY_DESCR.
BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION securityInformation, PSECURITY_DESCRIPTOR descriptor);
// GetFileSecurityW: the asked-for parts in self-relative form. FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size in *lengthNeeded when `length` is short.
BOOL GetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION requestedInformation, PSECURITY_DESCRIPTOR descriptor,
                      DWORD length, LPDWORD lengthNeeded);

// Internal to the files area. Whether the identity may have `desiredAccess`
// (generic rights mapped for files) to the entry at `hostPath`: ERROR_SUCCESS,
// or ERROR_ACCESS_DENIED when its access list does not grant it.
DWORD QvexCheckFileAccess(const std::string& hostPath, ACCESS_MASK desiredAccess);
// Whether the entry at `hostPath` may be deleted: DELETE on it, or
// FILE_DELETE_CHILD on its folder.
DWORD QvexCheckFileDelete(const std::string& hostPath);
// The four below answer false where the store's lock cannot be taken (having
// written nothing) or its file cannot be written.
// Gives a newly created entry its security: the owner and list of `security`'s
// descriptor when given, followed by what it inherits from its folder's list.
bool QvexSecureNewEntry(const std::string& hostPath, bool folder, const SECURITY_ATTRIBUTES* security);
// Carries the security of an entry (and of everything below a folder) to its new
// path after a rename, as a move keeps an entry's security on Windows.
bool QvexMoveEntrySecurity(const std::string& fromHostPath, const std::string& toHostPath);
// After file `hostPath` was replaced by a new file under its name (a rewrite by
// rename), the security the old file `oldInode` had goes on with the new one: a
// rewrite keeps the file's own owner and access list.
bool QvexKeepEntrySecurity(const std::string& hostPath, uint64_t oldInode);
// Drops the security of a removed entry.
bool QvexForgetEntrySecurity(const std::string& hostPath);
