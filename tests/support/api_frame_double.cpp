// The frame stand-in of the dispatch suite. Each function below takes the place of
// the frame's function of the same name through the linker's wrap option; the
// answers follow what the frame specifies, from state the test sets.

#include "tests/support/api_frame_double.h"

#include "core/model/node_queries.h"
#include "core/settings/api_state.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_table.h"
#include "platform/spooler.h"

namespace {

// Answers the dispatch's calls of the frame from two pieces of process-wide state, this record and
// the handle slots below. A test resets both, attaches a context to get a handle, sets the version
// and enable bits, and then calls the dispatch, whose frame calls land in the Double functions.
// These read the record or count what was done to it, and the test reads the counts back through
// FrameDouble. State carries over from one test to the next unless ResetApiFrameDouble runs
// between them.
ApiFrameDouble g_frame;
constexpr int kHandleSlots = 8;
// A handle is its slot index plus one, which keeps 0 free to mean no handle. The slots only borrow
// their contexts and never free them.
SettingsContext* g_handles[kHandleSlots] = {};

// Highest ids {status low, status high, capability low, capability high} by version.
constexpr int kLimits[22][4] = {
    {0, 0, 0, 0},       {35, 35, 55, 55},    {35, 35, 56, 56},    {35, 35, 56, 56},    {36, 36, 57, 57},
    {36, 36, 57, 57},   {45, 264, 69, 275},  {46, 264, 70, 275},  {47, 264, 71, 275},  {47, 264, 71, 275},
    {54, 269, 83, 282}, {56, 269, 86, 282},  {60, 269, 92, 282},  {67, 269, 100, 282}, {72, 269, 117, 282},
    {78, 269, 123, 282}, {79, 269, 127, 282}, {79, 269, 127, 282}, {79, 269, 127, 282}, {80, 269, 144, 282},
    {81, 269, 145, 282}, {83, 269, 149, 282},
};

// The version is clamped to the table: -1 reads row 0, where every limit is 0, and 30 reads row
// 21.
const int* LimitsRow() {
    int v = g_frame.version;
    if (v < 0) v = 0;
    if (v > 21) v = 21;
    return kLimits[v];
}

bool InRange(DWORD id, DWORD first, DWORD last) { return id >= first && id <= last; }

// The ids the build offers at all.
bool IsOfferedCaps(DWORD id) {
    // Left out between 1 and 282 are 58, 59, 68, 150 to 256 and 273.
    return InRange(id, 1, 57) || InRange(id, 60, 67) || InRange(id, 69, 149) || InRange(id, 257, 272) ||
           InRange(id, 274, 282);
}
bool IsOfferedStatus(DWORD id) {
    // Left out between 1 and 269 are 37, 44, 84 to 256 and 263.
    return InRange(id, 1, 36) || InRange(id, 38, 43) || InRange(id, 45, 83) || InRange(id, 257, 262) ||
           InRange(id, 264, 269);
}

bool BitOf(const BYTE* bitmap, DWORD id) {
    // Ids start at 1 and the highest bit comes first: id 10 is byte 1, mask 0x40. The range test
    // must come first, since id 0 would wrap around and ids above 512 lie past the 64 bytes.
    return id >= 1 && id <= 512 && (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0;
}

}  // namespace

// The wrapped frame functions, named by the linker symbols they take the place of.
SettingsContext* DoubleFindApiHandleContext(ApiHandle) asm("__wrap__Z20FindApiHandleContextj");
// What follows __wrap_ is the mangled name of the frame's function, parameter types included. If a
// signature changes there, the name here and the wrap option must change with it, or calls are no
// longer routed to the double.
int DoubleSetApiLastError(SettingsContext*, int) asm("__wrap__Z15SetApiLastErrorP15SettingsContexti");
int DoubleGetCurrentApiVersion() asm("__wrap__Z20GetCurrentApiVersionv");
int DoubleGetStatusIdLimit(int) asm("__wrap__Z16GetStatusIdLimiti");
int DoubleGetCapsIdLimit(int) asm("__wrap__Z14GetCapsIdLimiti");
bool DoubleIsApiIdEnabled(int, DWORD) asm("__wrap__Z14IsApiIdEnabledij");
bool DoubleOpenApiPrinter(SettingsContext*, HANDLE*, PRINTER_DEFAULTSW*) asm(
    "__wrap__Z14OpenApiPrinterP15SettingsContextPPvP17PRINTER_DEFAULTSW");
void DoubleCloseApiPrinter(HANDLE) asm("__wrap__Z15CloseApiPrinterPv");
ModelOffset DoubleGetEffectiveItemNode(WORD, SettingsContext*) asm("__wrap__Z20GetEffectiveItemNodetP15SettingsContext");
bool DoubleIsTerminalServicesContext(SettingsContext*) asm("__wrap__Z25IsTerminalServicesContextP15SettingsContext");
bool DoubleIsTerminalServicesNonAdmin(SettingsContext*) asm("__wrap__Z26IsTerminalServicesNonAdminP15SettingsContext");
bool DoubleIsUserMacro160(SettingsContext*) asm("__wrap__Z14IsUserMacro160P15SettingsContext");
bool DoubleNeedsMarginRecheck(SettingsContext*, DWORD) asm("__wrap__Z18NeedsMarginRecheckP15SettingsContextj");
void DoubleClearMarginsIfSwitchedOff(SettingsContext*) asm("__wrap__Z25ClearMarginsIfSwitchedOffP15SettingsContext");

SettingsContext* DoubleFindApiHandleContext(ApiHandle handle) {
    // Handle 0, a handle above 8 and an empty slot all answer null.
    return handle >= 1 && handle <= kHandleSlots ? g_handles[handle - 1] : nullptr;
}

int DoubleSetApiLastError(SettingsContext* ctx, int code) {
    // Below version 9 no error is stored and the answer is 0, the same as for a context without
    // interface state.
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->interfaceState == nullptr || g_frame.version < 9)
        return 0;
    ctx->working->interfaceState->lastError = code;
    return 1;
}

