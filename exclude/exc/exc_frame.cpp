// The frame of the command-base interface: opening, resetting and freeing a handle,
// the result convention, and the two calls that need no handle.

#include <cstring>

#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/out_of_memory.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/device_config.h"
#include "core/store/ini_files.h"
#include "core/store/job_control.h"
#include "exclude/drv/exports/devmode_export.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc/exc_handles.h"
#include "platform/codepage.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

// Counts the terminator too: a printer name of 260 or more characters does not fit, its conversion
// answers 0, and the call fails as if the printer could not be opened.
constexpr int kNameChars = 260;
// The ANSI record is the UTF-16 one with both names halved: 64 bytes shorter.
constexpr UINT kAnsiShrink = 64;
// The ANSI device name takes 32 bytes instead of 64, so dmSpecVersion moves from 64 to 32. The 38
// fixed bytes after it put the form name at 70, and its 32 bytes put dmLogPixels at 102, against
// 166 in the UTF-16 record.
constexpr size_t kAnsiSpecVersionOffset = 32;
constexpr size_t kAnsiFormNameOffset = 70;
constexpr size_t kAnsiLogPixelsOffset = 102;
// dmSpecVersion through dmCollate.
constexpr size_t kFixedFieldsBytes = 38;
// These two checks tie the hand-written ANSI offsets to the platform's DEVMODEW; the block copies
// below are only right while both hold.
static_assert(offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmSpecVersion) == kFixedFieldsBytes);
static_assert(offsetof(DEVMODEW, dmLogPixels) - kAnsiLogPixelsOffset == kAnsiShrink);
// The user code of the job-control library: 8 characters and the terminator.
constexpr DWORD kUserCodeChars = 9;

// The caller's ANSI printer name as the spooler takes it; false when it has none.
bool WidenPrinterName(const char* name, WCHAR* wide) {
    if (name == nullptr) return false;
    return MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, wide, kNameChars) > 0;
}

HANDLE OpenNamedPrinter(const char* name) {
    WCHAR wide[kNameChars];
    HANDLE printer = nullptr;
    if (!WidenPrinterName(name, wide) || !OpenPrinterW(wide, &printer, nullptr)) return nullptr;
    return printer;
}

void FreeBlock(void* block) {
    if (block != nullptr) GlobalFree(block);
}

// Frees a handle record and all it holds; the arrays may never have been made.
void DestroyHandle(ExcHandle* handle) {
    // Has to run while the two arrays still exist, since it clears them before it frees the texts.
    // With reopen 0 it builds no new context.
    ResetExcHandle(handle, 0);
    FreeBlock(handle->itemSet);
    FreeBlock(handle->itemValues);
    if (handle->ctx != nullptr) {
        ReleaseSettingsContext(handle->ctx);
        FlushContextCache(1);
    }
    // Closed only after the context, which was created on this printer handle, has been released.
    if (handle->printer != nullptr) ClosePrinter(handle->printer);
    GlobalFree(handle);
}

// The UTF-16 record `wide` in the ANSI layout at `ansi`, named `name`.
void ConvertRecordToAnsi(const BYTE* wide, BYTE* ansi, const char* name) {
    // Copied into a real DEVMODEW so that its fields can be read without relying on the alignment
    // of the byte buffer.
    DEVMODEW head;
    std::memcpy(&head, wide, sizeof head);
    // A dmSize of 220 becomes 156. dmDriverExtra stays as it is, because the driver's part is
    // copied unchanged.
    const WORD ansiSize = static_cast<WORD>(head.dmSize - kAnsiShrink);
    std::memcpy(ansi + kAnsiSpecVersionOffset, wide + offsetof(DEVMODEW, dmSpecVersion), kFixedFieldsBytes);
    // Must follow the block copy, which has just brought the UTF-16 dmSize to this place (offset
    // 36).
    std::memcpy(ansi + kAnsiSpecVersionOffset + offsetof(DEVMODEW, dmSize) - offsetof(DEVMODEW, dmSpecVersion),
                &ansiSize, sizeof ansiSize);
    char form[CCHFORMNAME] = {};
    WideCharToMultiByte(GetACP(), 0, head.dmFormName, CCHFORMNAME, form, CCHFORMNAME, nullptr, nullptr);
    std::memcpy(ansi + kAnsiFormNameOffset, form, CCHFORMNAME);
    // Everything from dmLogPixels to the end of the driver's data. With dmSize 220 and 1000 extra
    // bytes this is 156 + 1000 - 102 = 1054, and 166 + 1054 ends exactly at the source's 1220
    // bytes. Both buffers are sized from GetDevmodeTotalSize, so dmSize plus dmDriverExtra must
    // not exceed it.
    const size_t rest = static_cast<size_t>(ansiSize) + head.dmDriverExtra - kAnsiLogPixelsOffset;
    std::memcpy(ansi + kAnsiLogPixelsOffset, wide + offsetof(DEVMODEW, dmLogPixels), rest);
    std::memset(ansi, 0, CCHDEVICENAME);
    const size_t nameLength = std::strlen(name);
    // At most 31 bytes are copied over the zeroed field, so a longer name is cut and still ends in
    // a NUL.
    std::memcpy(ansi, name, nameLength < CCHDEVICENAME - 1 ? nameLength : CCHDEVICENAME - 1);
}

}  // namespace

