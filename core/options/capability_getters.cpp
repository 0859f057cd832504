// The capability getters: what the model description, the model record and the user
// paper rows say about paper sources and sizes, custom-size and copy limits and the
// numeric ranges, read in one place so that the driver interface and the printer
// interface library answer the same lists in the same order.

#include "core/options/capability_getters.h"

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// Model record entries the getters read.
constexpr int kSlotLandscapeAngle = 8;
// Catalogue row of the copies setting.
constexpr int kCopiesCatalogueRow = 11;
// The stored name of a user paper size is 64 ANSI bytes that need not be terminated.
constexpr int kUserPaperNameLength = 64;

// A list item of the image read once: its node, option count and first option.
struct ListItem {
    ModelOffset item = 0;
    WORD settingId = 0;
    int options = 0;
    ModelOffset first = 0;
};

// The list item at `item` when it is of type `type` with options and a list.
bool OpenListItem(SettingsContext* ctx, ModelOffset item, WORD type, ListItem* out) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node) || node.settingId == 0) return false;
    if ((node.uiType & ~kUiFlagBits) != type) return false;
    out->item = item;
    out->settingId = node.settingId;
    out->options = GetItemOptionCount(node.settingId, ctx);
    out->first = PlainOffset(node.data);
    return out->options > 0 && out->first != 0;
}

// The paper-source item (the PickSlot item of dmDefaultSource).
bool OpenPaperSourceItem(SettingsContext* ctx, ListItem* out) {
    return OpenListItem(ctx, FindItemNodeById(kId_dmDefaultSource, ctx), kUiPickSlot, out);
}

// The item a paper-size getter walks: the PickPage paper-size item for setting 8, the
// setting's own PickOne item for any other.
bool OpenPaperSizeItem(SettingsContext* ctx, WORD id, ListItem* out) {
    if (id == 0) return false;
    if (id == kId_dmPaperSize) return OpenListItem(ctx, FindItemNodeById(id, ctx), kUiPickPage, out);
    return OpenListItem(ctx, GetItemNode(id, ctx), kUiPickOne, out);
}

// Whether option `option` of the paper-size item is listed: the paper-size item
// leaves out what its rules disable, a plain list offers every option.
bool IsPaperSizeListed(SettingsContext* ctx, const ListItem& list, WORD option) {
    return list.settingId != kId_dmPaperSize || IsOptionDisabled(list.item, option, ctx) == 0;
}

// Whether the feature modules ask for the disabled trays as well.
bool ListDisabledTrays(SettingsContext* ctx) {
    AnswerEvent answer{0};
    DispatchContextEvent(ctx, kEventTrayListQuery, &answer);
    return answer.answer != 0;
}

// The valid value code of option `option` of setting `id`, or false.
bool OptionCode(WORD id, WORD option, DWORD* code) {
    const ValueSymbolRow* row = FindValueSymbolByOption(id, option);
    if (row == nullptr || row->kind == 0) return false;
    *code = row->fieldValue;
    return true;
}

// Writes the text of message `id` into an entry of `width` characters, cleared first.
void WriteMessageEntry(SettingsContext* ctx, WCHAR* entry, int width, WORD id) {
    std::memset(entry, 0, sizeof(WCHAR) * static_cast<size_t>(width));
    LoadMessageText(ctx, id, entry, width, 1);
}

// The paper row of paper code `code`, refreshed from the settings first.
bool ReadRefreshedPaperRow(SettingsContext* ctx, DWORD code, PaperRow* row) {
    const int slot = GetSlotOfPaperCode(ctx, code);
    FillCustomSizePaperRow(ctx, slot);
    return ReadPaperRow(ctx, slot, row);
}

