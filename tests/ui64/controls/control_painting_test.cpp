// The controls the engine draws itself, checked by the pixels of simple shapes: the
// slider and its thumb, button faces and their captions, owner-drawn entries and
// buttons, and the tray labels. Each drawing is also kept as a PNG in the build
// folder to look at.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/node_queries.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "platform/wingdi.h"
#include "tests/support/dialog_engine_fixture.h"
#include "tests/support/gdi_canvas.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/controls/tray_labels.h"
#include "ui64/dialog/control_values.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

namespace {

std::string Artefact(const char* name) { return std::string(QVEX_BINARY_DIR) + "/controls-" + name + ".png"; }

class ControlPainting : public DialogEngineTest {
protected:
    // Draws into `canvas` as the owner-drawn controls draw into an item's DC.
    void PaintInto(const Canvas& canvas) { GetPreviewState(ctx_)->sharedPaintDc = canvas.dc; }
    void StopPainting() { GetPreviewState(ctx_)->sharedPaintDc = nullptr; }
    // A WM_DRAWITEM of a whole entry (or button) into `dc`.
    static DRAWITEMSTRUCT Item(HWND window, HDC dc, RECT rect, UINT state = 0, ULONG_PTR data = 0) {
        DRAWITEMSTRUCT item{};
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = window;
        item.hDC = dc;
        item.rcItem = rect;
        item.itemData = data;
        return item;
    }
    static bool AnyPixel(HDC dc, RECT area, COLORREF colour) {
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                if (GetPixel(dc, x, y) == colour) return true;
        return false;
    }
    // The rightmost column holding a pixel other than `background`, -1 when none.
    static LONG RightmostInk(HDC dc, LONG width, LONG height, COLORREF background) {
        for (LONG x = width - 1; x >= 0; --x)
            for (LONG y = 0; y < height; ++y)
                if (GetPixel(dc, x, y) != background) return x;
        return -1;
    }
};

TEST_F(ControlPainting, TheSliderThumbFollowsTheValueAndTheFocus) {
    ASSERT_NE(OpenPage(1038), nullptr);
    DialogControlRow* slider = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_SCROLLBAR_BLUE);  // a slider without a track bitmap
    HWND window = GetControlWindow(slider);
    RECT client{};
    GetClientRect(window, &client);
    const LONG w = client.right, h = client.bottom, a = GetScrollArrowWidth();
    ASSERT_GT(w, 3 * a);
    const COLORREF raised = GetSysColor(COLOR_BTNHIGHLIGHT), pressed = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF sign = GetSysColor(COLOR_MENUTEXT);
    SendMessageW(window, SBM_SETRANGE, 10, 20);
    struct {
        int position;
        LONG thumbLeft;
    } cases[] = {{10, a}, {20, w - 2 * a}};
    for (const auto& c : cases) {
        Canvas canvas(w, h);
        PaintInto(canvas);
        SendMessageW(window, SBM_SETPOS, static_cast<WPARAM>(c.position), FALSE);
        DrawSlider(ctx_, Page(1038), slider, 0);
        EXPECT_EQ(GetPixel(canvas.dc, c.thumbLeft, 1), raised) << c.position;
        EXPECT_EQ(GetPixel(canvas.dc, 3, h / 2), sign);                 // minus on the left
        EXPECT_EQ(GetPixel(canvas.dc, w - a / 2 - 1, 5), sign);         // plus on the right
        EXPECT_NE(GetPixel(canvas.dc, a / 2 - 1, 5), sign);             // no plus on the left
        StopPainting();
        if (c.position == 10) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("slider")));
        }
    }

    // Focused: the thumb is pressed and framed by the focus rectangle; raised again
    // once the focus has gone.
    SendMessageW(window, SBM_SETPOS, 10, FALSE);
    SetFocus(window);
    {
        Canvas canvas(w, h);
        PaintInto(canvas);
        DrawSlider(ctx_, Page(1038), slider, 0);
        EXPECT_EQ(GetPixel(canvas.dc, a + 1, 1), pressed);
        StopPainting();
    }
    SetFocus(GetControlWindow(Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_EDIT_BRIGHTNESS)));
    {
        Canvas canvas(w, h);
        PaintInto(canvas);
        DrawSlider(ctx_, Page(1038), slider, 0);
        EXPECT_EQ(GetPixel(canvas.dc, a, 1), raised);
        StopPainting();
    }

    // Reversed, the signs change sides.
    {
        Canvas canvas(w, h);
        PaintInto(canvas);
        DrawSlider(ctx_, Page(1038), slider, 1);
        EXPECT_EQ(GetPixel(canvas.dc, a / 2 - 1, 5), sign);
        EXPECT_NE(GetPixel(canvas.dc, w - a / 2 - 1, 5), sign);
        StopPainting();
    }

    // An empty range draws nothing at all.
    SendMessageW(window, SBM_SETRANGE, 5, 5);
    Canvas canvas(w, h);
    PaintInto(canvas);
    DrawSlider(ctx_, Page(1038), slider, 0);
    StopPainting();
    EXPECT_EQ(RightmostInk(canvas.dc, w, h, RGB(255, 255, 255)), -1);
}

