// Numbered context events and module commands, and the record each event carries.
// The core, the printer-interface library and the interface for other programs raise
// and answer them through the same feature-module walk, so the records live here
// once. A record word is a 64-bit slot unless the event states a narrower width;
// pointers are always 64-bit. Questions are answered by writing into the record.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct DEVMODEW;
struct RECT;
struct FieldDescriptor;

static_assert(sizeof(void*) == 8, "event records keep pointers in 64-bit slots");

// Context events, in code order. Codes 19, 20, 31 and 50 are never raised.
enum ContextEventCode : DWORD {
    kEventModuleListCreated = 1,
    kEventModuleListFreeing = 2,
    kEventControlStateQuery = 3,        // UI
    kEventStoreStoredField = 4,
    kEventLoadStoredField = 5,
    kEventSettingsFileField = 6,
    kEventValuePicture7 = 7,            // UI, the dialog engine's record
    kEventTrayAttributeQuery = 8,
    kEventDefaultChapterTray = 9,
    kEventResetDefaultTrays = 10,
    kEventSettingsApplied = 11,
    kEventChapterSettingsNeeded = 12,
    kEventChapterSettingsMaybeNeeded = 13,
    kEventSubDialog14 = 14,             // UI, the dialog engine's record
    kEventIniValuesCopied = 15,         // UI
    kEventMessageTextLoaded = 16,
    kEventDeviceConfigWanted = 17,      // UI
    kEventAreaFieldsLoaded = 18,
    kEventTrayDetailsQuery = 21,
    kEventDeviceConfigAccepted = 22,
    kEventAreaFieldsSaved = 23,
    kEventSettingsFileFinished = 24,
    kEventSubDialog25 = 25,             // UI, the dialog engine's record
    kEventSnapshotPushed = 26,
    kEventSnapshotRestored = 27,
    kEventSubDialog28 = 28,             // UI, no record
    kEventValuePicture29 = 29,          // UI, the dialog engine's record
    kEventResolutionListQuery = 30,
    kEventValueNotSelectable = 32,
    kEventTrayListQuery = 33,
    kEventSubDialogCancelled = 34,      // UI
    kEventSubDialogClosed = 35,
    kEventColourProfilesChanged = 36,
    kEventGraphicsPageSettings = 37,    // graphics library only
    kEventNumericShow38 = 38,           // UI
    kEventNumericStore = 39,            // UI
    kEventNumericShow40 = 40,           // UI
    kEventNumericStoreDisplay41 = 41,   // UI
    kEventControlChangedSetting = 42,   // UI
    kEventStepStore = 43,               // UI
    kEventCustomSizeMerged = 44,
    kEventCustomSizeWriteBack = 45,
    kEventSizeRangeQuery = 46,          // UI
    kEventSettingFollowUp = 47,         // UI
    kEventPrinterSetup48 = 48,          // UI, no record
    kEventPrinterSetup49 = 49,          // UI
    kEventControlRangeFromModule = 51,  // UI
    kEventRecordMerged = 52,
    kEventPaperRederived = 53,
    kEventStandardOutputPaperQuery = 54,
    kEventNumericStoreDisplay55 = 55,   // UI
    kEventPictureOverlayQuery = 56,     // UI
    kEventDriverVersionCopied = 57,
    kEventControlQuery = 58,            // UI
    kEventLocksToPresets = 59,
    kEventResolutionLockToQualityLists = 60,
    kEventSubDialog61 = 61,             // UI, no record
    kEventSubDialog62 = 62,             // UI, no record
    kEventScenarioExport63 = 63,        // UI
    kEventScenarioExport64 = 64,        // UI
    kEventServerConfigQuery = 65,       // UI, the dialog engine's record
    kEventControlRefresh = 66,          // UI
    kEventChoiceChanged = 67,           // UI
};