// Writes the name the user gave paper code `code` into an entry of `width`
// characters, cleared first and always terminated.
void WriteUserPaperName(SettingsContext* ctx, WCHAR* entry, int width, DWORD code) {
    std::memset(entry, 0, sizeof(WCHAR) * static_cast<size_t>(width));
    PaperRow row;
    if (!ReadRefreshedPaperRow(ctx, code, &row)) return;
    char name[kUserPaperNameLength + 1] = {};
    std::memcpy(name, row.userName, kUserPaperNameLength);
    WCHAR wide[kUserPaperNameLength + 1];
    AnsiToWide(wide, name, kUserPaperNameLength + 1);
    for (int i = 0; i < width - 1 && wide[i] != 0; ++i) entry[i] = wide[i];
}

// A length of the model record in 0.1 mm, rounded up.
LONG RecordLengthTenthMm(const SettingsContext* ctx, int slot) {
    const auto dots = static_cast<DWORD>(ctx->modelRecord->slots[slot].number);
    return static_cast<LONG>(InternalToDisplayUnits(kUnitMetric, dots, kInternalDpi));
}

// The range `low` to `high` (1/1200 inch) in 0.1 mm, rounded inward as the size
// fields round it.
void InwardTenthMm(DWORD low, DWORD high, LONG* minimum, LONG* maximum) {
    DWORD lowShown = InternalToDisplayUnits(kUnitMetric, low, kInternalDpi);
    if (DisplayToInternalUnits(kUnitMetric, lowShown, kInternalDpi) < low) ++lowShown;
    DWORD highShown = InternalToDisplayUnits(kUnitMetric, high, kInternalDpi);
    if (highShown > 0 && DisplayToInternalUnits(kUnitMetric, highShown, kInternalDpi) > high) --highShown;
    *minimum = static_cast<LONG>(lowShown);
    *maximum = static_cast<LONG>(highShown);
}

// The custom width (lowSlot 59) or length (lowSlot 61) range of the model record in
// 0.1 mm, rounded inward as the size fields round it. The range is taken in 0.1 mm
// whatever the display unit, since the limits compared with it are.
void CustomRangeTenthMm(const SettingsContext* ctx, int lowSlot, LONG* minimum, LONG* maximum) {
    InwardTenthMm(static_cast<DWORD>(ctx->modelRecord->slots[lowSlot].number),
                  static_cast<DWORD>(ctx->modelRecord->slots[lowSlot + 1].number), minimum, maximum);
}

// A paper row's 1/1200-inch length in 0.1 mm; 0 for a length of 0 or less, which
// no conversion may wrap into a huge one.
LONG RowTenthMm(LONG length) {
    if (length <= 0) return 0;
    const DWORD tenths = InternalToDisplayUnits(kUnitMetric, static_cast<DWORD>(length), kInternalDpi);
    return tenths > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<LONG>(tenths);
}

// A 16-bit public field of the context's record, with its sign.
LONG Public(const SettingsContext* ctx, WORD id) {
    return static_cast<LONG>(static_cast<SHORT>(GetFieldValue(ctx, id)));
}

// True when the context's paper is the custom size given by the record's own length
// and width (both above zero).
bool IsRecordsOwnSize(const SettingsContext* ctx) {
    return GetFieldValue(ctx, kId_dmPaperSize) == kVal_PAPER256 && Public(ctx, kId_dmPaperWidth) > 0 &&
           Public(ctx, kId_dmPaperLength) > 0;
}

