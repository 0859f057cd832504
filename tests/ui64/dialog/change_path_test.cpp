// The change path: a control's new value is written, checked against the item's
// alert rules, questioned in the model's own words, and kept or put back as the
// user answers; accepted changes run the item's follow-ups.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/model_image_access.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/user_script.h"
#include "tests/support/dialog_engine_fixture.h"
#include "tests/support/own_model_fixture.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/intake/interface_variants.h"

namespace {

// The shipped Lineo 520 description with rules of its own:
// - orientation: landscape asks an OK/Cancel question; OK sets 3 copies, Cancel 7;
//   an accepted portrait runs the item's transact (the save-command change action,
//   and the orientation dialog as follow-up while the copies are 9);
// - the item is locked while the copies are 9, its landscape option while mono;
// - colour: mono gives a notice whose OK answer sets 4 copies; an accepted colour
//   moves the preset number to the second preset.
// The reader keeps an answer as a symbol key; the tests put the message-box results
// into the loaded image (ServeAnswers).
class ChangePath : public OwnModelContextTest {
protected:
    // Appends rules to the shipped text, which refer to each other by name. LANDSCAPE makes
    // IsLandscape hold, LandscapeQuestion then asks, and the Answers chain leads through OnOk to
    // ThreeCopies or through OnCancel to SevenCopies. In the Exclusive line for orientation,
    // OrientationLocks holds the lock of one option, while the closing NineCopies locks the whole
    // item. The entries of Answers stand in the order OK, Cancel, and SetUp has to list its
    // answers in that same order.
    std::string ModelText() override {
        return ReadSourceFile("models/QVL520.QPD") +
               "\n*Judge 90=IsLandscape: QPD_Orientation == LANDSCAPE\n"
               "*Judge 91=IsMono: QPD_Color == MONO\n"
               "*Judge 92=NineCopies: QPD_Copies == 9\n"
               "*Action 90=ThreeCopies: { QPD_Copies 3 }\n"
               "*Action 91=SevenCopies: { QPD_Copies 7 }\n"
               "*Action 92=FourCopies: { QPD_Copies 4 }\n"
               "*Action 93=SaveCommand: { QPD_BuiltInFunc 2 }\n"
               "*Action 94=OpenOrientation: { QPD_IDD_DIALOG_ORIENTATION 0 }\n"
               "*Action 95=SecondPreset: { QPD_PresetNo 120 }\n"
               "*Transact 90=OnOk: { NULL ThreeCopies }\n"
               "*Transact 91=OnCancel: { NULL SevenCopies }\n"
               "*Transact 92=OnNotice: { NULL FourCopies }\n"
               "*Transact 93=Portrait: { {NULL SaveCommand} {NineCopies OpenOrientation} }\n"
               "*Transact 94=ToPreset: { NULL SecondPreset }\n"
               "*AlertAction 90=Answers: { {NULL OnOk NULL NULL} {NULL OnCancel NULL NULL} }\n"
               "*AlertAction 91=NoticeAnswer: { NULL OnNotice NULL NULL }\n"
               "*Alert 90=LandscapeQuestion: { {IsLandscape QPD_ProofUserIDNullMessage MB_ICONQUESTION MB_OKCANCEL "
               "AlertAtOnce Answers} }\n"
               "*Alert 91=MonoNotice: { {IsMono QPD_HoldUserIDNullMessage MB_ICONINFORMATION MB_OK AlertAtOnce "
               "NoticeAnswer} }\n"
               "*Item 90=OrientationLocks: { {LANDSCAPE NULL NULL IsMono} }\n"
               "*Exclusive: { QPD_Orientation NULL NULL OrientationLocks LandscapeQuestion Portrait NULL NineCopies }\n"
               "*Exclusive: { QPD_Color NULL NULL NULL MonoNotice ToPreset NULL NULL }\n";
    }

