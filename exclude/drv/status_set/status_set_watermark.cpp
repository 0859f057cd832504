// Set handlers of the watermarks: the one being edited, which is checked against the
// model's lists and saved into the interface's stamp slot while the current settings
// stay as they were, and the one chosen for printing.

#include "exclude/drv/status_set/status_set_watermark.h"

#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/value_names.h"
#include "core/store/user_lists.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/api_fonts.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/heap.h"

namespace {
// Stamp number of the interface's own slot, kept apart from the stored stamps. SetWatermarkDef and
// CopyStampToSlot both save into it, and SetWatermarkChoice accepts it as a choice. Stored stamps
// are numbered from 1 in the interface and from 0 in the store, while this number is used
// unchanged on both sides.
constexpr int kStampSlot = 256;
// The option word of this build: bit 0 (clear) would refuse the edit on a
// terminal-services printer.
constexpr DWORD kBuildOptionFlags = 8;

using Rec = StatusWatermarkDefRecord;
// Field widths in the record, with no room counted for a terminator: a text may fill its field
// completely, so the copies in WatermarkShape are one byte longer.
constexpr size_t kTextSize = sizeof(Rec::text);
constexpr size_t kFontSize = sizeof(Rec::fontName);
constexpr size_t kFileSize = sizeof(Rec::imagePath);
constexpr size_t kSecureFileChars = 32;

// Fields are read by offset as little-endian 32-bit values, unsigned, so a negative number in the
// record turns into a huge one and fails the upper-limit tests below.
DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }
bool InList(WORD setting, DWORD value) { return IsValueInFieldDomain(setting, static_cast<LONG>(value)) != 0; }
bool IsFlag(DWORD value) { return value <= 1; }

// Which kinds capability 77 offers two-plane printing for; false when its list
// cannot be had for want of memory (last error 100).
bool ReadTwoPlaneKinds(SettingsContext* ctx, bool* forText, bool* forImage) {
    *forText = *forImage = false;
    // The first call passes no buffer and only asks for the length. An answer of 0 or -1 means
    // that two-plane printing is not offered, which is a valid result with both flags false, not a
    // failure.
    const int count = AskCapabilityKeepingError(ctx, kCapsTwoPlaneStampList, nullptr);
    if (count <= 0) return true;
    // GPTR gives zeroed, fixed memory: an entry the second call leaves unfilled reads as 0 and
    // matches neither kind, and the pointer itself can be handed to GlobalFree.
    auto* list = static_cast<LONG*>(GlobalAlloc(GPTR, sizeof(LONG) * static_cast<size_t>(count)));
    if (list == nullptr) {
        SetApiLastError(ctx, kSetErrorGeneral);
        return false;
    }
    const int filled = AskCapabilityKeepingError(ctx, kCapsTwoPlaneStampList, list);
    // Both bounds matter because the two answers may differ: with count 2 and filled 3 only two
    // entries are read, and with filled -1 none are.
    for (int i = 0; i < filled && i < count; ++i) {
        *forText = *forText || list[i] == 1;
        *forImage = *forImage || list[i] == 2;
    }
    GlobalFree(list);
    return true;
}

// What the record describes, and what its version and the printer add to it.
struct WatermarkShape {
    DWORD kind;
    bool textLike;   // text, or secure text (the secure kind with a text)
    bool secureText;
    bool twoPlane;   // version 3, kind 1 or 2, and two-plane printing offered for it
    bool order;      // version 3, kind 1 or 2, and capability 78 offered
    char text[kTextSize + 1];
    char fontName[kFontSize + 1];
    // For kinds 2 and 3 this must name a file that passes CheckRecordFile; for kind 128 it is only
    // limited in length and may be empty.
    char file[kFileSize + 1];
};

