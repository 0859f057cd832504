// Default settings records: building a context's starting record, the private
// header, the identity tests of a private part and its step-wise version conversion.

#include "core/settings/intake/default_settings.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "core/settings/core_variants.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/intake/public_field_checks.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

// Makes a context's first settings buffer and judges whether a stored record may be used for it.
// CreateSettingsBufferVariant points ctx->settings at a new buffer while it works, because the
// helpers read and write through that pointer, and puts the former one back at the end. The buffer
// is filled from the printer's default record when that passes the identity tests; otherwise it is
// built from the model's defaults, and a fully current printer record is then laid over it. Area
// offsets have to be in the buffer before fields are accessed by id, so they are written first and
// again after a record is copied in. The version functions compare a record with the driver and
// step an older one forward.
constexpr int kFirstWorkFieldRow = 745;
// Subtracted from the item default of qdmPresetNo, so a default of 121 is stored as 2. The
// subtraction is unsigned and expects a default of at least 119.
constexpr WORD kFirstPresetOption = 119;

DWORD ModelNumber(const ModelRecord& model, int slot) { return static_cast<DWORD>(model.slots[slot].number); }

// The field keeps its value while the administrator's lock on it is set.
bool IsLockedField(const SettingsContext* ctx, WORD id) {
    switch (id) {
        case kId_dmDefaultSource: return IsTrayLocked(ctx) != 0;
        case kId_qdmMediaType: return IsMediaLocked(ctx) != 0;
        case kId_qdmNUPPOSTKind: return IsNupKindLocked(ctx) != 0;
        case kId_qdmFuncSelectDuplex: return IsDuplexLocked(ctx) != 0;
        case kId_qdmLockPrnMethod: return IsPrintTypeLocked(ctx) != 0;
        case kId_qdmLockDstResolutionBoth: return IsResolutionLocked(ctx) != 0;
        case kId_dmColor:
        case kId_qdmColor: return IsColorLocked(ctx) != 0;
        case kId_qdmFuncSelectMargin: return IsHeaderFooterLocked(ctx) != 0;
        default: return false;
    }
}

void SetLanguages(SettingsContext* ctx, WORD language) {
    SetFieldValue(ctx, kId_qdmLanguageID, language);
    SetFieldValue(ctx, kId_qdmDspLanguageID, language);
}

void SetLanguagesFromHelpFile(SettingsContext* ctx) {
    SetLanguages(ctx, GetHelpFileLanguageId(ctx));
}

// The core's defaults: the font table's settings and the locked fields keep their
// values; the languages follow the printer's help file.
bool KeepsCoreValue(SettingsContext* ctx, WORD id) {
    // The id range is inclusive at both ends and goes by number, so a setting numbered between the
    // two is kept as well.
    return (id >= kId_qdmFontTableNum && id <= kId_qdmOptionFont) || IsLockedField(ctx, id);
}
// FillModelDefaultsVariant asks the first function which fields to skip and the second for the
// language. Another variant can change both without a copy of the fill loop.
constexpr DefaultsVariant kCoreDefaults = {&KeepsCoreValue, &GetHelpFileLanguageId};

// A wide text of the ModelRecord into `width` ANSI bytes at `offset`.
void WriteAnsiText(BYTE* record, UINT offset, int width, LPCWSTR text) {
    // Zeroed first, and `width` bytes are copied whatever the length of the text, so nothing of an
    // earlier, longer text stays in the field. `width` may be at most 32, the size of this array.
    char ansi[32] = {};
    WideToAnsi(ansi, text != nullptr ? text : u"", width);
    std::memcpy(record + offset, ansi, static_cast<size_t>(width));
}

// Driver-type compatibility: model type 0 or 1 requires the same value in the record.
bool IsDriverTypeCompatible(const BYTE* record) {
    // The identity tests get a bare record without a context, so they measure it against the
    // process-wide kModelRecord. A model type above 1 puts no demand on the record.
    const DWORD modelType = ModelNumber(kModelRecord, kSlotDriverType);
    if (modelType > 1) return true;
    return GetDmDriverType(record, GetDevmodeTotalSize()) == modelType;
}

// Leaves out private size and format version on purpose of its callers: each adds the stricter
// checks it needs.
bool IsSameFormatAndMachine(const BYTE* record) {
    const DWORD size = GetDevmodeTotalSize();
    return GetDmFormatWord(record, size) == ModelNumber(kModelRecord, kSlotFormatWord) &&
           GetDmMachineID(record, size) == ModelNumber(kModelRecord, kSlotMachineId) && IsDriverTypeCompatible(record);
}

