// The controls' own window procedures on open pages: stepping buttons that repeat
// while held, sliders that refuse an arrow at their end, number and text edits that
// refuse what their setting cannot hold, clicks on the trays of the paper-path
// picture, the hand cursor and the information marks.

#include <gtest/gtest.h>

#include <string>

#include "core/model/node_queries.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "platform/user_script.h"
#include "tests/ui64/controls/control_fixture.h"
#include "ui64/controls/button_proc.h"
#include "ui64/controls/control_procs.h"
#include "ui64/dialog/control_refresh.h"

namespace {

// The button steps ScaleH down once at the press and again while it is held, so each case counts
// the steps as the fall from 200. The counts fit a first repeat at 400 ms and one every 100 ms
// after it: a release at 950 ms gives 1 + 6 = 7. Away from 450 to 750 ms, only the repeats at 400,
// 800 and 900 ms remain, which makes 4.
TEST_F(ControlProcs, AStepButtonStepsAtThePressAndRepeatsWhileHeld) {
    ASSERT_NE(OpenStepPage(), nullptr);
    HWND button = GetControlWindow(Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_BUTTON_DOWN));
    const POINT on = Centre(button), off = Centre(GetControlWindow(Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_SCROLLBAR_BLUE)));
    struct {
        const char* what;
        DWORD release;
        DWORD moveOff, moveBack;  // 0: the pointer stays
        bool space;
        LONG steps;
    } cases[] = {
        {"released before the first repeat", 300, 0, 0, false, 1},
        {"held 950 ms", 950, 0, 0, false, 7},
        {"moved off and back", 950, 450, 750, false, 4},
        {"held with the space bar, pointer off", 950, 450, 0, true, 7},
    };
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmScaleH, 200);
        // The pointer starts on the button in every case, so the space bar case also shows that
        // leaving the button does not interrupt a hold by key.
        QvexQueueMouse(QvexInputKind::Move, on.x, on.y);
        if (c.space) {
            SetFocus(button);
            QvexQueueKey(QvexInputKind::KeyDown, VK_SPACE);
            QvexQueueKey(QvexInputKind::KeyUp, VK_SPACE, c.release);
        } else {
            QvexQueueMouse(QvexInputKind::LeftDown, on.x, on.y);
            QvexQueueMouse(QvexInputKind::LeftUp, on.x, on.y, c.release);
        }
        // The moves are queued after the release although they happen before it: the last argument
        // is a time from a common start, not a delay after the previous entry. A move at 450 ms
        // thus falls inside a hold that ends at 950 ms.
        if (c.moveOff != 0) QvexQueueMouse(QvexInputKind::Move, off.x, off.y, c.moveOff);
        if (c.moveBack != 0) QvexQueueMouse(QvexInputKind::Move, on.x, on.y, c.moveBack);
        QvexPumpMessages();
        // The hold must have used up its whole script; input left over would leak into the next
        // case and spoil its count.
        EXPECT_EQ(QvexPendingInput(), 0u) << c.what;
        EXPECT_EQ(200 - Value(kId_qdmScaleH), c.steps) << c.what;
        Pump();
    }
}

TEST_F(ControlProcs, AStepStopsAtTheRangeOfTheSteppedSetting) {
    ASSERT_NE(OpenStepPage(), nullptr);
    SetFieldValue(ctx_, kId_qdmScaleH, 25);  // the item's minimum
    // The step down at the minimum still returns 1, so the result does not tell whether the value
    // changed; the value itself has to be read.
    EXPECT_EQ(StepLinkedValues(ctx_, Page(1038), Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_BUTTON_DOWN)), 1);
    EXPECT_EQ(Value(kId_qdmScaleH), 25);
    // A setting resting on its limit can still leave it the other way, from 25 to 26.
    StepLinkedValues(ctx_, Page(1038), Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_BUTTON_UP));
    EXPECT_EQ(Value(kId_qdmScaleH), 26);
}

