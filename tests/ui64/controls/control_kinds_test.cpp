// The control kinds at work on a Lineo 520: controls made in a dialog of the
// resource library and bound to settings of the shipped model description, driven
// through their handlers as the dialog engine drives them, with one feature module
// of the test's own that notes the events and answers the range and reversal
// questions when a test asks it to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/store/message_texts.h"
#include "platform/codepage.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/help_shell.h"
#include "platform/machine.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "tests/support/bidi_library_standin.h"
#include "tests/support/context_fixture.h"
#include "tests/support/tree_items.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/labels_pictures.h"
#include "ui64/dialog/control_values.h"
#include "ui64/intake/interface_variants.h"

namespace {

// Option codes of the job type. Without a user id only normal and proof are
// offered, proof restricted; hold and store are not offered.
constexpr DWORD kNormal = 20610, kProof = 20611, kHold = 20618, kStore = 20619;
// Given as the extra record of a marking list in the refusal test. The same list without it lets
// the restricted choice pass to the model's own rule, so this record decides which of the two
// answers the user gets.
constexpr WORD kMarkExtra[] = {4, 0, 1, 0, 7005, 0};
// A message text id. It serves as the note of a marking list, whose message box must show this
// text, and as the first field of the rows describing tab pages.
constexpr WORD kNote = 2004;

// What the test's module has seen and what it is to answer. It is a global because the module
// callback and the sheet's window procedure have no pointer to the fixture; SetUp assigns a fresh
// one, so nothing carries over from one test to the next.
struct KindProbe {
    std::vector<DWORD> events;
    // Any value but 0 is handed out as the answer to control queries. With 0 the query is noted
    // and left unanswered.
    ULONGLONG reversed = 0;
    bool answerRange = false;
    LONG rangeMaximum = 0, rangeMinimum = 0;
    // Counted by the sheet's window procedure, not by the module callback, so clearing the events
    // leaves this count as it is.
    int sheetChanges = 0;
    int Count(DWORD event) const {
        int n = 0;
        for (DWORD e : events) n += e == event;
        return n;
    }
};
KindProbe gKind;

// Notes every event before looking at it, so a query it answers is counted as well. It returns 1
// when it has filled in the record and 0 when it leaves the event unanswered. The record's type
// depends on the event, so each cast must stay behind the check of its event code.
int KindEvent(SettingsContext*, DWORD event, void* record, void*) {
    gKind.events.push_back(event);
    if (event == kEventControlQuery && gKind.reversed != 0 && record != nullptr) {
        static_cast<ControlQueryEvent*>(record)->answer = gKind.reversed;
        return 1;
    }
    if (event == kEventSizeRangeQuery && gKind.answerRange && record != nullptr) {
        auto* query = static_cast<SizeRangeQueryEvent*>(record);
        query->maximum = static_cast<ULONGLONG>(gKind.rangeMaximum);
        query->minimum = static_cast<ULONGLONG>(gKind.rangeMinimum);
        query->found = 1;
        return 1;
    }
    return 0;
}

// The property sheet around the test's dialog: it counts PSM_CHANGED.
LRESULT SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message still goes on to the default procedure after it is counted.
    if (message == PSM_CHANGED) ++gKind.sheetChanges;
    return DefWindowProcW(window, message, wParam, lParam);
}

