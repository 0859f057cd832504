// Settings summary: walks a control's summary list, leaves out the lines that do not
// apply to the current settings (fixed rules keyed by the line's label), writes
// label and value of the others one per line and sets the control's text when it
// changed. The rules and the lists are the same for every dialog that shows one.

#include "ui64/modules/settings_summary.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "core/store/registry_data.h"
#include "platform/commctrl.h"
#include "platform/heap.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/value_text.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/option_list_rules.h"

namespace {

#include "ui64/modules/summary_lists.inc"

static_assert(std::size(kSummaryLists) == kSummaryListCount);
static_assert(std::size(kSummaryTextIds) == kSummaryTextCount && kSummaryTextCount == 215);
static_assert(std::size(kSummaryList2248) == 2 + 3 * 26 && std::size(kSummaryList3086) == 2 + 3 * 10 &&
              std::size(kSummaryList2148) == 2 + 3 * 132 && std::size(kSummaryList3164) == 2 + 3 * 217);

constexpr WORD kSummaryListKind = 4;
constexpr int kSummaryLength = 10240;  // characters of a control with a summary list
constexpr int kPlainLength = 1025;     // characters of any other control
constexpr int kLeastRoom = 256;        // a line needs this much room to follow
constexpr WCHAR kCutMark[] = u"・・・・・etc";
constexpr WCHAR kLineEnd[] = u"\r\n";

constexpr UINT kStringOn = 370;
constexpr UINT kStringOff = 371;
constexpr WORD kFirstTrayPaper = kId_qdmTray1Paper;
constexpr WORD kFirstTrayMedia = kId_qdmTray1Media;
constexpr WORD kFirstTrayLock = kId_qdmTrayLock0;

// Labels with a rule of their own.
enum : WORD {
    kLabelSheetMedia = 1145,
    kLabelInstalledOptions = 13442,
    kLabelTrays = 13444,
    kLabelTrayPaper = 13446,
    kLabelTrayMedia = 13447,
    kLabelTrayLock = 13448,
    kLabelRegionMetric = 13440,
    kLabelRegionInch = 13628,
    kLabelCompanion = 13420,
    kLabelSeparator = 1202,
};

// The word a line shows for a text setting that holds nothing (an empty billing code,
// user ID or user setting name), so that no line ends in a bare label.
constexpr UINT kStringNoText = 13791;

// The paper type lines of the cover, slip sheet, back cover and chapter page dialogs:
// each follows its sheet's switch like the sheet-media line.
constexpr WORD kFirstSheetPaperTypeLabel = 13787, kLastSheetPaperTypeLabel = 13790;

// One condition on stored values: setting = value, and the second one when given.
struct Condition {
    WORD setting;
    ULONGLONG value;
    WORD second;
    ULONGLONG secondValue;
};

// Single and double conditions: the first row whose label range holds the label
// decides whether the line stays.
struct LabelCondition {
    WORD first, last;
    Condition condition;
};
constexpr LabelCondition kLabelConditions[] = {
    {1006, 1007, {kId_qdmScaleType, kVal_ScaleType_ZoomWidthAndHeightApart, 0, 0}},
    {1008, 1008, {kId_qdmScaleType, kVal_PAPERSCALE, 0, 0}},
    {1010, 1011, {kId_qdmFuncSelectCover, 1, 0, 0}},
    {1127, 1128, {kId_qdmFuncSelectBack, 1, 0, 0}},
    {13097, 13097, {kId_qdmFuncSelectBack, 1, 0, 0}},
    {1016, 1017, {kId_qdmFuncSelectMark, 1, 0, 0}},
    {1140, 1142, {kId_qdmFuncSelectReverseCover, 1, 0, 0}},
    {1020, 1020, {kId_qdmFuncSelectNup, 1, 0, 0}},
    {1037, 1042, {kId_qdmFuncSelectMargin, 1, 0, 0}},
    {1045, 1046, {kId_qdmFuncSelectMargin, 1, 0, 0}},
    {1051, 1053, {kId_qdmFuncSelectMargin, 1, 0, 0}},
    {13077, 13077, {kId_qdmFuncSelectMargin, 1, 0, 0}},
    {1147, 1147, {kId_qdmExtOutput2SeparationSheet, 1, 0, 0}},
    {13123, 13128, {kId_qdmFuncSelectPanelPriority, 0, 0, 0}},
    {13363, 13363, {kId_qdmFuncSelectPanelPriority, 0, 0, 0}},
    {13567, 13567, {kId_qdmFuncSelectPanelPriority, 0, 0, 0}},
    {13164, 13179, {kId_qdmFuncSelectCopyProtect, 1, 0, 0}},
    {13379, 13381, {kId_dmPaperSize, 256, 0, 0}},
    {13383, 13385, {kId_qdmOutPaperSize, kVal_CUSTOM, 0, 0}},
    {13400, 13400, {kId_qdmPrnMethod, 5, 0, 0}},
    {13386, 13386, {kId_qdmPrnMethod, 2, 0, 0}},
    {13387, 13387, {kId_qdmPrnMethod, kVal_PrnMethod_ProofPrint, 0, 0}},
    {13396, 13396, {kId_qdmPrnMethod, kVal_PrnMethod_ProofPrint, 0, 0}},
    {13391, 13392, {kId_qdmPrnMethod, 3, 0, 0}},
    {13397, 13397, {kId_qdmPrnMethod, 3, 0, 0}},
    {13388, 13388, {kId_qdmPrnMethod, kVal_PrnMethod_HeldPrint, 0, 0}},
    {13393, 13393, {kId_qdmPrnMethod, kVal_PrnMethod_HeldPrint, 0, 0}},
    {13389, 13389, {kId_qdmPrnMethod, kVal_PrnMethod_Store, 0, 0}},
    {13394, 13394, {kId_qdmPrnMethod, kVal_PrnMethod_Store, 0, 0}},
    {13398, 13398, {kId_qdmPrnMethod, kVal_PrnMethod_Store, 0, 0}},
    {13401, 13401, {kId_qdmPrnMethod, kVal_PrnMethod_Store, 0, 0}},
    {13390, 13390, {kId_qdmPrnMethod, kVal_PrnMethod_PrintAndStore, 0, 0}},
    {13395, 13395, {kId_qdmPrnMethod, kVal_PrnMethod_PrintAndStore, 0, 0}},
    {13399, 13399, {kId_qdmPrnMethod, kVal_PrnMethod_PrintAndStore, 0, 0}},
    {13402, 13402, {kId_qdmPrnMethod, kVal_PrnMethod_PrintAndStore, 0, 0}},
    {13452, 13454, {kId_wdmImageFormJob, 1, 0, 0}},
    {13657, 13658, {kId_qdmFunc2SelectFolding, 1, 0, 0}},
    {13862, 13864, {kId_qdmFunc2SelectPerfectBind, 1, 0, 0}},
    {13866, 13866, {kId_qdmFunc2SelectPerfectBind, 1, 0, 0}},
    {13870, 13870, {kId_qdmFunc2SelectPerfectBind, 1, 0, 0}},
    {13877, 13886, {kId_qdmFunc2SelectPerfectBind, 1, 0, 0}},
    {13888, 13888, {kId_qdmFunc2SelectPerfectBind, 1, 0, 0}},
    {13896, 13896, {kId_qdmFunc2SelectPerfectBind, 1, 0, 0}},
    {14113, 14113, {kId_qdmFunc2SelectCutForeEdge, 1, 0, 0}},
    // Double conditions.
    {1104, 1104, {kId_qdmColorMatching, 1, kId_qdmICMType, kVal_ICMType_Printer}},
    {1022, 1029, {kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 1}},
    {13075, 13075, {kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 1}},
    {1034, 1034, {kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 2}},
    {13076, 13076, {kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 2}},
    {1035, 1036, {kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 3}},
    {13287, 13289, {kId_qdmFuncSelectTonerSave, 1, kId_qdmTonerSaveDensityType, 256}},
    {13654, 13654, {kId_qdmFunc2SelectFolding, 1, kId_qdmFoldingType, kVal_FoldingType_LongFanFold}},
    {13655, 13655, {kId_qdmFunc2SelectFolding, 1, kId_qdmFoldingType, kVal_FoldingType_CustomFold}},
    {13656, 13656, {kId_qdmFunc2SelectFolding, 1, kId_qdmFoldingType, kVal_FoldingType_FoldProgram}},
};
static_assert(std::size(kLabelConditions) == 54);

// Occurrence tables: the n-th line (counted from 0) with the table's label is decided
// by row n; lines past the last row are not affected.
struct OccurrenceTable {
    WORD label;
    int rows;
    Condition conditions[4];
};
constexpr Condition kWatermark1{kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 1};
constexpr Condition kWatermark2{kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 2};
constexpr Condition kWatermark3{kId_qdmFuncSelectWaterMark, 1, kId_qdmWmKind, 3};
constexpr Condition kIcmMatching{kId_qdmColorMatching, 1, kId_qdmICMType, kVal_ICMType_Driver};
constexpr Condition kNoMatching{kId_qdmColorMatching, 0, 0, 0};
constexpr Condition kMatching{kId_qdmColorMatching, 1, 0, 0};
constexpr Condition kHeaderDate{kId_qdmFuncSelectMargin, 1, kId_qdmHFFuncSelectDate, 1};
constexpr Condition kHeaderPage{kId_qdmFuncSelectMargin, 1, kId_qdmHFFuncSelectPage, 1};
constexpr Condition kHeaderString{kId_qdmFuncSelectMargin, 1, kId_qdmHFFuncSelectString, 1};
constexpr Condition kNup{kId_qdmFuncSelectNup, 1, 0, 0};
constexpr OccurrenceTable kOccurrenceTables[] = {
    {1125, 4, {kIcmMatching, kIcmMatching, kIcmMatching, kIcmMatching}},
    {1021, 2, {kWatermark1, kWatermark2}},
    {1030, 2, {kWatermark1, kWatermark2}},
    {1031, 2, {kWatermark1, kWatermark2}},
    {1032, 2, {kWatermark1, kWatermark2}},
    {1033, 3, {kWatermark1, kWatermark2, kWatermark3}},
    {1203, 1, {kWatermark1}},
    {243, 4, {kNoMatching, kNoMatching, kNoMatching, kNoMatching}},
    {1113, 4, {kMatching, kMatching, kMatching, kMatching}},
    {1043, 3, {kHeaderDate, kHeaderPage, kHeaderString}},
    {1044, 3, {kHeaderDate, kHeaderPage, kHeaderString}},
    {1201, 2, {kNup, kNup}},
};
constexpr int kOccurrenceTableCount = 12;
static_assert(std::size(kOccurrenceTables) == kOccurrenceTableCount);

// Either-or: the margin function on and the shift direction one of two values.
constexpr struct {
    WORD label;
    ULONGLONG directions[2];
} kShiftConditions[] = {{1047, {1, 3}}, {1048, {2, 4}}, {1049, {1, 2}}, {1050, {3, 4}}};

// Sheet media lines: the sheet dialog whose media control carries the line's value.
// The sheet dialogs list their media under a control id of their own, so a dialog
// without the named control is asked for any control bound to the line's setting;
// the chapter dialog's media list decides the chapter media line the same way.
constexpr struct {
    WORD dialog, control, sheetSwitch;
} kSheetMediaRows[] = {
    {kIdd_DIALOG_COVER, 2861, kId_qdmFuncSelectCover},
    {kIdd_DIALOG_MARK, kIdc_MARK_CHOICE_MEDIATYPE, kId_qdmFuncSelectMark},
    {kIdd_DIALOG_BACKCOVER, kIdc_BACKCOVER_CHOICE_MEDIATYPE, kId_qdmFuncSelectBack},
    {kIdd_DIALOG_REVERSECOVER, kIdc_REVERSECOVER_CHOICE_MEDIATYPE, kId_qdmFuncSelectReverseCover},
    {kIdd_DIALOG_CHAPTER, kIdc_CHAPTER_CHOICE_MEDIATYPE, kId_qdmFuncSelectChapter},
};

// Operating-system kinds a line needs (a mask of kinds 1-3).
constexpr struct {
    WORD label;
    DWORD kinds;
} kOsKindRows[] = {
    {1057, 1u << 1}, {1148, (1u << 1) | (1u << 2)}, {13182, (1u << 1) | (1u << 2)},
    {1103, (1u << 2) | (1u << 3)}, {1104, (1u << 2) | (1u << 3)}, {1113, (1u << 2) | (1u << 3)},
    {1125, (1u << 2) | (1u << 3)}, {13455, (1u << 2) | (1u << 3)},
};

// Lines replaced by an empty line while their text setting is empty.
constexpr WORD kEmptyTextLabels[] = {13333, 13334, 13335};

// Lines left out while a rule disables their setting's item as a whole.
constexpr struct {
    WORD label, setting;
} kDisabledItemRows[] = {
    {1058, kId_qdmEmulation},
    {13422, kId_qdmActionSecurity},
    {13421, kId_qdmActionProof},
    {13423, kId_qdmActionStored},
    {13420, kId_qdmActionMarge},
    {13424, kId_qdmActionOverlay},
    {13425, kId_qdmActionPause},
    {13426, kId_qdmActionSave},
    {13427, kId_qdmActionPrintAndSave},
    {13451, kId_wdmImageFormJob},
    {13460, kId_qdmBalanceMacro},
    {13456, kId_qdmPrnFuncAuthenticationMode},
    {13457, kId_qdmPrnFuncAuthenticationSecureMode},
};
static_assert(std::size(kDisabledItemRows) == 13);

// Lines that the tint-block switch governs when build switch 8 is on.
constexpr WORD kTintBlockLabels[] = {13420, 13423, 13424};

bool Holds(const SettingsContext* ctx, const Condition& c) {
    if (GetFieldValue(ctx, c.setting) != c.value) return false;
    return c.second == 0 || GetFieldValue(ctx, c.second) == c.secondValue;
}

// The text being built: a fixed buffer and how much of it is used.
struct SummaryText {
    WCHAR* text;
    int capacity;
    int used;
    int Room() const { return capacity - used; }
    bool EndsLine() const { return used >= 2 && text[used - 2] == u'\r' && text[used - 1] == u'\n'; }
    void Append(const WCHAR* part) {
        for (int i = 0; part != nullptr && part[i] != 0 && used + 1 < capacity; ++i) text[used++] = part[i];
        text[used] = 0;
    }
    // The message text of `id`, cut to the room left.
    void AppendMessage(SettingsContext* ctx, UINT id) {
        if (used + 1 >= capacity) return;
        LoadMessageText(ctx, id, text + used, capacity - used, FALSE);
        used += wtext::Length(text + used);
    }
    // The display text of the setting bound to `key`, cut to the room left.
    void AppendValue(SettingsContext* ctx, WORD key) {
        if (used + 1 >= capacity) return;
        FormatSettingValueText(ctx, key, text + used, capacity - used);
        used += wtext::Length(text + used);
    }
};

// Whether `key` is bound to a text setting that holds no text; a setting of any other
// type, or none, does not.
bool HoldsNoText(SettingsContext* ctx, WORD key) {
    FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    if (field == nullptr || static_cast<int>(GetPackedSize(field->packed)) >= kPlainLength) return false;
    WCHAR value[kPlainLength] = {};
    return GetFieldText(ctx, field, value) != nullptr && value[0] == 0;
}

// Per walk: one counter per occurrence table.
struct WalkState {
    int counters[kOccurrenceTableCount] = {};
};

// The text of the setting bound to `key` is empty (or the key has no text setting).
bool IsSettingTextEmpty(SettingsContext* ctx, WORD key) {
    FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    if (field == nullptr || static_cast<int>(GetPackedSize(field->packed)) >= kPlainLength) return true;
    WCHAR value[kPlainLength] = {};
    if (GetFieldText(ctx, field, value) == nullptr) return true;
    return value[0] == 0;
}

// Whether the sheet-media line with value key `valueKey` stays: decided by the first
// sheet dialog whose media control exists and carries that key.
bool SheetMediaStays(SettingsContext* ctx, WORD valueKey) {
    const FieldDescriptor* valueField = FindFieldBySymbolKey(ctx, valueKey);
    auto carries = [&](const DialogControlRow* control) {
        return static_cast<WORD>(control->symbolKey) == valueKey ||
               (valueField != nullptr &&
                (FindFieldBySymbolKey(ctx, static_cast<WORD>(control->symbolKey)) == valueField ||
                 GetControlBoundField(control) == valueField));
    };
    for (const auto& row : kSheetMediaRows) {
        DialogPage* page = FindDialogPage(ctx, row.dialog);
        if (page == nullptr) continue;
        DialogControlRow* named = FindControlById(ctx, page, row.control);
        bool decides = named != nullptr && carries(named);
        for (SHORT c = 0; named == nullptr && !decides && c < page->controlCount && page->controls != nullptr; ++c)
            decides = carries(&page->controls[c]);
        if (decides) return GetFieldValue(ctx, row.sheetSwitch) == 1;
    }
    return true;
}

// Rules 1-6 and 11-13: whether the entry's line is written at all.
bool LineStays(SettingsContext* ctx, WalkState* walk, WORD label, WORD valueKey) {
    for (const auto& row : kLabelConditions) {
        if (label < row.first || label > row.last) continue;
        if (!Holds(ctx, row.condition)) return false;
        break;
    }
    for (int t = 0; t < kOccurrenceTableCount; ++t) {
        const OccurrenceTable& table = kOccurrenceTables[t];
        if (table.label != label || walk->counters[t] >= table.rows) continue;
        const int occurrence = walk->counters[t]++;
        if (!Holds(ctx, table.conditions[occurrence])) return false;
    }
    for (const auto& row : kShiftConditions) {
        if (row.label != label) continue;
        const ULONGLONG direction = GetFieldValue(ctx, kId_qdmShiftDir);
        if (GetFieldValue(ctx, kId_qdmFuncSelectMargin) != 1 ||
            (direction != row.directions[0] && direction != row.directions[1]))
            return false;
    }
    const bool sheetMedia =
        label == kLabelSheetMedia || (label >= kFirstSheetPaperTypeLabel && label <= kLastSheetPaperTypeLabel);
    if (sheetMedia && !SheetMediaStays(ctx, valueKey)) return false;
    for (const auto& row : kOsKindRows) {
        if (row.label != label) continue;
        const ULONGLONG kind = GetFieldValue(ctx, kId_qdmOSKind);
        if (kind > 31 || (row.kinds & (1u << kind)) == 0) return false;
    }
    if (label == kLabelCompanion && IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) != 1) return false;
    if (IsBuildSwitchOn(kSwitchTintBlockPlugin) && IsFeatureCompiledIn(ctx, kFeatureTintBlockUi)) {
        for (WORD tint : kTintBlockLabels)
            if (tint == label && GetFieldValue(ctx, kId_qdmFunc2SelectTintBlockUI) != 0) return false;
    }
    for (const auto& row : kDisabledItemRows) {
        if (row.label != label) continue;
        const ModelOffset item = GetItemNode(row.setting, ctx);
        if (item != 0 && IsOptionDisabled(item, 0, ctx) != 0) return false;
    }
    return true;
}

