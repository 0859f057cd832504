// Lock data and single stored values of the interface library. The lock values are
// written from the same table the core reads them back with when a caller's record
// comes in, so a value the device sheets store is always the one applied later.

#include "ui64/base/lock_data.h"

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/text_buffers.h"
#include "core/store/admin_locks.h"
#include "core/store/bidi_switches.h"
#include "core/store/ini_files.h"
#include "core/store/printer_data_names.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/regtypes.h"

namespace {

// Bytes of a stored lock text (REG_SZ), which the core reads back at this size.
constexpr DWORD kLockTextBytes = 260;
// Characters of the text buffer: a whole setting text converted, of which the
// first kLockTextBytes bytes are stored.
constexpr int kTextCharacters = 260;
// What the INI read answers for a missing "BidiExFlag".
constexpr int kBidiExFlagMissing = 7;

// Whether lock group `group` is set in the context.
bool IsGroupLocked(const SettingsContext* ctx, int group) {
    switch (group) {
        case kLockGroupTray: return IsTrayLocked(ctx) != 0;
        case kLockGroupMedia: return IsMediaLocked(ctx) != 0;
        case kLockGroupPrintType: return IsPrintTypeLocked(ctx) != 0;
        case kLockGroupColor: return IsColorLocked(ctx) != 0;
        case kLockGroupNup: return IsNupKindLocked(ctx) != 0;
        case kLockGroupDuplex: return IsDuplexLocked(ctx) != 0;
        case kLockGroupHeaderFooter: return IsHeaderFooterLocked(ctx) != 0;
        default: return false;
    }
}

// Writes one lock value: numbers as the setting's 32-bit value, texts (ANSI
// settings) converted to UTF-16 in the zero-filled buffer and stored terminated.
bool WriteLockValue(HANDLE printer, SettingsContext* ctx, const LockDataValue& value, WCHAR* text) {
    const WORD id = value.secondField != 0 ? value.secondField : value.field;
    if (!value.text) {
        const auto number = static_cast<DWORD>(GetFieldValue(ctx, id));
        return WritePrinterDataBinary(printer, &number, sizeof(number), value.name) != 0;
    }
    for (int i = 0; i < kTextCharacters; ++i) text[i] = 0;
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    const auto* ansi = reinterpret_cast<const char*>(GetFieldAddress(ctx, field));
    if (ansi != nullptr) {
        const UINT width = GetPackedSize(field->packed);
        char bounded[kTextCharacters] = {};
        for (UINT i = 0; i < width && i + 1 < kTextCharacters && ansi[i] != 0; ++i) bounded[i] = ansi[i];
        AnsiToWide(text, bounded, kTextCharacters);
    }
    text[kLockTextBytes / sizeof(WCHAR) - 1] = 0;
    return WritePrinterDataTyped(printer, text, kLockTextBytes, REG_SZ, value.name) != 0;
}

// Reads a 4-byte printer-data value into *value, which stays untouched on failure.
int ReadDword(HANDLE printer, DWORD* value, const WCHAR* name) {
    if (value == nullptr) return 0;
    DWORD read = 0;
    if (!ReadPrinterDataValue(printer, &read, sizeof(read), name)) return 0;
    *value = read;
    return 1;
}

// The printer's "BidiExFlag" of the device-configuration INI file read with
// `missing` as the default; false without a path buffer.
bool ReadIniBidiExFlag(SettingsContext* ctx, int missing, int* value) {
    auto* path = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (path == nullptr) return false;
    GetDeviceConfigIniPath(path, ctx);
    *value = ReadIniInt(GetPrinterSectionName(ctx), kBidiExFlagKey, missing, path);
    GlobalFree(path);
    return true;
}

}  // namespace

int WriteLockData(HANDLE printer, SettingsContext* ctx) {
    auto* text = static_cast<WCHAR*>(AllocZeroedBuffer(kTextCharacters * sizeof(WCHAR)));
    if (text == nullptr) return 0;
    int result = 1;
    for (int group = 0; group < kLockGroupCount && result == 1; ++group) {
        if (!IsGroupLocked(ctx, group)) continue;
        int count = 0;
        const LockDataValue* values = GetLockDataValues(group, &count);
        for (int i = 0; i < count; ++i) {
            if (!WriteLockValue(printer, ctx, values[i], text)) {
                result = 0;
                break;
            }
        }
    }
    GlobalFree(text);
    return result;
}

int ReadLockInfoBits(HANDLE printer, BYTE* bits, WORD item) {
    if (bits == nullptr) return 0;
    const WCHAR* name = item == kLockInfoItem000 ? u"qdmLock000InfoBit"
                        : item == kLockInfoItem001 ? u"qdmLock001InfoBit"
                                                   : nullptr;
    if (name == nullptr) return 0;
    BYTE read = 0;
    if (!ReadPrinterDataValue(printer, &read, 1, name)) return 0;
    *bits = read;
    return 1;
}

int ReadAuthenticationModeData(HANDLE printer, DWORD* value) { return ReadDword(printer, value, u"AuthenticationMode"); }

int ReadUserCustomizePopup(HANDLE printer, DWORD* value) { return ReadDword(printer, value, u"UserCustomizePopup"); }

int ReadBidiFuncPrinterData(HANDLE printer, BYTE* value) {
    if (value == nullptr) return 0;
    BYTE read = 0;
    if (!ReadPrinterDataValue(printer, &read, 1, kBidiFuncValue)) return 0;
    *value = read;
    return 1;
}

int ReadBidiExFlagPrinterData(HANDLE printer, DWORD* value) { return ReadDword(printer, value, kBidiExFlagKey); }

int WriteBidiExFlagPrinterData(HANDLE printer, DWORD value) {
    return WritePrinterDataBinary(printer, &value, sizeof(value), kBidiExFlagKey);
}

int IsBidiExFlagSetInPrinterData(HANDLE printer) {
    DWORD value = 0;
    return ReadBidiExFlagPrinterData(printer, &value) && (value & 1) != 0 ? 1 : 0;
}

int HasBidiExFlagInIni(SettingsContext* ctx) {
    int value = 0;
    return ReadIniBidiExFlag(ctx, kBidiExFlagMissing, &value) && value != kBidiExFlagMissing ? 1 : 0;
}

int IsBidiExFlagSetInIni(SettingsContext* ctx) {
    int value = 0;
    return ReadIniBidiExFlag(ctx, 0, &value) && value != 0 ? 1 : 0;
}
