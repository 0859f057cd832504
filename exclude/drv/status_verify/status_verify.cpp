// The verify handlers of the value-like statuses and of the functions with an
// on/off switch: after the propagation they compare the caller's record with the
// settings, so that a set the model's rules turned into something else fails.

#include "exclude/drv/status_verify/status_verify.h"


#include "core/settings/build_switches.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_verify/status_verify_support.h"

using namespace status_verify;

namespace {

constexpr DWORD kFoldingOff = 255;
// N-up layouts above this are poster codes, which carry no frame line.
constexpr DWORD kLastFramedLayout = 32768;

// How a verify of a switched function goes on: decided (1 or -1) or compare values.
enum class SwitchState { Matches, Failed, CompareValues };

// The switch row must exist; a record switch of 0 matches at once; otherwise the
// function must be on, and the values are compared next.
SwitchState CheckSwitch(const SettingsContext* ctx, DWORD id, const void* record, size_t switchOffset) {
    const WORD switchSetting = GetFunctionSwitch(id);
    if (switchSetting == 0) return SwitchState::Failed;
    if (Word(record, switchOffset) == 0) return SwitchState::Matches;
    return Value(ctx, switchSetting) != 0 ? SwitchState::CompareValues : SwitchState::Failed;
}

// The record's display-unit length at `offset` against a length setting.
bool EqualsInDisplayUnits(const SettingsContext* ctx, WORD setting, const void* record, size_t offset) {
    return static_cast<DWORD>(GetFieldInDisplayUnits(ctx, setting, 0)) == Word(record, offset);
}

}  // namespace

// Always 1.
int VerifyAlwaysSucceeds(SettingsContext*, DWORD, void*, BYTE*, int) { return kMatches; }

// The value against the row's primary setting.
int VerifyPlainValue(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const StatusRow* row = FindStatusRow(id);
    if (row == nullptr || row->primarySetting == 0) return kFailed;
    const DWORD value = Word(record, offsetof(StatusValueRecord, value));
    if (!Equals(ctx, row->primarySetting, value)) return kFailed;
    if (row->primarySetting == kId_dmColor && IsBuildSwitchOn(kSwitchColorIsQdmColor) && !Equals(ctx, kId_qdmColor, value))
        return kFailed;
    return kMatches;
}

// The i16 value (colour balance: red, green and blue) against the adjustment target.
int VerifyPerObjectValue(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    static constexpr WORD kBalance[] = {kId_qdmColorBalanceR, kId_qdmColorBalanceG, kId_qdmColorBalanceB};
    // A single value stands where the balance's red does.
    static_assert(offsetof(StatusPerObjectRecord, value) == offsetof(StatusColorBalanceRecord, red));
    using Balance = StatusColorBalanceRecord;
    static constexpr size_t kGivenAt[] = {offsetof(Balance, red), offsetof(Balance, green), offsetof(Balance, blue)};
    const StatusRow* row = FindStatusRow(id);
    if (row == nullptr || row->primarySetting == 0) return kFailed;
    const bool balance = row->primarySetting == kId_qdmColorBalanceR;
    const int count = balance ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        const WORD base = balance ? kBalance[i] : row->primarySetting;
        const auto given = static_cast<SHORT>(ReadLe16(record, kGivenAt[i]));
        const auto held = static_cast<SHORT>(GetFieldValue(ctx, SelectAdjustTarget(ctx, base)));
        if (given != held) return kFailed;
    }
    return kMatches;
}

// A switch row must exist; a function switch of 0 or the switch on matches.
int VerifyFunctionSwitchOn(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    return Answer(CheckSwitch(ctx, id, record, offsetof(StatusSwitchRecord, functionSwitch)) != SwitchState::Failed);
}

// A switch row must exist; type 255 or qdmFunc2SelectFolding on matches.
int VerifyFoldingUnit(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    if (GetFunctionSwitch(id) == 0) return kFailed;
    return Answer(Word(record, offsetof(StatusFoldingRecord, type)) == kFoldingOff ||
                  Value(ctx, kId_qdmFunc2SelectFolding) != 0);
}

// Scale type, and for zoom (1) and separate (3) scales their percentages and, from
// record version 2, the centring.
int VerifyScale(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    const DWORD type = Word(record, offsetof(Record, value1));
    if (!Equals(ctx, kId_qdmScaleType, type)) return kFailed;
    if (type != 1 && type != 3) return kMatches;
    if (!Equals(ctx, kId_qdmScaleH, Word(record, offsetof(Record, value2)))) return kFailed;
    if (type == 3 && !Equals(ctx, kId_qdmScaleV, Word(record, offsetof(Record, value3)))) return kFailed;
    return Answer(Version(record) < 2 || Equals(ctx, kId_qdmScaleCentering, Word(record, offsetof(Record, value4))));
}