class ControlKinds : public ContextTest {
protected:
    // The order matters: the module table and any addition to the model are put in place before
    // the context is created, and the dialog needs the context because its template comes from the
    // context's resource library.
    void SetUp() override {
        ContextTest::SetUp();
        // A failed ASSERT in the base SetUp ends that function alone, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        gKind = KindProbe{};
        LONG count = 0;
        const FeatureModule* own = GetInterfaceModuleTable(&count);
        // The test's module takes the first row and the interface's own modules follow from row 1.
        // The array therefore has one row more than kFeatureModuleCount, and the loop stops at
        // that count even if the table reports more.
        rows_[0] = {0, nullptr, nullptr, nullptr, KindEvent};
        for (LONG i = 0; i < count && i < kFeatureModuleCount; ++i) rows_[i + 1] = own[i];
        QvexUseFeatureModuleTable(rows_, kFeatureModuleCount + 1);
        // The cached model image is dropped before the file is rewritten, since a model read
        // earlier would lack the added statements. Tests that add nothing leave the cache and the
        // file alone.
        if (const std::string extra = ExtraModelText(); !extra.empty()) {
            FreeModelImageCache();
            ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD",
                                         ReadSourceFile("models/QVL520.QPD") + extra));
        }
        ctx_ = Create(0, kModeInterfaceLibrary);
        ASSERT_NE(ctx_, nullptr);
        // A hidden popup plays the property sheet. It is the parent given to the dialog, so a
        // change notice sent to the dialog's parent arrives at SheetProc, which replaces the
        // STATIC class's procedure altogether.
        sheet_ = CreateWindowExW(0, u"STATIC", u"sheet", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(sheet_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetProc));
        host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), sheet_, nullptr, 0);
        ASSERT_NE(host_, nullptr);
        // The page record is built by hand around the dialog. Its id and the context's current
        // dialog id must agree, because a combo takes no command while another dialog is current.
        page_.dialogId = 1002;
        page_.window = host_;
        page_.controls = controls_;
        ctx_->currentDialogId = 1002;
    }
    // Undoes SetUp in reverse: the dialog before its parent, then the context, and the module
    // table after the context. The checks let it run after a SetUp that stopped early, when the
    // windows or the context may not exist.
    void TearDown() override {
        if (IsWindow(host_)) DestroyWindow(host_);
        if (IsWindow(sheet_)) DestroyWindow(sheet_);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        QvexUseFeatureModuleTable(nullptr, 0);
        ContextTest::TearDown();
    }

    // Statements added to the shipped model description, for the tests that need items
    // it does not have.
    virtual std::string ExtraModelText() { return {}; }

    // A control row of `kind` for a new window of `cls` with id `id`, bound to setting
    // `setting` (0 none) and its item.
    DialogControlRow* Add(WORD id, WORD kind, const char16_t* cls, DWORD style, WORD setting, DWORD flags = 0,
                          const void* extra = nullptr, WORD note = 0) {
        // Takes the next free row of controls_, which holds 16, with no check of that limit. The
        // array never moves, so rows returned earlier stay valid until a test sets controlCount
        // back to 0 and reuses them.
        DialogControlRow* row = &controls_[page_.controlCount++];
        *row = MakeControlRow({0, id, kind, 0, 0, note, 0, 0, extra, flags, 0, 0});
        // With setting 0 the row gets neither a field nor an item, which is how the tests make
        // captions, tabs and trees that stand for no setting.
        if (setting != 0) {
            SetControlBoundField(row, FindFieldDescriptor(ctx_, setting));
            SetControlItemNode(row, FindItemNodeById(setting, ctx_));
        }
        // The count has already gone up, so the first window starts at x = 10 and the second at
        // 20. At 200 wide they span 10 to 210 and 20 to 220 and overlap, which the test of the
        // control under a point relies on.
        HWND window = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10 * page_.controlCount, 10, 200, 20,
                                      host_, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        SetControlWindow(row, window);
        return row;
    }
    static HWND Window(const DialogControlRow* row) { return GetControlWindow(row); }
    // Reads the item data of the entries, where the option lists keep their option codes. The two
    // message parameters allow the same loop for a list box. A failed count is -1, so the loop
    // does not run and the result is empty.
    static std::vector<DWORD> Entries(HWND combo, UINT countMessage = CB_GETCOUNT, UINT dataMessage = CB_GETITEMDATA) {
        std::vector<DWORD> codes;
        const LRESULT count = SendMessageW(combo, countMessage, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            codes.push_back(static_cast<DWORD>(SendMessageW(combo, dataMessage, static_cast<WPARAM>(i), 0)));
        return codes;
    }
    // Builds the WM_COMMAND a control sends its parent: the control id in the low word, the
    // notification code in the high word and the window in lParam. The handler is called directly,
    // so its return value can be checked.
    LRESULT Command(ControlHandler handler, DialogControlRow* row, WORD code) {
        return handler(ctx_, &page_, row, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(row->controlId), code),
                       reinterpret_cast<LPARAM>(Window(row)));
    }
    DWORD Value(WORD id) { return GetFieldOptionValueById(ctx_, id); }
    std::u16string Text(HWND window) {
        WCHAR text[1025] = {};
        GetWindowTextW(window, text, 1025);
        return text;
    }
    // Expected texts are loaded through the context instead of being spelled out, so a test does
    // not depend on the wording in the resource library.
    std::u16string Resource(UINT id) {
        WCHAR text[1025] = {};
        LoadMessageText(ctx_, id, text, 1025, TRUE);
        return text;
    }

    SettingsContext* ctx_ = nullptr;
    FeatureModule rows_[kFeatureModuleCount + 1] = {};
    HWND sheet_ = nullptr;
    HWND host_ = nullptr;
    // Room for 16 controls in one test; Add does not check for more.
    DialogControlRow controls_[16] = {};
    DialogPage page_{};
};

// --- Option lists ---

TEST_F(ControlKinds, ComboOffersTheAllowedOptionsAndShowsNoSelectionForAnotherValue) {
    DialogControlRow* combo = Add(600, 43, u"COMBOBOX", CBS_DROPDOWNLIST, kId_qdmPrnMethod);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kProof);
    FillOptionCombo(ctx_, &page_, combo, 0, 0, 0);
    // The job types kept at the printer need a user id: their disabling rules hold.
    EXPECT_EQ(Entries(Window(combo)), (std::vector<DWORD>{kNormal, kProof}));
    EXPECT_EQ(SendMessageW(Window(combo), CB_GETCURSEL, 0, 0), 1);
    WCHAR entry[256] = {};
    SendMessageW(Window(combo), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::u16string(entry), Resource(kProof));

    // Hold has no entry in the list, so showing it must clear the selection that proof left at
    // index 1. CB_GETCURSEL answers -1 when nothing is selected.
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kHold);
    ShowComboOption(ctx_, &page_, combo, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(combo), CB_GETCURSEL, 0, 0), -1);
    // A second fill leaves the list as the first did.
    FillOptionCombo(ctx_, &page_, combo, 0, 0, 0);
    EXPECT_EQ(Entries(Window(combo)).size(), 2u);
}

// The counterpart of the plain combo above: showing a value without an entry leaves the old
// selection. Proof selects entry 1, hold leaves it at 1 and normal moves it to 0. Only the later
// fill, which builds the list anew, ends with -1 for hold.
TEST_F(ControlKinds, DrawnListKeepsItsSelectionForAValueWithoutEntryUntilFilledAgain) {
    DialogControlRow* list = Add(600, 48, u"COMBOBOX", CBS_DROPDOWNLIST, kId_qdmPrnMethod);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kProof);
    FillOptionCombo(ctx_, &page_, list, 0, 0, 0);
    ASSERT_EQ(SendMessageW(Window(list), CB_GETCURSEL, 0, 0), 1);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kHold);
    ShowDrawnComboOption(ctx_, &page_, list, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(list), CB_GETCURSEL, 0, 0), 1);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kNormal);
    ShowDrawnComboOption(ctx_, &page_, list, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(list), CB_GETCURSEL, 0, 0), 0);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kHold);
    FillOptionCombo(ctx_, &page_, list, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(list), CB_GETCURSEL, 0, 0), -1);
}