    // Builds what the tests share: a context that reports to the probe, a control row for the
    // orientation, the served answers and the page. The answers are written into the image of the
    // second context, so ServeAnswers has to come after the context is made again.
    void SetUp() override {
        OwnModelContextTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a context that may not exist.
        if (HasFatalFailure()) return;
        UseProbeModuleTable(rows_);
        // The context takes its module list when it is made: made again with the probe.
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
        orientation_ = Row(kId_dmOrientation, 43);
        ServeAnswers(kId_dmOrientation, {IDOK, IDCANCEL});
        ServeAnswers(kId_dmColor, {IDOK});
        page_ = FindDialogPage(ctx_, kIdd_DIALOG_ORIENTATION);
        ASSERT_NE(page_, nullptr);
        // With one copy NineCopies does not hold, so the item starts unlocked and no follow-up
        // dialog opens. The answers' actions set 3, 7 or 4, which makes it visible which of them
        // ran.
        Set(kId_dmCopies, 1);
    }
    // Windows go first, while the context they were created with still exists. The host was stored
    // before the pages it owns and takes them along when it is destroyed, so IsWindow skips
    // handles that are already gone.
    void TearDown() override {
        for (HWND w : windows_)
            if (IsWindow(w)) DestroyWindow(w);
        // The probe rows are a member of this fixture, so the module table must stop pointing at
        // them before the fixture ends.
        QvexUseFeatureModuleTable(nullptr, 0);
        OwnModelContextTest::TearDown();
    }

    // A control row of kind `kind` bound to setting `id` and its item.
    DialogControlRow Row(WORD id, WORD kind) {
        // The row is a value of its own and not an entry of a page's table; changing it leaves the
        // page's controls as they are.
        DialogControlRow row = MakeControlRow({0, 3408, kind, 0, 0, 0, 0, 0, nullptr, 0, 0, 0});
        SetControlBoundField(&row, FindFieldDescriptor(ctx_, id));
        SetControlItemNode(&row, FindItemNodeById(id, ctx_));
        return row;
    }
    // Gives the alert actions of the item of setting `id`, in chain order, the answers
    // they serve.
    void ServeAnswers(WORD id, std::initializer_list<WORD> answers) {
        // Follows the offsets of the loaded image from the item's node to its constraint record,
        // from there to the alert rule the record names, and on to that rule's first alert action.
        // Further alert rules of the item are not visited.
        const ModelImage* image = ctx_->modelImage;
        ItemNode node;
        ASSERT_TRUE(ReadItemNode(ctx_, FindItemNodeById(id, ctx_), &node));
        const auto record = ImageRecord<ItemConstraintRecord>(image, PlainOffset(node.constraint));
        const auto alert = ImageRecord<AlertRule>(image, RuleOffset(record.alerts));
        ModelOffset at = RuleOffset(alert.alertAction);
        for (WORD answer : answers) {
            // Offset 0 ends the chain. Serving more answers than the rule has alert actions fails
            // here instead of writing to the start of the image.
            ASSERT_NE(at, 0u);
            // Readers see the image as const, so the cast is needed to patch it. Only the two
            // bytes of answerKey change, and memcpy writes them whatever the alignment of the
            // record is.
            auto* bytes = const_cast<BYTE*>(ImageBytes(image)) + at + offsetof(AlertActionRule, answerKey);
            std::memcpy(bytes, &answer, sizeof(answer));
            at = RuleOffset(ImageRecord<AlertActionRule>(image, at).next);
        }
    }
    // The name has to be a value symbol that exists, because the result of the lookup is
    // dereferenced directly.
    DWORD Option(const char* name) { return FindValueSymbolByName(name)->optionId; }
    HWND OpenPage(WORD id) {
        // The host dialog is created on the first call and serves as parent for later pages of the
        // same test.
        if (host_ == nullptr) {
            host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
            windows_.push_back(host_);
        }
        // Set before the window is created, so the id is already in place when GenericDialogProc
        // receives its first messages. The context travels as the creation parameter and arrives
        // as the lParam of WM_INITDIALOG.
        ctx_->currentDialogId = id;
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), host_, &GenericDialogProc,
                                         reinterpret_cast<LPARAM>(ctx_));
        if (window != nullptr) windows_.push_back(window);
        // Handles what creation has posted, so a test starts with an empty queue.
        QvexPumpMessages();
        return window;
    }
    // The number is a running total for the test, so a later check has to count the boxes of
    // earlier steps as well.
    size_t Questions() { return QvexModalRunsOf(QvexModalKind::MessageBox).size(); }

    FeatureModule rows_[kFeatureModuleCount + 1] = {};
    DialogControlRow orientation_{};
    DialogPage* page_ = nullptr;
    std::vector<HWND> windows_;
    HWND host_ = nullptr;
};

