// Set handlers of the finisher functions (bypass-tray orientation, index shift,
// folding unit, perfect binding, fore-edge cut, fold) and of quality and processing
// (colour planes, load share, quality macros, toner save).

#include "exclude/drv/status_set/status_set_finishing.h"

#include "core/settings/value_names.h"
#include "core/store/preset_lists.h"

#include "core/model/value_check.h"
#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/store/user_lists.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/heap.h"

namespace {

// Translates finishing and quality records into settings, with each handler answering 1 when the
// record is taken and -1 when it is refused. Most handlers let SwitchedOff deal with a record that
// turns the function off, convert lengths to internal units, check the values and then write them.
// Where the verdict on one value depends on another setting, as in SetFoldEx and SetQualityMacro,
// that setting is written first. SettingValue pairs let SetFolding and SetPerfectBind run the same
// list through a checking pass and a writing pass.
constexpr DWORD kFoldingOff = 255;
constexpr int kSavedCurrentSettingsEntry = 128;

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

// A user-unit length of the record as 1200-dpi dots, sign kept.
DWORD Dots(SettingsContext* ctx, const void* record, size_t offset) {
    // A negative length comes back as its unsigned bit pattern, so -10 dots become 0xFFFFFFF6.
    // Signed adjustments therefore need InSignedRange instead of a plain comparison.
    return static_cast<DWORD>(SetFieldFromDisplayUnits(ctx, 0, static_cast<LONG>(At(record, offset))));
}

// A signed adjustment must lie in its numeric item's range, compared as signed.
bool InSignedRange(SettingsContext* ctx, WORD setting, DWORD value) {
    // Only an answer of exactly 1 counts as in range; other answers refuse the value.
    return IsFieldValueInRange(setting, value, ctx) == 1;
}

// One pending write: the setting and the value meant for it, kept together so that the value
// checked is the value written. In the folding list, setting 0 marks an entry to skip.
struct SettingValue {
    WORD setting;
    DWORD value;
};

}  // namespace

int SetManualTrayOrientation(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusManualTrayRecord;
    // A true answer ends the call with success before the orientation is looked at, so a record
    // that switches off need not carry a valid one.
    if (SwitchedOff(ctx, kId_qdmExtOutput2OrientationManualTray, record, offsetof(Record, functionSwitch))) return 1;
    // Both values are checked before either is written, so a refused orientation leaves the switch
    // as it was.
    if (!ValuePasses(ctx, kId_qdmExtOutput2OrientationManualTray, At(record, offsetof(Record, functionSwitch))) ||
        !ValuePasses(ctx, kId_qdmOrientationManualTray, At(record, offsetof(Record, orientation))))
        return -1;
    SetFieldValue(ctx, kId_qdmExtOutput2OrientationManualTray, At(record, offsetof(Record, functionSwitch)));
    SetFieldValue(ctx, kId_qdmOrientationManualTray, At(record, offsetof(Record, orientation)));
    return 1;
}

int SetIndexShift(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD value = At(record, offsetof(StatusValueRecord, value));
    if (value > 2) return -1;
    // The media type is checked for value 0 too, so even switching both functions off is refused
    // with a conflict unless tab stock is selected.
    if (GetFieldValue(ctx, kId_qdmMediaType) != kVal_TABSTOCK) {
        SetApiLastError(ctx, kSetErrorConflict);
        return -1;
    }
    // The value works in steps: 0 clears both settings, 1 sets the rotation only, and 2 sets
    // rotation and shift together.
    SetFieldValue(ctx, kId_qdmExtOutputIndexRotation, value >= 1 ? 1 : 0);
    SetFieldValue(ctx, kId_qdmExtOutputShiftPrint, value == 2 ? 1 : 0);
    return 1;
}

int SetFolding(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusFoldingRecord;
    const DWORD type = At(record, offsetof(Record, type));
    // Off is a type value of its own here, not a separate switch field. It clears the switch alone
    // and leaves type and options stored.
    if (type == kFoldingOff) {
        SetFieldValue(ctx, kId_qdmFunc2SelectFolding, 0);
        return 1;
    }
    const DWORD options = At(record, offsetof(Record, flags));
    // Only types 5, 6 and 7 have a sub-type setting. For other types this stays 0, and both loops
    // below pass over the entry, so the record's sub-type is ignored.
    WORD subSetting = 0;
    if (type == 5) subSetting = kId_qdmFoldingLongFanType;
    else if (type == 6) subSetting = kId_qdmFoldingCustomType;
    else if (type == 7) subSetting = kId_qdmFoldingProgramType;
    // The three low option bits become separate switches: options 5 gives punch 1, corner 0 and
    // stamp 1. Higher bits are ignored.
    const SettingValue writes[] = {
        {kId_qdmFunc2SelectFolding, 1},
        {kId_qdmFunc2SelectFoldingPunch, options & 1},
        {kId_qdmFunc2SelectFoldingCorner, (options >> 1) & 1},
        {kId_qdmFunc2SelectFoldingStamp, (options >> 2) & 1},
        {kId_qdmFoldingType, type},
        {subSetting, At(record, offsetof(Record, subType))},
    };
    // The whole list is checked before the second loop writes anything, so a refused entry leaves
    // the folding settings unchanged.
    for (const SettingValue& w : writes) {
        if (w.setting != 0 && !ValuePasses(ctx, w.setting, w.value)) return -1;
    }
    for (const SettingValue& w : writes) {
        if (w.setting != 0) SetFieldValue(ctx, w.setting, w.value);
    }
    return 1;
}