// The slider is bound to a setting with a known range and asked by hit test about a point on each
// arrow. An arrow is refused when its step would leave the range: the left one at 25 and the right
// one at 400. One step inside the end, or on the opposite arrow, it is accepted.
TEST_F(ControlProcs, ASliderArrowAtItsEndRefusesTheClick) {
    ASSERT_NE(OpenPage(1038), nullptr);
    DialogControlRow* slider = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_SCROLLBAR_RED);
    Rebind(slider, kId_qdmScaleH);  // 25 to 400
    Subclass(slider, &ControlWndProc);
    HWND window = GetControlWindow(slider);
    RECT rect{};
    GetWindowRect(window, &rect);
    // WM_NCHITTEST takes screen coordinates, hence the window rectangle; the points lie two pixels
    // inside each end, at half the height.
    const LPARAM left = MAKELPARAM(static_cast<WORD>(rect.left + 2), static_cast<WORD>((rect.top + rect.bottom) / 2));
    const LPARAM right = MAKELPARAM(static_cast<WORD>(rect.right - 2), static_cast<WORD>((rect.top + rect.bottom) / 2));
    struct {
        LONG value;
        LPARAM where;
        bool refused;
    } cases[] = {{25, left, true}, {26, left, false}, {400, right, true}, {400, left, false}, {399, right, false}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmScaleH, static_cast<ULONGLONG>(c.value));
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, c.where) == HTERROR, c.refused) << c.value;
        // The press on a refused arrow is swallowed before the scroll bar sees it.
        POINT client{GET_X_LPARAM(c.where), GET_Y_LPARAM(c.where)};
        // Unlike the hit test, a button message carries client coordinates, so the same point is
        // converted before the press is sent.
        ScreenToClient(window, &client);
        if (c.refused) {
            EXPECT_EQ(SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y)), 0);
        }
        // Neither the hit test nor a refused press may move the value.
        EXPECT_EQ(Value(kId_qdmScaleH), c.value);
    }
}

TEST_F(ControlProcs, ANumberEditTakesOnlyTheCharactersOfANumber) {
    ASSERT_NE(OpenPage(1038), nullptr);
    DialogControlRow* edit = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_EDIT_BRIGHTNESS);
    Subclass(edit, &ControlWndProc);
    HWND window = GetControlWindow(edit);
    // The edit class behind the procedure is replaced by one that records what reaches
    // it, so the number edit's own change handling cannot hide a character taken.
    static std::u16string reached;
    // ControlWndProc passes on the characters it accepts through this slot, so swapping the
    // procedure here shows its decision alone. The old one is kept for the end of the test.
    const ULONG_PTR saved = GetControlSlot(edit, kControlSavedProcOffset);
    // The unary plus turns the lambda into a plain function pointer that fits the slot. This works
    // only without captures, which is why the record of characters is a static variable.
    SetControlSlot(edit, kControlSavedProcOffset, reinterpret_cast<ULONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_CHAR) {
            reached.push_back(static_cast<WCHAR>(wp));
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    }));
    SetFieldValue(ctx_, kId_qdmLanguageID, 2);  // a decimal-comma language
    // With the comma as decimal sign, the full stop is refused. The minus depends on the bound
    // setting: ScaleH, which starts at 25, refuses it, while the other three settings take it.
    struct {
        WORD setting;
        WCHAR character;
        bool taken;
    } cases[] = {
        {kId_qdmScaleH, u'7', true},  {kId_qdmScaleH, u',', true},  {kId_qdmScaleH, u'.', false},
        {kId_qdmScaleH, u'-', false}, {kId_qdmScaleH, u'x', false}, {kId_qdmAjstPosVer, u'-', true},
        {705, u'-', true},            {711, u'-', true},
    };
    for (const auto& c : cases) {
        // The filter goes by the bound field, so one edit serves all cases by changing its binding
        // before each character.
        SetControlBoundField(edit, FindFieldDescriptor(ctx_, c.setting));
        reached.clear();
        SendMessageW(window, WM_CHAR, c.character, 0);
        // An accepted character must arrive once and unchanged; a refused one leaves the record
        // empty, which differs from the one-character string.
        EXPECT_EQ(reached == std::u16string(1, c.character), c.taken) << c.setting << " '" << char(c.character) << "'";
    }
    // The real edit procedure has to be back before the page handles further messages, or its
    // characters would still end in the record.
    SetControlSlot(edit, kControlSavedProcOffset, saved);
    EXPECT_EQ(ctx_->working->signedFormatSwitch, 0u);  // on only while the test ran
}

