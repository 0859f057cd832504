// Tray choices with default-tray notes: the options of the tray item in model order,
// those a rule disables left out, each shown by name with "   " and a note appended
// when the printer reported it as the default tray of the sheet (or, for chapters,
// as holding chapter separator sheets). The labels beside the choices are painted by
// the shared tray-label painters with the tray's bit number.

#include "ui64/modules/chapter_tray_choices.h"

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "platform/winuser.h"
#include "ui64/base/ui_switches.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/tray_labels.h"
#include "ui64/modules/option_list_rules.h"

namespace {

constexpr WORD kGenericChapterNote = 921;
constexpr WCHAR kNoteGap[] = u"   ";

// One note rule: the entry whose value equals setting `defaultTray` gets `note` while
// bit `bidiBit` of the device-function byte is set, or (for chapters) while the
// tray's bit is set in the mask setting `separatorMask`.
struct TrayNoteRule {
    WORD note;
    WORD defaultTray;
    DWORD bidiBit;
    WORD separatorMask;  // 0 none
};

constexpr TrayNoteRule kChapterNotes[3] = {
    {912, kId_qdmChapterDefTray1, 4, kId_qdmTrayChapterSep1},
    {913, kId_qdmChapterDefTray2, 8, kId_qdmTrayChapterSep2},
    {914, kId_qdmChapterDefTray3, 16, kId_qdmTrayChapterSep3},
};

// The sheet dialogs' tray choices and their one note rule each.
struct SheetTrayChoice {
    WORD dialog;
    WORD control;
    TrayNoteRule rule;
};
constexpr SheetTrayChoice kSheetChoices[4] = {
    {kIdd_DIALOG_COVER, kIdc_COVER_CHOICE_TRAY, {916, kId_qdmCoverDefTray, 1, 0}},
    {kIdd_DIALOG_BACKCOVER, kIdc_BACKCOVER_CHOICE_TRAY, {916, kId_qdmCoverDefTray, 1, 0}},
    {kIdd_DIALOG_MARK, kIdc_MARK_CHOICE_TRAY, {911, kId_qdmMPDefTray, 2, 0}},
    {kIdd_DIALOG_REVERSECOVER, kIdc_REVERSECOVER_CHOICE_TRAY, {919, kId_qdmReverseCoverDefTray, 64, 0}},
};

// The tray labels and the painter of each.
using LabelPainter = LRESULT (*)(SettingsContext*, DialogPage*, DialogControlRow*, UINT, int);
struct TrayLabelRow {
    WORD control;
    LabelPainter paint;
};
constexpr TrayLabelRow kTrayLabels[12] = {
    {kIdc_COVER_STATIC_TRAY1_COVER, PaintTrayLabel},
    {kIdc_COVER_STATIC_TRAY1_NORMAL4, PaintTrayLabel},
    {kIdc_MARK_STATIC_TRAY1_MARK, PaintTrayLabel},
    {kIdc_BACKCOVER_STATIC_TRAY1_BACKCOVER, PaintTrayLabel},
    {kIdc_CHAPTER_STATIC_TRAY1_COVER, PaintTrayLabel},
    {kIdc_REVERSECOVER_STATIC_TRAY1_REVERSECOVER, PaintTrayLabel},
    {kIdc_COVER_STATIC_TRAY2_COVER, PaintTrayLabelNoMedia},
    {kIdc_MARK_STATIC_TRAY2_MARK, PaintTrayLabelNoMedia},
    {kIdc_BACKCOVER_STATIC_TRAY2_BACKCOVER, PaintTrayLabelNoMedia},
    {kIdc_CHAPTER_STATIC_TRAY2_COVER, PaintTrayLabelNoMedia},
    {kIdc_REVERSECOVER_STATIC_TRAY2_REVERSECOVER, PaintTrayLabelNoMedia},
    {kIdc_COVER_STATIC_TRAY2_NORMAL4, PaintPlainValueLabel},
};

// The mask bit of tray option `option`, 0 for an option the tray-bit table lacks.
DWORD TrayMaskBit(DWORD option) {
    const TrayBitRow* row = FindTrayBitRow(option);
    return row->optionId != 0 ? DWORD{1} << (row->bit & 31) : 0;
}

bool RuleHolds(SettingsContext* ctx, const TrayNoteRule& rule, DWORD value, DWORD option) {
    if (value == GetFieldValue(ctx, rule.defaultTray) && (GetBidiFunc(ctx) & rule.bidiBit) != 0) return true;
    return rule.separatorMask != 0 && (GetFieldValue(ctx, rule.separatorMask) & TrayMaskBit(option)) != 0;
}

// Fills `control`'s combo with the offered trays and their notes (`rules`, the first
// that holds deciding), then selects the current value.
void FillTrayChoice(SettingsContext* ctx, DialogControlRow* control, const TrayNoteRule* rules, int ruleCount,
                    bool generic) {
    HWND window = GetControlWindow(control);
    const FieldDescriptor* field = GetControlBoundField(control);
    if (window == nullptr) return;
    SendMessageW(window, CB_RESETCONTENT, 0, 0);
    ForEachOfferedOption(ctx, GetControlItem(control), [&](DWORD option) {
        WCHAR text[kScratchChars] = {};
        LoadMessageText(ctx, option, text, kScratchChars, TRUE);
        const DWORD value = MapOptionToFieldValue(ctx, field, option);
        for (int i = 0; i < ruleCount; ++i) {
            if (!RuleHolds(ctx, rules[i], value, option)) continue;
            WCHAR note[kScratchChars] = {};
            LoadMessageText(ctx, generic ? kGenericChapterNote : rules[i].note, note, kScratchChars, TRUE);
            int n = wtext::Length(text);
            n += wtext::CopyCut(text + n, kScratchChars - n, kNoteGap);
            wtext::CopyCut(text + n, kScratchChars - n, note);
            break;
        }
        const LRESULT index = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (index >= 0) SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(option));
        return true;
    });
    ShowComboOption(ctx, nullptr, control, WM_PAINT, 0, 0);
}

}  // namespace

