// Build switches and system services of the core. Every library of the driver
// carries its own copy of this state: the mutex handle, the two critical sections
// and the cached version and terminal-services answers are per process.

#include "core/settings/system_services.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/model/model_image_cache.h"
#include "core/settings/context_cache.h"
#include "core/settings/settings_context.h"
#include "core/store/paths.h"
#include "platform/codepage.h"
#include "platform/debug.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/system.h"

namespace {

// Switches that are on in word 0 of the feature bitmap.
constexpr int kSwitchesOn[] = {2, 6, 7, 9, 11, 14, 16, 17, 18, 20, 22, 23, 24, 25, 26, 27, 30};
// Each entry is a bit position from 0 to 31, so {2, 6} gives 0x44. It is constexpr so that the
// assertion below can work the word out while building.
constexpr DWORD BitmapOf(const int* first, const int* last) {
    DWORD word = 0;
    for (; first != last; ++first) word |= 1u << *first;
    return word;
}
// The list is for reading and the header's constant is what the bitmap uses. The build stops as
// soon as one is changed without the other.
static_assert(BitmapOf(std::begin(kSwitchesOn), std::end(kSwitchesOn)) == kBuildFeatureWord0);

// Switch n is bit n % 32 of word n / 32. The second word is 0, so switches 32 to 63 are off.
constexpr DWORD kBuildFeatureBitmap[2] = {kBuildFeatureWord0, 0};

// Resolution codes and their resolutions; the first row of a resolution wins a
// search by resolution, so 600 x 600 is code 3, not 17.
constexpr ResolutionRow kResolutionTable[] = {
    {6, 200, 200},   {1, 300, 300},   {2, 400, 400},   {3, 600, 600},   {4, 1200, 1200},
    {5, 2400, 2400}, {17, 600, 600},  {18, 600, 600},  {19, 600, 600},  {33, 150, 150},
    {34, 300, 300},  {35, 300, 300},  {36, 600, 600},  {37, 1200, 1200}, {20, 600, 600},
    {21, 600, 600},  {22, 600, 600},  {23, 600, 600},  {0, 0, 0},
};
// 18 resolutions and the closing row with code 0. The searches have no other bound than that row,
// so it must stay last and no real row may use code 0.
static_assert(std::size(kResolutionTable) == 19);

// Null until the first AcquireSettingsMutex creates the mutex, and null again after
// CoreProcessDetach.
std::atomic<HANDLE> settingsMutex{nullptr};

// The section may be touched only while state is 1. Creation sets state after the section is
// initialised, so a thread that reads 1 finds a usable section.
struct CoreLock {
    CRITICAL_SECTION section;
    std::atomic<int> state;  // 0 not created, 1 created
};
// Locks are numbered from 1 outside: lock 1 is element 0 and lock 2 is element 1.
CoreLock coreLocks[2];

// Serialises the creation and deletion of the core critical sections, so two
// threads asking at once never create two sections for one lock.
std::mutex& CoreLockCreation() {
    // A local static is built on first use, exactly once even with several threads, so it does not
    // depend on the order in which other globals are initialised.
    static std::mutex creation;
    return creation;
}

// Three states let a "no" be remembered as well as a "yes". Threads that ask at the same time may
// each run the query, and then store what they found.
std::atomic<int> nt5Answer{0};       // 0 not asked, 1 yes, 2 no
std::atomic<int> terminalAnswer{0};  // 0 not asked, 1 yes, 2 no

// State is tested under the guard, because another thread may have created the section since the
// caller looked. A failed initialisation leaves state 0, so the next EnterCoreLock tries again.
void CreateCoreLock(CoreLock& lock) {
    std::lock_guard<std::mutex> guard(CoreLockCreation());
    if (lock.state.load() != 0) return;
    if (InitializeCriticalSectionAndSpinCount(&lock.section, kCoreLockSpinCount)) lock.state.store(1);
}

// Going back to state 0 lets a later EnterCoreLock create the section anew. No thread may hold or
// wait for the lock at this point.
void DeleteCoreLock(CoreLock& lock) {
    std::lock_guard<std::mutex> guard(CoreLockCreation());
    if (lock.state.load() != 1) return;
    DeleteCriticalSection(&lock.section);
    lock.state.store(0);
}

// Any number other than 1 or 2 answers null, which the enter and leave functions treat as nothing
// to do.
CoreLock* CoreLockOf(int which) {
    return (which == 1 || which == 2) ? &coreLocks[which - 1] : nullptr;
}

// Creates the global settings mutex. Everyone may wait on it and release it; no one
// but its owner may change its security or take it over. Answers null on failure,
// which is reported once here and then means the work runs without the mutex.
HANDLE CreateSettingsMutex() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    HANDLE mutex = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    // Room for one entry: 8 bytes of ACL header, 8 bytes of entry ahead of its SID and 12 bytes
    // for a SID with one sub-authority make 28 of the 64. More entries or longer SIDs need this
    // checked again.
    BYTE aclBytes[64];
    auto* acl = reinterpret_cast<ACL*>(aclBytes);
    // Each call builds on the one before it. The first failure skips the rest and leaves mutex
    // null, and both outcomes reach the single exit that frees the SID.
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
        AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | MUTEX_MODIFY_STATE, everyone) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
        mutex = CreateMutexW(&attributes, FALSE, kSettingsMutexName);
    }
    if (mutex == nullptr) {
        OutputDebugStringA("qvex: the global settings mutex could not be created; settings are stored without it\n");
    }
    if (everyone != nullptr) FreeSid(everyone);
    return mutex;
}

