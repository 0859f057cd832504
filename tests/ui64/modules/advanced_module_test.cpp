// The advanced module through the dialog engine: the version dialogs' dummy version,
// the hidden maintenance switches and the disk limit, the encryption key asked twice
// on the advanced page, the advanced page's switches and its way to the locked
// settings, the tray-name boxes, the initial-settings page's device query and user
// ID, and the codes the core's row still answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/bit_word_names.h"
#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/prsht.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "tests/support/dialog_engine_fixture.h"

namespace {

class AdvancedModule : public DialogEngineTest {
protected:
    std::u16string ResourceText(UINT id) {
        WCHAR text[1025] = {};
        LoadMessageText(ctx_, id, text, 1025, FALSE);
        return text;
    }
    static std::vector<std::u16string> Messages() {
        std::vector<std::u16string> texts;
        for (const QvexModalRun& run : QvexModalRunsOf(QvexModalKind::MessageBox)) texts.push_back(run.text);
        return texts;
    }
    // Printer data `name` as a number; -1 when it is not there.
    LONGLONG PrinterNumber(const char16_t* name) {
        DWORD type = 0, value = 0, needed = 0;
        if (GetPrinterDataW(ctx_->printer, name, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed) !=
            ERROR_SUCCESS)
            return -1;
        return value;
    }
    bool IsOpen(WORD dialog) { return Page(dialog) != nullptr && Page(dialog)->window != nullptr; }
    // Sends PSN_APPLY to the page; what it answered and the page's result.
    std::pair<LRESULT, LONG_PTR> Apply(HWND page) {
        SetWindowLongPtrW(page, DWLP_MSGRESULT, -1);
        NMHDR header{page, 0, PSN_APPLY};
        const LRESULT answer = SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        return {answer, GetWindowLongPtrW(page, DWLP_MSGRESULT)};
    }
};

TEST_F(AdvancedModule, VersionDialogShowsAConfiguredDummyVersionWhileOpen) {
    const std::u16string real = SettingText(kId_wdmDriverVersion);
    ASSERT_FALSE(real.empty());

    HWND window = OpenPage(1025);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SettingText(kId_wdmDriverVersion), real);  // no dummy configured
    QvexPressControl(window, IDOK);
    EXPECT_EQ(SettingText(kId_wdmDriverVersion), real);

    ASSERT_TRUE(WritePrivateProfileStringW(u"common", u"DummyVersion", u"9.87", GetDriverIniPath(ctx_)));
    window = OpenPage(4027);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SettingText(kId_wdmDriverVersion), u"9.87");
    QvexPressControl(window, IDOK);
    EXPECT_EQ(SettingText(kId_wdmDriverVersion), real);
}

TEST_F(AdvancedModule, HiddenSwitchesGoToPrinterDataAndAZeroOneIsDeleted) {
    const DWORD one = 1;
    ASSERT_EQ(SetPrinterDataW(ctx_->printer, u"HXFSave", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_SUCCESS);
    SetFieldValue(ctx_, kId_qdmHidden2Func3, 0);
    SetFieldValue(ctx_, kId_qdmHidden2Func4, 1);
    SetFieldValue(ctx_, kId_qdmHidden2Func5, 1);
    HWND window = OpenPage(1065);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GetDlgItem(window, kIdc_HIDDEN_FUNC), nullptr);  // the list of switches

    // The disk limit follows; cancelling it keeps the hidden dialog open.
    QvexAnswerDialog(IDCANCEL);
    QvexPressControl(window, IDOK);
    EXPECT_EQ(PrinterNumber(u"HXFSave"), -1);
    EXPECT_EQ(PrinterNumber(u"QDFSave"), 1);
    ASSERT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), 1u);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog)[0].templateId, 4029u);
    EXPECT_TRUE(IsOpen(1065));

    SetFieldValue(ctx_, kId_qdmHidden2Func5, 0);
    QvexPressControl(window, IDOK);
    EXPECT_FALSE(IsOpen(1065));
}

TEST_F(AdvancedModule, ARejectedDiskLimitKeepsTheDialogOpen) {
    HWND window = OpenPage(4029);
    ASSERT_NE(window, nullptr);
    // The box takes its text into the setting when it loses the focus; what it
    // rejected is what the setting holds after that.
    SetFocus(GetDlgItem(window, IDOK));
    SetFieldValue(ctx_, kId_qdmDiskSpace, 0xFFFFFFFF);
    QvexPressControl(window, IDOK);
    EXPECT_TRUE(IsOpen(4029));
    EXPECT_EQ(PrinterNumber(u"DiskLimit"), -1);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, kIdc_DISKLIMIT_EDIT_DISKLIMIT));

    SetWindowTextW(GetDlgItem(window, kIdc_DISKLIMIT_EDIT_DISKLIMIT), u"700");
    QvexPressControl(window, IDOK);
    EXPECT_FALSE(IsOpen(4029));
    EXPECT_EQ(PrinterNumber(u"DiskLimit"), 700);
}

