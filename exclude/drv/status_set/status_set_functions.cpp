// Set handlers of the printing functions that have an on/off switch (scaling, N-up,
// duplex, sort, staple, punch, fold) and of the covers and inserted sheets. A switch
// of 0 only turns the function off; otherwise the values are checked, tried with the
// function on where the model's rules may refuse them then, and written before the
// switch.

#include "exclude/drv/status_set/status_set_functions.h"


#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_names.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/option_enums.h"
#include "platform/devmode.h"

namespace {

// Turns one caller-supplied status record into changes of the settings, answering 1 when it is
// accepted and -1 when it is refused. Most handlers find their switch setting from the status id
// and read the record by byte offset through the helpers below; the back and reverse cover
// handlers take a mode in place of the switch. Refusals come before the lasting writes. Where one
// value depends on another, the settings are changed for a trial and put back, and the real writes
// then repeat the values from locals, because the restore discards what the trial wrote.
constexpr size_t kSwitchOffset = offsetof(StatusSwitchRecord, functionSwitch);
// The switch record's four values, which each function uses in its own way.
constexpr size_t kValue1At = offsetof(StatusSwitchRecord, value1);
constexpr size_t kValue2At = offsetof(StatusSwitchRecord, value2);
constexpr size_t kValue3At = offsetof(StatusSwitchRecord, value3);
constexpr size_t kValue4At = offsetof(StatusSwitchRecord, value4);
// The record mode that SetBackCover accepts only while duplex is on.
constexpr DWORD kCoverBothSides = 3;
// Both conditions must hold together: an option that is disabled and one that is restricted by the
// rules are equally unavailable.
constexpr DWORD kSelectableOption = kOfferNotDisabled | kOfferNotRestricted;

// The settings buffer begins with the public DEVMODEW, so the same memory is viewed as that
// structure and nothing is copied.
DEVMODEW* PublicRecord(SettingsContext* ctx) { return reinterpret_cast<DEVMODEW*>(GetSettingsBuffer(ctx)); }

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

// Writes the record's switch field into the status's switch setting.
void WriteSwitch(SettingsContext* ctx, WORD switchSetting, const void* record) {
    SetFieldValue(ctx, switchSetting, At(record, kSwitchOffset));
}

// SetCover uses this to decide whether the cover type needs the extra selectability test.
bool IsBookletDuplex(DWORD type) { return type == 17 || type == 18 || type == 19; }

// True when `value` belongs to an option of `setting` that can be chosen now.
bool IsValueOptionSelectable(SettingsContext* ctx, WORD setting, DWORD value) {
    return IsSettingSelectable(ctx, setting, FindOptionByValue(ctx, setting, value), kSelectableOption) != 0;
}

}  // namespace

// Values are read by type: types 1 and 3 carry a zoom, and only type 3 has a separate vertical
// one. A version 2 record of type 3 uses values 1 to 4, while a version 1 record of type 1 uses
// only values 1 and 2. All checks stand before the first write, so a bad later value does not
// leave a half-written scale.
int SetScale(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    if (!IsRecordVersionUsable(id, record)) return -1;
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) return 1;
    const DWORD type = At(record, kValue1At);
    const bool zoom = type == 1 || type == 3;
    // Value 4 is read as centering only from version 2 on; in an older record it is ignored and
    // the present centering stays.
    const bool centering = zoom && RecordVersion(record) >= 2;
    if (!ValuePasses(ctx, kId_qdmScaleType, type)) return -1;
    if (zoom && !ValuePasses(ctx, kId_qdmScaleH, At(record, kValue2At))) return -1;
    if (type == 3 && !ValuePasses(ctx, kId_qdmScaleV, At(record, kValue3At))) return -1;
    if (centering && !ValuePasses(ctx, kId_qdmScaleCentering, At(record, kValue4At))) return -1;
    SetFieldValue(ctx, kId_qdmScaleType, type);
    if (zoom) SetFieldValue(ctx, kId_qdmScaleH, At(record, kValue2At));
    if (type == 3) SetFieldValue(ctx, kId_qdmScaleV, At(record, kValue3At));
    if (centering) SetFieldValue(ctx, kId_qdmScaleCentering, At(record, kValue4At));
    WriteSwitch(ctx, sw, record);
    // This type depends on the paper, so the layout is worked out again, and only after the type
    // and the switch are in the settings.
    if (type == kVal_PAPERDEFSCALE) RecomputePaperLayout(ctx, 1);
    return 1;
}

