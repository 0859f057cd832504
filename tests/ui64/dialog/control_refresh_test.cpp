// Binding the control rows of a context and bringing a dialog's controls in line with
// the settings: which controls a refresh looks at, greying, marks, the preset that a
// change gives up, and the page hook's texts and list refills.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/settings/dialog_id_names.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/dialog/page_refills.h"

namespace {

using ControlRefresh = DialogEngineTest;

// The mark beside a control: the dialog's child whose user data is the control row.
HWND MarkOf(HWND dialog, const DialogControlRow* control) {
    // Only direct children are walked. A window with the control's own id is passed over, because
    // the control may carry the same user data and would otherwise be taken for its mark; null
    // means that no mark exists.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) &&
            GetWindowLongPtrW(child, GWLP_ID) != control->controlId)
            return child;
    return nullptr;
}

// The setting counts as written since the last refresh.
void MarkWritten(SettingsContext* ctx, WORD id) {
    // Bit 0 of the field's flags marks the one setting, and settingsChanged marks the settings as
    // a whole. The value itself is not touched, so what a refresh does afterwards comes from the
    // mark and not from a new value.
    FindFieldDescriptor(ctx, id)->flags |= 1;
    ctx->working->settingsChanged = 1;
}

RECT RectIn(HWND dialog, HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(ControlRefresh, BindingRunsOncePerContext) {
    // The first binding pushes one snapshot even though it gets no page and returns 0. The second
    // call, now with a page, returns that page's control count and pushes nothing more.
    const DWORD depth = ctx_->working->snapshots.depth;
    EXPECT_EQ(BindDialogControls(ctx_, nullptr), 0);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth + 1);
    DialogPage* basic = Page(1002);
    EXPECT_EQ(BindDialogControls(ctx_, basic), basic->controlCount);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth + 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmUIStart), 1u);
    EXPECT_FALSE(HasChangedSettings(ctx_));
    EXPECT_NE(GetControlItemNode(Control(kIdd_PRESET, kIdc_PRESET_ICONLIST)), 0u);  // the preset list has its item
}

TEST_F(ControlRefresh, BindingLoadsThePresetTextsAndDropsAMissingStamp) {
    // The stored presets start at option 119, so the two entries get 119 and 120, and option 120
    // below selects "Office", the second one.
    for (const char16_t* name : {u"Standard", u"Office"}) AppendPresetListEntry(ctx_, u"", name, u"Two-sided");
    SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 120);
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 1);
    SetFieldValue(ctx_, kId_qdmWmID, 40);  // no such stamp
    // The settings must be in place before this call, as binding reads the preset number to fill
    // in name and comment, and checks the stamp id: 40 is not found, so both the stamp's id and
    // its switch go back to 0.
    BindDialogControls(ctx_, nullptr);
    WCHAR text[64] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName), text);
    EXPECT_EQ(std::u16string(text), u"Office");
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), text);
    EXPECT_EQ(std::u16string(text), u"Two-sided");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectWaterMark), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmID), 0u);
}