int CopyResultText(const char* text, LONG size, int capacity, char* buffer, int* needed) {
    if (needed != nullptr) *needed = size;
    // An empty result is a success: the buffer is left untouched, even when it is null, and the
    // caller learns of it from a needed size of 0.
    if (size <= 0) return 0;
    // A size query with a stray capacity never writes through a null buffer.
    if (buffer == nullptr || capacity < size) return 1;
    std::memcpy(buffer, text, static_cast<size_t>(size));
    return 0;
}

namespace {
int ExcGetIniFileNameBody(const char* printerName, int capacity, char* buffer, int* needed) {
    if (needed != nullptr) *needed = 0;
    HANDLE printer = OpenNamedPrinter(printerName);
    if (printer == nullptr) return -1;
    const int kind = IsTerminalServicesCached(printer) ? 1 : 0;
    WCHAR path[kNameChars] = {};
    if (GetIniFileNameForPrinter(path, nullptr, kind, printer) == 0) {
        ClosePrinter(printer);
        return -1;
    }
    char ansi[kNameChars] = {};
    // An empty path counts as converted and ends as size 0 with answer 0. Otherwise the conversion
    // includes the terminator and gives 0 when the ANSI text does not fit, which becomes -1.
    const int converted = path[0] == 0 ? 1 : WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, kNameChars, nullptr, nullptr);
    ClosePrinter(printer);
    if (converted <= 0) return -1;
    const LONG length = static_cast<LONG>(std::strlen(ansi));
    // The size includes the NUL: a path of 20 bytes asks for 21.
    return CopyResultText(ansi, length == 0 ? 0 : length + 1, capacity, buffer, needed);
}
}  // namespace

QVEX_EXPORT int ExcGetIniFileName(const char* printerName, int capacity, char* buffer, int* needed) {
    return AnswerOutOfMemory<int>(-1, [&] { return ExcGetIniFileNameBody(printerName, capacity, buffer, needed); });
}

namespace {
int ExcGetDriverDevmodeBody(const char* printerName, int mode, int capacity, void* buffer, int* needed) {
    const UINT total = GetDevmodeTotalSize();
    const int ansiTotal = static_cast<int>(total - kAnsiShrink);
    // The size is answered before anything opens, so a null buffer learns it cheaply.
    if (needed != nullptr) *needed = ansiTotal;
    // Tested before the mode, so a size query answers 1 whatever mode it passes; only a call with
    // enough room can get -1 for a mode other than 1.
    if (buffer == nullptr || capacity < ansiTotal) return 1;
    if (mode != 1) return -1;
    HANDLE printer = OpenNamedPrinter(printerName);
    if (printer == nullptr) return -1;
    SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeCommandBase);
    auto* wide = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
    int result = -1;
    // The caller's buffer is written only once the whole UTF-16 record is there, so a failure
    // leaves it as it was. Either pointer may be null here, and the cleanup below copes with both.
    if (ctx != nullptr && wide != nullptr && GetApiDevmode(ctx, 1, wide) != -1) {
        ConvertRecordToAnsi(wide, static_cast<BYTE*>(buffer), printerName);
        result = 0;
    }
    if (ctx != nullptr) ReleaseSettingsContext(ctx);
    FlushContextCache(1);
    FreeBlock(wide);
    ClosePrinter(printer);
    return result;
}
}  // namespace

QVEX_EXPORT int ExcGetDriverDevmode(const char* printerName, int mode, int capacity, void* buffer, int* needed) {
    return AnswerOutOfMemory<int>(-1,
                                  [&] { return ExcGetDriverDevmodeBody(printerName, mode, capacity, buffer, needed); });
}

