// Platform checks. The version and terminal-services answers that are asked once
// are cached per process.

#include "core/settings/platform_checks.h"

#include <atomic>
#include <cstring>
#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/paths.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/system.h"

namespace {

// Answers yes-or-no questions about the running system from its version information, and about the
// calling thread from its access token. The version tests share one query helper and answer 0 when
// the query fails. Two answers are kept in process-wide atomics that start at 0 and return to it
// in ResetPlatformAnswers, so a "no" is stored as 2 to tell it from "not asked". Threads that
// arrive together may each run the query before one stores its answer; the atomics guard the
// stored value, not the number of queries.
std::atomic<int> nt5Answer{0};       // 0 not asked, 1 yes, 2 no
std::atomic<int> terminalAnswer{0};  // 0 not asked, 1 yes, 2 no

bool QueryVersion(OSVERSIONINFOEXW* info) {
    std::memset(info, 0, sizeof(*info));
    // The size must be set before the call: GetVersionExW tells the extended structure from the
    // shorter one by it, and fails on a size it does not know.
    info->dwOSVersionInfoSize = sizeof(*info);
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info)) != FALSE;
}

}  // namespace

int IsNt5OrLater() {
    int answer = nt5Answer.load();
    if (answer == 0) {
        OSVERSIONINFOEXW info;
        // A failed query is stored as 2 as well, so it counts as "no" until the answers are reset.
        answer = QueryVersion(&info) && info.dwMajorVersion >= 5 ? 1 : 2;
        nt5Answer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

int IsServer2003OrVistaOrLater() {
    OSVERSIONINFOEXW info;
    if (!QueryVersion(&info)) return 0;
    if (info.dwMajorVersion >= 6) return 1;
    // Version 5.2 is shared by Server 2003 and 64-bit Windows XP, so the product type has to
    // separate them: a 5.2 server gives 1, a 5.2 workstation gives 0. Version 6.0 has already
    // returned 1 above, workstation or not.
    return info.dwMajorVersion == 5 && info.dwMinorVersion == 2 && info.wProductType != VER_NT_WORKSTATION ? 1 : 0;
}

int IsWin9xPlatform() {
    OSVERSIONINFOEXW info;
    return QueryVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
}

int IsWin9xMinorPlatform() {
    OSVERSIONINFOEXW info;
    // Windows 95 reports 4.0, Windows 98 4.10 and Windows Me 4.90, so a minor version other than 0
    // leaves out Windows 95.
    return QueryVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion != 0 ? 1
                                                                                                              : 0;
}

int IsTerminalServicesPrinter(HANDLE printer) {
    // Without a printer handle there is no driver directory to search, so a null handle takes the
    // suite test on newer systems too.
    if (printer == nullptr || !IsServer2003OrVistaOrLater()) {
        OSVERSIONINFOEXW wanted;
        std::memset(&wanted, 0, sizeof(wanted));
        wanted.dwOSVersionInfoSize = sizeof(wanted);
        wanted.wSuiteMask = VER_SUITE_TERMINAL;
        // VER_AND demands that every suite bit set in `wanted` is present. Only the suite mask is
        // compared; the zeroed version numbers play no part.
        DWORDLONG condition = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
        return VerifyVersionInfoW(&wanted, VER_SUITENAME, condition) ? 1 : 0;
    }
    // On current systems the driver's own query library decides: only its answer 1
    // means terminal services; a missing library or export means no.
    WCHAR path[MAX_PATH + 16];
    GetDriverDirectoryOfPrinter(path, MAX_PATH, printer);
    size_t length = 0;
    while (path[length] != 0) ++length;
    const WCHAR libraryName[] = u"ZQ00C150.dll";
    // std::size counts the terminator, so the name needs 13 places. The buffer has 276, so a
    // directory of up to 263 characters passes and a longer one answers 0.
    if (length + std::size(libraryName) > std::size(path)) return 0;
    std::memcpy(path + length, libraryName, sizeof(libraryName));
    HMODULE library = LoadLibraryW(path);
    if (library == nullptr) return 0;
    int answer = 0;
    auto query = reinterpret_cast<int (*)()>(GetProcAddress(library, "_IsTSE_WMICOM_QVEX_Printer_Driver"));
    if (query != nullptr && query() == 1) answer = 1;
    FreeLibrary(library);
    return answer;
}

int IsTerminalServicesCached(HANDLE printer) {
    if (kSystemFlagsWord & 1) return 0;
    int answer = terminalAnswer.load();
    if (answer == 0) {
        // The first caller's printer decides for the whole process: later calls get the stored
        // answer whatever handle they pass.
        answer = IsTerminalServicesPrinter(printer) ? 1 : 2;
        terminalAnswer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

void ResetPlatformAnswers() {
    nt5Answer.store(0);
    terminalAnswer.store(0);
}

int HasAdminRights(const SettingsContext* ctx) {
    if (ctx != nullptr && ctx->working != nullptr && ctx->working->administratorSwitch == 0) return 1;
    return CheckAdministratorAccess();
}

int CheckAdministratorAccess() {
    // AccessCheck accepts only an impersonation token, so the thread first takes on a copy of its
    // own process's identity. Each later way out calls RevertToSelf.
    if (!ImpersonateSelf(SecurityImpersonation)) return 0;
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            RevertToSelf();
            return 0;
        }
    }

    BOOL status = FALSE;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    SECURITY_DESCRIPTOR* descriptor = nullptr;
    ACL* acl = nullptr;
    if (AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                 0, &administrators)) {
        // The 16 extra bytes are the 8-byte ACL header and the 8 bytes of an access-allowed entry
        // that precede its SID. The Administrators SID takes 16 bytes, so the list is 32 bytes
        // long.
        DWORD aclSize = GetLengthSid(administrators) + 16;
        descriptor = static_cast<SECURITY_DESCRIPTOR*>(AllocZeroedBuffer(sizeof(SECURITY_DESCRIPTOR)));
        acl = static_cast<ACL*>(AllocZeroedBuffer(aclSize));
        if (descriptor != nullptr && acl != nullptr &&
            InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            InitializeAcl(acl, aclSize, ACL_REVISION2) && AddAccessAllowedAce(acl, ACL_REVISION2, 3, administrators) &&
            SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) &&
            SetSecurityDescriptorGroup(descriptor, administrators, FALSE) &&
            SetSecurityDescriptorOwner(descriptor, administrators, FALSE) && IsValidSecurityDescriptor(descriptor)) {
            // The access bits are private to this test: the entry grants 3 (read 1 and write 2) to
            // Administrators alone and the check asks for 1, so it succeeds only for a token in
            // which that group is enabled.
            GENERIC_MAPPING mapping{1, 2, 0, 3};
            PRIVILEGE_SET privileges;
            DWORD privilegesSize = sizeof(privileges);
            DWORD granted = 0;
            if (!AccessCheck(descriptor, token, 1, &mapping, &privileges, &privilegesSize, &granted, &status)) {
                status = FALSE;
            }
        }
    }
    // The descriptor holds pointers to the list and the SID, not copies, so all three must live
    // until AccessCheck has returned.
    if (acl != nullptr) GlobalFree(acl);
    if (descriptor != nullptr) GlobalFree(descriptor);
    if (administrators != nullptr) FreeSid(administrators);
    CloseHandle(token);
    RevertToSelf();
    return status ? 1 : 0;
}
