// The settings services of the driver interface: the optional functions a driver INI
// switches on, the extended capabilities, the fixed tables, the offer tests and
// option walks, the colour profiles of the module data, the fix-ups, and the load-
// share rows that Enable finds offered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "exclude/drv/api_switches.h"
#include "exclude/drv/color_profiles.h"
#include "exclude/drv/load_share_table.h"
#include "exclude/drv/offer_tests.h"
#include "exclude/drv/option_enums.h"
#include "exclude/drv/settings_fixups.h"
#include "platform/devmode.h"
#include "platform/profile.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

// One handle on a Lineo 520, its context and its printer open for the test, as a
// call of the interface has it.
class ApiServices : public ApiTest {
protected:
    // The order is fixed: the base fixture comes up before the install, the context can only be
    // looked up once Enable has given a live handle, and the printer is opened on that context. A
    // failed assertion stops here, but gtest still runs TearDown.
    void SetUp() override {
        ApiTest::SetUp();
        name_ = Install();
        handle_ = Enable(name_);
        ASSERT_NE(handle_, 0u);
        ctx_ = FindApiHandleContext(handle_);
        ASSERT_TRUE(OpenApiPrinter(ctx_, &printer_, nullptr));
    }
    // Undoes SetUp in reverse: the printer goes back before the base fixture is taken down.
    void TearDown() override {
        CloseApiPrinter(printer_);
        ApiTest::TearDown();
    }

    std::string name_;
    ApiHandle handle_ = 0;
    // Borrowed from the handle and never freed here; once the handle is disabled, the lookup
    // answers null for it and this pointer must not be used.
    SettingsContext* ctx_ = nullptr;
    HANDLE printer_ = nullptr;
};

// QVEXAPIFunc1 is a sum of bits. 1025 is 1024 + 1, which turns on function 1 and the extended
// switch; 6 is 2 + 4, which turns on functions 2 and 3.
TEST_F(ApiServices, TheDriverIniSwitchesOptionalFunctionsOn) {
    struct {
        const char* ini;
        int f1, f2, f3, f400;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {"[QVEXAPI]\nQVEXAPIFunc1=1025\n", 1, 0, 0, 1},
        {"[QVEXAPI]\nQVEXAPIFunc1=6\n", 0, 1, 1, 0},
    };
    // The handle stays open across the rows, so each answer has to follow the INI as it stands
    // now. The last row shows that function 1, on in the row before, does not stick.
    for (const auto& c : cases) {
        WriteDriverIni(c.ini);
        EXPECT_EQ(IsApiFunction1On(ctx_), c.f1) << c.ini;
        EXPECT_EQ(IsApiFunction2On(ctx_), c.f2) << c.ini;
        EXPECT_EQ(IsApiFunction3On(ctx_), c.f3) << c.ini;
        EXPECT_EQ(IsApiFunctionSwitchOn(ctx_, kApiFunctionExtended4), c.f400) << c.ini;
    }
}

// The INI offers version 21 so that the offer does not cap the versions requested below, and 1024
// switches on the extended function. The version check comes before Init because Init puts the
// lower of offered and requested in force.
TEST_F(ApiServices, ExtendedCapabilitiesFollowTheVersionInForce) {
    WriteDriverIni("[QVEXAPI]\nQVEXAPIVer=21\nQVEXAPIFunc1=1024\n");
    QVEXDrvCheckAPIVer(name_.c_str());
    struct {
        LONG version;
        int function4, headerFooter;
    } cases[] = {{16, 0, 0}, {17, 1, 0}, {18, 1, 0}};
    // The first extended function needs more than its switch: it answers 0 at version 16 and 1
    // from 17 on. The header and footer lock stays 0 in all three rows.
    for (const auto& c : cases) {
        Init(handle_, c.version);
        EXPECT_EQ(CapsExtendedFunction4(ctx_, 0x40000, nullptr), c.function4) << c.version;
        EXPECT_EQ(CapsHeaderFooterLock(ctx_, 0x50000, nullptr), c.headerFooter) << c.version;
    }
    // Version 18 is still in force from the last row, so only the field's value changes between
    // the two answers.
    SetFieldValue(ctx_, kId_qdmMachineTypeColor, 1);
    EXPECT_EQ(CapsMachineTypeColor(ctx_, 0x30000, nullptr), 1);
    SetFieldValue(ctx_, kId_qdmMachineTypeColor, 0);
    EXPECT_EQ(CapsMachineTypeColor(ctx_, 0x30000, nullptr), 0);
}