LONG Clamp(LONG value, LONG minimum, LONG maximum) {
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

// The value record of setting `id`'s Numeric item, or false.
bool ReadNumericRecord(SettingsContext* ctx, WORD id, NumericItemValue* record);

// Holds `value` (0.1 mm) to the range of the size field `field` where the model
// describes one: a size beyond what the field holds is refused when it is set.
LONG WithinSizeField(SettingsContext* ctx, WORD field, LONG value) {
    NumericItemValue range;
    if (ctx->modelImage == nullptr || !ReadNumericRecord(ctx, field, &range) || range.minimum < 0 ||
        range.maximum < range.minimum)
        return value;
    LONG minimum = 0, maximum = 0;
    InwardTenthMm(static_cast<DWORD>(range.minimum), static_cast<DWORD>(range.maximum), &minimum, &maximum);
    return Clamp(value, minimum, maximum);
}

// The custom-size limit (largest or smallest) in 0.1 mm: the model record's, held to
// the custom size fields' ranges, so that every limit answered is a size the paper
// size can be set to. False without model record.
bool CustomSizeLimit(SettingsContext* ctx, bool largest, LONG* width, LONG* length) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return false;
    LONG minimum = 0, maximum = 0;
    CustomRangeTenthMm(ctx, kSlotCustomWidthMin, &minimum, &maximum);
    *width = Clamp(RecordLengthTenthMm(ctx, largest ? kSlotCustomWidthMax : kSlotCustomWidthMin), minimum, maximum);
    CustomRangeTenthMm(ctx, kSlotCustomLengthMin, &minimum, &maximum);
    *length = Clamp(RecordLengthTenthMm(ctx, largest ? kSlotCustomLengthMax : kSlotCustomLengthMin), minimum, maximum);
    *width = WithinSizeField(ctx, kId_qdmPaperFreeSizeWidth, *width);
    *length = WithinSizeField(ctx, kId_qdmPaperFreeSizeLength, *length);
    return true;
}

// The value record of setting `id`'s Numeric item, or false.
bool ReadNumericRecord(SettingsContext* ctx, WORD id, NumericItemValue* record) {
    if (ctx == nullptr || id == 0) return false;
    ItemNode node;
    if (!ReadItemNode(ctx, FindItemNodeById(id, ctx), &node)) return false;
    if ((node.uiType & ~kUiFlagBits) != kUiNumeric) return false;
    return ReadImageRecord(ctx->modelImage, PlainOffset(node.data), record);
}

// The range of the two items of a margin pair; an item is read only when one of
// its outputs is asked for.
int GetMarginPairRanges(SettingsContext* ctx, WORD first, WORD second, LONG* firstMin, LONG* firstMax,
                        LONG* secondMin, LONG* secondMax) {
    const bool wantFirst = firstMin != nullptr || firstMax != nullptr;
    const bool wantSecond = secondMin != nullptr || secondMax != nullptr;
    if (!wantFirst && !wantSecond) return 0;
    NumericItemValue a{}, b{};
    if (wantFirst && !ReadNumericRecord(ctx, first, &a)) return 0;
    if (wantSecond && !ReadNumericRecord(ctx, second, &b)) return 0;
    if (firstMin != nullptr) *firstMin = a.minimum;
    if (firstMax != nullptr) *firstMax = a.maximum;
    if (secondMin != nullptr) *secondMin = b.minimum;
    if (secondMax != nullptr) *secondMax = b.maximum;
    return 1;
}

// The option id and the next entry of an entry of either list form.
WORD OptionIdOf(const OptionEntry& entry) { return static_cast<WORD>(entry.optionId); }
WORD OptionIdOf(const PaperOptionEntry& entry) { return static_cast<WORD>(entry.head.optionId); }
ModelOffset NextOf(const OptionEntry& entry) { return PlainOffset(entry.next); }
ModelOffset NextOf(const PaperOptionEntry& entry) { return PlainOffset(entry.head.next); }

// Hands each of the list's options (at most its count) to `visit` with its entry;
// false as soon as a visit answers false.
template <typename Entry, typename Visit>
bool ForEachListOption(const SettingsContext* ctx, const ListItem& list, Visit visit) {
    Entry entry;
    ModelOffset at = list.first;
    for (int i = 0; i < list.options && at != 0; ++i, at = NextOf(entry)) {
        if (!ReadImageRecord(ctx->modelImage, at, &entry)) break;
        if (!visit(OptionIdOf(entry), entry)) return false;
    }
    return true;
}

}  // namespace

