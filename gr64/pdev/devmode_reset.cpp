// What a device-context reset during a document carries over: the job record of the
// old PDEV, when the two records are compatible, with the page, paper and quality
// choices of the new one; and the job's identity settings into the new context.

#include "gr64/pdev/devmode_reset.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

// A setting of the record that the new job record passes on: the setting, or with
// `wholeWord` the whole byte or word that holds its bit.
struct ResetField {
    WORD id;
    bool wholeWord;
};

// Taken from the new record before the output-paper group.
constexpr ResetField kResetPageFields[] = {
    {kId_qdmExtPrintArea, false}, {kId_dmOrientation, false}, {kId_dmPaperSize, false},
    {kId_dmCopies, false},        {kId_qdmScaleH, false},      {kId_qdmScaleV, false},
};
// Taken only when the kept record's output paper is the document's own size.
constexpr ResetField kResetOutputPaperFields[] = {
    {kId_qdmOutPaperSize, false}, {kId_dmDefaultSource, false}, {kId_dmMediaType, false},
    {kId_qdmMediaType, false},    {kId_qdmOutputTrayID, false},
};
// Taken after the output-paper group: the image, colour, quality and toner choices.
constexpr ResetField kResetQualityFields[] = {
    {kId_qdmImagePrint, false},
    {kId_qdmColorProcess, false},
    {kId_qdmExtOutputEMFSpool, false},
    {kId_qdmColorMatching, false},
    {kId_qdmColorMatchingMode, false},
    {kId_qdmICMType, false},
    {kId_qdmICMIntent, false},
    {kId_qdmAdjustMode, false},
    {kId_qdmAdjustObject, false},
    {kId_qdmColorMode, false},
    {kId_qdmCharBlack, true},
    {kId_qdmAutoCorrectPhoto, false},
    {kId_qdmDitherType, false},
    {kId_qdmBrightness, false},
    {kId_qdmContrast, false},
    {kId_qdmSaturation, false},
    {kId_qdmColorBalanceR, false},
    {kId_qdmColorBalanceG, false},
    {kId_qdmColorBalanceB, false},
    {kId_qdmPlaneUseCMYKCyan, true},
    {kId_qdmDstResolutionBoth, false},
    {kId_qdmQualityFunc168Line, true},
    {kId_qdmUseUserMacro, true},
    {kId_qdmPrintMacro, false},
    {kId_qdmBalanceMacro, false},
    {kId_qdmUserPrintMacro, false},
    {kId_qdmTTFont, false},
    {kId_qdmResBorder, false},
    {kId_qdmSmoothing, false},
    {kId_qdmExtOutputprinterSide, false},
    {kId_qdmCosmeticLine, false},
    {kId_qdmFuncSelectTonerSave, false},
    {kId_qdmTonerSave, false},
    {kId_qdmTonerSaveDensityType, false},
    {kId_qdmTonerSaveDensityText, false},
    {kId_qdmTonerSaveDensityLine, false},
    {kId_qdmTonerSaveDensityImage, false},
};
static_assert(std::size(kResetPageFields) + std::size(kResetOutputPaperFields) + std::size(kResetQualityFields) == 48);

// Value types from this one on are bit k = type - 16 of a little-endian word.
constexpr UINT kFirstBitType = 16;

// The constant catalogue row of record setting `id`, or null.
const FieldDescriptorRow* RecordRow(WORD id) {
    if (id == 0 || id > kRecordFieldCount || id > kFieldCatalogue.count) return nullptr;
    const FieldDescriptorRow* row = &kFieldCatalogue.rows[id - 1];
    return row->id == id && GetPackedArea(row->packed) == 1 ? row : nullptr;
}

ULONGLONG ReadLe(const BYTE* at, UINT size) {
    ULONGLONG value = 0;
    for (UINT i = 0; i < size && i < 8; ++i) value |= static_cast<ULONGLONG>(at[i]) << (8 * i);
    return value;
}