TEST_F(ControlProcs, ArrowKeysStepANumberEditUpToItsMaximum) {
    ASSERT_NE(OpenPage(1038), nullptr);
    DialogControlRow* edit = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_EDIT_BRIGHTNESS);
    Rebind(edit, kId_qdmScaleH);
    // The bit that exempts an edit from stepping is cleared first, so the cases do not depend on
    // the row's own flags; the end of the test sets it.
    SetControlFlags(edit, GetControlFlags(edit) & ~0x200000u);
    Subclass(edit, &ControlWndProc);
    HWND window = GetControlWindow(edit);
    // A step that changes the value reports one event, and a key at the limit reports none: 399
    // goes up to 400 with one event, 400 stays at 400 silently.
    struct {
        LONG value;
        UINT key;
        LONG after;
        int events;
    } cases[] = {{400, VK_UP, 400, 0}, {399, VK_UP, 400, 1}, {25, VK_DOWN, 25, 0}, {100, VK_DOWN, 99, 1}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmScaleH, static_cast<ULONGLONG>(c.value));
        // Cleared after the value is set, so that anything reported by the setup or an earlier
        // case is not counted for this key.
        gProbe.events.clear();
        // The key is answered with 0 even at the limit, where nothing is stepped.
        EXPECT_EQ(SendMessageW(window, WM_KEYDOWN, c.key, 0), 0);
        EXPECT_EQ(Value(kId_qdmScaleH), c.after) << c.value;
        EXPECT_EQ(gProbe.Count(kEventNumericStoreDisplay55), c.events) << c.value;
    }
    // An edit marked to keep its arrow keys to itself is not stepped.
    SetControlFlags(edit, GetControlFlags(edit) | 0x200000u);
    SetFieldValue(ctx_, kId_qdmScaleH, 100);
    SendMessageW(window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Value(kId_qdmScaleH), 100);
}

TEST_F(ControlProcs, ATextEditRefusesWhatItsSettingCannotHold) {
    ASSERT_NE(OpenPage(1001), nullptr);
    DialogControlRow* edit = Control(kIdd_PRESET, kIdc_PRESET_EDIT_PRESETNAME);
    Rebind(edit, kId_qdmLogCode);  // 9 bytes: 8 characters and the terminator
    Subclass(edit, &ControlWndProc);
    HWND window = GetControlWindow(edit);
    SetWindowTextW(window, u"");
    SendMessageW(window, EM_SETSEL, 0, 0);
    // Nine characters are typed into room for eight, so the last one must be dropped.
    for (WCHAR c : std::u16string(u"123456789")) SendMessageW(window, WM_CHAR, c, 0);
    EXPECT_EQ(Text(window), u"12345678");
    SendMessageW(window, WM_CHAR, u'\b', 0);  // backspace is always taken
    EXPECT_EQ(Text(window), u"1234567");

    // A paste into the full field without a selection is refused.
    SendMessageW(window, WM_CHAR, u'8', 0);
    const std::u16string clip = u"9";
    OpenClipboard(window);
    EmptyClipboard();
    // The clipboard needs a movable block. Its size includes the terminator: (1 + 1) characters of
    // 2 bytes, 4 bytes here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (clip.size() + 1) * sizeof(WCHAR));
    std::memcpy(GlobalLock(block), clip.c_str(), (clip.size() + 1) * sizeof(WCHAR));
    GlobalUnlock(block);
    // From a successful call on, the system owns the block, so the test must not free it.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    // The caret stands at the end with nothing selected; a selection would be replaced by the
    // paste and so make room for it.
    SendMessageW(window, EM_SETSEL, 8, 8);
    SendMessageW(window, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(window), u"12345678");

    // On a double-byte code page a double-byte character counts two.
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    // Seven single-byte characters leave one byte free: the two-byte one would need 7 + 2 = 9 of 8
    // and is refused, while the digit after it makes exactly 8.
    SetWindowTextW(window, u"1234567");
    SendMessageW(window, EM_SETSEL, 7, 7);
    SendMessageW(window, WM_CHAR, 0x3042, 0);  // HIRAGANA A, two bytes
    EXPECT_EQ(Text(window), u"1234567");
    SendMessageW(window, WM_CHAR, u'8', 0);
    EXPECT_EQ(Text(window), u"12345678");
    QvexSetAnsiCodePage(1252);
}