TEST_F(ControlPainting, AnArrowCaptionIsDrawnAsATriangle) {
    HWND page = OpenPage(1038);
    ASSERT_NE(page, nullptr);
    ClearButtonCaption(ctx_);
    const COLORREF fill = GetSysColor(COLOR_MENUTEXT), face = GetSysColor(COLOR_BTNFACE);
    struct {
        const char16_t* caption;
        COLORREF upperLeft, upperRight;
    } cases[] = {{u"<", face, fill}, {u">", fill, face}};
    for (const auto& c : cases) {
        HWND button = CreateWindowExW(0, u"BUTTON", c.caption, WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, page, nullptr,
                                      nullptr, nullptr);
        Canvas canvas(40, 20);
        const RECT rect{0, 0, 40, 20};
        DrawButtonFace(ctx_, Page(1038), nullptr, button, canvas.dc, &rect, 2, 0, 0);
        // The square's apex is at the middle of the pointing side; the corners of the
        // other side are filled.
        EXPECT_EQ(GetPixel(canvas.dc, 8, 2), c.upperLeft) << char(c.caption[0]);
        EXPECT_EQ(GetPixel(canvas.dc, 32, 2), c.upperRight) << char(c.caption[0]);
        if (c.caption[0] == u'<') {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("arrow-button")));
        }
        DestroyWindow(button);
    }
}

TEST_F(ControlPainting, ADisabledOwnerButtonShowsAnEngravedCaption) {
    HWND page = OpenPage(1038);
    ASSERT_NE(page, nullptr);
    DialogControlRow* row = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_BUTTON_DOWN);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    for (bool enabled : {true, false}) {
        HWND button = CreateWindowExW(0, u"BUTTON", u"Hello", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 80, 24, page,
                                      nullptr, nullptr, nullptr);
        EnableWindow(button, enabled);
        Canvas canvas(80, 24);
        const DRAWITEMSTRUCT item = Item(button, canvas.dc, RECT{0, 0, 80, 24});
        EXPECT_EQ(PaintOwnerButton(ctx_, Page(1038), row, &item), 1);
        const RECT inside{3, 3, 77, 21};
        EXPECT_EQ(AnyPixel(canvas.dc, inside, grey), !enabled);
        EXPECT_EQ(AnyPixel(canvas.dc, inside, RGB(255, 255, 255)), !enabled);
        EXPECT_EQ(AnyPixel(canvas.dc, inside, RGB(0, 0, 0)), enabled);
        if (!enabled) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("owner-button-disabled")));
        }
        DestroyWindow(button);
    }
}