TEST_F(ControlRefresh, OwnerDrawnItemsAreSizedBeforeTheDialogIsSetUp) {
    const ItemSizeRow* row = GetItemSizeTable();
    ASSERT_NE(row->controlId, 0);
    MEASUREITEMSTRUCT item{};
    // The item starts at 1 by 1 so that a size the table leaves open can be told from one it sets:
    // a row with width 0 and height 20 would give 1 by 20.
    item.itemWidth = 1;
    item.itemHeight = 1;
    // No context yet: the dialog's user data is still empty.
    EXPECT_EQ(GenericDialogProc(Host(), WM_MEASUREITEM, row->controlId, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(item.itemWidth, row->width > 0 ? row->width : 1u);
    EXPECT_EQ(item.itemHeight, row->height > 0 ? row->height : 1u);
    EXPECT_EQ(GenericDialogProc(Host(), WM_MEASUREITEM, 1, reinterpret_cast<LPARAM>(&item)), 0);
}

TEST_F(ControlRefresh, DeviceFontListFollowsTheCoresAnswer) {
    BindDialogControls(ctx_, nullptr);
    struct {
        WORD dialog;
        ULONGLONG callSrc;
        DWORD greyed;
    } cases[] = {{1009, 0, 1}, {4004, 0, 1}, {4004, 1, 1}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmCallSrc, c.callSrc);
        DialogControlRow* list = Control(c.dialog, kIdc_TTF_CHOICE_DEVICEFONT);
        ASSERT_NE(list, nullptr);
        // The state word is cleared first, since the last two cases share one control row and a
        // state kept from the case before could otherwise decide the answer.
        SetControlState(list, 0);
        EXPECT_EQ(EvaluateGreyState(ctx_, Page(c.dialog), list), c.greyed) << c.dialog << " " << c.callSrc;
    }
}

TEST_F(ControlRefresh, AnOtherSettingsChangeGivesUpTheStoredPreset) {
    BindDialogControls(ctx_, nullptr);
    const WORD commentSetting = static_cast<WORD>(GetControlBoundField(FindControlById(ctx_, nullptr, kIdc_MAINTENANCE_EDIT_HELP))->id);
    // Option 120 is a stored preset and 118 stands for none. Only the orientation written on page
    // 1002 gives the preset up; the preset's own name and comment, the mode change, the log code
    // and the chapter number leave it alone, and so does the same orientation change on pages 1007
    // and 1032.
    struct {
        WORD setting;
        WORD dialog;
        DWORD presetAfter;
    } cases[] = {
        {kId_dmOrientation, 1002, 118}, {kId_wdmPresetName, 1002, 120}, {kId_qdmUIModeChange, 1002, 120},
        {kId_qdmLogCode, 1002, 120},    {kId_wdmChapterNum, 1002, 120}, {commentSetting, 1002, 120},
        {kId_dmOrientation, 1007, 120}, {kId_dmOrientation, 1032, 120},
    };
    for (const auto& c : cases) {
        // The order matters: storing option 120 may leave a mark of its own, so the marks are
        // cleared after it and one setting is marked last. That way the refresh finds just the
        // setting of this case.
        SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 120);
        ClearChangeMarks(ctx_);
        MarkWritten(ctx_, c.setting);
        RefreshDialogControls(ctx_, Page(c.dialog), 0);
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), c.presetAfter) << c.setting << " on " << c.dialog;
    }
}

TEST_F(ControlRefresh, CopiesAloneDoNotRepaintThePresetIcons) {
    HWND page = OpenPage(1001);
    ASSERT_NE(page, nullptr);
    HWND icons = GetDlgItem(page, kIdc_PRESET_ICONLIST);
    ASSERT_NE(icons, nullptr);
    struct {
        WORD setting;
        bool repainted;
    } cases[] = {{kId_dmCopies, false}, {kId_dmOrientation, true}};
    // A new printer starts on its default preset, which any change gives up (and that
    // repaints the icons): start from no stored preset so that only the copies change.
    SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 118);
    RefreshDialogControls(ctx_, Page(1001), 0);
    for (const auto& c : cases) {
        // Validating empties the update region, so whatever GetUpdateRect finds after the refresh
        // was invalidated by that refresh.
        ValidateRect(icons, nullptr);
        MarkWritten(ctx_, c.setting);
        RefreshDialogControls(ctx_, Page(1001), 0);
        RECT update{};
        EXPECT_EQ(GetUpdateRect(icons, &update, FALSE) != FALSE, c.repainted) << c.setting;
    }
}

