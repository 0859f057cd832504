// The get handlers of the statuses whose records are a few settings: the opening every
// get handler makes (gates, record version, size query), the field rows that copy
// settings into fixed offsets, and the handlers whose fields depend on other settings.

#include "exclude/drv/status_get/status_get.h"


#include <cstring>
#include <string>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/codepage.h"

namespace {

// How a field row turns its setting into the record's field.
enum GetFieldForm : BYTE {
    kGetValue,
    kGetTenthMm,
    kGetMarginTenthMm,
    kGetUserUnits,
    kGetI16,
    kGetI16Text,
    kGetI16Line,
    kGetI16Image,
};

struct GetFieldRow {
    WORD status;
    BYTE offset;
    WORD setting;
    GetFieldForm form;
    BYTE fromVersion;
};

#define GET_FIELD(status, offset, setting, form, fromVersion) {status, offset, setting, form, fromVersion},
const GetFieldRow kGetFieldRows[] = {
#include "exclude/drv/status_get/status_get_fields.inc"
};
#undef GET_FIELD
static_assert(sizeof(kGetFieldRows) / sizeof(kGetFieldRows[0]) == 150,
              "status_get_fields.inc gained or lost a row: check it against the status records");

// The capability that must answer before a status can be read.
struct GetGateRow {
    WORD status;
    WORD capability;
};
constexpr GetGateRow kGetGates[] = {
    {52, 80}, {53, 81}, {54, 82}, {55, 84}, {56, 85}, {57, 87}, {265, 276}, {266, 277}, {267, 278}, {268, 280}, {269, 281},
};
static_assert(sizeof(kGetGates) / sizeof(kGetGates[0]) == 11);

constexpr DWORD kStampBeingEdited = 256;

// The i16 value of `setting` as the record's form asks: the setting itself or its
// per-object setting.
WORD ObjectValue(SettingsContext* ctx, WORD setting, GetFieldForm form) {
    const int object = form == kGetI16Text ? 0 : form == kGetI16Line ? 1 : form == kGetI16Image ? 2 : -1;
    const WORD target = object < 0 ? setting : ResolvePerObjectField(setting, object);
    return static_cast<WORD>(GetFieldValue(ctx, target));
}

// Writes the status's field rows that exist in a record of `version`.
void FillStatusFields(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    const bool marginsOn = GetFieldValue(ctx, kId_qdmFuncSelectMargin) != 0;
    for (const GetFieldRow& row : kGetFieldRows) {
        if (row.status != id || (row.fromVersion > 1 && version < row.fromVersion)) continue;
        switch (row.form) {
        case kGetValue:
            WriteLe32(record, row.offset, static_cast<DWORD>(GetFieldValue(ctx, row.setting)));
            break;
        case kGetTenthMm:
            WriteLe32(record, row.offset, SettingInTenthMm(ctx, row.setting));
            break;
        case kGetMarginTenthMm:
            WriteLe32(record, row.offset, marginsOn ? SettingInTenthMm(ctx, row.setting) : 0);
            break;
        case kGetUserUnits:
            WriteLe32(record, row.offset, static_cast<DWORD>(GetFieldInDisplayUnits(ctx, row.setting, 0)));
            break;
        default:
            WriteLe16(record, row.offset, ObjectValue(ctx, row.setting, row.form));
            break;
        }
    }
}

// The one size of a single-version status's record.
int FixedRecordSize(DWORD id) {
    switch (id) {
        case kStatusSettingsFile:
            return sizeof(StatusPresetRecord);
        case kStatusUserId:
            return static_cast<int>(kPrintMethodRecordSize1);
        case kStatusDriverInfo:
            return sizeof(StatusDriverInfoRecord);
        case kStatusCopyProtect:
            return sizeof(StatusCopyProtectRecord);
        case kStatusAuthUser:
            return sizeof(StatusAuthUserRecord);
        case kStatusAuthKey:
            return sizeof(StatusAuthKeyRecord);
        case kStatusTrayInfo:
            return sizeof(StatusTrayInfoRecord);
        case kStatusPerfectBind:
            return sizeof(StatusPerfectBindRecord);
        default:
            return static_cast<int>(kStatusRecordSize);
    }
}

// False when a gate of the status is closed.
bool GatesOpen(SettingsContext* ctx, DWORD id) {
    if (id == kStatusPageSeparation) return IsApiFunctionSwitchOn(ctx, kApiFunctionStatus73) != 0;
    for (const GetGateRow& gate : kGetGates)
        if (gate.status == id) return CapabilityAnswers(ctx, gate.capability);
    return true;
}

// The authentication mode the settings give: 0 off, 1 on, 2 on in secure mode.
DWORD AuthenticationMode(SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) == 0) return 0;
    return GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode) != 0 ? 2 : 1;
}

}  // namespace