TEST_F(AdvancedModule, TheEncryptionKeyIsAskedAgainOnlyAfterItsBoxHadTheFocus) {
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationSecureMode, 1);
    SetSettingText(kId_wdmAuthenticationNetworkKey, u"k3y");
    HWND page = OpenPage(4019);
    ASSERT_NE(page, nullptr);
    HWND keyBox = GetDlgItem(page, kIdc_ADVANCED_EDIT_NETWORK_KEY);

    // Never focused: the apply goes on without a question.
    EXPECT_EQ(Apply(page).second, PSNRET_NOERROR);
    EXPECT_TRUE(QvexModalRuns().empty());

    // The box takes printable ASCII only, and no paste.
    SetFocus(keyBox);
    EXPECT_NE(GetUpdateFlags(ctx_) & kUpdateNetworkKeyFocused, 0u);
    SendMessageW(keyBox, WM_CHAR, 0xE9, 0);
    SendMessageW(keyBox, WM_PASTE, 0, 0);
    EXPECT_EQ(SettingText(kId_wdmAuthenticationNetworkKey), u"k3y");

    // Cancelled confirmation: no message, the key emptied, the page kept.
    QvexAnswerDialog(IDCANCEL);
    EXPECT_EQ(Apply(page).second, PSNRET_INVALID_NOCHANGEPAGE);
    ASSERT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), 1u);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog)[0].templateId, 4021u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(SettingText(kId_wdmAuthenticationNetworkKey), u"");

    // A different key typed again: message 12014 and the page kept.
    QvexResetDialogArea();
    SetSettingText(kId_wdmAuthenticationNetworkKey, u"k3y");
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND confirm) {
        SetSettingText(kId_wdmChkAuthenticationNetworkKey, u"k3z");
        QvexPressControl(confirm, IDOK);
    });
    EXPECT_EQ(Apply(page).second, PSNRET_INVALID_NOCHANGEPAGE);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{ResourceText(12014)});

    // The same key: the apply goes on and the box must be focused again to ask again.
    QvexResetDialogArea();
    SetSettingText(kId_wdmAuthenticationNetworkKey, u"k3y");
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND confirm) {
        SetSettingText(kId_wdmChkAuthenticationNetworkKey, u"k3y");
        QvexPressControl(confirm, IDOK);
    });
    EXPECT_EQ(Apply(page).second, PSNRET_NOERROR);
    EXPECT_EQ(SettingText(kId_wdmAuthenticationNetworkKey), u"k3y");
    EXPECT_EQ(GetUpdateFlags(ctx_) & kUpdateNetworkKeyFocused, 0u);
}

TEST_F(AdvancedModule, ThePageSwitchesItsSettingsResetsThemAndOpensTheLockedSettings) {
    const struct {
        WORD box;
        WORD setting;
    } boxes[] = {{2985, kId_qdmPrnFuncAuthenticationMode},
                 {2986, kId_qdmPrnFuncAuthenticationSecureMode},
                 {3023, kId_qdmPrnFuncTakeOver},
                 {3210, kId_qdmPrnFuncReduceFont}};
    for (const auto& b : boxes) SetFieldValue(ctx_, b.setting, 0);
    // Encryption is open only while authentication is on.
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    SetFieldValue(ctx_, kId_qdmPrnFuncReduceFont, 1);
    HWND page = OpenPage(4019);
    ASSERT_NE(page, nullptr);
    for (const auto& b : boxes) {
        HWND box = GetDlgItem(page, b.box);
        ASSERT_NE(box, nullptr) << b.box;
        const ULONGLONG before = GetFieldValue(ctx_, b.setting);
        EXPECT_EQ(IsDlgButtonChecked(page, b.box), before != 0 ? BST_CHECKED : BST_UNCHECKED) << b.box;
        QvexPressControl(page, b.box);
        EXPECT_EQ(GetFieldValue(ctx_, b.setting), before != 0 ? 0u : 1u) << b.box;
        QvexPressControl(page, b.box);
        EXPECT_EQ(GetFieldValue(ctx_, b.setting), before) << b.box;
        EXPECT_EQ(IsDlgButtonChecked(page, b.box), before != 0 ? BST_CHECKED : BST_UNCHECKED) << b.box;
    }

    // The page's default button switches all four off.
    for (const auto& b : boxes) SetFieldValue(ctx_, b.setting, 1);
    QvexPressControl(page, kIdc_ADVANCED_BUTTON_DEFAULT);
    for (const auto& b : boxes) {
        EXPECT_EQ(GetFieldValue(ctx_, b.setting), 0u) << b.box;
        EXPECT_EQ(IsDlgButtonChecked(page, b.box), BST_UNCHECKED) << b.box;
    }

    QvexAnswerDialog(IDCANCEL);
    QvexPressControl(page, kIdc_ADVANCED_CHOICE_LIMITATION_SETTING);
    const std::vector<QvexModalRun> dialogs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 4031u);
}

