// The frame of the versioned driver interface: the state every call shares (the
// version in force, the enable bitmaps of capability and status ids, the last
// error) and the printer each call reopens. The handle table is api_handles.h's,
// enabling and the version check api_enable.h's, the exports api_exports.h's.
#pragma once

#include <cstddef>

#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct ApiState;

// What an outside program holds for an open printer: a number from the handle
// table, never an address.
using ApiHandle = DWORD;

// The process-wide state of the interface, shared by every handle and guarded by no
// lock: callers serialise their calls. Bitmaps hold id n at bit 0x80 >> ((n - 1) % 8)
// of byte (n - 1) / 8.
struct ApiGlobalState {
    BYTE capsEnableBitmap[64];
    BYTE statusEnableBitmap[64];
    LONG currentVersion;  // the version in force; 3 at load
    LONG offeredVersion;  // what the driver INI offers; 21 at load
};
static_assert(sizeof(ApiGlobalState) == 136);
static_assert(offsetof(ApiGlobalState, statusEnableBitmap) == 64 && offsetof(ApiGlobalState, currentVersion) == 128 &&
              offsetof(ApiGlobalState, offeredVersion) == 132);

constexpr int kApiBitmapBytes = 64;
constexpr LONG kApiVersionAtLoad = 3;
constexpr LONG kApiOfferAtLoad = 21;
constexpr LONG kApiHighestVersion = 21;
// From this version on the last error is kept and answered.
constexpr LONG kApiLastErrorVersion = 9;

// The highest ids of the two ranges at one API version; a high limit below 257 means
// the high range is empty.
struct ApiVersionLimits {
    LONG lowLimit;
    LONG highLimit;
};
static_assert(sizeof(ApiVersionLimits) == 8);
constexpr int kApiVersionRows = 22;
constexpr DWORD kApiHighRangeFirst = 257;
constexpr DWORD kApiHighestStatusId = 269;
constexpr DWORD kApiHighestCapsId = 282;
constexpr int kApiExtendedCapsRows = 3;

// One entry of the judge snapshot: the rule states of one related setting of a status.
struct StatusJudgeEntry {
    LONG disabled;
    LONG restricted;
};
static_assert(sizeof(StatusJudgeEntry) == 8);
// Entries per status id, and the snapshot's entries: sized for the largest status id
// of any version, since the version in force may rise after Enable.
constexpr int kJudgeEntriesPerStatus = 8;
constexpr int kJudgeSnapshotEntries = static_cast<int>(kApiHighestStatusId) * kJudgeEntriesPerStatus;

// Last-error codes.
enum ApiLastError : LONG {
    kApiErrorNone = 0,
    kApiErrorNoModeFlag = 1,
    kApiErrorNotEnabled = 2,
    kApiErrorNotForModel = 3,
    kApiErrorRecordMissing = 5,
    kApiErrorRecordVersion = 6,
    kApiErrorRuleRefused = 7,
    kApiErrorFontMissing = 8,
    kApiErrorNoStampSlot = 9,
    kApiErrorFileUnusable = 10,
    kApiErrorBadCharacters = 11,
    kApiErrorReadOnlyItem = 12,
    kApiErrorSetOnlyItem = 13,
    kApiErrorNeedsAdministrator = 14,
    kApiErrorConflict = 15,
    kApiErrorGeneral = 100,
    kApiErrorDeviceQuery = 200,
    kApiErrorDeviceQuery2 = 201,
    kApiErrorDeviceQuery3 = 202,
    kApiErrorQualityMacros = 1000,
    kApiErrorSettingsFile = 1001,
    kApiErrorTerminalServices = 1002,
};

// The driver INI section and keys the interface reads.
inline constexpr WCHAR kApiIniSection[] = u"QVEXAPI";
inline constexpr WCHAR kApiIniVersionKey[] = u"QVEXAPIVer";
inline constexpr WCHAR kApiIniFunctionKey[] = u"QVEXAPIFunc1";

// The context's interface state, or null.
ApiState* GetApiState(SettingsContext* ctx);
// Stores the last error of the context's interface state; 1, or 0 when there is no
// context or state or the version in force is below 9.
int SetApiLastError(SettingsContext* ctx, int code);
// The stored last error; -1 without context or state or below version 9.
int GetApiLastError(SettingsContext* ctx);
// The version in force and the version the driver INI offers.
int GetCurrentApiVersion();
int GetOfferedApiVersion();
// Puts `version` in force / stores it as offered (rows beyond 0-21 are never read
// for either).
void SetCurrentApiVersion(int version);
void SetOfferedApiVersion(int version);
// The highest status (capability) id of a range under the version in force.
int GetStatusIdLimit(int range);
int GetCapsIdLimit(int range);
// True when the id of the kind (0 capability, 1 status) is enabled.
bool IsApiIdEnabled(int kind, DWORD id);
// Reopens the context's printer for one call; CloseApiPrinter closes it.
bool OpenApiPrinter(SettingsContext* ctx, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
void CloseApiPrinter(HANDLE printer);

// Keeps one printer handle open for the calls that run on this thread while it is
// alive: OpenApiPrinter of its context without defaults answers that printer, and
// CloseApiPrinter leaves it open; the hold closes it at its end. A hold whose open
// fails holds nothing, and each call opens the printer itself; an inner hold holds
// nothing either.
class ApiPrinterHold {
public:
    explicit ApiPrinterHold(SettingsContext* ctx);
    ~ApiPrinterHold();
    ApiPrinterHold(const ApiPrinterHold&) = delete;
    ApiPrinterHold& operator=(const ApiPrinterHold&) = delete;

private:
    bool holding_ = false;
};

// Id bitmaps: sets / tests the bit of id (1-512) in `bitmap` (64 bytes).
void SetApiIdBit(BYTE* bitmap, DWORD id);
bool IsApiIdBitSet(const BYTE* bitmap, DWORD id);
// The bitmap of the ids this build offers at all, of kind 0 (capabilities) or 1
// (statuses), rebuilt into the library's own copy and answered.
const BYTE* BuildSupportedIdMask(int kind);
// Rebuilds both enable bitmaps from the rows under the version in force.
void BuildEnableBitmaps();
// The library's process-wide state, for the library entry and for tests.
const ApiGlobalState& GetApiGlobalState();
// Puts the process-wide state back as at load.
void ResetApiGlobalState();
