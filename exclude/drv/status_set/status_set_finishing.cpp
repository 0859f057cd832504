// Set handlers of the finisher functions (bypass-tray orientation, index shift,
// folding unit, perfect binding, fore-edge cut, fold) and of quality and processing
// (colour planes, load share, quality macros, toner save).

#include "exclude/drv/status_set/status_set_finishing.h"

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
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/heap.h"

namespace {

constexpr DWORD kIndexPaper = 272;
constexpr DWORD kFoldingOff = 255;
constexpr DWORD kQualityListBase = 32;
constexpr DWORD kCurrentSettingsMacro = 160;
constexpr int kSavedCurrentSettingsEntry = 128;

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

// A user-unit length of the record as 1200-dpi dots, sign kept.
DWORD Dots(SettingsContext* ctx, const void* record, size_t offset) {
    return static_cast<DWORD>(SetFieldFromDisplayUnits(ctx, 0, static_cast<LONG>(At(record, offset))));
}

// A signed adjustment must lie in its numeric item's range, compared as signed.
bool InSignedRange(SettingsContext* ctx, WORD setting, DWORD value) {
    return IsFieldValueInRange(setting, value, ctx) == 1;
}

struct SettingValue {
    WORD setting;
    DWORD value;
};

}  // namespace

int SetManualTrayOrientation(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (SwitchedOff(ctx, kId_qdmExtOutput2OrientationManualTray, record, 4)) return 1;
    if (!ValuePasses(ctx, kId_qdmExtOutput2OrientationManualTray, At(record, 4)) ||
        !ValuePasses(ctx, kId_qdmOrientationManualTray, At(record, 8)))
        return -1;
    SetFieldValue(ctx, kId_qdmExtOutput2OrientationManualTray, At(record, 4));
    SetFieldValue(ctx, kId_qdmOrientationManualTray, At(record, 8));
    return 1;
}

int SetIndexShift(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD value = At(record, 4);
    if (value > 2) return -1;
    if (GetFieldValue(ctx, kId_qdmMediaType) != kIndexPaper) {
        SetApiLastError(ctx, kSetErrorConflict);
        return -1;
    }
    SetFieldValue(ctx, kId_qdmExtOutputIndexRotation, value >= 1 ? 1 : 0);
    SetFieldValue(ctx, kId_qdmExtOutputShiftPrint, value == 2 ? 1 : 0);
    return 1;
}

int SetFolding(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD type = At(record, 4);
    if (type == kFoldingOff) {
        SetFieldValue(ctx, kId_qdmFunc2SelectFolding, 0);
        return 1;
    }
    const DWORD options = At(record, 12);
    WORD subSetting = 0;
    if (type == 5) subSetting = kId_qdmFoldingLongFanType;
    else if (type == 6) subSetting = kId_qdmFoldingCustomType;
    else if (type == 7) subSetting = kId_qdmFoldingProgramType;
    const SettingValue writes[] = {
        {kId_qdmFunc2SelectFolding, 1},
        {kId_qdmFunc2SelectFoldingPunch, options & 1},
        {kId_qdmFunc2SelectFoldingCorner, (options >> 1) & 1},
        {kId_qdmFunc2SelectFoldingStamp, (options >> 2) & 1},
        {kId_qdmFoldingType, type},
        {subSetting, At(record, 8)},
    };
    for (const SettingValue& w : writes) {
        if (w.setting != 0 && !ValuePasses(ctx, w.setting, w.value)) return -1;
    }
    for (const SettingValue& w : writes) {
        if (w.setting != 0) SetFieldValue(ctx, w.setting, w.value);
    }
    return 1;
}

