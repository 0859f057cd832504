// The quality data of a driver-interface handle. Save copies the whole settings
// buffer aside; Restore takes back only the quality group and the print macros, so
// that an outside program can try quality settings and return to its own without
// losing any other change made in between.

#include "exclude/drv/exports/quality_data.h"

#include <cstring>

#include "core/settings/api_state.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "exclude/drv/frame/api_frame.h"

namespace {

constexpr ULONGLONG kQualityGroupBits = 1u << 4 | 1u << 5;

// The byte width a value of `type` occupies at its place in the image.
UINT ValueWidth(UINT type, UINT size) {
    switch (type) {
    case 1:
    case 4:
        return 1;
    case 2:
    case 5:
        return 2;
    case 3:
    case 6:
        return 4;
    default:
        return type >= 16 && type <= 47 ? 1 : size;
    }
}

BYTE* QualityCopy(SettingsContext* ctx) {
    ApiState* state = GetApiState(ctx);
    return state != nullptr ? state->qualityCopy : nullptr;
}

void RestoreField(SettingsContext* ctx, FieldDescriptor* field, const BYTE* image, UINT size) {
    if (field != nullptr) WriteFieldValue(ctx, field, ReadFieldFromBuffer(field, image, size));
}

}  // namespace

bool IsQualityGroupField(const FieldDescriptor* field) {
    return field != nullptr && (field->flags & kQualityGroupBits) != 0;
}

ULONGLONG ReadFieldFromBuffer(const FieldDescriptor* field, const BYTE* image, UINT imageSize) {
    if (field == nullptr || image == nullptr) return 0;
    const UINT area = GetPackedArea(field->packed);
    if (area == 0 || kAreaTable[area].startWordOffset + 2 > imageSize) return 0;
    UINT type = GetPackedType(field->packed);
    size_t at = ReadLe16(image, kAreaTable[area].startWordOffset) + static_cast<size_t>(field->offset);
    // Types 16-47 are the 32 bits of a flag word: each further run of eight names the
    // next byte of the word.
    if (type >= 24 && type <= 47) {
        at += (type - 16) / 8;
        type = 16 + (type - 16) % 8;
    }
    if (at + ValueWidth(type, GetPackedSize(field->packed)) > imageSize) return 0;
    const BYTE* value = image + at;
    switch (type) {
    case 1:
        return static_cast<DWORD>(static_cast<LONG>(static_cast<signed char>(value[0])));
    case 2:
        return static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(ReadLe16(value, 0))));
    case 3:
    case 6:
        return ReadLe32(value, 0);
    case 4:
        return value[0];
    case 5:
        return ReadLe16(value, 0);
    default:
        if (type >= 16 && type <= 23) return (value[0] >> (type - 16)) & 1;
        return reinterpret_cast<ULONGLONG>(value);
    }
}

int SaveQualityData(SettingsContext* ctx) {
    BYTE* copy = QualityCopy(ctx);
    if (copy == nullptr || ctx->settings == nullptr) return 0;
    std::memcpy(copy, ctx->settings, GetSettingsBufferSize());
    return 1;
}

int RestoreQualityData(SettingsContext* ctx) {
    const BYTE* copy = QualityCopy(ctx);
    if (copy == nullptr || ctx->catalogue == nullptr) return 0;
    const UINT size = GetSettingsBufferSize();
    for (SHORT i = 0; i < ctx->catalogue->count; ++i) {
        FieldDescriptor* field = &ctx->catalogue->rows[i];
        if (IsQualityGroupField(field)) RestoreField(ctx, field, copy, size);
    }
    for (WORD id : kQualityMacroIds) RestoreField(ctx, FindFieldDescriptor(ctx, id), copy, size);
    return 1;
}