// Colour adjustments are made for the whole page or per object (text, lines, images):
// a line of an overall adjustment stays while the adjustment is overall, a line of a
// per-object one while it is per object, so that the summary shows the values in
// force and not the other way's unused values. A printer without the choice adjusts
// the whole page.
bool ColourLineStays(SettingsContext* ctx, WORD valueKey) {
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, valueKey);
    if (field == nullptr) return true;
    const auto id = static_cast<WORD>(field->id);
    const bool perObject = GetOverallColourSetting(id) != 0;
    if (!perObject && !IsOverallColourSetting(id)) return true;
    const bool choosesPerObject =
        GetItemNode(kId_qdmAdjustMode, ctx) != 0 && GetFieldValue(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_PerObject;
    return perObject == choosesPerObject;
}

// The installed units: one line per rule row whose settings hold its values.
void WriteInstalledOptions(SettingsContext* ctx, SummaryText* out) {
    const int model = ctx->working != nullptr ? static_cast<int>(ctx->working->modelVariant) : 0;
    for (const OptionListRule* rule = GetOptionListRuleTable(model); rule != nullptr && rule->key != 0; ++rule) {
        if (!IsOptionUnitInstalled(ctx, rule)) continue;
        out->AppendMessage(ctx, rule->key);
        out->Append(kLineEnd);
    }
}

