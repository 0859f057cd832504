// The font-substitution dialogs: the face lines and printer fonts they list, the table
// a choice writes, and the printer-font list that only follows where it is grey.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/setting_id_names.h"
#include "platform/dialogs.h"
#include "platform/wingdi.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/intake/font_accessors.h"

namespace {

class FontSubstitution : public DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QvexAddFontFamily(u"Qvex Serif", TRUE, ANSI_CHARSET));
        // Printer fonts: a vertical one among them never reaches the list.
        const char16_t* names[] = {u"Courier", u"@Mincho", u"Letter", u"Prestige"};
        const DWORD list = AllocateFontList(4, sizeof(FontListEntry));
        auto* rows = reinterpret_cast<FontListEntry*>(ResolveFontList(list, nullptr));
        for (int i = 0; i < 4; ++i) std::memcpy(rows[i].name, names[i], std::char_traits<char16_t>::length(names[i]) * 2);
        FreeFontList(static_cast<DWORD>(GetFieldValue(ctx_, kId_qdmDeviceFont)));
        SetFieldValue(ctx_, kId_qdmDeviceFont, list);
        SetFieldValue(ctx_, kId_qdmDeviceFontNum, 4);
        SetFieldValue(ctx_, kId_qdmOptionFontNum, 0);
        SetFontSubstitutionTable(ctx_, 0, &kNone);
    }
    static std::u16string Item(HWND list, LRESULT i) {
        WCHAR text[1025] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static std::u16string Line(const std::u16string& face, const std::u16string& device) {
        return face + std::u16string(31 - face.size(), u' ') + u" > " + device;
    }
    static LRESULT Find(HWND list, const std::u16string& prefix) {
        for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i)
            if (Item(list, i).rfind(prefix, 0) == 0) return i;
        return -1;
    }
    // Selects item `i` of list `id` as a click would.
    static void Pick(HWND page, WORD id, LRESULT i) {
        SendDlgItemMessageW(page, id, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    static constexpr FontSubstitutionRow kNone{};
};

TEST_F(FontSubstitution, ListsTrueTypeFacesWithTheirPrinterFont) {
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    HWND page = OpenPage(1009);
    ASSERT_NE(page, nullptr);
    HWND faces = GetDlgItem(page, kIdc_TTF_CHOICE_TTF), devices = GetDlgItem(page, kIdc_TTF_CHOICE_DEVICEFONT);
    // Arial, the Gothic face, the serif and fixed-pitch faces and the added one;
    // neither the vertical nor the raster face.
    EXPECT_EQ(SendMessageW(faces, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Item(faces, 0), Line(u"Arial", u"Courier"));
    EXPECT_EQ(Find(faces, u"@"), -1);
    EXPECT_EQ(Find(faces, u"System"), -1);
    ASSERT_EQ(SendMessageW(devices, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Item(devices, 1), u"Letter");
    WCHAR face[64] = {};
    GetDlgItemTextW(page, kIdc_TTF_SELECT_TTF, face, 64);
    EXPECT_EQ(std::u16string(face), u"Arial");
    // The selected face's printer font is shown selected beside it.
    const LRESULT shown = SendMessageW(devices, LB_GETCURSEL, 0, 0);
    ASSERT_GE(shown, 0) << "the printer font of the selected face is not shown";
    EXPECT_EQ(Item(devices, shown), u"Courier");
}

// The face list draws its two parts as columns: whatever the width of the face name
// (the Gothic face's name is double-width), every row's printer font starts at one x,
// right of the line between the columns. The lists are drawn by the module, so their
// windows must ask it to: owner-drawn, keeping their texts.
TEST_F(FontSubstitution, ThePrinterFontColumnStartsAtOneXInEveryRow) {
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    for (WORD dialog : {1009, 4004}) {
        HWND page = OpenPage(dialog);
        ASSERT_NE(page, nullptr);
        for (WORD id : {2385, 2384}) {
            const auto style = static_cast<DWORD>(GetWindowLongW(GetDlgItem(page, id), GWL_STYLE));
            EXPECT_EQ(style & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS), LBS_OWNERDRAWFIXED | LBS_HASSTRINGS)
                << dialog << "/" << id;
        }
    }
    HWND page = OpenPage(1009);
    HWND faces = GetDlgItem(page, kIdc_TTF_CHOICE_TTF);
    const LRESULT rows = SendMessageW(faces, LB_GETCOUNT, 0, 0);
    ASSERT_GE(rows, 3);
    constexpr LONG kWidth = 400, kHeight = 20;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const LONG middle = kWidth / 2;
    std::vector<LONG> starts;
    for (LRESULT i = 0; i < rows; ++i) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 2385;
        item.itemID = static_cast<UINT>(i);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = faces;
        item.hDC = dc;
        item.rcItem = {0, 0, kWidth, kHeight};
        SendMessageW(page, WM_DRAWITEM, 2385, reinterpret_cast<LPARAM>(&item));
        const COLORREF background = GetPixel(dc, kWidth - 2, 1);
        EXPECT_NE(GetPixel(dc, middle - 1, kHeight / 2), background) << "column line, row " << i;
        LONG first = -1;
        for (LONG x = middle; x < kWidth - 1 && first < 0; ++x)
            for (LONG y = 0; y < kHeight - 1 && first < 0; ++y)
                if (GetPixel(dc, x, y) != background) first = x;
        starts.push_back(first);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Every face uses the first printer font here, so each row's right part is the same.
    for (LRESULT i = 0; i < rows; ++i) {
        EXPECT_GE(starts[i], middle) << i;
        EXPECT_EQ(starts[i], starts[0]) << "row " << i;
    }
}

TEST_F(FontSubstitution, AChoiceRewritesTheLineAndTheTable) {
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    HWND page = OpenPage(1009);
    ASSERT_NE(page, nullptr);
    HWND faces = GetDlgItem(page, kIdc_TTF_CHOICE_TTF);
    const LRESULT serif = Find(faces, u"Qvex Serif");
    ASSERT_GE(serif, 0);
    Pick(page, kIdc_TTF_CHOICE_TTF, serif);
    Pick(page, kIdc_TTF_CHOICE_DEVICEFONT, 2);  // Prestige
    EXPECT_EQ(Item(faces, serif), Line(u"Qvex Serif", u"Prestige"));
    EXPECT_EQ(SendMessageW(faces, LB_GETCURSEL, 0, 0), serif);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), 1u);
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Qvex Serif")), u"Prestige");
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Arial")), u"Courier");
    // Back to the first printer font: no row is left, and the table stays empty
    // instead of coming back from the store.
    Pick(page, kIdc_TTF_CHOICE_DEVICEFONT, 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), 0u);
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Qvex Serif")), u"Courier");
}

