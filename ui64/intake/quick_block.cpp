// The quick blocks: an application's request block applied to an incoming record
// through the rule transacts of the items it touches, and the capability block
// rebuilt from what the model offers in the current settings.

#include "ui64/intake/quick_block.h"

#include <cstring>
#include <iterator>

#include "core/model/node_queries.h"
#include "core/options/capability_getters.h"
#include "core/options/option_listing.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/merge_flags.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "ui64/intake/device_answers.h"
#include "ui64/intake/device_query.h"

// Turns the request bytes of a record into setting writes and, the other way, turns the values the
// printer offers into capability bits. The field functions work on the context, so
// ApplyQuickRequests lends it the incoming record, lets the Request helpers write items through
// SetQuickItem, and gathers the returned bits in a mask. RunQuickItemTransacts then runs the rules
// for that mask, after which the record is copied out and the context's own settings come back.
// WriteQuickCaps builds its block aside and stores it last. An item's position in this table is
// its mask bit and its place in the transact order.
const WORD kQuickItems[kQuickItemCount + 1] = {
    kId_qdmPageWeaver,      kId_qdmDstResolutionW, kId_qdmOutPaperSize,  kId_qdmOutputTrayID,
    kId_qdmFuncSelectScale, kId_qdmFuncSelectNup,  kId_qdmFuncSelectDuplex, kId_qdmFuncSelectSort,
    kId_qdmFuncSelectPunch, kId_qdmFuncSelectStaple, kId_qdmScaleType,   kId_qdmScaleH,
    kId_qdmNUPPOSTKind,     kId_qdmNUPType,        kId_qdmDuplexType,    kId_qdmSortType,
    kId_qdmPunchType,       kId_qdmStapleType,     kId_qdmExtPrintArea,  0xFFFF,
};

// The argument order follows FinisherTrayRow: setting, shift tray, main tray. The end row's trays
// are 0, which FindInstalledFinisherRow hands out when no finisher is found.
#define FINISHER_ROW(setting, shift, main) {setting, shift, main},
const FinisherTrayRow kFinisherTrays[kFinisherTrayRowCount + 1] = {
#include "ui64/intake/finisher_trays.inc"
    {0xFFFF, 0, 0},
};
#undef FINISHER_ROW
static_assert(std::size(kFinisherTrays) == kFinisherTrayRowCount + 1);

