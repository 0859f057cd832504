// Set handlers of the margin functions (image shift, edge and corner, overlap, crop
// marks, creep, date/page/text in the margin). They share the margin switch, which
// each turns on with its function; lengths arrive in tenths of a millimetre.

#include "exclude/drv/status_set/status_set_margins.h"

#include "exclude/drv/support/api_fonts.h"

#include "core/model/node_queries.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/offer_tests.h"

namespace {

constexpr DWORD kCapsHeaderFooterOrder = 79;
constexpr DWORD kTextFormatPrinted = 2;

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

// The margin switch's effective node, or 0.
ModelOffset MarginSwitchNode(SettingsContext* ctx) { return GetEffectiveItemNode(kId_qdmFuncSelectMargin, ctx); }
bool MarginSwitchRestricted(SettingsContext* ctx, ModelOffset node) {
    return IsOptionRestricted(node, 0, ctx) == 1;
}
// The functions beside the shift need the margin switch present and free to use.
bool MarginSwitchUsable(SettingsContext* ctx) {
    const ModelOffset node = MarginSwitchNode(ctx);
    return node != 0 && !MarginSwitchRestricted(ctx, node);
}

void MarginSwitchOn(SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmFuncSelectMargin, 1); }

// One of date, page number and text: its flag bit, select setting, position and
// format settings, and the record offsets of position and format.
struct HeaderFooterPart {
    DWORD bit;
    WORD select;
    WORD position;
    WORD format;
    size_t positionAt;
};
constexpr HeaderFooterPart kHeaderFooterParts[] = {
    {0x1, kId_qdmHFFuncSelectDate, kId_qdmHFDatePosi, kId_qdmHFDateForm, 44},
    {0x2, kId_qdmHFFuncSelectPage, kId_qdmHFPagePosi, kId_qdmHFPageForm, 52},
    {0x4, kId_qdmHFFuncSelectString, kId_qdmHFStrPosi, kId_qdmHFStrForm, 60},
};
constexpr DWORD kTextBit = 0x4;

}  // namespace

int SetShiftMargin(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD x = TenthMmToInternal(At(record, 8));
    const DWORD y = TenthMmToInternal(At(record, 12));
    if (!ValuePasses(ctx, kId_qdmShiftDir, At(record, 4)) || !ValuePasses(ctx, kId_qdmShiftMarginX, x) ||
        !ValuePasses(ctx, kId_qdmShiftMarginY, y))
        return -1;
    SetFieldValue(ctx, kId_qdmShiftDir, At(record, 4));
    SetFieldValue(ctx, kId_qdmShiftMarginX, x);
    SetFieldValue(ctx, kId_qdmShiftMarginY, y);
    MarginSwitchOn(ctx);
    return 1;
}

int SetEdgeCorner(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    const DWORD on = At(record, 28);
    if (on == 0) {
        SetFieldValue(ctx, kId_qdmFunc2SelectEdgeCorner, 0);
        return 1;
    }
    if (!ValuePasses(ctx, kId_qdmCornerPosi, At(record, 4))) return -1;
    MarginSwitchOn(ctx);
    SetFieldValue(ctx, kId_qdmFunc2SelectEdgeCorner, on);
    SetFieldValue(ctx, kId_qdmCornerPosi, At(record, 4));
    return 1;
}

int SetMarginOverlap(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    if (!ValuePasses(ctx, kId_qdmFuncSelectMarginOverlap, At(record, 4))) return -1;
    MarginSwitchOn(ctx);
    SetFieldValue(ctx, kId_qdmFuncSelectMarginOverlap, At(record, 4));
    return 1;
}

int SetCropMarks(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    const bool first = At(record, 4) == 1;
    if (!ValuePasses(ctx, kId_qdmFuncSelectCrops, At(record, 4))) return -1;
    if (first && !ValuePasses(ctx, kId_qdmFuncSelectCropsFirst, At(record, 8))) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectCrops, At(record, 4));
    if (first) SetFieldValue(ctx, kId_qdmFuncSelectCropsFirst, At(record, 8));
    MarginSwitchOn(ctx);
    return 1;
}

