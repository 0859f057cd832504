// Paper application: a paper code becomes the dot settings of the source or output
// paper. A standard paper takes its size and printable area from the model for the
// current resolution and orientation; a user size takes its length and width from
// its paper row, clamped to the model's custom-size limits. The public length and
// width and the millimetre work fields are kept in step.

#include "core/settings/intake/paper_fields.h"

#include <algorithm>

#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/options/capability_getters.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/devmode.h"

namespace {

// kId_wdmAjstPosVerMM: 1256-1262: the seven adjustment lengths

enum : DWORD {
    kFieldPaperSize = 0x2,
    kFieldPaperLength = 0x4,
    kFieldPaperWidth = 0x8,
};

// The printable area of a paper option: {left, top, right, bottom} and the paper's
// {width, length}, all 0 when the model has no entry.
struct PaperArea {
    LONG rect[4] = {0, 0, 0, 0};
    LONG size[2] = {0, 0};
    int found = 0;
    LONG Left() const { return rect[0]; }
    LONG Top() const { return rect[1]; }
};

PaperArea LookUpArea(SettingsContext* ctx, DWORD option) {
    PaperArea area;
    area.found = GetPaperPrintableArea(ctx, area.rect, area.size, option);
    if (!area.found) area = PaperArea{};
    return area;
}

DWORD MapCode(SettingsContext* ctx, WORD field, DWORD code) {
    return MapFieldValueToOption(ctx, FindFieldDescriptor(ctx, field), code);
}

// A length less twice its margin; a margin wider than half the paper leaves no
// printable length rather than wrapping round to a huge one.
DWORD PrintableLength(DWORD length, LONG margin) {
    const LONGLONG printable = static_cast<LONGLONG>(length) - 2 * static_cast<LONGLONG>(margin);
    if (printable < 0) return 0;
    return printable > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(printable);
}

// Writes one paper's six dot settings from `first` on.
void WritePaperDots(SettingsContext* ctx, WORD first, DWORD length, DWORD width, DWORD printLength,
                    DWORD printWidth, LONG left, LONG top) {
    SetFieldValue(ctx, first, length);
    SetFieldValue(ctx, first + 1, width);
    SetFieldValue(ctx, first + 2, printLength);
    SetFieldValue(ctx, first + 3, printWidth);
    SetFieldValue(ctx, first + 4, static_cast<DWORD>(left));
    SetFieldValue(ctx, first + 5, static_cast<DWORD>(top));
}

// The same for a paper of the model's list, from its size and printable area.
void WriteKnownPaperDots(SettingsContext* ctx, WORD first, const PaperArea& area) {
    WritePaperDots(ctx, first, static_cast<DWORD>(area.size[1]), static_cast<DWORD>(area.size[0]),
                   static_cast<DWORD>(area.rect[3] - area.rect[1]), static_cast<DWORD>(area.rect[2] - area.rect[0]),
                   area.Left(), area.Top());
}

// Loads the registered custom size of `code` into the paper row, copies the row with
// `copyRow` into the settings it feeds and gives its width and length.
void TakeCustomPaperRow(SettingsContext* ctx, DWORD code, void (*copyRow)(SettingsContext*, int), DWORD* width,
                        DWORD* length) {
    LoadAllFreeSizes(ctx);
    const int slot = GetSlotOfPaperCode(ctx, code);
    FillCustomSizePaperRow(ctx, slot);
    copyRow(ctx, slot);
    GetPaperRowSize(ctx, slot, width, length);
}

bool IsLandscapeRecord(const DEVMODEW* record) { return record != nullptr && record->dmOrientation == 2; }

// A 1/1200-inch length clamped to the model's custom-size range of setting `id`: the
// comparison is made in display units, an end of the range is turned back into
// 1/1200 inch.
DWORD ClampToFreeSizeRange(SettingsContext* ctx, WORD id, DWORD value) {
    LONG minimum = 0, maximum = 0;
    if (!GetFreeSizeRangeInDisplayUnits(ctx, id, &minimum, &maximum)) return value;
    const LONG shown = GetFieldInDisplayUnits(ctx, 0, static_cast<LONG>(value));
    if (shown < minimum) return static_cast<DWORD>(SetFieldFromDisplayUnits(ctx, 0, minimum));
    if (shown > maximum) return static_cast<DWORD>(SetFieldFromDisplayUnits(ctx, 0, maximum));
    return value;
}

DEVMODEW* RecordOf(SettingsContext* ctx) {
    return ctx == nullptr ? nullptr : reinterpret_cast<DEVMODEW*>(ctx->settings);
}

SHORT ToPublicLength(LONG tenthMm) {
    return static_cast<SHORT>(std::clamp<LONG>(tenthMm, -32768, 32767));
}

}  // namespace

