// The status set handlers through the set dispatch: each family's main path and its
// refusals, the codes a refusal stores, the custom paper size with its public fields,
// and the trial of a switched value that leaves no trace.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/value_names.h"
#include "core/settings/units.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/enable_steps.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_finishing.h"
#include "exclude/drv/status_set/status_set_functions.h"
#include "exclude/drv/status_set/status_set_paper.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/status_set/status_set_values.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/status_paper_units.h"
#include "platform/devmode.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"

namespace {

// A 32-byte status record of DWORDs: the version, then words from offset 4, and the
// switch at offset 28.
struct Record32 {
    DWORD words[8] = {};
};
Record32 Rec(std::initializer_list<DWORD> fromOffset4, DWORD functionSwitch = 1, DWORD version = 1) {
    Record32 r;
    r.words[0] = version;
    int i = 1;
    for (DWORD w : fromOffset4) r.words[i++] = w;
    r.words[7] = functionSwitch;
    return r;
}

// Numbers stand in for the items the shipped description lacks; the N-up list gains
// the imposition layout.
class StatusSet : public DispatchTest {
protected:
    static std::string Numeric(const char* name, const char* values) {
        return std::string("*OpenUI *QPD_") + name + ": Numeric\n*NumericValue: 0 \"" + values + "\"\n*CloseUI: *QPD_" +
               name + "\n";
    }
    std::string ExtraModelText() override {
        std::string text;
        text += Numeric("Brightness", "1 0 -50 50 1 1 1 1");
        text += Numeric("CoverMediaType", "1 1 0 300 1 1 1 1");
        text += Numeric("NUPPOSTKind", "1 0 0 11 1 1 1 1");
        for (const char* name : {"HFDatePosi", "HFDateForm", "HFPagePosi", "HFPageForm", "HFStrPosi", "HFStrForm"})
            text += Numeric(name, "1 1 0 9 1 1 1 1");
        text += Numeric("HFFontPoint", "1 10 6 72 1 1 1 1");
        return text;
    }
    static bool Replace(std::string& text, const std::string& what, const std::string& with) {
        const size_t at = text.find(what);
        if (at == std::string::npos) return false;
        text.replace(at, what.size(), with);
        return true;
    }
    // The N-up list and the layout kinds gain the imposition layout. The shipped paper
    // and output paper lists offer the custom sizes already.
    bool EditModelText(std::string& text) override {
        return Replace(text, "*QPD_NUPType: IDList{ OFF 2IN1P1 4IN1P1 }",
                       "*QPD_NUPType: IDList{ OFF 2IN1P1 4IN1P1 DOUBLE }") &&
               Replace(text, "*QPD_NUPPOSTKind: IDList{ NUPPOSTKind_1 NUPPOSTKind_2 }",
                       "*QPD_NUPPOSTKind: IDList{ NUPPOSTKind_1 NUPPOSTKind_2 NUPPOSTKind_11 }");
    }

    int Set(DWORD id, void* record) { return DispatchStatusSet(ctx_, id, record, changed_.data(), 0); }
    int Set(DWORD id, Record32& record) { return Set(id, record.words); }
    ULONGLONG Get(WORD id) const { return GetFieldValue(ctx_, id); }

