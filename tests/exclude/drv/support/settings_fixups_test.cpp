// The settings fix-ups: margin functions, a status record's user size and the
// action setting stored under its common key.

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
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/color_profiles.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/option_enums.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/devmode.h"
#include "platform/profile.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

// Feeds the settings fix-ups prepared field values or a small status record, then reads the result
// back from the settings context or the user INI file. The margin fix-up depends on a switch
// field, the paper-size fix-up converts by the display unit field and updates the public paper
// fields together with their flags, and the action fix-up writes to the INI file. Each test sets
// the fields its fix-up depends on before calling it.
TEST_F(ApiServices, MarginFunctionsAreClearedOnlyWhenSwitchedOff) {
    const WORD cleared[] = {96, 97, 98, 99, 100, 101, 102, 539, 81, 82, 693, 694};
    // Starting from 1 makes the later zeros meaningful: they can only come from the clearing.
    for (WORD id : cleared) SetFieldValue(ctx_, id, 1);
    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 1);
    EXPECT_TRUE(NeedsMarginRecheck(ctx_, 14));
    EXPECT_TRUE(NeedsMarginRecheck(ctx_, 15));
    // 16 asks for no recheck even with the switch on, unlike 14 and 15.
    EXPECT_FALSE(NeedsMarginRecheck(ctx_, 16));
    ClearMarginsIfSwitchedOff(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, 96), 1u);

    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 0);
    EXPECT_FALSE(NeedsMarginRecheck(ctx_, 14));
    ClearMarginsIfSwitchedOff(ctx_);
    for (WORD id : cleared) EXPECT_EQ(GetFieldValue(ctx_, id), 0u) << id;
}

TEST_F(ApiServices, ARecordsUserSizeReachesThePublicRecord) {
    // 210 x 297 mm set with a millimetre display.
    const DWORD record[4] = {1, 256, 2100, 2970};
    // With unit 0 the record's numbers pass through unchanged, since they already are tenths of a
    // millimetre.
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    SetFieldValue(ctx_, kId_dmFields, DM_PAPERSIZE);
    ApplyRecordPaperSize(ctx_, record);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperSize), 256u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperWidth), 2100u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperLength), 2970u);
    // The paper-size flag gives way to the length and width flags, although dmPaperSize itself now
    // reads 256.
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmFields), static_cast<ULONGLONG>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

TEST_F(ApiServices, ARecordsUserSizeIsPublishedInTenthsOfAMillimetre) {
    // 8.5 x 11 inches set with an inch display is 215.9 x 279.4 mm in the public record.
    const DWORD record[4] = {1, 256, 850, 1100};
    // With unit 1 the record counts hundredths of an inch, each 2.54 tenths of a millimetre: 850
    // becomes 2159 and 1100 becomes 2794.
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    ApplyRecordPaperSize(ctx_, record);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperWidth), 2159u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmPaperLength), 2794u);
}

TEST_F(ApiServices, AnOversizeUserSizeStaysOutOfThePublicRecord) {
    // Width 65536 + 2100: its low 16 bits must not come back as a 210 mm paper.
    const DWORD record[4] = {1, 256, 65536 + 2100, 2970};
    SetFieldValue(ctx_, kId_qdmFuncSelectFreeShortOver, 1);
    // Zeroed first so that a truncated width would show: 67636 cut to 16 bits is 2100.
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
    // The lookup returns a pointer to the descriptor itself, so a copy is needed to tell whether
    // saving altered it.
    const FieldDescriptor before = *field;
    const std::u16string ini = GetUserIniPath(ctx_);
    SetFieldValue(ctx_, kId_qdmActionProof, 1);
    SaveActionSetting(ctx_, field, ini.c_str());
    EXPECT_EQ(field->valueName, before.valueName);
    EXPECT_EQ(field->packed, before.packed);
    WCHAR sections[2048] = {};
    // A null section name makes the call return the names of the file's sections, each ending in a
    // zero, with an empty name closing the list.
    GetPrivateProfileStringW(nullptr, nullptr, u"", sections, 2048, ini.c_str());
    bool found = false;
    for (const WCHAR* s = sections; *s != 0; s += std::u16string(s).size() + 1) {
        WCHAR value[32] = {};
        // The empty default leaves value[0] at zero where a section lacks the key, so one section
        // holding it is enough.
        GetPrivateProfileStringW(s, u"qdmAction", u"", value, 32, ini.c_str());
        found = found || value[0] != 0;
    }
    EXPECT_TRUE(found);
}

}  // namespace