TEST_F(ControlPainting, ATwoLineButtonDrawsItsSeparatorWhenAsked) {
    HWND page = OpenPage(1038);
    ASSERT_NE(page, nullptr);
    const LONG w = 160, h = 60;
    for (WORD separator : {WORD{1}, WORD{0}}) {
        const WORD record[5] = {9, 265, 854, 0, separator};
        DialogControlRow row = *Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_BUTTON_DOWN);
        SetControlExtraRecord(&row, record);
        HWND button = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, w, h, page, nullptr,
                                      nullptr, nullptr);
        Canvas canvas(w, h);
        const DRAWITEMSTRUCT item = Item(button, canvas.dc, RECT{0, 0, w, h});
        PaintOwnerButton(ctx_, Page(1038), &row, &item);
        // The separator: one row of the text colour across the whole text area.
        bool line = false;
        for (LONG y = 8; y < h - 8 && !line; ++y) {
            bool full = true;
            for (LONG x = h + 1; x < w - 9 && full; ++x) full = GetPixel(canvas.dc, x, y) == RGB(0, 0, 0);
            line = full;
        }
        EXPECT_EQ(line, separator != 0);
        if (separator != 0) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("two-line-button")));
        }
        DestroyWindow(button);
    }
}

TEST_F(ControlPainting, AGreyedCheckListDrawsNoSelection) {
    HWND page = OpenPage(1038);
    ASSERT_NE(page, nullptr);
    static const WORD kSettings[] = {355, 356};  // two functions the driver reads
    DialogControlRow row = MakeControlRow({0, 2384, 49, 0, 0, 0, 0, 0, kSettings, 0, 0, 0});
    HWND list = CreateWindowExW(0, u"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 120, 40, page,
                                nullptr, nullptr, nullptr);
    for (WORD greyed : {WORD{0}, WORD{4}}) {
        SetControlState(&row, greyed);
        Canvas canvas(120, 30);
        DRAWITEMSTRUCT item = Item(list, canvas.dc, RECT{0, 0, 120, 30}, ODS_SELECTED, 265);
        item.CtlID = 2384;
        EXPECT_EQ(PaintCheckListEntry(ctx_, Page(1038), &row, &item), 1);
        // The selection is never highlighted: the window colour, or the face when greyed.
        EXPECT_EQ(GetPixel(canvas.dc, 118, 1), GetSysColor(greyed != 0 ? COLOR_BTNFACE : COLOR_WINDOW));
        if (greyed != 0) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("check-list-greyed")));
        }
        item.CtlID = 1;  // a WM_DRAWITEM of another control is not this list's
        EXPECT_EQ(PaintCheckListEntry(ctx_, Page(1038), &row, &item), 0);
    }
    DestroyWindow(list);
}

TEST_F(ControlPainting, OptionListEntriesUseTheColoursOfTheirState) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    DialogControlRow* row = Control(kIdd_BASIC, kIdc_BASIC_CHOICE_SOURCE);
    HWND combo = GetControlWindow(row);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 1"));
    struct {
        UINT state;
        WORD greyed;
        int background;
    } cases[] = {{0, 0, COLOR_WINDOW}, {ODS_SELECTED, 0, COLOR_HIGHLIGHT}, {ODS_SELECTED, 4, COLOR_BTNFACE}};
    for (const auto& c : cases) {
        SetControlState(row, c.greyed);
        Canvas canvas(120, 16);
        const DRAWITEMSTRUCT item = Item(combo, canvas.dc, RECT{0, 0, 120, 16}, c.state, 2);
        EXPECT_EQ(PaintOptionListEntry(ctx_, Page(1002), row, &item), 1);
        EXPECT_EQ(GetPixel(canvas.dc, 118, 8), GetSysColor(c.background)) << c.state << " " << c.greyed;
        if (c.state != 0 && c.greyed == 0) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("option-list")));
        }
    }
    SetControlState(row, 0);
}