TEST_F(ControlKinds, RestrictedOptionOfAMarkingListIsRefusedWithItsNote) {
    struct {
        const void* extra;
        bool refused;
    } cases[] = {{kMarkExtra, true}, {nullptr, false}};
    for (const auto& c : cases) {
        // Starts the page over, so both cases use row 0. The windows of the first case still exist
        // in the dialog, which is why the second takes id 601 instead of 600.
        page_.controlCount = 0;
        // The record of message boxes grows through the whole loop. The number so far is
        // remembered and that many are cut from the front below, leaving the boxes of this case.
        const size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
        gKind.events.clear();
        DialogControlRow* list = Add(600 + (c.refused ? 0 : 1), 48, u"COMBOBOX", CBS_DROPDOWNLIST, kId_qdmPrnMethod,
                                     0, c.extra, kNote);
        SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kNormal);
        FillOptionCombo(ctx_, &page_, list, 0, 0, 0);
        SendMessageW(Window(list), CB_SETCURSEL, 1, 0);  // proof, restricted without a user id
        // CB_SETCURSEL sends no notification to the parent, so the test delivers CBN_SELCHANGE
        // itself. The handler answers 1 in both cases, so the box, the value and the selection
        // have to tell them apart.
        EXPECT_EQ(Command(OnOptionComboCommand, list, CBN_SELCHANGE), 1);
        auto boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(before));
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, u"Information");
            EXPECT_EQ(boxes[0].text, Resource(kNote));
            EXPECT_EQ(boxes[0].style & MB_ICONINFORMATION, MB_ICONINFORMATION);
            EXPECT_EQ(Value(kId_qdmPrnMethod), kNormal);
            EXPECT_EQ(SendMessageW(Window(list), CB_GETCURSEL, 0, 0), 0);
            // The refusal comes before the change is announced: the modules hear of no choice, and
            // both the setting and the selection are back at normal, entry 0.
            EXPECT_EQ(gKind.Count(kEventChoiceChanged), 0);
        } else {
            // The list itself lets the choice through; the model's own rule then says
            // why a proof needs a user id and puts the job type back.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].caption, u"Information");
            EXPECT_EQ(Value(kId_qdmPrnMethod), kNormal);
        }
    }
}

// Choosing the entry that is already stored gives 1 from the combo handler and 0 from the list box
// handler. Neither raises a choice event, and the setting stays as it was.
TEST_F(ControlKinds, ReChoosingAnEntryChecksTheComboAgainAndLeavesAListBoxAlone) {
    DialogControlRow* combo = Add(600, 43, u"COMBOBOX", CBS_DROPDOWNLIST, kId_qdmPrnMethod);
    DialogControlRow* list = Add(601, 42, u"LISTBOX", LBS_NOTIFY, kId_qdmPrnMethod);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kNormal);
    FillOptionCombo(ctx_, &page_, combo, 0, 0, 0);
    FillOptionListBox(ctx_, &page_, list, 0, 0, 0);
    ShowListBoxOption(ctx_, &page_, list, 0, 0, 0);
    EXPECT_EQ(Command(OnOptionComboCommand, combo, CBN_SELCHANGE), 1);
    EXPECT_EQ(Command(OnOptionListCommand, list, LBN_SELCHANGE), 0);
    EXPECT_EQ(gKind.Count(kEventChoiceChanged), 0);
    EXPECT_EQ(Value(kId_qdmPrnMethod), kNormal);

    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_qdmUserID), u"u1");  // the model's rules accept a proof
    // The list has not been filled again since the user id was set, so index 1 is still proof, the
    // second of the two entries.
    SendMessageW(Window(list), LB_SETCURSEL, 1, 0);
    EXPECT_EQ(Command(OnOptionListCommand, list, LBN_SELCHANGE), 1);
    EXPECT_EQ(Value(kId_qdmPrnMethod), kProof);
    EXPECT_EQ(gKind.Count(kEventChoiceChanged), 0);  // list boxes raise none
    // A combo of another dialog than the current one takes no command.
    ctx_->currentDialogId = 1003;
    SendMessageW(Window(combo), CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Command(OnOptionComboCommand, combo, CBN_SELCHANGE), 0);
    EXPECT_EQ(Value(kId_qdmPrnMethod), kProof);
}

