// Public-field checks: every public field of the settings record has one check and one
// default setter. A value stays only when the model description has an item for the
// field and the value is plausible for that item's UI type; otherwise the field takes
// the ModelRecord's default for it, and its dmFields bit follows the field's rule.

#include "core/settings/intake/public_field_checks.h"

#include <iterator>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/core_variants.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"

namespace {

// ModelRecord slots of the public defaults, dmOrientation to dmDitherType.
enum : int {
    // The names without a number count up from 11, so their order is the slot order: inserting or
    // moving one shifts every later slot up to kSlotCollate, which is 23.
    kSlotOrientation = 11,
    kSlotPaperSize,
    kSlotPaperLength,
    kSlotPaperWidth,
    kSlotScale,
    kSlotCopies,
    kSlotDefaultSource,
    kSlotPrintQuality,
    kSlotColor,
    kSlotDuplex,
    kSlotYResolution,
    kSlotTTOption,
    kSlotCollate,
    // Numbering restarts here because slot 24 is not part of this run.
    kSlotICMMethod = 25,
    kSlotICMIntent,
    kSlotMediaType,
    kSlotDitherType,
};

// The model's item of a public field (catalogue row id - 1): whether there is one,
// its UI type and, for a Numeric item, its range.
struct FieldItem {
    // The initial values describe a field the model does not have: Is and InRange then answer
    // false, and the checks that rely on them fall back to the default.
    bool exists = false;
    WORD type = 0;
    bool hasRange = false;
    NumericItemValue range{};

    bool Is(WORD uiType) const { return exists && type == uiType; }
    // A Numeric item whose range could not be read accepts no value at all, rather than every
    // value. Both ends of the range are included.
    bool InRange(LONG value) const {
        return Is(kUiNumeric) && hasRange && range.minimum <= value && value <= range.maximum;
    }
};

FieldItem ItemOf(SettingsContext* ctx, WORD id) {
    FieldItem item;
    // Catalogue ids start at 1 and the item index at 0, so dmOrientation, id 7, is looked up at
    // index 6.
    const ModelOffset offset = GetItemNodeOfFieldIndex(ctx, id - 1);
    ItemNode node{};
    // A node that cannot be read counts as no item, the same as a missing one.
    if (offset == 0 || !ReadItemNode(ctx, offset, &node)) return item;
    item.exists = true;
    // The flag bits are masked off so that Is can compare the bare UI type for equality.
    item.type = static_cast<WORD>(node.uiType & ~kUiFlagBits);
    if (item.type == kUiNumeric && node.data != 0)
        item.hasRange = ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &item.range);
    return item;
}

DEVMODEW* Current(SettingsContext* ctx) { return reinterpret_cast<DEVMODEW*>(ctx->settings); }

// Neither the model record nor the slot number is tested here; the public entry points refuse a
// context without a model record before any setter or check runs.
LONGLONG ModelDefault(const SettingsContext* ctx, int slot) {
    return static_cast<LONGLONG>(ctx->modelRecord->slots[slot].number);
}
SHORT ModelShort(const SettingsContext* ctx, int slot) { return static_cast<SHORT>(ModelDefault(ctx, slot)); }

void SetBit(DEVMODEW* r, DWORD bit, bool on) {
    if (on) r->dmFields |= bit;
    else r->dmFields &= ~bit;
}