// Step 7's tests; false refuses (with code 8 or 10 where the test names one).
bool PassesWatermarkTests(SettingsContext* ctx, const void* record, const WatermarkShape& w) {
    // Runs before any field of the record is written to the settings, so WriteWatermark can store
    // the values without checking them again. The fields tested depend on the kind; a field that
    // does not apply to it is mostly ignored rather than refused.
    const DWORD kind = w.kind;
    if ((w.textLike || kind == kVal_WmKind_2) && !InList(kId_wdmWmPosi, At(record, offsetof(Rec, position)))) return false;
    if ((kind == kVal_WmKind_1 || kind == kVal_WmKind_2 || kind == kVal_WmKind_3 || w.secureText) &&
        !IsFlag(At(record, offsetof(Rec, opaque))))
        return false;
    if (!IsFlag(At(record, offsetof(Rec, firstPageOnly)))) return false;
    if (w.textLike) {
        if (!InList(kId_wdmWmFontStyle, At(record, offsetof(Rec, fontStyle))) ||
            !InList(kId_wdmWmEffect, At(record, offsetof(Rec, effect))) || At(record, offsetof(Rec, density)) > 100 ||
            At(record, offsetof(Rec, angle)) >= 360 || w.fontName[0] == 0)
            return false;
        // Reached only with a non-empty font name. A missing font gets its own last error so that
        // the caller can tell it from a bad value.
        if (!IsFontInstalled(ctx, w.fontName)) {
            SetApiLastError(ctx, kSetErrorFontMissing);
            return false;
        }
    }
    const DWORD color = At(record, offsetof(Rec, colorCode));
    if (kind == kVal_WmKind_1) {
        if (w.text[0] == 0) return false;
        // With two-plane printing the colour is not looked up, since SetWatermarkDef has already
        // put 0 in its place and the model's list need not contain 0.
        if (!(RecordVersion(record) >= 3 && w.twoPlane) && !InList(kId_wdmWmColor, color)) return false;
    }
    if (w.secureText && color != 0 && color != 4 && color != 5) return false;
    const DWORD size = At(record, offsetof(Rec, pointOrScale));
    // The same field holds a point size for text and a scale for kind 2, hence two ranges, both
    // inclusive: 6 to 999 here and 30 to 999 below. A value of 20 passes as a point size but not
    // as a scale.
    if (w.textLike && (size < 6 || size > 999)) return false;
    if (kind == kVal_WmKind_2 && (size < 30 || size > 999)) return false;
    if (kind == kVal_WmKind_2 || kind == kVal_WmKind_3) {
        if (w.file[0] == 0) return false;
        if (!CheckRecordFile(ctx, kind == kVal_WmKind_2 ? kRecordFileImage : kRecordFileOverlay, w.file)) {
            SetApiLastError(ctx, kApiErrorFileUnusable);
            return false;
        }
    }
    // Exactly 32 characters still pass; 33 are refused.
    if (kind == kVal_WmKind_128 && std::strlen(w.file) > kSecureFileChars) return false;
    const DWORD position = At(record, offsetof(Rec, position));
    // Turned text is accepted only at positions 0 and 64. An angle of 45 at position 1 is refused,
    // although each value passes its own test above.
    if (w.textLike && At(record, offsetof(Rec, angle)) != 0 && position != 0 && position != 64) return false;
    if (w.secureText) {
        if (At(record, offsetof(Rec, linePitch)) >= 1000 || !InList(kId_wdmWmTextPattern, At(record, offsetof(Rec, textPattern))) ||
            !InList(kId_wdmWmTilePattern, At(record, offsetof(Rec, tilePattern))) ||
            !InList(kId_wdmWmTileColor, At(record, offsetof(Rec, tileColor))) ||
            At(record, offsetof(Rec, tileDensity)) > 100 || !InList(kId_wdmWmTileMask, At(record, offsetof(Rec, tileMask))))
            return false;
    }
    if (kind == kVal_WmKind_128 && !InList(kId_wdmWmSecretPattern, At(record, offsetof(Rec, secretPattern)))) return false;
    if (w.twoPlane && !IsFlag(At(record, offsetof(Rec, twoPlanePrint)))) return false;
    if (w.order && !IsFlag(At(record, offsetof(Rec, order)))) return false;
    return true;
}


// Red, green and blue of palette colour `key` into three settings; none without a row.
void WritePaletteColor(SettingsContext* ctx, DWORD key, WORD red, WORD green, WORD blue) {
    // A colour without a palette row leaves the three component settings as they are; only the
    // colour code written by the caller changes.
    const PaletteColor* row = FindPaletteColor(key);
    if (row == nullptr) return;
    SetFieldValue(ctx, red, row->red);
    SetFieldValue(ctx, green, row->green);
    SetFieldValue(ctx, blue, row->blue);
}