TEST_F(ControlProcs, ARightPressWhileTheLeftIsHeldEndsTheLeftPress) {
    ASSERT_NE(OpenPage(1038), nullptr);
    DialogControlRow* edit = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_EDIT_BRIGHTNESS);
    Subclass(edit, &ControlWndProc);
    HWND window = GetControlWindow(edit);
    // The queue is emptied first, so that a button-up found later can only come from the right
    // press.
    Pump();
    SendMessageW(window, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(3, 4));
    MSG message{};
    // The left release is posted, not sent, so it is looked for in the queue. Removing it lets the
    // last check start without one.
    ASSERT_TRUE(PeekMessageW(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    // The release repeats the key state and position of the right press unchanged.
    EXPECT_EQ(message.wParam, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(message.lParam, MAKELPARAM(3, 4));
    // Without MK_LBUTTON in the key state no left press is under way, and nothing may be posted.
    SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_FALSE(PeekMessageW(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
}

TEST_F(ControlProcs, TheHandShowsOverThePresetListAndGoesAfter) {
    ASSERT_NE(OpenPage(1001), nullptr);
    DialogControlRow* presets = Control(kIdd_PRESET, kIdc_PRESET_ICONLIST);
    DialogControlRow* list = Control(kIdd_PRESET, kIdc_PRESET_CHOICE_SOURCE);
    Subclass(presets, &ControlWndProc);
    // The second list needs the procedure too, since it is the hit test over another control that
    // takes the hand away again.
    Subclass(list, &ControlWndProc);
    HCURSOR hand = State()->cursors[0];
    ASSERT_NE(hand, nullptr);
    // Starting from the arrow makes the change to the hand visible; the previous cursor is put
    // back at the end.
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    const POINT over = Centre(GetControlWindow(presets)), away = Centre(GetControlWindow(list));
    SendMessageW(GetControlWindow(presets), WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(SendMessageW(GetControlWindow(presets), WM_SETCURSOR, 0, 0), 1);  // the class cursor stays away
    // The cursor also follows the button: the second one of the state shows while it is down, the
    // hand again after the release.
    SendMessageW(GetControlWindow(presets), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(GetCursor(), State()->cursors[1]);
    SendMessageW(GetControlWindow(presets), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCursor(), hand);
    SendMessageW(GetControlWindow(list), WM_NCHITTEST, 0, MAKELPARAM(away.x, away.y));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    // A greyed list wants no hand.
    SetControlState(presets, 4);
    // The cursor is the arrow at this point, so a hand seen afterwards could only come from this
    // hit test.
    SendMessageW(GetControlWindow(presets), WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y));
    EXPECT_NE(GetCursor(), hand);
    SetCursor(before);
}

TEST_F(ControlProcs, AClickOnATrayOfThePrinterPictureChoosesIt) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    // The printer picture: a picture row of the page given the picture's id.
    DialogControlRow* picture = FirstPicture(1002);
    ASSERT_NE(picture, nullptr);
    // The row must carry this id before the clicks, because it is what makes the picture count as
    // the printer picture.
    picture->controlId = 2067;
    HWND window = GetControlWindow(picture);
    // A fixed size puts the client points used below on known trays: y = 65 is the first, y = 75
    // the second.
    MoveWindow(window, 0, 0, 200, 120, FALSE);
    ShowWindow(window, SW_SHOW);
    Subclass(picture, &ControlWndProc);
    HWND list = GetControlWindow(Control(kIdd_BASIC, kIdc_BASIC_CHOICE_SOURCE));
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // The entries are found by their item data, so the first tray's option 2 lands in row 0 and
    // the second's option 3 in row 1.
    for (LRESULT option : {2, 3}) {
        const LRESULT row = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"tray"));
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), option);
    }
    // With nothing selected at the start, a result of -1 proves that a click was ignored.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LPARAM tray1 = MAKELPARAM(50, 65), tray2 = MAKELPARAM(50, 75);

    // Tray 2 is locked by the administrator (source value 3, option 3).
    WriteSnapshotFieldValue(ctx_, kId_qdmLock000InfoBitTray, 1);
    // The lock ties the source to tray 2 instead of barring that tray: the click on tray 1 is
    // ignored, the one on tray 2 selects row 1.
    WriteSnapshotFieldValue(ctx_, kId_wdmLock001Info, 3);
    SendMessageW(window, WM_LBUTTONUP, 0, tray1);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), -1);
    SendMessageW(window, WM_LBUTTONUP, 0, tray2);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);

    // Without the lock any tray can be chosen.
    WriteSnapshotFieldValue(ctx_, kId_qdmLock000InfoBitTray, 0);
    SendMessageW(window, WM_LBUTTONUP, 0, tray1);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    // The hover shows the hand and the tray's name.
    POINT screen{50, 65};
    ClientToScreen(window, &screen);
    SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(GetCursor(), State()->cursors[0]);
    // The tooltip word holds 2, the same number as the option of the tray under the pointer.
    EXPECT_EQ(GetControlWord(picture, kControlTooltipOffset), 2);
}