// The option text of a setting's current value.
void AppendOptionText(SettingsContext* ctx, SummaryText* out, WORD id) {
    out->AppendMessage(ctx, MapValueToStringId(GetFieldOptionValueById(ctx, id)));
}

// The trays the installed-options dialog lists, each with its paper, media and lock.
void WriteTrays(SettingsContext* ctx, SummaryText* out) {
    DialogPage* page = FindDialogPage(ctx, kIdd_DIALOG_OPTION);
    DialogControlRow* control = page != nullptr ? FindControlById(ctx, page, kIdc_OPTION_CHOICE_SOURCE) : nullptr;
    if (control == nullptr) return;
    const ModelOffset item = GetControlOrSettingItem(ctx, control);
    if (item == 0) return;
    int guard = 0;
    for (ModelOffset entry = FirstOptionEntry(ctx, item); entry != 0 && guard < 65536;
         entry = NextOptionEntry(ctx, entry), ++guard) {
        const DWORD option = GetNodeOptionValue(ctx, item, entry, nullptr);
        if (option == 0) break;
        if (IsNodeValueDisabled(ctx, item, static_cast<WORD>(option)) != 0) continue;
        const TrayBitRow* tray = FindTrayBitRow(option);
        if (tray == nullptr || tray->optionId == 0 || tray->bit < 0 || tray->bit > 31) continue;
        const auto bit = static_cast<WORD>(tray->bit);
        out->AppendMessage(ctx, tray->optionId);
        out->Append(kLineEnd);
        out->AppendMessage(ctx, kLabelTrayPaper);
        AppendOptionText(ctx, out, static_cast<WORD>(kFirstTrayPaper + bit));
        out->Append(kLineEnd);
        out->AppendMessage(ctx, kLabelTrayMedia);
        AppendOptionText(ctx, out, static_cast<WORD>(kFirstTrayMedia + bit));
        out->Append(kLineEnd);
        out->AppendMessage(ctx, kLabelTrayLock);
        out->AppendMessage(ctx, GetFieldValue(ctx, static_cast<WORD>(kFirstTrayLock + bit)) != 0 ? kStringOn : kStringOff);
        out->Append(kLineEnd);
    }
}

