// Accessors of the interface library over its static model root and over settings
// records. A record handed in from outside is read only within the driver's own
// record size, through the static catalogue's descriptors.

#include "ui64/base/accessors.h"

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_types.h"

namespace {

constexpr NupRow kNupTable[kNupRowCount] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 16}};

// Model record entry of the help kind (1: HTML help).
constexpr int kHelpKindSlot = 6;
// Bytes of the public part: the private part begins here.
constexpr size_t kPublicPartBytes = 220;

// Setting `id` of a settings record by its constant catalogue row (the record's
// rows come first, in id order from id 1); 0 unless the setting lies in the
// record's own area within its size.
ULONGLONG ReadRecordSetting(const DEVMODEW* record, WORD id) {
    if (record == nullptr || id == 0 || id > kRecordFieldCount) return 0;
    const FieldDescriptorRow* field = &kFieldCatalogue.rows[id - 1];
    if (field->id != id || GetPackedArea(field->packed) != 1) return 0;
    if (field->offset + GetPackedSize(field->packed) > GetDevmodeTotalSize()) return 0;
    return ReadTypedValue(reinterpret_cast<const BYTE*>(record) + field->offset, GetPackedType(field->packed));
}

BYTE ContextByte(const SettingsContext* ctx, WORD id) { return static_cast<BYTE>(GetFieldValue(ctx, id)); }

}  // namespace

const NupRow* GetNupTable(int* count) {
    if (count != nullptr) *count = kNupRowCount;
    return kNupTable;
}

const SettingsContext* GetModelRoot() { return &GetSettingsContextTemplate(); }

int UsesHtmlHelp(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    return static_cast<int>(ctx->modelRecord->slots[kHelpKindSlot].number & 1);
}

BYTE GetPrintLog(const SettingsContext* ctx) { return ContextByte(ctx, kId_qdmPrintLog); }
BYTE GetBiDirect(const SettingsContext* ctx) { return ContextByte(ctx, kId_qdmBiDirect); }
BYTE GetNoPermission(const SettingsContext* ctx) { return ContextByte(ctx, kId_qdmNoPermission); }
BYTE GetPresentUIMode(const SettingsContext* ctx) { return ContextByte(ctx, kId_qdmPresentUIMode); }
BYTE GetUserCodeGet(const SettingsContext* ctx) { return ContextByte(ctx, kId_qdmUserCodeGet); }

BYTE GetDmMachineTypeBits(const DEVMODEW* record) {
    const auto color = ReadRecordSetting(record, kId_qdmMachineTypeColor) != 0 ? 1 : 0;
    const auto feed = ReadRecordSetting(record, kId_qdmMachineTypeFeed) != 0 ? 2 : 0;
    return static_cast<BYTE>(color | feed);
}

BYTE GetDmNupPostKind(const DEVMODEW* record) {
    return static_cast<BYTE>(ReadRecordSetting(record, kId_qdmNUPPOSTKind));
}

SHORT GetDmColor(const DEVMODEW* record) { return record != nullptr ? record->dmColor : 0; }

const BYTE* GetFixedPrivatePart(const DEVMODEW* record) {
    return record != nullptr ? reinterpret_cast<const BYTE*>(record) + kPublicPartBytes : nullptr;
}
