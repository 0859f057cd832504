// The colour-matching profiles and user quality settings on the dialog side: which
// profile files are taken, the profile list and its selection, the warnings of a full
// list and of a refused file, and the colour controls re-bound per object.

#include <string>

#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "platform/commdlg.h"
#include "platform/profile.h"
#include "tests/ui64/modules/module_dialog_fixture.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/modules/cmm_profile_dialogs.h"

namespace {

using namespace qvexui;

// A profile header: 64 bytes with the five fields a profile of this printer carries.
std::string ProfileBytes() {
    // The string constructor fills all 64 bytes with zero, and each replace swaps four bytes for
    // four, so the length stays 64 and the offsets of the later fields do not move. A fresh string
    // is returned on each call, so a test can overwrite one field of it without touching the next
    // case.
    std::string bytes(64, '\0');
    bytes.replace(4, 4, "VCMS");
    bytes.replace(12, 4, "prtr");
    bytes.replace(20, 4, "RGB ");
    bytes.replace(36, 4, "acsp");
    bytes.replace(48, 4, "VORN");
    return bytes;
}

// Shared ground of the profile tests: the profiles live as numbered sections of the user's ini
// file, while the dialog's entries live in bound settings. A test fills the ini with PutProfiles,
// sets the settings, and then sends a module command that works on both.
class CmmProfileDialogs : public ModuleDialogTest {
protected:
    void SetUp() override {
        ModuleDialogTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this check keeps the
        // lines below from using a context that was not made.
        if (HasFatalFailure()) return;
        // Two long text settings stand for the profile dialog's name and path.
        Bind(4011, 2823, kId_wdmPresetComment);
        Bind(4011, 2825, kId_wdmOvlPath);
        Bind(4010, 2256, kId_qdmColorMatchingMode);
        ini_ = GetUserIniPath(ctx_);
        language_ = StoreSettingsLanguageCode(ctx_);
    }
    // Writes one section per name, numbered from zero and followed by the language code, so the
    // third name goes to "ColorMatching2" plus the language. The number is a single character,
    // which limits a call to ten names. Sections left by an earlier, longer call are not removed;
    // only the count hides them.
    void PutProfiles(std::initializer_list<std::u16string> names) {
        int i = 0;
        for (const auto& name : names) {
            const std::u16string section = u"ColorMatching" + std::u16string(1, u'0' + i++) + language_;
            WritePrivateProfileStringW(section.c_str(), u"qdmColorMatchingMode", name.c_str(), ini_.c_str());
            WritePrivateProfileStringW(section.c_str(), u"wdmColorProfilePath", (u"C:\\icc\\" + name).c_str(),
                                       ini_.c_str());
        }
        // The increment in the section name leaves i equal to the number of names, so the count
        // matches the sections just written.
        SetCmmCount(ctx_, i);
    }
    // CB_GETLBTEXT takes no buffer size, so an entry has to fit into 300 characters with its
    // terminator. For an index the list does not have, the buffer stays zeroed and the result is
    // empty.
    std::u16string ListText(HWND list, int i) {
        WCHAR text[300] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }

    std::u16string ini_, language_;
};

// Each refused case differs from the valid header in one respect, so a failure points to the check
// concerned. The short one ends at 50 bytes, inside the field at offset 48, of which only two of
// four bytes are left.
TEST_F(CmmProfileDialogs, HeaderCheckTakesOnlyProfilesOfThePrintersOwnKind) {
    struct {
        const char* what;
        std::string bytes;
        int accepted;
    } cases[] = {
        {"valid", ProfileBytes(), 1},
        {"another maker", ProfileBytes().replace(48, 4, "ACME"), 0},
        {"short", ProfileBytes().substr(0, 50), 0},
        {"module", ProfileBytes().replace(4, 4, "ABCD"), 0},
        {"class", ProfileBytes().replace(12, 4, "mntr"), 0},
        {"space", ProfileBytes().replace(20, 4, "CMYK"), 0},
        {"signature", ProfileBytes().replace(36, 4, "xxxx"), 0},
        {"lower-case maker", ProfileBytes().replace(48, 4, "vorn"), 0},
    };
    for (const auto& c : cases) {
        // All cases reuse one path. The assertion stops the test when the write fails, as the
        // check would otherwise judge the bytes of the case before.
        ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\test.qcm", c.bytes));
        EXPECT_EQ(CheckColorProfileHeader(u"C:\\icc\\test.qcm"), c.accepted) << c.what;
    }
    EXPECT_EQ(CheckColorProfileHeader(u"C:\\icc\\missing.qcm"), 0);
    EXPECT_EQ(CheckColorProfileHeader(nullptr), 0);
}

TEST_F(CmmProfileDialogs, PathConditionRefusesAnotherMakerOnlyInThisLibrary) {
    ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\good.qcm", ProfileBytes()));
    ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\other.qcm", ProfileBytes().replace(48, 4, "ACME")));
    FieldDescriptor* path = FindFieldDescriptor(ctx_, kId_wdmOvlPath);
    // Only the setting changes between the two evaluations, so the condition's answer has to come
    // from the path held there: 0 for the other maker's file, 1 for the good one.
    SetFieldText(ctx_, path, u"C:\\icc\\other.qcm");
    EXPECT_EQ(EvalCmmConditionItem(ctx_, 1381), 0u);
    EXPECT_TRUE(IsCmmProfileFileAcceptable(u"C:\\icc\\other.qcm")) << "the core alone takes every file";
    SetFieldText(ctx_, path, u"C:\\icc\\good.qcm");
    EXPECT_EQ(EvalCmmConditionItem(ctx_, 1381), 1u);
}

TEST_F(CmmProfileDialogs, ProfileListShowsTheStoredProfilesAndDeletingSelectsTheFirstEntry) {
    PutProfiles({u"Vivid", u"Photo", u"Soft"});
    ASSERT_NE(OpenPage(4010), nullptr);
    HWND list = GetControlWindow(Control(kIdd_DIALOG_USER_ICMMODE, kIdc_USER_QUALITY_CHOICE_ICMMODE));
    ASSERT_NE(list, nullptr);
    // The engine's four colour tables, then profile options only below the count
    // although the model has sixteen.
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(ListText(list, 0), u"Standard");
    EXPECT_EQ(ListText(list, 4), u"Vivid");
    EXPECT_EQ(ListText(list, 6), u"Soft");
    EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, 6, 0), 567);

    // Profile values count up from 200, so the third of three is 202. Once one is deleted only 200
    // and 201 remain, and the setting may not keep a value without an entry.
    SetFieldValue(ctx_, kId_qdmColorMatchingMode, 202);  // the last profile
    DispatchModuleCommand(ctx_, kCommandDeleteColourProfile);
    EXPECT_EQ(GetCmmCount(ctx_), 2);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmColorMatchingMode), 1u) << "the list's first entry, Standard";

    // The index counts the profiles alone, from zero, without the four colour tables: index 1
    // gives 200 + 1.
    SelectProfileInList(ctx_, 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmColorMatchingMode), 201u);
}

TEST_F(CmmProfileDialogs, AddingToAFullListWarnsAndChangesNothing) {
    // The limit is read from the language's own section of the user ini. Set to 2, it is already
    // reached by the two profiles stored next.
    WriteIniInt(ini_.c_str(), language_.c_str(), 2, u"CmmMax");
    PutProfiles({u"Vivid", u"Photo"});
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), u"Third");
    DispatchModuleCommand(ctx_, kCommandAddColourProfile);
    // This has to be fatal, because the next line reads the first box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Message(10079));
    EXPECT_EQ(GetCmmCount(ctx_), 2);
    WCHAR name[64] = {};
    GetPrivateProfileStringW((u"ColorMatching2" + language_).c_str(), u"qdmColorMatchingMode", u"<none>", name, 64,
                             ini_.c_str());
    EXPECT_EQ(std::u16string(name), u"<none>");

    // With room for one more, the same command and the same entered name succeed, and the box
    // count of 1 is still the earlier warning.
    WriteIniInt(ini_.c_str(), language_.c_str(), 3, u"CmmMax");
    DispatchModuleCommand(ctx_, kCommandAddColourProfile);
    EXPECT_EQ(GetCmmCount(ctx_), 3);
    EXPECT_EQ(Boxes().size(), 1u);
}

// The three objects' settings interleave: 993, 996, 999 and so on for the first, 994, 997 for the
// second, 995, 998 for the third. The overall settings lie side by side instead, 138 to 143, hence
// the two ways of stepping below.
TEST_F(CmmProfileDialogs, RebindingShowsTheObjectsSettingsAndMarksThem) {
    struct {
        WORD command;
        WORD brightness;  // the object's brightness; the five others follow in steps of 3
        bool overall;
    } cases[] = {{101, 993, false}, {102, 994, false}, {103, 995, false}, {107, 138, true}};
    DialogControlRow* bar = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_SCROLLBAR_BRIGHTNESS);
    DialogControlRow* sample = Control(kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_PREVIEW_2249);
    ASSERT_TRUE(bar != nullptr && sample != nullptr);
    for (const auto& c : cases) {
        // Marks left by the case before are cleared first, so those found afterwards come from
        // this command.
        ClearChangeMarks(ctx_);
        DispatchModuleCommand(ctx_, c.command);
        ASSERT_NE(GetControlBoundField(bar), nullptr);
        EXPECT_EQ(GetControlBoundField(bar)->id, c.brightness) << c.command;
        const WORD* record = GetControlExtraRecord(sample);
        ASSERT_NE(record, nullptr);
        // The sample's extra record holds the six setting ids in words 3 to 8. They have to follow
        // the same object as the scroll bars, or the preview would show other values than those
        // being edited.
        for (int e = 0; e < 6; ++e) {
            const WORD id = static_cast<WORD>(c.brightness + (c.overall ? e : 3 * e));
            EXPECT_EQ(record[3 + e], id) << c.command << " entry " << e;
            EXPECT_EQ(FindFieldDescriptor(ctx_, id)->flags & kWriteStateMask, 1u) << c.command << " " << id;
        }
    }
    // The table carries one row more than its count, with dialog id 0 as the end mark.
    EXPECT_EQ(GetColourBindingTable()[kColourBindingRowCount].dialogId, 0);
}