TEST_F(ControlRefresh, AHiddenControlShowsItsValueOnlyWithTheDisplayUnitFlag) {
    HWND page = OpenPage(4042);  // its Cancel row is always hidden
    ASSERT_NE(page, nullptr);
    DialogControlRow* cancel = Control(kIdd_DIALOG_POP_BILLINGCODE, IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    // The same hidden row is refreshed without and with its top flag bit. A WM_PAINT offer to the
    // hook stands for showing the value: Cancel gets none with 0 and one with 0x80000000, while OK
    // gets one both times, which proves that the refresh ran.
    for (DWORD flag : {0u, 0x80000000u}) {
        SetControlFlags(cancel, flag);
        gProbe.offers.clear();
        RefreshDialogControls(ctx_, Page(4042), 1);
        EXPECT_EQ(gProbe.Offers(WM_PAINT, IDCANCEL), flag != 0 ? 1 : 0) << flag;
        EXPECT_EQ(gProbe.Offers(WM_PAINT, IDOK), 1) << flag;
    }
}

TEST_F(ControlRefresh, AGreyedControlWithANoteGetsOneMarkUntilEnabledAgain) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    DialogControlRow* control = Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR);  // its note is string 265
    HWND window = GetDlgItem(page, kIdc_BASIC_CHOICE_COLOR);
    // The probe greys the controls whose ids are in this list, which here disables the colour
    // choice. The refresh runs twice so that a second mark, if one were made, would show in the
    // count below.
    gProbe.greyed = {2045};
    RefreshDialogControls(ctx_, Page(1002), 1);
    RefreshDialogControls(ctx_, Page(1002), 1);
    EXPECT_FALSE(IsWindowEnabled(window));
    HWND mark = MarkOf(page, control);
    ASSERT_NE(mark, nullptr);
    const RECT controlRect = RectIn(page, window), markRect = RectIn(page, mark);
    EXPECT_EQ(markRect.right - markRect.left, 20);
    // The mark is 20 wide and ends where the control begins, but it does not start left of the
    // dialog: a control at 50 has its mark at 30, one at 12 has it at 0.
    EXPECT_EQ(markRect.left, std::max<LONG>(0, controlRect.left - 20));
    int marks = 0;
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        marks += GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) && child != window;
    EXPECT_EQ(marks, 1);

    gProbe.greyed.clear();
    // The id moves from the greyed list to the answered one: the hook still answers for the
    // control, now with an enabled state, and the refresh has to remove the mark along with
    // enabling the window.
    gProbe.answered = {2045};
    RefreshDialogControls(ctx_, Page(1002), 1);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(MarkOf(page, control), nullptr);
}

// A module answers a control's state by writing it into the control's state word: an
// answer that changes what the control shows is seen by the next refresh, with no
// setting written and nothing waiting to be painted, for a control with an item node
// and for one without.
TEST_F(ControlRefresh, AModulesAnswerThatChangesAGreyStateIsSeenByTheNextRefresh) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    const WORD ids[] = {kIdc_BASIC_CHOICE_COLOR, kIdc_BASIC_BUTTON_PRINT_TYPE};
    ASSERT_NE(GetControlItemNode(Control(kIdd_BASIC, ids[0])), 0u);
    ASSERT_EQ(GetControlItemNode(Control(kIdd_BASIC, ids[1])), 0u);
    gProbe.answered = {ids[0], ids[1]};
    RefreshDialogControls(ctx_, Page(1002), 1);
    // The windows are validated before each refresh, so a pending paint cannot be what makes the
    // refresh look at them. The changed answer is then the only thing left that can switch their
    // enabled state.
    auto refreshShows = [&](bool enabled) {
        for (const WORD id : ids) ValidateRect(GetDlgItem(page, id), nullptr);
        RefreshDialogControls(ctx_, Page(1002), 0);
        for (const WORD id : ids) EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, id)) != FALSE, enabled) << id;
    };
    refreshShows(true);
    gProbe.greyed = {ids[0], ids[1]};
    refreshShows(false);
    gProbe.greyed.clear();
    refreshShows(true);
}

TEST_F(ControlRefresh, AReadOnlyContextShowsNoMarks) {
    // These three settings together make the context read-only, and they are written before the
    // page opens so that its set-up already sees them.
    SetFieldValue(ctx_, kId_qdmOSKind, 1);
    SetFieldValue(ctx_, kId_qdmNoPermission, 1);
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    HWND page = OpenPage(1002);
    gProbe.greyed = {2045};
    RefreshDialogControls(ctx_, Page(1002), 1);
    EXPECT_EQ(MarkOf(page, Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR)), nullptr);
    EXPECT_EQ(GetControlWord(Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR), kControlNoteOffset), 0);
}