// Front cover (type 124, tray 125) or mark sheet (type 122, tray 123).
int VerifyCoverSheet(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    const bool cover = id == kStatusCover;
    const WORD type = cover ? kId_qdmCoverType : kId_qdmMarkPaperType;
    const WORD tray = cover ? kId_qdmCoverInputTray : kId_qdmMPInputTray;
    return Answer(Equals(ctx, type, Word(record, offsetof(Record, value1))) &&
                  Equals(ctx, tray, Word(record, offsetof(Record, value2))));
}

// The frame line from record version 2 for a layout that carries one; the layout
// itself may have been adapted by the rules and is not compared.
int VerifyNup(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    if (Version(record) < 2 || Word(record, offsetof(Record, value1)) > kLastFramedLayout) return kMatches;
    return Answer(Equals(ctx, kId_qdmNUPLine, Word(record, offsetof(Record, value2))));
}

// The separation sheet from record version 2 where the model offers it; the sort
// type itself is not compared.
int VerifySort(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    if (Version(record) < 2 || !CapabilityOffered(ctx, kCapsSeparationCycleMax)) return kMatches;
    return Answer(Equals(ctx, kId_qdmExtOutput2SeparationSheet, Word(record, offsetof(Record, value2))));
}

// The copy-protection pattern: the copy guard, the pattern's colour, tile and
// switch pattern, its placement, outline and text as the record's mode asks.
int VerifyCopyProtect(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    if (GetFunctionSwitch(id) == 0) return kFailed;
    const DWORD protectMode = Word(record, offsetof(StatusCopyProtectRecord, mode));
    if (protectMode == 0) return kMatches;
    if (Value(ctx, kId_qdmFuncSelectCopyProtect) == 0) return kFailed;
    const bool copyGuard = Value(ctx, kId_qdmCopyProtectFuncSelectCopyGuard) != 0;
    if (protectMode == 1) return Answer(copyGuard && TextEmpty(ctx, kId_qdmCopyProtectChar));
    if (protectMode == 3 && !copyGuard) return kFailed;
    if (TextEmpty(ctx, kId_qdmCopyProtectChar)) return kFailed;

    const DWORD outline = Word(record, offsetof(StatusCopyProtectRecord, outline));
    if (protectMode == 2) {
        if (!Equals(ctx, kId_qdmCopyProtectColor, Word(record, offsetof(StatusCopyProtectRecord, color))) ||
            !Equals(ctx, kId_qdmCopyProtectDensity, Word(record, offsetof(StatusCopyProtectRecord, density))))
            return kFailed;
        const DWORD tileMask = Word(record, offsetof(StatusCopyProtectRecord, tileMask));
        if (tileMask != 0 ? !Equals(ctx, kId_qdmCopyProtectTileMask, tileMask)
                          : Value(ctx, kId_qdmCopyProtectFuncSelectMaskPattern) != 0)
            return kFailed;
        if (!Equals(ctx, kId_qdmCopyProtectFuncSelectSwitchPattern,
                    Word(record, offsetof(StatusCopyProtectRecord, switchPattern))))
            return kFailed;
        if (outline == 255 && Value(ctx, kId_qdmCopyProtectFuncSelectWhiteBackground) == 0) return kFailed;
    }

    // Position 64 repeats the text over the page.
    const DWORD position = Word(record, offsetof(StatusCopyProtectRecord, position));
    if (position == 64) {
        const bool reverse = Word(record, offsetof(StatusCopyProtectRecord, reverse)) != 0;
        if (Value(ctx, kId_qdmCopyProtectFuncSelectRepeat) == 0 ||
            (Value(ctx, kId_qdmCopyProtectFuncSelectReverse) != 0) != reverse ||
            !Equals(ctx, kId_qdmCopyProtectLinePitch, Word(record, offsetof(StatusCopyProtectRecord, linePitch))))
            return kFailed;
    } else if (!Equals(ctx, kId_qdmCopyProtectPosi, position)) {
        return kFailed;
    }
    if ((position == 64 || position == 0) &&
        !Equals(ctx, kId_qdmCopyProtectAngle, Word(record, offsetof(StatusCopyProtectRecord, angle))))
        return kFailed;
    const bool outlined = Value(ctx, kId_qdmCopyProtectFuncSelectOutline) != 0;
    const bool whiteBackground = Value(ctx, kId_qdmCopyProtectFuncSelectWhiteBackground) != 0;
    if (outline == 3 && (whiteBackground || !outlined)) return kFailed;
    if (outline == 0 && (whiteBackground || outlined)) return kFailed;

    return Answer(TextEquals(ctx, kId_qdmCopyProtectChar, record, offsetof(StatusCopyProtectRecord, text),
                             sizeof(StatusCopyProtectRecord::text)) &&
                  TextEquals(ctx, kId_qdmCopyProtectFontName, record, offsetof(StatusCopyProtectRecord, fontName),
                             sizeof(StatusCopyProtectRecord::fontName)) &&
                  Equals(ctx, kId_qdmCopyProtectFontPoint, Word(record, offsetof(StatusCopyProtectRecord, fontPoint))) &&
                  Equals(ctx, kId_qdmCopyProtectFontStyle, Word(record, offsetof(StatusCopyProtectRecord, fontStyle))));
}