// The string that holds the words of `label`: the label's own id unless its words live
// under another (an id the language scripts already give to an option's text).
UINT LabelString(WORD label) {
    for (const auto& row : kSummaryLabelStrings)
        if (row[0] == label) return row[1];
    return label;
}

// A print-quality setting the printer's description has no item for. The driver still
// keeps it with the other quality settings (a user setting stores and restores it),
// so its line stays and says whether it is on.
bool IsUndescribedQualitySetting(SettingsContext* ctx, WORD key) {
    if (key == 0 || HasSettingValueText(ctx, key)) return false;
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    return field != nullptr && (field->flags & kGroupQuality) != 0;
}

// The text of the setting bound to `key`: its value text, or for an undescribed
// quality setting "On" or "Off" by its stored value (its number would mean nothing).
void AppendShownValue(SettingsContext* ctx, SummaryText* out, WORD key) {
    if (!IsUndescribedQualitySetting(ctx, key)) {
        out->AppendValue(ctx, key);
        return;
    }
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    out->AppendMessage(ctx, GetFieldValue(ctx, static_cast<WORD>(field->id)) != 0 ? kStringOn : kStringOff);
}

// Label and value of an entry: the value's text while the switch is on (or there is
// no switch), else the switch's own text. A value the printer does not describe
// gives way to its switch, which says whether the feature is on.
void WriteLine(SettingsContext* ctx, SummaryText* out, WORD label, WORD switchKey, WORD valueKey) {
    out->AppendMessage(ctx, LabelString(label));
    const bool on = switchKey == 0 || GetFieldOptionValue(ctx, FindFieldBySymbolKey(ctx, switchKey)) == 1;
    if (on && valueKey != 0 && (switchKey == 0 || HasSettingValueText(ctx, valueKey)))
        AppendShownValue(ctx, out, valueKey);
    else if (switchKey != 0)
        AppendShownValue(ctx, out, switchKey);
}