    std::vector<BYTE> changed_ = std::vector<BYTE>(64, 0);
};

TEST_F(StatusSet, FamiliesApplyTheirValues) {
    struct Case {
        const char* what;
        DWORD id;
        Record32 record;
        WORD setting;
        ULONGLONG expected;
    } cases[] = {
        {"copies", 9, Rec({12}), kId_dmCopies, 12},
        {"scale switched off ignores a type of 99", 11, Rec({99}, 0), kId_qdmFuncSelectScale, 0},
        {"one paper type for five sheets", 66, Rec({260}), kId_qdmReverseCoverMediaType, 260},
        {"two pages per sheet", 14, Rec({1}), kId_qdmNUPPOSTKind, 1},
        {"duplex bound on the left", 15, Rec({3, 254, 254}), kId_qdmMarginEven, 1200},
        {"index shift on index paper", 62, Rec({2}), kId_qdmExtOutputShiftPrint, 1},
        // Last: the N-up and duplex lists of the shipped description are portrait ones.
        {"orientation", 6, Rec({2}), kId_dmOrientation, 2},
    };
    for (Case& c : cases) {
        if (c.id == 62) SetFieldValue(ctx_, kId_qdmMediaType, 272);
        EXPECT_EQ(Set(c.id, c.record), 0) << c.what;
        EXPECT_EQ(Get(c.setting), c.expected) << c.what;
    }
    // The four other sheets took the paper type too, and the public record names the
    // copies and orientation it now carries.
    for (WORD id : {kId_qdmCoverMediaType, kId_qdmBackCoverMediaType, kId_qdmMPInputMediaType, kId_qdmChapterMediaType})
        EXPECT_EQ(Get(id), 260u) << id;
    EXPECT_EQ(Get(kId_dmFields) & (DM_COPIES | DM_ORIENTATION), static_cast<ULONGLONG>(DM_COPIES | DM_ORIENTATION));
}

// Toner saving set by a program: the density type follows the level as it does when
// the level is chosen on the print-quality page (standard, maximum, and densities of
// their own for text, lines and photos with the custom level).
TEST_F(StatusSet, TonerSavingBringsTheDensityTypeOfItsLevel) {
    struct {
        DWORD level;
        ULONGLONG densityType;
    } cases[] = {{2, 2}, {0, 256}, {1, 1}};
    for (const auto& c : cases) {
        Record32 record = Rec({c.level});
        EXPECT_EQ(Set(264, record), 0) << c.level;
        EXPECT_EQ(Get(kId_qdmFuncSelectTonerSave), 1u) << c.level;
        EXPECT_EQ(Get(kId_qdmTonerSave), c.level);
        EXPECT_EQ(Get(kId_qdmTonerSaveDensityType), c.densityType) << c.level;
    }
}

TEST_F(StatusSet, RefusalsStoreTheirReasonAndLeaveTheSettings) {
    struct Case {
        const char* what;
        DWORD id;
        Record32 record;
        int error;
    } cases[] = {
        {"a tray the model does not have", 2, Rec({11}), 7},
        {"index shift on plain paper", 62, Rec({1}), 15},
        {"index shift value above 2", 62, Rec({3}), 7},
        {"back cover on both sides without duplex", 64, Rec({3, 1}), 15},
        {"back cover mode 4", 64, Rec({4, 1}), 7},
        {"page separation without the interface switch", 73, Rec({1}), 7},
        {"page separation without the switch, value 0", 73, Rec({0}), 7},
        {"N-up of no layout while the kind is locked", 14, Rec({0}), 7},
        {"custom paper of width 0", 7, Rec({256, 0, 2970}), 7},
        {"custom output paper in a version-1 record", 8, Rec({448, 2100, 2970}), 7},
    };
    SetFieldValue(ctx_, kId_qdmLock000InfoBitNupKind, 1);
    for (Case& c : cases) {
        const std::vector<BYTE> before = SettingsRecordBytes();
        SetLastError(0);
        EXPECT_EQ(Set(c.id, c.record), -1) << c.what;
        EXPECT_EQ(LastError(), c.error) << c.what;
        EXPECT_EQ(SettingsRecordBytes(), before) << c.what;
    }
}

TEST_F(StatusSet, HandlersRefuseWhatTheyCannotApply) {
    Record32 noPlanes = Rec({0, 0, 0, 0});
    EXPECT_EQ(SetCmykPlanes(ctx_, 35, noPlanes.words, nullptr, 0), -1);
    // No available row of the load-share table: this model offers no load-share choice.
    Record32 loadShare = Rec({0});
    EXPECT_EQ(SetLoadShare(ctx_, 61, loadShare.words, nullptr, 0), -1);
}

TEST_F(StatusSet, ABackCoverOfModeZeroOnlyClearsItsSwitch) {
    SetFieldValue(ctx_, kId_qdmFuncSelectBack, 1);
    SetFieldValue(ctx_, kId_qdmBackCoverType, 2);
    Record32 record = Rec({0, 99, 99});
    EXPECT_EQ(SetBackCover(ctx_, 64, record.words, nullptr, 0), 1);
    EXPECT_EQ(Get(kId_qdmFuncSelectBack), 0u);
    EXPECT_EQ(Get(kId_qdmBackCoverType), 2u);
}

TEST_F(StatusSet, PerObjectValuesGoToTheObjectBeingEdited) {
    SetFieldValue(ctx_, kId_qdmAdjustMode, 1);
    SetFieldValue(ctx_, kId_qdmAdjustObject, 2);
    SetFieldValue(ctx_, kId_qdmBrightness, 5);
    StatusPerObjectRecord record{};
    record.version = 1;
    record.value = -20;
    EXPECT_EQ(SetPerObjectValue(ctx_, 40, &record, nullptr, 0), 1);
    EXPECT_EQ(static_cast<LONG>(Get(kId_wdmBrightnessImage)), -20);
    EXPECT_EQ(Get(kId_qdmBrightness), 5u);
    // Out of the model's range: refused, nothing written.
    record.value = 51;
    EXPECT_EQ(SetPerObjectValue(ctx_, 40, &record, nullptr, 0), -1);
    EXPECT_EQ(static_cast<LONG>(Get(kId_wdmBrightnessImage)), -20);
    // The automatic colour mode is taken only where the capability lists it.
    record.value = 255;
    EXPECT_EQ(SetPerObjectValue(ctx_, 39, &record, nullptr, 0), -1);
}

TEST_F(StatusSet, ImpositionLayoutsCameWithVersion15) {
    Record32 record = Rec({129});
    FrameDouble().version = 14;
    EXPECT_EQ(Set(14, record), -1);
    FrameDouble().version = 15;
    EXPECT_EQ(Set(14, record), 0);
    EXPECT_EQ(Get(kId_qdmNUPType), 129u);
    EXPECT_EQ(Get(kId_qdmNUPPOSTKind), 11u);
    EXPECT_EQ(Get(kId_qdmFuncSelectNup), 1u);
}

TEST_F(StatusSet, ALockedDuplexKeepsToTheTypesItAllows) {
    // The locked list has no "off": duplex cannot be switched off under the lock.
    Record32 off = Rec({0}, 0);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDuplex, 1);
    EXPECT_EQ(Set(15, off), -1);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDuplex, 0);
    EXPECT_EQ(Set(15, off), 0);
    EXPECT_EQ(Get(kId_qdmFuncSelectDuplex), 0u);
}