int FillChapterTrayChoice(SettingsContext* ctx, HWND, DialogControlRow* control) {
    if (control == nullptr || static_cast<WORD>(control->controlId) != kIdc_CHAPTER_CHOICE_TRAY) return 0;
    // Only as many default trays as the printer's chapter tray limit count.
    const int inForce = static_cast<int>(GetFieldValue(ctx, kId_wdmChapterTrayMax));
    FillTrayChoice(ctx, control, kChapterNotes, inForce < 3 ? (inForce < 0 ? 0 : inForce) : 3,
                   UseGenericChapterTrayNote() != 0);
    return 1;
}

int HandleSheetTrayDialog(SettingsContext* ctx, HWND dialog, DialogControlRow* control, WORD dialogId, UINT message,
                          UINT_PTR, LONG_PTR) {
    if (control == nullptr) return 0;
    const auto id = static_cast<WORD>(control->controlId);
    if (message == WM_PAINT || message == WM_ERASEBKGND) {
        for (const TrayLabelRow& label : kTrayLabels) {
            if (label.control != id) continue;
            const TrayBitRow* row = FindTrayBitRow(GetControlValue(ctx, control));
            return static_cast<int>(label.paint(ctx, FindDialogByWindow(ctx, dialog), control, message,
                                                row->optionId != 0 ? row->bit : 0));
        }
        return 0;
    }
    if (message != WM_INITDIALOG) return 0;
    if (dialogId == kIdd_DIALOG_CHAPTER) return FillChapterTrayChoice(ctx, dialog, control);
    for (const SheetTrayChoice& choice : kSheetChoices) {
        if (choice.dialog != dialogId || choice.control != id) continue;
        FillTrayChoice(ctx, control, &choice.rule, 1, false);
        return 1;
    }
    return 0;
}