// A picture list whose option has no picture in the resource libraries (the layouts
// of turned pages) shows the option's name instead of an empty selection bar.
TEST_F(ControlPainting, APictureListEntryWithoutAPictureShowsItsName) {
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    DialogControlRow* row = Control(kIdd_EDIT, kIdc_EDIT_CHOICE_NUPLAYOUT);
    ASSERT_NE(row, nullptr);
    HWND list = GetControlWindow(row);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    const auto option = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, 0, 0));
    ASSERT_FALSE(HasOptionPicture(ctx_, static_cast<DWORD>(option)));
    Canvas canvas(80, 42);
    const DRAWITEMSTRUCT item = Item(list, canvas.dc, RECT{0, 0, 80, 42}, 0, option);
    EXPECT_EQ(PaintPictureListEntry(ctx_, Page(1003), row, &item), 1);
    EXPECT_TRUE(AnyPixel(canvas.dc, RECT{0, 0, 80, 42}, GetSysColor(COLOR_MENUTEXT))) << "the name is written";
    EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("picture-list-name")));
}

// A picture list that shows option names takes rows of a text line, so that its
// names show whole; one whose every option has a picture keeps the pictures' rows.
TEST_F(ControlPainting, APictureListOfNamesHasTextRowsAndOneOfPicturesPictureRows) {
    // The layouts of turned pages are offered while pages go several to a sheet.
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    DialogControlRow* row = Control(kIdd_EDIT, kIdc_EDIT_CHOICE_NUPLAYOUT);
    ASSERT_NE(row, nullptr);
    HWND list = GetControlWindow(row);
    ASSERT_NE(list, nullptr);
    const ItemSizeRow* pictures = FindItemSize(2085);
    ASSERT_NE(pictures, nullptr);
    const LRESULT entries = SendMessageW(list, LB_GETCOUNT, 0, 0);
    ASSERT_GE(entries, 2) << "the layouts of turned pages";
    const auto height = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_LT(height, pictures->height);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_GE(client.bottom / height, 2) << "two names show whole";
    Canvas canvas(80, height);
    const DRAWITEMSTRUCT item = Item(list, canvas.dc, RECT{0, 0, 80, height}, 0,
                                     static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, 0, 0)));
    EXPECT_EQ(PaintPictureListEntry(ctx_, Page(1003), row, &item), 1);
    EXPECT_TRUE(AnyPixel(canvas.dc, RECT{0, 0, 80, height}, GetSysColor(COLOR_MENUTEXT))) << "the name is written";

    // Entries that all have a picture (the tray orientation pictures stand in).
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (LPARAM picture : {6193, 6194}) SendMessageW(list, LB_SETITEMDATA, SendMessageW(list, LB_ADDSTRING, 0, 0), picture);
    ASSERT_TRUE(HasOptionPicture(ctx_, 6193));
    FitPictureListItems(ctx_, row);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), pictures->height);
}

TEST_F(ControlPainting, ARestrictedEntryIsDrawnGreyBesideItsMark) {
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    DialogControlRow* row = Control(kIdd_BASIC, kIdc_BASIC_CHOICE_COLOR);  // a list that marks restricted entries
    const auto node = FindItemNodeById(kId_qdmPrnMethod, ctx_);
    SetControlItemNode(row, node);
    const DWORD proof = 20611, normal = 20610;  // a proof print needs a user ID, a normal one does not
    ASSERT_NE(IsOptionRestricted(node, proof, ctx_), 0u);
    ASSERT_EQ(IsOptionRestricted(node, normal, ctx_), 0u);
    HWND combo = GetControlWindow(row);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Proof print"));
    const LONG w = 160, h = 16;
    const RECT text{h, 0, w, h};
    for (DWORD option : {proof, normal}) {
        Canvas canvas(w, h);
        const DRAWITEMSTRUCT item = Item(combo, canvas.dc, RECT{0, 0, w, h}, 0, option);
        EXPECT_EQ(PaintOptionListEntry(ctx_, Page(1002), row, &item), 1);
        EXPECT_EQ(AnyPixel(canvas.dc, text, GetSysColor(COLOR_GRAYTEXT)), option == proof) << option;
        EXPECT_EQ(AnyPixel(canvas.dc, RECT{0, 0, 4, h}, GetSysColor(COLOR_MENUTEXT)), option == normal) << option;
        if (option == proof) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("restricted-entry")));
        }
    }
}

