// The colour-matching profile list: a user adds, stores, deletes and reloads profiles
// through the add-profile dialog's name and path items, and settings that refer to a
// profile keep pointing at a valid entry.

#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/advanced_module.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"

namespace {

// kId_wdmPresetComment: stands for the name item
// kId_wdmOvlPath: stands for the path item

struct BoundControl {
    // The symbol key by which the module can find an item even without the dialog engine.
    WORD key;
    WORD id;
    // The setting shown by the control. It belongs to the context; Bind only attaches it to the
    // row.
    FieldDescriptor* field;
};

// A context whose add-profile dialog and profile list are bound the way the dialog
// engine binds them: two long text settings stand for the name and path items, and
// the profile list shows qdmColorMatchingMode.
class CmmProfiles : public WithOpenContext<PersistenceTest> {
protected:
    void SetUp() override {
        WithOpenContext<PersistenceTest>::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before ctx_ is used.
        if (HasFatalFailure()) return;
        ini_ = GetUserIniPath(ctx_);
        language_ = StoreSettingsLanguageCode(ctx_);
        name_ = FindFieldDescriptor(ctx_, kId_wdmPresetComment);
        path_ = FindFieldDescriptor(ctx_, kId_wdmOvlPath);
        ASSERT_TRUE(name_ != nullptr && path_ != nullptr);
        // The keys are looked up by symbol name and put on the fields before Bind runs, because
        // Bind copies them into the control rows.
        name_->symbolKey = FindSymbolByName("QPD_IDC_CMM_EDIT_NAME")->symbolKey;
        path_->symbolKey = FindSymbolByName("QPD_IDC_CMM_EDIT_FILE")->symbolKey;
        // The name item comes first and the path item second; a later test hides the path by
        // cutting the control count to 1.
        Bind(4011, addRows_, {{static_cast<WORD>(name_->symbolKey), 2823, name_},
                              {static_cast<WORD>(path_->symbolKey), 2825, path_}});
        Bind(4010, listRows_, {{860, 2256, FindFieldDescriptor(ctx_, kId_qdmColorMatchingMode)}});
    }
    void TearDown() override {
        for (WORD dialog : {4010, 4011}) {
            // The context can be missing when SetUp failed, and the dialog may not be found, so
            // both are tested.
            DialogPage* page = ctx_ != nullptr ? FindDialogPage(ctx_, dialog) : nullptr;
            if (page == nullptr) continue;
            // The control lists point into vectors owned by the fixture. They must be detached
            // before the base releases the context, which would otherwise treat vector storage as
            // its own global memory.
            page->controls = nullptr;
            page->controlCount = 0;
        }
        WithOpenContext<PersistenceTest>::TearDown();
    }

    // Replaces the control list of a dialog with one row per entry. The page keeps a bare pointer
    // to the vector's data, so rows must outlive the binding and must not be resized while it is
    // in use; that is why the callers pass members.
    void Bind(WORD dialog, std::vector<DialogControlRow>& rows, std::vector<BoundControl> controls) {
        rows.assign(controls.size(), DialogControlRow{});
        for (size_t i = 0; i < controls.size(); ++i) {
            rows[i].symbolKey = static_cast<SHORT>(controls[i].key);
            rows[i].controlId = static_cast<SHORT>(controls[i].id);
            SetControlBoundField(&rows[i], controls[i].field);
        }
        DialogPage* page = FindDialogPage(ctx_, dialog);
        // Checked before the old list is freed, as the page pointer is used from here on.
        ASSERT_NE(page, nullptr);
        GlobalFree(page->controls);  // the context's own list, replaced by the test's rows
        page->controls = rows.data();
        page->controlCount = static_cast<SHORT>(rows.size());
    }

