// The verify handlers with comparisons of their own: paper sizes, rotation, colour
// planes, the margin texts, driver information, preset, covers, chapters, load share
// and the quality macros, each against the record as its set handler left it.

#include "exclude/drv/status_verify/status_verify_own.h"


#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_verify/status_verify_support.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/status_paper_units.h"

using namespace status_verify;

namespace {

constexpr DWORD kPageWeaverSubId = 254;
constexpr int kPageWeaverFromVersion = 12;

// True when `setting` is selectable: its effective node exists and option 0 is
// neither disabled nor restricted.
bool Selectable(SettingsContext* ctx, WORD setting) {
    return IsSettingSelectable(ctx, setting, 0, kOfferNotDisabled | kOfferNotRestricted) == 1;
}

// The value of a decimal text setting: its leading digits (a chapter's page text may
// go on with "-last page").
DWORD LeadingNumber(const SettingsContext* ctx, WORD setting) {
    const char* text = nullptr;
    size_t length = 0;
    if (!SettingText(ctx, setting, &text, &length)) return 0;
    DWORD value = 0;
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + static_cast<DWORD>(text[i] - '0');
    return value;
}

// The cover-outside setting, compared only where the model shows it.
bool CoverOutsideMatches(SettingsContext* ctx, const void* record) {
    return !Selectable(ctx, kId_qdmExtOutput2ReverseCoverOutside) ||
           Equals(ctx, kId_qdmExtOutput2ReverseCoverOutside, Word(record, offsetof(StatusCoverRecord, coverOutside)));
}

}  // namespace

// Paper code; for a custom size the public paper fields (unless the size is over
// the public record's range) and the stored custom size, both converted from the
// display unit as the set converted them, and from version 2 the orientation.
int VerifyPaperSize(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusPaperSizeRecord;
    const DWORD code = Word(record, offsetof(Record, paperSize));
    if (!Equals(ctx, kId_dmPaperSize, code)) return kFailed;
    if (code != kVal_PAPER256) return kMatches;
    const auto width = static_cast<LONG>(Word(record, offsetof(Record, customWidth)));
    const auto length = static_cast<LONG>(Word(record, offsetof(Record, customLength)));
    if (Value(ctx, kId_qdmFuncSelectFreeShortOver) == 0) {
        // The public fields are 16 bits wide and hold tenths of a millimetre.
        if (static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, width)) != static_cast<WORD>(Value(ctx, kId_dmPaperWidth)) ||
            static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, length)) != static_cast<WORD>(Value(ctx, kId_dmPaperLength)))
            return kFailed;
    }
    if (!Equals(ctx, kId_qdmPaperFreeSizeWidth, static_cast<DWORD>(SetFieldFromDisplayUnits(ctx, 0, width))) ||
        !Equals(ctx, kId_qdmPaperFreeSizeLength, static_cast<DWORD>(SetFieldFromDisplayUnits(ctx, 0, length))))
        return kFailed;
    return Answer(Version(record) < 2 ||
                  Equals(ctx, kId_qdmPaperFreeSizeOrient, Word(record, offsetof(Record, freeSizeOrient))));
}

// Output paper code; for the custom output size from version 2 its width and length
// in the display unit, and from version 3 its orientation.
int VerifyOutputPaperSize(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusOutputPaperSizeRecord;
    const DWORD code = Word(record, offsetof(Record, outPaperSize));
    if (!Equals(ctx, kId_qdmOutPaperSize, code)) return kFailed;
    if (code != kVal_CUSTOM || Version(record) < 2) return kMatches;
    const DWORD width = Word(record, offsetof(Record, customWidth));
    const DWORD length = Word(record, offsetof(Record, customLength));
    if (static_cast<DWORD>(GetFieldInDisplayUnits(ctx, kId_qdmPrintFreeSizeWidth, 0)) != width ||
        static_cast<DWORD>(GetFieldInDisplayUnits(ctx, kId_qdmPrintFreeSizeLength, 0)) != length)
        return kFailed;
    return Answer(Version(record) < 3 ||
                  Equals(ctx, kId_qdmPrintFreeSizeOrient, Word(record, offsetof(Record, freeSizeOrient))));
}