// These tables are fixed data, so the test needs neither a printer nor a handle.
TEST(ApiTables, PaletteTraySlotsAndWatermarkKinds) {
    EXPECT_EQ(FindPaletteColor(7), nullptr);
    const PaletteColor* cyan = FindPaletteColor(4);
    ASSERT_NE(cyan, nullptr);
    EXPECT_EQ((std::vector<int>{cyan->red, cyan->green, cyan->blue}), (std::vector<int>{0, 255, 255}));
    EXPECT_EQ(std::vector<LONG>(kCaps30ValueList, kCaps30ValueList + kCaps30ValueCount),
              (std::vector<LONG>{1, 2, 3, 128}));
    // A code does not identify one slot: 27 and 28 both carry 4. Gathering every match, not just
    // the first, makes a lost or added duplicate show up.
    std::vector<int> slotsOfCode4;
    for (int i = 0; i < kTraySlotCount; ++i)
        if (kTraySlotCodes[i] == 4) slotsOfCode4.push_back(i);
    EXPECT_EQ(slotsOfCode4, (std::vector<int>{27, 28}));
    EXPECT_EQ(kTraySlotCodes[3], 256);
    EXPECT_EQ(kTraySlotCodes[29], 286);
}

// The walks answer a count, or -1 when the item has no options to walk. The search by value
// answers 0 both for an unknown value and for an item without options, so its 0 does not tell the
// two apart.
TEST_F(ApiServices, OptionWalksTakePickOneItemsOnly) {
    WORD values[8] = {};
    EXPECT_EQ(EnumOptionValuesAll(ctx_, values, kId_dmOrientation), 2);
    EXPECT_EQ((std::vector<WORD>{values[0], values[1]}), (std::vector<WORD>{1, 2}));
    EXPECT_EQ(FindOptionByValue(ctx_, kId_dmOrientation, 2), 2027);
    EXPECT_EQ(FindOptionByValue(ctx_, kId_dmOrientation, 9), 0);
    // A Boolean item has no options to walk.
    EXPECT_EQ(EnumOptionValues(ctx_, values, 246, 0), -1);
    EXPECT_EQ(EnumOptionNames(ctx_, nullptr, 64, 246, 0), -1);
    EXPECT_EQ(FindOptionByValue(ctx_, 246, 1), 0);
    // With a null buffer the count still comes back, so a caller can learn how many names there
    // are before providing room.
    EXPECT_EQ(EnumOptionNamesAll(ctx_, nullptr, 64, kId_dmOrientation), 2);
}

TEST_F(ApiServices, OfferTestsAskTheModelsRules) {
    EXPECT_EQ(IsSettingSelectable(ctx_, kId_dmOrientation, 0, kOfferNotDisabled | kOfferNotRestricted), 1);
    EXPECT_EQ(IsSettingSelectable(ctx_, kId_qdmLoadShare, 0, 0), 0);  // no item in this model
    EXPECT_EQ(IsDialogControlUsable(ctx_, 1002, 0x7FFF, 0), 0);
    EXPECT_EQ(GetEffectiveItemNode(kId_qdmLoadShare, ctx_), 0u);
    EXPECT_EQ(GetEffectiveItemNode(kId_dmOrientation, ctx_), GetItemNode(kId_dmOrientation, ctx_));

    // Trying a value in mode 1: with no alert of the item holding, the tried value stays.
    SetFieldValue(ctx_, kId_dmOrientation, 1);
    EXPECT_EQ(SelectsAlertMessage(ctx_, kId_dmOrientation, 10205, 2, 1), 0);
    // The field held 1 before the call, so the 2 read back can only come from the value being
    // tried. A caller that merely wants to probe must put the old value back itself.
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmOrientation), 2u);

    EXPECT_FALSE(IsUserMacro160(ctx_));
    SetFieldValue(ctx_, kId_qdmUseUserMacro, 1);
    SetFieldValue(ctx_, kId_qdmUserPrintMacro, 160);
    EXPECT_TRUE(IsUserMacro160(ctx_));

    // The two flags are stepped through 1/1, 1/0 and 0/0. The non-admin test is true only for the
    // middle pair, with the terminal services flag set and the admin flag clear.
    SetTSEFlag(ctx_, 1);
    SetAdminFlag(ctx_, 1);
    EXPECT_TRUE(IsTerminalServicesContext(ctx_));
    EXPECT_FALSE(IsTerminalServicesNonAdmin(ctx_));
    SetAdminFlag(ctx_, 0);
    EXPECT_TRUE(IsTerminalServicesNonAdmin(ctx_));
    SetTSEFlag(ctx_, 0);
    EXPECT_FALSE(IsTerminalServicesContext(ctx_));
}