    // Builds the section of one profile: the index, counted from 0, stands between the fixed name
    // and the language code.
    std::u16string Section(int index) { return u"ColorMatching" + Digits(index) + language_; }
    void PutIni(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
        WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), ini_.c_str());
    }
    std::u16string IniText(const std::u16string& section, const std::u16string& key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 300, ini_.c_str());
        return text;
    }
    // Writes one section per name, numbered from 0, with a path derived from the name, and then
    // sets the count. Sections beyond the new count are not removed.
    void PutProfiles(std::vector<std::u16string> names) {
        for (size_t i = 0; i < names.size(); ++i) {
            PutIni(Section(static_cast<int>(i)), u"qdmColorMatchingMode", names[i]);
            PutIni(Section(static_cast<int>(i)), u"wdmColorProfilePath", u"C:\\icc\\" + names[i] + u".icm");
        }
        SetCmmCount(ctx_, static_cast<int>(names.size()));
    }
    std::u16string Text(FieldDescriptor* field) {
        // The buffer is sized from the field's packed size, with one more zeroed element so that
        // the text is terminated.
        std::vector<WCHAR> text(GetPackedSize(field->packed) + 1, 0);
        GetFieldText(ctx_, field, text.data());
        return text.data();
    }
    // Quality list 0, "Fine", made the active one; its companion (the ".qsq" copy in
    // the preset folder) holds `keys` in the language section.
    void PutActiveQualityList(const std::string& keys) {
        const std::u16string section = GetPrinterSectionName(ctx_);
        PutIni(section, u"QualityList0", u"C:\\_qvex\\Fine.qst");
        PutIni(section, u"QualityList0Name", u"Fine");
        WCHAR folder[MAX_PATH] = {};
        // The companion file goes into the folder the context reports, so that folder must be
        // known before the file is written.
        ASSERT_GT(GetPresetFolder(folder, MAX_PATH, ctx_), 0);
        // The section name must match the context's language code, or the keys would not be found
        // when the companion is read.
        PutFile(std::u16string(folder) + u"\\Fine.qsq",
                "[" + std::string(language_.begin(), language_.end()) + "]\r\n" + keys);
        SetFieldValue(ctx_, kId_qdmUseUserMacro, 1);
        SetFieldValue(ctx_, kId_qdmUserPrintMacro, 32);  // option 135: list 0
    }
    void SetItems(const std::u16string& name, const std::u16string& path) {
        SetFieldText(ctx_, name_, name.c_str());
        SetFieldText(ctx_, path_, path.c_str());
    }

    std::u16string ini_, language_;
    FieldDescriptor* name_ = nullptr;
    FieldDescriptor* path_ = nullptr;
    std::vector<DialogControlRow> addRows_, listRows_;
};

// With no counts stored, the list is empty, four profiles count as built in and sixteen is the
// limit. Other tests rely on the default of 4.
TEST_F(CmmProfiles, CountsDefaultWhenTheIniHasNone) {
    EXPECT_EQ(GetCmmCount(ctx_), 0);
    EXPECT_EQ(GetCmmDefault(ctx_), 4);
    EXPECT_EQ(GetCmmMax(ctx_), 16);
    WCHAR section[64];
    EXPECT_EQ(std::u16string(FormatCmmSection(ctx_, section, 64, 3)), u"ColorMatching3" + language_);
}

TEST_F(CmmProfiles, LoadGivesEntryZeroPastTheCountAndEmptyItemsForMinusOne) {
    PutProfiles({u"Vivid", u"Photo", u"Soft"});
    struct {
        int index;
        const char16_t* name;
    } cases[] = {{1, u"Photo"}, {3, u"Vivid"}, {7, u"Vivid"}, {-1, u""}};
    for (auto c : cases) {
        // The items are filled with another text first, so a load that wrote nothing would not
        // pass as an empty or repeated result.
        SetItems(u"old", u"old");
        LoadCmmProfile(ctx_, c.index);
        EXPECT_EQ(Text(name_), c.name) << c.index;
        EXPECT_EQ(Text(path_), c.index < 0 ? u"" : u"C:\\icc\\" + std::u16string(c.name) + u".icm") << c.index;
    }
    // Found by symbol key alone, as contexts without the dialog engine do.
    LoadCmmProfileByItemId(ctx_, 2);
    EXPECT_EQ(Text(name_), u"Soft");
}

TEST_F(CmmProfiles, DeletingTheSelectedEntryShiftsTheLaterOnesDown) {
    PutProfiles({u"Vivid", u"Photo", u"Soft"});
    // Values from 200 up refer to profiles: 201 - 200 = 1, so Photo is the entry to go. Soft then
    // moves from section 2 into section 1.
    SetFieldValue(ctx_, kId_qdmColorMatchingMode, 201);
    DispatchModuleCommand(ctx_, kCommandDeleteColourProfile);
    EXPECT_EQ(GetCmmCount(ctx_), 2);
    EXPECT_EQ(IniText(Section(0), u"qdmColorMatchingMode"), u"Vivid");
    EXPECT_EQ(IniText(Section(1), u"qdmColorMatchingMode"), u"Soft");
    EXPECT_EQ(IniText(Section(1), u"wdmColorProfilePath"), u"C:\\icc\\Soft.icm");
    // The former last section stays beyond the count; the items hold it.
    EXPECT_EQ(IniText(Section(2), u"qdmColorMatchingMode"), u"Soft");
    EXPECT_EQ(Text(name_), u"Soft");

    // Nothing selected (a built-in choice): nothing is deleted.
    SetFieldValue(ctx_, kId_qdmColorMatchingMode, 5);
    DispatchModuleCommand(ctx_, kCommandDeleteColourProfile);
    EXPECT_EQ(GetCmmCount(ctx_), 2);
}