int SetPerfectBind(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (SwitchedOff(ctx, kId_qdmFunc2SelectPerfectBind, record, 4)) return 1;
    const DWORD cut = At(record, 16);
    const DWORD vertical = Dots(ctx, record, 28);
    const DWORD horizontal = Dots(ctx, record, 32);
    if (!ValuePasses(ctx, kId_qdmBodyPrint, At(record, 8)) || !ValuePasses(ctx, kId_qdmPerfectBindPos, At(record, 12)) ||
        !ValuePasses(ctx, kId_qdmPerfectBindTray, At(record, 24)) ||
        !InSignedRange(ctx, kId_qdmAjstPosVer, vertical) || !InSignedRange(ctx, kId_qdmAjstPosHor, horizontal) ||
        !ValuePasses(ctx, kId_qdmPerfectBindOpt, cut))
        return -1;
    // The settings of the chosen cut, in the order they are checked and written.
    SettingValue cuts[3] = {};
    int count = 0;
    if (cut == 1) {
        cuts[count++] = {kId_qdmCutPosFore, Dots(ctx, record, 44)};
    } else if (cut == 2) {
        cuts[count++] = {kId_qdmCutPosWidth, Dots(ctx, record, 48)};
    } else if (cut == 3) {
        cuts[count++] = {kId_qdmCutPosHead, Dots(ctx, record, 36)};
        cuts[count++] = {kId_qdmCutPosTail, Dots(ctx, record, 40)};
        cuts[count++] = {kId_qdmCutPosFore, Dots(ctx, record, 44)};
    } else if (cut == 4) {
        cuts[count++] = {kId_qdmPfectBindFinSize, At(record, 20)};
        cuts[count++] = {kId_qdmCutPosAdjst, Dots(ctx, record, 52)};
    }
    for (int i = 0; i < count; ++i) {
        const bool signedAdjust = cuts[i].setting == kId_qdmCutPosAdjst;
        if (signedAdjust ? !InSignedRange(ctx, cuts[i].setting, cuts[i].value)
                         : !ValuePasses(ctx, cuts[i].setting, cuts[i].value))
            return -1;
    }
    SetFieldValue(ctx, kId_qdmFunc2SelectPerfectBind, 1);
    SetFieldValue(ctx, kId_qdmBodyPrint, At(record, 8));
    SetFieldValue(ctx, kId_qdmPerfectBindPos, At(record, 12));
    SetFieldValue(ctx, kId_qdmPerfectBindTray, At(record, 24));
    SetFieldValue(ctx, kId_qdmAjstPosVer, vertical);
    SetFieldValue(ctx, kId_qdmAjstPosHor, horizontal);
    SetFieldValue(ctx, kId_qdmPerfectBindOpt, cut);
    for (int i = 0; i < count; ++i) SetFieldValue(ctx, cuts[i].setting, cuts[i].value);
    return 1;
}

int SetCutForeEdge(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (SwitchedOff(ctx, kId_qdmFunc2SelectCutForeEdge, record, 4)) return 1;
    const DWORD position = TenthMmToInternal(At(record, 8));
    if (!ValuePasses(ctx, kId_qdmPosCutForeEdge, position)) return -1;
    SetFieldValue(ctx, kId_qdmFunc2SelectCutForeEdge, 1);
    SetFieldValue(ctx, kId_qdmPosCutForeEdge, position);
    return 1;
}

int SetFoldEx(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (SwitchedOff(ctx, kId_qdmFuncSelectFold, record, 4)) return 1;
    if (!ValuePasses(ctx, kId_qdmFoldStamp, At(record, 8))) return -1;
    // The fold type is judged with the new fold kind in place.
    const ULONGLONG oldStamp = GetFieldValue(ctx, kId_qdmFoldStamp);
    SetFieldValue(ctx, kId_qdmFoldStamp, At(record, 8));
    if (!ValuePasses(ctx, kId_qdmFoldType, At(record, 12))) {
        SetFieldValue(ctx, kId_qdmFoldStamp, oldStamp);
        return -1;
    }
    if (!ValuePasses(ctx, kId_qdmFunc2SelectPingFold, At(record, 16))) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectFold, 1);
    SetFieldValue(ctx, kId_qdmFoldStamp, At(record, 8));
    SetFieldValue(ctx, kId_qdmFoldType, At(record, 12));
    SetFieldValue(ctx, kId_qdmFunc2SelectPingFold, At(record, 16));
    return 1;
}

