// The pages of the user-settings sheet follow the rules of the model description: a
// page whose item is disabled is left out, and the start page counts only the pages
// that are shown.

#include <gtest/gtest.h>

#include "core/settings/companion_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "tests/support/own_model_fixture.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"

namespace {

class SheetPages : public OwnModelContextTest {
protected:
    // The shipped Lineo 520 description with a rule that hides the colour-balance page
    // of the user settings while the orientation is landscape.
    std::string ModelText() override {
        return ReadSourceFile("models/QVL520.QPD") +
               "\n*OpenUI *QPD_IDD_DIALOG_USER_BALANCE: Boolean\n"
               "*DefaultQPD_IDD_DIALOG_USER_BALANCE: False\n"
               "*CloseUI: *QPD_IDD_DIALOG_USER_BALANCE\n"
               "*Judge 90=BalanceHidden: QPD_Orientation == LANDSCAPE\n"
               "*Exclusive: { QPD_IDD_DIALOG_USER_BALANCE BalanceHidden NULL NULL NULL NULL NULL NULL }\n";
    }
};

TEST_F(SheetPages, APageDisabledByItsRuleIsLeftOut) {
    struct {
        bool landscape;
        LRESULT pages;
        LRESULT start;  // the index of 4004 among the shown pages
    } cases[] = {{false, 4, 2}, {true, 3, 1}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_dmOrientation, c.landscape ? 2 : 1);
        LRESULT pages = -1, start = -1;
        QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
            HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            pages = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
            start = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
            QvexPressControl(sheet, IDCANCEL);
        });
        OpenSubDialog(ctx_, kOpenSubDialog, 4004, nullptr);
        EXPECT_EQ(pages, c.pages) << c.landscape;
        EXPECT_EQ(start, c.start) << c.landscape;
    }
}

}  // namespace