TEST_F(ControlPainting, DrawingThePresetListLeavesTheSettingsAsTheyWere) {
    HWND page = OpenPage(1001);
    ASSERT_NE(page, nullptr);
    DialogControlRow* row = Control(kIdd_PRESET, kIdc_PRESET_ICONLIST);
    HWND list = GetControlWindow(row);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"PresetList0"));
    SendMessageW(list, LB_SETITEMDATA, 0, 119);
    SetFieldValue(ctx_, kId_dmCopies, 3);
    const DWORD size = 1236;  // the whole settings record
    std::string before(reinterpret_cast<const char*>(ctx_->settings), size);
    const DWORD depth = ctx_->working->snapshots.depth;
    Canvas canvas(108, 107);
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
        const DRAWITEMSTRUCT item = Item(list, canvas.dc, RECT{0, 0, 108, 107}, state, 119);
        EXPECT_EQ(PaintPresetListEntry(ctx_, Page(1001), row, &item), 1);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx_->settings), size), before);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 105), GetSysColor(COLOR_HIGHLIGHT));  // the name band of the selected entry
    EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("preset-list")));

    // With every snapshot level in use the oldest one (a Cancel's) survives a drawing.
    while (ctx_->working->snapshots.depth < kSnapshotLevels) PushSettingsSnapshot(ctx_);
    const std::string oldest(reinterpret_cast<const char*>(ctx_->working->snapshots.levels[kSnapshotLevels - 1]), size);
    const DRAWITEMSTRUCT item = Item(list, canvas.dc, RECT{0, 0, 108, 107}, 0, 119);
    PaintPresetListEntry(ctx_, Page(1001), row, &item);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx_->working->snapshots.levels[kSnapshotLevels - 1]), size),
              oldest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx_->settings), size), before);
}