int SetPerfectBind(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusPerfectBindRecord;
    if (SwitchedOff(ctx, kId_qdmFunc2SelectPerfectBind, record, offsetof(Record, functionSwitch))) return 1;
    const DWORD cut = At(record, offsetof(Record, cut));
    // The adjustments are converted before the checks, so the ranges are compared in the same unit
    // that is written later.
    const DWORD vertical = Dots(ctx, record, offsetof(Record, verticalAdjust));
    const DWORD horizontal = Dots(ctx, record, offsetof(Record, horizontalAdjust));
    const DWORD bodyPaper = At(record, offsetof(Record, bodyPaper));
    const DWORD bindingEdge = At(record, offsetof(Record, bindingEdge));
    const DWORD coverTray = At(record, offsetof(Record, coverTray));
    // The cut type is checked here, before it selects entries for the list below.
    if (!ValuePasses(ctx, kId_qdmBodyPrint, bodyPaper) || !ValuePasses(ctx, kId_qdmPerfectBindPos, bindingEdge) ||
        !ValuePasses(ctx, kId_qdmPerfectBindTray, coverTray) ||
        !InSignedRange(ctx, kId_qdmAjstPosVer, vertical) || !InSignedRange(ctx, kId_qdmAjstPosHor, horizontal) ||
        !ValuePasses(ctx, kId_qdmPerfectBindOpt, cut))
        return -1;
    // The settings of the chosen cut, in the order they are checked and written.
    SettingValue cuts[3] = {};
    // Counts the entries in use. Cut 3 fills all three places, so a cut with more settings needs a
    // larger array; a cut outside 1 to 4 adds none and writes only the common settings.
    int count = 0;
    if (cut == 1) {
        cuts[count++] = {kId_qdmCutPosFore, Dots(ctx, record, offsetof(Record, foreEdgeCut))};
    } else if (cut == 2) {
        cuts[count++] = {kId_qdmCutPosWidth, Dots(ctx, record, offsetof(Record, cutWidth))};
    } else if (cut == 3) {
        cuts[count++] = {kId_qdmCutPosHead, Dots(ctx, record, offsetof(Record, headCut))};
        cuts[count++] = {kId_qdmCutPosTail, Dots(ctx, record, offsetof(Record, tailCut))};
        cuts[count++] = {kId_qdmCutPosFore, Dots(ctx, record, offsetof(Record, foreEdgeCut))};
    } else if (cut == 4) {
        // The finished size is an item value and is taken as it stands; the adjustment beside it
        // is a length and is converted to dots.
        cuts[count++] = {kId_qdmPfectBindFinSize, At(record, offsetof(Record, finishedSize))};
        cuts[count++] = {kId_qdmCutPosAdjst, Dots(ctx, record, offsetof(Record, cutAdjust))};
    }
    for (int i = 0; i < count; ++i) {
        // The cut adjustment may be negative, so it takes the signed range check, while the other
        // entries go through ValuePasses.
        const bool signedAdjust = cuts[i].setting == kId_qdmCutPosAdjst;
        if (signedAdjust ? !InSignedRange(ctx, cuts[i].setting, cuts[i].value)
                         : !ValuePasses(ctx, cuts[i].setting, cuts[i].value))
            return -1;
    }
    // Writing starts only after the common values and the chosen cut's list have passed, so a
    // refused cut length leaves the earlier binding settings whole.
    SetFieldValue(ctx, kId_qdmFunc2SelectPerfectBind, 1);
    SetFieldValue(ctx, kId_qdmBodyPrint, bodyPaper);
    SetFieldValue(ctx, kId_qdmPerfectBindPos, bindingEdge);
    SetFieldValue(ctx, kId_qdmPerfectBindTray, coverTray);
    SetFieldValue(ctx, kId_qdmAjstPosVer, vertical);
    SetFieldValue(ctx, kId_qdmAjstPosHor, horizontal);
    SetFieldValue(ctx, kId_qdmPerfectBindOpt, cut);
    for (int i = 0; i < count; ++i) SetFieldValue(ctx, cuts[i].setting, cuts[i].value);
    return 1;
}