bool IsOwnPrivateSize(const BYTE* record) {
    return GetDmPrivateSizeWord(record, GetDevmodeTotalSize()) == GetDevmodePrivateSize();
}

}  // namespace

// --- private header ---

void WritePrivateHeader(BYTE* record, const SettingsContext* ctx) {
    // The numbers come from the context's own model record, while the identity tests compare with
    // kModelRecord. A record written here passes IsPrivatePartCurrent only where the two agree.
    if (record == nullptr || ctx == nullptr || ctx->modelRecord == nullptr) return;
    const ModelRecord& model = *ctx->modelRecord;
    std::memcpy(record + kOffsetSignature, "QVEX", 5);  // its terminator is overwritten next
    WriteLe32(record, kOffsetPageWeaver, 0);
    WriteLe32(record, kOffsetFormatWord, ModelNumber(model, kSlotFormatWord));
    WriteLe32(record, kOffsetPrivateSize, GetDevmodePrivateSize());
    WriteLe32(record, kOffsetFormatVersion, ModelNumber(model, kSlotFormatVersion));
    WriteAreaOffsets(record);
}

// Fills the three 16-byte texts, a null text counting as empty, then clears from byte 276 up to
// the format word. The clear stops right before that word, so the value WritePrivateHeader put
// there survives when this runs second, as it does in BuildDefaultSettings.
void WritePrivateHeaderStrings(BYTE* record, const SettingsContext* ctx) {
    if (record == nullptr || ctx == nullptr || ctx->modelRecord == nullptr) return;
    const ModelRecord& model = *ctx->modelRecord;
    WriteAnsiText(record, kOffsetIniFileName, 16, model.slots[kSlotUserIniName].text);
    WriteAnsiText(record, kOffsetCdcVersion, 16, model.slots[kSlotCdcVersion].text);
    WriteAnsiText(record, kOffsetQpjlVersion, 16, model.slots[kSlotQpjlVersion].text);
    // qdmQcomMark, qdmQcomVersion, qdmQcomMember and qdmQcomCaps: empty.
    std::memset(record + 276, 0, kOffsetFormatWord - 276);
}

// --- identity tests ---

int IsPrivatePartWellFormed(const BYTE* record) {
    // Looks at the texts only. A record of another model can pass, so ClassifyPrivatePart uses
    // this as its first gate and not as proof of identity.
    if (record == nullptr) return 0;
    const DWORD size = GetDevmodeTotalSize();
    return IsDmIniFileNameValid(record, size) && IsDmCdcVersionValid(record, size) &&
                   IsDmQpjlVersionValid(record, size) && IsDmTrackIdValid(record, size) &&
                   IsDmCopyProtectFontNameValid(record, size) && IsDmHFFontNameValid(record, size) &&
                   IsDmHFStringValid(record, size)
               ? 1
               : 0;
}

// The strictest of the identity tests: format word, machine id, driver type, private size and
// format version must all agree. A record from an older driver version fails here even when its
// layout has the same size.
int IsPrivatePartCurrent(const BYTE* record) {
    if (record == nullptr) return 0;
    return IsSameFormatAndMachine(record) && IsOwnPrivateSize(record) &&
                   GetDmFormatVersion(record, GetDevmodeTotalSize()) ==
                       ModelNumber(kModelRecord, kSlotFormatVersion)
               ? 1
               : 0;
}

// Private size is not compared, so a record of the same model from a version with another private
// size can still reach the version comparison in ClassifyPrivatePart.
int IsPrivatePartSameModel(const BYTE* record) {
    return record != nullptr && IsSameFormatAndMachine(record) ? 1 : 0;
}

int IsPrivatePartSameModelAndSize(const BYTE* record) {
    return record != nullptr && IsSameFormatAndMachine(record) && IsOwnPrivateSize(record) ? 1 : 0;
}

// The tests run from cheap refusal to full match. Only a well-formed record of the same model that
// is not current gets a version verdict; null fails the first test and is answered with replace,
// so the -1 of CheckDevmodeVersion does not come out of here.
int ClassifyPrivatePart(const BYTE* record) {
    if (!IsPrivatePartWellFormed(record)) return kPrivatePartReplace;
    if (IsPrivatePartCurrent(record)) return kPrivatePartAccept;
    if (IsPrivatePartSameModel(record)) return CheckDevmodeVersion(record);
    return kPrivatePartReplace;
}