int ListPaperSourceCodes(SettingsContext* ctx, WORD* codes) {
    if (ctx == nullptr) return -1;
    const bool all = ListDisabledTrays(ctx);
    ListItem list;
    if (!OpenPaperSourceItem(ctx, &list)) return -1;
    int count = 0;
    const bool whole = ForEachListOption<OptionEntry>(ctx, list, [&](WORD option, const OptionEntry&) {
        DWORD code = 0;
        if (!OptionCode(kId_dmDefaultSource, option, &code)) return false;
        if (!all && IsOptionDisabled(list.item, option, ctx) != 0) return true;
        if (codes != nullptr) codes[count] = static_cast<WORD>(code);
        ++count;
        return true;
    });
    return !whole || count == 0 ? -1 : count;
}

int ListPaperSourceNames(SettingsContext* ctx, WCHAR* names, int width) {
    if (ctx == nullptr || (names != nullptr && width < 1)) return -1;
    const bool all = ListDisabledTrays(ctx);
    ListItem list;
    if (!OpenPaperSourceItem(ctx, &list)) return -1;
    int count = 0;
    const bool whole = ForEachListOption<OptionEntry>(ctx, list, [&](WORD option, const OptionEntry&) {
        if (!all && IsOptionDisabled(list.item, option, ctx) != 0) return true;
        if (names != nullptr) WriteMessageEntry(ctx, names + static_cast<size_t>(count) * width, width, option);
        ++count;
        return true;
    });
    return !whole || count == 0 ? -1 : count;
}

int GetLandscapeAngle(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    return static_cast<int>(ctx->modelRecord->slots[kSlotLandscapeAngle].number);
}

int ListPaperSizeCodes(SettingsContext* ctx, WORD* codes, WORD id) {
    if (ctx == nullptr) return -1;
    ListItem list;
    if (!OpenPaperSizeItem(ctx, id, &list)) return -1;
    int count = 0;
    const bool whole = ForEachListOption<OptionEntry>(ctx, list, [&](WORD option, const OptionEntry&) {
        if (!IsPaperSizeListed(ctx, list, option)) return true;
        DWORD code = 0;
        if (!OptionCode(id, option, &code)) return false;
        if (codes != nullptr) codes[count] = static_cast<WORD>(code);
        ++count;
        return true;
    });
    return !whole || count == 0 ? -1 : count;
}

int ListPaperSizeNames(SettingsContext* ctx, WCHAR* names, int width, WORD id) {
    if (ctx == nullptr || (names != nullptr && width < 1)) return -1;
    ListItem list;
    if (!OpenPaperSizeItem(ctx, id, &list)) return -1;
    LoadAllFreeSizes(ctx);
    int count = 0;
    const bool whole = ForEachListOption<OptionEntry>(ctx, list, [&](WORD option, const OptionEntry&) {
        if (!IsPaperSizeListed(ctx, list, option)) return true;
        if (names != nullptr) {
            WCHAR* out = names + static_cast<size_t>(count) * width;
            DWORD code = 0;
            if (OptionCode(id, option, &code) && IsFreeSizePaperCode(code)) WriteUserPaperName(ctx, out, width, code);
            else WriteMessageEntry(ctx, out, width, option);
        }
        ++count;
        return true;
    });
    return !whole || count == 0 ? -1 : count;
}