int SetCutForeEdge(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusCutForeEdgeRecord;
    if (SwitchedOff(ctx, kId_qdmFunc2SelectCutForeEdge, record, offsetof(Record, functionSwitch))) return 1;
    // The record gives tenths of a millimetre. The conversion comes first because both the check
    // and the setting use the internal unit.
    const DWORD position = TenthMmToInternal(At(record, offsetof(Record, position)));
    if (!ValuePasses(ctx, kId_qdmPosCutForeEdge, position)) return -1;
    SetFieldValue(ctx, kId_qdmFunc2SelectCutForeEdge, 1);
    SetFieldValue(ctx, kId_qdmPosCutForeEdge, position);
    return 1;
}

int SetFoldEx(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusFoldExRecord;
    if (SwitchedOff(ctx, kId_qdmFuncSelectFold, record, offsetof(Record, functionSwitch))) return 1;
    if (!ValuePasses(ctx, kId_qdmFoldStamp, At(record, offsetof(Record, foldKind)))) return -1;
    // The fold type is judged with the new fold kind in place.
    const ULONGLONG oldStamp = GetFieldValue(ctx, kId_qdmFoldStamp);
    // The old kind was read just before this write, so it can be put back when the fold type does
    // not suit the new kind.
    SetFieldValue(ctx, kId_qdmFoldStamp, At(record, offsetof(Record, foldKind)));
    if (!ValuePasses(ctx, kId_qdmFoldType, At(record, offsetof(Record, foldType)))) {
        SetFieldValue(ctx, kId_qdmFoldStamp, oldStamp);
        return -1;
    }
    if (!ValuePasses(ctx, kId_qdmFunc2SelectPingFold, At(record, offsetof(Record, pingFold)))) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectFold, 1);
    SetFieldValue(ctx, kId_qdmFoldStamp, At(record, offsetof(Record, foldKind)));
    SetFieldValue(ctx, kId_qdmFoldType, At(record, offsetof(Record, foldType)));
    SetFieldValue(ctx, kId_qdmFunc2SelectPingFold, At(record, offsetof(Record, pingFold)));
    return 1;
}

int SetCmykPlanes(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    static constexpr WORD kPlanes[] = {kId_qdmPlaneUseCMYKCyan, kId_qdmPlaneUseCMYKMagenta, kId_qdmPlaneUseCMYKYellow,
                                       kId_qdmPlaneUseCMYKBlack};
    using Record = StatusCmykPlanesRecord;
    static constexpr size_t kPlanesAt[] = {offsetof(Record, cyan), offsetof(Record, magenta), offsetof(Record, yellow),
                                           offsetof(Record, black)};
    // The planes are joined with OR, so only a record with all four at 0 is refused: cyan, magenta
    // and yellow at 0 with black at 1 gives 1 and goes on.
    DWORD any = 0;
    for (int i = 0; i < 4; ++i) any |= At(record, kPlanesAt[i]);
    if (any == 0) return -1;
    // The check runs over all four planes before the writing loop starts, so a bad black value
    // does not leave a new cyan one behind.
    for (int i = 0; i < 4; ++i) {
        if (!ValuePasses(ctx, kPlanes[i], At(record, kPlanesAt[i]))) return -1;
    }
    for (int i = 0; i < 4; ++i) SetFieldValue(ctx, kPlanes[i], At(record, kPlanesAt[i]));
    return 1;
}

int SetLoadShare(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD value = At(record, offsetof(StatusValueRecord, value));
    for (const LoadShareRow& row : gLoadShareTable) {
        // Rows that are not available are passed over, so the search can still find a later row
        // with the same interface value. The setting gets the row's own value, which need not
        // equal the caller's.
        if (row.interfaceValue != value || row.available == 0) continue;
        SetFieldValue(ctx, kId_qdmLoadShare, row.settingValue);
        // Runs after the write because it has to see the new load share setting.
        ReapplyPaperLayout(ctx);
        return 1;
    }
    // Reached when no available row carries the value; nothing has been written by then.
    return -1;
}