TEST_F(CmmProfileDialogs, UserQualityValuesOutsideTheSlotsSelectNothing) {
    ASSERT_NE(OpenPage(1006), nullptr);
    HWND list = GetControlWindow(Control(kIdd_PRINTQUALITY, kIdc_PRINTQUALITY_CHOICE_USER_TYPE));
    ASSERT_NE(list, nullptr);
    // The eight slots with their options (135 + slot), as a model offering them fills it.
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 8; ++i) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(i), 135 + i);
    }
    SetFieldValue(ctx_, kId_qdmUseUserMacro, 0);
    // Value 34 selects index 2 below, so the eight slots stand for 32 to 39, and 31 and 40 are the
    // nearest values outside on either side.
    for (ULONGLONG value : {31u, 40u}) {
        // The selection is cleared before each value, so one found afterwards could only come from
        // the command.
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetFieldValue(ctx_, kId_qdmUserPrintMacro, value);
        DispatchModuleCommand(ctx_, 310);
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), -1) << value;
    }
    SetFieldValue(ctx_, kId_qdmUserPrintMacro, 34);
    DispatchModuleCommand(ctx_, 310);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
}

// The profile file dialog in its old style, as the file-reference dialog runs it.
class ProfileFileDialog : public CmmProfileDialogs {
protected:
    // Runs the dialog in `folder` with the name typed and OK pressed; the dialog's
    // answer. The dialog is cancelled when it stays open.
    BOOL RunWith(const std::u16string& folder, const std::u16string& name) {
        WCHAR file[1025] = {};
        OPENFILENAMEW request{};
        request.lStructSize = sizeof(request);
        request.hInstance = LoadResourceLibrary(ctx_);
        // The filter is a list of pairs closed by an empty string: the written final zero and the
        // literal's own terminator together form that end.
        request.lpstrFilter = u"Profiles\0*.qcm\0All files\0*.*\0";
        request.lpstrFile = file;
        request.nMaxFile = 1025;
        request.lpstrInitialDir = folder.c_str();
        // Without OFN_EXPLORER, a hook together with a template gives the old-style dialog. The
        // template is looked up in hInstance, so that has to be the library holding resource 4015.
        request.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        request.lpfnHook = &ColorProfileFileHookProc;
        request.lpTemplateName = MAKEINTRESOURCEW(4015);
        request.lCustData = reinterpret_cast<LPARAM>(ctx_);
        stayedOpen_ = false;
        // The answer is queued before the call because GetOpenFileNameW returns only when the
        // dialog is over. Capturing by reference works since the handler runs inside that call,
        // while the name and this object still exist.
        QvexAnswerWith(QvexModalKind::FileDialog, [&](HWND dialog) {
            SetDlgItemTextW(dialog, kOfnNameEdit, name.c_str());
            QvexPressControl(dialog, IDOK);
            INT_PTR code = 0;
            // A refused name leaves the dialog open after OK. The window is tested first, so the
            // ended state is asked only of one that still exists; the Cancel that follows lets the
            // modal call return.
            stayedOpen_ = IsWindow(dialog) != FALSE && !QvexDialogEnded(dialog, &code);
            if (stayedOpen_) QvexPressControl(dialog, IDCANCEL);
        });
        return GetOpenFileNameW(&request);
    }
    bool stayedOpen_ = false;
};

TEST_F(ProfileFileDialog, RefusesABadProfileAndATooLongPathAndTakesAGoodOne) {
    ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\good.qcm", ProfileBytes()));
    ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\other.qcm", ProfileBytes().replace(48, 4, "ACME")));
    // MAX_PATH characters before the extension already exceed the limit, whatever folder is put in
    // front.
    const std::u16string longName(MAX_PATH, u'a');
    struct {
        std::u16string name;
        BOOL chosen;
    } cases[] = {{u"other.qcm", FALSE}, {longName + u".qcm", FALSE}, {u"good.qcm", TRUE}};
    size_t boxes = 0;
    for (const auto& c : cases) {
        // Reset for each case, so the accepted state read afterwards was set by this run of the
        // dialog.
        SetDialogAccepted(ctx_, 0);
        EXPECT_EQ(RunWith(u"C:\\icc", c.name), c.chosen) << std::string(c.name.begin(), c.name.begin() + 9);
        EXPECT_EQ(stayedOpen_, c.chosen == FALSE);
        EXPECT_EQ(GetDialogAccepted(ctx_), c.chosen ? 1u : 0u);
        if (!c.chosen) {
            ASSERT_EQ(Boxes().size(), ++boxes);
            EXPECT_EQ(Boxes().back().text, Message(10077));
        }
    }
    // Two refusals gave two boxes; the good profile, which comes last, added none.
    EXPECT_EQ(Boxes().size(), boxes);
}

}  // namespace