TEST_F(StatusSet, HeaderAndFooterMaskTheFlagsAndNeedAnInstalledFont) {
    StatusHeaderFooterRecord record{};
    record.version = 1;
    record.flags = 0x0F;
    std::memcpy(record.fontName, "No Such Face", 13);
    record.fontPoint = 10;
    record.datePosition = record.dateFormat = record.pagePosition = record.pageFormat = 1;
    record.textPosition = 1;
    record.textFormat = 2;
    std::memcpy(record.text, "Draft", 6);
    FrameDouble().version = 10;
    EXPECT_EQ(Set(47, &record), -1);
    EXPECT_EQ(LastError(), kSetErrorFontMissing);
    EXPECT_EQ(record.flags, 7u);

    std::memcpy(record.fontName, "Arial", 6);
    // A text that fills its field without a terminator is cut at the field's end.
    std::memset(record.text, 'x', sizeof(record.text));
    EXPECT_EQ(Set(47, &record), 0);
    EXPECT_EQ(Get(kId_qdmHFFuncSelectString), 1u);
    EXPECT_EQ(Get(kId_qdmFuncSelectMargin), 1u);
    WCHAR text[64] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_qdmHFString), text);
    EXPECT_EQ(std::u16string(text), std::u16string(32, u'x'));
}