// Each profile has its own INI section, named from a zero-based index, while the number of
// profiles is set separately through SetCmmCount. Both parts have to be in place before a profile
// is loaded.
TEST_F(ApiServices, ColourProfilesComeThroughTheModuleData) {
    EXPECT_EQ(GetColorProfileCount(ctx_), 0);
    const std::u16string ini = GetUserIniPath(ctx_);
    const char16_t* names[] = {u"Vivid", u"Photo"};
    for (int i = 0; i < 2; ++i) {
        WCHAR section[64];
        FormatCmmSection(ctx_, section, 64, i);
        WritePrivateProfileStringW(section, u"qdmColorMatchingMode", names[i], ini.c_str());
        WritePrivateProfileStringW(section, u"wdmColorProfilePath", u"C:\\icc\\p.icm", ini.c_str());
    }
    SetCmmCount(ctx_, 2);
    EXPECT_EQ(GetColorProfileCount(ctx_), 2);
    WCHAR name[kColorProfileNameChars] = {};
    // Loading index 1 before index 0 shows that the index picks the section, not the order of
    // calls, and that the second load replaces what the first left in the shared buffer.
    ASSERT_EQ(LoadColorProfile(ctx_, 1, name), 1);
    EXPECT_EQ(std::u16string(name), u"Photo");
    ASSERT_EQ(LoadColorProfile(ctx_, 0, name), 1);
    EXPECT_EQ(std::u16string(name), u"Vivid");
}

TEST_F(ApiServices, MarginFunctionsAreClearedOnlyWhenSwitchedOff) {
    // All of these start at 1, so a 0 found later can only come from the clearing call.
    const WORD cleared[] = {96, 97, 98, 99, 100, 101, 102, 539, 81, 82, 693, 694};
    for (WORD id : cleared) SetFieldValue(ctx_, id, 1);
    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 1);
    EXPECT_TRUE(NeedsMarginRecheck(ctx_, 14));
    EXPECT_TRUE(NeedsMarginRecheck(ctx_, 15));
    EXPECT_FALSE(NeedsMarginRecheck(ctx_, 16));
    ClearMarginsIfSwitchedOff(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, 96), 1u);

    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 0);
    EXPECT_FALSE(NeedsMarginRecheck(ctx_, 14));
    ClearMarginsIfSwitchedOff(ctx_);
    for (WORD id : cleared) EXPECT_EQ(GetFieldValue(ctx_, id), 0u) << id;
}

// Entries 1, 2 and 3 of the record are the paper size, width and length; size 256 is the
// user-defined paper. The public record ends with the width and length bits in place of the paper
// size bit, although dmPaperSize itself is set to 256.
TEST_F(ApiServices, ARecordsUserSizeReachesThePublicRecord) {
    const DWORD record[4] = {1, 256, 2100, 2970};
    SetFieldValue(ctx_, kId_dmFields, DM_PAPERSIZE);
    ApplyRecordPaperSize(ctx_, record);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperSize), 256u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperWidth), 2100u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperLength), 2970u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmFields), static_cast<ULONGLONG>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

TEST_F(ApiServices, ARecordsUserSizeIsPublishedInTenthsOfAMillimetre) {
    // 8.5 x 11 inches set with an inch display is 215.9 x 279.4 mm in the public record.
    const DWORD record[4] = {1, 256, 850, 1100};
    // The unit must be set before the record is applied, because it decides the conversion: 850
    // hundredths of an inch times 2.54 gives 2159, and 1100 gives 2794.
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    ApplyRecordPaperSize(ctx_, record);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperWidth), 2159u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperLength), 2794u);
}

TEST_F(ApiServices, AnOversizeUserSizeStaysOutOfThePublicRecord) {
    // Width 65536 + 2100: its low 16 bits must not come back as a 210 mm paper.
    const DWORD record[4] = {1, 256, 65536 + 2100, 2970};
    SetFieldValue(ctx_, kId_qdmFuncSelectFreeShortOver, 1);
    // Zeroed first so that any write shows. The length of 2970 would fit by itself, but it stays
    // out together with the width, and dmFields keeps its paper size bit.
    SetFieldValue(ctx_, kId_dmPaperWidth, 0);
    SetFieldValue(ctx_, kId_dmPaperLength, 0);
    SetFieldValue(ctx_, kId_dmFields, DM_PAPERSIZE);
    ApplyRecordPaperSize(ctx_, record);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperWidth), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperLength), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmFields), static_cast<ULONGLONG>(DM_PAPERSIZE));
}

