// Context cache: released settings contexts wait here for up to 500 ms so that the
// print system's bursts of calls for one printer reuse one context instead of
// rebuilding the catalogue copy, the settings buffer and the model image each time.
// Cache 1 serves the printer-interface library's mode 0x1000000, cache 2 every other
// mode; each has its own core critical section, and contexts leaving a cache are
// destroyed only after its section is left.

#include "core/settings/context_cache.h"

#include <string>
#include <string_view>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "platform/system.h"

namespace {

struct CacheSlot {
    SettingsContext* ctx;
    DWORD tick;  // GetTickCount when parked
};

// gCaches[0] is cache 1, gCaches[1] cache 2; each guarded by the core lock of its number.
CacheSlot gCaches[2][2];

int CacheOfMode(DWORD mode) { return mode == kModeInterfaceLibrary ? 1 : 2; }

// Age of a parked entry. Unsigned subtraction keeps it right across the counter's
// wrap at 2^32, where comparing tick + 500 with now would not.
DWORD AgeOf(const CacheSlot& slot, DWORD now) { return now - slot.tick; }

bool Expired(const CacheSlot& slot, DWORD now) { return AgeOf(slot, now) > kContextCacheLifetime; }

// A parked context serves a request when every key of the request matches; see
// TakeCachedContext.
bool Matches(const SettingsContext* ctx, HANDLE printer, std::u16string_view printerName, WORD buildWord,
             DWORD mode, int reuseQualifier) {
    const WorkingRecord* w = ctx->working;
    if (!(buildWord & kBuildIgnoreHandle) && ctx->printer != printer) return false;
    if (buildWord != 0 && !(buildWord & kBuildReuseAllowed)) return false;
    if (w->modeWord != mode) return false;
    if (printerName != std::u16string_view(w->printerName)) return false;
    if (mode == kModeDocumentSheets && reuseQualifier == 2 && w->sheetFlags != 2) return false;
    // A full context serves any level; a partial one only requests of its own level,
    // so a context without image or settings never reaches a caller who needs them.
    const WORD parkedLevel = w->buildLevel & 0xFF;
    return parkedLevel == 0 || parkedLevel == (buildWord & 0xFF);
}

}  // namespace

void ResetContextCaches() {
    for (auto& cache : gCaches)
        for (CacheSlot& slot : cache) slot = CacheSlot{nullptr, 0};
}

int FlushContextCache(int all) {
    const DWORD now = GetTickCount();
    SettingsContext* collected[4] = {};
    int count = 0;
    for (int cache = 1; cache <= 2; ++cache) {
        EnterCoreLock(cache);
        for (CacheSlot& slot : gCaches[cache - 1]) {
            if (slot.ctx != nullptr && (all == 1 || Expired(slot, now))) {
                collected[count++] = slot.ctx;
                slot = CacheSlot{nullptr, 0};
            }
        }
        LeaveCoreLock(cache);
    }
    for (int i = 0; i < count; ++i) DestroySettingsContext(collected[i], TRUE);
    return count;
}

SettingsContext* TakeCachedContext(HANDLE printer, HANDLE second, LPCWSTR printerName, WORD buildWord,
                                   DWORD mode, int reuseQualifier) {
    FlushContextCache(0);
    if (printerName == nullptr) return nullptr;
    const std::u16string_view name(printerName);
    const int cache = CacheOfMode(mode);
    SettingsContext* hit = nullptr;
    EnterCoreLock(cache);
    for (CacheSlot& slot : gCaches[cache - 1]) {
        if (slot.ctx != nullptr && Matches(slot.ctx, printer, name, buildWord, mode, reuseQualifier)) {
            hit = slot.ctx;
            slot = CacheSlot{nullptr, 0};
            break;
        }
    }
    LeaveCoreLock(cache);
    if (hit != nullptr) {
        // The parked context's handles may have been closed by its last user.
        hit->printer = printer;
        hit->secondHandle = second;
    }
    return hit;
}

void ParkContext(SettingsContext* ctx, WORD kind) {
    const int cache = kind == kReleaseToCache1 ? 1 : 2;
    const DWORD now = GetTickCount();
    SettingsContext* evicted = nullptr;
    EnterCoreLock(cache);
    CacheSlot* slots = gCaches[cache - 1];
    CacheSlot* target = nullptr;
    for (int i = 0; i < 2 && target == nullptr; ++i)
        if (slots[i].ctx == nullptr) target = &slots[i];
    if (target == nullptr) {
        // The oldest by age, which stays right across the tick counter's wrap; slot 0
        // on a tie.
        target = AgeOf(slots[1], now) > AgeOf(slots[0], now) ? &slots[1] : &slots[0];
        evicted = target->ctx;
    }
    *target = CacheSlot{ctx, now};
    LeaveCoreLock(cache);
    if (evicted != nullptr) DestroySettingsContext(evicted, TRUE);
}

SettingsContext* QvexCachedContext(int cache, int slot) {
    if (cache < 1 || cache > 2 || slot < 0 || slot > 1) return nullptr;
    EnterCoreLock(cache);
    SettingsContext* ctx = gCaches[cache - 1][slot].ctx;
    LeaveCoreLock(cache);
    return ctx;
}
