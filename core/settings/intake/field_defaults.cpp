// Field default table and its walker. Handlers come in five kinds: constants (always
// rewritten), permitted lists and ranges (kept in pass 2 while plausible), values of
// the ModelRecord, and a few settings with rules of their own.

#include "core/settings/intake/field_defaults.h"

#include "core/model/value_check.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/language_table.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"

namespace {

enum : WORD {
    kFirstWalkId = 35,
    kLastWalkId = 719,
};

int Write(SettingsContext* ctx, FieldDescriptor* field, DWORD value) {
    WriteFieldValue(ctx, field, value);
    return 0;
}

// Pass 1 writes the parameter; pass 2 keeps the value while `keep` holds.
int KeepOrWrite(bool keep, int pass, SettingsContext* ctx, FieldDescriptor* field, DWORD parameter) {
    if (pass == 2 && keep) return 1;
    return Write(ctx, field, parameter);
}

DWORD ModelNumber(const SettingsContext* ctx, int slot) {
    return static_cast<DWORD>(ctx->modelRecord->slots[slot].number);
}

bool InRange(DWORD value, LONG low, LONG high) {
    const auto v = static_cast<LONG>(value);
    return v >= low && v <= high;
}

// Kind A: constants, written in both passes.
int DefaultConstant(WORD, DWORD, FieldDescriptor* field, DWORD parameter, int, SettingsContext* ctx) {
    return Write(ctx, field, parameter);
}
int DefaultQvexVersion(WORD, DWORD, FieldDescriptor* field, DWORD, int, SettingsContext* ctx) {
    return Write(ctx, field, ModelNumber(ctx, kSlotQvexVer));
}

// Kind B: the setting's own permitted-value list; a setting without a list is
// always rewritten.
int DefaultListed(WORD id, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    const ItemValueList* list = FindItemValueList(id);
    const bool keep = list != nullptr && IsValueInValueList(list, static_cast<LONG>(value));
    return KeepOrWrite(keep, pass, ctx, field, parameter);
}

// Kind C: ranges.
int DefaultScale(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    return KeepOrWrite(InRange(value, 20, 400), pass, ctx, field, parameter);
}
int DefaultMargin(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    const auto dpi = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionW));
    return KeepOrWrite(value <= TenthMmToDotsUnsigned(500, dpi), pass, ctx, field, parameter);
}
int DefaultFontPoint(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    return KeepOrWrite(InRange(value, 6, 100), pass, ctx, field, parameter);
}
int DefaultColorAdjust(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    return KeepOrWrite(InRange(value, -50, 50), pass, ctx, field, parameter);
}
int DefaultGamma(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    return KeepOrWrite(InRange(value, 1, 9), pass, ctx, field, parameter);
}
int DefaultSeparationCycle(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass,
                           SettingsContext* ctx) {
    return KeepOrWrite(InRange(value, 1, 99), pass, ctx, field, parameter);
}
int DefaultPaperSource(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    return KeepOrWrite(IsStandardDefaultSource(static_cast<LONG>(value), ctx) != 0, pass, ctx, field, parameter);
}

// Kind D: values of the ModelRecord.
int DefaultMachineId(WORD, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    const DWORD machine = ModelNumber(ctx, kSlotMachineId);
    return KeepOrWrite(value == machine, pass, ctx, field, machine);
}
// The print quality of the public part when it is a valid one, else the model's 600.
int DefaultResolution(DWORD value, FieldDescriptor* field, int pass, SettingsContext* ctx, int slot) {
    const auto quality = static_cast<LONG>(GetFieldValue(ctx, kId_dmPrintQuality));
    const DWORD wanted = IsValidPrintQuality(quality, ctx) ? static_cast<DWORD>(quality) : ModelNumber(ctx, slot);
    return KeepOrWrite(IsValidPrintQuality(static_cast<LONG>(value), ctx) != 0, pass, ctx, field, wanted);
}
int DefaultResolutionW(WORD, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    return DefaultResolution(value, field, pass, ctx, 38);
}
int DefaultResolutionH(WORD, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    return DefaultResolution(value, field, pass, ctx, 39);
}
int DefaultLanguage(WORD, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    return KeepOrWrite(IsKnownLanguageId(static_cast<WORD>(value)) != 0, pass, ctx, field, ModelNumber(ctx, 40));
}
int DefaultDisplayLanguage(WORD, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    return KeepOrWrite(IsKnownLanguageId(static_cast<WORD>(value)) != 0, pass, ctx, field, ModelNumber(ctx, 41));
}
int DefaultDisplayUnit(WORD id, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    return KeepOrWrite(IsValueInFieldDomain(id, static_cast<LONG>(value)) != 0, pass, ctx, field,
                       ModelNumber(ctx, 42));
}
int DefaultExtPrintArea(WORD id, DWORD value, FieldDescriptor* field, DWORD, int pass, SettingsContext* ctx) {
    return KeepOrWrite(IsValueInFieldDomain(id, static_cast<LONG>(value)) != 0, pass, ctx, field,
                       ModelNumber(ctx, 44));
}