TEST_F(ControlKinds, CheckListTogglesTheSelectedRowsSetting) {
    static WORD ids[kCheckListIdCount];
    // Gives each row its setting id in three runs: rows 0 to 31 take 351 to 382, rows 32 to 63
    // take 449 to 480, and the rest count up from 617. Row 40, for example, gets 449 + 40 - 32 =
    // 457.
    for (int i = 0; i < kCheckListIdCount; ++i) ids[i] = static_cast<WORD>(i < 32 ? 351 + i : i < 64 ? 449 + i - 32 : 617 + i - 64);
    ids[1] = 355;  // a function the driver reads; row 0's 351 is reserved
    DialogControlRow* list = Add(600, 49, u"LISTBOX", LBS_NOTIFY | LBS_OWNERDRAWFIXED, kId_qdmPrnMethod, 0, ids);
    FillOwnerListBox(ctx_, &page_, list, 0, 0, 0);
    // The two rows come from the options offered by the bound job type, normal and proof. The
    // setting a row toggles comes from ids at the row's index, so row 1 switches 355 and not the
    // job type.
    ASSERT_EQ(SendMessageW(Window(list), LB_GETCOUNT, 0, 0), 2);
    // No row selected: nothing toggles, the sheet still hears of it.
    SendMessageW(Window(list), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(OnCheckListMessage(ctx_, &page_, list, WM_CHAR, u' ', 0), 1);
    EXPECT_EQ(gKind.sheetChanges, 1);
    SendMessageW(Window(list), LB_SETCURSEL, 1, 0);
    // The space key and a mouse release toggle alike. Any value other than 0 goes to 0, which the
    // start value 2 shows, and 0 goes to 1.
    struct {
        UINT message;
        DWORD before, after;
    } cases[] = {{WM_CHAR, 0, 1}, {WM_CHAR, 1, 0}, {WM_LBUTTONUP, 2, 0}, {WM_LBUTTONUP, 0, 1}};
    for (const auto& c : cases) {
        SetFieldOptionValueById(ctx_, 355, c.before);
        EXPECT_EQ(OnCheckListMessage(ctx_, &page_, list, c.message, u' ', 0), 1);
        EXPECT_EQ(Value(355), c.after) << c.message << " from " << c.before;
    }
    // One notice from the key press without a selection plus one from each of the four cases.
    EXPECT_EQ(gKind.sheetChanges, 5);
    // A reserved row toggles nothing and leaves the sheet unchanged.
    SendMessageW(Window(list), LB_SETCURSEL, 0, 0);
    EXPECT_EQ(OnCheckListMessage(ctx_, &page_, list, WM_LBUTTONUP, 0, 0), 1);
    EXPECT_EQ(OnCheckListMessage(ctx_, &page_, list, WM_CHAR, u' ', 0), 1);
    EXPECT_EQ(Value(351), 0u);
    EXPECT_EQ(gKind.sheetChanges, 5);
    SendMessageW(Window(list), LB_SETCURSEL, 1, 0);
    // A greyed list toggles nothing.
    SetControlState(list, 4);
    OnCheckListMessage(ctx_, &page_, list, WM_CHAR, u' ', 0);
    // The last case above left the setting at 1, so a toggle from the greyed list would show here
    // as 0.
    EXPECT_EQ(Value(355), 1u);
    // Another character is not a toggle.
    SetControlState(list, 0);
    EXPECT_EQ(OnCheckListMessage(ctx_, &page_, list, WM_CHAR, u'x', 0), 0);
}

// --- Choice buttons ---

TEST_F(ControlKinds, CheckBoxAndRadioButtonFollowTheSetting) {
    DialogControlRow* box = Add(600, 22, u"BUTTON", BS_AUTO3STATE, kId_qdmMarginOdd);
    // The radio button's control id is the option code it stands for. Clicking it stores that id
    // in the bound setting, so a button for another option needs that option's code as its id.
    DialogControlRow* radio = Add(static_cast<WORD>(kStore), 41, u"BUTTON", BS_AUTORADIOBUTTON, kId_qdmPrnMethod);
    SetFieldOptionValueById(ctx_, kId_qdmMarginOdd, 2);
    ShowCheckBox(ctx_, &page_, box, 0, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(host_, 600), BST_INDETERMINATE);
    SetFieldOptionValueById(ctx_, kId_qdmMarginOdd, 0);
    ShowCheckBox(ctx_, &page_, box, 0, 0, 0);
    EXPECT_EQ(Command(OnCheckBoxCommand, box, BN_CLICKED), 0);  // state and value agree
    // Changes the button without a notification, as an automatic button has already changed when
    // its click arrives. The handler then finds the button at 1 and the setting at 0, and stores
    // 1.
    CheckDlgButton(host_, 600, BST_CHECKED);
    EXPECT_EQ(Command(OnCheckBoxCommand, box, BN_CLICKED), 1);
    EXPECT_EQ(Value(kId_qdmMarginOdd), 1u);
    // Works from the setting, not from the button: the stored 1 becomes 0, and the button's state
    // is not set beforehand.
    EXPECT_EQ(ToggleCheckBox(ctx_, &page_, box, 0, 0, 0), 1);
    EXPECT_EQ(Value(kId_qdmMarginOdd), 0u);

    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kNormal);
    ShowRadioButton(ctx_, &page_, radio, 0, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(host_, static_cast<INT>(kStore)), BST_UNCHECKED);
    CheckDlgButton(host_, static_cast<INT>(kStore), BST_CHECKED);
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_qdmUserID), u"u1");  // the model's rules accept a stored job
    EXPECT_EQ(Command(OnRadioButtonCommand, radio, BN_CLICKED), 1);
    EXPECT_EQ(Value(kId_qdmPrnMethod), kStore);
    // The option is already stored, so a second click has nothing to do and answers 0.
    EXPECT_EQ(Command(OnRadioButtonCommand, radio, BN_CLICKED), 0);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, kNormal);
    EXPECT_EQ(SelectRadioButton(ctx_, &page_, radio, 0, 0, 0), 1);
    EXPECT_EQ(Value(kId_qdmPrnMethod), kStore);
}

// --- Text edits ---