// Creates the mutex on first use. A failure is not remembered, so the next acquire tries again.
HANDLE SettingsMutexHandle() {
    HANDLE mutex = settingsMutex.load();
    if (mutex != nullptr) return mutex;
    HANDLE created = CreateSettingsMutex();
    if (created == nullptr) return nullptr;
    // Two threads may race here; both handles name the same mutex, so the loser
    // simply closes its own.
    HANDLE expected = nullptr;
    if (!settingsMutex.compare_exchange_strong(expected, created)) {
        CloseHandle(created);
        // The failed exchange has stored the winner's handle in expected. The strong form matters
        // here: a spurious failure would leave expected null.
        return expected;
    }
    return created;
}

// Only a context whose working record holds mutexSwitch 0 goes without the mutex; a null context
// or one without a working record uses it. The switch must not change between an acquire and its
// release, or the two no longer pair up.
bool MutexSwitchOff(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr && ctx->working->mutexSwitch == 0;
}

// The size field tells GetVersionExW that the extended structure is passed, which is what makes it
// fill in the product type.
bool QueryVersion(OSVERSIONINFOEXW* info) {
    std::memset(info, 0, sizeof(*info));
    info->dwOSVersionInfoSize = sizeof(*info);
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info)) != FALSE;
}

// Cuts the text to capacity - 1 characters and always terminates it: capacity 4 turns "ABCDE" into
// "ABC". The capacity must be at least 1 and the source not null.
void CopyBoundedName(WCHAR* destination, size_t capacity, LPCWSTR source) {
    size_t n = 0;
    for (; n + 1 < capacity && source[n] != 0; ++n) destination[n] = source[n];
    destination[n] = 0;
}

bool HasServerName(const PRINTER_INFO_2W* info) {
    return info->pServerName != nullptr && info->pServerName[0] != 0;
}

}  // namespace

// Switch 30 reads bit 30 of word 0 and answers 1; switch 33 reads bit 1 of word 1 and answers 0.
// The range test keeps the index within the two words.
int IsBuildSwitchOn(int n) {
    if (n < 0 || n > 63) return 0;
    return (kBuildFeatureBitmap[n / 32] >> (n % 32)) & 1;
}

int IsFeatureCompiledIn(const SettingsContext* /*ctx*/, int feature) {
    return feature >= 0 && feature <= 5 ? 1 : 0;
}

int GetBuildSwitchOn() {
    return 1;
}

int GetBuildSwitchOff() {
    return 0;
}

DWORD GetSystemFlagsWord() {
    return kSystemFlagsWord;
}