// Default setters: the ModelRecord's value into `r`, with the field's bit action.
void SkipGroupDefaults(DEVMODEW*, SettingsContext*) {}
void DefaultSpecVersion(DEVMODEW* r, SettingsContext* ctx) {
    r->dmSpecVersion = static_cast<WORD>(ModelDefault(ctx, kSlotSpecVersion));
}
void DefaultDriverVersion(DEVMODEW* r, SettingsContext* ctx) {
    r->dmDriverVersion = static_cast<WORD>(ModelDefault(ctx, kSlotDriverVersion));
}
// The two size fields describe the record layout this code works with, so they come from the
// layout itself and not from the model record.
void DefaultSize(DEVMODEW* r, SettingsContext*) { r->dmSize = static_cast<WORD>(GetDevmodePublicSize()); }
void DefaultDriverExtra(DEVMODEW* r, SettingsContext*) {
    r->dmDriverExtra = static_cast<WORD>(GetDevmodeTotalSize() - GetDevmodePublicSize());
}
// This replaces the whole mask. In a reset it runs as row 6, before the setters that switch single
// bits, so their changes are made on top of the model's mask and are not lost.
void DefaultFields(DEVMODEW* r, SettingsContext* ctx) { r->dmFields = static_cast<DWORD>(ModelDefault(ctx, kSlotDefaultFields)); }
void DefaultOrientation(DEVMODEW* r, SettingsContext* ctx) {
    r->dmOrientation = ModelShort(ctx, kSlotOrientation);
    SetBit(r, DM_ORIENTATION, true);
}
void DefaultPaperSize(DEVMODEW* r, SettingsContext* ctx) {
    r->dmPaperSize = ModelShort(ctx, kSlotPaperSize);
    SetBit(r, DM_PAPERSIZE, true);
}
// The model's length is stored but its bit is cleared, so dmFields does not present it as a given
// dimension; the width is treated the same way.
void DefaultPaperLength(DEVMODEW* r, SettingsContext* ctx) {
    r->dmPaperLength = ModelShort(ctx, kSlotPaperLength);
    SetBit(r, DM_PAPERLENGTH, false);
}
void DefaultPaperWidth(DEVMODEW* r, SettingsContext* ctx) {
    r->dmPaperWidth = ModelShort(ctx, kSlotPaperWidth);
    SetBit(r, DM_PAPERWIDTH, false);
}
// The DM_SCALE bit is left as it was; the setters for colour, y resolution, collation, ICM, media
// and dither leave theirs alone too.
void DefaultScale(DEVMODEW* r, SettingsContext* ctx) { r->dmScale = ModelShort(ctx, kSlotScale); }
void DefaultCopies(DEVMODEW* r, SettingsContext* ctx) {
    r->dmCopies = ModelShort(ctx, kSlotCopies);
    SetBit(r, DM_COPIES, true);
}
void DefaultDefaultSource(DEVMODEW* r, SettingsContext* ctx) {
    r->dmDefaultSource = ModelShort(ctx, kSlotDefaultSource);
    SetBit(r, DM_DEFAULTSOURCE, true);
}
void DefaultPrintQuality(DEVMODEW* r, SettingsContext* ctx) {
    r->dmPrintQuality = ModelShort(ctx, kSlotPrintQuality);
    SetBit(r, DM_PRINTQUALITY, true);
}
void DefaultColor(DEVMODEW* r, SettingsContext* ctx) { r->dmColor = ModelShort(ctx, kSlotColor); }
void DefaultDuplex(DEVMODEW* r, SettingsContext* ctx) {
    r->dmDuplex = ModelShort(ctx, kSlotDuplex);
    SetBit(r, DM_DUPLEX, true);
}
// Declared ahead of its definition because the y resolution setter calls it.
void CheckPrintQuality(SettingsContext* ctx);
// The y resolution follows the print quality when the model has a print-quality item,
// which is checked first so that the copied value is a valid one.
void DefaultYResolution(DEVMODEW* r, SettingsContext* ctx) {
    if (ItemOf(ctx, 14).exists) {
        CheckPrintQuality(ctx);
        r->dmYResolution = r->dmPrintQuality;
    } else {
        r->dmYResolution = ModelShort(ctx, kSlotYResolution);
    }
}
void DefaultTTOption(DEVMODEW* r, SettingsContext* ctx) {
    r->dmTTOption = ModelShort(ctx, kSlotTTOption);
    SetBit(r, DM_TTOPTION, true);
}
void DefaultCollate(DEVMODEW* r, SettingsContext* ctx) { r->dmCollate = ModelShort(ctx, kSlotCollate); }
// The form name is copied bounded to the field with its terminator.
void DefaultFormName(DEVMODEW* r, SettingsContext* ctx) {
    LPCWSTR name = ctx->modelRecord->slots[kSlotDefaultFormName].text;
    // Without a default name in the model, both the record's form name and its bit stay unchanged.
    if (name == nullptr) return;
    int i = 0;
    for (; i < CCHFORMNAME - 1 && name[i] != 0; ++i) r->dmFormName[i] = name[i];
    // The rest of the field is zeroed, which writes the terminator and removes the tail of a
    // longer earlier name.
    for (; i < CCHFORMNAME; ++i) r->dmFormName[i] = 0;
    SetBit(r, DM_FORMNAME, false);
}
// The display fields have no model default; a reset sets them to 0 and the checks do not look at
// them.
void DefaultLogPixels(DEVMODEW* r, SettingsContext*) { r->dmLogPixels = 0; }
void DefaultBitsPerPel(DEVMODEW* r, SettingsContext*) { r->dmBitsPerPel = 0; }
void DefaultPelsWidth(DEVMODEW* r, SettingsContext*) { r->dmPelsWidth = 0; }
void DefaultPelsHeight(DEVMODEW* r, SettingsContext*) { r->dmPelsHeight = 0; }
void DefaultDisplayFlags(DEVMODEW* r, SettingsContext*) { r->dmDisplayFlags = 0; }
void DefaultDisplayFrequency(DEVMODEW* r, SettingsContext*) { r->dmDisplayFrequency = 0; }
void DefaultICMMethod(DEVMODEW* r, SettingsContext* ctx) { r->dmICMMethod = static_cast<DWORD>(ModelDefault(ctx, kSlotICMMethod)); }
void DefaultICMIntent(DEVMODEW* r, SettingsContext* ctx) { r->dmICMIntent = static_cast<DWORD>(ModelDefault(ctx, kSlotICMIntent)); }
void DefaultMediaType(DEVMODEW* r, SettingsContext* ctx) { r->dmMediaType = static_cast<DWORD>(ModelDefault(ctx, kSlotMediaType)); }
void DefaultDitherType(DEVMODEW* r, SettingsContext* ctx) { r->dmDitherType = static_cast<DWORD>(ModelDefault(ctx, kSlotDitherType)); }
void DefaultPanningWidth(DEVMODEW* r, SettingsContext*) { r->dmPanningWidth = 0; }
void DefaultPanningHeight(DEVMODEW* r, SettingsContext*) { r->dmPanningHeight = 0; }