TEST_F(ControlKinds, TextEditTrimsOnLeavingAndKeepsLineBreaksAsBackslashN) {
    DialogControlRow* edit = Add(600, 61, u"EDIT", ES_MULTILINE, kId_qdmDocumentName);
    // The same kind of edit on the same setting, but with a flag that keeps the blanks at both
    // ends when the focus leaves.
    DialogControlRow* kept = Add(601, 61, u"EDIT", 0, kId_qdmDocumentName, 0x800000);
    SetWindowTextW(Window(edit), u"  a\r\nb  ");
    // While typing, the text is stored with its outer blanks, so a blank typed between two words
    // is not lost. The line break is stored as a backslash and an n.
    EXPECT_EQ(Command(OnTextEditCommand, edit, EN_CHANGE), 1);
    WCHAR text[64] = {};
    GetFieldText(ctx_, GetControlBoundField(edit), text);
    EXPECT_EQ(std::u16string(text), u"  a\\nb  ");
    // Leaving the edit trims both the setting and the window, yet the handler answers 0, so the
    // return value does not tell whether the text changed.
    EXPECT_EQ(Command(OnTextEditCommand, edit, EN_KILLFOCUS), 0);
    GetFieldText(ctx_, GetControlBoundField(edit), text);
    EXPECT_EQ(std::u16string(text), u"a\\nb");
    EXPECT_EQ(Text(Window(edit)), u"a\r\nb");
    SetWindowTextW(Window(edit), u"");
    ShowTextEditValue(ctx_, &page_, edit, 0, 0, 0);
    EXPECT_EQ(Text(Window(edit)), u"a\r\nb");

    SetWindowTextW(Window(kept), u" x ");
    Command(OnTextEditCommand, kept, EN_CHANGE);
    Command(OnTextEditCommand, kept, EN_KILLFOCUS);
    GetFieldText(ctx_, GetControlBoundField(kept), text);
    EXPECT_EQ(std::u16string(text), u" x ");
}

TEST_F(ControlKinds, TextEditCutsToTheSettingsBytesOnTheDoubleByteCodePage) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    DialogControlRow* edit = Add(600, 61, u"EDIT", 0, kId_qdmDocumentName);
    const UINT bytes = static_cast<UINT>(GetPackedSize(GetControlBoundField(edit)->packed));
    SetWindowTextW(Window(edit), std::u16string(40, u'\u3042').c_str());
    Command(OnTextEditCommand, edit, EN_UPDATE);
    WCHAR text[64] = {};
    GetFieldText(ctx_, GetControlBoundField(edit), text);
    // One byte is kept for the terminator and each of these characters takes two on code page 932.
    // A setting of 32 bytes would hold (32 - 1) / 2 = 15 of them; the odd byte left over must not
    // take half a character.
    EXPECT_EQ(std::u16string(text), std::u16string((bytes - 1) / 2, u'\u3042'));
    EXPECT_EQ(Text(Window(edit)), std::u16string(40, u'\u3042'));  // the window keeps what was typed
    // The code page is not part of the fixture and must be set back for later tests. The checks
    // above do not end the test when they fail, so this line is still reached.
    QvexSetAnsiCodePage(1252);
}

