// The process-wide state of the driver interface: the version in force and the
// offered one, the per-version id limits, the ids this build offers and the enable
// bitmaps built from the rows, the last error of a handle, and the printer that each
// call reopens by name.

#include "exclude/drv/frame/api_frame.h"

#include <cstring>
#include <iterator>

#include "core/settings/api_state.h"
#include "core/settings/build_switches.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_table.h"

namespace {

// Both bitmaps start zeroed, so until BuildEnableBitmaps runs only the three extended capability
// ids count as enabled.
ApiGlobalState gState = {{}, {}, kApiVersionAtLoad, kApiOfferAtLoad};

struct VersionLimitRow {
    LONG version;
    ApiVersionLimits status;
    ApiVersionLimits caps;
};
constexpr VersionLimitRow kVersionLimits[] = {
#define API_LIMITS(version, statusLow, statusHigh, capsLow, capsHigh) {version, {statusLow, statusHigh}, {capsLow, capsHigh}},
#include "exclude/drv/frame/api_version_limits.inc"
#undef API_LIMITS
};
static_assert(std::size(kVersionLimits) == kApiVersionRows);

// CurrentLimits uses the version itself as the row index, so row n has to describe version n; a
// row missing or out of order in the included list stops the build here.
constexpr bool RowsInVersionOrder() {
    for (int i = 0; i < kApiVersionRows; ++i)
        if (kVersionLimits[i].version != i) return false;
    return true;
}
static_assert(RowsInVersionOrder());

// The limits row of the version in force; every lookup stays inside rows 0-21.
const VersionLimitRow& CurrentLimits() {
    // Only this local copy is clamped: a stored version of 30 reads row 21 and -1 reads row 0,
    // while GetCurrentApiVersion still answers the stored number.
    LONG version = gState.currentVersion;
    if (version < 0) version = 0;
    if (version > kApiHighestVersion) version = kApiHighestVersion;
    return kVersionLimits[version];
}

// Id ranges [first, last] this build offers; capabilities 80-82 and statuses 52-54
// belong to optional features and are added only when those are compiled in.
struct IdRange {
    DWORD first;
    DWORD last;
};
constexpr IdRange kSupportedCaps[] = {{1, 57}, {60, 67}, {69, 79}, {83, 149}, {257, 272}, {274, 282}};
constexpr IdRange kSupportedStatuses[] = {{1, 36}, {38, 43}, {45, 51}, {55, 83}, {257, 262}, {264, 269}};

// Index 0 holds capabilities and 1 statuses. A pointer answered by BuildSupportedIdMask points in
// here, so the next call for the same kind rewrites what it shows.
BYTE gSupportedMask[2][kApiBitmapBytes];

// A row's second 32-bit word: supported (capability rows) or enabled (status rows).
// Both row kinds begin with the id and this word.
DWORD RowSecondWord(const void* row) {
    DWORD word = 0;
    std::memcpy(&word, static_cast<const BYTE*>(row) + sizeof(DWORD), sizeof(word));
    return word;
}

}  // namespace

const ApiGlobalState& GetApiGlobalState() { return gState; }

void ResetApiGlobalState() {
    gState = ApiGlobalState{{}, {}, kApiVersionAtLoad, kApiOfferAtLoad};
}

int GetCurrentApiVersion() { return gState.currentVersion; }
int GetOfferedApiVersion() { return gState.offeredVersion; }
// The id limits follow the new version at once, but the enable bitmaps keep their old bits until
// BuildEnableBitmaps runs again.
void SetCurrentApiVersion(int version) { gState.currentVersion = version; }
void SetOfferedApiVersion(int version) { gState.offeredVersion = version; }

int GetStatusIdLimit(int range) {
    return range == 0 ? CurrentLimits().status.lowLimit : CurrentLimits().status.highLimit;
}

int GetCapsIdLimit(int range) {
    if (range == 0) return CurrentLimits().caps.lowLimit;
    if (range == 1) return CurrentLimits().caps.highLimit;
    // For the extended range this is a number of rows, not a highest id as for ranges 0 and 1.
    return kApiExtendedCapsRows;
}

void SetApiIdBit(BYTE* bitmap, DWORD id) {
    if (bitmap == nullptr || id < 1 || id > kApiBitmapBytes * 8) return;
    // Id 10 gives byte 9 / 8 = 1 and mask 0x80 >> 1 = 0x40; id 257, the first of the high range,
    // gives byte 32 and mask 0x80.
    bitmap[(id - 1) / 8] |= static_cast<BYTE>(0x80 >> ((id - 1) % 8));
}