// Both answers run their action, but only OK keeps the value. With OK the call returns 0,
// landscape (2) stays and the copies become 3. With Cancel it returns 1, portrait (1) comes back,
// the copies still become 7, and the refusal is reported once as an event and once as a message.
TEST_F(ChangePath, OkCancelQuestionKeepsOrPutsBackTheValue) {
    struct {
        INT answer;
        int refused;
        ULONGLONG orientation;  // field value afterwards: 1 portrait, 2 landscape
        ULONGLONG copies;       // what the answer's action set
        int event42;
    } cases[] = {{IDOK, 0, 2, 3, 0}, {IDCANCEL, 1, 1, 7, 1}};
    for (const auto& c : cases) {
        // Each case begins in portrait; otherwise the second case would start from the landscape
        // accepted in the first and Cancel would have nothing to put back.
        Set(kId_dmOrientation, 1);
        gProbe = EngineProbe{};
        // The box opens inside ChangeControlValue, so its answer has to be ready before the call.
        QvexAnswerMessageBox(c.answer);
        EXPECT_EQ(ChangeControlValue(ctx_, page_, &orientation_, Option("LANDSCAPE")), c.refused) << c.answer;
        EXPECT_EQ(Get(kId_dmOrientation), c.orientation) << c.answer;
        EXPECT_EQ(Get(kId_dmCopies), c.copies) << c.answer;
        EXPECT_EQ(gProbe.Count(kEventControlChangedSetting), c.event42) << c.answer;
        EXPECT_EQ(gProbe.Offers(kMsgRuleAnswered, 0), c.event42) << c.answer;
    }
    // The question is the model's own: its message's text and buttons.
    const auto runs = QvexModalRunsOf(QvexModalKind::MessageBox);
    ASSERT_EQ(runs.size(), 2u);
    WCHAR text[1025] = {};
    LoadMessageText(ctx_, FindMessageDef(ctx_, 877)->textStringId, text, 1025, TRUE);
    EXPECT_EQ(runs[0].text, std::u16string(text));
    // The style combines the button and icon words of the rule, MB_OKCANCEL and MB_ICONQUESTION.
    EXPECT_EQ(runs[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
}

// The alert holds for the new value, yet MONO stays: the call returns 0, the OK answer sets 4
// copies, and no refusal event is sent.
TEST_F(ChangePath, ANoticeKeepsTheValueAndRunsItsAnswer) {
    DialogControlRow colour = Row(kId_dmColor, 43);
    // The comparison below only means something while the colour the context starts with is not
    // MONO.
    const ULONGLONG before = Get(kId_dmColor);
    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(ChangeControlValue(ctx_, page_, &colour, Option("MONO")), 0);
    EXPECT_NE(Get(kId_dmColor), before);
    EXPECT_EQ(Get(kId_dmCopies), 4u);
    EXPECT_EQ(gProbe.Count(kEventControlChangedSetting), 0);
}

// Without a definition there is nothing to show, so no box opens in either case. The orientation
// question then counts as refused and portrait returns, while the colour notice lets MONO stand.
TEST_F(ChangePath, AMessageWithoutDefinitionRefusesUnlessANotice) {
    // The context's message table without the two messages the rules name.
    MessageDefRow defs[8];
    for (int i = 0; i < 8; ++i) defs[i] = *GetMessageDef(nullptr, i);
    // Giving the two rows another key makes a lookup of 877 or 874 find nothing, while the table
    // keeps its length.
    for (MessageDefRow& d : defs)
        if (d.symbolKey == 877 || d.symbolKey == 874) d.symbolKey = 1;
    ctx_->messageDefs = defs;
    Set(kId_dmOrientation, 1);
    EXPECT_EQ(ChangeControlValue(ctx_, page_, &orientation_, Option("LANDSCAPE")), 1);
    EXPECT_EQ(Get(kId_dmOrientation), 1u);
    DialogControlRow colour = Row(kId_dmColor, 43);
    EXPECT_EQ(ChangeControlValue(ctx_, page_, &colour, Option("MONO")), 0);
    EXPECT_EQ(Get(kId_dmColor), GetFieldValue(ctx_, kId_dmColor));
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_dmColor), Option("MONO"));
    EXPECT_EQ(Questions(), 0u);
    // The table is a local array, so the context must let go of it before the test returns.
    ctx_->messageDefs = nullptr;
}