TEST_F(ControlKinds, OnlyAPasswordItemGetsThePasswordCharacter) {
    DialogControlRow* password = Add(600, 61, u"EDIT", 0, kId_qdmStoredPassword);
    DialogControlRow* name = Add(601, 61, u"EDIT", 0, kId_qdmDocumentName);
    // Both windows are created without a password style, so the star can only come from the fill,
    // which decides by the bound item.
    FillTextEdit(ctx_, &page_, password, 0, 0, 0);
    FillTextEdit(ctx_, &page_, name, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(password), EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(SendMessageW(Window(name), EM_GETPASSWORDCHAR, 0, 0), 0);
}

// --- Number edit ---

class NumberEdit : public ControlKinds {
protected:
    void SetUp() override {
        ControlKinds::SetUp();
        if (HasFatalFailure()) return;
        SetFieldValue(ctx_, kId_qdmDspUnit, 0);  // millimetres
        edit_ = Add(600, 63, u"EDIT", 0, kId_qdmMarginOdd, kControlFlagDisplayLength);
    }
    // Types `text` and answers whether the keystroke was taken back.
    bool TypeRefused(DialogControlRow* edit, const char16_t* text) {
        // The handler takes a keystroke back by posting a backspace, character 8, to the edit. Old
        // characters are removed from the queue first, as a leftover backspace would count as a
        // refusal of this text. The answer is then read from the queue, and taking the message out
        // keeps it from reaching the edit.
        MSG pending;
        while (PeekMessageW(&pending, Window(edit), WM_CHAR, WM_CHAR, PM_REMOVE)) {}
        SetWindowTextW(Window(edit), text);
        Command(OnNumberEditCommand, edit, EN_CHANGE);
        return PeekMessageW(&pending, Window(edit), WM_CHAR, WM_CHAR, PM_REMOVE) && pending.wParam == 8;
    }
    DialogControlRow* edit_ = nullptr;
};

TEST_F(NumberEdit, LeavingWithoutTypingKeepsTheStoredLengthExactly) {
    // Looks for a stored length that the display cannot show exactly. A tenth of a millimetre is
    // about 4.7 counts of 1/1200 inch, so several neighbouring counts share one display text, and
    // converting that text back changes some of them.
    LONG stored = 0;
    for (LONG v = 1000; v < 1100 && stored == 0; ++v)
        if (SetFieldFromDisplayUnits(ctx_, 0, GetFieldInDisplayUnits(ctx_, 0, v)) != v) stored = v;
    ASSERT_NE(stored, 0) << "a length whose display value converts back to another count";
    SetFieldOptionValueById(ctx_, kId_qdmMarginOdd, static_cast<DWORD>(stored));
    FillNumberEdit(ctx_, &page_, edit_, 0, 0, 0);
    ShowNumberEditValue(ctx_, &page_, edit_, 0, 0, 0);
    WCHAR expected[32] = {};
    FormatFixedPoint(expected, 32, 10, GetFieldInDisplayUnits(ctx_, 0, stored), ctx_);
    EXPECT_EQ(Text(Window(edit_)), expected);
    // The focus leaves with no EN_CHANGE before it. If the handler stored the displayed text here,
    // the rounding found above would change the setting.
    OnNumberEditMessage(ctx_, &page_, edit_, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(static_cast<LONG>(Value(kId_qdmMarginOdd)), stored);
    EXPECT_EQ(GetFieldWriteState(GetControlBoundField(edit_)), 1u);
}

TEST_F(NumberEdit, TypingStoresWhatFitsAndTakesBackWhatDoesNot) {
    // 693 mm is 32,740/1200 inch, 694 mm past 0x7FFF for this 16-bit setting.
    EXPECT_FALSE(TypeRefused(edit_, u"693"));
    // The conversion takes tenths of a millimetre, so 693 typed is 6930 here. The check after the
    // refused 694 expects the same value, as a refusal leaves the last accepted length in place.
    EXPECT_EQ(Value(kId_qdmMarginOdd), static_cast<DWORD>(SetFieldFromDisplayUnits(ctx_, 0, 6930)));
    EXPECT_EQ(gKind.Count(kEventNumericStore), 1);
    EXPECT_TRUE(TypeRefused(edit_, u"694"));
    EXPECT_EQ(Value(kId_qdmMarginOdd), static_cast<DWORD>(SetFieldFromDisplayUnits(ctx_, 0, 6930)));
    EXPECT_TRUE(TypeRefused(edit_, u"-5"));  // no sign for this setting
}

TEST_F(NumberEdit, WholePartBoundsOfBothDisplayUnits) {
    // A 32-bit setting shows the bounds alone.
    DialogControlRow* wide = Add(601, 63, u"EDIT", 0, kId_dmPelsWidth, kControlFlagDisplayLength);
    // The bounds are the largest whole numbers whose length in 1/1200 inch fits a signed 32-bit
    // value. In unit 1, 1789569 x 1200 = 2147482800 fits, while 1789570 x 1200 = 2147484000 is
    // past 2147483647. In millimetres the limit falls at about 45455070.5.
    struct {
        DWORD unit;
        const char16_t* text;
        bool refused;
    } cases[] = {{0, u"45455070", false}, {0, u"45455071", true}, {1, u"1789569", false}, {1, u"1789570", true}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmDspUnit, c.unit);
        // The shortest of the texts has seven characters, so copying eight reaches its terminator
        // and no further.
        EXPECT_EQ(TypeRefused(wide, c.text), c.refused) << std::string(c.text, c.text + 8) << " unit " << c.unit;
    }
}

TEST_F(NumberEdit, PositionAdjustmentTakesASignOnlyWhileItsHandlerRuns) {
    DialogControlRow* adjust = Add(601, 63, u"EDIT", 0, kId_qdmAjstPosVer, kControlFlagDisplayLength);
    EXPECT_FALSE(TypeRefused(adjust, u"-5"));
    EXPECT_EQ(static_cast<LONG>(Value(kId_qdmAjstPosVer)), SetFieldFromDisplayUnits(ctx_, 0, -50));
    // The handler turns the signed format on for its own run and must turn it off again, or other
    // number fields would be treated as signed afterwards.
    EXPECT_EQ(GetSignedFormatSwitch(ctx_), 0u);
}

// --- Spins, sliders, trackbar ---

TEST_F(ControlKinds, SpinRangeComesFromItsItemOrAModuleAndStepsStoreDirectly) {
    DialogControlRow* spin = Add(600, 23, u"SCROLLBAR", SBS_VERT, kId_qdmMarginOdd);
    SetFieldOptionValueById(ctx_, kId_qdmMarginOdd, 30);
    FillSpin(ctx_, &page_, spin, 0, 0, 0);
    // Both start at -1, a value neither expected range contains, so a range that was never read
    // cannot pass for the right one.
    INT minimum = -1, maximum = -1;
    SendMessageW(Window(spin), SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 2400);
    EXPECT_EQ(SendMessageW(Window(spin), SBM_GETPOS, 0, 0), 30);

    // From here the module answers the range query, and its 5 to 31 takes the place of the item's
    // 0 to 2400 at the next fill.
    gKind.answerRange = true;
    gKind.rangeMaximum = 31;
    gKind.rangeMinimum = 5;
    FillSpin(ctx_, &page_, spin, 0, 0, 0);
    SendMessageW(Window(spin), SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
    EXPECT_EQ(minimum, 5);
    EXPECT_EQ(maximum, 31);
    const LPARAM own = reinterpret_cast<LPARAM>(Window(spin));
    // An upward step raises the value: 30 becomes 31 and the next two steps stay at 31. The
    // clamped steps still answer 1 and still notify the sheet, which makes three notices.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(OnSpinMessage(ctx_, &page_, spin, WM_VSCROLL, SB_LINEUP, own), 1);
    EXPECT_EQ(Value(kId_qdmMarginOdd), 31u);  // clamped to the module's maximum
    EXPECT_EQ(gKind.sheetChanges, 3);
    EXPECT_EQ(OnSpinMessage(ctx_, &page_, spin, WM_VSCROLL, SB_LINEUP, 0), 0);  // not its own window
    SetControlState(spin, 4);
    EXPECT_EQ(OnSpinMessage(ctx_, &page_, spin, WM_VSCROLL, SB_LINEDOWN, own), 0);
    // The row's state blocks the messages at once, but the window itself is greyed when the value
    // is shown again.
    ShowSpinValue(ctx_, &page_, spin, 0, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(Window(spin)));
}

TEST_F(ControlKinds, ReversedSliderShowsAndStoresFromItsMaximum) {
    DialogControlRow* slider = Add(600, 84, u"SCROLLBAR", SBS_HORZ, kId_qdmMarginOdd);
    FillScrollBar(ctx_, &page_, slider, 0, 0, 0);
    SetFieldOptionValueById(ctx_, kId_qdmMarginOdd, 400);
    // The modules are asked about the direction at each call, so the test can switch it between
    // two messages. Reversed, a value is shown and stored as its distance from the maximum of
    // 2400: 400 appears at position 2000, and position 1500 stores 900.
    gKind.reversed = 1;
    ShowSliderValue(ctx_, &page_, slider, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(slider), SBM_GETPOS, 0, 0), 2000);
    const LPARAM own = reinterpret_cast<LPARAM>(Window(slider));
    EXPECT_EQ(OnScrollBarMessage(ctx_, &page_, slider, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1500), own), 1);
    EXPECT_EQ(Value(kId_qdmMarginOdd), 900u);
    gKind.reversed = 0;
    EXPECT_EQ(OnScrollBarMessage(ctx_, &page_, slider, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), own), 1);
    EXPECT_EQ(Value(kId_qdmMarginOdd), 1510u);  // position 1500 plus the page of 10
}

