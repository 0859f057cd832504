// The settings record layout: sizes of both layouts, the area start words, the
// addresses of the private part and the two areas, the fixed-field accessors and
// the text checks of the private part.
#include "core/settings/settings_record.h"

#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"

namespace {

// The platform test runs on each call, so every size below that comes from the layout follows the
// running platform; only the extension and work area sizes are the same in both layouts.
const RecordLayout& ActiveLayout() {
    return IsWin9xPlatform() ? kWin9xRecordLayout : kCurrentRecordLayout;
}

// A field of `width` bytes at `offset` lies wholly inside a record of `size` bytes.
bool Holds(DWORD size, UINT offset, UINT width) { return offset + width <= size; }

// Zero answers a null record, a field past the end and a stored zero alike, so a caller that must
// tell them apart has to check the size itself. With a size of 10, offset 9 is read and offset 10
// gives 0.
DWORD RecordByte(const void* record, DWORD size, UINT offset) {
    return record && Holds(size, offset, 1) ? static_cast<const BYTE*>(record)[offset] : 0;
}
// Both bytes must lie inside: in a record of 100 bytes a word at offset 98 is read, while one at
// 99 gives 0 although its first byte is there.
DWORD RecordWord(const void* record, DWORD size, UINT offset) {
    return record && Holds(size, offset, 2) ? ReadLe16(record, offset) : 0;
}
DWORD RecordDword(const void* record, DWORD size, UINT offset) {
    return record && Holds(size, offset, 4) ? ReadLe32(record, offset) : 0;
}
// A write that does not fit is dropped without a sign to the caller. Only the low byte of the
// value is kept, so 0x1FF is stored as 0xFF.
void PutRecordByte(void* record, DWORD size, UINT offset, DWORD value) {
    if (record && Holds(size, offset, 1)) static_cast<BYTE*>(record)[offset] = static_cast<BYTE>(value);
}
// Keeps the low 16 bits, so 0x12345 is stored as 0x2345; a word that is only partly inside the
// record is not written at all.
void PutRecordWord(void* record, DWORD size, UINT offset, DWORD value) {
    if (record && Holds(size, offset, 2)) WriteLe16(record, offset, static_cast<WORD>(value));
}
void PutRecordDword(void* record, DWORD size, UINT offset, DWORD value) {
    if (record && Holds(size, offset, 4)) WriteLe32(record, offset, value);
}
// Copies `mask` bits of `value` into the byte at `offset`, keeping its other bits.
void PutRecordBits(void* record, DWORD size, UINT offset, BYTE mask, DWORD value) {
    if (!record || !Holds(size, offset, 1)) return;
    // The value is masked but not shifted, so it must already sit at the bit's position: with mask
    // 0x02 a value of 2 sets the bit, while 0 or 1 clears it.
    BYTE* p = static_cast<BYTE*>(record) + offset;
    *p = static_cast<BYTE>((*p & ~mask) | (value & mask));
}

// The bound is the whole settings buffer, areas included, not just the record. A context without
// settings passes its null pointer on and reads as 0.
DWORD ContextByte(const SettingsContext* ctx, UINT offset) {
    return ctx ? RecordByte(ctx->settings, GetSettingsBufferSize(), offset) : 0;
}
void PutContextByte(SettingsContext* ctx, UINT offset, DWORD value) {
    if (ctx) PutRecordByte(ctx->settings, GetSettingsBufferSize(), offset, value);
}

// Length of the text in a zeroed scratch of window + 1 bytes filled with at most
// `window` bytes from `offset`, never past the record's end; -1 when the record does
// not hold the field itself.
int WindowTextLength(const void* record, DWORD size, UINT offset, UINT fieldWidth, UINT window) {
    // The length is returned signed so that -1 can stand apart from 0, the length of an empty text
    // in a field that is present.
    if (!record || !Holds(size, offset, fieldWidth)) return -1;
    // The window may be at most 64 bytes, which leaves at least one zero behind the copied bytes;
    // strlen relies on it to stop when the record has no terminator. The callers here pass 31 or
    // 63.
    char scratch[64 + 1] = {};
    // The subtraction cannot wrap, because the test above proved that the offset lies within the
    // size. For a field at 100 in a record of 120 bytes and a window of 31, only 20 bytes are
    // taken.
    UINT take = size - offset < window ? size - offset : window;
    std::memcpy(scratch, static_cast<const BYTE*>(record) + offset, take);
    return static_cast<int>(std::strlen(scratch));
}

// The window is wider than the field so that a text running on into the following bytes shows up
// as too long. For a width of 16, sixteen characters followed by a zero give 16 and pass; if the
// next byte is not zero the length is at least 17 and the test fails. An empty field passes, a
// missing one does not.
BOOL WindowTextFits(const void* record, DWORD size, UINT offset, UINT fieldWidth, UINT window) {
    int length = WindowTextLength(record, size, offset, fieldWidth, window);
    return length >= 0 && static_cast<UINT>(length) <= fieldWidth;
}

}  // namespace