// ---- opening and copy rules ------------------------------------------------------------

bool CapabilityAnswers(SettingsContext* ctx, DWORD capsId) {
    const int answer = AskCapsThroughDispatch(ctx, capsId, nullptr);
    return answer != -1 && answer != 0;
}

int GetStatusRecordSize(DWORD id, DWORD version) {
    const RecordVersionRow* row = GetRecordVersionRow(id, version);
    return row != nullptr ? static_cast<int>(row->size) : FixedRecordSize(id);
}

bool OpenStatusGet(SettingsContext* ctx, DWORD id, const void* record, DWORD version, int* size, int* answer) {
    *size = -1;
    *answer = -1;
    // A status whose capability is not offered is not enabled on this printer: the
    // program is told so rather than left with a general failure.
    if (!GatesOpen(ctx, id)) {
        SetApiLastError(ctx, kApiErrorNotEnabled);
        return false;
    }
    // The preset's size query is answered before its record version is looked at.
    if (id == kStatusPreset && record == nullptr) {
        *answer = sizeof(StatusPresetRecord);
        return false;
    }
    const RecordVersionRow* row = id == kStatusScale ? nullptr : GetRecordVersionRow(id, version);
    if (row != nullptr) {
        // A version whose row has no size is a record the status never had.
        if (GetCurrentApiVersion() < static_cast<int>(row->lowestApiVersion) || (version != 0 && row->size == 0)) {
            SetApiLastError(ctx, kApiErrorRecordVersion);
            return false;
        }
        *size = static_cast<int>(row->size);
    } else {
        *size = FixedRecordSize(id);
    }
    if (id == kStatusPaperRotation) *size = static_cast<int>(kStatusRecordSize);
    if (record == nullptr) {
        *answer = *size;
        return false;
    }
    return true;
}

size_t ReadSettingAnsi(SettingsContext* ctx, WORD id, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    out[0] = 0;
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return 0;
    const size_t width = GetPackedSize(field->packed);
    const UINT type = GetPackedType(field->packed);
    if (type == 10) {
        const BYTE* value = GetFieldAddress(ctx, field);
        if (value == nullptr) return 0;
        size_t length = RecordTextLength(reinterpret_cast<const char*>(value), width);
        if (length >= capacity) length = capacity - 1;
        std::memcpy(out, value, length);
        out[length] = 0;
        return length;
    }
    if (type != 11) return 0;
    std::u16string wide(width / sizeof(WCHAR) + 8, u'\0');
    if (GetFieldText(ctx, field, wide.data()) == nullptr) return 0;
    const int written =
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, out, static_cast<int>(capacity), nullptr, nullptr);
    if (written <= 0) {
        out[0] = 0;
        return 0;
    }
    out[capacity - 1] = 0;
    return std::strlen(out);
}

bool CopySettingText(SettingsContext* ctx, WORD id, void* record, size_t offset, size_t maximum, size_t minimum) {
    // Room for one byte more than the field takes, so that a longer text shows as
    // too long instead of being cut to fit.
    std::string text(maximum + 2, '\0');
    const size_t length = ReadSettingAnsi(ctx, id, text.data(), text.size());
    if (length < minimum || length > maximum) return false;
    std::memcpy(static_cast<BYTE*>(record) + offset, text.data(), length + 1);
    return true;
}

void ClearRecordBytes(void* record, size_t offset, size_t bytes) {
    std::memset(static_cast<BYTE*>(record) + offset, 0, bytes);
}

DWORD SettingInTenthMm(SettingsContext* ctx, WORD id) {
    return static_cast<DWORD>(LengthInTenthMm(static_cast<LONG>(GetFieldValue(ctx, id))));
}

// ---- handlers --------------------------------------------------------------------------

namespace {

// What a get handler does once its opening has passed: a step before the status's
// field rows are copied, the field rows (or not), and a step after them.
using GetStep = void (*)(SettingsContext* ctx, void* record, DWORD version);
struct GetHandlerRow {
    GetStep before;
    bool fields;
    GetStep after;
};

int RunGetHandler(SettingsContext* ctx, DWORD id, void* record, DWORD version, const GetHandlerRow& row) {
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    if (row.before != nullptr) row.before(ctx, record, version);
    if (row.fields) FillStatusFields(ctx, id, record, version);
    if (row.after != nullptr) row.after(ctx, record, version);
    return size;
}

// Scaling: a fit-to-paper scale is worked out again before it is read. Every
// record version is read whatever the version in force.
void RecomputeFitToPaper(SettingsContext* ctx, void*, DWORD) {
    if (GetFieldValue(ctx, kId_qdmScaleType) == kVal_PAPERDEFSCALE) RunModeForwarder(ctx, 1);
}

// The chosen watermark: stored stamps count from 1; the stamp being edited is 256.
void WriteWatermarkChoice(SettingsContext* ctx, void* record, DWORD) {
    const auto stamp = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmWmID));
    WriteLe32(record, offsetof(StatusSwitchRecord, value1), stamp == kStampBeingEdited ? kStampBeingEdited : stamp + 1);
}