// Module commands the core sends or its modules answer; codes of the printer-interface
// library's controls travel through the same walk.
enum ModuleCommandCode : WORD {
    kCommandAddColourProfile = 111,
    kCommandDeleteColourProfile = 112,
    kCommandStoreSelectedProfile = 113,
    kCommandLoadProfileFirst = 114,   // 114-117: load into the add-profile items
    kCommandStoreProfileFirst = 118,  // 118-121: store the add-profile items
    kCommandSendStoreSelected = 122,
    kCommandSendAddProfile = 123,
    kCommandLoadProfileInForce = 124,
    kCommandCopyMediaTypeFirst = 303,  // 303-307
    kCommandCopyMediaTypeLast = 307,
    kCommandCaptureLockInfo = 312,
    kCommandSaveStamp = 327,
    kCommandLockedHeaderFooterFont = 328,
    kCommandClampAdjustVertical = 329,
    kCommandClampAdjustHorizontal = 330,
    kCommandClampCutPosition = 331,
    kCommandCopiesToSeparationCycle = 901,
    kCommandItemChangedFirst = 10000,  // 10000-11995: setting changed (ItemCommandTable)
    kCommandItemChangedLast = 11995,
};

// Event 3: the state of a control; answered with 1 when the state value was set.
struct ControlStateQueryEvent {
    void* control;  // the dialog engine's control descriptor
    void* dialog;   // the dialog engine's dialog descriptor
    ULONGLONG answer;
};
static_assert(sizeof(ControlStateQueryEvent) == 24);
static_assert(offsetof(ControlStateQueryEvent, dialog) == 8 && offsetof(ControlStateQueryEvent, answer) == 16);

// Events 4 and 5: one stored field of a store or load walk; skip 1 = the module
// handles the field itself.
struct StoredFieldEvent {
    ULONGLONG mode;
    FieldDescriptor* field;
    ULONGLONG skip;
};
static_assert(sizeof(StoredFieldEvent) == 24);
static_assert(offsetof(StoredFieldEvent, field) == 8 && offsetof(StoredFieldEvent, skip) == 16);

// Event 6: one field of a settings file read or write; skip 1 = leave it out.
struct SettingsFileFieldEvent {
    FieldDescriptor* field;
    ULONGLONG skip;
};
static_assert(sizeof(SettingsFileFieldEvent) == 16);
static_assert(offsetof(SettingsFileFieldEvent, skip) == 8);

// Event 8: a test of a tray's attribute word by query kind 0-3.
struct TrayAttributeQueryEvent {
    DWORD attributes;
    ULONGLONG kind;
    WORD answer;
};
static_assert(sizeof(TrayAttributeQueryEvent) == 24);
static_assert(offsetof(TrayAttributeQueryEvent, kind) == 8 && offsetof(TrayAttributeQueryEvent, answer) == 16);

// Event 9: a default chapter tray was found; the module sets the flag byte.
struct DefaultChapterTrayEvent {
    DWORD attributes;
    ULONGLONG trayBin;
    BYTE* flag;
};
static_assert(sizeof(DefaultChapterTrayEvent) == 24);
static_assert(offsetof(DefaultChapterTrayEvent, trayBin) == 8 && offsetof(DefaultChapterTrayEvent, flag) == 16);

// Event 12: load the chapter settings; answer = the result.
struct ChapterSettingsEvent {
    DWORD answer;
    ULONGLONG preset;  // 1
};
static_assert(sizeof(ChapterSettingsEvent) == 16);
static_assert(offsetof(ChapterSettingsEvent, preset) == 8);

// Event 14: a hidden-function control was right-double-clicked with Ctrl and Shift.
struct HiddenFunctionEvent {
    void* dialog;   // the dialog engine's dialog descriptor
    void* control;  // the dialog engine's control descriptor
};
static_assert(sizeof(HiddenFunctionEvent) == 16);
static_assert(offsetof(HiddenFunctionEvent, control) == 8);