namespace {

// What a request byte value not in its table writes; the rule check refuses it.
constexpr DWORD kUnlisted = 0xFFFFFFFF;

// Request values 2, 3, 4, ... of a byte that switches a function on with a type.
constexpr DWORD kDuplexTypes[] = {1, 2, 3};
constexpr DWORD kSortTypes[] = {1, 4, 6};
constexpr DWORD kPunchTypes[] = {1, 2, 3};
// Eleven entries serve requests 2 to 12, and several share a type: 4, 6 and 11 all give
// kVal_LEFTTOP.
constexpr DWORD kStapleTypes[] = {kVal_LEFTTOPSLANT, kVal_RIGHTTOPSLANT, kVal_LEFTTOP, kVal_RIGHTTOP,
                                   kVal_LEFTTOP,      kVal_RIGHTTOP,      kVal_TOP2,    kVal_LEFT2,
                                   kVal_RIGHT2,       kVal_LEFTTOP,       kVal_RIGHTTOP};
// Request values 1, 2, 3, ... of the resolution, zoom steps and output paper.
constexpr DWORD kResolutions[] = {400, 600, 1200};
// Indexed from request 16386, not from 1: 16386 gives 70 and 16391 gives 115.
constexpr DWORD kZoomSteps[] = {70, 75, 80, 88, 100, 115};
// Requests 16 and 17 have no paper; their placeholders keep 269 at request 18.
constexpr DWORD kOutPapers[] = {8, 9, 11, 70, 12, 13, 88, 1, 5, 43, 6, 3, 267, 268, 66, kUnlisted, kUnlisted, 269};

// A capability bit: the value that sets it, its byte and its bit.
struct CapsBit {
    DWORD value;
    // Index into the 32-byte capability block.
    BYTE at;
    // Mask ORed into that byte, not a bit number.
    BYTE bit;
};
constexpr CapsBit kSortBits[] = {{1, 2, 0x01}, {4, 2, 0x02}, {6, 2, 0x04}};
constexpr CapsBit kPunchBits[] = {{1, 4, 0x01}, {2, 4, 0x02}, {3, 4, 0x04}};
constexpr CapsBit kStapleBits[] = {
    {kVal_LEFTTOPSLANT, 5, 0x01}, {kVal_RIGHTTOPSLANT, 5, 0x02}, {kVal_STAPLE18, 5, 0x04}, {kVal_STAPLE17, 5, 0x08},
    {kVal_STAPLE2, 5, 0x10},      {kVal_STAPLE1, 5, 0x20},       {kVal_TOP2, 5, 0x40},     {kVal_LEFT2, 5, 0x80},
    {kVal_RIGHT2, 6, 0x01},       {kVal_LEFTTOP, 6, 0x02},       {kVal_RIGHTTOP, 6, 0x04}};
constexpr CapsBit kTrayBits[] = {{0, 7, 0x01},  {2, 7, 0x02},  {13, 7, 0x04}, {4, 7, 0x08},  {15, 7, 0x10},
                                 {16, 7, 0x20}, {17, 7, 0x40}, {18, 7, 0x80}, {19, 8, 0x01}, {20, 8, 0x02},
                                 {21, 8, 0x04}, {22, 8, 0x08}, {23, 8, 0x10}, {14, 8, 0x80}};
constexpr CapsBit kResolutionBits[] = {{400, 10, 0x01}, {600, 10, 0x02}, {1200, 10, 0x04}};
// Bits run in request order from byte 13: request r of kOutPapers has bit (r - 1) % 8 of byte 13 +
// (r - 1) / 8. Request 18, paper 269, is bit 1 of byte 15. Keep both tables in step.
constexpr CapsBit kPaperBits[] = {{8, 13, 0x01},  {9, 13, 0x02},  {11, 13, 0x04},  {70, 13, 0x08},  {12, 13, 0x10},
                                  {13, 13, 0x20}, {88, 13, 0x40}, {1, 13, 0x80},   {5, 14, 0x01},   {43, 14, 0x02},
                                  {6, 14, 0x04},  {3, 14, 0x08},  {267, 14, 0x10}, {268, 14, 0x20}, {66, 14, 0x40},
                                  {269, 15, 0x02}};

// Entry `value - first` of `table`, or kUnlisted outside it.
template <size_t N>
DWORD Lookup(const DWORD (&table)[N], DWORD value, DWORD first) {
    // The lower bound is tested first because the unsigned subtraction would wrap. With
    // kDuplexTypes and first 2, value 4 gives 3, while value 5 is index 3, past the end, and gives
    // kUnlisted.
    return value >= first && value - first < N ? table[value - first] : kUnlisted;
}

// Sets the bit of `value` when the table has one; whether it had.
template <size_t N>
bool SetCapsBit(BYTE* caps, const CapsBit (&bits)[N], DWORD value) {
    for (const CapsBit& b : bits) {
        if (b.value != value) continue;
        caps[b.at] |= b.bit;
        return true;
    }
    return false;
}

// A function with a type: 1 off, 2 and up on with the table's type, anything else
// -1 into the type.
template <size_t N>
DWORD RequestSwitchedType(SettingsContext* ctx, BYTE request, WORD selectId, WORD typeId, const DWORD (&types)[N]) {
    // A zero byte writes nothing and adds no mask bit, so the record keeps its own value.
    if (request == 0) return 0;
    // Switching off touches only the selector; the type stays as the record had it.
    if (request == 1) return SetQuickItem(ctx, selectId, 0);
    const DWORD type = Lookup(types, request, 2);
    // The selector is left alone here, and the type's bit still goes into the mask so that its
    // transact sees the unlisted value.
    if (type == kUnlisted) return SetQuickItem(ctx, typeId, kUnlisted);
    return SetQuickItem(ctx, selectId, 1) | SetQuickItem(ctx, typeId, type);
}

DWORD RequestOutputTray(SettingsContext* ctx, BYTE request) {
    DWORD tray;
    if (request == 0) return 0;
    if (request >= 5 && request <= 13) {
        // Requests 5 to 13 become trays 15 to 23.
        tray = request + 10u;
    } else if (request == 14 || request == 15) {
        // With no finisher installed this is the end row, so requests 14 and 15 both write tray 0.
        const FinisherTrayRow* row = FindInstalledFinisherRow(ctx);
        tray = request == 14 ? row->mainTray : row->shiftTray;
        // The table's marker is the 16-bit 0xFFFF, which widens to 0x0000FFFF; it has to be turned
        // into the 32-bit kUnlisted.
        if (tray == kNoShiftTray) tray = kUnlisted;
    } else {
        constexpr DWORD kOthers[] = {0, 2, 13, 4};
        // Requests 1 to 4 give trays 0, 2, 13 and 4; 18 and above fall outside the table and give
        // kUnlisted.
        tray = request == 16 ? 14 : request == 17 ? 1 : Lookup(kOthers, request, 1);
    }
    return SetQuickItem(ctx, kId_qdmOutputTrayID, tray);
}

DWORD RequestZoom(SettingsContext* ctx, WORD request) {
    if (request == 0) return 0;
    DWORD percent = request;
    // Codes 16385 to 16391 name fixed steps; another number is the percentage itself, so 141
    // writes 141.
    if (request == 16385) percent = 67;
    else if (request >= 16386 && request <= 16391) percent = kZoomSteps[request - 16386];
    // C++ leaves the evaluation order of these operands open, so no write may rely on another
    // having come first.
    return SetQuickItem(ctx, kId_qdmFuncSelectScale, 1) | SetQuickItem(ctx, kId_qdmScaleType, kVal_PAPERSCALE) |
           SetQuickItem(ctx, kId_qdmScaleH, percent);
}

DWORD RequestNup(SettingsContext* ctx, BYTE request, SHORT orientation) {
    if (request == 0) return 0;
    if (request == 1) return SetQuickItem(ctx, kId_qdmFuncSelectNup, 0);
    struct Layout {
        DWORD kind, type;
    };
    constexpr Layout kLayouts[] = {{1, 0}, {1, 2}, {2, 33}, {2, 34}, {2, 37}, {2, 38}};
    // This test must precede the indexing below, which covers requests 2 to 7 only.
    if (request > 7) return SetQuickItem(ctx, kId_qdmNUPType, kUnlisted);
    Layout layout = kLayouts[request - 2];
    // Request 2 takes its type from the page orientation, 1 for portrait and 3 otherwise; the 0 in
    // the table is only a placeholder.
    if (request == 2) layout.type = orientation == kVal_PORTRAIT ? 1 : 3;
    return SetQuickItem(ctx, kId_qdmFuncSelectNup, 1) | SetQuickItem(ctx, kId_qdmNUPPOSTKind, layout.kind) |
           SetQuickItem(ctx, kId_qdmNUPType, layout.type);
}

// The requests of bytes 2-13 on the context, which holds the incoming record.
void ApplyRequestBytes(SettingsContext* ctx, const QuickRequestBlock& q) {
    auto* record = reinterpret_cast<DEVMODEW*>(ctx->settings);
    // Starts the mask with bit 0x1, so this item's transact runs for every applied block, even one
    // with no other request.
    DWORD mask = SetQuickItem(ctx, kId_qdmPageWeaver, 0);
    mask |= RequestSwitchedType(ctx, q.duplex, kId_qdmFuncSelectDuplex, kId_qdmDuplexType, kDuplexTypes);
    if (q.sort != 0) {
        mask |= RequestSwitchedType(ctx, q.sort, kId_qdmFuncSelectSort, kId_qdmSortType, kSortTypes);
        // Read back from the selector rather than from the request, because an unlisted sort value
        // leaves the selector as it was.
        record->dmCollate = GetFieldValue(ctx, kId_qdmFuncSelectSort) != 0 ? 1 : 0;
    }
    mask |= RequestSwitchedType(ctx, q.punch, kId_qdmFuncSelectPunch, kId_qdmPunchType, kPunchTypes);
    mask |= RequestSwitchedType(ctx, q.staple, kId_qdmFuncSelectStaple, kId_qdmStapleType, kStapleTypes);
    mask |= RequestOutputTray(ctx, q.outputTray);
    if (q.resolution != 0)
        mask |= SetQuickItem(ctx, kId_qdmDstResolutionW, Lookup(kResolutions, q.resolution, 1));
    if (q.extPrintArea != 0) {
        // The request asks for the extended area off or on: the descriptions' standard
        // (1) or maximum (2) print area.
        constexpr DWORD kAreas[] = {1, 2};
        mask |= SetQuickItem(ctx, kId_qdmExtPrintArea, Lookup(kAreas, q.extPrintArea, 1));
    }
    mask |= RequestZoom(ctx, ReadLe16(q.zoom, 0));
    mask |= RequestNup(ctx, q.nup, record->dmOrientation);
    if (q.outPaperSize != 0) mask |= SetQuickItem(ctx, kId_qdmOutPaperSize, Lookup(kOutPapers, q.outPaperSize, 1));
    // Transacts wait until all requests are written, so each rule sees the complete request. The
    // two calls below come afterwards to work from the settings the rules leave.
    RunQuickItemTransacts(ctx, mask);
    SyncResolutionFromDestination(ctx);
    WriteDevmodeDuplex(record, ctx);
}

// The values setting `id` offers now into a new block (GlobalFree); *count 0 and
// null when there are none. False when memory ran out.
bool OfferedValues(SettingsContext* ctx, WORD id, int** values, int* count) {
    *values = nullptr;
    *count = 0;
    // The first call only counts; the second fills a buffer of that size.
    const int asked = ListOptionValues(ctx, id, 0, nullptr, count);
    if (asked < 0) return false;
    if (*count <= 0) return true;
    *values = static_cast<int*>(AllocZeroedBuffer(static_cast<SIZE_T>(*count) * sizeof(int)));
    if (*values == nullptr) return false;
    int listed = 0;
    // A failed second call leaves an empty list with the buffer still allocated, so callers must
    // free by pointer, not by count. The smaller count below keeps readers inside the buffer.
    if (ListOptionValues(ctx, id, *count, *values, &listed) != 0) listed = 0;
    *count = listed < *count ? listed : *count;
    return true;
}

template <size_t N>
bool SetOfferedBits(SettingsContext* ctx, WORD id, BYTE* caps, const CapsBit (&bits)[N]) {
    int* values = nullptr;
    int count = 0;
    if (!OfferedValues(ctx, id, &values, &count)) return false;
    // Offered values without a table row set no bit.
    for (int i = 0; i < count; ++i) SetCapsBit(caps, bits, static_cast<DWORD>(values[i]));
    if (values != nullptr) GlobalFree(values);
    return true;
}

bool SetTrayBits(SettingsContext* ctx, BYTE* caps) {
    // Set before the listing, so this bit stands even when no tray can be listed.
    caps[7] |= 0x02;
    const int count = ListOutputTrayIds(ctx, nullptr);
    if (count <= 0) return true;
    auto* trays = static_cast<DWORD*>(AllocZeroedBuffer(static_cast<SIZE_T>(count) * sizeof(DWORD)));
    if (trays == nullptr) return false;
    const int listed = ListOutputTrayIds(ctx, trays);
    for (int i = 0; i < listed && i < count; ++i) {
        // Fixed trays are matched first: tray 15 sets 0x10 in byte 7. Only a tray without a row is
        // looked up among the finishers, main before shift.
        if (SetCapsBit(caps, kTrayBits, trays[i])) continue;
        if (IsFinisherTrayId(trays[i], kFinisherMainTray)) caps[8] |= 0x20;
        else if (IsFinisherTrayId(trays[i], kFinisherShiftTray)) caps[8] |= 0x40;
    }
    GlobalFree(trays);
    return true;
}

bool SetResolutionBits(SettingsContext* ctx, BYTE* caps) {
    const int count = ListResolutionPairs(ctx, nullptr);
    if (count <= 0) return true;
    auto* pairs = static_cast<DWORD*>(AllocZeroedBuffer(static_cast<SIZE_T>(count) * 2 * sizeof(DWORD)));
    if (pairs == nullptr) return false;
    ListResolutionPairs(ctx, pairs);
    // Each pair takes two DWORDs. Only equal halves count: 600 by 600 sets 0x02, 600 by 1200 sets
    // nothing.
    for (int i = 0; i < count; ++i)
        if (pairs[2 * i] == pairs[2 * i + 1]) SetCapsBit(caps, kResolutionBits, pairs[2 * i]);
    GlobalFree(pairs);
    return true;
}

// The whole settings record of the context over `record`.
void CopyRecordOut(const SettingsContext* ctx, BYTE* record) {
    std::memcpy(record, ctx->settings, GetDevmodeTotalSize());
}

}  // namespace