// Edge or corner position: its own function switch, no switch row needed.
int VerifyEdgeCorner(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    if (Word(record, offsetof(Record, functionSwitch)) == 0) return kMatches;
    return Answer(Value(ctx, kId_qdmFunc2SelectEdgeCorner) != 0 &&
                  Equals(ctx, kId_qdmCornerPosi, Word(record, offsetof(Record, value1))));
}

// Perfect binding: body paper, edge, cover tray, adjustments and option, then the
// settings of the cut option; lengths in the display unit.
int VerifyPerfectBind(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusPerfectBindRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    if (!Equals(ctx, kId_qdmBodyPrint, Word(record, offsetof(Record, bodyPaper))) ||
        !Equals(ctx, kId_qdmPerfectBindPos, Word(record, offsetof(Record, bindingEdge))) ||
        !Equals(ctx, kId_qdmPerfectBindTray, Word(record, offsetof(Record, coverTray))) ||
        !EqualsInDisplayUnits(ctx, kId_qdmAjstPosVer, record, offsetof(Record, verticalAdjust)) ||
        !EqualsInDisplayUnits(ctx, kId_qdmAjstPosHor, record, offsetof(Record, horizontalAdjust)))
        return kFailed;
    const DWORD cut = Word(record, offsetof(Record, cut));
    if (!Equals(ctx, kId_qdmPerfectBindOpt, cut)) return kFailed;
    switch (cut) {
        case 1: return Answer(EqualsInDisplayUnits(ctx, kId_qdmCutPosFore, record, offsetof(Record, foreEdgeCut)));
        case 2: return Answer(EqualsInDisplayUnits(ctx, kId_qdmCutPosWidth, record, offsetof(Record, cutWidth)));
        case 3:
            return Answer(EqualsInDisplayUnits(ctx, kId_qdmCutPosHead, record, offsetof(Record, headCut)) &&
                          EqualsInDisplayUnits(ctx, kId_qdmCutPosTail, record, offsetof(Record, tailCut)) &&
                          EqualsInDisplayUnits(ctx, kId_qdmCutPosFore, record, offsetof(Record, foreEdgeCut)));
        case 4:
            return Answer(Equals(ctx, kId_qdmPfectBindFinSize, Word(record, offsetof(Record, finishedSize))) &&
                          EqualsInDisplayUnits(ctx, kId_qdmCutPosAdjst, record, offsetof(Record, cutAdjust)));
        default: return kMatches;
    }
}

// Fore-edge cut position in 0.1 mm.
int VerifyCutForeEdge(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusCutForeEdgeRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    const DWORD tenthMm = InternalToDisplayUnits(kUnitMetric, Value(ctx, kId_qdmPosCutForeEdge), kDotsPerInch);
    return Answer(tenthMm == Word(record, offsetof(Record, position)));
}

// Fold kind, fold type and the ping fold.
int VerifyFoldEx(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusFoldExRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    return Answer(Equals(ctx, kId_qdmFoldStamp, Word(record, offsetof(Record, foldKind))) &&
                  Equals(ctx, kId_qdmFoldType, Word(record, offsetof(Record, foldType))) &&
                  Equals(ctx, kId_qdmFunc2SelectPingFold, Word(record, offsetof(Record, pingFold))));
}

// Toner save: the switch holds the record's value itself, and the level matches.
int VerifyTonerSave(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const SwitchState state = CheckSwitch(ctx, id, record, offsetof(Record, functionSwitch));
    if (state != SwitchState::CompareValues) return Answer(state == SwitchState::Matches);
    return Answer(Equals(ctx, GetFunctionSwitch(id), Word(record, offsetof(Record, functionSwitch))) &&
                  Equals(ctx, kId_qdmTonerSave, Word(record, offsetof(Record, value1))));
}