TEST_F(ControlRefresh, ALockedControlOfTheLockPageGetsItsMark) {
    HWND page = OpenPage(4031);
    ASSERT_NE(page, nullptr);
    DialogControlRow* duplex = Control(kIdd_DIALOG_LIMITATION, kIdc_LIMITATION_CHOICE_DUPLEX);
    ASSERT_NE(duplex, nullptr);
    WriteSnapshotFieldValue(ctx_, GetControlWord(duplex, kControlLockFieldOffset), 1);
    // A written lock field is not enough: the model's rule is asked too, and the test is skipped
    // where it leaves the control open.
    if (IsControlLocked(ctx_, duplex) == 0) GTEST_SKIP() << "the model's lock rule leaves the duplex lock open";
    RefreshDialogControls(ctx_, Page(4031), 1);
    EXPECT_NE(MarkOf(page, duplex), nullptr);
}

TEST_F(ControlRefresh, TheOptionListIsNeverDisabledAndFocusMovesOn) {
    HWND page = OpenPage(1011);
    ASSERT_NE(page, nullptr);
    HWND options = GetDlgItem(page, kIdc_OPTION_CHOICE_OPTION), source = GetDlgItem(page, kIdc_OPTION_CHOICE_PAPERSIZE);
    ASSERT_NE(source, nullptr);
    // The focus is put on the control that is about to be greyed. A disabled window takes no
    // keyboard input, so the refresh has to move the focus to an enabled one.
    SetFocus(source);
    gProbe.greyed = {2164, 2168};
    RefreshDialogControls(ctx_, Page(1011), 1);
    EXPECT_TRUE(IsWindowEnabled(options));
    EXPECT_FALSE(IsWindowEnabled(source));
    EXPECT_NE(GetFocus(), source);
    EXPECT_TRUE(IsWindowEnabled(GetFocus()));
}

TEST_F(ControlRefresh, ARefreshDuringARefreshReturnsAtOnce) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    MarkWritten(ctx_, kId_dmOrientation);
    // The flag is raised by hand to stand for a refresh in progress. Once it is down, the same
    // call uses up the change mark, so it was the flag that held the first call back.
    State()->refreshBusy = 1;
    RefreshDialogControls(ctx_, Page(1002), 0);
    EXPECT_TRUE(HasChangedSettings(ctx_));  // nothing was looked at, nothing cleared
    State()->refreshBusy = 0;
    RefreshDialogControls(ctx_, Page(1002), 0);
    EXPECT_FALSE(HasChangedSettings(ctx_));
}

TEST_F(ControlRefresh, PopUpCancelButtonsAreAlwaysHidden) {
    for (WORD id : {4042, 4043}) {
        HWND page = OpenPage(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDCANCEL))) << id;
        EXPECT_EQ(GetControlState(Control(id, IDCANCEL)), 5) << id;
    }
}

TEST_F(ControlRefresh, AdvancingALinkedControlWrapsToTheFirstOption) {
    // A picture control linked to the orientation, whose item has two options.
    DialogControlRow linked{};
    FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_dmOrientation);
    // The row is built by hand with a field and an item node for the advance to work on; the
    // zeroed row at the end has neither and gets 0. With two options, the second advance starts
    // from the last one and must come back to the start.
    SetControlBoundField(&linked, field);
    SetControlItemNode(&linked, FindItemNodeById(kId_dmOrientation, ctx_));
    ASSERT_NE(GetControlItemNode(&linked), 0u);
    const DWORD start = GetFieldOptionValue(ctx_, field);
    ASSERT_EQ(AdvanceToNextOption(ctx_, &linked), 1);
    const DWORD second = GetFieldOptionValue(ctx_, field);
    EXPECT_NE(second, start);
    ASSERT_EQ(AdvanceToNextOption(ctx_, &linked), 1);
    EXPECT_EQ(GetFieldOptionValue(ctx_, field), start);
    DialogControlRow unbound{};
    EXPECT_EQ(AdvanceToNextOption(ctx_, &unbound), 0);
}