TEST_F(CmmProfiles, AddingStoresTheItemsAsANewEntryUnlessTheListIsFull) {
    PutProfiles({u"Vivid", u"Photo"});
    // A new entry takes the index equal to the old count. With two profiles stored, Mine goes into
    // section 2 and the count becomes 3.
    SetItems(u"Mine", u"C:\\icc\\mine.icm");
    DispatchModuleCommand(ctx_, kCommandSendAddProfile);
    EXPECT_EQ(GetCmmCount(ctx_), 3);
    EXPECT_EQ(IniText(Section(2), u"qdmColorMatchingMode"), u"Mine");
    EXPECT_EQ(IniText(Section(2), u"wdmColorProfilePath"), u"C:\\icc\\mine.icm");

    PutIni(language_, u"CmmMax", u"3");
    SetItems(u"More", u"C:\\icc\\more.icm");
    DispatchModuleCommand(ctx_, kCommandAddColourProfile);
    EXPECT_EQ(GetCmmCount(ctx_), 3);
    EXPECT_EQ(IniText(Section(3), u"qdmColorMatchingMode"), u"<none>");
}

TEST_F(CmmProfiles, StoreAndLoadFollowTheSettingThatRefersToTheEntry) {
    PutProfiles({u"Vivid", u"Photo", u"Soft"});
    // 202 refers to entry 2, so the store command writes section 2. The setting chooses the entry,
    // and the command number chooses the setting.
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 202);
    SetItems(u"Softer", u"C:\\icc\\softer.icm");
    DispatchModuleCommand(ctx_, kCommandStoreProfileFirst + 2);  // wdmColorMatchingLine
    EXPECT_EQ(IniText(Section(2), u"qdmColorMatchingMode"), u"Softer");
    // The items are emptied so that Softer can only come back from the INI.
    SetItems(u"", u"");
    DispatchModuleCommand(ctx_, kCommandLoadProfileFirst + 2);
    EXPECT_EQ(Text(name_), u"Softer");
    // 124 loads the profile of the setting in force: qdmAdjustObject 1 is the line one.
    SetFieldValue(ctx_, kId_qdmAdjustMode, 1);
    SetFieldValue(ctx_, kId_qdmAdjustObject, 1);
    // Entry 0 differs from what the items hold, so seeing Vivid proves that the command followed
    // this setting.
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 200);
    DispatchModuleCommand(ctx_, kCommandLoadProfileInForce);
    EXPECT_EQ(Text(name_), u"Vivid");
}

// Item 1379 tells whether the selection is built in, and 1380 whether the list is full.
TEST_F(CmmProfiles, ConditionItemsTellBuiltInSelectionFullListAndAcceptablePath) {
    PutProfiles({u"A", u"B", u"C", u"D", u"E"});
    struct {
        DWORD selected;
        const char16_t* max;
        // The first four entries are built in: 203 is index 3, still below 4, while 204 is index 4
        // and so a user's profile. The value 5 is a built-in choice outside the list. With five
        // profiles the list is full at a limit of 5, but not at 16.
        DWORD builtIn, full;
    } cases[] = {{5, u"16", 1, 0}, {203, u"16", 1, 0}, {204, u"16", 0, 0}, {204, u"5", 0, 1}};
    for (auto c : cases) {
        SetFieldValue(ctx_, kId_qdmColorMatchingMode, c.selected);
        PutIni(language_, u"CmmMax", c.max);
        EXPECT_EQ(EvalModuleConditionItem(ctx_, 1379), c.builtIn) << c.selected;
        EXPECT_EQ(EvalModuleConditionItem(ctx_, 1380), c.full) << c.selected << " of max " << c.full;
    }
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1381), 1u);
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1382), 0u);
    // Without the path control the path cannot be checked.
    FindDialogPage(ctx_, kIdd_CMMADDPROFILE)->controlCount = 1;
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1381), 0u);
}