UINT GetDevmodePublicSize() { return ActiveLayout().publicSize; }
UINT GetDevmodePrivateSize() { return ActiveLayout().privateSize; }
UINT GetDevmodeTotalSize() { return ActiveLayout().publicSize + ActiveLayout().privateSize; }
UINT GetExtensionAreaSize() { return kExtensionAreaSize; }
UINT GetWorkAreaSize() { return kWorkAreaSize; }
// The buffer is the record followed by the extension area and then the work area, the same order
// WriteAreaOffsets records. Allocations, copies and bounds must all use this sum, as it changes
// with the layout.
UINT GetSettingsBufferSize() { return GetDevmodeTotalSize() + kExtensionAreaSize + kWorkAreaSize; }

// The pointer is borrowed: the block stays with the context and must not be used after the context
// is gone.
BYTE* GetSettingsBuffer(const SettingsContext* ctx) { return ctx ? ctx->settings : nullptr; }

BYTE* GetPrivatePart(const SettingsContext* ctx) {
    BYTE* buffer = GetSettingsBuffer(ctx);
    // The start is taken from the word stored at byte 68 of the buffer, not from the active
    // layout, so the public part has to be filled in first. While that word is 0 the result is the
    // start of the buffer itself.
    return buffer ? buffer + ReadLe16(buffer, 68) : nullptr;
}

BYTE* GetPrivatePartOfContext(const SettingsContext* ctx) { return GetPrivatePart(ctx); }

// Depends on the start words that WriteAreaOffsets stores; in a buffer that is still zeroed, this
// and GetWorkArea both answer the buffer's first byte.
BYTE* GetExtensionArea(const SettingsContext* ctx) { return GetAreaStart(GetSettingsBuffer(ctx), 2); }
BYTE* GetWorkArea(const SettingsContext* ctx) { return GetAreaStart(GetSettingsBuffer(ctx), 3); }

BYTE* GetAreaStart(BYTE* buffer, UINT area) {
    // Areas count from 1: 1 is the record, 2 the extension area, 3 the work area. Any other number
    // gives null rather than a read of an unrelated word.
    if (!buffer || area < 1 || area > 3) return nullptr;
    // The three start words must stay adjacent and in order, since the position is computed: area
    // 3 is read 4 bytes after the word of area 1.
    return buffer + ReadLe16(buffer, kOffsetArea1Start + 2 * (area - 1));
}

const BYTE* GetAreaStart(const BYTE* buffer, UINT area) {
    // Casting const away is harmless here because the other overload only reads the buffer, and
    // the result becomes const again on return.
    return GetAreaStart(const_cast<BYTE*>(buffer), area);
}

// Must run on a new buffer before the areas are looked up, and its sums must match
// GetSettingsBufferSize.
void WriteAreaOffsets(BYTE* buffer) {
    if (!buffer) return;
    UINT record = GetDevmodeTotalSize();
    WriteLe16(buffer, kOffsetArea1Start, 0);
    // Starts are stored as 16-bit words, so the record plus the extension area must stay below
    // 65536 bytes; a larger start would lose its high bits.
    WriteLe16(buffer, kOffsetArea2Start, static_cast<WORD>(record));
    WriteLe16(buffer, kOffsetArea3Start, static_cast<WORD>(record + kExtensionAreaSize));
}

// The context getters answer 0 for a null context, the same as for a stored 0.
DWORD GetCallSrc(const SettingsContext* ctx) { return ContextByte(ctx, kOffsetCallSrc); }
DWORD GetOSKind(const SettingsContext* ctx) { return ContextByte(ctx, kOffsetOSKind); }
DWORD GetServerClientMode(const SettingsContext* ctx) { return ContextByte(ctx, kOffsetServerClientMode); }
DWORD GetTSEFlag(const SettingsContext* ctx) { return ContextByte(ctx, kOffsetTSE); }
DWORD GetAdminFlag(const SettingsContext* ctx) { return ContextByte(ctx, kOffsetAdmin); }
DWORD GetBidiFunc(const SettingsContext* ctx) { return ContextByte(ctx, kOffsetBidiFunc); }
// The context setters change just the one byte in the settings buffer. They do not touch
// settingsChanged or pendingUpdates in the working record, and they ignore a null context.
void SetPLInstalled(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetPLInstalled, v); }
void SetCallSrc(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetCallSrc, v); }
void SetOSKind(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetOSKind, v); }
void SetBatchInst(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetBatchInst, v); }
void SetPrintLog(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetPrintLog, v); }
void SetBiDirect(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetBiDirect, v); }
void SetNoPermission(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetNoPermission, v); }
void SetPresentUIMode(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetPresentUIMode, v); }
void SetBidiSupport(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetBidiSupport, v); }
void SetServerClientMode(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetServerClientMode, v); }
void SetUserCodeFIX(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetUserCodeFIX, v); }
void SetUserCodeGet(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetUserCodeGet, v); }
void SetPWInstalled(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetPWInstalled, v); }
void SetPropertyType(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetPropertyType, v); }
void SetUserCodeDLL(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetUserCodeDLL, v); }
void SetTSEFlag(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetTSE, v); }
void SetAdminFlag(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetAdmin, v); }
void SetBidiFunc(SettingsContext* ctx, DWORD v) { PutContextByte(ctx, kOffsetBidiFunc, v); }