// The page's links open the font substitution and the tray names over it, each with
// its own closing buttons; shown as pages of the device sheet they have none.
TEST_F(AdvancedModule, ItsLinksOpenTheFontSubstitutionAndTheTrayNamesOnTheirOwn) {
    const struct {
        WORD button, dialog;
    } links[] = {{2991, 1009}, {2992, 1015}};
    HWND page = OpenPage(4019);
    ASSERT_NE(page, nullptr);
    for (const auto& link : links) {
        const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
        bool closable = false;
        QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
            closable = IsWindowVisible(GetDlgItem(dialog, IDOK)) && IsWindowVisible(GetDlgItem(dialog, IDCANCEL));
            QvexPressControl(dialog, IDCANCEL);
        });
        QvexPressControl(page, link.button);
        const std::vector<QvexModalRun> dialogs = QvexModalRunsOf(QvexModalKind::Dialog);
        ASSERT_EQ(dialogs.size(), before + 1) << link.button;
        EXPECT_EQ(dialogs.back().templateId, link.dialog);
        EXPECT_EQ(dialogs.back().answer, IDCANCEL) << link.dialog;
        EXPECT_TRUE(closable) << link.dialog << " opened on its own has no OK and Cancel";

        HWND asPage = OpenPage(link.dialog);
        ASSERT_NE(asPage, nullptr) << link.dialog;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(asPage, IDOK))) << link.dialog;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(asPage, IDCANCEL))) << link.dialog;
        DestroyWindow(asPage);
        Page(link.dialog)->window = nullptr;
    }
}

TEST_F(AdvancedModule, TheTrayNameBoxesAreTraysOneToNine) {
    HWND page = OpenPage(1015);
    ASSERT_NE(page, nullptr);
    int shown = 0;
    for (WORD tray = 1; tray <= 9; ++tray) {
        HWND box = GetDlgItem(page, 2193 + 2 * (tray - 1));
        ASSERT_NE(box, nullptr) << tray;
        // Only the boxes of the trays the printer has are there to type into.
        if (!IsWindowVisible(box)) continue;
        ++shown;
        SetFocus(box);
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_wdmPrintPostTrayNo), tray);
        const std::u16string name = u"Bin " + std::u16string(1, static_cast<char16_t>(u'0' + tray));
        QvexTypeText(name.c_str());
        EXPECT_EQ(SettingText(static_cast<WORD>(kId_wdmPrintPostTray1Name + tray - 1)), name) << tray;
    }
    EXPECT_GE(shown, 2);
    // Leaving the boxes names no tray.
    SetFocus(Host());
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_wdmPrintPostTrayNo), 0u);
}

TEST_F(AdvancedModule, TheInitialSettingsPageTakesTheUserId) {
    HWND page = OpenPage(1010);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(GetDlgItem(page, kIdc_OTHERS_BUTTON_VERSION), nullptr);  // the version query
    SetFocus(GetDlgItem(page, kIdc_PRINTTYPE_EDIT_USERID2));
    QvexTypeText(u"ab12");
    EXPECT_EQ(SettingText(kId_qdmUserID), u"ab12");
}

TEST_F(AdvancedModule, AFailedOptionQueryAsksThePrinterAgainNextTime) {
    SetFieldValue(ctx_, kId_qdmBiDirect, 0);
    HWND page = OpenPage(1010);
    ASSERT_NE(page, nullptr);
    QvexPressControl(page, kIdc_INIT_BUTTON_OPTION);  // no bidirectional channel: the query fails
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBiDirect), 1u);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{ResourceText(7002)});
}

TEST_F(AdvancedModule, TheCoresCodesStillReachItsRow) {
    SetFieldValue(ctx_, kId_qdmPaperFitType, 4);
    AnswerEvent standard{};
    DispatchContextEvent(ctx_, kEventStandardOutputPaperQuery, &standard);
    EXPECT_EQ(standard.answer, 1u);
    AnswerEvent resolutions{7};
    DispatchContextEvent(ctx_, kEventResolutionListQuery, &resolutions);
    EXPECT_EQ(resolutions.answer, 0u);

    SetFieldValue(ctx_, kId_qdmAjstPosVer, static_cast<WORD>(SHORT{30000}));
    DispatchModuleCommand(ctx_, kCommandClampAdjustVertical);
    EXPECT_LT(static_cast<SHORT>(GetFieldValue(ctx_, kId_qdmAjstPosVer)), 30000);

    // Event 17 is answered here, by the query with the event's window.
    DeviceConfigWantedEvent wanted{Host(), 5};
    DispatchContextEvent(ctx_, kEventDeviceConfigWanted, &wanted);
    EXPECT_EQ(wanted.answer, 0u);
}

}  // namespace