// A dmSize that puts the version word outside a settings buffer cannot be read:
// such a record is replaced rather than read past its end.
int CheckDevmodeVersion(const BYTE* record) {
    if (record == nullptr) return -1;
    // Byte 68 holds dmSize, where the private part begins, and the version word lies 137 bytes
    // into that part. With a dmSize of 220 it is read at 357, which needs a buffer of at least 361
    // bytes.
    const UINT at = ReadLe16(record, 68) + 137u;
    if (at + 4 > GetSettingsBufferSize()) return kPrivatePartReplace;
    return CompareDriverVersions(ReadLe32(record, at), ModelNumber(kModelRecord, kSlotFormatVersion));
}

// Versions are major * 100 + minor. Against driver 310, record 305 gives 1 (same major, older
// minor), 310 or 412 gives 0, and 250 gives 2 (older major).
int CompareDriverVersions(DWORD recordVersion, DWORD driverVersion) {
    const DWORD recordMajor = recordVersion / 100;
    const DWORD driverMajor = driverVersion / 100;
    // Comes before the test for equal majors, so two versions below 300 give 2 even when they are
    // the same, such as 210 and 210.
    if (recordMajor < 3 && driverMajor < 3) return 2;
    if (recordMajor == driverMajor) return recordVersion % 100 < driverVersion % 100 ? 1 : 0;
    return recordMajor > driverMajor ? 0 : 2;
}

// --- version conversion ---

int RunDevmodeConversionSteps(DWORD fromVersion, DWORD toVersion, SettingsContext* ctx) {
    // The conversion itself is an item of the model's data, found by name. Without that item, or
    // with a key of 0, nothing is run and the answer is 0.
    const SymbolRow* symbol = FindSymbolByName("QPD_ConvertDevmode");
    if (ctx == nullptr || symbol == nullptr || symbol->symbolKey == 0) return 0;
    // Each step announces its version in wdmConvertVersion and then runs the item. From 305 to 308
    // the steps are 306, 307 and 308. When fromVersion is not below toVersion no step runs, and
    // the answer is still 1.
    for (DWORD step = fromVersion + 1; step <= toVersion; ++step) {
        SetFieldValue(ctx, kId_wdmConvertVersion, step);
        RunItemTransactByKey(symbol->symbolKey, 0, ctx);
        // The field is read back because the item may move it: one that has already reached the
        // target version ends the loop early.
        if (static_cast<DWORD>(GetFieldValue(ctx, kId_wdmConvertVersion)) >= toVersion) break;
    }
    return 1;
}

// Acts only on verdict 1, an older minor version under the same major. The starting version is
// read from `record`, but the steps change the context's settings, so the record's contents must
// already be there.
int UpgradeOldDevmode(const BYTE* record, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || CheckDevmodeVersion(record) != 1) return 0;
    const DWORD version = ModelNumber(*ctx->modelRecord, kSlotFormatVersion);
    const int ran = RunDevmodeConversionSteps(ReadLe32(record, ReadLe16(record, 68) + 137u), version, ctx);
    BYTE* priv = GetPrivatePart(ctx);
    // Stamped whether or not the steps ran; the return value alone tells the caller that they did.
    if (priv != nullptr) WriteLe32(priv, 137, version);
    return ran;
}

// --- building the record ---

void ResetFieldToDefault(SettingsContext* ctx, FieldDescriptor* field) {
    if (ctx == nullptr || field == nullptr) return;
    const auto id = static_cast<WORD>(field->id);
    SetFieldOptionValue(ctx, field, static_cast<DWORD>(GetItemDefault(id, ctx)));
}

// Rows are filled in catalogue order, and the languages, font names and character sets are set
// after the loop so that they replace whatever the rows' own defaults put there. The header goes
// in first because it carries the area offsets.
void FillModelDefaultsVariant(SettingsContext* ctx, const DefaultsVariant& variant) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->catalogue == nullptr) return;
    WritePrivateHeader(ctx->settings, ctx);
    for (int row = 0; row < ctx->catalogue->count; ++row) {
        FieldDescriptor* field = &ctx->catalogue->rows[row];
        const auto id = static_cast<WORD>(field->id);
        // Tested before keepsValue, so a variant cannot hold this field back. The default is an
        // option number and the field stores its distance from the first preset option.
        if (id == kId_qdmPresetNo) {
            SetFieldOptionValue(ctx, field, static_cast<DWORD>(GetItemDefault(id, ctx)) - kFirstPresetOption);
            continue;
        }
        // A kept field is not cleared: it retains whatever the buffer holds at this moment, which
        // is 0 in a freshly zeroed buffer.
        if (variant.keepsValue(ctx, id)) continue;
        SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
    }
    SetLanguages(ctx, variant.languageId(ctx));
    WCHAR face[64] = {};
    // One face serves both the header/footer font and the copy-protect font.
    GetDefaultFontFace(ctx, face, 64);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmHFFontName), face);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmCopyProtectFontName), face);
    SetAuthCharsetsFromSystem(ctx, 3);
    SetFieldToSystemCharset(ctx, kId_qdmCharSet);
    LoadDriverId(ctx);
}