// The getters from here on work on a bare record without a context. The size passed in is the only
// bound, so it must be the true byte count of that block; a shorter record reads as 0 for fields
// it does not reach.
DWORD GetDmFormatWord(const void* r, DWORD n) { return RecordDword(r, n, kOffsetFormatWord); }
DWORD GetDmPrivateSizeWord(const void* r, DWORD n) { return RecordDword(r, n, kOffsetPrivateSize); }
DWORD GetDmFormatVersion(const void* r, DWORD n) { return RecordDword(r, n, kOffsetFormatVersion); }
DWORD GetDmMachineID(const void* r, DWORD n) { return RecordByte(r, n, kOffsetMachineID); }
DWORD GetDmDriverType(const void* r, DWORD n) { return RecordByte(r, n, kOffsetDriverType); }
DWORD GetDmCallSrc(const void* r, DWORD n) { return RecordByte(r, n, kOffsetCallSrc); }
DWORD GetDmOSKind(const void* r, DWORD n) { return RecordByte(r, n, kOffsetOSKind); }
DWORD GetDmBatchInst(const void* r, DWORD n) { return RecordByte(r, n, kOffsetBatchInst); }
DWORD GetDmPrintLog(const void* r, DWORD n) { return RecordByte(r, n, kOffsetPrintLog); }
DWORD GetDmBiDirect(const void* r, DWORD n) { return RecordByte(r, n, kOffsetBiDirect); }
DWORD GetDmNoPermission(const void* r, DWORD n) { return RecordByte(r, n, kOffsetNoPermission); }
DWORD GetDmServerClientMode(const void* r, DWORD n) { return RecordByte(r, n, kOffsetServerClientMode); }
DWORD GetDmPropertyType(const void* r, DWORD n) { return RecordByte(r, n, kOffsetPropertyType); }
DWORD GetDmTSEFlag(const void* r, DWORD n) { return RecordByte(r, n, kOffsetTSE); }
DWORD GetDmAdminFlag(const void* r, DWORD n) { return RecordByte(r, n, kOffsetAdmin); }
DWORD GetDmBidiFunc(const void* r, DWORD n) { return RecordByte(r, n, kOffsetBidiFunc); }
DWORD GetDmFrontFunc(const void* r, DWORD n) { return RecordDword(r, n, kOffsetFrontFunc); }
// This field is a word, unlike its dword neighbours; getter and setter must keep the same width,
// or the bytes next to it would be read or overwritten.
DWORD GetDmQualityFunc(const void* r, DWORD n) { return RecordWord(r, n, kOffsetQualityFunc); }
DWORD GetDmHidden2Func(const void* r, DWORD n) { return RecordDword(r, n, kOffsetHidden2Func); }
DWORD GetDmSupportFunc2Select(const void* r, DWORD n) { return RecordDword(r, n, kOffsetSupportFunc2Select); }
DWORD GetDmLockPrnMethod(const void* r, DWORD n) { return RecordByte(r, n, kOffsetLockPrnMethod); }
DWORD GetDmHFFuncSelect(const void* r, DWORD n) { return RecordByte(r, n, kOffsetHFFuncSelect); }
DWORD GetDmHFDatePosi(const void* r, DWORD n) { return RecordByte(r, n, kOffsetHFDatePosi); }
DWORD GetDmHFDateForm(const void* r, DWORD n) { return RecordByte(r, n, kOffsetHFDateForm); }
DWORD GetDmHFPageForm(const void* r, DWORD n) { return RecordByte(r, n, kOffsetHFPageForm); }
DWORD GetDmHFStrPosi(const void* r, DWORD n) { return RecordByte(r, n, kOffsetHFStrPosi); }
DWORD GetDmHFStrForm(const void* r, DWORD n) { return RecordByte(r, n, kOffsetHFStrForm); }