int ListPaperSizeDimensions(SettingsContext* ctx, POINT* sizes, WORD id) {
    if (ctx == nullptr || id != kId_dmPaperSize) return -1;
    ListItem list;
    if (!OpenPaperSizeItem(ctx, id, &list)) return -1;
    LoadAllFreeSizes(ctx);
    int count = 0;
    const bool whole = ForEachListOption<PaperOptionEntry>(ctx, list, [&](WORD option, const PaperOptionEntry& entry) {
        if (!IsPaperSizeListed(ctx, list, option)) return true;
        if (sizes != nullptr) {
            DWORD code = 0;
            PaperRow row;
            const bool custom = OptionCode(id, option, &code) && code == kVal_PAPER256;
            if (custom && IsRecordsOwnSize(ctx)) {
                // The job's paper is the custom size: its pages take the record's own
                // length and width.
                sizes[count].x = ClampToCustomSizeTenthMm(ctx, kId_wdmFreeSizeWidth, Public(ctx, kId_dmPaperWidth));
                sizes[count].y = ClampToCustomSizeTenthMm(ctx, kId_wdmFreeSizeLength, Public(ctx, kId_dmPaperLength));
            } else if ((IsFreeSizePaperCode(code) || custom) && ReadRefreshedPaperRow(ctx, code, &row)) {
                // The size the print takes: held to the model's limits as the paper
                // application holds it.
                sizes[count].x = ClampToCustomSizeTenthMm(ctx, kId_wdmFreeSizeWidth, RowTenthMm(row.width));
                sizes[count].y = ClampToCustomSizeTenthMm(ctx, kId_wdmFreeSizeLength, RowTenthMm(row.length));
            } else {
                sizes[count].x = entry.paperWidth;
                sizes[count].y = entry.paperLength;
            }
        }
        ++count;
        return true;
    });
    return !whole || count == 0 ? -1 : count;
}

int GetCustomSizeLimitWords(SettingsContext* ctx, WORD* width, WORD* length, int kind) {
    LONG w = 0, l = 0;
    if (!CustomSizeLimit(ctx, kind != 4, &w, &l)) return 0;
    if (width != nullptr) *width = static_cast<WORD>(w);
    if (length != nullptr) *length = static_cast<WORD>(l);
    return static_cast<int>(static_cast<DWORD>(static_cast<WORD>(l)) << 16 | static_cast<WORD>(w));
}

int GetCustomSizeLimits(SettingsContext* ctx, LONG* width, LONG* length, int largest) {
    LONG w = 0, l = 0;
    if (!CustomSizeLimit(ctx, largest == 1, &w, &l)) return 0;
    if (width != nullptr) *width = w;
    if (length != nullptr) *length = l;
    return 1;
}

LONG HoldToCustomSizeLimits(SettingsContext* ctx, WORD id, LONG tenthMm) {
    const LONG held = ClampToCustomSizeTenthMm(ctx, id, tenthMm);
    if (ctx == nullptr) return held;
    if (id == kId_wdmFreeSizeWidth) return WithinSizeField(ctx, kId_qdmPaperFreeSizeWidth, held);
    if (id == kId_wdmFreeSizeLength) return WithinSizeField(ctx, kId_qdmPaperFreeSizeLength, held);
    return held;
}

int GetMaxCopies(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    WORD id = kId_dmCopies;
    if (ctx->catalogue != nullptr && ctx->catalogue->count > kCopiesCatalogueRow)
        id = static_cast<WORD>(ctx->catalogue->rows[kCopiesCatalogueRow].id);
    NumericItemValue record;
    if (ReadNumericRecord(ctx, id, &record)) return record.maximum;
    return static_cast<int>(ctx->modelRecord->slots[kSlotMaxCopies].number);
}

int ListEnabledValues(SettingsContext* ctx, DWORD* values, WORD id) {
    return ListEnabledFieldValues(ctx, values, id);
}

int GetScaleRanges(SettingsContext* ctx, WORD* minH, WORD* minV, WORD* maxH, WORD* maxV) {
    if (minH == nullptr && minV == nullptr && maxH == nullptr && maxV == nullptr) return 0;
    NumericItemValue h, v;
    if (!ReadNumericRecord(ctx, kId_qdmScaleH, &h) || !ReadNumericRecord(ctx, kId_qdmScaleV, &v)) return 0;
    if (minH != nullptr) *minH = static_cast<WORD>(h.minimum);
    if (maxH != nullptr) *maxH = static_cast<WORD>(h.maximum);
    if (minV != nullptr) *minV = static_cast<WORD>(v.minimum);
    if (maxV != nullptr) *maxV = static_cast<WORD>(v.maximum);
    return 1;
}