// Sort: the separation sheets only where the printer has a separation cycle.
void WriteSeparationSheets(SettingsContext* ctx, void* record, DWORD version) {
    if (version < 2) return;
    const bool cycle = CapabilityAnswers(ctx, kCapsSeparationCycleMax);
    WriteLe32(record, offsetof(StatusSwitchRecord, value2),
              cycle ? static_cast<DWORD>(GetFieldValue(ctx, kId_qdmExtOutput2SeparationSheet)) : 0);
    WriteLe32(record, offsetof(StatusSwitchRecord, value3),
              cycle ? static_cast<DWORD>(GetFieldValue(ctx, kId_qdmSeparationSheetCycle)) : 0);
}

// Paper rotation: the record carries the version it was read at, and the layouts of
// version 3 only where the model lets them be chosen.
void WriteRotationVersion(SettingsContext*, void* record, DWORD version) {
    WriteLe32(record, offsetof(StatusPaperRotationRecord, version), version);
}
void WriteRotationLayouts(SettingsContext* ctx, void* record, DWORD version) {
    if (version < 3) return;
    if (IsSettingSelectable(ctx, kId_qdmNupLayout, 0, kOfferNotDisabled))
        WriteLe32(record, offsetof(StatusPaperRotationRecord, nupLayout),
                  static_cast<DWORD>(GetFieldValue(ctx, kId_qdmNupLayout)));
    if (IsSettingSelectable(ctx, kId_qdmBookLayout, 0, kOfferNotDisabled))
        WriteLe32(record, offsetof(StatusPaperRotationRecord, bookLayout),
                  static_cast<DWORD>(GetFieldValue(ctx, kId_qdmBookLayout)));
}

// Authentication (statuses 54, 59, 60): the mode only. The user name, password and
// network key that a set stored are never handed back.
void WriteAuthMode(SettingsContext* ctx, void* record, DWORD) {
    WriteLe32(record, offsetof(StatusValueRecord, value), AuthenticationMode(ctx));
}

// Preview: the user may have changed it in the user INI since the handle was opened.
void ReloadPreview(SettingsContext* ctx, void*, DWORD) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, kId_qdmPreviewPrint);
    if (field != nullptr) LoadFieldFromIni(ctx, field, GetUserIniPath(ctx), nullptr, nullptr);
}

// Load share: the interface value of the last available row for the setting's value;
// without one the field stays as the caller passed it.
void WriteLoadShare(SettingsContext* ctx, void* record, DWORD) {
    const auto value = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmLoadShare));
    for (const LoadShareRow& row : gLoadShareTable)
        if (row.available != 0 && row.settingValue == value)
            WriteLe32(record, offsetof(StatusValueRecord, value), row.interfaceValue);
}

// Index paper: 0 plain, 1 rotated, 2 rotated and shifted.
void WriteIndexShift(SettingsContext* ctx, void* record, DWORD) {
    DWORD mode = 0;
    if (GetFieldValue(ctx, kId_qdmExtOutputIndexRotation) != 0)
        mode = GetFieldValue(ctx, kId_qdmExtOutputShiftPrint) != 0 ? 2 : 1;
    WriteLe32(record, offsetof(StatusValueRecord, value), mode);
}

// Back cover: the cover type as the record numbers it while the function is on.
void WriteBackCoverMode(SettingsContext* ctx, void* record, DWORD) {
    constexpr size_t kMode = offsetof(StatusCoverRecord, mode);
    if (GetFieldValue(ctx, kId_qdmFuncSelectBack) != 0) {
        const auto type = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmBackCoverType));
        if (type == 0) WriteLe32(record, kMode, 1);
        else if (type == 2 || type == 3) WriteLe32(record, kMode, type);
    } else {
        WriteLe32(record, kMode, 0);
    }
}