// GPTR gives fixed, zero-filled memory, so the result is a plain pointer that the caller hands to
// GlobalFree. Null when the allocation fails.
void* AllocZeroedBuffer(SIZE_T bytes) {
    return GlobalAlloc(GPTR, bytes);
}

// The first call passes no buffer and must fail with ERROR_INSUFFICIENT_BUFFER to yield the size;
// any other outcome answers null. If the data grows before the second call, that call fails and
// the answer is null too. The strings of the structure lie inside the block, so copy what is
// needed before freeing it with GlobalFree.
void* AllocPrinterInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    if (GetPrinterW(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0) {
        return nullptr;
    }
    void* block = AllocZeroedBuffer(needed);
    if (block == nullptr) return nullptr;
    if (!GetPrinterW(printer, level, static_cast<BYTE*>(block), needed, &needed)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Works in the same two calls as AllocPrinterInfo, with the same ownership. The null environment
// asks for the driver of the current environment.
void* AllocPrinterDriverInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    void* block = AllocZeroedBuffer(needed);
    if (block == nullptr) return nullptr;
    if (!GetPrinterDriverW(printer, nullptr, level, static_cast<BYTE*>(block), needed, &needed)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Fills only what the working record does not know yet, so values already there win over info.
// Afterwards IsRemotePrinter and TestPrinterAttributes answer from the record without asking the
// spooler. The names are copied, so info may be freed after the call.
void CachePrinterInfo2(const PRINTER_INFO_2W* info, SettingsContext* ctx) {
    if (info == nullptr || ctx == nullptr || ctx->working == nullptr) return;
    WorkingRecord* w = ctx->working;
    if (w->remotePrinter == 0) w->remotePrinter = HasServerName(info) ? 1 : 2;
    if (w->printerName[0] == 0 && info->pPrinterName != nullptr) {
        CopyBoundedName(w->printerName, std::size(w->printerName), info->pPrinterName);
    }
    if (w->driverName[0] == 0 && info->pDriverName != nullptr) {
        CopyBoundedName(w->driverName, std::size(w->driverName), info->pDriverName);
    }
    // A flag of its own is needed because 0 is a possible attribute word.
    if (!w->attributesKnown) {
        w->printerAttributes = info->Attributes;
        w->attributesKnown = 1;
    }
}

// Answers the masked bits themselves, not 0 or 1. When the spooler query fails the answer is 0 and
// attributesKnown stays clear, so the next call asks again.
DWORD TestPrinterAttributes(DWORD mask, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WorkingRecord* w = ctx->working;
    if (!w->attributesKnown) {
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
        if (info == nullptr) return 0;
        w->printerAttributes = info->Attributes;
        w->attributesKnown = 1;
        GlobalFree(info);
    }
    return w->printerAttributes & mask;
}

DWORD IsBidiEnabled(SettingsContext* ctx) {
    return TestPrinterAttributes(PRINTER_ATTRIBUTE_ENABLE_BIDI, ctx);
}

// Answers 1 with a server name, 2 without one and 0 when the query failed. The context must not be
// null.
int QueryRemotePrinter(SettingsContext* ctx) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
    if (info == nullptr) return 0;
    int answer = HasServerName(info) ? 1 : 2;
    GlobalFree(info);
    return answer;
}

int IsRemotePrinter(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WorkingRecord* w = ctx->working;
    // A failed query is stored as 2 as well, so the printer counts as local from then on and is
    // not queried again.
    if (w->remotePrinter == 0) w->remotePrinter = QueryRemotePrinter(ctx) == 1 ? 1 : 2;
    return w->remotePrinter == 1 ? 1 : 0;
}

// Has no context to keep the answer in, so each call goes to the spooler. A failed query answers
// 0, the same as a local printer.
int IsRemotePrinterHandle(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return 0;
    int answer = HasServerName(info) ? 1 : 0;
    GlobalFree(info);
    return answer;
}

// Blocks without a time limit. A Win32 mutex belongs to the thread that got it and counts nested
// waits, so the same thread must call ReleaseSettingsMutex once for each acquire.
void AcquireSettingsMutex(const SettingsContext* ctx) {
    if (MutexSwitchOff(ctx)) return;
    HANDLE mutex = SettingsMutexHandle();
    if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
}

void ReleaseSettingsMutex(const SettingsContext* ctx) {
    if (MutexSwitchOff(ctx)) return;
    // Reads the handle directly rather than through SettingsMutexHandle, since a release has no
    // reason to create a mutex.
    HANDLE mutex = settingsMutex.load();
    if (mutex != nullptr) ReleaseMutex(mutex);
}

void EnterCoreLock(int which) {
    CoreLock* lock = CoreLockOf(which);
    if (lock == nullptr) return;
    if (lock->state.load() == 0) CreateCoreLock(*lock);
    // State is read again because the creation just above may have failed, and an uninitialised
    // section must not be entered.
    if (lock->state.load() == 1) EnterCriticalSection(&lock->section);
}

void LeaveCoreLock(int which) {
    CoreLock* lock = CoreLockOf(which);
    if (lock != nullptr && lock->state.load() == 1) LeaveCriticalSection(&lock->section);
}

// Must run before the first AcquireSettingsMutex, because the stored handle is overwritten without
// being closed. The mutex itself is left to that first acquire.
void CoreProcessAttach() {
    ResetContextCaches();
    CreateCoreLock(coreLocks[0]);
    CreateCoreLock(coreLocks[1]);
    settingsMutex.store(nullptr);
}

// The caches are emptied while the locks and the mutex still exist. A lock entered after its
// deletion would be created again by EnterCoreLock, with nothing here left to delete it. The
// exchange takes the handle out before closing it, so it is closed once.
void CoreProcessDetach() {
    FreeModelImageCache();
    FlushContextCache(1);
    DeleteCoreLock(coreLocks[0]);
    DeleteCoreLock(coreLocks[1]);
    HANDLE mutex = settingsMutex.exchange(nullptr);
    if (mutex != nullptr) CloseHandle(mutex);
}

int IsNt5OrLater() {
    int answer = nt5Answer.load();
    if (answer == 0) {
        OSVERSIONINFOEXW info;
        // A failed version query is stored as 2 too, and counts as "no" for the rest of the
        // process.
        answer = QueryVersion(&info) && info.dwMajorVersion >= 5 ? 1 : 2;
        nt5Answer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

int IsServer2003OrVistaOrLater() {
    OSVERSIONINFOEXW info;
    if (!QueryVersion(&info)) return 0;
    if (info.dwMajorVersion >= 6) return 1;
    // Version 5.2 is shared by Server 2003 and the 64-bit edition of Windows XP, so the product
    // type decides: 5.2 as a server answers 1, 5.2 as a workstation 0, and 5.1 answers 0.
    return info.dwMajorVersion == 5 && info.dwMinorVersion == 2 && info.wProductType != VER_NT_WORKSTATION ? 1 : 0;
}

int IsWin9xPlatform() {
    OSVERSIONINFOEXW info;
    return QueryVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
}

// Windows 95 reports version 4.0, Windows 98 4.10 and Windows Me 4.90, so the test for a non-zero
// minor version leaves out Windows 95.
int IsWin9xMinorPlatform() {
    OSVERSIONINFOEXW info;
    return QueryVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion != 0 ? 1
                                                                                                              : 0;
}

int IsTerminalServicesPrinter(HANDLE printer) {
    // Without a printer there is no driver directory to look in, so that case takes the same path
    // as older systems and asks Windows for its terminal-services suite bit.
    if (printer == nullptr || !IsServer2003OrVistaOrLater()) {
        OSVERSIONINFOEXW wanted;
        std::memset(&wanted, 0, sizeof(wanted));
        wanted.dwOSVersionInfoSize = sizeof(wanted);
        wanted.wSuiteMask = VER_SUITE_TERMINAL;
        DWORDLONG condition = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
        return VerifyVersionInfoW(&wanted, VER_SUITENAME, condition) ? 1 : 0;
    }
    // On current systems the driver's own query library decides: only its answer 1
    // means terminal services; a missing library or export means no.
    WCHAR path[MAX_PATH + 16];
    // The directory gets MAX_PATH characters and the 16 extra ones leave room for the library
    // name, which takes 13 with its terminator. The name is appended without a separator, so the
    // directory has to end in a backslash.
    GetDriverDirectoryOfPrinter(path, MAX_PATH, printer);
    size_t length = 0;
    while (path[length] != 0) ++length;
    const WCHAR libraryName[] = u"ZQ00C150.dll";
    if (length + std::size(libraryName) > std::size(path)) return 0;
    std::memcpy(path + length, libraryName, sizeof(libraryName));
    HMODULE library = LoadLibraryW(path);
    if (library == nullptr) return 0;
    int answer = 0;
    auto query = reinterpret_cast<int (*)()>(GetProcAddress(library, "_IsTSE_WMICOM_QVEX_Printer_Driver"));
    // The function pointer is good only while the library is loaded, so the answer is taken before
    // FreeLibrary.
    if (query != nullptr && query() == 1) answer = 1;
    FreeLibrary(library);
    return answer;
}

// The first answer serves the whole process, whatever printer later calls pass. Bit 0 of the
// system flags word forces 0 without asking or storing anything.
int IsTerminalServicesCached(HANDLE printer) {
    if (kSystemFlagsWord & 1) return 0;
    int answer = terminalAnswer.load();
    if (answer == 0) {
        answer = IsTerminalServicesPrinter(printer) ? 1 : 2;
        terminalAnswer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

// A working record with administratorSwitch 0 answers 1 without looking at the token; every other
// case, a null context included, is decided by CheckAdministratorAccess.
int HasAdminRights(const SettingsContext* ctx) {
    if (ctx != nullptr && ctx->working != nullptr && ctx->working->administratorSwitch == 0) return 1;
    return CheckAdministratorAccess();
}

// Builds a descriptor that grants access to the Administrators group alone and lets AccessCheck
// decide whether the thread's token gets in. AccessCheck accepts only an impersonation token,
// hence ImpersonateSelf first. Each path after that ends in RevertToSelf, so a caller that was
// impersonating someone is no longer doing so afterwards.
int CheckAdministratorAccess() {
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
        // The 16 bytes are the 8-byte ACL header and the 8 bytes of the entry ahead of its SID.
        // The Administrators SID has two sub-authorities and takes 16 bytes, so the list is 32
        // bytes long.
        DWORD aclSize = GetLengthSid(administrators) + 16;
        descriptor = static_cast<SECURITY_DESCRIPTOR*>(AllocZeroedBuffer(sizeof(SECURITY_DESCRIPTOR)));
        acl = static_cast<ACL*>(AllocZeroedBuffer(aclSize));
        // AccessCheck rejects a descriptor without an owner and a group, so both are set although
        // only the access list decides the answer.
        if (descriptor != nullptr && acl != nullptr &&
            InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            InitializeAcl(acl, aclSize, ACL_REVISION2) && AddAccessAllowedAce(acl, ACL_REVISION2, 3, administrators) &&
            SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) &&
            SetSecurityDescriptorGroup(descriptor, administrators, FALSE) &&
            SetSecurityDescriptorOwner(descriptor, administrators, FALSE) && IsValidSecurityDescriptor(descriptor)) {
            // The access bits have a meaning only within this function: read is 1, write 2,
            // execute nothing and all 3. The entry grants 3 and the check asks for 1.
            GENERIC_MAPPING mapping{1, 2, 0, 3};
            PRIVILEGE_SET privileges;
            DWORD privilegesSize = sizeof(privileges);
            DWORD granted = 0;
            // The return value says whether the check could be made, and status whether access was
            // granted. A failed check must not count as a grant.
            if (!AccessCheck(descriptor, token, 1, &mapping, &privileges, &privilegesSize, &granted, &status)) {
                status = FALSE;
            }
        }
    }
    // The descriptor holds pointers to the list and the SID rather than copies, so none of the
    // three may be freed before the check is done.
    if (acl != nullptr) GlobalFree(acl);
    if (descriptor != nullptr) GlobalFree(descriptor);
    if (administrators != nullptr) FreeSid(administrators);
    CloseHandle(token);
    RevertToSelf();
    return status ? 1 : 0;
}

const ResolutionRow* FindResolutionByCode(WORD code) {
    if (code == 0) return nullptr;
    for (const ResolutionRow* row = kResolutionTable; row->code != 0; ++row) {
        if (row->code == code) return row;
    }
    return nullptr;
}

// Both values must match one row: 600 x 600 gives 3, while 600 x 1200 is in no row and gives 0.
WORD FindResolutionCodeByDpi(WORD xDpi, WORD yDpi) {
    if (xDpi == 0 || yDpi == 0) return 0;
    for (const ResolutionRow* row = kResolutionTable; row->code != 0; ++row) {
        if (row->xDpi == xDpi && row->yDpi == yDpi) return row->code;
    }
    return 0;
}

WORD FindResolutionCodeByXDpi(WORD xDpi) {
    if (xDpi == 0) return 0;
    for (const ResolutionRow* row = kResolutionTable; row->code != 0; ++row) {
        if (row->xDpi == xDpi) return row->code;
    }
    return 0;
}

// Continues a search behind the row of the given code, in table order rather than by rising code.
// For 600 dpi, code 3 leads to 17, 19 to 36, 36 to 20, and 23 to 0, the end. Start with
// FindResolutionCodeByXDpi to visit each code of a resolution.
WORD FindResolutionCodeAfter(WORD xDpi, WORD code) {
    if (xDpi == 0) return 0;
    const ResolutionRow* row = FindResolutionByCode(code);
    if (row == nullptr) return 0;
    for (++row; row->code != 0; ++row) {
        if (row->xDpi == xDpi) return row->code;
    }
    return 0;
}

// The count is the room in destination in wide characters, terminator included: 4 turns "ABCDE"
// into "ABC". With a count of 0 or less the source must be terminated, and destination must hold
// one character more than the source has bytes.
WCHAR* AnsiToWide(WCHAR* destination, const char* source, int count) {
    if (destination == nullptr) return destination;
    if (source == nullptr) {
        if (count > 0) destination[0] = 0;
        return destination;
    }
    if (count <= 0) count = static_cast<int>(std::strlen(source)) + 1;
    // Character by character, so the source is read no further than the count of
    // characters that fit can consume, even when it is not terminated.
    const UINT codePage = GetACP();
    int written = 0;
    const char* p = source;
    while (written < count - 1 && *p != 0) {
        // A lead byte directly before the terminator is taken as a single byte; taking two would
        // step over the terminator and read on behind the text.
        int bytes = (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p)) && p[1] != 0) ? 2 : 1;
        WCHAR wide = 0;
        if (MultiByteToWideChar(CP_ACP, 0, p, bytes, &wide, 1) != 1) wide = u'?';
        destination[written++] = wide;
        p += bytes;
    }
    destination[written] = 0;
    destination[count - 1] = 0;
    return destination;
}

// The count is in bytes; 0 or less stands for the source's length in characters plus one. The
// terminator is copied like any other character, so a text that needs count bytes or more is left
// without one: "ABCD" with count 4 fills all four bytes.
char* WideToAnsi(char* destination, const WCHAR* source, int count) {
    if (destination == nullptr || source == nullptr) return destination;
    if (count <= 0) {
        int length = 0;
        while (source[length] != 0) ++length;
        count = length + 1;
    }
    std::memset(destination, 0, static_cast<size_t>(count));
    int written = 0;
    for (const WCHAR* p = source;; ++p) {
        char bytes[4];
        int n = WideCharToMultiByte(CP_ACP, 0, p, 1, bytes, sizeof(bytes), nullptr, nullptr);
        // Converting one character at a time keeps a double-byte character whole. If it needs two
        // bytes and one is left, the loop stops and that byte keeps the zero from the memset.
        if (n <= 0 || written + n > count) break;
        std::memcpy(destination + written, bytes, static_cast<size_t>(n));
        written += n;
        if (*p == 0) break;
    }
    return destination;
}
