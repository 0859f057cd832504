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
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/offer_tests.h"

namespace {
// Under this text format the record must carry a text, which is then stored; under another format
// the stored string stays as it was.
constexpr DWORD kTextFormatPrinted = 2;
constexpr DWORD kNoShiftEdge = 0;

// Every record field here is read as a 32-bit little-endian value at a byte offset, so offsets
// come from offsetof on the matching record type.
DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

// The margin switch's effective node, or 0.
ModelOffset MarginSwitchNode(SettingsContext* ctx) { return GetEffectiveItemNode(kId_qdmFuncSelectMargin, ctx); }
// Only the answer 1 counts as restricted. The node must exist, so callers rule out 0 before they
// ask.
bool MarginSwitchRestricted(SettingsContext* ctx, ModelOffset node) {
    return IsOptionRestricted(node, 0, ctx) == 1;
}
// The functions beside the shift need the margin switch present and free to use.
bool MarginSwitchUsable(SettingsContext* ctx) {
    const ModelOffset node = MarginSwitchNode(ctx);
    return node != 0 && !MarginSwitchRestricted(ctx, node);
}

// The handlers call this only once their checks have passed, so a refused record leaves the shared
// switch as it was.
void MarginSwitchOn(SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmFuncSelectMargin, 1); }

// One of date, page number and text: its flag bit, select setting, position and
// format settings, and the record offsets of position and format.
struct HeaderFooterPart {
    // This is the part's bit in the record's flags, not a value of the select setting, which is
    // written as 1 or 0.
    DWORD bit;
    WORD select;
    WORD position;
    WORD format;
    size_t positionAt;
    size_t formatAt;
};
using HeaderFooter = StatusHeaderFooterRecord;
// SetHeaderFooter walks this table twice, first to check and then to write. A further row would
// also need its bit in the 0x7 mask there, or the part would never be seen as on.
constexpr HeaderFooterPart kHeaderFooterParts[] = {
    {0x1, kId_qdmHFFuncSelectDate, kId_qdmHFDatePosi, kId_qdmHFDateForm, offsetof(HeaderFooter, datePosition),
     offsetof(HeaderFooter, dateFormat)},
    {0x2, kId_qdmHFFuncSelectPage, kId_qdmHFPagePosi, kId_qdmHFPageForm, offsetof(HeaderFooter, pagePosition),
     offsetof(HeaderFooter, pageFormat)},
    {0x4, kId_qdmHFFuncSelectString, kId_qdmHFStrPosi, kId_qdmHFStrForm, offsetof(HeaderFooter, textPosition),
     offsetof(HeaderFooter, textFormat)},
};
// Must stay equal to the bit in the text row of the table, as only the text part has a string to
// check and store.
constexpr DWORD kTextBit = 0x4;

}  // namespace

// All three values are checked before the first is written. With direction 0 the two margins are
// still checked and stored, so they must be in range even then.
int SetShiftMargin(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusShiftMarginRecord;
    const DWORD direction = At(record, offsetof(Record, direction));
    // The conversion comes before the check because the setting is judged and stored in internal
    // units, not in the record's tenths of a millimetre.
    const DWORD x = TenthMmToInternal(At(record, offsetof(Record, marginX)));
    const DWORD y = TenthMmToInternal(At(record, offsetof(Record, marginY)));
    if (!ValuePasses(ctx, kId_qdmShiftDir, direction) || !ValuePasses(ctx, kId_qdmShiftMarginX, x) ||
        !ValuePasses(ctx, kId_qdmShiftMarginY, y))
        return -1;
    SetFieldValue(ctx, kId_qdmShiftDir, direction);
    SetFieldValue(ctx, kId_qdmShiftMarginX, x);
    SetFieldValue(ctx, kId_qdmShiftMarginY, y);
    // The record has no switch: no edge is the shift switched off. The margin switch
    // stays as it is then, as the binding margins and the header and footer share it.
    if (direction != kNoShiftEdge) MarginSwitchOn(ctx);
    return 1;
}

int SetEdgeCorner(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    const DWORD on = At(record, offsetof(StatusSwitchRecord, functionSwitch));
    // Switching off clears only this function's own setting. The corner in the record is not
    // checked, the stored corner stays, and so does the shared margin switch.
    if (on == 0) {
        SetFieldValue(ctx, kId_qdmFunc2SelectEdgeCorner, 0);
        return 1;
    }
    const DWORD corner = At(record, offsetof(StatusSwitchRecord, value1));
    if (!ValuePasses(ctx, kId_qdmCornerPosi, corner)) return -1;
    MarginSwitchOn(ctx);
    // A nonzero switch value is stored as it came, not reduced to 1.
    SetFieldValue(ctx, kId_qdmFunc2SelectEdgeCorner, on);
    SetFieldValue(ctx, kId_qdmCornerPosi, corner);
    return 1;
}

// The record has no separate switch: one setting holds the overlap choice, and any value that
// passes, 0 included, also turns the margin switch on.
int SetMarginOverlap(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    const DWORD overlap = At(record, offsetof(StatusValueRecord, value));
    if (!ValuePasses(ctx, kId_qdmFuncSelectMarginOverlap, overlap)) return -1;
    MarginSwitchOn(ctx);
    SetFieldValue(ctx, kId_qdmFuncSelectMarginOverlap, overlap);
    return 1;
}