// For print method 56 with text 10011 or 10012 the new value stays even though the user cancels.
// Both parts must match: text 12061 with method 56 is refused, and so is text 10011 with method 9.
TEST_F(ChangePath, PrintMethodQuestionsOnlyInform) {
    MessageDefRow defs[8];
    for (int i = 0; i < 8; ++i) defs[i] = *GetMessageDef(nullptr, i);
    struct {
        ULONGLONG method;
        DWORD textId;
        int refused;
    } cases[] = {{56, 10011, 0}, {56, 10012, 0}, {56, 12061, 1}, {9, 10011, 1}};
    for (const auto& c : cases) {
        // Only the text id changes between cases. The row keeps its key, so the landscape rule
        // still finds its message.
        for (MessageDefRow& d : defs)
            if (d.symbolKey == 877) d.textStringId = c.textId;
        ctx_->messageDefs = defs;
        Set(kId_qdmPrnMethod, c.method);
        // Makes sure the method was really taken; if it were not, the case would test a different
        // pairing from the one it names.
        ASSERT_EQ(Get(kId_qdmPrnMethod), c.method);
        Set(kId_dmOrientation, 1);
        gProbe = EngineProbe{};
        // Cancel is the answer in every case, so a kept landscape can only come from the exemption
        // and not from the user's consent.
        QvexAnswerMessageBox(IDCANCEL);
        EXPECT_EQ(ChangeControlValue(ctx_, page_, &orientation_, Option("LANDSCAPE")), c.refused) << c.method;
        EXPECT_EQ(Get(kId_dmOrientation), c.refused ? 1u : 2u) << c.method;
        EXPECT_EQ(gProbe.Count(kEventControlChangedSetting), c.refused) << c.method;
    }
    ctx_->messageDefs = nullptr;
}

// For a control of kind 63 the change does not wait for the user. The call returns 0 with
// landscape set and the OK action already run (3 copies), and the box opens only when messages are
// pumped. Cancelling it then no longer puts the value back.
TEST_F(ChangePath, ANumberEditKeepsItsValueAndAsksLater) {
    HWND window = OpenPage(4013);
    ASSERT_NE(window, nullptr);
    DialogControlRow* row = FindControlById(ctx_, page_, kIdc_ORIENTATION_CHOICE_ORIENTATION);
    ASSERT_NE(row, nullptr);
    // Here the page's own row is rebound and given another kind, not the copy the fixture keeps in
    // orientation_.
    SetControlWord(row, kControlKindOffset, 63);
    SetControlBoundField(row, FindFieldDescriptor(ctx_, kId_dmOrientation));
    SetControlItemNode(row, FindItemNodeById(kId_dmOrientation, ctx_));
    Set(kId_dmOrientation, 1);
    EXPECT_EQ(ChangeControlValue(ctx_, page_, row, Option("LANDSCAPE")), 0);
    EXPECT_EQ(Get(kId_dmOrientation), 2u);
    EXPECT_EQ(Get(kId_dmCopies), 3u);  // taken as OK
    EXPECT_EQ(Questions(), 0u);
    // The answer can be set this late because the box has not opened yet; it appears during the
    // pump on the next line.
    QvexAnswerMessageBox(IDCANCEL);
    QvexPumpMessages();
    EXPECT_EQ(Questions(), 1u);
    EXPECT_EQ(Get(kId_dmOrientation), 2u);
}

// An accepted portrait runs SaveCommand, whose action names a pseudo setting. The value 2 is not
// stored there: the setting reads as before, and the request shows up as kUpdateNewEntry in the
// update flags. The copies are 1, so the second entry of the transact, the dialog, does not run.
TEST_F(ChangePath, ChangeActionOfThePseudoSettingSetsTheUpdateBit) {
    Set(kId_dmOrientation, 2);
    AddUpdateFlags(ctx_, 0);
    const ULONGLONG builtIn = Get(kChangeActionSetting);
    EXPECT_EQ(ChangeControlValue(ctx_, page_, &orientation_, Option("PORTRAIT")), 0);
    EXPECT_EQ(Get(kId_dmOrientation), 1u);
    EXPECT_NE(GetUpdateFlags(ctx_) & kUpdateNewEntry, 0u);
    EXPECT_EQ(Get(kChangeActionSetting), builtIn);
    EXPECT_EQ(gProbe.Count(kEventSettingFollowUp), 1);
}

