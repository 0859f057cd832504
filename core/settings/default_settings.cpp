// Default settings records.

#include "core/settings/default_settings.h"

#include "core/settings/byte_order.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/system_services.h"

// Until model defaults can be filled, answers a zeroed buffer carrying only the record
// sizes, the private header's signature, format, size and version words and the area starts.
BYTE* CreateDefaultSettingsBuffer(SettingsContext* ctx, int /*mode*/) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return nullptr;
    auto* buffer = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
    if (buffer == nullptr) return nullptr;
    const ModelRecord& model = *ctx->modelRecord;
    WriteLe16(buffer, 68, static_cast<WORD>(GetDevmodePublicSize()));    // dmSize
    WriteLe16(buffer, 70, static_cast<WORD>(GetDevmodePrivateSize()));   // dmDriverExtra
    const BYTE signature[4] = {'Q', 'V', 'E', 'X'};
    for (int i = 0; i < 4; ++i) buffer[kOffsetSignature + i] = signature[i];
    WriteLe32(buffer, kOffsetFormatWord, static_cast<DWORD>(model.slots[kSlotFormatWord].number));
    WriteLe32(buffer, kOffsetPrivateSize, GetDevmodePrivateSize());
    WriteLe32(buffer, kOffsetFormatVersion, static_cast<DWORD>(model.slots[kSlotFormatVersion].number));
    WriteAreaOffsets(buffer);
    return buffer;
}

int CompareDriverVersions(DWORD recordVersion, DWORD driverVersion) {
    const DWORD recordMajor = recordVersion / 100;
    const DWORD driverMajor = driverVersion / 100;
    if (recordMajor < 3 && driverMajor < 3) return 2;
    if (recordMajor == driverMajor) return recordVersion % 100 < driverVersion % 100 ? 1 : 0;
    return recordMajor > driverMajor ? 0 : 2;
}

// Until the model's item actions can be run, no model has the conversion action:
// nothing changes, as for a description without one.
int RunDevmodeConversionSteps(DWORD /*fromVersion*/, DWORD /*toVersion*/, SettingsContext* /*ctx*/) { return 0; }

// Until the model's item defaults can be read, the field keeps its value.
void ResetFieldToDefault(SettingsContext* /*ctx*/, FieldDescriptor* /*field*/) {}