TEST_F(StatusSet, ACustomPaperIsStoredWithItsShorterSideAsWidth) {
    SetFieldValue(ctx_, kId_dmDefaultSource, kVal_TRAY2);  // tray 1 feeds no custom size
    Record32 record = Rec({256, 2970, 2100});
    ASSERT_EQ(Set(7, record), 0);
    EXPECT_EQ(record.words[2], 2100u);
    EXPECT_EQ(record.words[3], 2970u);
    EXPECT_EQ(Get(kId_dmPaperSize), 256u);
    EXPECT_EQ(Get(kId_qdmFuncSelectFreeShortOver), 0u);
    EXPECT_EQ(Get(kId_dmPaperWidth), 2100u);
    EXPECT_EQ(Get(kId_dmPaperLength), 2970u);
    EXPECT_EQ(Get(kId_qdmPaperFreeSizeWidth), static_cast<ULONGLONG>(DisplayToInternalUnits(kUnitMetric, 2100, 1200)));
}

TEST_F(StatusSet, ACustomPaperBeyondThePublicFieldsLeavesThemEmpty) {
    SetFieldValue(ctx_, kId_dmDefaultSource, kVal_TRAY2);  // tray 1 feeds no custom size
    // Below version 16 only the low 16 bits meet the limits: 65536 + 2100 and
    // 65536 + 4400 pass them (the longest custom size is 444.5 mm).
    FrameDouble().version = 15;
    Record32 record = Rec({256, 65536 + 2100, 65536 + 4400});
    ASSERT_EQ(SetPaperSize(ctx_, 7, record.words, nullptr, 0), 1);
    EXPECT_EQ(Get(kId_qdmFuncSelectFreeShortOver), 1u);
    EXPECT_EQ(Get(kId_dmPaperWidth), 0u);
    EXPECT_EQ(Get(kId_dmPaperLength), 0u);
    EXPECT_EQ(Get(kId_dmFields) & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE), static_cast<ULONGLONG>(DM_PAPERSIZE));

    // After the whole set, propagation and verify included, the public record holds no
    // size made of the values' low 16 bits (210 x 440 mm, a paper nobody asked for).
    // The model's rules bring the size down to its largest paper, so the verify refuses
    // the set and everything is put back.
    Record32 again = Rec({256, 65536 + 2100, 65536 + 4400});
    EXPECT_EQ(Set(7, again), -1);
    EXPECT_FALSE(Get(kId_dmPaperWidth) == 2100u && Get(kId_dmPaperLength) == 4400u);
}

TEST_F(StatusSet, ACustomPaperSetInInchesReachesThePublicRecordInMillimetres) {
    SetFieldValue(ctx_, kId_dmDefaultSource, kVal_TRAY2);  // tray 1 feeds no custom size
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    Record32 record = Rec({256, 850, 1100});
    ASSERT_EQ(Set(7, record), 0);
    EXPECT_EQ(Get(kId_dmPaperWidth), 2159u);
    EXPECT_EQ(Get(kId_dmPaperLength), 2794u);
    EXPECT_EQ(PublicPaperToDisplayUnits(ctx_, static_cast<LONG>(Get(kId_dmPaperWidth))), 850);
    EXPECT_EQ(PublicPaperToDisplayUnits(ctx_, static_cast<LONG>(Get(kId_dmPaperLength))), 1100);
    EXPECT_EQ(Get(kId_qdmPaperFreeSizeWidth), 10200u);  // 8.5 inches at 1200 dpi
}

TEST_F(StatusSet, TheSameOutputPaperAsTheDocumentNeedsNoFurtherCheck) {
    Record32 record = Rec({1024, 0, 0});
    EXPECT_EQ(Set(8, record), 0);
    EXPECT_EQ(Get(kId_qdmOutPaperSize), 1024u);
}