DWORD SetQuickItem(SettingsContext* ctx, WORD id, DWORD value) {
    for (int i = 0; i < kQuickItemCount; ++i) {
        if (kQuickItems[i] != id) continue;
        SetFieldValue(ctx, id, value);
        // The bit is the table position: kId_qdmOutputTrayID at index 3 answers 0x8.
        return DWORD{1} << i;
    }
    return 0;
}

void RunQuickItemTransacts(SettingsContext* ctx, DWORD mask) {
    for (int i = 0; i < kQuickItemCount; ++i) {
        if (!(mask & (DWORD{1} << i))) continue;
        // An item without a node in the model has no rule to run and is skipped.
        const ModelOffset item = GetItemNode(kQuickItems[i], ctx);
        if (item != 0) RunItemTransact(item, ctx);
    }
}

int ListOutputTrayIds(SettingsContext* ctx, DWORD* trays) {
    return ListEnabledFieldValues(ctx, trays, kId_qdmOutputTrayID);
}

const FinisherTrayRow* FindInstalledFinisherRow(SettingsContext* ctx) {
    const FinisherTrayRow* row = kFinisherTrays;
    // Table order decides when several settings are non-zero.
    for (; row->settingId != 0xFFFF; ++row)
        if (GetFieldValue(ctx, row->settingId) != 0) break;
    return row;
}