// Step 8's writes into the watermark settings.
void WriteWatermark(SettingsContext* ctx, const void* record, const WatermarkShape& w) {
    const DWORD kind = w.kind;
    SetFieldValue(ctx, kId_qdmWmKind, kind);
    if (w.textLike) SetFieldValue(ctx, kId_wdmWmUnit, 0);
    if (w.textLike || kind == kVal_WmKind_2) SetFieldValue(ctx, kId_wdmWmPosi, At(record, offsetof(Rec, position)));
    SetFieldValue(ctx, kId_wdmWmOpaque, At(record, offsetof(Rec, opaque)));
    SetFieldValue(ctx, kId_wdmWmPage, At(record, offsetof(Rec, firstPageOnly)));
    // The record has no page range of its own here, so both ends are fixed at page 1.
    SetFieldValue(ctx, kId_wdmWmStartPage, 1);
    SetFieldValue(ctx, kId_wdmWmEndPage, 1);
    if (w.textLike) {
        const DWORD color = At(record, offsetof(Rec, colorCode));
        SetFieldValue(ctx, kId_wdmWmFontStyle, At(record, offsetof(Rec, fontStyle)));
        SetFieldValue(ctx, kId_wdmWmEffect, At(record, offsetof(Rec, effect)));
        SetFieldValue(ctx, kId_wdmWmColor, color);
        WritePaletteColor(ctx, color, kId_wdmWmColorR, kId_wdmWmColorG, kId_wdmWmColorB);
        SetFieldValue(ctx, kId_wdmWmDensity, At(record, offsetof(Rec, density)));
        SetFieldValue(ctx, kId_wdmWmFontPoint, At(record, offsetof(Rec, pointOrScale)));
        SetFieldValue(ctx, kId_wdmWmAngle, At(record, offsetof(Rec, angle)));
        WriteSettingText(ctx, kId_wdmWmChar, w.text);
        WriteSettingText(ctx, kId_wdmWmFontName, w.fontName);
    }
    if (kind == kVal_WmKind_2) SetFieldValue(ctx, kId_wdmWmFontScale, At(record, offsetof(Rec, pointOrScale)));
    // The three kinds share one setting for the file text, whatever the text means for the kind.
    if (kind == kVal_WmKind_2 || kind == kVal_WmKind_3 || kind == kVal_WmKind_128) WriteSettingText(ctx, kId_wdmWmImage, w.file);
    if (w.secureText) {
        const DWORD tileColor = At(record, offsetof(Rec, tileColor));
        SetFieldValue(ctx, kId_wdmWmLinePitch, At(record, offsetof(Rec, linePitch)));
        SetFieldValue(ctx, kId_wdmWmTextPattern, At(record, offsetof(Rec, textPattern)));
        SetFieldValue(ctx, kId_wdmWmTilePattern, At(record, offsetof(Rec, tilePattern)));
        SetFieldValue(ctx, kId_wdmWmTileColor, tileColor);
        WritePaletteColor(ctx, tileColor, kId_wdmWmTileColorR, kId_wdmWmTileColorG, kId_wdmWmTileColorB);
        SetFieldValue(ctx, kId_wdmWmTileDensity, At(record, offsetof(Rec, tileDensity)));
        SetFieldValue(ctx, kId_wdmWmTileMask, At(record, offsetof(Rec, tileMask)));
        // Only bit 0 of the field counts, and the setting takes 2 for on: a field of 3 stores 2, a
        // field of 2 stores 0.
        SetFieldValue(ctx, kId_wdmWmTileRotate, (At(record, offsetof(Rec, tileRotate)) & 1) != 0 ? 2 : 0);
    }
    if (kind == kVal_WmKind_128) {
        // Also runs when the text is empty, which textLike above does not cover, so the setting
        // then holds an empty text instead of an earlier one.
        WriteSettingText(ctx, kId_wdmWmChar, w.text);
        SetFieldValue(ctx, kId_wdmWmSecretPattern, At(record, offsetof(Rec, secretPattern)));
    }
    // Written only when the shape says the field applies; otherwise the setting keeps its value,
    // because an older record may not carry the field.
    if (w.twoPlane) SetFieldValue(ctx, kId_wdmWMPrinterStamp2PlanePrint, At(record, offsetof(Rec, twoPlanePrint)));
    if (w.order) SetFieldValue(ctx, kId_wdmWMFuncSelectOrder, At(record, offsetof(Rec, order)));
}

}  // namespace

