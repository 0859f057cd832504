// The table of control kinds: its rows in the engine's search order, and the
// handlers each kind's slots hold.
#include <gtest/gtest.h>

#include "ui64/controls/button_proc.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_procs.h"

namespace {

// Pins down the table of control kinds from three sides: the sequence of its rows, the window
// procedure each row names, and the handler slots of 18 of its kinds. The tests read
// kControlTypeTable directly or go through FindControlType; they open no window or settings
// context and share no state, so they can run in any order. Handlers are compared by address,
// which shows which function a slot names and not what that function does.
TEST(ControlTypes, KindsInTheirOrderAndMissingKindsHaveNoRow) {
    // Asserted rather than expected: the loop below reads 34 rows whatever the count says, so a
    // shorter table must end the test here.
    ASSERT_EQ(kControlTypeTable.count, 34);
    // The order is not numeric: 24 stands before 22, and 23 comes only after 63. Sorting the rows
    // would fail the comparison.
    const WORD order[] = {1,  2,  3,  4,  5,  6,  21, 24, 22, 41, 42, 43, 44,  45,  46,  47,  48,
                          49, 50, 61, 62, 63, 23, 64, 65, 81, 82, 83, 84, 85, 101, 102, 104, 105};
    for (int i = 0; i < 34; ++i) EXPECT_EQ(kControlTypeTable.rows[i].kind, order[i]) << i;
    // The last kind sits at index 34 - 1 = 33. Comparing pointers also shows that the lookup
    // answers the table's own row and not a copy.
    EXPECT_EQ(FindControlType(105), &kControlTypeTable.rows[33]);
    // 0 and 200 lie outside the range of kinds, while 7, 25 and 103 fall into gaps inside it, so
    // neighbouring numbers must not match.
    for (WORD kind : {0, 7, 25, 103, 200}) EXPECT_EQ(FindControlType(kind), nullptr) << kind;
}

TEST(ControlTypes, EveryKindIsSubclassedAndButtonsByTheirOwnProcedure) {
    for (int i = 0; i < kControlTypeTable.count; ++i) {
        const ControlTypeRow& row = kControlTypeTable.rows[i];
        // Only kinds 21 and 24 take the button procedure; a new kind added to the table is
        // expected to use ControlWndProc unless this condition names it.
        const WNDPROC expected = row.kind == 21 || row.kind == 24 ? ButtonWndProc : ControlWndProc;
        EXPECT_EQ(row.subclassProc, expected) << row.kind;
    }
}

TEST(ControlTypes, SlotsHoldTheKindsHandlers) {
    // A nullptr here is an expectation too: the slot must be empty, so giving a kind a new handler
    // means changing its line.
    struct {
        WORD kind;
        ControlHandler click, fill, show, command, other;
    } cases[] = {
        {1, nullptr, nullptr, ShowFormattedLabel, nullptr, nullptr},
        {2, OnLinkedPictureClick, nullptr, RepaintValuePicture, nullptr, nullptr},
        {3, OnLinkedPictureClick, nullptr, ShowValueIcons, nullptr, nullptr},
        {24, nullptr, FillTwoLineButton, ShowFormattedLabel, OnButtonCommand, DrawOwnerButton},
        {22, ToggleCheckBox, nullptr, ShowCheckBox, OnCheckBoxCommand, nullptr},
        {41, SelectRadioButton, nullptr, ShowRadioButton, OnRadioButtonCommand, nullptr},
        {47, nullptr, FillOwnerListBox, nullptr, OnOptionListCommand, OnPictureListMessage},
        {48, nullptr, FillOptionCombo, ShowDrawnComboOption, OnOptionComboCommand, DrawOptionComboItem},
        {49, nullptr, FillOwnerListBox, nullptr, OnOptionListCommand, OnCheckListMessage},
        {50, nullptr, FillPresetIconList, nullptr, OnPresetIconListCommand, DrawPresetIconItem},
        {62, nullptr, FillTextEdit, ShowTextEditValue, OnTextEditCommand, nullptr},
        {63, nullptr, FillNumberEdit, ShowNumberEditValue, OnNumberEditCommand, OnNumberEditMessage},
        {81, nullptr, FillSpin, ShowSpinValue, nullptr, OnSpinMessage},
        {84, nullptr, FillScrollBar, ShowSliderValue, nullptr, OnScrollBarMessage},
        {85, nullptr, FillTrackbar, ShowTrackbarValue, nullptr, OnTrackbarMessage},
        {104, nullptr, FillTabControl, nullptr, nullptr, OnTabControlMessage},
        {105, nullptr, FillSettingsTree, nullptr, nullptr, OnSettingsTreeMessage},
        {102, nullptr, nullptr, ShowFormattedLabel, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const ControlTypeRow* row = FindControlType(c.kind);
        // Ends the test before a missing row is dereferenced by the comparisons below.
        ASSERT_NE(row, nullptr) << c.kind;
        EXPECT_EQ(row->onLinkedClick, c.click) << c.kind;
        EXPECT_EQ(row->fill, c.fill) << c.kind;
        EXPECT_EQ(row->showValue, c.show) << c.kind;
        EXPECT_EQ(row->command, c.command) << c.kind;
        EXPECT_EQ(row->otherMessages, c.other) << c.kind;
    }
}

}  // namespace