// Event 15: per-printer INI values copied from one file to another.
struct IniCopyEvent {
    LPCWSTR sourcePath;
    LPCWSTR targetPath;
    DWORD keep;
};
static_assert(sizeof(IniCopyEvent) == 24);
static_assert(offsetof(IniCopyEvent, targetPath) == 8 && offsetof(IniCopyEvent, keep) == 16);

// Event 16: a message text was loaded; a module may edit the text, writing at most
// `capacity` characters (terminator included); a capacity of 0 lets nothing be written.
struct MessageTextEvent {
    DWORD stringId;
    WCHAR* text;
    ULONGLONG capacity = 0;
};
static_assert(sizeof(MessageTextEvent) == 24);
static_assert(offsetof(MessageTextEvent, text) == 8 && offsetof(MessageTextEvent, capacity) == 16);

// Event 17: run the device-configuration query with this progress object.
struct DeviceConfigWantedEvent {
    void* progress;
    ULONGLONG answer;
};
static_assert(sizeof(DeviceConfigWantedEvent) == 16);
static_assert(offsetof(DeviceConfigWantedEvent, answer) == 8);

// Events 18 and 23: the stored fields of an area were loaded or saved.
struct AreaFieldsEvent {
    ULONGLONG area;
    ULONGLONG mode;
};
static_assert(sizeof(AreaFieldsEvent) == 16);
static_assert(offsetof(AreaFieldsEvent, mode) == 8);

// Events 21, 30, 33 and 54: a question answered by one 32-bit word.
struct AnswerEvent {
    DWORD answer;
};
static_assert(sizeof(AnswerEvent) == 4);

// Event 24: a settings file was loaded or written.
struct SettingsFileFinishedEvent {
    ULONGLONG flags;
    LPCWSTR path;
};
static_assert(sizeof(SettingsFileFinishedEvent) == 16);
static_assert(offsetof(SettingsFileFinishedEvent, path) == 8);

// Event 25: a sub-dialog was closed by one of its closing buttons.
struct DialogClosedEvent {
    void* dialog;         // the dialog engine's dialog descriptor
    void* control;        // the button's control descriptor, or null
    ULONGLONG buttonId;   // 1 OK, 2 Cancel, 6 Yes, 7 No, 8 Close
};
static_assert(sizeof(DialogClosedEvent) == 24);
static_assert(offsetof(DialogClosedEvent, control) == 8 && offsetof(DialogClosedEvent, buttonId) == 16);

// Event 32: a caller's value is not selectable; value in: the tested value, out: the
// value to use.
struct ValueNotSelectableEvent {
    BYTE* settingsRecord;
    FieldDescriptor* field;
    ULONGLONG value;
};
static_assert(sizeof(ValueNotSelectableEvent) == 24);
static_assert(offsetof(ValueNotSelectableEvent, field) == 8 && offsetof(ValueNotSelectableEvent, value) == 16);

// Events 34 and 35: a sub-dialog was cancelled or closed.
struct SubDialogEvent {
    void* dialog;
    ULONGLONG index;  // event 35 only
};
static_assert(sizeof(SubDialogEvent) == 16);
static_assert(offsetof(SubDialogEvent, index) == 8);

// Events 38-41, 43 and 55: a numeric or step control shows or stores a value; 42 and
// 67 carry only the control.
struct ControlValueEvent {
    void* control;
    ULONGLONG value;
};
static_assert(sizeof(ControlValueEvent) == 16);
static_assert(offsetof(ControlValueEvent, value) == 8);

// Events 44 and 45: a public settings record and its custom size; 45 answers 1.
struct PublicRecordEvent {
    DEVMODEW* record;
    ULONGLONG answer;  // event 45 only
};
static_assert(sizeof(PublicRecordEvent) == 16);
static_assert(offsetof(PublicRecordEvent, answer) == 8);