// Checks of the context's current record. `keep` decides; a kept value gets the
// bit action, any other value the default setter.
void Keep(SettingsContext* ctx, bool keep, DWORD setBit, void (*setter)(DEVMODEW*, SettingsContext*)) {
    // A rejected value leaves its bit entirely to the setter, which may set it, clear it or not
    // touch it. A setBit of 0 means that a kept value has no bit action either.
    if (!keep) return setter(Current(ctx), ctx);
    if (setBit != 0) SetBit(Current(ctx), setBit, true);
}

void SkipGroupCheck(SettingsContext*) {}
// The device name is left alone by both passes: its default entry does nothing as well.
void CheckDeviceName(SettingsContext*) {}
// For ids 2 to 6 the presence of an item is enough; the value itself is not examined.
void CheckSpecVersion(SettingsContext* ctx) { Keep(ctx, ItemOf(ctx, 2).exists, 0, DefaultSpecVersion); }
void CheckDriverVersion(SettingsContext* ctx) { Keep(ctx, ItemOf(ctx, 3).exists, 0, DefaultDriverVersion); }
void CheckSize(SettingsContext* ctx) { Keep(ctx, ItemOf(ctx, 4).exists, 0, DefaultSize); }
void CheckDriverExtra(SettingsContext* ctx) { Keep(ctx, ItemOf(ctx, 5).exists, 0, DefaultDriverExtra); }
// When the model has no item for dmFields, the whole mask is replaced here, before the later
// checks set their bits. CheckCollate then sees the model's DM_COLLATE bit and not the one the
// record came with.
void CheckFields(SettingsContext* ctx) { Keep(ctx, ItemOf(ctx, 6).exists, 0, DefaultFields); }
void CheckOrientation(SettingsContext* ctx) {
    const LONG v = Current(ctx)->dmOrientation;
    Keep(ctx, ItemOf(ctx, 7).Is(kUiPickOne) && (v == 1 || v == 2), DM_ORIENTATION, DefaultOrientation);
}
void CheckPaperSize(SettingsContext* ctx) {
    // 1 to 118 are the predefined Windows paper codes and 256 is where driver-defined ones start,
    // so 119 to 255 are refused. The field is a signed 16-bit value, so codes above 32767 read as
    // negative and are refused too.
    const LONG v = Current(ctx)->dmPaperSize;
    Keep(ctx, ItemOf(ctx, 8).Is(kUiPickPage) && ((v >= 1 && v <= 118) || v >= 256), DM_PAPERSIZE, DefaultPaperSize);
}
// A length of 0 is left alone, value and bit; a kept length names itself in dmFields
// only while the other dimension is given too.
void CheckPaperDimension(SettingsContext* ctx, WORD id, SHORT value, SHORT other, DWORD bit,
                         void (*setter)(DEVMODEW*, SettingsContext*)) {
    if (value == 0) return;
    // A negative length, or one the model has no Numeric item for, goes to the setter, which also
    // clears the bit.
    if (!(ItemOf(ctx, id).Is(kUiNumeric) && value > 0)) return setter(Current(ctx), ctx);
    // A length of 2970 beside a width of 0 keeps its value but loses its bit; beside a width of
    // 2100 the bit is set.
    SetBit(Current(ctx), bit, other > 0);
}
void CheckPaperLength(SettingsContext* ctx) {
    const DEVMODEW* r = Current(ctx);
    CheckPaperDimension(ctx, 9, r->dmPaperLength, r->dmPaperWidth, DM_PAPERLENGTH, DefaultPaperLength);
}
void CheckPaperWidth(SettingsContext* ctx) {
    // The length is read again here, after its own check, so a length just replaced by the model's
    // default is the one that decides the width's bit.
    const DEVMODEW* r = Current(ctx);
    CheckPaperDimension(ctx, 10, r->dmPaperWidth, r->dmPaperLength, DM_PAPERWIDTH, DefaultPaperWidth);
}
void CheckScale(SettingsContext* ctx) {
    const FieldItem item = ItemOf(ctx, 11);
    const LONG v = Current(ctx)->dmScale;
    // A list item accepts any positive scale, without comparing it with the list's entries; a
    // Numeric item accepts what its range allows.
    Keep(ctx, (item.Is(kUiPickOne) && v > 0) || item.InRange(v), 0, DefaultScale);
}
void CheckCopies(SettingsContext* ctx) {
    const LONG v = Current(ctx)->dmCopies;
    // The separate test for a positive count matters when the model's range starts at 0 or below.
    Keep(ctx, ItemOf(ctx, 12).InRange(v) && v > 0, DM_COPIES, DefaultCopies);
}
void CheckDefaultSource(SettingsContext* ctx) {
    const LONG v = Current(ctx)->dmDefaultSource;
    // 1 to 15 are the predefined Windows bins and 256 starts the driver-defined ones; the codes
    // between them are refused.
    Keep(ctx, ItemOf(ctx, 13).Is(kUiPickSlot) && ((v >= 1 && v <= 15) || v >= 256), DM_DEFAULTSOURCE,
         DefaultDefaultSource);
}
void CheckPrintQuality(SettingsContext* ctx) {
    const FieldItem item = ItemOf(ctx, 14);
    const LONG v = Current(ctx)->dmPrintQuality;
    // -1 to -4 are the Windows quality presets, draft to high, and not dots per inch. They are
    // kept even when a Numeric item's range, for instance 300 to 1200, would exclude them.
    const bool preset = (item.Is(kUiPickOne) || item.Is(kUiNumeric)) && v >= -4 && v <= -1;
    Keep(ctx, (item.Is(kUiPickOne) && v > 0) || item.InRange(v) || preset, DM_PRINTQUALITY, DefaultPrintQuality);
}
void CheckColor(SettingsContext* ctx) {
    Keep(ctx, ItemOf(ctx, 15).Is(kUiPickOne) && Current(ctx)->dmColor > 0, DM_COLOR, DefaultColor);
}
void CheckDuplex(SettingsContext* ctx) {
    const FieldItem item = ItemOf(ctx, 16);
    // Windows numbers the duplex modes from 1, so 0 is refused even when the model describes the
    // field as a Boolean.
    Keep(ctx, (item.Is(kUiPickOne) || item.Is(kUiBoolean)) && Current(ctx)->dmDuplex > 0, DM_DUPLEX, DefaultDuplex);
}
void CheckYResolution(SettingsContext* ctx) {
    const FieldItem item = ItemOf(ctx, 17);
    const LONG v = Current(ctx)->dmYResolution;
    // Presets have no exception here: a y resolution of -4 on a list item is refused, and the
    // setter then takes the print quality when the model has an item for that.
    Keep(ctx, (item.Is(kUiPickOne) && v > 0) || item.InRange(v), DM_YRESOLUTION, DefaultYResolution);
}
void CheckTTOption(SettingsContext* ctx) {
    Keep(ctx, ItemOf(ctx, 18).Is(kUiPickOne) && Current(ctx)->dmTTOption > 0, DM_TTOPTION, DefaultTTOption);
}
// A record that names its collation keeps it; one that does not takes the sort
// setting's; without a sort setting to offer there is no collation.
void CheckCollate(SettingsContext* ctx) {
    DEVMODEW* r = Current(ctx);
    // Availability is tested first, so a collation the record names is dropped as well when it
    // cannot be offered. DefaultCollate plays no part in this check; it serves the reset alone.
    if (!IsCollateAvailable(ctx)) {
        SetBit(r, DM_COLLATE, false);
        r->dmCollate = 0;
        return;
    }
    // The value is kept as it stands, including 0, since the bit says that it was given on
    // purpose.
    if (r->dmFields & DM_COLLATE) return;
    r->dmCollate = GetFieldValue(ctx, kId_qdmFuncSelectSort) != 0 ? 1 : 0;
    SetBit(r, DM_COLLATE, true);
}
void CheckFormName(SettingsContext* ctx) {
    // An empty name counts as not given. A kept name sets the bit, while the default name clears
    // it.
    Keep(ctx, ItemOf(ctx, 20).exists && Current(ctx)->dmFormName[0] != 0, DM_FORMNAME, DefaultFormName);
}
void CheckNonZeroPickOne(SettingsContext* ctx, WORD id, DWORD value, DWORD bit,
                         void (*setter)(DEVMODEW*, SettingsContext*)) {
    // The value is unsigned, so nonzero is the whole plausibility test; it is not compared with
    // the item's entries.
    Keep(ctx, ItemOf(ctx, id).Is(kUiPickOne) && value != 0, bit, setter);
}
void CheckICMMethod(SettingsContext* ctx) {
    CheckNonZeroPickOne(ctx, 27, Current(ctx)->dmICMMethod, DM_ICMMETHOD, DefaultICMMethod);
}
void CheckICMIntent(SettingsContext* ctx) {
    CheckNonZeroPickOne(ctx, 28, Current(ctx)->dmICMIntent, DM_ICMINTENT, DefaultICMIntent);
}
// The bit argument is 0, so a kept media type does not announce itself in dmFields.
void CheckMediaType(SettingsContext* ctx) { CheckNonZeroPickOne(ctx, 29, Current(ctx)->dmMediaType, 0, DefaultMediaType); }
void CheckDitherType(SettingsContext* ctx) {
    CheckNonZeroPickOne(ctx, 30, Current(ctx)->dmDitherType, DM_DITHERTYPE, DefaultDitherType);
}