// Rotation by record version: version 1 the rotation; 2 the mode, with the rotation
// when the emulation rotates; 3 likewise, else the N-up and book layouts the model
// shows. A version above the status's is not compared.
int VerifyPaperRotation(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusPaperRotationRecord;
    const DWORD version = Version(record);
    const DWORD rotation = Word(record, offsetof(Record, rotation));
    const DWORD rotationMode = Word(record, offsetof(Record, rotationMode));
    if (version <= 1) return Answer(Equals(ctx, kId_qdmExtOutputPaperRotation, rotation));
    if (version > 3) return kMatches;
    if (rotationMode == kVal_RotationMode_ByTheDriver && !Equals(ctx, kId_qdmExtOutputPaperRotation, rotation)) return kFailed;
    if (!Equals(ctx, kId_qdmRotationMode, rotationMode)) return kFailed;
    if (version == 2 || rotationMode == kVal_RotationMode_ByTheDriver) return kMatches;
    if (Selectable(ctx, kId_qdmNupLayout) && !Equals(ctx, kId_qdmNupLayout, Word(record, offsetof(Record, nupLayout))))
        return kFailed;
    return Answer(!Selectable(ctx, kId_qdmBookLayout) ||
                  Equals(ctx, kId_qdmBookLayout, Word(record, offsetof(Record, bookLayout))));
}

// The four plane flags.
int VerifyColorPlanes(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    static constexpr WORD kPlanes[] = {kId_qdmPlaneUseCMYKCyan, kId_qdmPlaneUseCMYKMagenta, kId_qdmPlaneUseCMYKYellow,
                                       kId_qdmPlaneUseCMYKBlack};
    using Record = StatusCmykPlanesRecord;
    static constexpr size_t kPlanesAt[] = {offsetof(Record, cyan), offsetof(Record, magenta), offsetof(Record, yellow),
                                           offsetof(Record, black)};
    for (size_t i = 0; i < 4; ++i) {
        if (!Equals(ctx, kPlanes[i], Word(record, kPlanesAt[i]))) return kFailed;
    }
    return kMatches;
}

// Date, page number and text with their positions and formats (and the text of
// format 2); with any of them on, the font, its size and, where offered, the order.
int VerifyHeaderFooter(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    struct Part {
        WORD select, position, format;
        size_t positionAt, formatAt;
    };
    using Record = StatusHeaderFooterRecord;
    static constexpr Part kParts[] = {
        {kId_qdmHFFuncSelectDate, kId_qdmHFDatePosi, kId_qdmHFDateForm, offsetof(Record, datePosition),
         offsetof(Record, dateFormat)},
        {kId_qdmHFFuncSelectPage, kId_qdmHFPagePosi, kId_qdmHFPageForm, offsetof(Record, pagePosition),
         offsetof(Record, pageFormat)},
        {kId_qdmHFFuncSelectString, kId_qdmHFStrPosi, kId_qdmHFStrForm, offsetof(Record, textPosition),
         offsetof(Record, textFormat)},
    };
    constexpr DWORD kTextFormatPrintsText = 2;
    const DWORD flags = Word(record, offsetof(Record, flags));
    for (size_t bit = 0; bit < 3; ++bit) {
        const Part& part = kParts[bit];
        const DWORD on = (flags >> bit) & 1;
        if (!Equals(ctx, part.select, on)) return kFailed;
        if (on == 0) continue;
        const DWORD format = Word(record, part.formatAt);
        if (!Equals(ctx, part.position, Word(record, part.positionAt)) || !Equals(ctx, part.format, format)) return kFailed;
        if (bit == 2 && format == kTextFormatPrintsText &&
            !TextEquals(ctx, kId_qdmHFString, record, offsetof(StatusHeaderFooterRecord, text),
                        sizeof(StatusHeaderFooterRecord::text)))
            return kFailed;
    }
    if ((flags & 7) == 0) return kMatches;
    if (!TextEquals(ctx, kId_qdmHFFontName, record, offsetof(StatusHeaderFooterRecord, fontName),
                    sizeof(StatusHeaderFooterRecord::fontName)) ||
        !Equals(ctx, kId_qdmHFFontPoint, Word(record, offsetof(StatusHeaderFooterRecord, fontPoint))))
        return kFailed;
    if (Version(record) < 2 || !CapabilityOffered(ctx, kCapsHeaderFooterOrder)) return kMatches;
    return Answer(Equals(ctx, kId_qdmHFFuncSelectOrder, Word(record, offsetof(StatusHeaderFooterRecord, order))));
}

