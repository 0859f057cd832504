// The handlers of the control kinds: for each kind the dialog engine knows, what
// fills the control from the model description, shows its setting, turns the user's
// input back into a setting value and answers its owner-draw, scroll and colour
// messages. Every handler has the table's handler form and keeps no state between
// calls; the control window procedures and painting call a few of them directly.
#pragma once

#include "platform/winuser.h"
#include "ui64/controls/control_types.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The form of every handler below (the kind table's ControlHandler).
#define QVEX_KIND_HANDLER(name)                                                                                  \
    LRESULT name(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message, WPARAM wParam, \
                 LPARAM lParam)

// --- Option lists (kinds 42, 43, 47, 48, 49, 50) ---
// Fills a combo with the offered options' texts, their codes as item data, then shows the value.
QVEX_KIND_HANDLER(FillOptionCombo);
// Selects the entry of the setting's code (low 16 bits for 16-bit settings); none: no selection.
QVEX_KIND_HANDLER(ShowComboOption);
// As ShowComboOption once the setting was written; a code without an entry keeps the selection.
QVEX_KIND_HANDLER(ShowDrawnComboOption);
// CBN_SELCHANGE in the current dialog: refuses a marked restricted option with its
// note, checks the rules again for the same option, else runs the change path.
QVEX_KIND_HANDLER(OnOptionComboCommand);
// WM_DRAWITEM of a kind-48 list: the entry is painted.
QVEX_KIND_HANDLER(DrawOptionComboItem);
QVEX_KIND_HANDLER(FillOptionListBox);
QVEX_KIND_HANDLER(ShowListBoxOption);
// LBN_SELCHANGE: a changed option through the change path; the check list keeps its own setting.
QVEX_KIND_HANDLER(OnOptionListCommand);
// Kinds 47 and 49: one empty entry per offered option with its code, then the value.
QVEX_KIND_HANDLER(FillOwnerListBox);
QVEX_KIND_HANDLER(OnPictureListMessage);
// The check list: space or a click toggles the selected row's setting.
QVEX_KIND_HANDLER(OnCheckListMessage);
QVEX_KIND_HANDLER(FillPresetIconList);
// Applies the chosen preset; a refused rule check goes back to the first row.
QVEX_KIND_HANDLER(OnPresetIconListCommand);
QVEX_KIND_HANDLER(DrawPresetIconItem);

// --- Choice buttons (kinds 41 and 22) ---
QVEX_KIND_HANDLER(ShowRadioButton);
QVEX_KIND_HANDLER(OnRadioButtonCommand);
QVEX_KIND_HANDLER(SelectRadioButton);
QVEX_KIND_HANDLER(ShowCheckBox);
QVEX_KIND_HANDLER(OnCheckBoxCommand);
QVEX_KIND_HANDLER(ToggleCheckBox);

// --- Text edits (kinds 61 and 62) ---
QVEX_KIND_HANDLER(FillTextEdit);
QVEX_KIND_HANDLER(ShowTextEditValue);
QVEX_KIND_HANDLER(OnTextEditCommand);

// --- Number edit (kind 63) ---
QVEX_KIND_HANDLER(FillNumberEdit);
QVEX_KIND_HANDLER(ShowNumberEditValue);
QVEX_KIND_HANDLER(OnNumberEditCommand);
// WM_KILLFOCUS: commits the typed value and checks the rules.
QVEX_KIND_HANDLER(OnNumberEditMessage);

// --- Spins (kinds 23 and 81) ---
QVEX_KIND_HANDLER(FillSpin);
QVEX_KIND_HANDLER(ShowSpinValue);
QVEX_KIND_HANDLER(OnSpinMessage);

// --- Scroll bars, sliders (kinds 82 and 84) and the trackbar (kind 85) ---
QVEX_KIND_HANDLER(FillScrollBar);
QVEX_KIND_HANDLER(ShowScrollBarValue);
QVEX_KIND_HANDLER(ShowSliderValue);
// WM_HSCROLL steps the value through the change path; WM_CTLCOLORSCROLLBAR gives a
// slider with a track bitmap the hollow brush. For a slider's WM_LBUTTONDOWN (client
// coordinates) on one of its arrows it creates the pressed-arrow pop-up and answers
// its window, which the caller destroys when the tracking ends; 0 elsewhere.
QVEX_KIND_HANDLER(OnScrollBarMessage);
QVEX_KIND_HANDLER(FillTrackbar);
QVEX_KIND_HANDLER(ShowTrackbarValue);
QVEX_KIND_HANDLER(OnTrackbarMessage);

// --- Tab control (kind 104) and views (kind 105) ---
QVEX_KIND_HANDLER(FillTabControl);
QVEX_KIND_HANDLER(OnTabControlMessage);
QVEX_KIND_HANDLER(FillSettingsTree);
QVEX_KIND_HANDLER(OnSettingsTreeMessage);

// --- Push buttons (kinds 21 and 24) ---
QVEX_KIND_HANDLER(FillCaptionButton);
QVEX_KIND_HANDLER(FillTwoLineButton);
QVEX_KIND_HANDLER(OnButtonCommand);
QVEX_KIND_HANDLER(DrawOwnerButton);

// --- Labels and pictures (kinds 1-6 and the label kinds) ---
QVEX_KIND_HANDLER(ShowFormattedLabel);
// The show handler of kind 2: invalidates the picture so that it is composed when painted.
QVEX_KIND_HANDLER(RepaintValuePicture);
// The show handler of kind 3: draws the icons of the offered options on the window.
QVEX_KIND_HANDLER(ShowValueIcons);
// Click on a picture linked to a kind-2 or kind-3 control: the next offered option.
QVEX_KIND_HANDLER(OnLinkedPictureClick);