// The key whose value a line shows. The resolution line names the combined resolution
// code, which carries the resolution only on a printer whose destination resolution is
// a number; a printer that offers its resolutions as a list keeps the resolution in
// force in the destination resolution itself (the intake's merge chooses the same
// way), so the line shows that one rather than a code nothing keeps in step.
WORD ShownValueKey(SettingsContext* ctx, WORD valueKey) {
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, valueKey);
    if (field == nullptr || field->id != kId_qdmDstResolutionBoth) return valueKey;
    if (GetItemType(kId_qdmDstResolutionW, ctx) == kUiNumeric) return valueKey;
    const FieldDescriptor* width = FindFieldDescriptor(ctx, kId_qdmDstResolutionW);
    return width != nullptr && width->symbolKey != 0 ? static_cast<WORD>(width->symbolKey) : valueKey;
}

// Entries with a rule of their own that writes their lines whatever their keys.
bool WritesItsOwnLines(WORD label) { return label == kLabelInstalledOptions || label == kLabelTrays; }

bool IsHeading(WORD label, WORD switchKey, WORD valueKey) {
    return switchKey == 0 && valueKey == 0 && !WritesItsOwnLines(label);
}

// Whether the printer offers what an entry shows: its switch, or without one its
// value. A setting the printer's description lacks is one the printer does not
// have; its line would show a stored number that means nothing, so it is left out
// as a line whose item a rule disables is. A print-quality setting is the driver's
// to keep whatever the description says, and its line stays.
bool PrinterOffers(SettingsContext* ctx, WORD label, WORD switchKey, WORD valueKey) {
    if (WritesItsOwnLines(label) || IsHeading(label, switchKey, valueKey)) return true;
    const WORD key = switchKey != 0 ? switchKey : valueKey;
    return HasSettingValueText(ctx, key) != FALSE || IsUndescribedQualitySetting(ctx, key);
}