int GetBindingMarginRanges(SettingsContext* ctx, LONG* firstMin, LONG* firstMax, LONG* secondMin, LONG* secondMax) {
    return GetMarginPairRanges(ctx, kId_qdmMarginOdd, kId_qdmMarginEven, firstMin, firstMax, secondMin, secondMax);
}

int GetShiftMarginRanges(SettingsContext* ctx, LONG* firstMin, LONG* firstMax, LONG* secondMin, LONG* secondMax) {
    return GetMarginPairRanges(ctx, kId_qdmShiftMarginX, kId_qdmShiftMarginY, firstMin, firstMax, secondMin,
                               secondMax);
}

int GetCreepMarginRanges(SettingsContext* ctx, LONG* firstMin, LONG* firstMax, LONG* secondMin, LONG* secondMax) {
    return GetMarginPairRanges(ctx, kId_qdmCreepMarginInside, kId_qdmCreepMarginOutside, firstMin, firstMax,
                               secondMin, secondMax);
}

int GetNumericItemRange(SettingsContext* ctx, WORD id, LONG* minimum, LONG* maximum) {
    if (minimum == nullptr && maximum == nullptr) return 0;
    NumericItemValue record;
    if (!ReadNumericRecord(ctx, id, &record)) return 0;
    if (minimum != nullptr) *minimum = record.minimum;
    if (maximum != nullptr) *maximum = record.maximum;
    return 1;
}

int IsDuplexUnitInstalled(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    // No installed-options page offers the duplex unit, so nothing ever reports it
    // fitted: a model whose description supports the unit is built with it.
    return GetFieldValue(ctx, kId_qdmSourceOptionTypeDuplex) != 0 || GetFieldValue(ctx, kId_qdmInOptionSupportDuplex) != 0
               ? 1
               : 0;
}

int WidenCodeList(SettingsContext* ctx, DWORD /*capsId*/, DWORD* values, WORD id, CodeListGetter getter) {
    if (getter == nullptr) return -1;
    const int count = getter(ctx, nullptr, id);
    if (values == nullptr || count <= 0) return count;
    auto* work = static_cast<WORD*>(AllocZeroedBuffer(sizeof(WORD) * static_cast<size_t>(count)));
    if (work == nullptr) return -1;
    int filled = getter(ctx, work, id);
    // The list cannot have grown between the two calls on one thread; never copy
    // more than the work array holds.
    if (filled > count) filled = count;
    for (int i = 0; i < filled; ++i) values[i] = work[i];
    GlobalFree(work);
    return filled;
}

int ConvertNameListToAnsi(SettingsContext* ctx, DWORD /*capsId*/, char* names, int width, WORD id,
                          NameListGetter getter) {
    if (getter == nullptr || (names != nullptr && width < 1)) return -1;
    const int count = getter(ctx, nullptr, width, id);
    if (names == nullptr || count <= 0) return count;
    const size_t characters = static_cast<size_t>(count) * static_cast<size_t>(width);
    auto* work = static_cast<WCHAR*>(AllocZeroedBuffer(sizeof(WCHAR) * characters));
    if (work == nullptr) return -1;
    int filled = getter(ctx, work, width, id);
    if (filled > count) filled = count;
    for (int i = 0; i < filled; ++i) {
        WCHAR* entry = work + static_cast<size_t>(i) * width;
        entry[width - 1] = 0;  // an entry never runs into the next
        char* out = names + static_cast<size_t>(i) * width;
        std::memset(out, 0, static_cast<size_t>(width));
        if (WideCharToMultiByte(CP_ACP, 0, entry, -1, out, width, nullptr, nullptr) == 0) {
            filled = -1;
            break;
        }
    }
    GlobalFree(work);
    return filled;
}