TEST_F(CmmProfiles, MessageTextsNameTheProfilesWithinTheBufferGiven) {
    PutProfiles({u"Vivid colours", u"Photo"});
    // The filler makes any write past the stated capacity visible.
    WCHAR text[8] = u"xxxxxxx";
    // A capacity of 6 holds five characters and the terminator, so Vivid colours is cut to Vivid
    // and ends at index 5.
    MessageTextEvent event{565, text, 6};
    DispatchContextEvent(ctx_, kEventMessageTextLoaded, &event);
    EXPECT_EQ(std::u16string(text), u"Vivid");
    EXPECT_EQ(text[6], u'x');  // nothing written past the capacity
    // Message 581 is not answered with a profile name: at a capacity of 8 the first name would
    // have been cut to Vivid c, but the text stays as it was.
    MessageTextEvent other{581, text, 8};
    DispatchContextEvent(ctx_, kEventMessageTextLoaded, &other);
    EXPECT_EQ(std::u16string(text), u"Vivid");
    // A record that states no capacity gets nothing written.
    MessageTextEvent unsized{566, text};
    DispatchContextEvent(ctx_, kEventMessageTextLoaded, &unsized);
    EXPECT_EQ(std::u16string(text), u"Vivid");
}

TEST_F(CmmProfiles, CopyingIniValuesCarriesTheCountsAndKeepsACountOnlyWhenAsked) {
    PutIni(language_, u"CmmMax", u"12");
    PutIni(language_, u"CmmDefault", u"4");
    // Seven matches neither the built-in count of 4 nor the 9 given to the target later, so a
    // count taken from the source would be noticed.
    PutIni(language_, u"CmmCount", u"7");
    const std::u16string target = u"C:\\_qvex\\copy.ini";
    IniCopyEvent copy{ini_.c_str(), target.c_str(), 1};
    DispatchContextEvent(ctx_, kEventIniValuesCopied, &copy);
    // Reads the target file, with an empty default so that a missing key does not look like a
    // number.
    auto read = [&](const char16_t* key) {
        WCHAR text[32] = {};
        GetPrivateProfileStringW(language_.c_str(), key, u"", text, 32, target.c_str());
        return std::u16string(text);
    };
    EXPECT_EQ(read(u"CmmMax"), u"12");
    EXPECT_EQ(read(u"CmmDefault"), u"4");
    EXPECT_EQ(read(u"CmmCount"), u"4");  // the built-in profiles, the target having none
    // The target now has a count of its own. With keep set it survives the copy; with keep at 0
    // the same copy puts it back to the built-in 4.
    WritePrivateProfileStringW(language_.c_str(), u"CmmCount", u"9", target.c_str());
    DispatchContextEvent(ctx_, kEventIniValuesCopied, &copy);
    EXPECT_EQ(read(u"CmmCount"), u"9");
    copy.keep = 0;
    DispatchContextEvent(ctx_, kEventIniValuesCopied, &copy);
    EXPECT_EQ(read(u"CmmCount"), u"4");
}

TEST_F(CmmProfiles, ReferencesPastTheCountStayWithoutAnActiveQualityList) {
    PutProfiles({u"Vivid", u"Photo"});
    // 202 means entry 2, but two profiles give only entries 0 and 1. Without a quality list to
    // take a choice from, the event leaves the value, and the index lookup answers -1.
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 202);
    DispatchContextEvent(ctx_, kEventColourProfilesChanged, nullptr);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingLine), 202u);
    EXPECT_EQ(GetCmmProfileIndexOfItem(ctx_, kId_wdmColorMatchingLine), -1);
}