TEST_F(FontSubstitution, AGreyPrinterFontListFollowsTheFaceByScrolling) {
    const FontSubstitutionRow row{u"Qvex Serif", u"Prestige"};
    ASSERT_EQ(SetFontSubstitutionTable(ctx_, 1, &row), 1);
    struct {
        WORD dialog;
        ULONGLONG callSrc;
    } cases[] = {{4004, 1}, {1009, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        SetFieldValue(ctx_, kId_qdmCallSrc, c.callSrc);
        HWND page = OpenPage(c.dialog);
        ASSERT_NE(page, nullptr);
        HWND devices = GetDlgItem(page, kIdc_TTF_CHOICE_DEVICEFONT);
        EXPECT_EQ(SendMessageW(devices, LB_GETTOPINDEX, 0, 0), 0);
        Pick(page, kIdc_TTF_CHOICE_TTF, Find(GetDlgItem(page, kIdc_TTF_CHOICE_TTF), u"Qvex Serif"));
        EXPECT_EQ(SendMessageW(devices, LB_GETCURSEL, 0, 0), 2);
        // It scrolls the font to its top, or as far as its last page shows whole.
        RECT client{};
        GetClientRect(devices, &client);
        const LRESULT rows = client.bottom / std::max<LRESULT>(SendMessageW(devices, LB_GETITEMHEIGHT, 0, 0), 1);
        const LRESULT last = std::max<LRESULT>(SendMessageW(devices, LB_GETCOUNT, 0, 0) - rows, 0);
        EXPECT_EQ(SendMessageW(devices, LB_GETTOPINDEX, 0, 0), std::min<LRESULT>(2, last));
        DestroyWindow(page);
    }
}

TEST_F(FontSubstitution, DefaultsBringTheStoredTableBack) {
    ASSERT_EQ(SetFontSubstitutionTable(ctx_, 0, nullptr), 1);
    const std::u16string stored = FindFontSubstitute(ctx_, u"Arial");
    SetFontSubstitutionTable(ctx_, 0, &kNone);
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    HWND page = OpenPage(1009);
    ASSERT_NE(page, nullptr);
    Pick(page, kIdc_TTF_CHOICE_TTF, 0);
    Pick(page, kIdc_TTF_CHOICE_DEVICEFONT, 1);
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), 1u);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(2386, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, kIdc_TTF_BUTTON_DEFAULT)));
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Arial")), stored);
    EXPECT_EQ(Item(GetDlgItem(page, kIdc_TTF_CHOICE_TTF), 0), Line(u"Arial", stored));
}

}  // namespace