DWORD ApplySourcePaperFields(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record, int swap) {
    if (ctx == nullptr || ctx->settings == nullptr || record == nullptr) return 0;
    const PaperArea area = LookUpArea(ctx, MapCode(ctx, field, code));
    SetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver, 0);

    if (IsRegisteredCustomPaperCode(code, ctx)) {
        DWORD width = 0, length = 0;
        TakeCustomPaperRow(ctx, code, CopyPaperRowToSourceSizeFields, &width, &length);
        const DWORD dpi = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionW));
        width = ClampToFreeSizeRange(ctx, kId_wdmFreeSizeWidth, width);
        length = ClampToFreeSizeRange(ctx, kId_wdmFreeSizeLength, length);
        // The dot settings follow the page as printed; the public length and width
        // keep the size as the user defined it.
        DWORD dotLength = length, dotWidth = width;
        if (swap && IsLandscapeRecord(record)) std::swap(dotLength, dotWidth);
        const bool oversize = length > kOversizePaperLimit || width > kOversizePaperLimit;
        SetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver, oversize ? 1 : 0);
        const DWORD lengthDots = RescaleDots(dotLength, kInternalDpi, dpi);
        const DWORD widthDots = RescaleDots(dotWidth, kInternalDpi, dpi);
        WritePaperDots(ctx, kId_qdmSrcPaperLengthDot, lengthDots, widthDots, PrintableLength(lengthDots, area.Top()),
                       PrintableLength(widthDots, area.Left()), area.Left(), area.Top());
        if (oversize) {
            record->dmPaperLength = 0;
            record->dmPaperWidth = 0;
            record->dmFields &= ~(kFieldPaperLength | kFieldPaperWidth);
        } else {
            PublicRecordEvent event{record, 0};
            DispatchContextEvent(ctx, kEventCustomSizeWriteBack, &event);
            if (event.answer == 0) {
                record->dmPaperLength =
                    ToPublicLength(static_cast<LONG>(InternalToDisplayUnits(kUnitMetric, length, kInternalDpi)));
                record->dmPaperWidth =
                    ToPublicLength(static_cast<LONG>(InternalToDisplayUnits(kUnitMetric, width, kInternalDpi)));
            }
            record->dmFields |= kFieldPaperLength | kFieldPaperWidth;
        }
    } else {
        const int valid = IsValidPaperSize(static_cast<LONG>(code), ctx);
        if (!valid || !area.found) return static_cast<DWORD>(valid);
        WriteKnownPaperDots(ctx, kId_qdmSrcPaperLengthDot, area);
        LONG size[2] = {0, 0};
        if (GetPaperSizeOfSetting(ctx, size, kId_dmPaperSize)) {
            record->dmPaperLength = ToPublicLength(size[1]);
            record->dmPaperWidth = ToPublicLength(size[0]);
        }
        record->dmFields &= ~(kFieldPaperLength | kFieldPaperWidth);
    }
    record->dmFields |= kFieldPaperSize;
    return record->dmFields;
}

DWORD ApplySourcePaper(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    return ApplySourcePaperFields(code, field, ctx, record, 0);
}

DWORD ApplySourcePaperOriented(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    return ApplySourcePaperFields(code, field, ctx, record, 1);
}

void ApplyOutputPaperFields(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record, int swap) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    LONG size[2] = {0, 0};
    if (GetOutputPaperSize(ctx, size)) {
        SetFieldValue(ctx, kId_qdmDstPaperLengthMM, static_cast<DWORD>(size[1]));
        SetFieldValue(ctx, kId_qdmDstPaperWidthMM, static_cast<DWORD>(size[0]));
    }
    if (IsSameAsOriginalPaper(code, ctx)) {
        const auto document = static_cast<DWORD>(GetFieldValue(ctx, kId_dmPaperSize));
        if (IsRegisteredCustomPaperCode(document, ctx)) {
            for (WORD i = 0; i < 6; ++i)
                SetFieldValue(ctx, kId_qdmDstPaperLengthDot + i, GetFieldValue(ctx, kId_qdmSrcPaperLengthDot + i));
            return;
        }
        code = document;
    }
    const FieldDescriptor* own = FindFieldDescriptor(ctx, field);
    const DWORD option = IsFieldValueMapped(ctx, own, code) ? MapFieldValueToOption(ctx, own, code)
                                                            : MapCode(ctx, kId_dmPaperSize, code);
    const PaperArea area = LookUpArea(ctx, option);

    if (IsRegisteredCustomPaperCode(code, ctx)) {
        DWORD width = 0, length = 0;
        TakeCustomPaperRow(ctx, code, CopyPaperRowToFreeSizeFields, &width, &length);
        if (swap && IsLandscapeRecord(record)) std::swap(length, width);
        const DWORD lengthDots =
            RescaleDots(length, kInternalDpi, static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionH)));
        const DWORD widthDots =
            RescaleDots(width, kInternalDpi, static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionW)));
        WritePaperDots(ctx, kId_qdmDstPaperLengthDot, lengthDots, widthDots, PrintableLength(lengthDots, area.Top()),
                       PrintableLength(widthDots, area.Left()), area.Left(), area.Top());
    } else if (IsValidPaperSize(static_cast<LONG>(code), ctx) && area.found) {
        WriteKnownPaperDots(ctx, kId_qdmDstPaperLengthDot, area);
    }
}

