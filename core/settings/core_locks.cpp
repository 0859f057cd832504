// The core's locks. Every library of the driver carries its own copy of this state:
// the mutex handle and the two critical sections are per process.

#include "core/settings/core_locks.h"

#include <atomic>
#include <mutex>

#include "core/model/model_image_cache.h"
#include "core/settings/context_cache.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"
#include "platform/debug.h"
#include "platform/handles.h"
#include "platform/security.h"
#include "platform/sync.h"

namespace {

std::atomic<HANDLE> settingsMutex{nullptr};

struct CoreLock {
    CRITICAL_SECTION section;
    std::atomic<int> state;  // 0 not created, 1 created
};
CoreLock coreLocks[2];

// Serialises the creation and deletion of the core critical sections, so two
// threads asking at once never create two sections for one lock.
std::mutex& CoreLockCreation() {
    static std::mutex creation;
    return creation;
}

void CreateCoreLock(CoreLock& lock) {
    std::lock_guard<std::mutex> guard(CoreLockCreation());
    if (lock.state.load() != 0) return;
    if (InitializeCriticalSectionAndSpinCount(&lock.section, kCoreLockSpinCount)) lock.state.store(1);
}

void DeleteCoreLock(CoreLock& lock) {
    std::lock_guard<std::mutex> guard(CoreLockCreation());
    if (lock.state.load() != 1) return;
    DeleteCriticalSection(&lock.section);
    lock.state.store(0);
}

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
    BYTE aclBytes[64];
    auto* acl = reinterpret_cast<ACL*>(aclBytes);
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
        return expected;
    }
    return created;
}

bool MutexSwitchOff(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr && ctx->working->mutexSwitch == 0;
}

}  // namespace

void AcquireSettingsMutex(const SettingsContext* ctx) {
    if (MutexSwitchOff(ctx)) return;
    HANDLE mutex = SettingsMutexHandle();
    if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
}

void ReleaseSettingsMutex(const SettingsContext* ctx) {
    if (MutexSwitchOff(ctx)) return;
    HANDLE mutex = settingsMutex.load();
    if (mutex != nullptr) ReleaseMutex(mutex);
}

void EnterCoreLock(int which) {
    CoreLock* lock = CoreLockOf(which);
    if (lock == nullptr) return;
    if (lock->state.load() == 0) CreateCoreLock(*lock);
    if (lock->state.load() == 1) EnterCriticalSection(&lock->section);
}

void LeaveCoreLock(int which) {
    CoreLock* lock = CoreLockOf(which);
    if (lock != nullptr && lock->state.load() == 1) LeaveCriticalSection(&lock->section);
}

void CoreProcessAttach() {
    ResetContextCaches();
    ResetPlatformAnswers();
    CreateCoreLock(coreLocks[0]);
    CreateCoreLock(coreLocks[1]);
    settingsMutex.store(nullptr);
}

void CoreProcessDetach() {
    FreeModelImageCache();
    FlushContextCache(1);
    ReleaseEmptyFontListTable();
    DeleteCoreLock(coreLocks[0]);
    DeleteCoreLock(coreLocks[1]);
    HANDLE mutex = settingsMutex.exchange(nullptr);
    if (mutex != nullptr) CloseHandle(mutex);
}