TEST_F(ControlKinds, PressOnASlidersArrowOpensThePopUpOverIt) {
    DialogControlRow* slider = Add(600, 84, u"SCROLLBAR", SBS_HORZ, kId_qdmMarginOdd);
    RECT client{};
    GetClientRect(Window(slider), &client);
    // The handler's result is the window of the pop-up it opened, or null when the press missed
    // both arrows.
    const auto press = [&](int x) {
        return reinterpret_cast<HWND>(
            OnScrollBarMessage(ctx_, &page_, slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), 5)));
    };
    EXPECT_EQ(press(client.right / 2), nullptr);
    // One point inside the left arrow and one inside the right. The pop-up must lie exactly over
    // the pressed arrow: as wide as an arrow, as high as the slider and flush with the matching
    // end.
    for (int x : {1, static_cast<int>(client.right) - 2}) {
        HWND popup = press(x);
        ASSERT_NE(popup, nullptr) << x;
        WCHAR cls[16] = {};
        GetClassNameW(popup, cls, 16);
        EXPECT_EQ(std::u16string(cls), u"STATIC");
        EXPECT_EQ(GetWindow(popup, GW_OWNER), host_);
        RECT rect{}, slide{};
        GetWindowRect(popup, &rect);
        GetWindowRect(Window(slider), &slide);
        EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXHSCROLL));
        EXPECT_EQ(rect.bottom - rect.top, slide.bottom - slide.top);
        EXPECT_EQ(x == 1 ? rect.left : rect.right, x == 1 ? slide.left : slide.right);
        DestroyWindow(popup);
    }
}

TEST_F(ControlKinds, TrackbarStoresItsPosition) {
    DialogControlRow* bar = Add(600, 85, TRACKBAR_CLASSW, 0, kId_qdmMarginOdd);
    SetFieldOptionValueById(ctx_, kId_qdmMarginOdd, 12);
    FillTrackbar(ctx_, &page_, bar, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(bar), TBM_GETRANGEMAX, 0, 0), 2400);
    EXPECT_EQ(SendMessageW(Window(bar), TBM_GETPOS, 0, 0), 12);
    SendMessageW(Window(bar), TBM_SETPOS, TRUE, 77);
    // The message carries no position in its high word. The stored 77 is read from the trackbar
    // itself, unlike the slider, whose thumb position comes with the message.
    EXPECT_EQ(OnTrackbarMessage(ctx_, &page_, bar, WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(Window(bar))), 1);
    EXPECT_EQ(Value(kId_qdmMarginOdd), 77u);
}

// --- Labels, tabs, views, buttons, the control under a point ---

// A body-print item whose options are the user sizes, whose texts the resource
// library has.
class LabelKinds : public ControlKinds {
protected:
    // The text is appended to the model file, so it starts with a line break to keep its first
    // statement off the file's last line.
    std::string ExtraModelText() override {
        return "\n*OpenUI *QPD_BodyPrint: PickOne\n*DefaultQPD_BodyPrint: USERSIZE1\n"
               "*QPD_BodyPrint: IDList{ USERSIZE1 USERSIZE2 USERSIZE3 }\n*CloseUI: *QPD_BodyPrint\n";
    }
};

TEST_F(LabelKinds, LabelEndsWithTheLastOfferedOptionsText) {
    DialogControlRow* label = Add(600, 1, u"STATIC", 0, kId_qdmBodyPrint);
    ASSERT_NE(GetControlItemNode(label), 0u);
    SetWindowTextW(Window(label), u"template");
    ShowFormattedLabel(ctx_, &page_, label, 0, 0, 0);
    // Guards the next check: if the text were missing, an empty label would equal an empty
    // expectation and pass.
    ASSERT_FALSE(Resource(111).empty());
    EXPECT_EQ(Text(Window(label)), Resource(111));  // the third user size's text, completed
    DialogControlRow* plain = Add(601, 1, u"STATIC", 0, 0);
    SetWindowTextW(Window(plain), u"template");
    ShowFormattedLabel(ctx_, &page_, plain, 0, 0, 0);
    EXPECT_EQ(Text(Window(plain)), u"template");
}

