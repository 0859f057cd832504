// Merging the public fields of a caller's settings record into the context's record
// and deriving the private settings that follow them. Every value a caller sends is
// checked against the model; a refused one becomes the model description's default
// for the field, or the driver's own when the model has no item for it.

#include "core/settings/intake/public_merge.h"

#include <algorithm>

#include <cstddef>
#include <cstring>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/model/tray_paper_rules.h"
#include "core/model/bypass_tray_values.h"
#include "core/model/value_check.h"
#include "core/options/capability_getters.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/model_tables.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

// Slots of the ModelRecord with the driver's defaults of the public fields.
enum : int {
    kSlotOrientation = 11,
    kSlotPaperSize = 12,
    kSlotScale = 15,
    kSlotCopies = 16,
    kSlotDefaultSource = 17,
    kSlotPrintQuality = 18,
    kSlotColor = 19,
    kSlotDuplex = 20,
    kSlotTTOption = 22,
    kSlotICMMethod = 25,
    kSlotICMIntent = 26,
    kSlotMediaType = 27,
    kSlotDitherType = 28,
    kSlotScaleMin = 29,
    kSlotScaleMax = 30,
    kSlotCopiesMin = 31,
    kSlotCopiesMax = 32,
};

constexpr DWORD kDotsPerInch = 1200;

// A public field a caller can name in dmFields: its bit, where it is and how wide.
struct PublicField {
    DWORD bit;
    WORD offset;
    WORD width;
};
constexpr PublicField kPublicFields[] = {
    {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation), 2},
    {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperSize), 2},
    {DM_PAPERLENGTH, offsetof(DEVMODEW, dmPaperLength), 2},
    {DM_PAPERWIDTH, offsetof(DEVMODEW, dmPaperWidth), 2},
    {DM_SCALE, offsetof(DEVMODEW, dmScale), 2},
    {DM_COPIES, offsetof(DEVMODEW, dmCopies), 2},
    {DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource), 2},
    {DM_PRINTQUALITY, offsetof(DEVMODEW, dmPrintQuality), 2},
    {DM_COLOR, offsetof(DEVMODEW, dmColor), 2},
    {DM_DUPLEX, offsetof(DEVMODEW, dmDuplex), 2},
    {DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution), 2},
    {DM_TTOPTION, offsetof(DEVMODEW, dmTTOption), 2},
    {DM_COLLATE, offsetof(DEVMODEW, dmCollate), 2},
    {DM_ICMMETHOD, offsetof(DEVMODEW, dmICMMethod), 4},
    {DM_ICMINTENT, offsetof(DEVMODEW, dmICMIntent), 4},
    {DM_MEDIATYPE, offsetof(DEVMODEW, dmMediaType), 4},
    {DM_DITHERTYPE, offsetof(DEVMODEW, dmDitherType), 4},
};
static_assert(std::size(kPublicFields) == 17);
constexpr WORD kFormNameOffset = offsetof(DEVMODEW, dmFormName);
constexpr WORD kFormNameBytes = sizeof(WCHAR) * CCHFORMNAME;

DWORD Get(const SettingsContext* ctx, WORD id) { return static_cast<DWORD>(GetFieldValue(ctx, id)); }

LONG ModelNumber(const SettingsContext* ctx, int slot) {
    return static_cast<LONG>(ctx->modelRecord->slots[slot].number);
}

// The fields `caller` names and actually holds: a record shorter than a named field
// has not sent it.
DWORD NamedFields(const DEVMODEW* caller) {
    DWORD named = 0;
    for (const PublicField& f : kPublicFields)
        if (f.offset + f.width <= caller->dmSize) named |= f.bit;
    if (kFormNameOffset + kFormNameBytes <= caller->dmSize) named |= DM_FORMNAME;
    return caller->dmFields & named;
}