// Only the companion-program mode (sub-id 254, from API version 12) is compared.
int VerifyDriverInfo(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusDriverInfoRecord;
    if (Word(record, offsetof(Record, subId)) != kPageWeaverSubId || GetCurrentApiVersion() < kPageWeaverFromVersion)
        return kMatches;
    constexpr size_t kValueAt = offsetof(Record, values) + offsetof(decltype(Record::values), value);
    return Answer(Equals(ctx, kId_qdmPageWeaver, Word(record, kValueAt)));
}

// The preset number the record names (1-based) is the one in force.
int VerifyPreset(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    return Answer(Equals(ctx, kId_qdmPresetNo, Word(record, offsetof(StatusPresetRecord, presetNumber)) - 1));
}

// The bypass-tray orientation switch and, with it on, the orientation.
int VerifyManualTrayOrientation(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusManualTrayRecord;
    const DWORD on = Word(record, offsetof(Record, functionSwitch));
    if (!Equals(ctx, kId_qdmExtOutput2OrientationManualTray, on)) return kFailed;
    return Answer(on == 0 || Equals(ctx, kId_qdmOrientationManualTray, Word(record, offsetof(Record, orientation))));
}

// Mode 0 both settings off, 1 the first on and the second off, 2 both on; another
// mode is not compared.
int VerifyModeFlags(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const bool authentication = id == kStatusAuthKey;
    const bool first = Value(ctx, authentication ? kId_qdmPrnFuncAuthenticationMode : kId_qdmExtOutputIndexRotation) != 0;
    const bool second =
        Value(ctx, authentication ? kId_qdmPrnFuncAuthenticationSecureMode : kId_qdmExtOutputShiftPrint) != 0;
    // The authentication key's mode stands where the index shift's value does.
    static_assert(offsetof(StatusAuthKeyRecord, mode) == offsetof(StatusValueRecord, value));
    switch (Word(record, offsetof(StatusValueRecord, value))) {
        case 0: return Answer(!first && !second);
        case 1: return Answer(first && !second);
        case 2: return Answer(first && second);
        default: return kMatches;
    }
}

// Every available load-share row of the record's interface value must be the one in
// force: where two forms of one choice are available, the comparison fails.
int VerifyLoadShare(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD interfaceValue = Word(record, offsetof(StatusValueRecord, value));
    for (const LoadShareRow& row : gLoadShareTable) {
        if (row.available == 0 || row.interfaceValue != interfaceValue) continue;
        if (!Equals(ctx, kId_qdmLoadShare, row.settingValue)) return kFailed;
    }
    return kMatches;
}

// Mode 0 the back cover off; modes 1-3 their cover type (blank 0, front 2, both
// sides 3), the tray and, where shown, the cover outside.
int VerifyBackCover(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    static constexpr DWORD kCoverTypes[] = {0, 0, 2, 3};
    const DWORD coverMode = Word(record, offsetof(StatusCoverRecord, mode));
    if (coverMode == 0) return Answer(Value(ctx, kId_qdmFuncSelectBack) == 0);
    if (coverMode <= 3 && !Equals(ctx, kId_qdmBackCoverType, kCoverTypes[coverMode])) return kFailed;
    return Answer(Equals(ctx, kId_qdmBackCoverInputTray, Word(record, offsetof(StatusCoverRecord, tray))) &&
                  CoverOutsideMatches(ctx, record));
}