int SetCmykPlanes(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    static constexpr WORD kPlanes[] = {kId_qdmPlaneUseCMYKCyan, kId_qdmPlaneUseCMYKMagenta, kId_qdmPlaneUseCMYKYellow,
                                       kId_qdmPlaneUseCMYKBlack};
    DWORD any = 0;
    for (int i = 0; i < 4; ++i) any |= At(record, 4 + 4 * static_cast<size_t>(i));
    if (any == 0) return -1;
    for (int i = 0; i < 4; ++i) {
        if (!ValuePasses(ctx, kPlanes[i], At(record, 4 + 4 * static_cast<size_t>(i)))) return -1;
    }
    for (int i = 0; i < 4; ++i) SetFieldValue(ctx, kPlanes[i], At(record, 4 + 4 * static_cast<size_t>(i)));
    return 1;
}

int SetLoadShare(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD value = At(record, 4);
    for (const LoadShareRow& row : gLoadShareTable) {
        if (row.interfaceValue != value || row.available == 0) continue;
        SetFieldValue(ctx, kId_qdmLoadShare, row.settingValue);
        ReapplyPaperLayout(ctx);
        return 1;
    }
    return -1;
}

int SetQualityMacro(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const bool printMacros = IsCapabilityOffered(ctx, 266);
    const bool balanceMacros = IsCapabilityOffered(ctx, 268);
    const DWORD useUser = At(record, 28);
    if (useUser != 0) {
        const DWORD macro = At(record, 12);
        if (!ValuePasses(ctx, kId_qdmUserPrintMacro, macro)) return -1;
        if (macro == kCurrentSettingsMacro) {
            SaveQualityList(ctx, kSavedCurrentSettingsEntry);
        } else {
            if (!IsSettingJudgedAvailable(ctx, kId_qdmUserPrintMacro) || macro < kQualityListBase) return -1;
            LoadQualityList(ctx, static_cast<int>(macro - kQualityListBase));
        }
        SetFieldValue(ctx, kId_qdmUseUserMacro, useUser);
        SetFieldValue(ctx, kId_qdmUserPrintMacro, macro);
        if (!printMacros && balanceMacros) SetFieldValue(ctx, kId_qdmBalanceMacro, kQualityListBase);
        return 1;
    }
    if (printMacros && !ValuePasses(ctx, kId_qdmPrintMacro, At(record, 4))) return -1;
    if (balanceMacros && !ValuePasses(ctx, kId_qdmBalanceMacro, At(record, 8))) return -1;
    SetFieldValue(ctx, kId_qdmUseUserMacro, 0);
    if (printMacros) SetFieldValue(ctx, kId_qdmPrintMacro, At(record, 4));
    if (balanceMacros) {
        // The paper type's rules run as the dialog would run them with the quality list chosen.
        SetFieldValue(ctx, kId_wdmUIStart, 1);
        SetFieldValue(ctx, kId_qdmUserPrintMacro, kQualityListBase);
        RunTransactsForSetting(ctx, kId_qdmMediaType);
        SetFieldValue(ctx, kId_wdmUIStart, 0);
        SetFieldValue(ctx, kId_qdmBalanceMacro, At(record, 8));
        if (At(record, 8) == kQualityListBase) {
            const auto entry = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmUserPrintMacro));
            if (entry >= kQualityListBase) LoadQualityList(ctx, static_cast<int>(entry - kQualityListBase));
        }
    }
    return 1;
}

int SetTonerSave(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    constexpr int kUserOthersForm = 2;
    const int form = AskCapabilityKeepingError(ctx, 274, nullptr);
    if (form == 0 || form == -1) return -1;
    if (form == kUserOthersForm) {
        if ((GetSystemFlagsWord() & 1) != 0 && IsTerminalServicesNonAdmin(ctx)) return -1;
        if (!IsUserMacro160(ctx)) {
            SetApiLastError(ctx, kSetErrorMacroState);
            return -1;
        }
    }
    const WORD sw = GetFunctionSwitch(id);
    if (SwitchedOff(ctx, sw, record, 28)) return 1;
    const DWORD level = At(record, 4);
    if (AskCapabilityKeepingError(ctx, 275, nullptr) == 1) {
        // A single level is fixed by the model: it can be named, not changed.
        if (GetFieldValue(ctx, kId_qdmTonerSave) != level) return -1;
    } else {
        if (!ValuePasses(ctx, kId_qdmTonerSave, level)) return -1;
        SetFieldValue(ctx, kId_qdmTonerSave, level);
    }
    SetFieldValue(ctx, sw, At(record, 28));
    return 1;
}
