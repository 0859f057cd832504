// Reloading the quality list of the user macro in force: the list's settings file
// brings back its quality and work-area settings, and its name only when the merge
// asks for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/context_fixture.h"

namespace {

// kId_qdmBrightness: a quality-list member outside the work area
// kId_wdmBrightnessText: a quality-list member of the work area
// kId_wdmBrightnessImage: a work-area member the file leaves out

class UserMacroQualityList : public OpenContextTest {
protected:
    void SetUp() override {
        OpenContextTest::SetUp();
        if (HasFatalFailure()) return;
        // The settings data folder, where the user INI and the list files live.
        CreateDirectoryW(u"C:\\_qvex", nullptr);
        const std::u16string section = GetPrinterSectionName(ctx_);
        const std::string header(section.begin(), section.end());
        ASSERT_TRUE(WriteMachineFile(u"C:\\_qvex\\Fine.qst",
                                     "[" + header + "]\r\nQstVersion=334\r\nQstMachine=121\r\nQstLanguage=" +
                                         std::to_string(GetFieldValue(ctx_, kId_qdmLanguageID)) +
                                         "\r\nqdmBrightness=7\r\nwdmBrightnessText=9\r\n"));
        // List 2 is the file above; list 0 names a file that is not there.
        PutList(u"QualityList2", u"C:\\_qvex\\Fine.qst");
        PutList(u"QualityList2Name", u"Fine");
        PutList(u"QualityList0", u"C:\\_qvex\\Gone.qst");
        PutList(u"QualityList0Name", u"Gone");
    }

    void PutList(const char16_t* key, const char16_t* value) {
        ASSERT_TRUE(WritePrivateProfileStringW(GetPrinterListSection(ctx_), key, value, GetUserIniPath(ctx_)));
    }
    std::u16string Name() {
        FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_wdmUserSetName);
        std::vector<WCHAR> text(GetPackedSize(field->packed) + 1, 0);
        GetFieldText(ctx_, field, text.data());
        return text.data();
    }
    // Settings the reload may change, set to values no list file holds.
    void Reset() {
        SetFieldValue(ctx_, kId_qdmBrightness, 3);
        SetFieldValue(ctx_, kId_wdmBrightnessText, 4);
        SetFieldValue(ctx_, kId_wdmBrightnessImage, 5);
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmUserSetName), u"Before");
    }
};

TEST_F(UserMacroQualityList, BringsTheListSettingsAndItsNameOnlyUnderTheRepairFlag) {
    struct {
        DWORD useMacro, macro, mergeFlags;
        bool loads;
        const char16_t* name;
    } cases[] = {
        {1, 34, 0, true, u"Before"},
        {1, 34, kMergeRunLegacy, true, u"Before"},
        {1, 34, kMergeKeepDisabled, true, u"Fine"},
        {1, 34, kMergeRun | kMergeKeepDisabled, true, u"Fine"},
        // No user macro, or a macro without a list of its own: nothing is read.
        {0, 34, kMergeKeepDisabled, false, u"Before"},
        {1, 31, kMergeKeepDisabled, false, u"Before"},
        {1, 40, kMergeKeepDisabled, false, u"Before"},
        // A list whose file is gone leaves the settings; its name still arrives.
        {1, 32, kMergeKeepDisabled, false, u"Gone"},
    };
    for (const auto& c : cases) {
        Reset();
        SetFieldValue(ctx_, kId_qdmUseUserMacro, c.useMacro);
        SetFieldValue(ctx_, kId_qdmUserPrintMacro, c.macro);
        ctx_->working->mergeFlags = c.mergeFlags;
        ReloadUserMacroQualityList(ctx_);
        SCOPED_TRACE(testing::Message() << "macro " << c.useMacro << "/" << c.macro << " flags " << c.mergeFlags);
        EXPECT_EQ(GetFieldValue(ctx_, kId_wdmBrightnessText), c.loads ? 9u : 4u);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBrightness), 3u) << "only work-area settings come from the list";
        EXPECT_EQ(GetFieldValue(ctx_, kId_wdmBrightnessImage), 5u) << "a setting the file lacks stays";
        EXPECT_EQ(Name(), c.name);
    }
}

}  // namespace
