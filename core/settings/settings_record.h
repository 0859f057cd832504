// The settings record and the SettingsBuffer around it: the public DEVMODEW, the
// private part with its header (signature, format words, the area start words),
// the extension and work areas behind it, and the accessors of the private part's
// fixed fields that the record checks and the merge use before any catalogue
// lookup is possible. Buffers are addressed through the area start words they
// carry, so every copy of outside bytes over a context's buffer must be followed by
// WriteAreaOffsets.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Sizes of the settings record in the two layouts; the older one applies only on
// the Windows 9x platform.
struct RecordLayout {
    UINT publicSize;
    UINT privateSize;
};
constexpr RecordLayout kCurrentRecordLayout = {220, 1016};
constexpr RecordLayout kWin9xRecordLayout = {148, 1024};
constexpr UINT kExtensionAreaSize = 5264;
constexpr UINT kWorkAreaSize = 4144;
constexpr UINT kCurrentRecordSize = kCurrentRecordLayout.publicSize + kCurrentRecordLayout.privateSize;
constexpr UINT kCurrentSettingsBufferSize = kCurrentRecordSize + kExtensionAreaSize + kWorkAreaSize;
static_assert(kCurrentRecordSize == 1236 && kCurrentSettingsBufferSize == 10644);

// Offsets from the start of the record (= start of the SettingsBuffer).
enum : UINT {
    kOffsetSignature = 220,       // "QVEX"
    kOffsetPageWeaver = 224,
    kOffsetFormatWord = 349,      // the letters "priv"
    kOffsetPrivateSize = 353,
    kOffsetFormatVersion = 357,
    kOffsetArea1Start = 361,
    kOffsetArea2Start = 363,
    kOffsetArea3Start = 365,
    kOffsetHeaderReserved = 367,
    kOffsetMachineID = 368,
    kOffsetHFFuncSelect = 462,
    kOffsetHFDatePosi = 463,
    kOffsetHFDateForm = 464,
    kOffsetHFPageForm = 466,
    kOffsetHFStrPosi = 467,
    kOffsetHFStrForm = 468,
    kOffsetHFString = 469,
    kHFStringSize = 33,
    kOffsetHFFontName = 502,
    kOffsetQualityFunc = 576,
    kOffsetDriverType = 811,
    kOffsetFrontFunc = 852,
    kOffsetHidden2Func = 896,
    kOffsetCopyProtectFontName = 975,
    kOffsetSupportFunc2Select = 1020,
    kOffsetTrackID = 1040,
    kOffsetLockPrnMethod = 1178,
    kOffsetIniFileName = 228,
    kOffsetCdcVersion = 244,
    kOffsetQpjlVersion = 260,
    // EnvironmentBytes: one byte each, settings 728-745 in this order.
    kOffsetPLInstalled = 1218,
    kOffsetCallSrc,
    kOffsetOSKind,
    kOffsetBatchInst,
    kOffsetPrintLog,
    kOffsetBiDirect,
    kOffsetNoPermission,
    kOffsetPresentUIMode,
    kOffsetBidiSupport,
    kOffsetServerClientMode,
    kOffsetUserCodeFIX,
    kOffsetUserCodeGet,
    kOffsetPWInstalled,
    kOffsetPropertyType,
    kOffsetUserCodeDLL,
    kOffsetTSE,
    kOffsetAdmin,
    kOffsetBidiFunc,
};
static_assert(kOffsetBidiFunc == 1235);

// Sizes; each answers for the layout the platform test selects.
UINT GetDevmodePublicSize();
UINT GetDevmodePrivateSize();
UINT GetDevmodeTotalSize();
UINT GetExtensionAreaSize();
UINT GetWorkAreaSize();
UINT GetSettingsBufferSize();

// The context's SettingsBuffer, or null when it has none.
BYTE* GetSettingsBuffer(const SettingsContext* ctx);
// The private part: the buffer plus the buffer's own dmSize, so a record with
// another public size is split where it says. Null without a buffer.
BYTE* GetPrivatePart(const SettingsContext* ctx);
BYTE* GetPrivatePartOfContext(const SettingsContext* ctx);
// The extension and work areas, through the start words at 363 and 365.
BYTE* GetExtensionArea(const SettingsContext* ctx);
BYTE* GetWorkArea(const SettingsContext* ctx);

// Start of area 1-3 of `buffer`, through the start word the buffer carries; null
// for any other area code.
BYTE* GetAreaStart(BYTE* buffer, UINT area);
const BYTE* GetAreaStart(const BYTE* buffer, UINT area);

// Writes the driver's own area start words (0, the record size, the record size
// plus the extension area) into `buffer`. Every copy of outside bytes over a
// context's buffer is followed by this call.
void WriteAreaOffsets(BYTE* buffer);

// Fixed fields of a context's SettingsBuffer. Readers answer 0 and writers do
// nothing when the context has no buffer.
DWORD GetCallSrc(const SettingsContext* ctx);
DWORD GetOSKind(const SettingsContext* ctx);
DWORD GetServerClientMode(const SettingsContext* ctx);
DWORD GetTSEFlag(const SettingsContext* ctx);
DWORD GetAdminFlag(const SettingsContext* ctx);
DWORD GetBidiFunc(const SettingsContext* ctx);
void SetPLInstalled(SettingsContext* ctx, DWORD value);
void SetCallSrc(SettingsContext* ctx, DWORD value);
void SetOSKind(SettingsContext* ctx, DWORD value);
void SetBatchInst(SettingsContext* ctx, DWORD value);
void SetPrintLog(SettingsContext* ctx, DWORD value);
void SetBiDirect(SettingsContext* ctx, DWORD value);
void SetNoPermission(SettingsContext* ctx, DWORD value);
void SetPresentUIMode(SettingsContext* ctx, DWORD value);
void SetBidiSupport(SettingsContext* ctx, DWORD value);
void SetServerClientMode(SettingsContext* ctx, DWORD value);
void SetUserCodeFIX(SettingsContext* ctx, DWORD value);
void SetUserCodeGet(SettingsContext* ctx, DWORD value);
void SetPWInstalled(SettingsContext* ctx, DWORD value);
void SetPropertyType(SettingsContext* ctx, DWORD value);
void SetUserCodeDLL(SettingsContext* ctx, DWORD value);
void SetTSEFlag(SettingsContext* ctx, DWORD value);
void SetAdminFlag(SettingsContext* ctx, DWORD value);
void SetBidiFunc(SettingsContext* ctx, DWORD value);