TEST_F(ApiServices, AnActionIsSavedUnderTheCommonKeyAndTheDescriptorStays) {
    FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_qdmActionProof);
    ASSERT_NE(field, nullptr);
    // A copy by value, since field points at the live descriptor and comparing through it
    // afterwards would only compare it with itself.
    const FieldDescriptor before = *field;
    const std::u16string ini = GetUserIniPath(ctx_);
    SetFieldValue(ctx_, kId_qdmActionProof, 1);
    SaveActionSetting(ctx_, field, ini.c_str());
    EXPECT_EQ(field->valueName, before.valueName);
    EXPECT_EQ(field->packed, before.packed);
    WCHAR sections[2048] = {};
    // A null section name asks for the names of all sections, each ended by a null and the list by
    // an empty string. The loop therefore steps by length plus one and accepts the key in
    // whichever section holds it.
    GetPrivateProfileStringW(nullptr, nullptr, u"", sections, 2048, ini.c_str());
    bool found = false;
    for (const WCHAR* s = sections; *s != 0; s += std::u16string(s).size() + 1) {
        WCHAR value[32] = {};
        GetPrivateProfileStringW(s, u"qdmAction", u"", value, 32, ini.c_str());
        found = found || value[0] != 0;
    }
    EXPECT_TRUE(found);
}

// Two printers whose model descriptions offer different load-share values: what
// each Enable finds stays available.
class LoadShareModels : public ApiTest {
protected:
    // Rewrites the model's description in the driver folder so that it offers LoadShare_0 plus the
    // given options, which are separated by single spaces. Call it before Enable reads the model.
    // The source description must contain both texts searched for, as they fix where the new parts
    // go.
    void OfferLoadShare(LineoModel model, const std::string& options) {
        const std::u16string file = ModelDescriptionFile(model);
        std::string text = ReadSourceFile("models/" + std::string(file.begin(), file.end()));
        const std::string after = "*CloseUI: *QPD_Orientation\n";
        // Inserting after the whole closing line keeps the new item beside the orientation item
        // instead of nested inside it.
        text.insert(text.find(after) + after.size(),
                    "*OpenUI *QPD_LoadShare: PickOne\n*DefaultQPD_LoadShare: LoadShare_0\n"
                    "*QPD_LoadShare: IDList{ LoadShare_0 " + options + " }\n*CloseUI: *QPD_LoadShare\n");
        std::string rules = "*Item 90=LoadShareRules: { {LoadShare_0 NULL NULL NULL}";
        // Adds one rule row per option: "LoadShare_1 LoadShare_18" yields {LoadShare_1 NULL NULL
        // NULL} and {LoadShare_18 NULL NULL NULL}. The last option has no space after it, so its
        // end is the string's end and the next start lies past it, which ends the loop.
        for (size_t at = 0; at < options.size();) {
            size_t end = options.find(' ', at);
            if (end == std::string::npos) end = options.size();
            rules += " {" + options.substr(at, end - at) + " NULL NULL NULL}";
            at = end + 1;
        }
        rules += " }\n*Exclusive: { QPD_LoadShare NULL NULL LoadShareRules NULL NULL NULL NULL }\n";
        text.insert(text.find("*CommandString 1"), rules);
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\" + file, text));
    }
    // Values come in the table's row order, not in the order in which models were enabled; that is
    // why 16 stands before 1 in the expected lists.
    std::vector<DWORD> Available() {
        std::vector<DWORD> values;
        for (const LoadShareRow& row : gLoadShareTable)
            if (row.available) values.push_back(row.settingValue);
        return values;
    }
};

// The load-share table is shared by all handles, so availability gathers across models. 0 appears
// although neither option list names it, because the helper adds LoadShare_0 to each description.
TEST_F(LoadShareModels, EveryEnableAddsWhatItsModelOffers) {
    const std::string a = Install(LineoModel::Lineo520);
    const std::string b = Install(LineoModel::Lineo410);
    OfferLoadShare(LineoModel::Lineo520, "LoadShare_16");
    OfferLoadShare(LineoModel::Lineo410, "LoadShare_1 LoadShare_18");
    EXPECT_TRUE(Available().empty());
    ASSERT_NE(Enable(a), 0u);
    EXPECT_EQ(Available(), (std::vector<DWORD>{0, 16}));
    // The second model does not offer 16, yet 16 stays: an Enable adds its own values and
    // withdraws none.
    ASSERT_NE(Enable(b), 0u);
    EXPECT_EQ(Available(), (std::vector<DWORD>{0, 16, 1, 18}));
    // Closing the handles clears nothing.
    for (ApiHandle handle : std::vector<ApiHandle>(handles_)) Disable(handle);
    EXPECT_EQ(Available(), (std::vector<DWORD>{0, 16, 1, 18}));
}

}  // namespace