bool IsApiIdBitSet(const BYTE* bitmap, DWORD id) {
    if (bitmap == nullptr || id < 1 || id > kApiBitmapBytes * 8) return false;
    return (bitmap[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0;
}

bool IsApiIdEnabled(int kind, DWORD id) {
    if (kind == 0) {
        // The extended ids lie far beyond the bitmap's 512 bits, so they are answered here,
        // whatever the version in force.
        if (id == 0x30000 || id == 0x40000 || id == 0x50000) return true;
        return IsApiIdBitSet(gState.capsEnableBitmap, id);
    }
    if (kind == 1) return IsApiIdBitSet(gState.statusEnableBitmap, id);
    return false;
}

const BYTE* BuildSupportedIdMask(int kind) {
    // Any kind other than 0 builds the status mask, whereas IsApiIdEnabled answers false for a
    // kind it does not know.
    const int which = kind == 0 ? 0 : 1;
    BYTE* mask = gSupportedMask[which];
    std::memset(mask, 0, kApiBitmapBytes);
    const IdRange* ranges = which == 0 ? kSupportedCaps : kSupportedStatuses;
    const size_t count = which == 0 ? std::size(kSupportedCaps) : std::size(kSupportedStatuses);
    for (size_t r = 0; r < count; ++r)
        for (DWORD id = ranges[r].first; id <= ranges[r].last; ++id) SetApiIdBit(mask, id);
    if (IsFeatureCompiledIn(nullptr, kFeaturePrintNotification)) {
        SetApiIdBit(mask, which == 0 ? 80 : 52);
        SetApiIdBit(mask, which == 0 ? 81 : 53);
    }
    if (IsFeatureCompiledIn(nullptr, kFeatureAuthentication)) SetApiIdBit(mask, which == 0 ? 82 : 54);
    return mask;
}

void BuildEnableBitmaps() {
    // Bits are only ever added below, so without clearing first, ids enabled under a higher
    // version would stay enabled after a change to a lower one.
    std::memset(gState.capsEnableBitmap, 0, kApiBitmapBytes);
    std::memset(gState.statusEnableBitmap, 0, kApiBitmapBytes);
    const BYTE* caps = BuildSupportedIdMask(0);
    for (DWORD id = 1; id <= kApiHighestCapsId; ++id) {
        // The loop runs to the highest id of any version; FindCapsRow applies the limits in force
        // and gives null for ids past them. An id is enabled only if it has a row, the row's
        // second word is nonzero and the build offers it.
        const CapsRow* row = FindCapsRow(id);
        if (row != nullptr && RowSecondWord(row) != 0 && IsApiIdBitSet(caps, id))
            SetApiIdBit(gState.capsEnableBitmap, id);
    }
    const BYTE* statuses = BuildSupportedIdMask(1);
    for (DWORD id = 1; id <= kApiHighestStatusId; ++id) {
        const StatusRow* row = FindStatusRow(id);
        if (row != nullptr && RowSecondWord(row) != 0 && IsApiIdBitSet(statuses, id))
            SetApiIdBit(gState.statusEnableBitmap, id);
    }
}

ApiState* GetApiState(SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? ctx->working->interfaceState : nullptr;
}

int SetApiLastError(SettingsContext* ctx, int code) {
    ApiState* state = GetApiState(ctx);
    // Below version 9 the stored code is left as it was, so it can be read again if the version in
    // force rises later.
    if (state == nullptr || gState.currentVersion < kApiLastErrorVersion) return 0;
    state->lastError = code;
    return 1;
}

int GetApiLastError(SettingsContext* ctx) {
    ApiState* state = GetApiState(ctx);
    if (state == nullptr || gState.currentVersion < kApiLastErrorVersion) return -1;
    return state->lastError;
}

namespace {

// The printer an ApiPrinterHold of this thread keeps open, with its context.
struct HeldApiPrinter {
    SettingsContext* ctx;
    HANDLE printer;
};
// Being per thread, a hold never lends its printer to calls running on another thread.
thread_local HeldApiPrinter gHeldPrinter{};

}  // namespace

bool OpenApiPrinter(SettingsContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
    if (printer == nullptr) return false;
    *printer = nullptr;
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->printerName[0] == 0) return false;
    HANDLE opened = nullptr;
    // The held printer was opened without defaults, so a call that passes its own, such as a
    // particular access right, needs a separate open.
    if (gHeldPrinter.printer != nullptr && gHeldPrinter.ctx == ctx && defaults == nullptr) {
        opened = gHeldPrinter.printer;
    } else if (!OpenPrinterW(ctx->working->printerName, &opened, defaults) || opened == nullptr) {
        return false;
    }
    ctx->printer = opened;
    ctx->secondHandle = opened;
    *printer = opened;
    return true;
}

void CloseApiPrinter(HANDLE printer) {
    // Callers can pair each successful open with a close without knowing whether a hold is active,
    // because the held handle is passed over here.
    if (printer != nullptr && printer != gHeldPrinter.printer) ClosePrinter(printer);
}

ApiPrinterHold::ApiPrinterHold(SettingsContext* ctx) {
    // This applies even when the outer hold belongs to another context; calls for this one then
    // open their own printer.
    if (gHeldPrinter.printer != nullptr) return;
    HANDLE printer = nullptr;
    if (!OpenApiPrinter(ctx, &printer, nullptr)) return;
    gHeldPrinter = {ctx, printer};
    holding_ = true;
}

ApiPrinterHold::~ApiPrinterHold() {
    if (!holding_) return;
    HANDLE printer = gHeldPrinter.printer;
    // The slot is emptied before the close, so OpenApiPrinter can no longer hand out this handle
    // on the thread.
    gHeldPrinter = HeldApiPrinter{};
    ClosePrinter(printer);
}