void GetDmHFString(const void* record, DWORD size, char* out) {
    if (!out) return;
    // Clearing comes before the record is checked, so a missing or short record leaves an empty
    // text and not the caller's old bytes. The output must have room for kHFStringSize bytes.
    std::memset(out, 0, kHFStringSize);
    if (!record || !Holds(size, kOffsetHFString, kHFStringSize)) return;
    const char* field = static_cast<const char*>(record) + kOffsetHFString;
    // Copying stops at the first zero or at the field's width. A text that fills the field comes
    // out without a terminator, so callers must limit their reads to kHFStringSize.
    for (UINT i = 0; i < kHFStringSize && field[i]; ++i) out[i] = field[i];
}

void SetDmCallSrc(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetCallSrc, v); }
void SetDmOSKind(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetOSKind, v); }
void SetDmBatchInst(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetBatchInst, v); }
void SetDmPrintLog(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetPrintLog, v); }
void SetDmBiDirect(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetBiDirect, v); }
void SetDmNoPermission(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetNoPermission, v); }
void SetDmServerClientMode(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetServerClientMode, v); }
void SetDmPropertyType(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetPropertyType, v); }
void SetDmTSEFlag(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetTSE, v); }
void SetDmAdminFlag(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetAdmin, v); }
void SetDmBidiFunc(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetBidiFunc, v); }
void SetDmFrontFunc(void* r, DWORD n, DWORD v) { PutRecordDword(r, n, kOffsetFrontFunc, v); }
void SetDmQualityFunc(void* r, DWORD n, DWORD v) { PutRecordWord(r, n, kOffsetQualityFunc, v); }
void SetDmHidden2Func(void* r, DWORD n, DWORD v) { PutRecordDword(r, n, kOffsetHidden2Func, v); }
// The dword is stored low byte first, so bits 0x01 and 0x02 of this byte are the two lowest bits
// of what GetDmSupportFunc2Select returns. The other bits stay as they were.
void SetDmJobCompleteBit(void* r, DWORD n, DWORD v) { PutRecordBits(r, n, kOffsetSupportFunc2Select, 0x01, v); }
void SetDmJobErrBit(void* r, DWORD n, DWORD v) { PutRecordBits(r, n, kOffsetSupportFunc2Select, 0x02, v); }
void SetDmLockPrnMethod(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetLockPrnMethod, v); }
void SetDmHFFuncSelect(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetHFFuncSelect, v); }
void SetDmHFDatePosi(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetHFDatePosi, v); }
void SetDmHFDateForm(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetHFDateForm, v); }
void SetDmHFPageForm(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetHFPageForm, v); }
void SetDmHFStrPosi(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetHFStrPosi, v); }
void SetDmHFStrForm(void* r, DWORD n, DWORD v) { PutRecordByte(r, n, kOffsetHFStrForm, v); }

void SetDmHFString(void* record, DWORD size, const char* text) {
    // The whole field must fit; otherwise nothing is written, not even the part that lies inside
    // the record.
    if (!record || !Holds(size, kOffsetHFString, kHFStringSize)) return;
    char* field = static_cast<char*>(record) + kOffsetHFString;
    UINT i = 0;
    // A null text copies nothing, so the loop below clears the whole field. A longer text is cut
    // at the field's width and then has no terminator.
    for (; text && i < kHFStringSize && text[i]; ++i) field[i] = text[i];
    // Zeroing the rest removes what an earlier, longer text left: writing "AB" over "WXYZ" gives
    // "AB" followed by zeros only.
    for (; i < kHFStringSize; ++i) field[i] = 0;
}

// The last two numbers are the field's width and the wider window searched for its end; the window
// has to exceed the width, or an overlong text could not be detected.
BOOL IsDmIniFileNameValid(const void* r, DWORD n) { return WindowTextFits(r, n, kOffsetIniFileName, 16, 31); }
BOOL IsDmCdcVersionValid(const void* r, DWORD n) { return WindowTextFits(r, n, kOffsetCdcVersion, 16, 31); }
BOOL IsDmQpjlVersionValid(const void* r, DWORD n) { return WindowTextFits(r, n, kOffsetQpjlVersion, 16, 31); }
// This field is 21 bytes wide, so a text of 21 characters still passes when a zero follows it.
BOOL IsDmTrackIdValid(const void* r, DWORD n) { return WindowTextFits(r, n, kOffsetTrackID, 21, 31); }
BOOL IsDmCopyProtectFontNameValid(const void* r, DWORD n) {
    return WindowTextFits(r, n, kOffsetCopyProtectFontName, 32, 63);
}
BOOL IsDmHFFontNameValid(const void* r, DWORD n) { return WindowTextFits(r, n, kOffsetHFFontName, 32, 63); }
BOOL IsDmHFStringValid(const void* r, DWORD n) { return WindowTextFits(r, n, kOffsetHFString, kHFStringSize, 63); }