// The model description's default of public setting `id`, written into the context's
// record, when the model has an item for it; else the driver's default `fallback`.
LONG ModelDefaultOr(SettingsContext* ctx, WORD id, LONG fallback) {
    if (GetItemNode(id, ctx) == 0) return fallback;
    ResetFieldToDefault(ctx, FindFieldDescriptor(ctx, id));
    return static_cast<LONG>(Get(ctx, id));
}

// The range of a numeric public setting: the model's numeric item, else the driver's.
void NumericRange(SettingsContext* ctx, WORD id, int minSlot, int maxSlot, LONG* low, LONG* high) {
    *low = ModelNumber(ctx, minSlot);
    *high = ModelNumber(ctx, maxSlot);
    ItemNode node;
    if (!ReadItemNode(ctx, GetItemNode(id, ctx), &node) || ItemDataLayout(node.uiType) != kItemDataNumeric) return;
    NumericItemValue range;
    if (!ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &range)) return;
    *low = range.minimum;
    *high = range.maximum;
}

// A count or a scale asked beyond the model's range is printed as the nearest the
// printer can print (9,999 copies as the most it makes, not one copy); only a value
// that asks for nothing (0 or less) takes the default.
SHORT InRangeOr(SettingsContext* ctx, WORD id, SHORT value, int minSlot, int maxSlot, int defaultSlot) {
    LONG low = 0;
    LONG high = 0;
    NumericRange(ctx, id, minSlot, maxSlot, &low, &high);
    if (value <= 0 || high < low)
        return value < low || value > high ? static_cast<SHORT>(ModelNumber(ctx, defaultSlot)) : value;
    return static_cast<SHORT>(std::clamp<LONG>(value, low, high));
}

// Asks the feature modules for a selectable value in place of `value` (event 32);
// the slot's low 32 bits come back, unchanged when no module answers.
DWORD AskForSelectableValue(SettingsContext* ctx, DEVMODEW* record, FieldDescriptor* field, DWORD value) {
    ValueNotSelectableEvent event{reinterpret_cast<BYTE*>(record), field, value};
    DispatchContextEvent(ctx, kEventValueNotSelectable, &event);
    return static_cast<DWORD>(event.value);
}

bool IsSelectable(FieldDescriptor* field, WORD id, DWORD value, SettingsContext* ctx) {
    const int state = IsValueSelectable(field, id, value, ctx);
    return state == kValueAllowed || state == kValueRestricted;
}

// Paper size of the paper `record` names, oriented by its orientation, in 0.1 mm.
bool KnownPaperSize(SettingsContext* ctx, LONG* width, LONG* length) {
    LONG size[2] = {};
    if (!GetPaperSizeOfSetting(ctx, size, 0) || size[0] <= 0 || size[1] <= 0) return false;
    *width = size[0];
    *length = size[1];
    return true;
}

// True when paper code `code` stands for an option of the model's paper list.
bool IsPaperListOption(SettingsContext* ctx, DWORD code) {
    const FieldDescriptor* paper = FindFieldDescriptor(ctx, kId_dmPaperSize);
    if (!IsFieldValueMapped(ctx, paper, code)) return false;
    return FindItemOption(ctx, FindItemNodeById(kId_dmPaperSize, ctx), MapFieldValueToOption(ctx, paper, code)) != 0;
}

// A paper the caller's tray cannot feed comes from the first tray of the model that
// feeds it (A6 from the bypass tray, a page of its own from tray 2 or the bypass
// tray), as a printer is loaded for such a paper, rather than printing the page on
// another paper; false, with the tray as it was, when no tray feeds it.
bool TakeTrayThatFeeds(DEVMODEW* r, SettingsContext* ctx, LONG paper) {
    const SHORT asked = r->dmDefaultSource;
    const FieldDescriptor* source = FindFieldDescriptor(ctx, kId_dmDefaultSource);
    const ModelOffset item = FindItemNodeById(kId_dmDefaultSource, ctx);
    if (source == nullptr || item == 0) return false;
    for (ModelOffset at = GetItemData(kId_dmDefaultSource, ctx), n = 0; at != 0 && n < 256;
         at = NextPickListOption(ctx, item, at), ++n) {
        OptionEntry entry{};
        if (!ReadImageRecord(ctx->modelImage, at, &entry)) break;
        const DWORD tray = MapOptionToFieldValue(ctx, source, static_cast<DWORD>(entry.optionId));
        r->dmDefaultSource = static_cast<SHORT>(tray);
        if (IsValidDefaultSource(static_cast<LONG>(tray), ctx) && IsValidPaperSize(paper, ctx)) {
            r->dmFields |= DM_DEFAULTSOURCE;
            return true;
        }
    }
    r->dmDefaultSource = asked;
    return false;
}