int SetQualityMacro(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    const bool printMacros = IsCapabilityOffered(ctx, kCapsPrintMacroList);
    const bool balanceMacros = IsCapabilityOffered(ctx, kCapsBalanceMacroList);
    const DWORD useUser = At(record, offsetof(Record, functionSwitch));
    // A value other than 0 chooses the user's own lists, and the call then ends inside this block,
    // so the print and balance values of the record are not read.
    if (useUser != 0) {
        const DWORD macro = At(record, offsetof(Record, value3));
        if (!ValuePasses(ctx, kId_qdmUserPrintMacro, macro)) return -1;
        // This one macro stores the present settings as entry 128 instead of loading a list over
        // them.
        if (macro == kVal_USERMACRO128) {
            SaveQualityList(ctx, kSavedCurrentSettingsEntry);
        } else {
            if (!IsSettingJudgedAvailable(ctx, kId_qdmUserPrintMacro) || macro < kVal_USERMACRO0) return -1;
            // Only a quality list the user stored can be loaded: one the capability
            // does not list would leave the settings as they were under its number.
            if (!CapabilityListHas(ctx, kCapsUserPrintMacroList, macro)) return -1;
            // List numbers count from the first user macro: a macro three above kVal_USERMACRO0
            // loads list 3. The lower bound tested above keeps this from going negative.
            LoadQualityList(ctx, static_cast<int>(macro - kVal_USERMACRO0));
        }
        // Written after the load, so the record's choice stands whatever values the list brings.
        SetFieldValue(ctx, kId_qdmUseUserMacro, useUser);
        SetFieldValue(ctx, kId_qdmUserPrintMacro, macro);
        // Where only balance macros are offered, the balance setting is moved to the value that
        // the branch below also treats as the sign for a user list.
        if (!printMacros && balanceMacros) SetFieldValue(ctx, kId_qdmBalanceMacro, kVal_BalanceMacro_32);
        return 1;
    }
    // Both macros are checked before the first write, and one whose capability is not offered is
    // ignored instead of refused.
    if (printMacros && !ValuePasses(ctx, kId_qdmPrintMacro, At(record, offsetof(Record, value1)))) return -1;
    if (balanceMacros && !ValuePasses(ctx, kId_qdmBalanceMacro, At(record, offsetof(Record, value2)))) return -1;
    SetFieldValue(ctx, kId_qdmUseUserMacro, 0);
    if (printMacros) SetFieldValue(ctx, kId_qdmPrintMacro, At(record, offsetof(Record, value1)));
    if (balanceMacros) {
        // The paper type's rules run as the dialog would run them with the quality list chosen.
        SetFieldValue(ctx, kId_wdmUIStart, 1);
        // Gives the rules a known starting point; they may change this setting, so it is read
        // again below to find the list to load.
        SetFieldValue(ctx, kId_qdmUserPrintMacro, kVal_USERMACRO0);
        RunTransactsForSetting(ctx, kId_qdmMediaType);
        // The flag is needed only while the rules run, so it is cleared before the balance macro
        // is written.
        SetFieldValue(ctx, kId_wdmUIStart, 0);
        SetFieldValue(ctx, kId_qdmBalanceMacro, At(record, offsetof(Record, value2)));
        if (At(record, offsetof(Record, value2)) == kVal_BalanceMacro_32) {
            const auto entry = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmUserPrintMacro));
            // The balance value alone does not name a list. The number comes from the user macro
            // as it stands after the rules: kVal_USERMACRO0 itself gives list 0.
            if (entry >= kVal_USERMACRO0) LoadQualityList(ctx, static_cast<int>(entry - kVal_USERMACRO0));
        }
    }
    return 1;
}

int SetTonerSave(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusSwitchRecord;
    constexpr int kUserOthersForm = 2;
    const int form = AskCapabilityKeepingError(ctx, kCapsTonerSave, nullptr);
    // The answer is kept because it is more than yes or no: 0 and -1 end the call, and form 2
    // brings the extra conditions below.
    if (form == 0 || form == -1) return -1;
    if (form == kUserOthersForm) {
        // Both parts must hold for a refusal, and it stores no error here, unlike the macro test
        // that follows.
        if ((GetSystemFlagsWord() & 1) != 0 && IsTerminalServicesNonAdmin(ctx)) return -1;
        if (!IsUserMacro160(ctx)) {
            SetApiLastError(ctx, kSetErrorMacroState);
            return -1;
        }
    }
    // The switch setting is looked up from the status id, so this handler relies on being called
    // with the id whose switch it should change.
    const WORD sw = GetFunctionSwitch(id);
    if (SwitchedOff(ctx, sw, record, offsetof(Record, functionSwitch))) return 1;
    const DWORD level = At(record, offsetof(Record, value1));
    if (AskCapabilityKeepingError(ctx, kCapsTonerSaveList, nullptr) == 1) {
        // A single level is fixed by the model: it can be named, not changed.
        if (GetFieldValue(ctx, kId_qdmTonerSave) != level) return -1;
    } else {
        if (!ValuePasses(ctx, kId_qdmTonerSave, level)) return -1;
        SetFieldValue(ctx, kId_qdmTonerSave, level);
    }
    // The switch is written last, after the level has been accepted, and takes the record's own
    // value instead of a fixed 1.
    SetFieldValue(ctx, sw, At(record, offsetof(Record, functionSwitch)));
    return 1;
}
