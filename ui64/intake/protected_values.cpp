// Sealed printer-data values of secret settings. The seal is the platform's data
// protection in machine scope, so that every user of this machine's printer opens
// it and no reader of printer data elsewhere does; plain copies of a secret never
// outlive the call that needed them.

#include "ui64/intake/protected_values.h"

#include <cstring>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/text_buffers.h"
#include "platform/dpapi.h"
#include "platform/heap.h"
#include "platform/local_memory.h"
#include "platform/spooler.h"

namespace {

// A printer-data value larger than this is no value of ours.
constexpr DWORD kMaxStoredBytes = 0x10000;

// Overwrites `size` bytes in a way the compiler keeps.
void Wipe(void* data, SIZE_T size) {
    auto* bytes = static_cast<volatile BYTE*>(data);
    for (SIZE_T i = 0; i < size; ++i) bytes[i] = 0;
}

void FreeLocalSecret(DATA_BLOB* blob) {
    if (blob->pbData == nullptr) return;
    Wipe(blob->pbData, blob->cbData);
    LocalFree(blob->pbData);
    blob->pbData = nullptr;
}

}  // namespace

int StoreSealedField(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, const WCHAR* name) {
    if (ctx == nullptr || field == nullptr || name == nullptr) return 0;
    BYTE* value = GetFieldAddress(ctx, field);
    const DWORD size = GetPackedSize(field->packed);
    if (value == nullptr || size == 0) return 0;
    DATA_BLOB plain{size, value};
    DATA_BLOB sealed{};
    if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        return 0;
    const DWORD total = sealed.cbData + sizeof(kSealedValueMark);
    auto* stored = static_cast<BYTE*>(AllocZeroedBuffer(total));
    int written = 0;
    if (stored != nullptr) {
        std::memcpy(stored, kSealedValueMark, sizeof(kSealedValueMark));
        std::memcpy(stored + sizeof(kSealedValueMark), sealed.pbData, sealed.cbData);
        written = SetPrinterDataW(printer, name, REG_BINARY, stored, total) == ERROR_SUCCESS ? 1 : 0;
        GlobalFree(stored);
    }
    LocalFree(sealed.pbData);
    return written;
}

int LoadSealedField(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, const WCHAR* name) {
    if (ctx == nullptr || field == nullptr || name == nullptr) return 0;
    BYTE* value = GetFieldAddress(ctx, field);
    const DWORD size = GetPackedSize(field->packed);
    if (value == nullptr || size == 0) return 0;
    DWORD type = 0, needed = 0;
    BYTE probe = 0;
    const DWORD asked = GetPrinterDataW(printer, name, &type, &probe, 0, &needed);
    if ((asked != ERROR_SUCCESS && asked != ERROR_MORE_DATA) || needed == 0 || needed > kMaxStoredBytes) return 0;
    auto* stored = static_cast<BYTE*>(AllocZeroedBuffer(needed));
    if (stored == nullptr) return 0;
    DWORD got = 0;
    int read = 0;
    if (GetPrinterDataW(printer, name, &type, stored, needed, &got) == ERROR_SUCCESS && got <= needed) {
        if (got > sizeof(kSealedValueMark) && std::memcmp(stored, kSealedValueMark, sizeof(kSealedValueMark)) == 0) {
            DATA_BLOB sealed{got - static_cast<DWORD>(sizeof(kSealedValueMark)), stored + sizeof(kSealedValueMark)};
            DATA_BLOB plain{};
            // A seal of another machine or a changed value does not open: the setting
            // keeps what it holds rather than taking sealed bytes as its text.
            if (CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) {
                if (plain.cbData <= size) {
                    std::memset(value, 0, size);
                    std::memcpy(value, plain.pbData, plain.cbData);
                    TerminateFieldText(field, value);
                    read = 1;
                }
                FreeLocalSecret(&plain);
            }
        } else if (got <= size) {
            // An older release stored the value plain; it is sealed on the next store.
            std::memset(value, 0, size);
            std::memcpy(value, stored, got);
            TerminateFieldText(field, value);
            read = 1;
        }
    }
    Wipe(stored, needed);
    GlobalFree(stored);
    return read;
}
