// Set handler of the copy-protection pattern: the copy guard alone, or a pattern text
// with its font, placement and (in the pattern-only mode) its colour, density, tile
// mask and outline, each checked against the model's items before it is written.

#include "exclude/drv/status_set/status_set_copy_protect.h"

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/api_fonts.h"

namespace {

using Rec = StatusCopyProtectRecord;
// Turns one record into the copy-protection settings, with the mode deciding how much of the
// record is used. SetCopyProtect finishes early for off and for the guard alone; for a pattern it
// reads and checks the text, font, placement and outline first and writes the pattern settings in
// one block at the end. Item values go through ValuePasses and free numbers through InItemRange.
// The position decides the rest of the placement: one special value means repetition, which brings
// line pitch and reversal into use.
constexpr size_t kTextSize = sizeof(Rec::text);
constexpr size_t kFontSize = sizeof(Rec::fontName);
constexpr size_t kTextChars = 64;

enum : DWORD { kOff = 0, kGuardOnly = 1, kPatternOnly = 2, kGuardAndPattern = 3 };
enum : DWORD { kOutlineNone = 0, kOutline = 3, kWhiteBackground = 255 };

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

// True when `value` lies within the minimum and maximum of setting `id`'s numeric
// item; false when the setting has no numeric item.
bool InItemRange(SettingsContext* ctx, WORD id, DWORD value) {
    const ModelOffset data = GetItemData(id, ctx);
    // The item's data is read as a numeric record only after its layout is confirmed, because
    // other layouts hold no minimum and maximum at this place.
    if (data == 0 || ItemDataLayout(GetItemTypeWord(id, ctx)) != kItemDataNumeric) return false;
    NumericItemValue range;
    if (!ReadImageRecord(ctx->modelImage, data, &range)) return false;
    // The limits are signed, so the value is compared as signed: 0xFFFFFFFF counts as -1 and
    // passes where the minimum is -1 or lower.
    const auto v = static_cast<LONG>(value);
    return v >= range.minimum && v <= range.maximum;
}


}  // namespace

int SetCopyProtect(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD mode = At(record, offsetof(Rec, mode));
    if (SwitchedOff(ctx, kId_qdmFuncSelectCopyProtect, record, offsetof(Rec, mode))) return 1;
    SetFieldValue(ctx, kId_qdmFuncSelectCopyProtect, 1);
    if (mode == kGuardOnly) {
        // This mode uses no pattern, so the text is emptied and the call ends before the font and
        // placement fields are looked at.
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectCopyGuard, 1);
        WriteSettingText(ctx, kId_qdmCopyProtectChar, "");
        return 1;
    }
    if (mode != kPatternOnly && mode != kGuardAndPattern) return -1;

    const DWORD color = At(record, offsetof(Rec, color));
    const DWORD density = At(record, offsetof(Rec, density));
    const DWORD tileMask = At(record, offsetof(Rec, tileMask));
    const DWORD switchPattern = At(record, offsetof(Rec, switchPattern));
    // Colour, density, tile mask and pattern switch count in this mode alone; with guard and
    // pattern together they are neither checked nor written. A tile mask of 0 means no mask and
    // skips the item check.
    if (mode == kPatternOnly) {
        if (!ValuePasses(ctx, kId_qdmCopyProtectColor, color) || !ValuePasses(ctx, kId_qdmCopyProtectDensity, density) ||
            (tileMask != 0 && !ValuePasses(ctx, kId_qdmCopyProtectTileMask, tileMask)) || switchPattern > 1)
            return -1;
    }

    char text[kTextSize + 1];
    char font[kFontSize + 1];
    CopyRecordText(record, offsetof(Rec, text), kTextSize, text);
    CopyRecordText(record, offsetof(Rec, fontName), kFontSize, font);
    // The pattern text may be empty but not longer than 64 bytes, while a font name is required.
    if (std::strlen(text) > kTextChars || font[0] == 0) return -1;
    if (!IsFontInstalled(ctx, font)) {
        SetApiLastError(ctx, kSetErrorFontMissing);
        return -1;
    }

    const DWORD size = At(record, offsetof(Rec, fontPoint));
    const DWORD style = At(record, offsetof(Rec, fontStyle));
    // The point size is a free number within limits and the style one of the item's values, so
    // each has its own kind of check.
    if (!InItemRange(ctx, kId_qdmCopyProtectFontPoint, size) || !ValuePasses(ctx, kId_qdmCopyProtectFontStyle, style))
        return -1;
    const DWORD position = At(record, offsetof(Rec, position));
    const DWORD angle = At(record, offsetof(Rec, angle));
    const DWORD pitch = At(record, offsetof(Rec, linePitch));
    const DWORD reverse = At(record, offsetof(Rec, reverse));
    const DWORD outline = At(record, offsetof(Rec, outline));
    // A position the item accepts is a fixed place. The one other value let through stands for
    // repetition, so from here on repeat is simply the opposite of placed.
    const bool placed = ValuePasses(ctx, kId_qdmCopyProtectPosi, position);
    if (!placed && position != kVal_CopyProtectPosi_64) return -1;
    const bool repeat = !placed;
    if (repeat && (!InItemRange(ctx, kId_qdmCopyProtectLinePitch, pitch) || reverse > 1)) return -1;
    // An angle is used with repetition or with position 0. For another position it is not checked,
    // and 0 is written in its place below.
    const bool angled = repeat || position == 0;
    if (angled && !InItemRange(ctx, kId_qdmCopyProtectAngle, angle)) return -1;
    if (outline != kOutlineNone && outline != kOutline && outline != kWhiteBackground) return -1;

    // The pattern text is written once, with the font, below.
    SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectCopyGuard, mode == kGuardAndPattern ? 1 : 0);
    if (mode == kPatternOnly) {
        SetFieldValue(ctx, kId_qdmCopyProtectColor, color);
        SetFieldValue(ctx, kId_qdmCopyProtectDensity, density);
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectMaskPattern, tileMask != 0 ? 1 : 0);
        if (tileMask != 0) SetFieldValue(ctx, kId_qdmCopyProtectTileMask, tileMask);
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectSwitchPattern, switchPattern);
        // White background and outline exclude each other, so setting one clears the other;
        // outline values 0 and 3 are handled further down.
        if (outline == kWhiteBackground) {
            SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectWhiteBackground, 1);
            SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectOutline, 0);
        }
    }
    // Repetition leaves the stored position alone, and a fixed place leaves the stored pitch and
    // reversal alone; the repeat switch tells which of them applies.
    if (repeat) {
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectRepeat, 1);
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectReverse, reverse);
        SetFieldValue(ctx, kId_qdmCopyProtectLinePitch, pitch);
    } else {
        SetFieldValue(ctx, kId_qdmCopyProtectPosi, position);
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectRepeat, 0);
    }
    // An unused angle is reset to 0 so that one from an earlier call does not stay in force.
    SetFieldValue(ctx, kId_qdmCopyProtectAngle, angled ? angle : 0);
    // Value 3 switches the outline on and 0 switches it off; both clear the white background.
    if (outline == kOutline || outline == kOutlineNone) {
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectOutline, outline == kOutline ? 1 : 0);
        SetFieldValue(ctx, kId_qdmCopyProtectFuncSelectWhiteBackground, 0);
    }
    WriteSettingText(ctx, kId_qdmCopyProtectChar, text);
    WriteSettingText(ctx, kId_qdmCopyProtectFontName, font);
    SetFieldValue(ctx, kId_qdmCopyProtectFontPoint, size);
    SetFieldValue(ctx, kId_qdmCopyProtectFontStyle, style);
    return 1;
}
