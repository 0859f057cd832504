// Reading statuses made of a few settings: the field rows and their unit forms, the
// gates and record versions every get checks first, and the statuses whose fields
// depend on other settings.

#include <gtest/gtest.h>

#include <vector>

#include "core/settings/setting_id_names.h"
#include "core/store/preset_lists.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/support/load_share_table.h"
#include "tests/exclude/drv/status_get_fixture.h"

namespace {

class StatusGet : public StatusGetTest {};

TEST_F(StatusGet, FieldRowsCopyValuesLengthsAndPerObjectValues) {
    // Colour planes: four values in order.
    Set(kId_qdmPlaneUseCMYKCyan, 1);
    Set(kId_qdmPlaneUseCMYKMagenta, 0);
    Set(kId_qdmPlaneUseCMYKYellow, 1);
    Set(kId_qdmPlaneUseCMYKBlack, 1);
    std::vector<BYTE> planes(32, 0xEE);
    ASSERT_EQ(Get(35, planes.data()), 32);
    EXPECT_EQ(Word(planes, 4), 1u);
    EXPECT_EQ(Word(planes, 8), 0u);
    EXPECT_EQ(Word(planes, 12), 1u);
    EXPECT_EQ(Word(planes, 16), 1u);
    EXPECT_EQ(Word(planes, 20), 0xEEEEEEEEu) << "a field no row names stays as passed";

    // Colour balance: red, green, blue of the base, then of text, line art and image.
    const WORD settings[12] = {141, 142, 143, 1002, 1005, 1008, 1003, 1006, 1009, 1004, 1007, 1010};
    for (int i = 0; i < 12; ++i) Set(settings[i], static_cast<ULONGLONG>(static_cast<DWORD>(i - 6)));
    std::vector<BYTE> balance(32, 0);
    ASSERT_EQ(Get(43, balance.data()), 32);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Short(balance, 8 + 2 * static_cast<size_t>(i)), i - 6) << settings[i];

    // A fore-edge cut in tenths of a millimetre that cover the dots; perfect binding
    // adjustments in the display unit with their sign.
    Set(kId_qdmPosCutForeEdge, 1201);
    std::vector<BYTE> cut(32, 0);
    ASSERT_EQ(Get(82, cut.data()), 32);
    EXPECT_EQ(Word(cut, 8), 255u);
    Set(kId_qdmAjstPosVer, static_cast<ULONGLONG>(static_cast<DWORD>(-1200)));
    std::vector<BYTE> bind(56, 0);
    ASSERT_EQ(Get(80, bind.data()), 56);
    // One inch back: -25.4 mm, or -1.00 inch where the printer shows inches.
    const bool metric = GetFieldValue(ctx_, kId_qdmDspUnit) == 0;
    EXPECT_EQ(static_cast<LONG>(Word(bind, 28)), metric ? -254 : -100);
}

TEST_F(StatusGet, MarginsReadAsZeroWhileTheMarginSwitchIsOff) {
    Set(kId_qdmDuplexType, 2);
    Set(kId_qdmMarginOdd, 1200);
    Set(kId_qdmMarginEven, 600);
    Set(kId_qdmFuncSelectDuplex, 1);
    for (int margins : {0, 1}) {
        Set(kId_qdmFuncSelectMargin, static_cast<ULONGLONG>(margins));
        std::vector<BYTE> record(32, 0xEE);
        ASSERT_EQ(Get(15, record.data()), 32);
        EXPECT_EQ(Word(record, 4), 2u);
        EXPECT_EQ(Word(record, 8), margins ? 254u : 0u);
        EXPECT_EQ(Word(record, 12), margins ? 127u : 0u);
        EXPECT_EQ(Word(record, 28), 1u);
    }
}

TEST_F(StatusGet, WatermarkNumberIsOneBasedAndTheEditedStampStays256) {
    struct { DWORD stored, read; } cases[] = {{0, 1}, {4, 5}, {256, 256}};
    for (auto c : cases) {
        Set(kId_qdmWmID, c.stored);
        std::vector<BYTE> record(32, 0);
        ASSERT_EQ(Get(17, record.data()), 32);
        EXPECT_EQ(Word(record, 4), c.read) << c.stored;
    }
}