// One row per public field, ids 1-34 in catalogue order.
struct PublicFieldRow {
    // The check works on the context's current record, whereas setDefault writes to the record it
    // is handed, which may be a different one.
    void (*check)(SettingsContext* ctx);
    void (*setDefault)(DEVMODEW* record, SettingsContext* ctx);
};

// Both passes run the rows from top to bottom, and the order counts: the dmFields mask (6) comes
// before the rows that switch its bits, the length (9) before the width (10) that looks at it, and
// the print quality (14) before the y resolution (17) that may copy it.
constexpr PublicFieldRow kPublicFieldRows[] = {
    {CheckDeviceName, SkipGroupDefaults},       // 1 dmDeviceName
    {CheckSpecVersion, DefaultSpecVersion},     // 2
    {CheckDriverVersion, DefaultDriverVersion}, // 3
    {CheckSize, DefaultSize},                   // 4
    {CheckDriverExtra, DefaultDriverExtra},     // 5
    {CheckFields, DefaultFields},               // 6
    {CheckOrientation, DefaultOrientation},     // 7
    {CheckPaperSize, DefaultPaperSize},         // 8
    {CheckPaperLength, DefaultPaperLength},     // 9
    {CheckPaperWidth, DefaultPaperWidth},       // 10
    {CheckScale, DefaultScale},                 // 11
    {CheckCopies, DefaultCopies},               // 12
    {CheckDefaultSource, DefaultDefaultSource}, // 13
    {CheckPrintQuality, DefaultPrintQuality},   // 14
    {CheckColor, DefaultColor},                 // 15
    {CheckDuplex, DefaultDuplex},               // 16
    {CheckYResolution, DefaultYResolution},     // 17
    {CheckTTOption, DefaultTTOption},           // 18
    {CheckCollate, DefaultCollate},             // 19
    {CheckFormName, DefaultFormName},           // 20
    {SkipGroupCheck, DefaultLogPixels},         // 21
    {SkipGroupCheck, DefaultBitsPerPel},        // 22
    {SkipGroupCheck, DefaultPelsWidth},         // 23
    {SkipGroupCheck, DefaultPelsHeight},        // 24
    {SkipGroupCheck, DefaultDisplayFlags},      // 25
    {SkipGroupCheck, DefaultDisplayFrequency},  // 26
    {CheckICMMethod, DefaultICMMethod},         // 27
    {CheckICMIntent, DefaultICMIntent},         // 28
    {CheckMediaType, DefaultMediaType},         // 29
    {CheckDitherType, DefaultDitherType},       // 30
    {SkipGroupCheck, SkipGroupDefaults},        // 31 dmICCManufacturer
    {SkipGroupCheck, SkipGroupDefaults},        // 32 dmICCModel
    {SkipGroupCheck, DefaultPanningWidth},      // 33
    {SkipGroupCheck, DefaultPanningHeight},     // 34
};
// This catches a missing or extra row but not two rows exchanged; the ids passed to ItemOf are
// written into the checks and do not follow a row that moves.
static_assert(std::size(kPublicFieldRows) == 34);