// Nine copies make NineCopies hold, so an accepted portrait opens the orientation dialog. The same
// condition locks the item, and ChangeControlValue takes the new value all the same.
TEST_F(ChangePath, AFollowUpDialogOpensOnceWhilePending) {
    Set(kId_dmCopies, 9);
    // Starts at -1, a value the test does not expect from the call, so the check for 0 below also
    // proves that the dialog's callback ran.
    int nested = -1;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        // A change of the same item while its follow-up dialog is open opens nothing.
        Set(kId_dmOrientation, 2);
        nested = ApplyNodeFollowUps(ctx_, page_, static_cast<ModelOffset>(GetControlItemNode(&orientation_)), 0);
        // The dialog is modal, so ChangeControlValue returns only after this press has closed it.
        QvexPressControl(dialog, IDCANCEL);
    });
    Set(kId_dmOrientation, 2);
    EXPECT_EQ(ChangeControlValue(ctx_, page_, &orientation_, Option("PORTRAIT")), 0);
    EXPECT_EQ(nested, 0);
    const auto runs = QvexModalRunsOf(QvexModalKind::Dialog);
    // A second run here would mean that the nested call had opened the dialog again.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].templateId, 4013u);
    // The follow-up dialog's own closing command ended the pending state.
    EXPECT_EQ(GetDialogAidState(ctx_)->followUpPending, 0u);
}

// Apply, reset and the closing buttons end the pending state, whereas activating a page or
// pressing control 2000 leaves it alone. A nonzero force clears it whatever the message is, as the
// WM_PAINT case shows.
TEST_F(ChangePath, ApplyResetAndClosingCommandsClearThePendingFollowUp) {
    NMHDR apply{nullptr, 0, PSN_APPLY}, reset{nullptr, 0, PSN_RESET}, other{nullptr, 0, PSN_SETACTIVE};
    struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int force;
        DWORD pendingAfter;
    } cases[] = {
        {WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), 0, 0},
        {WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset), 0, 0},
        {WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), 0, 1},
        {WM_COMMAND, IDOK, 0, 0, 0},
        {WM_COMMAND, IDCANCEL, 0, 0, 0},
        {WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0, 0, 0},
        {WM_COMMAND, IDNO, 0, 0, 0},
        {WM_COMMAND, IDCLOSE, 0, 0, 0},
        {WM_COMMAND, 2000, 0, 0, 1},
        {WM_PAINT, 0, 0, 1, 0},
    };
    DialogAidState* aids = GetDialogAidState(ctx_);
    for (const auto& c : cases) {
        // The state lives in the context and a clearing case empties it, so flag and node are set
        // again for each case.
        aids->followUpPending = 1;
        aids->followUpNode = 48;
        ClearPendingFollowUp(ctx_, c.message, c.wParam, c.lParam, c.force);
        EXPECT_EQ(aids->followUpPending, c.pendingAfter) << c.message << " " << c.wParam;
        // The flag and the node change together: either both are cleared or both keep their
        // values.
        EXPECT_EQ(aids->followUpNode, c.pendingAfter != 0 ? 48u : 0u) << c.message << " " << c.wParam;
    }
}

// The accepted colour runs ToPreset, which moves the preset number from 119 to 120. The change
// path then also selects the matching list entry: 119 belongs to index 0, so 120 selects index 1.
TEST_F(ChangePath, AMovedPresetNumberAppliesAndSelectsThePreset) {
    HWND window = OpenPage(1001);
    ASSERT_NE(window, nullptr);
    DialogPage* presets = FindDialogPage(ctx_, kIdd_PRESET);
    // The loop below fills the list up to three entries, since a list box cannot select index 1
    // with fewer than two.
    HWND list = GetDlgItem(window, kIdc_PRESET_ICONLIST);
    ASSERT_NE(list, nullptr);
    while (SendMessageW(list, LB_GETCOUNT, 0, 0) < 3) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
    SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 119);
    DialogControlRow colour = Row(kId_dmColor, 43);
    // Starting from MONO makes COLOR a real change, and COLOR fulfils no alert rule, so no answer
    // has to be prepared.
    SetFieldOptionValueById(ctx_, kId_dmColor, Option("MONO"));
    EXPECT_EQ(ChangeControlValue(ctx_, presets, &colour, Option("COLOR")), 0);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), 120u);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
}