// Kind E: settings with rules of their own.
int DefaultPresetNumber(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass,
                        SettingsContext* ctx) {
    return KeepOrWrite(value <= 127 || value == 255, pass, ctx, field, parameter);
}
int DefaultOutputPaper(WORD, DWORD value, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    const bool standard = (value >= 1 && value <= 118) || IsValueInFieldDomain(kId_dmPaperSize, static_cast<LONG>(value));
    return KeepOrWrite(standard || value == 1024, pass, ctx, field, parameter);
}
int DefaultOutputTray(WORD, DWORD, FieldDescriptor* field, DWORD parameter, int pass, SettingsContext* ctx) {
    return KeepOrWrite(true, pass, ctx, field, parameter);
}
int DefaultWatermark(WORD, DWORD, FieldDescriptor*, DWORD, int, SettingsContext*) { return 0; }
int DefaultNeverWritten(WORD, DWORD, FieldDescriptor*, DWORD, int, SettingsContext*) { return 1; }

#define DEFAULT_ROW(id, handler, parameter) {id, handler, parameter},
constexpr FieldDefaultRow kFieldDefaultTable[] = {
#include "core/settings/intake/field_default_rows.inc"
    {0, nullptr, 0},
};
#undef DEFAULT_ROW
static_assert(sizeof(kFieldDefaultTable) / sizeof(kFieldDefaultTable[0]) == kFieldDefaultRowCount + 1);
static_assert(kFieldDefaultTable[0].id == 35 && kFieldDefaultTable[582].id == 617 &&
              kFieldDefaultTable[583].id == 649 && kFieldDefaultTable[615].id == 712);

}  // namespace

const FieldDefaultRow* GetFieldDefaultTable() { return kFieldDefaultTable; }

int ApplyFieldDefaultTable(const void* /*record*/, SettingsContext* ctx, int pass) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return kFirstWalkId;
    WORD id = kFirstWalkId;
    // The row is taken by position, not looked up by id: the rows stored for 649 and
    // 681-712 thus meet ids 618-650 and never act. Looking rows up by id would apply
    // their constants to qdmGroupMediaType, qdmPrintMode and the folding settings
    // and reset those six settings after every merge.
    for (int visited = 0; id <= kLastWalkId && visited < kFieldDefaultRowCount; ++id, ++visited) {
        if (id > ctx->catalogue->count) break;
        FieldDescriptor* field = &ctx->catalogue->rows[id - 1];
        const auto value = static_cast<DWORD>(ReadFieldValue(ctx, field));
        // The settings the model knows are checked against its rules; only those
        // whose catalogue row carries no symbol key get the table's default.
        if (EnforceFieldValue(id, value, ctx) != kAnswerNotLinked) continue;
        const FieldDefaultRow& row = kFieldDefaultTable[id - kFirstWalkId];
        if (row.handler != nullptr) row.handler(id, value, field, row.parameter, pass, ctx);
    }
    return id;
}

DWORD GetNupKindForNupType(DWORD nupType, DWORD* sideWord) {
    if (sideWord != nullptr) *sideWord = nupType == 3 ? 2 : 1;
    switch (nupType) {
        case 1: case 2: case 3: return 1;
        case 33: case 34: case 37: case 38: return 2;
        case 65: case 66: case 69: case 70: return 3;
        case 97: case 98: case 101: case 102: return 4;
        case 129: case 130: return 11;
        case 161: case 162: case 163: case 164: return 10;
        case 32769: case 32770: case 32771: return 9;
        default: return 0;
    }
}

namespace {

DWORD (*gNupKinds)(DWORD) = nullptr;

}  // namespace

DWORD GetNupKindForNupType(DWORD nupType) {
    return gNupKinds != nullptr ? gNupKinds(nupType) : GetNupKindForNupType(nupType, nullptr);
}

void QvexUseNupKinds(DWORD (*answer)(DWORD nupType)) {
    gNupKinds = answer;
}
