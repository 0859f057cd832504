// The hand over the pictures of a value: only where an offered option that may be
// chosen lies, and only while the control the picture steps can be changed.

#include <gtest/gtest.h>

#include "core/settings/dialog_id_names.h"
#include "tests/ui64/controls/control_fixture.h"
#include "ui64/controls/control_procs.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

namespace {

TEST_F(ControlProcs, TheHandShowsOverTheHotAreaOfAnOfferedOption) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    DialogControlRow* picture = FirstPicture(1002);
    ASSERT_NE(picture, nullptr);
    // A picture of the job types, linked to the list 2045: a normal print at its
    // left, a proof print (restricted without a user ID) beside it.
    picture->controlId = 2050;
    SetControlWord(picture, kControlLinkedOffset, 2045);
    SetControlItemNode(picture, FindItemNodeById(kId_qdmPrnMethod, ctx_));
    const PreviewLayerRow layers[] = {{20610, 0, 0, 0, 0, 20, 20, 0, 0, 0},
                                      {20611, 0, 30, 0, 0, 20, 20, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    UsePreviewLayerTable(layers);
    HWND window = GetControlWindow(picture);
    MoveWindow(window, 0, 0, 100, 40, FALSE);
    ShowWindow(window, SW_SHOW);
    Subclass(picture, &ControlWndProc);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    auto hover = [&](LONG x, LONG y) {
        POINT point{x, y};
        ClientToScreen(window, &point);
        SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
        return GetCursor();
    };
    EXPECT_EQ(hover(5, 5), State()->cursors[0]);
    EXPECT_EQ(hover(35, 5), arrow);  // restricted
    EXPECT_EQ(hover(5, 5), State()->cursors[0]);
    EXPECT_EQ(hover(70, 30), arrow);  // no option there
    SetControlState(Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR), 4);  // the linked list greyed by its rule
    EXPECT_EQ(hover(5, 5), arrow);
    SetControlState(Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR), 0);
    UsePreviewLayerTable(nullptr);
}

}  // namespace