// Checks the value the setting already has. In portrait no rule holds, so the result is 0 and
// nothing is asked. In landscape the question appears, its action runs and the user's answer is
// returned, but unlike ChangeControlValue the call does not restore a former value.
TEST_F(ChangePath, ResolvingANodeAsksOnlyWhileARuleHolds) {
    const auto node = static_cast<ModelOffset>(GetControlItemNode(&orientation_));
    Set(kId_dmOrientation, 1);
    EXPECT_EQ(ResolveNodeConflict(ctx_, page_, node), 0);
    EXPECT_EQ(Questions(), 0u);
    Set(kId_dmOrientation, 2);
    QvexAnswerMessageBox(IDCANCEL);
    EXPECT_EQ(ResolveNodeConflict(ctx_, page_, node), IDCANCEL);
    EXPECT_EQ(Questions(), 1u);
    EXPECT_EQ(Get(kId_dmCopies), 7u);         // the Cancel answer's action
    EXPECT_EQ(Get(kId_dmOrientation), 2u);    // the node's value is the caller's to keep
}

// Option id 0 asks about the item itself, other ids about one option. The answers are separate:
// with 9 copies the item is locked while both options report 0, and in mono only landscape reports
// 1. Node 0 counts as not locked.
TEST_F(ChangePath, LocksFollowTheItemsAndTheOptionsLockPrograms) {
    const auto node = static_cast<ModelOffset>(GetControlItemNode(&orientation_));
    struct {
        ULONGLONG copies;
        const char* colour;
        DWORD item, landscape, portrait;
    } cases[] = {{9, "COLOR", 1, 0, 0}, {1, "MONO", 0, 1, 0}, {1, "COLOR", 0, 0, 0}};
    for (const auto& c : cases) {
        Set(kId_dmCopies, c.copies);
        SetFieldOptionValueById(ctx_, kId_dmColor, Option(c.colour));
        EXPECT_EQ(IsOptionLocked(node, 0, ctx_), c.item) << c.copies << c.colour;
        EXPECT_EQ(IsOptionLocked(node, Option("LANDSCAPE"), ctx_), c.landscape) << c.copies << c.colour;
        EXPECT_EQ(IsOptionLocked(node, Option("PORTRAIT"), ctx_), c.portrait) << c.copies << c.colour;
    }
    EXPECT_EQ(IsOptionLocked(0, 0, ctx_), 0u);
}

// The shipped description's job types that keep a job at the printer need a user ID:
// without one the question is asked and the job type goes back.
using ShippedJobTypes = DialogEngineTest;

// Uses the shipped rules without the additions above. The box has just an OK button, so IDOK is
// the answer, and the job type is refused nevertheless.
TEST_F(ShippedJobTypes, KeepingAJobWithoutUserIdIsRefused) {
    DialogControlRow row = MakeControlRow({0, 2041, 43, 0, 0, 0, 0, 0, nullptr, 0, 0, 0});
    SetControlBoundField(&row, FindFieldDescriptor(ctx_, kId_qdmPrnMethod));
    SetControlItemNode(&row, FindItemNodeById(kId_qdmPrnMethod, ctx_));
    DialogPage* basic = Page(1002);
    const DWORD normal = FindValueSymbolByName("PrnMethod_0")->optionId;
    const DWORD hold = FindValueSymbolByName("PrnMethod_8")->optionId;
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, normal);
    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(ChangeControlValue(ctx_, basic, &row, hold), 1);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPrnMethod), normal);
    const auto runs = QvexModalRunsOf(QvexModalKind::MessageBox);
    ASSERT_EQ(runs.size(), 1u);
    WCHAR text[1025] = {};
    LoadMessageText(ctx_, 12025, text, 1025, TRUE);
    EXPECT_EQ(runs[0].text, std::u16string(text));
    // Compare the colour notice above, which also has a lone OK button but an information icon,
    // and whose value stays.
    EXPECT_EQ(runs[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(gProbe.Count(kEventControlChangedSetting), 1);
    EXPECT_EQ(gProbe.Offers(kMsgRuleAnswered, 0), 1);
}

}  // namespace