// The whole summary of the list record into `out`. Which entries write a line is
// decided first, in list order (the occurrence counters count as they go), so that
// a heading (a label-only line) is written only when a line it stands over is: a
// heading over nothing the printer offers would stand alone.
void WriteSummary(SettingsContext* ctx, const WORD* record, SummaryText* out) {
    WalkState walk;
    const int count = record[1];
    const WORD* entries = record + 2;
    std::vector<char> stays(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const WORD label = entries[3 * i], switchKey = entries[3 * i + 1];
        const WORD valueKey = ShownValueKey(ctx, entries[3 * i + 2]);
        stays[i] = LineStays(ctx, &walk, label, valueKey) && PrinterOffers(ctx, label, switchKey, valueKey) &&
                   ColourLineStays(ctx, valueKey);
    }
    auto heading = [&](int i) { return IsHeading(entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]); };
    bool anyAfter = false;
    for (int i = count - 1; i >= 0; --i) {
        if (!heading(i)) {
            anyAfter = anyAfter || stays[i];
            continue;
        }
        // A heading over lines ("Colour adjustment") stands with the first of them
        // (the lines of one heading belong to one feature, and the list does not say
        // where they end); a separator, and a heading over further headings ("Per
        // object"), with any line after it.
        const bool overLines = entries[3 * i] != kLabelSeparator && i + 1 < count && !heading(i + 1);
        stays[i] = stays[i] && (overLines ? stays[i + 1] : anyAfter);
    }
    bool first = true;
    for (int i = 0; i < count; ++i) {
        if (!stays[i]) continue;
        const WORD label = entries[3 * i];
        const WORD switchKey = entries[3 * i + 1];
        const WORD valueKey = ShownValueKey(ctx, entries[3 * i + 2]);
        // A line break goes between lines, never after the last one; the tray and
        // unit lines end in one of their own.
        if (!first && !out->EndsLine()) {
            out->Append(kLineEnd);
            if (out->Room() < kLeastRoom) {
                out->Append(kCutMark);
                return;
            }
        }
        first = false;
        bool emptyText = false;
        for (WORD empty : kEmptyTextLabels) emptyText = emptyText || (empty == label && IsSettingTextEmpty(ctx, valueKey));
        if (emptyText) {
            out->Append(kLineEnd);
            continue;
        }
        if (valueKey != 0 && switchKey == 0 && HoldsNoText(ctx, valueKey)) {
            out->AppendMessage(ctx, LabelString(label));
            out->AppendMessage(ctx, kStringNoText);
            continue;
        }
        if (WritesItsOwnLines(label)) {
            out->AppendMessage(ctx, label);
            out->Append(kLineEnd);
            if (label == kLabelInstalledOptions)
                WriteInstalledOptions(ctx, out);
            else
                WriteTrays(ctx, out);
            continue;
        }
        const bool region = label == kLabelRegionMetric || label == kLabelRegionInch;
        WORD written = label;
        if (region) written = IsInchRegion(ctx) ? kLabelRegionInch : kLabelRegionMetric;
        WriteLine(ctx, out, written, switchKey, valueKey);
    }
}