// Fixed fields of a settings record given directly, `size` bytes long. A field that
// does not lie wholly inside the record reads as 0 and is not written.
DWORD GetDmFormatWord(const void* record, DWORD size);
DWORD GetDmPrivateSizeWord(const void* record, DWORD size);
DWORD GetDmFormatVersion(const void* record, DWORD size);
DWORD GetDmMachineID(const void* record, DWORD size);
DWORD GetDmDriverType(const void* record, DWORD size);
DWORD GetDmCallSrc(const void* record, DWORD size);
DWORD GetDmOSKind(const void* record, DWORD size);
DWORD GetDmBatchInst(const void* record, DWORD size);
DWORD GetDmPrintLog(const void* record, DWORD size);
DWORD GetDmBiDirect(const void* record, DWORD size);
DWORD GetDmNoPermission(const void* record, DWORD size);
DWORD GetDmServerClientMode(const void* record, DWORD size);
DWORD GetDmPropertyType(const void* record, DWORD size);
DWORD GetDmTSEFlag(const void* record, DWORD size);
DWORD GetDmAdminFlag(const void* record, DWORD size);
DWORD GetDmBidiFunc(const void* record, DWORD size);
DWORD GetDmFrontFunc(const void* record, DWORD size);
DWORD GetDmQualityFunc(const void* record, DWORD size);
DWORD GetDmHidden2Func(const void* record, DWORD size);
DWORD GetDmSupportFunc2Select(const void* record, DWORD size);
DWORD GetDmLockPrnMethod(const void* record, DWORD size);
DWORD GetDmHFFuncSelect(const void* record, DWORD size);
DWORD GetDmHFDatePosi(const void* record, DWORD size);
DWORD GetDmHFDateForm(const void* record, DWORD size);
DWORD GetDmHFPageForm(const void* record, DWORD size);
DWORD GetDmHFStrPosi(const void* record, DWORD size);
DWORD GetDmHFStrForm(const void* record, DWORD size);
// Copies the 33-byte qdmHFString into `out` (33 bytes), zero-filled behind a
// shorter text; all zero when the record does not hold the field.
void GetDmHFString(const void* record, DWORD size, char* out);

void SetDmCallSrc(void* record, DWORD size, DWORD value);
void SetDmOSKind(void* record, DWORD size, DWORD value);
void SetDmBatchInst(void* record, DWORD size, DWORD value);
void SetDmPrintLog(void* record, DWORD size, DWORD value);
void SetDmBiDirect(void* record, DWORD size, DWORD value);
void SetDmNoPermission(void* record, DWORD size, DWORD value);
void SetDmServerClientMode(void* record, DWORD size, DWORD value);
void SetDmPropertyType(void* record, DWORD size, DWORD value);
void SetDmTSEFlag(void* record, DWORD size, DWORD value);
void SetDmAdminFlag(void* record, DWORD size, DWORD value);
void SetDmBidiFunc(void* record, DWORD size, DWORD value);
void SetDmFrontFunc(void* record, DWORD size, DWORD value);
void SetDmQualityFunc(void* record, DWORD size, DWORD value);
void SetDmHidden2Func(void* record, DWORD size, DWORD value);
// Copy bit 0 (job complete) or bit 1 (job error) of `value` into the same bit of the
// word at 1020; the other bits keep their values.
void SetDmJobCompleteBit(void* record, DWORD size, DWORD value);
void SetDmJobErrBit(void* record, DWORD size, DWORD value);
void SetDmLockPrnMethod(void* record, DWORD size, DWORD value);
void SetDmHFFuncSelect(void* record, DWORD size, DWORD value);
void SetDmHFDatePosi(void* record, DWORD size, DWORD value);
void SetDmHFDateForm(void* record, DWORD size, DWORD value);
void SetDmHFPageForm(void* record, DWORD size, DWORD value);
void SetDmHFStrPosi(void* record, DWORD size, DWORD value);
void SetDmHFStrForm(void* record, DWORD size, DWORD value);
// Copies at most 33 bytes of `text` into qdmHFString, zero-filling behind a shorter
// text (a 33-character text is kept without a terminator).
void SetDmHFString(void* record, DWORD size, const char* text);

// Text checks of the private part: the field's text, read through a window that may
// run past the field, is accepted when it is no longer than the field. The window
// stops at the record's end; a record that does not hold the whole field fails.
BOOL IsDmIniFileNameValid(const void* record, DWORD size);
BOOL IsDmCdcVersionValid(const void* record, DWORD size);
BOOL IsDmQpjlVersionValid(const void* record, DWORD size);
BOOL IsDmTrackIdValid(const void* record, DWORD size);
BOOL IsDmCopyProtectFontNameValid(const void* record, DWORD size);
BOOL IsDmHFFontNameValid(const void* record, DWORD size);
BOOL IsDmHFStringValid(const void* record, DWORD size);