SHORT ToShortLength(LONG tenthMm) { return static_cast<SHORT>(std::clamp<LONG>(tenthMm, 0, 32767)); }

// Step 4 of the merge: paper by code, by length and width, by orientation or by form
// name. Works on a copy of the caller's named fields.
void MergePaper(DEVMODEW* r, const DEVMODEW* c, DWORD named, SettingsContext* ctx) {
    DWORD f = named;
    if ((f & DM_PAPERSIZE) && c->dmPaperSize == kVal_PAPER256) f = (f | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
    const DWORD oversize = Get(ctx, kId_qdmFuncSelectFreeShortOver);
    if (oversize == 1) f = (f | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);

    const DWORD bySize = DM_PAPERLENGTH | DM_PAPERWIDTH;
    if ((f & bySize) == bySize && !(f & DM_PAPERSIZE) && c->dmPaperWidth >= 1 && c->dmPaperLength >= 1) {
        // A caller's own size is held to the model's custom-size limits, as a user
        // size is: a page the printer cannot take is no page to print.
        r->dmPaperSize = c->dmPaperSize;
        r->dmPaperLength = ToShortLength(HoldToCustomSizeLimits(ctx, kId_wdmFreeSizeLength, c->dmPaperLength));
        r->dmPaperWidth = ToShortLength(HoldToCustomSizeLimits(ctx, kId_wdmFreeSizeWidth, c->dmPaperWidth));
        r->dmFields |= bySize;
        if (!IsValidPaperSize(kVal_PAPER256, ctx)) TakeTrayThatFeeds(r, ctx, kVal_PAPER256);
        if (Get(ctx, kId_qdmHidden2Func24) != 0) r->dmFields |= DM_PAPERSIZE;
        else r->dmFields &= ~DM_PAPERSIZE;
        PublicRecordEvent event{r, 0};
        DispatchContextEvent(ctx, kEventCustomSizeMerged, &event);
        SetFieldValue(ctx, kId_qdmPaperFreeSizeLength,
                      DisplayToInternalUnits(kUnitMetric, static_cast<DWORD>(r->dmPaperLength), kDotsPerInch));
        SetFieldValue(ctx, kId_qdmPaperFreeSizeWidth,
                      DisplayToInternalUnits(kUnitMetric, static_cast<DWORD>(r->dmPaperWidth), kDotsPerInch));
        return;
    }
    if (f & DM_PAPERSIZE) {
        const SHORT code = c->dmPaperSize;
        // A registered size the paper list does not offer (the custom print size is
        // the print paper's, not the document's) names no paper the job can print.
        const bool registered = IsRegisteredCustomPaperCode(static_cast<DWORD>(code), ctx);
        const bool listed = !registered || IsPaperListOption(ctx, static_cast<DWORD>(static_cast<WORD>(code)));
        if (registered && listed) {
            r->dmPaperSize = code;
            if (!IsValidPaperSize(code, ctx)) TakeTrayThatFeeds(r, ctx, code);
            if (oversize != 0) {
                r->dmFields &= ~bySize;
            } else {
                LoadAllFreeSizes(ctx);
                const int slot = GetSlotOfPaperCode(ctx, static_cast<DWORD>(code));
                FillCustomSizePaperRow(ctx, slot);
                DWORD width = 0;
                DWORD length = 0;
                GetPaperRowSize(ctx, slot, &width, &length);
                r->dmPaperLength = static_cast<SHORT>(InternalToDisplayUnits(kUnitMetric, length, kDotsPerInch));
                r->dmPaperWidth = static_cast<SHORT>(InternalToDisplayUnits(kUnitMetric, width, kDotsPerInch));
                r->dmFields |= bySize;
            }
        } else if (listed && (IsValidPaperSize(code, ctx) || TakeTrayThatFeeds(r, ctx, code))) {
            r->dmPaperSize = code;
            r->dmFields &= ~bySize;
            LONG width = 0;
            LONG length = 0;
            if (oversize == 0 && KnownPaperSize(ctx, &width, &length)) {
                r->dmPaperWidth = static_cast<SHORT>(width);
                r->dmPaperLength = static_cast<SHORT>(length);
            }
        } else {
            r->dmPaperSize = static_cast<SHORT>(ModelDefaultOr(ctx, kId_dmPaperSize, ModelNumber(ctx, kSlotPaperSize)));
            r->dmFields &= ~bySize;
        }
        r->dmFields |= DM_PAPERSIZE;
        return;
    }
    if (f & DM_ORIENTATION) {
        LONG width = 0;
        LONG length = 0;
        if ((r->dmFields & DM_PAPERSIZE) && !IsRegisteredCustomPaperCode(static_cast<DWORD>(r->dmPaperSize), ctx) &&
            KnownPaperSize(ctx, &width, &length)) {
            r->dmPaperWidth = static_cast<SHORT>(width);
            r->dmPaperLength = static_cast<SHORT>(length);
        }
        return;
    }
    if (f & DM_FORMNAME) {
        // A form name is taken only where the context names one too; the caller's text
        // is copied bounded to the field with a terminator, whatever it holds.
        if (c->dmFormName[0] == 0 || r->dmFormName[0] == 0) {
            r->dmFormName[0] = 0;
            r->dmFields &= ~DM_FORMNAME;
            return;
        }
        WCHAR name[CCHFORMNAME] = {};
        std::memcpy(name, reinterpret_cast<const BYTE*>(c) + kFormNameOffset, sizeof(name) - sizeof(WCHAR));
        std::memcpy(reinterpret_cast<BYTE*>(r) + kFormNameOffset, name, sizeof(name));
        r->dmFields |= DM_FORMNAME;
    }
}

// Step 4 of the print-quality merge: the resolution code to test for a numeric
// destination resolution, or the quality itself when no code of that resolution is
// selectable.
DWORD ChooseResolutionCode(SettingsContext* ctx, FieldDescriptor* field, LONG quality) {
    const auto dpi = static_cast<WORD>(quality);
    if (Get(ctx, kId_qdmUseUserMacro) == 1) {
        const auto current = static_cast<WORD>(Get(ctx, kId_qdmDstResolutionBoth));
        const ResolutionRow* row = FindResolutionByCode(current);
        if (row != nullptr && row->xDpi == quality) return current;
    }
    for (WORD code = FindResolutionCodeByXDpi(dpi); code != 0; code = FindResolutionCodeAfter(dpi, code))
        if (IsSelectable(field, kId_qdmDstResolutionBoth, code, ctx)) return code;
    return static_cast<DWORD>(quality);
}

// Duplex-type classes: which class a public duplex value in an orientation calls for
// (0 short edge, 1 long edge), and the move of a type into the other class.
int DuplexClassFor(SHORT duplex, bool landscape) { return (duplex == 2) == landscape ? 0 : 1; }

DWORD MoveDuplexType(DWORD type, int toClass) {
    const auto t = static_cast<LONG>(type);
    if (toClass == 0) {
        if (IsValueInFixedList(9, t)) return 17;
        if (IsValueInFixedList(10, t)) return 20;
        return 1;
    }
    if (IsValueInFixedList(11, t)) return 19;
    if (IsValueInFixedList(12, t)) return 22;
    return 3;
}

void DeriveDuplex(DEVMODEW* r, SettingsContext* ctx) {
    const SHORT duplex = r->dmDuplex;
    const bool landscape = r->dmOrientation == 2;
    if (duplex != 2 && duplex != 3) {
        if (Get(ctx, kId_wdmCustomFunc0) == 0) SetFieldValue(ctx, kId_qdmFuncSelectDuplex, 0);
        return;
    }
    const int wanted = DuplexClassFor(duplex, landscape);
    if (Get(ctx, kId_qdmFuncSelectDuplex) != 0) {
        const DWORD type = Get(ctx, kId_qdmDuplexType);
        if (!IsValueInFixedList(wanted, static_cast<LONG>(type)))
            SetFieldValue(ctx, kId_qdmDuplexType, MoveDuplexType(type, wanted));
        return;
    }
    SetFieldValue(ctx, kId_qdmFuncSelectDuplex, 1);
    SetFieldValue(ctx, kId_qdmDuplexType, wanted == 0 ? 1 : 3);
}

// A scale the caller names is the zoom it asks for: the same percentage across and
// down, the nearest the zoom takes; 100 % zooms nothing and ends a zoom in force.
// The record gives back the percentage the job prints at.
void DeriveZoom(DEVMODEW* r, SettingsContext* ctx) {
    FieldDescriptor* type = FindFieldDescriptor(ctx, kId_qdmScaleType);
    if (type == nullptr || GetItemNode(kId_qdmScaleH, ctx) == 0) return;
    const DWORD current = Get(ctx, kId_qdmScaleType);
    const bool zooming = Get(ctx, kId_qdmFuncSelectScale) != 0 && current != kVal_OFF && current != kVal_PAPERDEFSCALE;
    if (r->dmScale == 100) {
        if (!zooming) return;
        SetFieldValue(ctx, kId_qdmFuncSelectScale, 0);
        SetFieldValue(ctx, kId_qdmScaleH, 100);
        SetFieldValue(ctx, kId_qdmScaleV, 100);
        return;
    }
    if (!IsSelectable(type, kId_qdmScaleType, kVal_PAPERSCALE, ctx)) {
        r->dmScale = 100;
        return;
    }
    LONG low = 0;
    LONG high = 0;
    NumericRange(ctx, kId_qdmScaleH, kSlotScaleMin, kSlotScaleMax, &low, &high);
    const LONG percent = high >= low ? std::clamp<LONG>(r->dmScale, low, high) : r->dmScale;
    SetFieldValue(ctx, kId_qdmFuncSelectScale, 1);
    SetFieldValue(ctx, kId_qdmScaleType, kVal_PAPERSCALE);
    SetFieldValue(ctx, kId_qdmScaleH, static_cast<DWORD>(percent));
    SetFieldValue(ctx, kId_qdmScaleV, static_cast<DWORD>(percent));
    r->dmScale = static_cast<SHORT>(percent);
}

// Step 7: the source paper by length and width or by code.
void DeriveSourcePaper(DEVMODEW* r, const DEVMODEW* c, DWORD both, SettingsContext* ctx) {
    const DWORD bySize = DM_PAPERLENGTH | DM_PAPERWIDTH;
    const bool sized = r->dmPaperWidth > 0 && r->dmPaperLength > 0;
    if ((both & bySize) == bySize && sized && !((c->dmFields & DM_PAPERSIZE) && (r->dmFields & DM_PAPERSIZE))) {
        ApplyDevmodePaperDimensions(ctx);
    } else if (both & DM_PAPERSIZE) {
        ApplySourcePaper(ctx, static_cast<WORD>(r->dmPaperSize));
    } else if (both & DM_ORIENTATION) {
        if ((r->dmFields & bySize) == bySize && !(r->dmFields & DM_PAPERSIZE) && sized)
            ApplyDevmodePaperDimensions(ctx);
        else if (r->dmFields & DM_PAPERSIZE)
            ApplySourcePaper(ctx, static_cast<WORD>(r->dmPaperSize));
    }
}

// Whether the caller's record carries a private part of this driver that the merge
// takes (one this driver wrote, as it is or converted), rather than the context's own.
bool CarriesOwnPrivatePart(const DEVMODEW* r, const DEVMODEW* c) {
    const UINT total = GetDevmodeTotalSize();
    auto* copy = static_cast<BYTE*>(AllocZeroedBuffer(total));
    if (copy == nullptr) return false;
    std::memcpy(copy, r, total);
    const bool own = CopyDevmodeInto(c, reinterpret_cast<DEVMODEW*>(copy)) != -1 &&
                     ClassifyPrivatePart(copy) != kPrivatePartReplace;
    GlobalFree(copy);
    return own;
}

// The caller's paper source as this driver reads it: a value this driver once stored
// for a tray that has another value now is read as that tray only from a record this
// driver wrote; any other caller's 2 asks for a lower tray the printer lacks.
DWORD CallerPaperSource(DEVMODEW* r, const DEVMODEW* c, SettingsContext* ctx) {
    const auto asked = static_cast<DWORD>(static_cast<WORD>(c->dmDefaultSource));
    const DWORD read = ReadCallerPaperSource(ctx, asked);
    if (read != asked || ReadStoredPaperSource(ctx, asked) == asked) return read;
    return CarriesOwnPrivatePart(r, c) ? ReadStoredPaperSource(ctx, asked) : asked;
}

}  // namespace