void FillModelDefaults(SettingsContext* ctx) {
    FillModelDefaultsVariant(ctx, kCoreDefaults);
}

// Both callers run this after their loops over the catalogue, so the model's text is what remains
// in the field.
void SetDriverVersionText(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return;
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmDriverVersion), ctx->modelRecord->slots[kSlotModelFileVersion].text);
}

// Resets the rows of area 3, looking no earlier than row 745. Unlike RefreshStoredFieldDefaults it
// does not ask about locks, so a locked field in this area is reset too.
void RefreshWorkFieldDefaults(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return;
    for (int row = kFirstWorkFieldRow; row < ctx->catalogue->count; ++row) {
        const FieldDescriptor& field = ctx->catalogue->rows[row];
        if (GetPackedArea(field.packed) != 3) continue;
        const auto id = static_cast<WORD>(field.id);
        SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
    }
    SetDriverVersionText(ctx);
}

namespace {

// The stored-settings area lies outside the printer's record: an adopted record
// brings none of it, and a setting no printer data or INI key holds would stay 0 (the
// bypass tray's paper read as none, its tray as missing). Each gets its model default
// first, as a record built afresh gives them; the stored settings load over them.
void RefreshStoredFieldDefaults(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return;
    for (int row = 0; row < ctx->catalogue->count; ++row) {
        const FieldDescriptor& field = ctx->catalogue->rows[row];
        if (GetPackedArea(field.packed) != 2) continue;
        const auto id = static_cast<WORD>(field.id);
        if (KeepsCoreValue(ctx, id)) continue;
        SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
    }
}

}  // namespace

// The derived settings are computed after the default table has been applied, so they see its
// values. There is no null check here: the context and its settings buffer must exist.
void FinishDefaultSettings(SettingsContext* ctx) {
    ApplyFieldDefaultTable(ctx->settings, ctx, 1);
    RefreshDerivedSettings(ctx->settings, ctx, 1);
    WritePrivateHeaderStrings(ctx->settings, ctx);
}

void SetEnvironmentBytes(SettingsContext* ctx) { SetEnvironmentBytesVariant(ctx, FALSE); }

// Most bytes get fixed starting values; the others describe the system, the user's rights and the
// printer. The qdmLogCodeUse setting is read here, so the defaults must already be filled in, as
// BuildDefaultSettings does.
void SetEnvironmentBytesVariant(SettingsContext* ctx, BOOL readCompanionPrograms) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    SetCallSrc(ctx, 1);
    SetOSKind(ctx, IsNt5OrLater() ? 2 : 1);
    SetTSEFlag(ctx, IsTerminalServicesCached(ctx->printer) ? 1 : 0);
    SetAdminFlag(ctx, HasAdminRights(ctx) ? 1 : 0);
    SetBatchInst(ctx, 1);
    SetPrintLog(ctx, 0);
    SetBiDirect(ctx, 0);
    SetNoPermission(ctx, 0);
    RefreshPrinterEnvironmentBytes(ctx);
    SetUserCodeFIX(ctx, GetFieldValue(ctx, kId_qdmLogCodeUse) != 0 ? 1 : 0);
    SetUserCodeGet(ctx, 0);
    // When FALSE, both program bytes become 0 without any lookup, since the && below stops before
    // IsCompanionProgramInstalled is called.
    const bool read = readCompanionPrograms != FALSE;
    SetPWInstalled(ctx, read && IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) ? 1 : 0);
    SetPLInstalled(ctx, read && IsCompanionProgramInstalled(kCompanionPreview, ctx) ? 1 : 0);
    SetPropertyType(ctx, 0);
    SetUserCodeDLL(ctx, 0);
}