TEST_F(ControlKinds, TabPagesShowTheirOwnControls) {
    static const WORD first[] = {701, 702};
    static const WORD second[] = {703};
    static const TabPageRow pages[] = {{kNote, 2, first}, {kNote, 1, second}};
    static const TabExtraRecord record = {6, 2, pages};
    // These windows have no control rows. The tab control finds them by the ids in its page rows
    // and shows or hides them in the dialog.
    for (WORD id : {701, 702, 703})
        CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host_,
                        reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    DialogControlRow* tabs = Add(600, 104, WC_TABCONTROLW, 0, 0, 0, &record);
    FillTabControl(ctx_, &page_, tabs, 0, 0, 0);
    // The second fill must replace the tabs, not add to them; otherwise the count below would be
    // 4.
    FillTabControl(ctx_, &page_, tabs, 0, 0, 0);
    EXPECT_EQ(SendMessageW(Window(tabs), TCM_GETITEMCOUNT, 0, 0), 2);
    auto shown = [&](WORD id) { return IsWindowVisible(GetDlgItem(host_, id)) != FALSE; };
    EXPECT_TRUE(shown(701) && shown(702));
    EXPECT_FALSE(shown(703));
    SendMessageW(Window(tabs), TCM_SETCURSEL, 1, 0);
    // TCM_SETCURSEL selects a tab without telling the parent, so the change notice is built and
    // delivered by hand. Until it arrives the controls of the first page stay visible.
    NMHDR change{Window(tabs), 600, static_cast<UINT>(TCN_SELCHANGE)};
    EXPECT_EQ(OnTabControlMessage(ctx_, &page_, tabs, WM_NOTIFY, 600, reinterpret_cast<LPARAM>(&change)), 0);
    EXPECT_FALSE(shown(701) || shown(702));
    EXPECT_TRUE(shown(703));
}

TEST_F(ControlKinds, DefaultTreeListsTheDialogsAndTheirControls) {
    DialogControlRow* tree = Add(600, 105, WC_TREEVIEWW, 0, 0);
    FillSettingsTree(ctx_, &page_, tree, 0, 0, 0);
    // Filled twice on purpose: were the old items kept, the number of top-level items would be
    // twice the number of dialog pages.
    FillSettingsTree(ctx_, &page_, tree, 0, 0, 0);
    HWND window = Window(tree);
    auto text = [&](HTREEITEM item) { return TreeItemText(window, item); };
    auto next = [&](HTREEITEM item, UINT how) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    };
    int dialogs = 0;
    HTREEITEM first = next(nullptr, TVGN_ROOT);
    for (HTREEITEM item = first; item != nullptr; item = next(item, TVGN_NEXT)) ++dialogs;
    EXPECT_EQ(dialogs, ctx_->dialogPages->count);
    const DialogPage& page = ctx_->dialogPages->pages[0];
    EXPECT_EQ(text(first), std::u16string(page.name, page.name + std::char_traits<char>::length(page.name)));
    const std::u16string control = text(next(first, TVGN_CHILD));
    const std::string name = FindSymbolByKey(static_cast<WORD>(page.controls[0].symbolKey))->name;
    // A control's item reads as its symbol name, a full-width colon and its value as a signed
    // decimal number. The names are narrow strings and are widened character by character for the
    // comparison.
    EXPECT_EQ(control, std::u16string(name.begin(), name.end()) + u"\uFF1A" +
                           [&] {
                               std::string n = std::to_string(static_cast<LONG>(GetControlValue(ctx_, &page.controls[0])));
                               return std::u16string(n.begin(), n.end());
                           }());
}

TEST_F(ControlKinds, ButtonCaptionsAndTheWebPageButton) {
    DialogControlRow* captioned = Add(2003, 21, u"BUTTON", 0, 0);
    DialogControlRow* empty = Add(2037, 21, u"BUTTON", 0, 0);
    DialogControlRow* plain = Add(650, 21, u"BUTTON", 0, 0);
    // The three rows differ in nothing but their control ids, so the id decides the caption. The
    // preset text shows which buttons the fill left alone.
    for (DialogControlRow* row : {captioned, empty, plain}) {
        SetWindowTextW(Window(row), u"template");
        FillCaptionButton(ctx_, &page_, row, 0, 0, 0);
    }
    EXPECT_EQ(Text(Window(captioned)), Resource(13187));
    // The empty caption is for a face of pictures: without an item offering any, the
    // button keeps its words.
    EXPECT_EQ(Text(Window(empty)), u"template");
    EXPECT_EQ(Text(Window(plain)), u"template");

    InstallBidiStandin();
    BidiStandin().address = "192.0.2.7";
    DialogControlRow* web = Add(3304, 21, u"BUTTON", 0, 0);
    EXPECT_EQ(Command(OnButtonCommand, web, BN_CLICKED), 1);
    const auto calls = QvexShellCalls();
    // Must end the test when the count is wrong, because the lines below read the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, u"http://192.0.2.7");
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

TEST_F(ControlKinds, ControlAtAPointIsTheLastVisibleRowThere) {
    DialogControlRow* under = Add(600, 1, u"STATIC", 0, 0);
    DialogControlRow* over = Add(601, 1, u"STATIC", 0, 0);
    RECT a{}, b{};
    GetWindowRect(Window(under), &a);
    GetWindowRect(Window(over), &b);
    ASSERT_GT(a.right, b.left);
    const int y = b.top;
    // The points are in screen coordinates. The left edge of the second window lies in both
    // windows and goes to the later row; the left edge of the first lies in that one alone.
    EXPECT_EQ(FindControlAtPoint(&page_, b.left, y), over);
    EXPECT_EQ(FindControlAtPoint(&page_, a.left, y), under);
    EXPECT_EQ(FindControlAtPoint(&page_, b.right, y), nullptr);  // right edge excluded
    // State 1 takes the row out of the search although its window is still there, so the same
    // point now gives the row beneath it.
    SetControlState(over, 1);
    EXPECT_EQ(FindControlAtPoint(&page_, b.left, y), under);
    EXPECT_EQ(FindControlAtPoint(nullptr, b.left, y), nullptr);
}

}  // namespace