void MergePrintQuality(DEVMODEW* r, const DEVMODEW* c, SettingsContext* ctx) {
    if (r == nullptr || c == nullptr || ctx == nullptr) return;
    const SHORT asked = c->dmPrintQuality;
    FieldDescriptor* widthField = FindFieldDescriptor(ctx, kId_qdmDstResolutionW);
    if (IsPrintQualityPreset(asked, ctx)) {
        r->dmPrintQuality =
            static_cast<SHORT>(ModelDefaultOr(ctx, kId_dmPrintQuality, ModelNumber(ctx, kSlotPrintQuality)));
    } else if (IsValidPrintQuality(asked, ctx)) {
        r->dmPrintQuality = asked;
    } else if (widthField != nullptr) {
        r->dmPrintQuality = static_cast<SHORT>(AskForSelectableValue(ctx, r, widthField, static_cast<DWORD>(asked)));
    } else {
        r->dmPrintQuality = static_cast<SHORT>(ModelNumber(ctx, kSlotPrintQuality));
    }

    const bool byCode = GetItemType(kId_qdmDstResolutionW, ctx) == kUiNumeric;
    const WORD testedId = byCode ? kId_qdmDstResolutionBoth : kId_qdmDstResolutionW;
    FieldDescriptor* tested = FindFieldDescriptor(ctx, testedId);
    const DWORD value = byCode ? ChooseResolutionCode(ctx, tested, r->dmPrintQuality)
                               : static_cast<DWORD>(static_cast<LONG>(r->dmPrintQuality));
    if (tested != nullptr && !IsSelectable(tested, testedId, value, ctx)) {
        const DWORD answer = AskForSelectableValue(ctx, r, tested, value);
        if (!byCode) {
            r->dmPrintQuality = static_cast<SHORT>(answer);
        } else if (const ResolutionRow* row = FindResolutionByCode(static_cast<WORD>(answer))) {
            r->dmPrintQuality = static_cast<SHORT>(row->xDpi);
        }
    }

    const DWORD flags = ctx->working->mergeFlags;
    if (Get(ctx, kId_qdmUseUserMacro) == 1 && (flags & kMergeRun) && (flags & kMergeWorkPrompt)) {
        const DWORD macro = Get(ctx, kId_qdmUserPrintMacro);
        if ((macro >= 32 && macro <= 39) || macro == 160) {
            const SHORT before = r->dmPrintQuality;
            PushSettingsSnapshot(ctx);
            LoadQualityList(ctx, macro == 160 ? 128 : static_cast<int>(macro - 32));
            const DWORD listed = GetDstResolutionW(ctx);
            PopSettingsSnapshot(ctx, TRUE);
            if (static_cast<LONG>(listed) != before) r->dmPrintQuality = static_cast<SHORT>(listed);
        }
    }
    if (!(flags & kMergeNoReload)) {
        const DWORD cap = GetPaperResolutionLimit(ctx, kResolutionPrintQuality);
        if (cap != 0) r->dmPrintQuality = static_cast<SHORT>(cap);
    }
    r->dmFields |= DM_PRINTQUALITY;
}