void ApplyOutputPaper(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    ApplyOutputPaperFields(code, field, ctx, record, 0);
    RefreshWorkLengthFields(ctx);
}

void ApplyOutputPaperOriented(DWORD code, WORD field, SettingsContext* ctx, DEVMODEW* record) {
    ApplyOutputPaperFields(code, field, ctx, record, 1);
    RefreshWorkLengthFields(ctx);
}

// A record without a positive resolution, length and width gives no dot length to
// derive: the source settings keep their values rather than taking a wrapped one.
void ApplyDevmodePaperDimensions(DEVMODEW* record, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || record == nullptr) return;
    const LONG dpi = record->dmPrintQuality;
    if (dpi <= 0 || record->dmPaperLength <= 0 || record->dmPaperWidth <= 0) return;
    // The record's own size is held to the model's custom-size limits, as a user
    // size is, and the record says the size the pages take.
    record->dmPaperLength = ToPublicLength(HoldToCustomSizeLimits(ctx, kId_wdmFreeSizeLength, record->dmPaperLength));
    record->dmPaperWidth = ToPublicLength(HoldToCustomSizeLimits(ctx, kId_wdmFreeSizeWidth, record->dmPaperWidth));
    const PaperArea area = LookUpArea(ctx, MapCode(ctx, kId_dmPaperSize, kVal_PAPER256));
    const DWORD lengthDots = DisplayToInternalUnits(kUnitMetric, static_cast<DWORD>(record->dmPaperLength),
                                                    static_cast<DWORD>(dpi));
    const DWORD widthDots =
        DisplayToInternalUnits(kUnitMetric, static_cast<DWORD>(record->dmPaperWidth), static_cast<DWORD>(dpi));
    WritePaperDots(ctx, kId_qdmSrcPaperLengthDot, lengthDots, widthDots, PrintableLength(lengthDots, area.Top()),
                   PrintableLength(widthDots, area.Left()), area.Left(), area.Top());
}

void RefreshWorkLengthFields(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    LONG size[2] = {0, 0};
    if (GetBodyPrintCustomSize(ctx, size)) {
        SetFieldValue(ctx, kId_wdmDstBodyPrintLengthMM, static_cast<DWORD>(size[1]));
        SetFieldValue(ctx, kId_wdmDstBodyPrintWidthMM, static_cast<DWORD>(size[0]));
    }
    if (GetBindFinishCustomSize(ctx, size)) {
        SetFieldValue(ctx, kId_wdmDstPfectBindFinLengthMM, static_cast<DWORD>(size[1]));
        SetFieldValue(ctx, kId_wdmDstPfectBindFinWidthMM, static_cast<DWORD>(size[0]));
    }
    for (int kind = 1; kind <= 7; ++kind)
        SetFieldValue(ctx, static_cast<WORD>(kId_wdmAjstPosVerMM + kind - 1),
                      static_cast<DWORD>(GetAdjustValueTenthMm(ctx, kind)));
}

// The forms the rule engine calls: the paper settings of the context's own record.
void ApplyDevmodePaperDimensions(SettingsContext* ctx) {
    ApplyDevmodePaperDimensions(RecordOf(ctx), ctx);
}

void ApplySourcePaper(SettingsContext* ctx, WORD paper) {
    ApplySourcePaper(paper, kId_dmPaperSize, ctx, RecordOf(ctx));
}

void ApplyOutputPaper(SettingsContext* ctx, WORD paper) {
    ApplyOutputPaper(paper, kId_qdmOutPaperSize, ctx, RecordOf(ctx));
}