bool IsFinisherTrayId(DWORD tray, FinisherTrayKind which) {
    for (const FinisherTrayRow* row = kFinisherTrays; row->settingId != 0xFFFF; ++row) {
        const WORD id = which == kFinisherMainTray ? row->mainTray : row->shiftTray;
        // The marker is skipped so that a tray value of 0xFFFF never matches a finisher without a
        // shift tray.
        if (id != kNoShiftTray && id == tray) return true;
    }
    return false;
}

int ApplyQuickRequests(SettingsContext* ctx, BYTE* record) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->working == nullptr || record == nullptr) return 1;
    QuickRequestBlock q;
    // Works from a copy, since the record, request block included, is overwritten below while the
    // mode is still needed.
    std::memcpy(&q, record + kQuickRequestOffset, sizeof q);
    if (q.valid != 1) return 1;
    ctx->working->mergeFlags |= kMergeRepair;

    if (q.mode == kQuickModeDefaults || q.mode == kQuickModeDefaultsAndDevice) {
        BuildDefaultSettings(ctx);
        // Stored settings go over the fresh defaults, and mode 4 then continues into the device
        // refresh.
        if (q.mode == kQuickModeDefaultsAndDevice) LoadStoredSettings(ctx->printer, 2, ctx);
        CopyRecordOut(ctx, record);
        if (q.mode == kQuickModeDefaults) return 1;
    }
    if (q.mode == kQuickModeDevice || q.mode == kQuickModeDefaultsAndDevice) {
        if (!UpdateDeviceConfigSilently(ctx)) return 0;
        CopyRecordOut(ctx, record);
        return 1;
    }

    const UINT total = GetDevmodeTotalSize();
    auto* saved = static_cast<BYTE*>(AllocZeroedBuffer(total));
    if (saved == nullptr) return 0;
    // Past this point the context holds the caller's record, so every way out must first restore
    // the saved settings.
    std::memcpy(saved, ctx->settings, total);
    std::memcpy(ctx->settings, record, total);
    WriteAreaOffsets(ctx->settings);
    ApplyRequestBytes(ctx, q);
    // Must come before the restore, which overwrites the result in the context.
    CopyRecordOut(ctx, record);
    std::memcpy(ctx->settings, saved, total);
    WriteAreaOffsets(ctx->settings);
    GlobalFree(saved);
    return 1;
}

int WriteQuickCaps(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    // Built locally so that a failure part way leaves the record's two blocks untouched.
    BYTE caps[kQuickBlockSize] = {};
    if (IsDuplexUnitInstalled(ctx) != 0) caps[1] = 7;
    caps[3] = 3;
    if (!SetOfferedBits(ctx, kId_qdmSortType, caps, kSortBits) ||
        !SetOfferedBits(ctx, kId_qdmPunchType, caps, kPunchBits) ||
        !SetOfferedBits(ctx, kId_qdmStapleType, caps, kStapleBits) || !SetTrayBits(ctx, caps) ||
        !SetResolutionBits(ctx, caps))
        return 0;
    caps[11] = 1;
    caps[12] = 63;
    if (!SetOfferedBits(ctx, kId_qdmOutPaperSize, caps, kPaperBits)) return 0;
    caps[16] = 0;
    caps[17] = 1;
    std::memcpy(ctx->settings + kQuickCapsOffset, caps, kQuickBlockSize);
    // Zeroing also clears the valid byte, so ApplyQuickRequests ignores the block until it is
    // filled again.
    std::memset(ctx->settings + kQuickRequestOffset, 0, kQuickBlockSize);
    return 1;
}
