// Choice of the printer's colour-matching data file for a command template: a file of
// the driver folder picked by model group and the job's colour settings, or the path
// of a user's own profile. Serves the value-handler kinds 101 and 102.

#include "gr64/stream/colour_matching_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/store/paths.h"
#include "gr64/stream/command_templates.h"

namespace {

constexpr int kPathBytes = 260;

// A model code and the two-character group of its files.
struct ModelGroup {
    WORD model;
    char group[3];
};

// Groups of the models that have files of their own; any other model is group 99.
const ModelGroup kModelGroups[] = {
    {130, "80"}, {131, "81"}, {137, "82"}, {139, "83"}, {141, "84"}, {143, "85"}, {147, "86"},
    {149, "87"}, {152, "88"}, {156, "8C"}, {160, "8E"}, {162, "8D"}, {164, "8F"}, {170, "8B"},
    {172, "90"}, {179, "98"},
};
static_assert(sizeof kModelGroups / sizeof kModelGroups[0] == 16);

const char* GroupOf(WORD model) {
    for (const ModelGroup& row : kModelGroups)
        if (row.model == model) return row.group;
    return "99";
}

bool IsOneOf(WORD model, std::initializer_list<WORD> models) {
    for (WORD m : models)
        if (m == model) return true;
    return false;
}

ULONGLONG Value(SettingsContext* ctx, WORD id) {
    return GetFieldValue(ctx, id);
}

// Variant 101: the file variant ("C151"...) for the model, object and settings, or null.
const char* Variant101(SettingsContext* ctx, WORD model, SHORT object) {
    const ULONGLONG mode = Value(ctx, kId_qdmColorMatchingMode);
    const bool media2 = Value(ctx, kId_qdmMediaType) == kVal_TRANSPARENCY;
    if (IsOneOf(model, {130, 131})) return media2 ? (mode == 1 ? "C153" : "C154") : (mode == 1 ? "C151" : "C152");
    const bool image = object != 0 && object != 1 && object != 2;
    ULONGLONG v = mode;
    if (Value(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_PerObject) {
        v = Value(ctx, object == 0   ? kId_wdmColorMatchingText
                       : image      ? kId_wdmColorMatchingImage
                                    : kId_wdmColorMatchingLine);
    }
    const bool lastRow = !IsOneOf(model, {137, 139, 141, 143, 147, 149, 152, 156, 160, 162, 164, 170, 172, 179});
    if (!lastRow && image && Value(ctx, kId_qdmAdjustMode) != kVal_AdjustMode_PerObject && v != 0 && v != 1) v = 2;
    if (v == 0 || v == 131) return nullptr;
    // The models without files of their own take the image object's second file.
    if (lastRow && image) v = 2;
    const bool firstSet = v == 1 || v == 128 || v == 130;
    if (IsOneOf(model, {143, 147, 149, 152, 156, 160, 162, 164, 170, 172, 179})) return firstSet ? "C151" : nullptr;
    return media2 ? (firstSet ? "C153" : "C154") : (firstSet ? "C151" : "C152");
}

// Variant 102's value w and module command c for the object.
ULONGLONG Value102(SettingsContext* ctx, SHORT object, WORD* command) {
    if (Value(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_PerObject) {
        if (object == 0) return *command = 115, Value(ctx, kId_wdmColorMatchingText);
        if (object == 1 || object == 2) return *command = 116, Value(ctx, kId_wdmColorMatchingLine);
        return *command = 117, Value(ctx, kId_wdmColorMatchingImage);
    }
    *command = 114;
    const ULONGLONG w = Value(ctx, kId_qdmColorMatchingMode);
    if (w < 128 || w > 131) return w;
    if (object == 3 || w == 129) return 2;
    if ((object == 1 || object == 2) && (w == 128 || w == 130)) return 1;
    if (object == 0 && (w == 128 || w == 130)) return 6;
    return 0;
}

const char* Variant102(WORD model, ULONGLONG w) {
    if (IsOneOf(model, {143, 147, 149, 152, 156, 164}))
        return w == 2 ? "C152" : w == 6 ? "C153" : w == 32 ? "C15H" : "C151";
    if (IsOneOf(model, {160, 162, 170, 172, 179}))
        return w == 2 ? "C152" : w == 6 ? "C153" : (w == 32 || w == 36) ? "C15H" : w == 37 ? "C15B" : "C151";
    return w == 2 ? "C152" : w == 6 ? "C153" : "C151";
}

// The driver directory as ANSI followed by `file`.
void DriverPath(SettingsContext* ctx, const char* file, char* path, size_t size) {
    char directory[kPathBytes + 1] = {};
    if (const WCHAR* wide = GetDriverDirectory(ctx)) WideToAnsi(directory, wide, kPathBytes);
    std::snprintf(path, size, "%.*s%s", kPathBytes, directory, file);
}

// The path of the user's own profile (after the module loaded it), or empty.
void UserProfilePath(SettingsContext* ctx, WORD command, char* path) {
    DispatchModuleCommand(ctx, command);
    FieldDescriptor* field = FindProfilePathField(ctx);
    if (field == nullptr) return;
    std::vector<WCHAR> text(GetPackedSize(field->packed) + 261, 0);
    if (GetFieldText(ctx, field, text.data()) == nullptr) return;
    text[260] = 0;
    WideToAnsi(path, text.data(), kPathBytes);
}

}  // namespace

int SelectColourMatchingFile(CommandOutput* out, SettingCommand* s) {
    const ULONGLONG kind = s->field->valueKind;
    if (kind != 101 && kind != 102) return 0;
    SettingsContext* ctx = s->ctx;
    if (Value(ctx, kId_qdmMachineTypeColor) == 0) return 1;
    const auto model = static_cast<WORD>(ctx->modelRecord->slots[kSlotMachineId].number);
    const SHORT object = s->node.sharingKey;
    char path[2 * kPathBytes + 16] = {};
    char file[16] = {};
    if (kind == 101) {
        const char* variant = Variant101(ctx, model, object);
        if (variant == nullptr) return 1;
        std::snprintf(file, sizeof file, "ZQ%s%s.qcm", GroupOf(model), variant);
        DriverPath(ctx, file, path, sizeof path);
    } else {
        WORD command = 0;
        const ULONGLONG w = Value102(ctx, object, &command);
        if (w == 0) return 1;
        if (w >= 200 && w <= 215) {
            UserProfilePath(ctx, command, path);
        } else {
            if (model == 181)
                std::snprintf(file, sizeof file, "ZQ94C050.dat");
            else
                std::snprintf(file, sizeof file, "ZQ%s%s.qcm", GroupOf(model), Variant102(model, w));
            DriverPath(ctx, file, path, sizeof path);
        }
    }
    if (path[0] != 0) EmitCommand(out, s, path, true);
    return 1;
}