TEST_F(CmmProfiles, ReferencesPastTheCountTakeTheActiveQualityListsChoices) {
    PutProfiles({u"Vivid", u"Photo"});
    // The companion gives a different value for all five settings, so the checks below show which
    // ones were taken over.
    PutActiveQualityList(
        "qdmColorMatchingMode=4\r\nwdmColorMatchingText=6\r\nwdmColorMatchingLine=3\r\n"
        "wdmColorMatchingImage=200\r\nqdmBrightness=7\r\n");
    SetFieldValue(ctx_, kId_qdmColorMatchingMode, 201);  // a valid reference
    SetFieldValue(ctx_, kId_wdmColorMatchingText, 5);    // a built-in choice
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 202);  // past the count
    // 215 means entry 15, far past the count. Its replacement 200 is itself a profile reference,
    // which is fine because entry 0 exists.
    SetFieldValue(ctx_, kId_wdmColorMatchingImage, 215);
    SetFieldValue(ctx_, kId_qdmBrightness, 2);
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmUserSetName), u"Mine");
    DispatchContextEvent(ctx_, kEventColourProfilesChanged, nullptr);
    // Only references past the count are replaced: 201 names the existing entry 1 and 5 is no
    // reference at all, so both stay in spite of the companion's 4 and 6.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmColorMatchingMode), 201u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingText), 5u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingLine), 3u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingImage), 200u);
    // The companion was read only for its choices: the rest of it does not stay.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBrightness), 2u);
    EXPECT_EQ(Text(FindFieldDescriptor(ctx_, kId_wdmUserSetName)), u"Mine");
}

TEST_F(CmmProfiles, AReferenceTheCompanionGivesNoChoiceForStaysAsItWas) {
    PutProfiles({u"Vivid", u"Photo"});
    // The companion exists but has no key for the line setting, so there is nothing to replace 202
    // with.
    PutActiveQualityList("qdmBrightness=7\r\n");
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 202);
    DispatchContextEvent(ctx_, kEventColourProfilesChanged, nullptr);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingLine), 202u);
    // The choices stay out of the quality lists themselves: the repair's read leaves
    // no quality-list mark on them.
    EXPECT_EQ(FindFieldDescriptor(ctx_, kId_wdmColorMatchingLine)->flags & kGroupMask, 0u);
}

TEST_F(CmmProfiles, CancelledUserSheetRestoresTheRememberedSelection) {
    // Adjust mode 1 with object 1 makes wdmColorMatchingLine the setting in force, the one changed
    // below.
    SetFieldValue(ctx_, kId_qdmAdjustMode, 1);
    SetFieldValue(ctx_, kId_qdmAdjustObject, 1);
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 7);
    // The value 7 must be remembered before the change to 9; the cancel event can bring back only
    // what was recorded here.
    RememberCmmSelection(ctx_);
    SetFieldValue(ctx_, kId_wdmColorMatchingLine, 9);
    DialogPage* outside = FindDialogPage(ctx_, kIdd_BASIC);  // not in the user-settings sheet
    // Cancelling a dialog outside the user-settings sheet must neither restore the value nor use
    // up the remembered one, since the second cancel still needs it.
    SubDialogEvent cancelled{outside, 0};
    DispatchContextEvent(ctx_, kEventSubDialogCancelled, &cancelled);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingLine), 9u);
    cancelled.dialog = FindDialogPage(ctx_, kIdd_DIALOG_USER_PQC);
    DispatchContextEvent(ctx_, kEventSubDialogCancelled, &cancelled);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorMatchingLine), 7u);
    // The restore raised event 35, which forgot the values.
    EXPECT_EQ(ctx_->working->rememberedColourFlags, 0u);
}

TEST_F(CmmProfiles, DensityPicturesAreAnsweredForTheirControlOnlyAndNoSliderRunsReversed) {
    // The handlers go by control id, so rows that are zero apart from the id are enough here.
    DialogControlRow sample{}, other{}, scroll{};
    sample.controlId = 3039;
    other.controlId = 3000;
    scroll.controlId = 3035;
    SetFieldValue(ctx_, kId_qdmTonerSaveDensityImage, 1);
    // The answer starts at 99 so that an untouched event can be told from an answered one. With
    // the density setting at 1, control 3039 gets 13, while the same picture on control 3000 keeps
    // its 99.
    PictureOverlayEvent overlay{&sample, 6990, 99};
    DispatchContextEvent(ctx_, kEventPictureOverlayQuery, &overlay);
    EXPECT_EQ(overlay.answer, 13u);
    PictureOverlayEvent elsewhere{&other, 6990, 99};
    DispatchContextEvent(ctx_, kEventPictureOverlayQuery, &elsewhere);
    EXPECT_EQ(elsewhere.answer, 99u);
    // The density sliders run as the colour balance sliders do: not reversed.
    ControlQueryEvent query{&scroll, 0};
    DispatchContextEvent(ctx_, kEventControlQuery, &query);
    EXPECT_EQ(query.answer, 0u);
}

}  // namespace