// The order matters: fields are filled before the public ones are validated, and derived values
// and environment bytes come after that because they read what was filled.
void BuildDefaultSettings(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    CoreVariantsInUse().fillModelDefaults(ctx);
    SetDriverVersionText(ctx);
    ValidatePublicFields(ctx->settings, 1, ctx);
    FinishDefaultSettings(ctx);
    CoreVariantsInUse().setEnvironmentBytes(ctx);
    // Set once more at the end, so the help file's language wins even when the selected variant
    // took its languages from elsewhere.
    SetLanguagesFromHelpFile(ctx);
}

// The format version is not compared, so a record of the same model and size but another version
// is still adopted. On a 0 from the identity test nothing is rolled back; the caller has to build
// over the buffer.
int AdoptPrinterDefaultDevmode(SettingsContext* ctx) {
    if (LoadPrinterDefaultDevmode(ctx) == 0) return 0;
    return IsPrivatePartSameModelAndSize(ctx->settings);
}

void AdoptCurrentPrinterDevmode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
    if (info == nullptr) return;
    const DEVMODEW* stored = info->pDevMode;
    const auto* built = reinterpret_cast<const DEVMODEW*>(ctx->settings);
    // The sizes are compared with both the built record and the driver's own figures before
    // IsPrivatePartCurrent, the last operand, looks into the private part. A record of another
    // length is turned away before that.
    if (stored != nullptr && stored->dmSize != 0 && stored->dmDriverExtra != 0 && stored->dmDriverVersion != 0 &&
        stored->dmSize == built->dmSize && stored->dmDriverExtra == built->dmDriverExtra &&
        stored->dmDriverVersion == built->dmDriverVersion && stored->dmSize == GetDevmodePublicSize() &&
        stored->dmDriverExtra == GetDevmodePrivateSize() &&
        IsPrivatePartCurrent(reinterpret_cast<const BYTE*>(stored))) {
        // Replaces the whole printer record, the area offsets included, which is why they are
        // written again right after.
        std::memcpy(ctx->settings, stored, GetDevmodeTotalSize());
        WriteAreaOffsets(ctx->settings);
    }
    // `stored` was taken from this block, so the block is released only once the copy is done.
    GlobalFree(info);
}

BYTE* CreateDefaultSettingsBuffer(SettingsContext* ctx, int mode) {
    return CreateSettingsBufferVariant(ctx, mode, TRUE);
}

BYTE* CreateSettingsBufferVariant(SettingsContext* ctx, int mode, BOOL refreshWorkDefaults) {
    if (ctx == nullptr || ctx->modelRecord == nullptr || ctx->catalogue == nullptr) return nullptr;
    auto* buffer = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
    if (buffer == nullptr) return nullptr;
    // Kept so that the context gets its own settings back. The early returns above leave the
    // context untouched.
    BYTE* former = ctx->settings;
    ctx->settings = buffer;
    // The area words must name this buffer's layout before any typed access.
    WriteAreaOffsets(buffer);
    // The adoption is the left operand, so it is tried in mode 3 as well, and only its result is
    // then ignored. Fields that the fill skips therefore keep whatever the attempt left in the
    // buffer.
    if (AdoptPrinterDefaultDevmode(ctx) == 1 && mode != 3) {
        WriteAreaOffsets(buffer);
        // The adopted record does not supply areas 2 and 3, so they get model defaults here. On
        // the other branch the full build covers them.
        if (refreshWorkDefaults) {
            RefreshStoredFieldDefaults(ctx);
            RefreshWorkFieldDefaults(ctx);
        }
        if (mode == 1) RefreshDerivedSettings(buffer, ctx, 1);
    } else {
        BuildDefaultSettings(ctx);
        // Laid over the finished defaults, since it compares the printer's record with the sizes
        // and version already in the buffer.
        AdoptCurrentPrinterDevmode(ctx);
    }
    // The defaults are the record as built, not settings written since: the dialog
    // engine reads the write state to tell the latter.
    for (int row = 0; row < ctx->catalogue->count; ++row) ctx->catalogue->rows[row].flags &= ~kWriteStateMask;
    // The new buffer is not installed in the context: the caller owns it and decides where it
    // goes. The write-state flags cleared above belong to the context's catalogue, so they are
    // cleared for the former settings too.
    ctx->settings = former;
    return buffer;
}

void ResetFieldToModelDefault(SettingsContext* ctx, WORD id) {
    ResetFieldToDefault(ctx, FindFieldDescriptor(ctx, id));
}