int SetCreepMargin(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    const DWORD inside = TenthMmToInternal(At(record, 4));
    const DWORD outside = TenthMmToInternal(At(record, 8));
    if (!ValuePasses(ctx, kId_qdmCreepMarginInside, inside) || !ValuePasses(ctx, kId_qdmCreepMarginOutside, outside))
        return -1;
    SetFieldValue(ctx, kId_qdmCreepMarginInside, inside);
    SetFieldValue(ctx, kId_qdmCreepMarginOutside, outside);
    MarginSwitchOn(ctx);
    return 1;
}

int SetHeaderFooter(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    constexpr size_t kFontAt = offsetof(StatusHeaderFooterRecord, fontName);
    constexpr size_t kFontSize = sizeof(StatusHeaderFooterRecord::fontName);
    constexpr size_t kTextAt = offsetof(StatusHeaderFooterRecord, text);
    constexpr size_t kTextSize = sizeof(StatusHeaderFooterRecord::text);
    constexpr size_t kOrderAt = offsetof(StatusHeaderFooterRecord, order);
    if (const ModelOffset node = MarginSwitchNode(ctx); node != 0 && MarginSwitchRestricted(ctx, node)) return -1;
    if (!IsRecordVersionUsable(id, record)) return -1;
    // Undefined flag bits are cleared in the caller's record, which the verification reads.
    const DWORD flags = At(record, 4) & 0x7;
    WriteLe32(record, 4, flags);
    const bool printedText = (flags & kTextBit) != 0 && At(record, 64) == kTextFormatPrinted;
    for (const HeaderFooterPart& part : kHeaderFooterParts) {
        if ((flags & part.bit) == 0) continue;
        if (!ValuePasses(ctx, part.position, At(record, part.positionAt)) ||
            !ValuePasses(ctx, part.format, At(record, part.positionAt + 4)))
            return -1;
    }
    char text[kTextSize + 1];
    CopyRecordText(record, kTextAt, kTextSize, text);
    if (printedText && text[0] == 0) return -1;
    const bool withOrder = RecordVersion(record) >= 2 && IsCapabilityOffered(ctx, kCapsHeaderFooterOrder);
    if (flags != 0) {
        char font[kFontSize + 1];
        CopyRecordText(record, kFontAt, kFontSize, font);
        if (font[0] == 0) return -1;
        if (IsFontInstalled(ctx, font) == 0) {
            SetApiLastError(ctx, kSetErrorFontMissing);
            return -1;
        }
        if (!ValuePasses(ctx, kId_qdmHFFontPoint, At(record, 40))) return -1;
        if (withOrder && !ValuePasses(ctx, kId_qdmHFFuncSelectOrder, At(record, kOrderAt))) return -1;
    }
    for (const HeaderFooterPart& part : kHeaderFooterParts) {
        const bool on = (flags & part.bit) != 0;
        SetFieldValue(ctx, part.select, on ? 1 : 0);
        if (!on) continue;
        SetFieldValue(ctx, part.position, At(record, part.positionAt));
        SetFieldValue(ctx, part.format, At(record, part.positionAt + 4));
    }
    if (printedText) WriteRecordText(ctx, kId_qdmHFString, record, kTextAt, kTextSize);
    if (flags != 0) {
        MarginSwitchOn(ctx);
        WriteRecordText(ctx, kId_qdmHFFontName, record, kFontAt, kFontSize);
        SetFieldValue(ctx, kId_qdmHFFontPoint, At(record, 40));
        if (withOrder) SetFieldValue(ctx, kId_qdmHFFuncSelectOrder, At(record, kOrderAt));
    }
    return 1;
}