void MergePublicDevmode(DEVMODEW* r, const DEVMODEW* c, SettingsContext* ctx) {
    if (r == nullptr || c == nullptr || ctx == nullptr || ctx->modelRecord == nullptr) return;
    const DWORD f = NamedFields(c);
    for (const PublicField& field : kPublicFields)
        if (f & field.bit)
            std::memcpy(reinterpret_cast<BYTE*>(r) + field.offset, reinterpret_cast<const BYTE*>(c) + field.offset,
                        field.width);

    // A validator may itself put a refused value right in the context's record; an
    // accepted value is therefore left as the record now holds it.
    if (f & DM_DEFAULTSOURCE) {
        // A record kept from before the trays had their values now may name the
        // bypass tray as the third tray, or the large-capacity tray as 11.
        r->dmDefaultSource = static_cast<SHORT>(CallerPaperSource(r, c, ctx));
        if (!IsValidDefaultSource(r->dmDefaultSource, ctx))
            r->dmDefaultSource = static_cast<SHORT>(
                ModelDefaultOr(ctx, kId_dmDefaultSource, ModelNumber(ctx, kSlotDefaultSource)));
        r->dmFields |= DM_DEFAULTSOURCE;
    }
    if (f & DM_ORIENTATION) {
        if (!IsValidOrientation(c->dmOrientation, ctx))
            r->dmOrientation =
                static_cast<SHORT>(ModelDefaultOr(ctx, kId_dmOrientation, ModelNumber(ctx, kSlotOrientation)));
        r->dmFields |= DM_ORIENTATION;
    }
    MergePaper(r, c, f, ctx);
    if (f & DM_SCALE) r->dmScale = InRangeOr(ctx, kId_dmScale, c->dmScale, kSlotScaleMin, kSlotScaleMax, kSlotScale);
    r->dmFields &= ~DM_SCALE;
    if (f & DM_COPIES) {
        r->dmCopies = InRangeOr(ctx, kId_dmCopies, c->dmCopies, kSlotCopiesMin, kSlotCopiesMax, kSlotCopies);
        r->dmFields |= DM_COPIES;
    }
    // A media type taken is named back, so that the paper's media follows it; a record
    // that never named one (the driver's default does not) would else drop it unseen.
    if ((f & DM_MEDIATYPE) && !IsValidMediaType(static_cast<LONG>(c->dmMediaType), ctx))
        r->dmMediaType = static_cast<DWORD>(ModelNumber(ctx, kSlotMediaType));
    else if (f & DM_MEDIATYPE)
        r->dmFields |= DM_MEDIATYPE;
    if (f & DM_PRINTQUALITY) MergePrintQuality(r, c, ctx);
    r->dmYResolution = r->dmPrintQuality;
    r->dmFields |= DM_YRESOLUTION;
    if (f & DM_DUPLEX) {
        if (!IsValidDuplex(c->dmDuplex, ctx)) r->dmDuplex = static_cast<SHORT>(ModelNumber(ctx, kSlotDuplex));
        r->dmFields |= DM_DUPLEX;
    }
    if (f & DM_COLOR) {
        if (!IsValidColor(c->dmColor, ctx)) r->dmColor = static_cast<SHORT>(ModelNumber(ctx, kSlotColor));
        r->dmFields |= DM_COLOR;
    }
    if (f & DM_TTOPTION) {
        if (IsValidTTOption(c->dmTTOption, ctx)) r->dmFields |= DM_TTOPTION;
        else r->dmTTOption = static_cast<SHORT>(ModelNumber(ctx, kSlotTTOption));
    }

    r->dmFields &= ~DM_COLLATE;
    r->dmCollate = 0;
    if (IsCollateAvailable(ctx)) {
        r->dmFields |= DM_COLLATE;
        if (f & DM_COLLATE) r->dmCollate = c->dmCollate == 1 ? 1 : 0;
        else r->dmCollate = Get(ctx, kId_qdmFuncSelectSort) != 0 ? 1 : 0;
    }

    struct DwordField {
        DWORD bit;
        DWORD DEVMODEW::*member;
        int (*valid)(LONG, SettingsContext*);
        int slot;
    };
    const DwordField dwordFields[] = {
        {DM_ICMMETHOD, &DEVMODEW::dmICMMethod, IsValidICMMethod, kSlotICMMethod},
        {DM_ICMINTENT, &DEVMODEW::dmICMIntent, IsValidICMIntent, kSlotICMIntent},
        {DM_DITHERTYPE, &DEVMODEW::dmDitherType, IsValidDitherType, kSlotDitherType},
    };
    for (const DwordField& d : dwordFields) {
        if (!(f & d.bit)) continue;
        if (d.valid(static_cast<LONG>(c->*d.member), ctx)) r->dmFields |= d.bit;
        else r->*d.member = static_cast<DWORD>(ModelNumber(ctx, d.slot));
    }
}