// Works in a fixed order: gather the record into a WatermarkShape, decide which optional fields
// count, test everything, then write the settings under a snapshot and save them as the stamp.
// Answers 1 when the stamp is stored and -1 on refusal.
int SetWatermarkDef(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    if (!IsRecordVersionUsable(id, record)) return -1;
    const DWORD version = RecordVersion(record);
    WatermarkShape w{};
    w.kind = At(record, offsetof(Rec, kind));
    CopyRecordText(record, offsetof(Rec, text), kTextSize, w.text);
    CopyRecordText(record, offsetof(Rec, fontName), kFontSize, w.fontName);
    CopyRecordText(record, offsetof(Rec, imagePath), kFileSize, w.file);
    w.secureText = w.kind == kVal_WmKind_128 && w.text[0] != 0;
    w.textLike = w.kind == kVal_WmKind_1 || w.secureText;

    bool twoPlaneText = false;
    bool twoPlaneImage = false;
    // The two later fields are considered only for version 3 records of kinds 1 and 2. For others
    // the capability is not asked, so a failed allocation there cannot refuse them.
    const bool laterFields = version >= 3 && (w.kind == kVal_WmKind_1 || w.kind == kVal_WmKind_2);
    if (laterFields && !ReadTwoPlaneKinds(ctx, &twoPlaneText, &twoPlaneImage)) return -1;
    if (!InList(kId_qdmWmKind, w.kind)) return -1;
    // Kind 128 needs three things at once: API version 3 in force, a record of version 2 or later,
    // and function 1 switched on.
    if (w.kind == kVal_WmKind_128 && (GetCurrentApiVersion() < 3 || version < 2 || !IsApiFunction1On(ctx))) return -1;
    // With the flags at 8, bit 0 is clear (8 & 1 is 0), so the condition ends here and neither the
    // terminal-services test nor the rest is evaluated.
    if ((kBuildOptionFlags & 1) != 0 && IsTerminalServicesContext(ctx) &&
        (GetFieldValue(ctx, kId_qdmAdmin) == 0 || w.kind == kVal_WmKind_3))
        return -1;

    SetFieldValue(ctx, kId_wdmWmChar, 0);
    SetFieldValue(ctx, kId_wdmWmImage, 0);
    // Each kind looks at its own offer: a printer listing only 2 gives two-plane printing to kind
    // 2 and not to kind 1.
    w.twoPlane = laterFields && (w.kind == kVal_WmKind_1 ? twoPlaneText : twoPlaneImage);
    w.order = laterFields && IsCapabilityOffered(ctx, kCapsWatermarkOrder);
    // With two-plane printing the text's colour is the printer's choice.
    if (w.kind == kVal_WmKind_1 && version >= 3 && twoPlaneText) WriteLe32(record, offsetof(Rec, colorCode), 0);
    if (!PassesWatermarkTests(ctx, record, w)) return -1;

    // SaveStamp is given only a slot number, so the watermark has to be in the current settings
    // while it runs. The snapshot must be taken before the writes and popped after the save, or
    // the edited watermark would stay in force.
    PushSettingsSnapshot(ctx);
    WriteWatermark(ctx, record, w);
    // The result is kept and judged after the pop, so the snapshot is taken off the stack on
    // failure as well.
    const int saved = SaveStamp(ctx, kStampSlot);
    PopSettingsSnapshot(ctx, TRUE);
    // A stamp that could not be stored is refused; the last file status says why.
    if (!saved) {
        SetApiLastError(ctx, kSetErrorGeneral);
        return -1;
    }
    return 1;
}

int SetWatermarkChoice(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    // When the switch is off, the record's number is neither checked nor stored.
    if (SwitchedOff(ctx, sw, record, offsetof(StatusSwitchRecord, functionSwitch))) return 1;
    const DWORD number = At(record, offsetof(StatusSwitchRecord, value1));
    if (number == static_cast<DWORD>(kStampSlot)) {
        if (!HasApiStampSlot(ctx)) return -1;
        SetFieldValue(ctx, kId_qdmWmID, number);
    } else {
        // The list holds numbers counted from 1, while the setting counts from 0: choosing 3
        // stores 2.
        if (!CapabilityListHas(ctx, kCapsWatermarkList, number)) return -1;
        SetFieldValue(ctx, kId_qdmWmID, number - 1);
    }
    // Turned on last, after every refusal, so a refused number leaves both the choice and the
    // switch unchanged.
    SetFieldValue(ctx, sw, At(record, offsetof(StatusSwitchRecord, functionSwitch)));
    return 1;
}

// Loads stored stamp `number` (1-based) into the interface's stamp slot, leaving the
// current settings as they were. False when the number is not a stored stamp, or the
// slot could not be written (the last file status says why).
bool CopyStampToSlot(SettingsContext* ctx, DWORD number) {
    // The slot's own number is excluded, as it would copy the slot onto itself. A list that cannot
    // be had for want of memory also ends here, with last error 100.
    if (number == static_cast<DWORD>(kStampSlot) || !CapabilityListHas(ctx, kCapsWatermarkList, number)) return false;
    PushSettingsSnapshot(ctx);
    // Cleared inside the snapshot, so the pop below brings the current text and file back.
    SetFieldValue(ctx, kId_wdmWmChar, 0);
    SetFieldValue(ctx, kId_wdmWmImage, 0);
    // From the interface's numbering to the store's: number 1 loads stamp 0.
    LoadStamp(ctx, static_cast<int>(number - 1));
    const int saved = SaveStamp(ctx, kStampSlot);
    PopSettingsSnapshot(ctx, TRUE);
    return saved != 0;
}