TEST_F(StatusGet, RecordVersionsChooseFieldsAndSizes) {
    // Version 0 selects the zero row: the first layout's fields, answer 0.
    Set(kId_qdmNUPType, 33);
    Set(kId_qdmFuncSelectNup, 1);
    Set(kId_qdmNUPLine, 1);
    std::vector<BYTE> nup(32, 0xEE);
    EXPECT_EQ(Get(14, nup.data(), 0), 0);
    EXPECT_EQ(Word(nup, 4), 33u);
    EXPECT_EQ(Word(nup, 28), 1u);
    EXPECT_EQ(Word(nup, 8), 0xEEEEEEEEu) << "the line belongs to version 2";
    EXPECT_EQ(Get(14, nup.data(), 2), 32);
    EXPECT_EQ(Word(nup, 8), 1u);

    // Paper rotation answers 32 for every version and names the version it filled.
    std::vector<BYTE> rotation(32, 0);
    EXPECT_EQ(Get(28, rotation.data(), 3), 32);
    EXPECT_EQ(Word(rotation, 0), 3u);
    EXPECT_EQ(Get(28, nullptr, 1), 32);

    // A record version that needs a higher API version than the one in force.
    UseVersion(9);
    EXPECT_EQ(Get(14, nup.data(), 2), -1);
    EXPECT_EQ(LastError(), 6);
    EXPECT_EQ(Get(14, nup.data(), 1), 32);
    // The preset record has no first version: its size query answers before the
    // version is looked at, a version-1 record is refused.
    UseVersion(21);
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\a.qsd", u"Draft", u"");
    EXPECT_EQ(Get(56, nullptr, 1), 824);
    std::vector<BYTE> preset(824, 0);
    EXPECT_EQ(Get(56, preset.data(), 1), -1);
    EXPECT_EQ(LastError(), 6);
}

TEST_F(StatusGet, ClosedGateAnswersMinusOneEvenForASizeQuery) {
    // Page separation answers only while the driver INI switches its function on,
    // a query of the record's size included.
    EXPECT_EQ(Get(73, nullptr), -1);
    std::vector<BYTE> record(32, 0);
    EXPECT_EQ(Get(73, record.data()), -1);
    SwitchOptionalApiFunctions(u"512");
    EXPECT_EQ(Get(73, record.data()), 32);
}

TEST_F(StatusGet, LoadShareReadsTheLastAvailableMatchingRow) {
    Set(kId_qdmLoadShare, 17);
    std::vector<BYTE> record(32, 0xEE);
    ResetLoadShareAvailability();
    ASSERT_EQ(Get(61, record.data()), 32);
    EXPECT_EQ(Word(record, 4), 0xEEEEEEEEu) << "no available row: the field stays";
    gLoadShareTable[3].available = 1;  // (1, 17)
    ASSERT_EQ(Get(61, record.data()), 32);
    EXPECT_EQ(Word(record, 4), 1u);
    ResetLoadShareAvailability();
}

TEST_F(StatusGet, AuthenticationReadsTheModeAndNeverItsTexts) {
    SetText(kId_wdmAuthenticationUserName, u"operator");
    SetText(kId_wdmAuthenticationPassword, u"secret");
    SetText(kId_wdmAuthenticationNetworkKey, u"network-key");
    struct { DWORD mode, secure, read; } cases[] = {{0, 1, 0}, {1, 0, 1}, {1, 1, 2}};
    for (auto c : cases) {
        Set(kId_qdmPrnFuncAuthenticationMode, c.mode);
        Set(kId_qdmPrnFuncAuthenticationSecureMode, c.secure);
        std::vector<BYTE> user(524, 'x');
        ASSERT_EQ(Get(59, user.data()), 524);
        EXPECT_EQ(Word(user, 4), c.read);
        EXPECT_EQ(std::vector<BYTE>(user.begin() + 8, user.end()), std::vector<BYTE>(516, 'x'));
        std::vector<BYTE> key(44, 'x');
        ASSERT_EQ(Get(60, key.data()), 44);
        EXPECT_EQ(Word(key, 4), c.read);
        EXPECT_EQ(std::vector<BYTE>(key.begin() + 8, key.end()), std::vector<BYTE>(36, 'x'));
    }
}

TEST_F(StatusGet, CoversAndFoldingMapTheirValues) {
    struct { DWORD on, type, read; } back[] = {{1, 0, 1}, {1, 2, 2}, {1, 3, 3}, {1, 1, 0xEE}, {0, 3, 0}};
    for (auto c : back) {
        Set(kId_qdmFuncSelectBack, c.on);
        Set(kId_qdmBackCoverType, c.type);
        std::vector<BYTE> record(32, 0xEE);
        ASSERT_EQ(Get(64, record.data()), 32);
        EXPECT_EQ(Word(record, 4), c.read == 0xEE ? 0xEEEEEEEEu : c.read) << c.on << "/" << c.type;
    }
    Set(kId_qdmFunc2SelectFolding, 0);
    Set(kId_qdmFoldingType, 6);
    Set(kId_qdmFoldingCustomType, 9);
    Set(kId_qdmFunc2SelectFoldingCorner, 1);
    std::vector<BYTE> folding(32, 0);
    ASSERT_EQ(Get(79, folding.data()), 32);
    EXPECT_EQ(Word(folding, 4), 255u);
    EXPECT_EQ(Word(folding, 8), 9u);
    EXPECT_EQ(Word(folding, 12), 2u);

    Set(kId_qdmExtOutputIndexRotation, 1);
    Set(kId_qdmExtOutputShiftPrint, 1);
    std::vector<BYTE> index(32, 0);
    ASSERT_EQ(Get(62, index.data()), 32);
    EXPECT_EQ(Word(index, 4), 2u);
}

}  // namespace