void TakeCollateRequest(SettingsContext* ctx) {
    if (ctx == nullptr || !IsCollateAvailable(ctx)) return;
    SetFieldValue(ctx, kId_qdmFuncSelectSort, 1);
    FieldDescriptor* sort = FindFieldDescriptor(ctx, kId_qdmSortType);
    if (sort != nullptr && Get(ctx, kId_qdmSortType) == kVal_OFF && IsSelectable(sort, kId_qdmSortType, kVal_SORT, ctx))
        SetFieldValue(ctx, kId_qdmSortType, kVal_SORT);
}

void DerivePrivateFromPublic(DEVMODEW* r, const DEVMODEW* c, SettingsContext* ctx) {
    if (r == nullptr || c == nullptr || ctx == nullptr || ctx->working == nullptr) return;
    const DWORD both = c->dmFields & r->dmFields;
    if (both & DM_DUPLEX) DeriveDuplex(r, ctx);
    // The record keeps no scale of its own (the field is not named back), so a scale
    // is the zoom's.
    if (NamedFields(c) & DM_SCALE) DeriveZoom(r, ctx);
    if (both & DM_MEDIATYPE) SetFieldValue(ctx, kId_qdmMediaType, r->dmMediaType);

    ReloadCurrentStamp(ctx);
    ReloadUserMacroQualityList(ctx);
    DispatchContextEvent(ctx, kEventColourProfilesChanged, nullptr);
    DispatchContextEvent(ctx, kEventChapterSettingsMaybeNeeded, nullptr);
    DispatchModuleCommand(ctx, kCommandLoadProfileInForce);

    if (!(ctx->working->mergeFlags & kMergeNoReload)) SyncResolutionFromPrintQuality(ctx);
    DeriveSourcePaper(r, c, both, ctx);
    ApplyOutputPaper(ctx, static_cast<WORD>(Get(ctx, kId_qdmOutPaperSize)));
    RefreshPrinterEnvironmentBytes(ctx);

    WCHAR other[40] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmOther), other);
    if (other[0] == 0) StoreModelCodeText(ctx);
    SetFieldValue(ctx, kId_wdmPosCutForeEdgeMM, static_cast<DWORD>(GetLengthFieldTenthMm(ctx, kId_qdmPosCutForeEdge)));
    SetFieldValue(ctx, kId_wdmUIStart, 0);
    ApplyFieldDefaultTable(r, ctx, 2);
}
