// The core's steps that look for a dialog control, on a Lineo 520 context whose
// control lists come from the dialog table itself rather than from a test's rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/api_state.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/setting_id_names.h"
#include "core/store/default_presets.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/context_fixture.h"

namespace {

bool ReadHostText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
void PutHostText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ControlSteps : public OpenContextTest {
protected:
    void SetUp() override {
        OpenContextTest::SetUp();
        if (HasFatalFailure()) return;
        CreateDirectoryW(u"C:\\_qvex", nullptr);  // the settings data folder
    }
    WORD OptionOf(const char* name) { return FindValueSymbolByName(name)->optionId; }
};

// Deleting a chapter row finds the chapter list 2800 of dialog 1044.
bool DeletesAChapterRow(SettingsContext* ctx) {
    ClearChapterRows(ctx);
    SetFieldValue(ctx, kId_wdmChapterMax, 10);
    SetFieldValue(ctx, kId_wdmChapterTrayMax, 8);
    SetFieldValue(ctx, kId_wdmChapterKind, 0);
    SetFieldValue(ctx, kId_wdmChapterTray, 1);
    SetFieldValue(ctx, kId_wdmChapterPrint, 0);
    const DWORD pages[] = {2, 4, 6, 0};
    if (InsertChapterPages(ctx, nullptr, pages, nullptr) != 0) return false;
    ApiState api{};
    api.chapterValue = 1;
    ctx->working->interfaceState = &api;
    const int answer = DeleteChapterRow(ctx);
    ctx->working->interfaceState = nullptr;
    return answer == 0 && GetChapterRow(ctx, 0)->page == 2 && GetChapterRow(ctx, 1)->page == 6;
}

// Module data request 1 copies a stored profile's name through the name item 2823 of 4011.
bool CopiesAProfileName(SettingsContext* ctx) {
    const std::u16string section = std::u16string(u"ColorMatching0") + StoreSettingsLanguageCode(ctx);
    WritePrivateProfileStringW(section.c_str(), u"qdmColorMatchingMode", u"Vivid", GetUserIniPath(ctx));
    SetCmmCount(ctx, 1);
    WCHAR name[32] = {};
    ModuleDataRequest request{};
    request.value[0] = 0;
    request.first = name;
    request.capacity = 32;
    return HandleModuleDataRequest(ctx, 1, &request) == 1 && std::u16string(name) == u"Vivid";
}

// The inch clamp finds the size edits of dialog 1041 and brings the size into range.
bool ClampsAnInchSize(SettingsContext* ctx) {
    SetFieldValue(ctx, kId_qdmDspUnit, 1);
    SetFieldValue(ctx, kId_dmPaperSize, 256);
    SetFieldValue(ctx, kId_wdmInputFreeSizeType, 1);
    SetFieldValue(ctx, kId_qdmPaperINCHLength, 99999);
    ClampInchCustomSize(ctx);
    return GetFieldValue(ctx, kId_qdmPaperINCHLength) < 99999;
}

TEST_F(ControlSteps, TheCoresStepsFindTheirControlsInTheTables) {
    struct { const char* step; bool (*run)(SettingsContext*); } steps[] = {
        {"a chapter row deleted", DeletesAChapterRow},
        {"request 1 copying a profile name", CopiesAProfileName},
        {"an inch size clamped", ClampsAnInchSize},
    };
    for (auto s : steps) EXPECT_TRUE(s.run(ctx_)) << s.step;
}

TEST_F(ControlSteps, APresetFileIsRefusedByThePresetListsAlert) {
    // The preset list's alert is the job type's: while a held job lacks its user ID,
    // no preset can be taken; with a normal print the same file is usable.
    const std::u16string file = u"C:\\_qvex\\preset.qst";
    ASSERT_NE(ExportSettingsFile(printer_, file.c_str(), 0, ctx_), 0);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, OptionOf("PrnMethod_8"));
    EXPECT_EQ(IsPresetFileUsable(file.c_str(), ctx_), 0);
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, OptionOf("PrnMethod_0"));
    EXPECT_EQ(IsPresetFileUsable(file.c_str(), ctx_), 1);
    // A damaged file is never usable; one of another version is left unjudged.
    std::string sound;
    ASSERT_TRUE(ReadHostText(HostPath(file), &sound));
    const struct {
        const char* what;
        std::string text;
        int usable;
    } cases[] = {
        {"cut inside its last line", sound.substr(0, sound.size() - 3), 0},
        {"zero-filled", std::string(sound.size(), '\0'), 0},
        {"another version", std::string(sound).replace(sound.find("QstVersion=") + 11, 3, "299"), 1},
    };
    for (const auto& c : cases) {
        PutHostText(HostPath(file), c.text);
        EXPECT_EQ(IsPresetFileUsable(file.c_str(), ctx_), c.usable) << c.what;
    }
}

// The control id the job type's first alert answer names, or 0.
WORD UserIdAnswerControl(SettingsContext* ctx) {
    const ModelImage* image = ctx->modelImage;
    ItemConstraintRecord constraint{};
    AlertRule alert{};
    AlertActionRule answer{};
    if (image == nullptr ||
        !ReadImageRecord(image, FindItemConstraintByKey(FindSymbolByName("QPD_PrnMethod")->symbolKey, ctx), &constraint) ||
        !ReadImageRecord(image, RuleOffset(constraint.alerts), &alert) ||
        !ReadImageRecord(image, RuleOffset(alert.alertAction), &answer) || answer.dialogId != 1019)
        return 0;
    return answer.controlId;
}

TEST_F(ControlSteps, EachModelsRulesMeetTheTablesControls) {
    const DialogControlRow* edit = FindControlBySymbolName(nullptr, FindDialogPage(nullptr, kIdd_DIALOG_PRINTTYPE), "QPD_IDC_PRINTTYPE_EDIT_USERID2");
    ASSERT_NE(edit, nullptr);
    for (LineoModel model : {LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630}) {
        const int number = static_cast<int>(model);
        HANDLE printer = InstallPrinter(model, Brand::Vorna, u"Lineo " + std::u16string(1, static_cast<char16_t>(u'0' + number / 100)));
        ASSERT_NE(printer, nullptr) << static_cast<int>(model);
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(ctx, nullptr) << static_cast<int>(model);
        EXPECT_EQ(UserIdAnswerControl(ctx), static_cast<WORD>(edit->controlId)) << static_cast<int>(model);
        EXPECT_NE(FindItemConstraintByKey(640, ctx), 0u) << static_cast<int>(model);  // the preset list's rules
        const DialogControlRow* label = FindControlById(ctx, FindDialogPage(ctx, kIdd_PRESET), 5200);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(FindItemNodeByKey(label->symbolKey, ctx), 0u) << static_cast<int>(model);  // no item, no node
        DisposeSettingsContext(ctx, kReleaseDestroy);
    }
}

}  // namespace