// The checks and setters use these pointers without testing them, so each entry point asks here
// first.
bool Usable(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->settings != nullptr && ctx->modelRecord != nullptr;
}

}  // namespace

void ValidatePublicFields(void* record, int mode, SettingsContext* ctx) {
    if (!Usable(ctx)) return;
    // Mode 1 checks the current record as it is; in modes 1 and 2 the record argument is not used.
    if (mode == 1) return CheckPublicFields(mode, ctx);
    if (mode == 2) {
        // The model defaults are filled before the checks because rejected values are replaced
        // from the model record; the checks run last so that they judge the final contents of the
        // current record.
        CoreVariantsInUse().fillModelDefaults(ctx);
        AdoptCurrentPrinterDevmode(ctx);
        return CheckPublicFields(mode, ctx);
    }
    // Every other mode discards the public values of the given record and writes defaults instead;
    // a null record is refused by ResetPublicFields.
    ResetPublicFields(static_cast<DEVMODEW*>(record), ctx);
}

void CheckPublicFields(int /*mode*/, SettingsContext* ctx) {
    if (!Usable(ctx)) return;
    for (const PublicFieldRow& row : kPublicFieldRows) row.check(ctx);
}

void ResetPublicFields(DEVMODEW* record, SettingsContext* ctx) {
    if (!Usable(ctx) || record == nullptr) return;
    // No old value is judged here, but fields whose setter does nothing, such as the device name
    // and the two ICC reserved fields, keep what they held.
    for (const PublicFieldRow& row : kPublicFieldRows) row.setDefault(record, ctx);
}