// The text of root item `item` of tree `view`.
std::u16string TreeItemText(HWND view, HTREEITEM item) {
    WCHAR text[kPlainLength] = {};
    TVITEMW request{};
    request.mask = TVIF_TEXT | TVIF_HANDLE;
    request.hItem = item;
    request.pszText = text;
    request.cchTextMax = kPlainLength;
    SendMessageW(view, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request));
    return text;
}

// The settings view of the user-settings sheet's last page: one item per line of the
// print-quality summary (the settings a user-settings entry keeps), as the status
// dialog words them. The items are written again only when a line changed.
void FillOtherSettingsView(SettingsContext* ctx, HWND view) {
    const SummaryListRow* list = FindSummaryList(kIdc_STATUS_LIST);
    if (view == nullptr || list == nullptr) return;
    std::vector<WCHAR> text(kSummaryLength);
    WriteSummaryText(ctx, list->record, text.data(), kSummaryLength);
    std::vector<std::u16string> lines;
    const std::u16string whole(text.data());
    for (size_t start = 0; start < whole.size();) {
        size_t end = whole.find(kLineEnd, start);
        if (end == std::u16string::npos) end = whole.size();
        if (end > start) lines.push_back(whole.substr(start, end - start));
        start = end + 2;
    }
    std::vector<std::u16string> shown;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(view, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(view, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        shown.push_back(TreeItemText(view, item));
    if (shown == lines) return;
    SendMessageW(view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (std::u16string& line : lines) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = line.data();
        SendMessageW(view, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
}

// Backslash-n pairs become CR LF, in place (the length stays the same).
void ExpandLineEscapes(WCHAR* text) {
    for (int i = 0; text[i] != 0; ++i)
        if (text[i] == u'\\' && text[i + 1] == u'n') {
            text[i] = u'\r';
            text[i + 1] = u'\n';
            ++i;
        }
}

}  // namespace

constinit const FeatureModule kUiSummaryModuleRow = {0, nullptr, nullptr, &SummaryDialogHook, nullptr};

const SummaryListRow* FindSummaryList(WORD controlId) {
    for (const SummaryListRow& row : kSummaryLists)
        if (row.controlId == controlId) return &row;
    return nullptr;
}

UINT GetSummaryLabelString(WORD label) { return LabelString(label); }

int WriteSummaryText(SettingsContext* ctx, const WORD* record, WCHAR* text, int capacity) {
    if (text == nullptr || capacity <= 0) return 0;
    text[0] = 0;
    if (ctx == nullptr || record == nullptr || record[0] != kSummaryListKind) return 0;
    SummaryText out{text, capacity, 0};
    WriteSummary(ctx, record, &out);
    return out.used;
}

void BuildSettingsSummary(SettingsContext* ctx, HWND dialog, int control) {
    if (ctx == nullptr || dialog == nullptr) return;
    HWND window = GetDlgItem(dialog, control);
    if (window == nullptr) return;
    const SummaryListRow* list = FindSummaryList(static_cast<WORD>(control));
    const int capacity = list != nullptr ? kSummaryLength : kPlainLength;
    auto* text = static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(capacity) * sizeof(WCHAR)));
    auto* current = static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(capacity) * sizeof(WCHAR)));
    if (text == nullptr || current == nullptr) {
        if (text != nullptr) GlobalFree(text);
        if (current != nullptr) GlobalFree(current);
        return;
    }
    GetWindowTextW(window, current, capacity);
    if (list != nullptr) {
        WriteSummaryText(ctx, list->record, text, capacity);
    } else {
        DialogControlRow* row = FindControlById(ctx, FindDialogByWindow(ctx, dialog), static_cast<WORD>(control));
        auto* field = reinterpret_cast<FieldDescriptor*>(GetControlSlot(row, kControlSettingOffset));
        // A control without a setting keeps its own text. The setting's text needs
        // the setting's size: a longer text is not shown rather than overrun.
        if (field == nullptr || static_cast<int>(GetPackedSize(field->packed)) >= capacity ||
            GetFieldText(ctx, field, text) == nullptr)
            wtext::Copy(text, capacity, current);
    }
    if ((static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & ES_MULTILINE) != 0) ExpandLineEscapes(text);
    if (wtext::Length(text) != wtext::Length(current) || !std::equal(text, text + wtext::Length(text), current))
        SetWindowTextW(window, text);
    GlobalFree(text);
    GlobalFree(current);
}

int SummaryDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR, LONG_PTR, void*) {
    if ((message != WM_PAINT && message != WM_INITDIALOG) || control == nullptr) return 0;
    const auto* row = static_cast<const DialogControlRow*>(control);
    const DialogPage* page = FindDialogByWindow(ctx, dialog);
    if (page == nullptr) return 0;
    if (page->dialogId == kIdd_DIALOG_USER_OTHERS && row->controlId == kIdc_USER_OTHERS_VIEW_2490) {
        FillOtherSettingsView(ctx, GetDlgItem(dialog, kIdc_USER_OTHERS_VIEW_2490));
        // The fill is this module's: the engine's own tree of symbol names never runs.
        return message == WM_INITDIALOG ? 1 : 0;
    }
    if (message == WM_PAINT && page->dialogId == kIdd_DIALOG_STATUS && row->controlId == kIdc_STATUS_LIST)
        BuildSettingsSummary(ctx, dialog, kIdc_STATUS_LIST);
    return 0;
}