// Reverse cover: types 1 and 2 while the function is on.
void WriteReverseCoverMode(SettingsContext* ctx, void* record, DWORD) {
    constexpr size_t kMode = offsetof(StatusCoverRecord, mode);
    if (GetFieldValue(ctx, kId_qdmFuncSelectReverseCover) != 0) {
        const auto type = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmReverseCoverType));
        if (type == 1 || type == 2) WriteLe32(record, kMode, type);
    } else {
        WriteLe32(record, kMode, 0);
    }
}

// Folding unit: 255 while it is off; the sub-type of the folding types that have one.
void WriteFolding(SettingsContext* ctx, void* record, DWORD) {
    const bool on = GetFieldValue(ctx, kId_qdmFunc2SelectFolding) != 0;
    const auto type = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmFoldingType));
    WriteLe32(record, offsetof(StatusFoldingRecord, type), on ? type : 255);
    WORD subType = 0;
    if (type == 5) subType = kId_qdmFoldingLongFanType;
    else if (type == 6) subType = kId_qdmFoldingCustomType;
    else if (type == 7) subType = kId_qdmFoldingProgramType;
    WriteLe32(record, offsetof(StatusFoldingRecord, subType),
              subType != 0 ? static_cast<DWORD>(GetFieldValue(ctx, subType)) : 0);
    DWORD flags = 0;
    if (GetFieldValue(ctx, kId_qdmFunc2SelectFoldingPunch) == 1) flags |= 0x1;
    if (GetFieldValue(ctx, kId_qdmFunc2SelectFoldingCorner) == 1) flags |= 0x2;
    if (GetFieldValue(ctx, kId_qdmFunc2SelectFoldingStamp) == 1) flags |= 0x4;
    WriteLe32(record, offsetof(StatusFoldingRecord, flags), flags);
}

// Quality macros: the user macro reads as off where only balance macros are offered
// and the current settings are not the user macro in use.
void WriteUseUserMacro(SettingsContext* ctx, void* record, DWORD) {
    auto answers = [ctx](DWORD caps) {
        const int value = CallCapsHandler(ctx, caps, nullptr);
        return value != -1 && value != 0;
    };
    DWORD useUserMacro = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmUseUserMacro));
    if (!answers(kCapsPrintMacroList) && answers(kCapsBalanceMacroList) &&
        GetFieldValue(ctx, kId_qdmUserPrintMacro) != kVal_USERMACRO128)
        useUserMacro = 0;
    WriteLe32(record, offsetof(StatusSwitchRecord, functionSwitch), useUserMacro);
}

// The handlers' rows: before the field rows, whether they are copied, after them.
constexpr GetHandlerRow kSettingFieldsRow = {nullptr, true, nullptr};
constexpr GetHandlerRow kScaleRow = {RecomputeFitToPaper, true, nullptr};
constexpr GetHandlerRow kWatermarkChoiceRow = {WriteWatermarkChoice, true, nullptr};
constexpr GetHandlerRow kSortRow = {nullptr, true, WriteSeparationSheets};
constexpr GetHandlerRow kPaperRotationRow = {WriteRotationVersion, true, WriteRotationLayouts};
constexpr GetHandlerRow kAuthModeRow = {WriteAuthMode, false, nullptr};
constexpr GetHandlerRow kPreviewRow = {ReloadPreview, true, nullptr};
constexpr GetHandlerRow kLoadShareRow = {WriteLoadShare, false, nullptr};
constexpr GetHandlerRow kIndexShiftRow = {WriteIndexShift, false, nullptr};
constexpr GetHandlerRow kBackCoverRow = {WriteBackCoverMode, true, nullptr};
constexpr GetHandlerRow kReverseCoverRow = {WriteReverseCoverMode, true, nullptr};
constexpr GetHandlerRow kFoldingRow = {WriteFolding, false, nullptr};
constexpr GetHandlerRow kQualityMacroRow = {nullptr, true, WriteUseUserMacro};

}  // namespace

// The handlers the status table names, each its row.
int GetStatusSettingFields(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kSettingFieldsRow);
}
int GetStatusScale(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kScaleRow);
}
int GetStatusWatermarkChoice(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kWatermarkChoiceRow);
}
int GetStatusSort(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kSortRow);
}
int GetStatusPaperRotation(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kPaperRotationRow);
}
int GetStatusAuthMode(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kAuthModeRow);
}
int GetStatusPreview(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kPreviewRow);
}
int GetStatusLoadShare(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kLoadShareRow);
}
int GetStatusIndexShift(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kIndexShiftRow);
}
int GetStatusBackCover(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kBackCoverRow);
}
int GetStatusReverseCover(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kReverseCoverRow);
}
int GetStatusFolding(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kFoldingRow);
}
int GetStatusQualityMacro(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    return RunGetHandler(ctx, id, record, version, kQualityMacroRow);
}
