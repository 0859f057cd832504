// Access rights of the driver's data folders. Every user must be able to keep INI,
// list and scenario files in the shared folder, but no user may take the folder or
// another user's files over: the access list grants modify rights to everyone and
// full control only to Administrators and SYSTEM. Setup runs with the spooler's
// rights, so the walks never follow a link a user may have planted in the folder.
#pragma once

#include "platform/security.h"
#include "platform/wintypes.h"

// The access list of the data folders: every user may read, write, run and delete
// files there (0x1301BF), Administrators and SYSTEM have full control, all entries
// inherited by files and folders made later. Null when it cannot be built.
PSECURITY_DESCRIPTOR BuildEveryoneAccessDescriptor();
void FreeEveryoneAccessDescriptor(PSECURITY_DESCRIPTOR descriptor);
// A descriptor whose owner is the Administrators alias; null when it cannot be built.
PSECURITY_DESCRIPTOR BuildAdministratorsOwnerDescriptor();
void FreeAdministratorsOwnerDescriptor(PSECURITY_DESCRIPTOR descriptor);

// Sets the owner / the access list on `path` and, unless kSecureFolderOnly, on the
// entries inside by `flags`. 1 when the descriptor was built.
int ApplyAdministratorsOwner(const WCHAR* path, DWORD flags);
int ApplyEveryoneAccess(const WCHAR* path, DWORD flags);
// Gives `information` of `descriptor` to every entry of `folder`: files, and with
// kSecureSubfolders subfolders, into which kSecureDescend walks on. Links are never
// changed or followed, and a file with further hard links is left alone. 1 when the
// folder could be listed.
int ApplySecurityToFolderEntries(const WCHAR* folder, PSECURITY_DESCRIPTOR descriptor, DWORD flags,
                                 DWORD information);