// Sets the layout together with the page-count kind that belongs to it. The kind comes from the
// layout's table row, not from the record, and a layout without a row leaves the kind as it is.
// The lock test stands before the switch test, so layout 0 is refused under a lock even when the
// record only switches the function off.
int SetNup(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    const DWORD layout = At(record, kValue1At);
    if (!IsRecordVersionUsable(id, record)) return -1;
    // A locked page-count kind cannot be left by choosing no layout.
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsNupKindLocked(ctx) && layout == 0) return -1;
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) return 1;
    if (!ValuePasses(ctx, kId_qdmNUPType, layout)) return -1;
    // Kept because the kind is changed before the layout has passed its trial.
    const ULONGLONG oldKind = GetFieldValue(ctx, kId_qdmNUPPOSTKind);
    if (const NupLayoutRow* row = FindNupLayout(layout)) {
        // A layout newer than the API version the caller works with is refused before anything is
        // written.
        if (static_cast<int>(row->lowestApiVersion) > GetCurrentApiVersion()) return -1;
        if (!ValuePasses(ctx, kId_qdmNUPPOSTKind, row->kind)) return -1;
        // The new kind must be in place before the trial below, which would otherwise judge the
        // layout against the old kind.
        SetFieldValue(ctx, kId_qdmNUPPOSTKind, row->kind);
    }
    // The separating line exists from record version 2 on, and only for layouts below this value;
    // for the others value 2 is neither checked nor written.
    const bool withLine = RecordVersion(record) >= 2 && layout < kVal_NUP32769_L;
    if (!TrySwitchedValue(ctx, id, sw, kId_qdmNUPType, layout) ||
        (withLine && !ValuePasses(ctx, kId_qdmNUPLine, At(record, kValue2At)))) {
        // Undoes the early write of the kind, so that kind and layout still match after a refusal.
        SetFieldValue(ctx, kId_qdmNUPPOSTKind, oldKind);
        return -1;
    }
    SetFieldValue(ctx, kId_qdmNUPType, layout);
    if (withLine) SetFieldValue(ctx, kId_qdmNUPLine, At(record, kValue2At));
    WriteSwitch(ctx, sw, record);
    return 1;
}

// Besides the private settings this keeps the public DEVMODEW duplex field in step, on the
// switch-off path as well as on the normal one. The lock test comes first and therefore also
// applies to a record whose switch is 0.
int SetDuplex(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    const DWORD type = At(record, kValue1At);
    // A locked duplex keeps to the types capability 104 still lists.
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsDuplexLocked(ctx) &&
        !CapabilityListHas(ctx, kCapsDuplexTypeEnabled, type))
        return -1;
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) {
        WriteDevmodeDuplex(PublicRecord(ctx), ctx);
        return 1;
    }
    if (!ValuePasses(ctx, kId_qdmDuplexType, type)) return -1;
    if (!TrySwitchedValue(ctx, id, sw, kId_qdmDuplexType, type)) return -1;
    const bool binding = UsesBindingMargin(type) != 0;
    // The record gives margins in tenths of a millimetre; they are converted before the check,
    // since the check and the write both use the internal unit.
    const DWORD odd = TenthMmToInternal(At(record, kValue2At));
    const DWORD even = TenthMmToInternal(At(record, kValue3At));
    if (binding && (!ValuePasses(ctx, kId_qdmMarginOdd, odd) || !ValuePasses(ctx, kId_qdmMarginEven, even))) return -1;
    SetFieldValue(ctx, kId_qdmDuplexType, type);
    WriteSwitch(ctx, sw, record);
    // Called after type and switch are written, so that the public field is derived from the new
    // values.
    WriteDevmodeDuplex(PublicRecord(ctx), ctx);
    // Margins are touched only for types that bind. The margin function is turned on with them;
    // for other types the earlier margin settings stay.
    if (binding) {
        SetFieldValue(ctx, kId_qdmFuncSelectMargin, 1);
        SetFieldValue(ctx, kId_qdmMarginOdd, odd);
        SetFieldValue(ctx, kId_qdmMarginEven, even);
    }
    return 1;
}