// Event 46: the range of a size control.
struct SizeRangeQueryEvent {
    void* control;
    ULONGLONG maximum;
    ULONGLONG minimum;
    ULONGLONG found;
};
static_assert(sizeof(SizeRangeQueryEvent) == 32);
static_assert(offsetof(SizeRangeQueryEvent, maximum) == 8 && offsetof(SizeRangeQueryEvent, minimum) == 16 &&
              offsetof(SizeRangeQueryEvent, found) == 24);

// Event 47: follow-up of a changed setting, with the setting's item node.
struct SettingFollowUpEvent {
    void* dialog;
    const void* itemNode;
};
static_assert(sizeof(SettingFollowUpEvent) == 16);
static_assert(offsetof(SettingFollowUpEvent, itemNode) == 8);

// Event 49: a set-up step of the printer installation.
struct PrinterSetupEvent {
    ULONGLONG kind;
    ULONGLONG answer;
};
static_assert(sizeof(PrinterSetupEvent) == 16);
static_assert(offsetof(PrinterSetupEvent, answer) == 8);

// Events 51 and 58: a question about a control.
struct ControlQueryEvent {
    void* control;
    ULONGLONG answer;
};
static_assert(sizeof(ControlQueryEvent) == 16);
static_assert(offsetof(ControlQueryEvent, answer) == 8);

// Event 7: draw an overlay over the paper of a picture control. The box is the
// paper picture's size, the rectangle the target's (its origin the picture's), the
// row the index of the paper picture in the preview layer table (0 none).
struct OverlayRequestEvent {
    void* control;
    ULONGLONG boxWidth;
    ULONGLONG boxHeight;
    HANDLE dc;  // the device context (HDC); null: the control's own window
    const RECT* rect;
    ULONGLONG layerRow;
};
static_assert(sizeof(OverlayRequestEvent) == 48);
static_assert(offsetof(OverlayRequestEvent, boxHeight) == 16 && offsetof(OverlayRequestEvent, dc) == 24 &&
              offsetof(OverlayRequestEvent, rect) == 32 && offsetof(OverlayRequestEvent, layerRow) == 40);

// Event 52: a caller's settings record was merged with these merge flags.
struct RecordMergedEvent {
    ULONGLONG mergeFlags;
};
static_assert(sizeof(RecordMergedEvent) == 8);

// Event 56: the overlay of a control's picture.
struct PictureOverlayEvent {
    void* control;
    WORD pictureId;
    ULONGLONG answer;
};
static_assert(sizeof(PictureOverlayEvent) == 24);
static_assert(offsetof(PictureOverlayEvent, pictureId) == 8 && offsetof(PictureOverlayEvent, answer) == 16);

// Event 57: the job-control plug-in copied the driver version text.
struct DriverVersionEvent {
    WCHAR* text;
    ULONGLONG length;  // 16
};
static_assert(sizeof(DriverVersionEvent) == 16);
static_assert(offsetof(DriverVersionEvent, length) == 8);

// Events 63 and 64: a text of the set-up scenario export.
struct ScenarioTextEvent {
    WCHAR* text;
};
static_assert(sizeof(ScenarioTextEvent) == 8);

// Event 66: refresh of one control of a dialog.
struct ControlRefreshEvent {
    void* dialog;
    void* control;
};
static_assert(sizeof(ControlRefreshEvent) == 16);
static_assert(offsetof(ControlRefreshEvent, control) == 8);

// Module data requests 0-6 of the interface for other programs (chapters module):
// numbers travel in 64-bit slots and addresses as whole pointers, so a list or a
// buffer may lie anywhere in the caller's address space.
struct ModuleDataRequest {
    LONGLONG value[6];   // r0-r5: numbers in and out, as each request states
    void* first;         // request 1: the name buffer; request 6: the first row list
    void* second;        // request 6: the second row list
    ULONGLONG capacity;  // request 1: characters the name buffer holds
};
static_assert(sizeof(ModuleDataRequest) == 72);
static_assert(offsetof(ModuleDataRequest, first) == 48 && offsetof(ModuleDataRequest, second) == 56 &&
              offsetof(ModuleDataRequest, capacity) == 64);