TEST_F(ControlRefresh, PageHookTextsFollowTheSettings) {
    // A bare window with static items of the ids the hook writes stands for the page.
    auto pageWith = [&](WORD dialog, std::initializer_list<int> items) {
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
        modeless_.push_back(window);
        for (int id : items)
            CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, window,
                            reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        Page(dialog)->window = window;
        return window;
    };
    auto text = [](HWND window, int id) {
        WCHAR buffer[64] = {};
        GetDlgItemTextW(window, id, buffer, 64);
        return std::u16string(buffer);
    };
    WCHAR shortEdge[64] = {}, longEdge[64] = {};
    LoadMessageText(ctx_, 13725, shortEdge, 64, FALSE);
    LoadMessageText(ctx_, 13724, longEdge, 64, FALSE);
    // The two edge texts trade places: with feed 0 item 2173 reads message 13725 and item 2175
    // message 13724, with feed 1 the other way round. Each pass makes a new window with empty
    // items, so no text is left over from the pass before.
    for (ULONGLONG feed : {0u, 1u}) {
        SetFieldValue(ctx_, kId_qdmMachineTypeFeed, feed);
        HWND window = pageWith(1011, {2173, 2175});
        EXPECT_EQ(UiPageInitHook(ctx_, Page(1011), nullptr, WM_INITDIALOG), 0);
        EXPECT_EQ(text(window, 2173), std::u16string(feed == 0 ? shortEdge : longEdge)) << feed;
        EXPECT_EQ(text(window, 2175), std::u16string(feed == 0 ? longEdge : shortEdge)) << feed;
    }
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmBillingCode), u"ACME-42");
    struct {
        WORD dialog, control;
    } billing[] = {{1001, 3240}, {1002, 3238}};
    for (const auto& b : billing) {
        HWND window = pageWith(b.dialog, {b.control});
        EXPECT_EQ(UiPageInitHook(ctx_, Page(b.dialog), nullptr, WM_INITDIALOG), 0);
        EXPECT_EQ(text(window, b.control), u"ACME-42") << b.dialog;
        // Other messages and the per-control offers leave the texts alone.
        SetDlgItemTextW(window, b.control, u"");
        UiPageInitHook(ctx_, Page(b.dialog), Control(b.dialog, b.control), WM_INITDIALOG);
        EXPECT_EQ(UiPageInitHook(ctx_, Page(b.dialog), nullptr, WM_PAINT), 0);
        EXPECT_EQ(text(window, b.control), u"") << b.dialog;
    }
    for (WORD id : {1001, 1002, 1011}) Page(id)->window = nullptr;
}

TEST_F(ControlRefresh, PresetIconListPastTheLastPresetShowsTheFirst) {
    for (const char16_t* name : {u"Standard", u"Office"}) AppendPresetListEntry(ctx_, u"", name, u"");
    BindDialogControls(ctx_, nullptr);
    FieldDescriptor* icons = GetControlBoundField(Control(kIdd_PRESET, kIdc_PRESET_ICONLIST));
    ASSERT_NE(icons, nullptr);
    // Options count from 119, so two presets cover 119 and 120. 125 lies past them and falls back
    // to 119, while 120 is valid and survives the same refresh.
    SetFieldOptionValue(ctx_, icons, 125);  // preset 6 of 2
    RefreshPresetControls(ctx_);
    EXPECT_EQ(GetFieldOptionValue(ctx_, icons), 119u);
    SetFieldOptionValue(ctx_, icons, 120);
    RefreshPresetControls(ctx_);
    EXPECT_EQ(GetFieldOptionValue(ctx_, icons), 120u);
}

}  // namespace