// Value 2 counts only when the record is version 2 or later and the model offers a separation
// cycle, and value 3 only when value 2 is then 1. With value 2 equal to 0, for example, the cycle
// is neither checked nor changed.
int SetSort(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    if (!IsRecordVersionUsable(id, record)) return -1;
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) return 1;
    const bool separation = RecordVersion(record) >= 2 && IsCapabilityOffered(ctx, kCapsSeparationCycleMax);
    const bool cycle = separation && At(record, kValue2At) == 1;
    if (!ValuePasses(ctx, kId_qdmSortType, At(record, kValue1At))) return -1;
    if (separation && !ValuePasses(ctx, kId_qdmExtOutput2SeparationSheet, At(record, kValue2At))) return -1;
    if (cycle && !ValuePasses(ctx, kId_qdmSeparationSheetCycle, At(record, kValue3At))) return -1;
    SetFieldValue(ctx, kId_qdmSortType, At(record, kValue1At));
    if (separation) SetFieldValue(ctx, kId_qdmExtOutput2SeparationSheet, At(record, kValue2At));
    if (cycle) SetFieldValue(ctx, kId_qdmSeparationSheetCycle, At(record, kValue3At));
    WriteSwitch(ctx, sw, record);
    return 1;
}

// Serves staple, punch and fold, which differ only in the setting that takes value 1.
int SetSwitchedFinisher(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    WORD setting = 0;
    if (id == kStatusStaple) setting = kId_qdmStapleType;
    else if (id == kStatusPunch) setting = kId_qdmPunchType;
    else if (id == kStatusFold) setting = kId_qdmFoldType;
    const WORD sw = GetFunctionSwitch(id);
    // An id outside the three, or one without a switch setting, ends here, before SwitchedOff or a
    // write could work with setting 0.
    if (setting == 0 || sw == 0) return -1;
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) return 1;
    const DWORD value = At(record, kValue1At);
    // The value is first checked by itself, then tried with the function switched on, since the
    // rules may refuse it only in that state.
    if (!ValuePasses(ctx, setting, value)) return -1;
    if (!TrySwitchedValue(ctx, id, sw, setting, value)) return -1;
    SetFieldValue(ctx, setting, value);
    WriteSwitch(ctx, sw, record);
    return 1;
}

// Type and tray depend on each other, so passing one by one is not enough; the type is tested
// again while the new tray is set.
int SetCover(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) return 1;
    const DWORD type = At(record, kValue1At);
    const DWORD tray = At(record, kValue2At);
    if (!ValuePasses(ctx, kId_qdmCoverType, type) || !ValuePasses(ctx, kId_qdmCoverInputTray, tray)) return -1;
    // The cover type is judged with the new tray in place, then the trial goes.
    BYTE* saved = CopySettingsForTrial(ctx);
    // Without a saved copy the trial could not be undone, so the record is refused before the
    // first write.
    if (saved == nullptr) return -1;
    SetFieldValue(ctx, kId_qdmCoverInputTray, tray);
    // Printing on both sides is refused when its state with this tray is 5.
    bool refused = type == kVal_CoverType_PrintedOnBothSides && ValueState(ctx, kId_qdmCoverType, type) == 5;
    // With a booklet duplex type switched on, the cover type must also be selectable under the
    // rules. The test is left out when the type is already refused.
    if (!refused && GetFieldValue(ctx, kId_qdmFuncSelectDuplex) != 0 &&
        IsBookletDuplex(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDuplexType))))
        refused = !IsValueOptionSelectable(ctx, kId_qdmCoverType, type);
    // Runs for refused and accepted records alike; a return placed above it would leave the trial
    // tray in the settings.
    RestoreSettingsRecord(ctx, saved);
    if (refused) return -1;
    SetFieldValue(ctx, kId_qdmCoverType, type);
    SetFieldValue(ctx, kId_qdmCoverInputTray, tray);
    WriteSwitch(ctx, sw, record);
    return 1;
}

int SetMarkSheet(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD sw = GetFunctionSwitch(id);
    if (SwitchedOff(ctx, sw, record, kSwitchOffset)) return 1;
    const DWORD type = At(record, kValue1At);
    const DWORD tray = At(record, kValue2At);
    if (!ValuePasses(ctx, kId_qdmMarkPaperType, type) || !ValuePasses(ctx, kId_qdmMPInputTray, tray)) return -1;
    // Judged against the settings as they stand, without a trial, so the new tray plays no part in
    // this answer.
    if (!IsValueOptionSelectable(ctx, kId_qdmMarkPaperType, type)) return -1;
    SetFieldValue(ctx, kId_qdmMarkPaperType, type);
    SetFieldValue(ctx, kId_qdmMPInputTray, tray);
    WriteSwitch(ctx, sw, record);
    return 1;
}