namespace {
ExcHandleValue ExcGetExclusiveBody(const char* printerName) {
    WCHAR wide[kNameChars];
    if (!WidenPrinterName(printerName, wide)) return nullptr;
    // The zeroed record matters: DestroyHandle takes every null member as never made, so it can
    // undo a handle abandoned at any step.
    auto* handle = static_cast<ExcHandle*>(GlobalAlloc(GPTR, sizeof(ExcHandle)));
    if (handle == nullptr) return nullptr;
    ExcHandleValue value = nullptr;
    // The only place that allows the device query; a later reset reopens the context without it.
    if (OpenPrinterW(wide, &handle->printer, nullptr) && OpenHandleContext(handle, 1) == 0) {
        handle->itemCount = kCommandItemCount;
        // One entry more than there are items, because the arrays are indexed by item id from 1 to
        // 747.
        handle->itemSet = static_cast<BYTE*>(GlobalAlloc(GPTR, kCommandItemCount + 1));
        handle->itemValues = static_cast<DWORD*>(GlobalAlloc(GPTR, (kCommandItemCount + 1) * sizeof(DWORD)));
        // Registered last, so a number never names a half-built handle. A table that cannot grow
        // leaves value null, and the handle is destroyed below.
        if (handle->itemSet != nullptr && handle->itemValues != nullptr) value = RegisterExcHandle(handle);
    }
    if (value == nullptr) DestroyHandle(handle);
    return value;
}
}  // namespace

QVEX_EXPORT ExcHandleValue ExcGetExclusive(const char* printerName) {
    return AnswerOutOfMemory<ExcHandleValue>(nullptr, [&] { return ExcGetExclusiveBody(printerName); });
}

namespace {
void ExcFreeExclusiveBody(ExcHandleValue value) {
    // Taken out of the table first, so the number finds nothing once the memory goes; freeing an
    // unknown number or the same one twice does nothing.
    ExcHandle* handle = ForgetExcHandle(value);
    if (handle != nullptr) DestroyHandle(handle);
}
}  // namespace

QVEX_EXPORT void ExcFreeExclusive(ExcHandleValue value) {
    AnswerOutOfMemory(0, [&] {
        ExcFreeExclusiveBody(value);
        return 0;
    });
}

int OpenHandleContext(ExcHandle* handle, int allowQuery) {
    if (handle->ctx != nullptr) {
        // The new context must come from the stored settings, not a cached copy; it
        // keeps the old one's catalogue block, written afresh.
        handle->ctx = RebuildSettingsContext(handle->ctx, handle->printer, handle->printer, kModeCommandBase);
    } else {
        handle->ctx = CreateSettingsContext(handle->printer, handle->printer, nullptr, kModeCommandBase);
    }
    // A failed rebuild leaves the context null in the handle, so code using a handle has to test
    // for it.
    if (handle->ctx == nullptr) return -1;
    RefreshDeviceConfiguration(handle->ctx, allowQuery);
    WCHAR code[kUserCodeChars] = {};
    // Without a user code in the library the context keeps the one it has, and opening still
    // succeeds.
    if (GetJobControlItemForPrinter(handle->printer, 1, 1, code, kUserCodeChars) != 0) {
        char ansi[kUserCodeChars] = {};
        if (WideCharToMultiByte(CP_ACP, 0, code, -1, ansi, kUserCodeChars, nullptr, nullptr) > 0)
            WriteFieldText(handle->ctx, FindFieldDescriptor(handle->ctx, kId_qdmUserCode), ansi);
    }
    return 0;
}

void FreeChangeList(ExcHandle* handle) {
    FreeBlock(handle->changeList);
    // Pointer and length are cleared together, so a second call finds nothing to free.
    handle->changeList = nullptr;
    handle->changeLength = 0;
}

int ResetExcHandle(ExcHandle* handle, int reopen) {
    // Cleared, not freed: the same arrays serve the handle until it is destroyed. They are null
    // only in a handle whose setup failed.
    if (handle->itemSet != nullptr) std::memset(handle->itemSet, 0, kCommandItemCount + 1);
    if (handle->itemValues != nullptr) std::memset(handle->itemValues, 0, (kCommandItemCount + 1) * sizeof(DWORD));
    FreeChangeList(handle);
    FreeBlock(handle->baseText);
    handle->baseText = nullptr;
    handle->baseLength = 0;
    // By now the items and texts are gone, so a failed reopen does not bring the old state back.
    return reopen == 1 ? OpenHandleContext(handle, 0) : 0;
}