TEST_F(ControlPainting, ATrayLabelShowsOrientationAndMediaOnlyForTraysThatHaveThem) {
    HWND page = OpenPage(1011);
    ASSERT_NE(page, nullptr);
    DialogControlRow* label = Control(kIdd_DIALOG_OPTION, 5202);
    ASSERT_NE(label, nullptr);
    HWND window = GetControlWindow(label);
    ShowWindow(window, SW_SHOW);
    EnableWindow(window, TRUE);
    MoveWindow(window, 0, 0, 300, 16, FALSE);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The width of the value text and its suffix, as the label measures it; a label
    // whose value names nothing shows its own words.
    auto valueWidth = [&](HDC dc) {
        WCHAR value[512] = {}, suffix[256] = {};
        LoadMessageText(ctx_, GetControlValue(ctx_, label), value, 256, TRUE);
        if (value[0] != 0) LoadMessageText(ctx_, 854, suffix, 256, FALSE);
        else GetWindowTextW(window, value, 256);
        std::u16string text = std::u16string(value) + suffix;
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        return size.cx;
    };
    struct {
        WORD controlId;  // a label of tray 29, then of tray 1
        bool beyondValue;
    } cases[] = {{5308, false}, {5301, true}};
    for (const auto& c : cases) {
        label->controlId = static_cast<SHORT>(c.controlId);
        Canvas canvas(300, 16);
        PaintInto(canvas);
        EXPECT_EQ(PaintTrayLabelControl(ctx_, Page(1011), label, WM_PAINT), 1);
        StopPainting();
        const LONG ink = RightmostInk(canvas.dc, 300, 16, face);
        EXPECT_EQ(ink >= valueWidth(canvas.dc), c.beyondValue) << c.controlId << " ink " << ink;
        if (c.beyondValue) {
            EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact("tray-label")));
        }
    }
    // Unlisted, hidden or disabled labels are not painted; an erase posts a paint.
    label->controlId = 5202;
    EXPECT_EQ(PaintTrayLabelControl(ctx_, Page(1011), label, WM_PAINT), 0);
    label->controlId = 5301;
    EnableWindow(window, FALSE);
    EXPECT_EQ(PaintTrayLabelControl(ctx_, Page(1011), label, WM_PAINT), 0);
    EnableWindow(window, TRUE);
    EXPECT_EQ(PaintTrayLabelControl(ctx_, Page(1011), label, WM_ERASEBKGND), 1);
    MSG message{};
    EXPECT_TRUE(PeekMessageW(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE));
    // A painted label leaves no update region behind, or the same paint would come back forever.
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(PaintTrayLabelControl(ctx_, Page(1011), label, WM_PAINT), 1);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_FALSE(PeekMessageW(&message, window, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    label->controlId = 5202;
}

// The cover's tray labels draw in the dialog's font, not the context's System font:
// the one-line label keeps its words within one line of that font, and a value label
// two lines high and a little narrower than its words wraps them rather than cutting them at
// its right edge.
TEST_F(ControlPainting, ATrayLabelDrawsInTheDialogFontAndWrapsWhereItHasRoom) {
    HWND page = OpenPage(1030);
    ASSERT_NE(page, nullptr);
    TEXTMETRICW font{};
    {
        Canvas probe(4, 4);
        SelectObject(probe.dc, reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)));
        GetTextMetricsW(probe.dc, &font);
        SelectObject(probe.dc, GetStockObject(SYSTEM_FONT));
    }
    ASSERT_EQ(font.tmHeight, 11);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct {
        WORD controlId;
        int lines;
    } cases[] = {{2462, 1}, {2463, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlId);
        DialogControlRow* label = Control(kIdd_DIALOG_COVER, c.controlId);
        ASSERT_NE(label, nullptr);
        if (c.lines == 2) {
            WCHAR value[256] = {};
            LoadMessageText(ctx_, GetControlValue(ctx_, label), value, 256, TRUE);
            ASSERT_NE(std::u16string(value).find(u' '), std::u16string::npos) << "a value of one word cannot wrap";
            Canvas probe(4, 4);
            SelectObject(probe.dc, reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_GETFONT, 0, 0)));
            SIZE size{};
            GetTextExtentPoint32W(probe.dc, value, static_cast<int>(std::u16string(value).size()), &size);
            SelectObject(probe.dc, GetStockObject(SYSTEM_FONT));
            HWND window = GetControlWindow(label);
            ShowWindow(window, SW_SHOW);
            MoveWindow(window, 0, 0, size.cx - 1, 2 * font.tmHeight + 2, FALSE);
        }
        RECT client{};
        GetClientRect(GetControlWindow(label), &client);
        Canvas canvas(client.right, client.bottom);
        PaintInto(canvas);
        // The value label is painted with the tray's value alone, as the sheet
        // dialog's module paints it.
        EXPECT_EQ(c.lines == 2 ? PaintPlainValueLabel(ctx_, Page(1030), label, WM_PAINT, 1)
                               : PaintTrayLabelControl(ctx_, Page(1030), label, WM_PAINT),
                  1);
        StopPainting();
        LONG top = -1, bottom = -1;
        for (LONG y = 0; y < client.bottom; ++y)
            for (LONG x = 0; x < client.right; ++x)
                if (GetPixel(canvas.dc, x, y) != face) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << "nothing drawn";
        EXPECT_GT(bottom - top + 1, (c.lines - 1) * font.tmHeight);
        EXPECT_LE(bottom - top + 1, c.lines * font.tmHeight);
        EXPECT_LT(RightmostInk(canvas.dc, client.right, client.bottom, face), client.right - font.tmAveCharWidth)
            << "the last word reaches the edge: cut";
        EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Artefact(c.lines == 1 ? "cover-label" : "cover-label-wrapped")));
    }
}

TEST_F(ControlPainting, ThePageIsKeptAsAPicture) {
    HWND page = OpenPage(1038);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QvexSaveWindowPng(page, Artefact("page-1038")));
}

}  // namespace