int SetCropMarks(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    const DWORD crops = At(record, offsetof(StatusCropMarksRecord, crops));
    const DWORD cropsFirst = At(record, offsetof(StatusCropMarksRecord, cropsFirst));
    // The second value counts only when crops is 1. With crops 2, for example, cropsFirst is
    // neither checked nor written, and the stored one stays.
    const bool first = crops == 1;
    if (!ValuePasses(ctx, kId_qdmFuncSelectCrops, crops)) return -1;
    if (first && !ValuePasses(ctx, kId_qdmFuncSelectCropsFirst, cropsFirst)) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectCrops, crops);
    if (first) SetFieldValue(ctx, kId_qdmFuncSelectCropsFirst, cropsFirst);
    MarginSwitchOn(ctx);
    return 1;
}

int SetCreepMargin(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (!MarginSwitchUsable(ctx)) return -1;
    // Both lengths are converted and checked before either is written, so one length out of range
    // refuses the pair.
    const DWORD inside = TenthMmToInternal(At(record, offsetof(StatusCreepMarginRecord, inside)));
    const DWORD outside = TenthMmToInternal(At(record, offsetof(StatusCreepMarginRecord, outside)));
    if (!ValuePasses(ctx, kId_qdmCreepMarginInside, inside) || !ValuePasses(ctx, kId_qdmCreepMarginOutside, outside))
        return -1;
    SetFieldValue(ctx, kId_qdmCreepMarginInside, inside);
    SetFieldValue(ctx, kId_qdmCreepMarginOutside, outside);
    MarginSwitchOn(ctx);
    return 1;
}

// Works in two passes: everything the flags select is checked first, then the settings are
// written. Flags of 0 are valid and switch all three parts off.
int SetHeaderFooter(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    constexpr size_t kFontAt = offsetof(StatusHeaderFooterRecord, fontName);
    constexpr size_t kFontSize = sizeof(StatusHeaderFooterRecord::fontName);
    constexpr size_t kTextAt = offsetof(StatusHeaderFooterRecord, text);
    constexpr size_t kTextSize = sizeof(StatusHeaderFooterRecord::text);
    constexpr size_t kOrderAt = offsetof(StatusHeaderFooterRecord, order);
    constexpr size_t kFlagsAt = offsetof(StatusHeaderFooterRecord, flags);
    constexpr size_t kPointAt = offsetof(StatusHeaderFooterRecord, fontPoint);
    // Unlike MarginSwitchUsable, this lets a model without a margin switch node through; only a
    // restricted switch refuses.
    if (const ModelOffset node = MarginSwitchNode(ctx); node != 0 && MarginSwitchRestricted(ctx, node)) return -1;
    if (!IsRecordVersionUsable(id, record)) return -1;
    // Undefined flag bits are cleared in the caller's record, which the verification reads.
    const DWORD flags = At(record, kFlagsAt) & 0x7;
    // Flags of 0xD, for example, become 0x5, which selects date and text. The record keeps the
    // masked value even if a later check refuses.
    WriteLe32(record, kFlagsAt, flags);
    const bool printedText =
        (flags & kTextBit) != 0 && At(record, offsetof(StatusHeaderFooterRecord, textFormat)) == kTextFormatPrinted;
    for (const HeaderFooterPart& part : kHeaderFooterParts) {
        // Position and format of a part that is off are not checked, so the caller may leave
        // anything there.
        if ((flags & part.bit) == 0) continue;
        if (!ValuePasses(ctx, part.position, At(record, part.positionAt)) ||
            !ValuePasses(ctx, part.format, At(record, part.formatAt)))
            return -1;
    }
    // The extra byte holds the terminator, as a text may fill its whole field without a closing
    // zero.
    char text[kTextSize + 1];
    CopyRecordText(record, kTextAt, kTextSize, text);
    if (printedText && text[0] == 0) return -1;
    // Where the record is older than version 2 or the order is not offered, the order is ignored
    // rather than refused.
    const bool withOrder = RecordVersion(record) >= 2 && IsCapabilityOffered(ctx, kCapsHeaderFooterOrder);
    // The font matters only when some part is printed, so with flags of 0 an empty or missing font
    // does not refuse the record.
    if (flags != 0) {
        char font[kFontSize + 1];
        CopyRecordText(record, kFontAt, kFontSize, font);
        if (font[0] == 0) return -1;
        if (IsFontInstalled(ctx, font) == 0) {
            // A missing font gets its own error code, so the caller can tell it from a value out
            // of range.
            SetApiLastError(ctx, kSetErrorFontMissing);
            return -1;
        }
        if (!ValuePasses(ctx, kId_qdmHFFontPoint, At(record, kPointAt))) return -1;
        if (withOrder && !ValuePasses(ctx, kId_qdmHFFuncSelectOrder, At(record, kOrderAt))) return -1;
    }
    for (const HeaderFooterPart& part : kHeaderFooterParts) {
        const bool on = (flags & part.bit) != 0;
        // Parts that are off are written too, so the record replaces the earlier selection instead
        // of adding to it. With flags 0x5 the page number is switched off, but its stored position
        // and format remain.
        SetFieldValue(ctx, part.select, on ? 1 : 0);
        if (!on) continue;
        SetFieldValue(ctx, part.position, At(record, part.positionAt));
        SetFieldValue(ctx, part.format, At(record, part.formatAt));
    }
    if (printedText) WriteRecordText(ctx, kId_qdmHFString, record, kTextAt, kTextSize);
    // With no part on, the margin switch, font, size and order all keep their stored values.
    if (flags != 0) {
        MarginSwitchOn(ctx);
        WriteRecordText(ctx, kId_qdmHFFontName, record, kFontAt, kFontSize);
        SetFieldValue(ctx, kId_qdmHFFontPoint, At(record, kPointAt));
        if (withOrder) SetFieldValue(ctx, kId_qdmHFFuncSelectOrder, At(record, kOrderAt));
    }
    return 1;
}