void WriteLe(BYTE* at, UINT size, ULONGLONG value) {
    for (UINT i = 0; i < size && i < 8; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

// Copies one setting from `from` into `to`: a bit as a bit (the other bits of its
// word stay as `to` had them), anything else as its bytes.
void CopyResetField(BYTE* to, const BYTE* from, const ResetField& field) {
    const FieldDescriptorRow* row = RecordRow(field.id);
    if (row == nullptr) return;
    const UINT size = GetPackedSize(row->packed);
    const UINT type = GetPackedType(row->packed);
    const auto offset = static_cast<size_t>(row->offset);
    if (type < kFirstBitType || field.wholeWord) {
        std::memcpy(to + offset, from + offset, size);
        return;
    }
    const ULONGLONG bit = 1ULL << (type - kFirstBitType);
    const ULONGLONG word = (ReadLe(to + offset, size) & ~bit) | (ReadLe(from + offset, size) & bit);
    WriteLe(to + offset, size, word);
}

ULONGLONG ReadRecordField(const BYTE* record, WORD id) {
    const FieldDescriptorRow* row = RecordRow(id);
    if (row == nullptr) return 0;
    const ULONGLONG word = ReadLe(record + row->offset, GetPackedSize(row->packed));
    const UINT type = GetPackedType(row->packed);
    return type >= kFirstBitType ? (word >> (type - kFirstBitType)) & 1 : word;
}

// Whether `record` is a full record of this driver: public and private parts of the
// driver's own sizes, which every offset of the reset fields lies within.
bool IsFullDriverRecord(const BYTE* record) {
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(record);
    return devmode->dmSize == GetDevmodePublicSize() && devmode->dmDriverExtra == GetDevmodePrivateSize();
}

}  // namespace

BOOL AreDevmodesResetCompatible(const BYTE* first, const BYTE* second) {
    const auto* a = reinterpret_cast<const DEVMODEW*>(first);
    const auto* b = reinterpret_cast<const DEVMODEW*>(second);
    return a->dmColor == b->dmColor && a->dmPrintQuality == b->dmPrintQuality &&
                   ReadRecordField(first, kId_qdmFuncSelectDuplex) == ReadRecordField(second, kId_qdmFuncSelectDuplex)
               ? TRUE
               : FALSE;
}

int CopyResetDevmodeFields(BYTE* kept, const BYTE* newRecord) {
    for (const ResetField& field : kResetPageFields) CopyResetField(kept, newRecord, field);
    if (ReadRecordField(kept, kId_qdmOutPaperSize) == kVal_SAME)
        for (const ResetField& field : kResetOutputPaperFields) CopyResetField(kept, newRecord, field);
    for (const ResetField& field : kResetQualityFields) CopyResetField(kept, newRecord, field);
    return 1;
}

BOOL MergeResetDevmode(BYTE* oldRecord, BYTE* newRecord) {
    if (oldRecord == nullptr || newRecord == nullptr) return FALSE;
    // Records of other sizes are left alone: the copies below assume the whole layout.
    if (!IsFullDriverRecord(oldRecord) || !IsFullDriverRecord(newRecord)) return FALSE;
    const UINT total = GetDevmodeTotalSize();
    auto* scratch = static_cast<BYTE*>(AllocZeroedBuffer(total));
    if (scratch == nullptr) return FALSE;
    BOOL merged = FALSE;
    if (AreDevmodesResetCompatible(oldRecord, newRecord)) {
        std::memcpy(scratch, newRecord, total);
        std::memcpy(newRecord, oldRecord, total);
        CopyResetDevmodeFields(newRecord, scratch);
        merged = TRUE;
    }
    GlobalFree(scratch);
    return merged;
}

void CarryJobIdentitySettings(SettingsContext* newContext, SettingsContext* oldContext) {
    if (newContext == nullptr || oldContext == nullptr) return;
    const bool longPasswords = IsBuildSwitchOn(kSwitchLongPasswords) != 0;
    const WORD jobPassword = longPasswords ? kId_wdmJOBPassword : kId_qdmJOBPassword;
    const WORD storedPassword = longPasswords ? kId_wdmStoredPassword : kId_qdmStoredPassword;
    const WORD carried[] = {kId_qdmUserCode, kId_qdmOwnerName, jobPassword, kId_qdmUserID, kId_qdmDocumentName,
                            kId_qdmTelNo,    kId_qdmTelLine,   storedPassword};
    const WORD authentication[] = {kId_wdmAuthenticationUserName, kId_wdmAuthenticationNetworkKey,
                                   kId_wdmAuthenticationPassword};
    auto carry = [&](WORD id) {
        FieldDescriptor* from = FindFieldDescriptor(oldContext, id);
        FieldDescriptor* to = FindFieldDescriptor(newContext, id);
        if (from == nullptr || to == nullptr || GetFieldAddress(oldContext, from) == nullptr) return;
        WriteFieldValue(newContext, to, ReadFieldValue(oldContext, from));
    };
    for (WORD id : carried) carry(id);
    if (IsFeatureCompiledIn(newContext, kFeatureAuthentication))
        for (WORD id : authentication) carry(id);
}