// Mode 0 the reverse cover off; modes 1 and 2 their type, the tray and, where shown,
// the cover outside.
int VerifyReverseCover(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD coverMode = Word(record, offsetof(StatusCoverRecord, mode));
    if (coverMode == 0) return Answer(Value(ctx, kId_qdmFuncSelectReverseCover) == 0);
    if (coverMode <= 2 && !Equals(ctx, kId_qdmReverseCoverType, coverMode)) return kFailed;
    return Answer(Equals(ctx, kId_qdmReverseCoverInputTray, Word(record, offsetof(StatusCoverRecord, tray))) &&
                  CoverOutsideMatches(ctx, record));
}

// The chapter function and the chapter the operation added, or the list left by a
// delete.
int VerifyChapter(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const bool chaptersRemain = Value(ctx, kId_wdmChapterNum) != 0;
    const DWORD function = Value(ctx, kId_qdmFuncSelectChapter);
    const DWORD asked = Word(record, offsetof(StatusChapterRecord, chapterFunction));
    switch (Word(record, offsetof(StatusChapterRecord, operation))) {
        case 0: return Answer(function == (chaptersRemain ? asked : 0));
        case 1: {
            const DWORD kind = Word(record, offsetof(StatusChapterRecord, kind));
            if (!chaptersRemain || function != asked || !Equals(ctx, kId_wdmChapterKind, kind) ||
                LeadingNumber(ctx, kId_wdmChapterPage) != Word(record, offsetof(StatusChapterRecord, page)))
                return kFailed;
            const DWORD tray = Word(record, offsetof(StatusChapterRecord, tray));
            if (kind == 0)
                return Answer(Equals(ctx, kId_wdmChapterTray, tray) &&
                              Equals(ctx, kId_wdmChapterPrint, Word(record, offsetof(StatusChapterRecord, print))));
            if (kind == 3) return Answer(Equals(ctx, kId_wdmChapterTray, tray));
            return kMatches;
        }
        case 2: return Answer(chaptersRemain || function == 0);
        case 3: return Answer(!chaptersRemain && function == 0);
        default: return kMatches;
    }
}

// Crop marks and, with them on, the marks on the first page.
int VerifyCropMarks(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD crops = Word(record, offsetof(StatusCropMarksRecord, crops));
    if (!Equals(ctx, kId_qdmFuncSelectCrops, crops)) return kFailed;
    return Answer(crops != 1 ||
                  Equals(ctx, kId_qdmFuncSelectCropsFirst, Word(record, offsetof(StatusCropMarksRecord, cropsFirst))));
}

// The inside and outside creep margins in 0.1 mm.
int VerifyCreepMargin(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD inside = InternalToDisplayUnits(kUnitMetric, Value(ctx, kId_qdmCreepMarginInside), kDotsPerInch);
    const DWORD outside = InternalToDisplayUnits(kUnitMetric, Value(ctx, kId_qdmCreepMarginOutside), kDotsPerInch);
    return Answer(inside == Word(record, offsetof(StatusCreepMarginRecord, inside)) &&
                  outside == Word(record, offsetof(StatusCreepMarginRecord, outside)));
}

// The user print macro, or the print and balance macros the model offers (a balance
// macro taken from the quality list is not compared further); then the switch.
int VerifyQualityMacro(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const DWORD useUserMacro = Word(record, offsetof(Record, functionSwitch));
    if (useUserMacro != 0) {
        if (!Equals(ctx, kId_qdmUserPrintMacro, Word(record, offsetof(Record, value3)))) return kFailed;
    } else {
        if (CapabilityOffered(ctx, kCapsPrintMacroList) &&
            !Equals(ctx, kId_qdmPrintMacro, Word(record, offsetof(Record, value1))))
            return kFailed;
        if (CapabilityOffered(ctx, kCapsBalanceMacroList)) {
            const DWORD balance = Word(record, offsetof(Record, value2));
            if (!Equals(ctx, kId_qdmBalanceMacro, balance)) return kFailed;
            if (balance == kVal_BalanceMacro_32) return kMatches;
        }
    }
    return Answer(Equals(ctx, kId_qdmUseUserMacro, useUserMacro));
}