TEST_F(StatusSet, ATrialOfASwitchedValueLeavesNoTrace) {
    SetFieldValue(ctx_, kId_qdmFuncSelectStaple, 0);
    const std::vector<BYTE> before = SettingsRecordBytes();
    TrySwitchedValue(ctx_, 20, kId_qdmFuncSelectStaple, kId_qdmStapleType, 1);
    EXPECT_EQ(SettingsRecordBytes(), before);
    TrySwitchedValue(ctx_, 15, kId_qdmFuncSelectDuplex, kId_qdmDuplexType, 2);
    EXPECT_EQ(SettingsRecordBytes(), before);
}

// The model offers the resolution as a number chosen through the combined setting.
class NumericResolution : public DispatchTest {
protected:
    bool EditModelText(std::string& text) override {
        const size_t begin = text.find("*OpenUI *QPD_DstResolutionW:");
        const std::string close = "*CloseUI: *QPD_DstResolutionW\n";
        const size_t end = text.find(close, begin);
        if (begin == std::string::npos || end == std::string::npos) return false;
        text.replace(begin, end + close.size() - begin,
                     "*OpenUI *QPD_DstResolutionW: Numeric\n*NumericValue: 0 \"1 600 300 1200 1 1 1 1\"\n"
                     "*CloseUI: *QPD_DstResolutionW\n"
                     "*OpenUI *QPD_DstResolutionBoth: Numeric\n*NumericValue: 0 \"1 3 1 6 1 1 1 1\"\n"
                     "*CloseUI: *QPD_DstResolutionBoth\n");
        return true;
    }
};

TEST_F(NumericResolution, TheResolutionGoesToTheCombinedSetting) {
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 600);
    Record32 record = Rec({4});
    // The description offers user settings, so the resolution is the program's to
    // set only while the current settings stand as the user setting.
    EXPECT_EQ(DispatchStatusSet(ctx_, 34, record.words, nullptr, 0), -1);
    EXPECT_EQ(LastError(), 1000);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDstResolutionBoth), 3u);
    FrameDouble().userMacro160 = true;
    EXPECT_EQ(DispatchStatusSet(ctx_, 34, record.words, nullptr, 0), 0) << LastError();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDstResolutionBoth), 4u);
}

// A model offering two forms of load share: automatic, and the 16-bit form of
// processing by the printer. The shipped descriptions offer none.
class LoadShareSet : public DispatchTest {
protected:
    std::string ExtraModelText() override {
        return "*OpenUI *QPD_LoadShare: PickOne\n*DefaultQPD_LoadShare: LoadShare_0\n"
               "*QPD_LoadShare: IDList{ LoadShare_0 LoadShare_17 }\n*CloseUI: *QPD_LoadShare\n"
               "*Item 90=LoadShareRules: { {LoadShare_0 NULL NULL NULL} {LoadShare_17 NULL NULL NULL} }\n"
               "*Exclusive: { QPD_LoadShare NULL NULL LoadShareRules NULL NULL NULL NULL }\n";
    }
    void SetUp() override {
        DispatchTest::SetUp();
        ResetLoadShareAvailability();
        FillLoadShareAvailability(ctx_);
    }
    void TearDown() override {
        ResetLoadShareAvailability();
        DispatchTest::TearDown();
    }
};

TEST_F(LoadShareSet, TheInterfaceValueTakesTheFormTheModelOffers) {
    Record32 printer = Rec({1});
    EXPECT_EQ(DispatchStatusSet(ctx_, 61, printer.words, nullptr, 0), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLoadShare), 17u);
    // Processing by the driver is not offered in either form.
    Record32 driver = Rec({2});
    EXPECT_EQ(DispatchStatusSet(ctx_, 61, driver.words, nullptr, 0), -1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLoadShare), 17u);
}

}  // namespace