TEST_F(ControlProcs, AMarkTellsWhyItsControlIsGreyedOrThatItIsLocked) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    DialogControlRow* control = Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR);  // its note is string 265
    gProbe.greyed = {2045};
    RefreshDialogControls(ctx_, Page(1002), 1);
    RefreshDialogControls(ctx_, Page(1002), 1);
    HWND mark = nullptr;
    // The mark is a sibling window that keeps the control's row in its user data. The control's
    // own window is passed over, so that it cannot be mistaken for the mark.
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) &&
            child != GetControlWindow(control))
            mark = child;
    ASSERT_NE(mark, nullptr);
    WCHAR note[256], lockNote[256];
    LoadMessageText(ctx_, 265, note, 256, FALSE);
    LoadMessageText(ctx_, 854, lockNote, 256, FALSE);
    // If both texts were equal, the cases could not tell which note was shown.
    ASSERT_NE(std::u16string(note), std::u16string(lockNote));
    SetControlWord(control, kControlLockNoteOffset, 854);
    // The information flag decides between the notes: without it the control's own note appears,
    // and with the locked flag the lock note takes its place.
    struct {
        DWORD infoFlags;
        const WCHAR* text;
    } cases[] = {{0, note}, {kControlInfoLocked, lockNote}};
    for (const auto& c : cases) {
        SetControlInfoFlags(control, c.infoFlags);
        // The list of message boxes grows across the cases, so each click is judged by the one box
        // it adds.
        const size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
        SendMessageW(mark, WM_LBUTTONUP, 0, 0);
        const auto runs = QvexModalRunsOf(QvexModalKind::MessageBox);
        // This has to stop the test on failure, as the checks below read the last entry, which an
        // empty list does not have.
        ASSERT_EQ(runs.size(), before + 1);
        EXPECT_EQ(runs.back().text, std::u16string(c.text));
        EXPECT_EQ(runs.back().caption, std::u16string(GetPrinterSectionName(ctx_)));
        EXPECT_EQ(runs.back().owner, mark);
    }
    EXPECT_EQ(SendMessageW(mark, WM_NCPAINT, 1, 0), 0);
}

}  // namespace
