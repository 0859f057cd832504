// Building and freeing the all-capabilities record: the layout rows are walked in
// offset order, each capability is asked through the full capability dispatch as an
// outside program would ask it, and a build that fails anywhere hands nothing out.

#include "exclude/drv/exports/all_caps_record.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/frame/low_block_pool.h"
#include "platform/heap.h"

namespace {

enum AllCapsFieldKind : BYTE { kAllCapsBitmap, kAllCapsValue, kAllCapsList, kAllCapsWords16, kAllCapsWords32 };
enum AllCapsListRule : BYTE {
    kAllCapsRuleNone,
    kAllCapsRuleNonEmpty,   // a count of 0 fails the build
    kAllCapsRuleEmulation,  // a negative count is no failure on a model without emulations
};

struct AllCapsField {
    WORD offset;
    WORD addressOffset;  // lists only
    AllCapsFieldKind kind;
    WORD entryBytes;     // lists only
    DWORD caps;
    DWORD status;        // 0: asked whatever the bitmap holds
    int minApi;
    DWORD needsCaps;     // 0: none
    AllCapsListRule rule;
};

constexpr AllCapsField kAllCapsFields[] = {
#define ALL_CAPS_FIELD(offset, address, kind, bytes, caps, status, api, needs, rule) \
    {offset, address, kind, bytes, caps, status, api, needs, rule},
#include "exclude/drv/frame/all_caps_layout.inc"
#undef ALL_CAPS_FIELD
};

// The layout as the generator checks it, held against the committed rows: ascending
// fields that never overlap, 64-bit addresses on 8-byte boundaries and the last four
// bytes reserved.
constexpr bool LayoutIsSound() {
    size_t end = 0;
    for (const AllCapsField& f : kAllCapsFields) {
        if (f.offset < end) return false;
        switch (f.kind) {
            case kAllCapsBitmap:
                if (f.offset % 8 != 0) return false;
                end = f.offset + 8u;
                break;
            case kAllCapsWords32: end = f.offset + 8u; break;
            case kAllCapsValue:
            case kAllCapsWords16: end = f.offset + 4u; break;
            case kAllCapsList:
                if (f.addressOffset < f.offset + 4u || f.addressOffset % 8 != 0 || f.entryBytes == 0) return false;
                end = f.addressOffset + 8u;
                break;
        }
    }
    return end <= sizeof(AllCapsRecord) - 4;
}
constexpr int CountLists() {
    int lists = 0;
    for (const AllCapsField& f : kAllCapsFields) lists += f.kind == kAllCapsList ? 1 : 0;
    return lists;
}
static_assert(std::size(kAllCapsFields) == 173, "the record has 173 fields");
static_assert(CountLists() == 52, "52 of them are lists");
static_assert(LayoutIsSound());
static_assert(kAllCapsFields[0].kind == kAllCapsBitmap && kAllCapsFields[0].offset == 0);
static_assert(sizeof(AllCapsRecord) == kLowBlockBytes, "the pool's slots hold one record");

void WriteLe64(void* buffer, size_t offset, ULONGLONG value) {
    WriteLe32(buffer, offset, static_cast<DWORD>(value));
    WriteLe32(buffer, offset + 4, static_cast<DWORD>(value >> 32));
}

// The blocks the driver allocated for each live record (its status bitmap and its
// lists), kept on the driver's side: a program may overwrite the addresses in the
// record it was handed, and the free must not take those for blocks of its own.
std::unordered_map<const void*, std::vector<void*>>& OwnedBlocks() {
    static std::unordered_map<const void*, std::vector<void*>> owned;
    return owned;
}

// Notes `block` as allocated for `record`; false (the block freed) when the note
// cannot be kept, so the build fails rather than leak it.
bool KeepOwnedBlock(const void* record, void* block) {
    try {
        OwnedBlocks()[record].push_back(block);
        return true;
    } catch (const std::bad_alloc&) {
        GlobalFree(block);
        return false;
    }
}

// One build: the caller's handle, its context and the answers gathered so far.
struct AllCapsBuild {
    ApiHandle handle;
    SettingsContext* ctx;
    BYTE* record;
    const BYTE* bitmap;
    int bitmapBytes;
    int valueAnswers[kApiHighestCapsId + 1];  // what each value field answered, 0 when not asked
};

// True when the status's bit is set in the support bitmap; ids beyond it are not.
bool IsStatusSupported(const AllCapsBuild& build, DWORD status) {
    if (status == 0) return true;
    if ((status - 1) / 8 >= static_cast<DWORD>(build.bitmapBytes)) return false;
    return IsApiIdBitSet(build.bitmap, status);
}

// Fetches the status support bitmap into a block of its own, stored at offset 0
// before it is filled so that a failure frees it with the record.
bool StoreStatusBitmap(AllCapsBuild* build) {
    const int size = QVEXDrvGetCaps(build->handle, 0, nullptr);
    if (size < 1) return false;
    auto* bitmap = static_cast<BYTE*>(AllocZeroedBuffer(static_cast<SIZE_T>(size)));
    if (bitmap == nullptr || !KeepOwnedBlock(build->record, bitmap)) return false;
    WriteLe64(build->record, 0, reinterpret_cast<uintptr_t>(bitmap));
    if (QVEXDrvGetCaps(build->handle, 0, bitmap) < 1) return false;
    build->bitmap = bitmap;
    build->bitmapBytes = size;
    return true;
}

// True when the model's driver type offers no emulations, so that their list has
// no answer by design.
bool HasNoEmulations(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->modelRecord != nullptr &&
           ctx->modelRecord->slots[kSlotDriverType].number == kVal_DriverType_1;
}

// Counts, fetches and stores one list; false when the build must fail.
bool StoreList(AllCapsBuild* build, const AllCapsField& field) {
    const int count = QVEXDrvGetCaps(build->handle, field.caps, nullptr);
    if (count < 0) return field.rule == kAllCapsRuleEmulation && HasNoEmulations(build->ctx);
    if (count == 0) return field.rule != kAllCapsRuleNonEmpty;
    void* entries = AllocZeroedBuffer(static_cast<SIZE_T>(count) * field.entryBytes);
    if (entries == nullptr || !KeepOwnedBlock(build->record, entries)) return false;
    const int filled = QVEXDrvGetCaps(build->handle, field.caps, entries);
    if (filled < 1) return false;
    // The array holds `count` entries: a list that grew between the two calls must
    // not make the record promise more than that.
    WriteLe32(build->record, field.offset, static_cast<DWORD>(filled < count ? filled : count));
    WriteLe64(build->record, field.addressOffset, reinterpret_cast<uintptr_t>(entries));
    return true;
}

// Asks every field's capability whose conditions hold; false when the build fails.
bool FillAllCapsRecord(AllCapsBuild* build) {
    const int version = GetCurrentApiVersion();
    for (const AllCapsField& field : kAllCapsFields) {
        if (field.kind == kAllCapsBitmap) {
            if (!StoreStatusBitmap(build)) return false;
            continue;
        }
        if (version < kAllCapsFullLayoutVersion && field.offset > kAllCapsEarlyLayoutEnd) break;
        if (!IsStatusSupported(*build, field.status) || version < field.minApi) continue;
        if (field.needsCaps != 0 && build->valueAnswers[field.needsCaps] == 0) continue;
        switch (field.kind) {
            case kAllCapsValue: {
                const int answer = QVEXDrvGetCaps(build->handle, field.caps, nullptr);
                WriteLe32(build->record, field.offset, static_cast<DWORD>(answer));
                build->valueAnswers[field.caps] = answer;
                break;
            }
            case kAllCapsWords16: {
                WORD words[2] = {0, 0};
                QVEXDrvGetCaps(build->handle, field.caps, words);
                WriteLe16(build->record, field.offset, words[0]);
                WriteLe16(build->record, field.offset + 2u, words[1]);
                break;
            }
            case kAllCapsWords32: {
                LONG words[2] = {0, 0};
                QVEXDrvGetCaps(build->handle, field.caps, words);
                WriteLe32(build->record, field.offset, static_cast<DWORD>(words[0]));
                WriteLe32(build->record, field.offset + 4u, static_cast<DWORD>(words[1]));
                break;
            }
            case kAllCapsList:
                if (!StoreList(build, field)) return false;
                break;
            case kAllCapsBitmap: break;
        }
    }
    return true;
}

}  // namespace

DWORD BuildAllCapsRecord(ApiHandle handle) {
    auto* record = static_cast<BYTE*>(TakeLowBlock());
    if (record == nullptr) return 0;
    AllCapsBuild build = {};
    build.handle = handle;
    build.ctx = FindApiHandleContext(handle);
    build.record = record;
    // Every query of the build would open the printer again.
    ApiPrinterHold printer(build.ctx);
    if (!FillAllCapsRecord(&build)) {
        FreeAllCapsRecord(record);
        SetApiLastError(build.ctx, kApiErrorGeneral);
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(record));
}

int FreeAllCapsRecord(void* record) {
    if (record == nullptr || !IsLiveLowBlock(record)) return 1;
    // The record's own address fields are the caller's to overwrite: only the blocks
    // noted when it was built are freed.
    auto owned = OwnedBlocks().find(record);
    if (owned != OwnedBlocks().end()) {
        for (void* block : owned->second) GlobalFree(block);
        OwnedBlocks().erase(owned);
    }
    GiveBackLowBlock(record);
    return 1;
}

void FreeAllCapsRecordsLeft() {
    while (void* record = AnyLiveLowBlock()) FreeAllCapsRecord(record);
    ReleaseIdleLowChunks();
}