int DoubleGetCurrentApiVersion() { return g_frame.version; }
// Every range other than 0 reads the high limit here, while the capability version below answers 3
// for a range that is neither 0 nor 1. At version 8 the low limits are 47 for status and 71 for
// capabilities.
int DoubleGetStatusIdLimit(int range) { return LimitsRow()[range == 0 ? 0 : 1]; }
int DoubleGetCapsIdLimit(int range) {
    if (range != 0 && range != 1) return 3;
    return LimitsRow()[range == 0 ? 2 : 3];
}

bool DoubleIsApiIdEnabled(int kind, DWORD id) {
    // These three capability ids lie far above the 512 the bitmap can hold, so they are answered
    // before it is consulted and a test can't switch them off.
    if (kind == 0 && (id == 0x30000 || id == 0x40000 || id == 0x50000)) return true;
    return BitOf(kind == 0 ? g_frame.capsEnabled : g_frame.statusEnabled, id);
}

bool DoubleOpenApiPrinter(SettingsContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
    *printer = nullptr;
    // The output is already null at this point, so a caller sees no handle after either failure.
    // Only a successful open touches the context, the count and the recorded access.
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->printerName[0] == 0) return false;
    if (!OpenPrinterW(ctx->working->printerName, printer, defaults)) return false;
    ctx->printer = *printer;
    ctx->secondHandle = *printer;
    ++g_frame.opens;
    g_frame.lastOpenAccess = defaults != nullptr ? defaults->DesiredAccess : 0;
    return true;
}

void DoubleCloseApiPrinter(HANDLE printer) {
    // A null handle is not counted, so closes can be compared with opens to see whether each
    // opened printer was closed.
    if (printer == nullptr) return;
    ClosePrinter(printer);
    ++g_frame.closes;
}

ModelOffset DoubleGetEffectiveItemNode(WORD setting, SettingsContext* ctx) { return GetItemNode(setting, ctx); }
bool DoubleIsTerminalServicesContext(SettingsContext*) { return g_frame.terminalServices; }
bool DoubleIsTerminalServicesNonAdmin(SettingsContext*) { return g_frame.terminalServicesNonAdmin; }
bool DoubleIsUserMacro160(SettingsContext*) { return g_frame.userMacro160; }

bool DoubleNeedsMarginRecheck(SettingsContext* ctx, DWORD statusId) {
    // The field is read only for status ids 14 and 15; for other ids the context isn't touched.
    return (statusId == 14 || statusId == 15) && GetFieldValue(ctx, 67) != 0;  // qdmFuncSelectMargin
}
void DoubleClearMarginsIfSwitchedOff(SettingsContext*) { ++g_frame.clearMarginsCalls; }

ApiFrameDouble& FrameDouble() { return g_frame; }

void ResetApiFrameDouble() {
    g_frame = ApiFrameDouble{};
    // Empties the slots without freeing the contexts, which stay with whoever attached them.
    // Handles given out earlier now find null.
    for (SettingsContext*& slot : g_handles) slot = nullptr;
}

// Takes the lowest free slot, so the first handle after a reset is 1. Attaching the same context
// twice uses two slots.
ApiHandle AttachApiHandle(SettingsContext* ctx) {
    for (int i = 0; i < kHandleSlots; ++i) {
        if (g_handles[i] == nullptr) {
            g_handles[i] = ctx;
            return static_cast<ApiHandle>(i + 1);
        }
    }
    return 0;
}

void SetApiIdEnabled(int kind, DWORD id, bool enabled) {
    // Ids outside 1 to 512 are ignored, which keeps the write inside the 64 bytes. The bit layout
    // below must stay the one BitOf reads.
    if (id < 1 || id > 512) return;
    BYTE* bitmap = kind == 0 ? g_frame.capsEnabled : g_frame.statusEnabled;
    BYTE bit = static_cast<BYTE>(0x80u >> ((id - 1) % 8));
    if (enabled) {
        bitmap[(id - 1) / 8] |= bit;
    } else {
        bitmap[(id - 1) / 8] &= static_cast<BYTE>(~bit);
    }
}

// Each row writes its id's bit either way, so a row that is unflagged or not offered clears a bit
// set earlier. Ids without a row keep what they had, so a test's own SetApiIdEnabled changes
// belong after this call.
void EnableOfferedApiIds() {
    for (const StatusTable* table : {&kStatusTableLow, &kStatusTableHigh}) {
        for (int i = 0; i < table->count; ++i) {
            const StatusRow& row = table->rows[i];
            SetApiIdEnabled(1, row.id, row.enabled != 0 && IsOfferedStatus(row.id));
        }
    }
    for (const CapsTable* table : {&kCapsTableLow, &kCapsTableHigh}) {
        for (int i = 0; i < table->count; ++i) {
            const CapsRow& row = table->rows[i];
            SetApiIdEnabled(0, row.id, row.supported != 0 && IsOfferedCaps(row.id));
        }
    }
}