// Mode 0 turns the back cover off and looks at nothing else in the record. Other modes are checked
// in a trial with the cover function on, because the outside option may become selectable only
// then.
int SetBackCover(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    constexpr size_t kOutside = offsetof(StatusCoverRecord, coverOutside);
    const DWORD mode = At(record, offsetof(StatusCoverRecord, mode));
    const DWORD tray = At(record, offsetof(StatusCoverRecord, tray));
    if (mode == 0) {
        SetFieldValue(ctx, kId_qdmFuncSelectBack, 0);
        return 1;
    }
    // Also keeps the mode within the four entries of kCoverTypes, which it indexes below.
    if (mode > 3) return -1;
    // A cover printed on both sides needs duplex; the conflict code tells the caller that another
    // setting stands in the way.
    if (mode == kCoverBothSides && GetFieldValue(ctx, kId_qdmFuncSelectDuplex) == 0) {
        SetApiLastError(ctx, kSetErrorConflict);
        return -1;
    }
    if (!ValuePasses(ctx, kId_qdmBackCoverInputTray, tray)) return -1;
    // Maps the record's mode to the setting's value: mode 1 gives 0, mode 2 gives 2 and mode 3
    // gives 3. Entry 0 is filler, as mode 0 has already returned.
    static constexpr DWORD kCoverTypes[] = {0, 0, 2, 3};
    const DWORD type = kCoverTypes[mode];
    BYTE* saved = CopySettingsForTrial(ctx);
    if (saved == nullptr) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectBack, 1);
    SetFieldValue(ctx, kId_qdmBackCoverInputTray, tray);
    if (mode == kCoverBothSides && ValueState(ctx, kId_qdmBackCoverType, kVal_BackCoverType_PrintedOnBothSides) == 5) {
        // This early exit must undo the trial itself, since it does not reach the common restore
        // below.
        RestoreSettingsRecord(ctx, saved);
        SetApiLastError(ctx, kSetErrorConflict);
        return -1;
    }
    SetFieldValue(ctx, kId_qdmBackCoverType, type);
    // Asked while the trial is active and kept in a local, because after the restore the answer
    // could differ. When the option is not selectable, the record's value for it is ignored and
    // does not cause a refusal.
    const bool outside = IsSettingSelectable(ctx, kId_qdmExtOutput2ReverseCoverOutside, 0, kSelectableOption) != 0;
    const bool refused = outside && !ValuePasses(ctx, kId_qdmExtOutput2ReverseCoverOutside, At(record, kOutside));
    RestoreSettingsRecord(ctx, saved);
    if (refused) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectBack, 1);
    SetFieldValue(ctx, kId_qdmBackCoverType, type);
    SetFieldValue(ctx, kId_qdmBackCoverInputTray, tray);
    if (outside) SetFieldValue(ctx, kId_qdmExtOutput2ReverseCoverOutside, At(record, kOutside));
    return 1;
}

// Works like SetBackCover, with fewer cases: modes 1 and 2 are written as the cover type
// unchanged, and duplex is not looked at. The outside option is the same setting that SetBackCover
// writes, so the later of the two calls decides it.
int SetReverseCover(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    constexpr size_t kOutside = offsetof(StatusCoverRecord, coverOutside);
    const DWORD mode = At(record, offsetof(StatusCoverRecord, mode));
    const DWORD tray = At(record, offsetof(StatusCoverRecord, tray));
    if (mode == 0) {
        SetFieldValue(ctx, kId_qdmFuncSelectReverseCover, 0);
        return 1;
    }
    if (mode > 2) return -1;
    if (!ValuePasses(ctx, kId_qdmReverseCoverInputTray, tray)) return -1;
    BYTE* saved = CopySettingsForTrial(ctx);
    if (saved == nullptr) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectReverseCover, 1);
    SetFieldValue(ctx, kId_qdmReverseCoverInputTray, tray);
    SetFieldValue(ctx, kId_qdmReverseCoverType, mode);
    const bool outside = IsSettingSelectable(ctx, kId_qdmExtOutput2ReverseCoverOutside, 0, kSelectableOption) != 0;
    const bool refused = outside && !ValuePasses(ctx, kId_qdmExtOutput2ReverseCoverOutside, At(record, kOutside));
    // The trial is undone before the answer is used, so both outcomes start from the caller's
    // settings.
    RestoreSettingsRecord(ctx, saved);
    if (refused) return -1;
    SetFieldValue(ctx, kId_qdmFuncSelectReverseCover, 1);
    SetFieldValue(ctx, kId_qdmReverseCoverType, mode);
    SetFieldValue(ctx, kId_qdmReverseCoverInputTray, tray);
    if (outside) SetFieldValue(ctx, kId_qdmExtOutput2ReverseCoverOutside, At(record, kOutside));
    return 1;
}
