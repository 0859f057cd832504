// The propagation after a status set: which transacts a status runs, and which
// statuses the changed bitmap reports, driven through the status set dispatch with
// set-handler doubles that change settings as a real handler and the rules would.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/field_persistence.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/support/offer_tests.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"
#include "tests/support/dispatch_row_doubles.h"

extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

// What the set double writes: `setting` = `value` and `also` = `alsoValue` (setting
// 0: nothing).
struct SetEffect {
    WORD setting = 0;
    ULONGLONG value = 0;
    WORD also = 0;
    ULONGLONG alsoValue = 0;
};
SetEffect g_effect;

int WritingSetDouble(SettingsContext* ctx, DWORD, void*, BYTE*, int) {
    if (g_effect.setting != 0) SetFieldValue(ctx, g_effect.setting, g_effect.value);
    if (g_effect.also != 0) SetFieldValue(ctx, g_effect.also, g_effect.alsoValue);
    return 1;
}

StatusDouble WithWritingDouble(DWORD id) {
    StatusDouble row = CatalogueStatusRow(id);
    row.handlers.set = WritingSetDouble;
    row.handlers.verify = nullptr;
    return row;
}

bool BitSet(const BYTE* bits, DWORD id) { return (bits[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0; }

std::vector<DWORD> SetBits(const BYTE* bits) {
    std::vector<DWORD> ids;
    for (DWORD id = 1; id <= 512; ++id) {
        if (BitSet(bits, id)) ids.push_back(id);
    }
    return ids;
}

class Propagation : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        g_effect = SetEffect{};
    }
    // Sets status `id` with a record whose words 1-3 are given; the changed bitmap.
    std::vector<BYTE> Set(DWORD id, DWORD word1, DWORD word2 = 0, DWORD word3 = 0) {
        StatusSwitchRecord record{};
        record.version = 1;
        record.value1 = word1;
        record.value2 = word2;
        record.value3 = word3;
        record.functionSwitch = 1;
        std::vector<BYTE> changed(64, 0xEE);
        SubstituteStatusRow row(WithWritingDouble(id));
        EXPECT_EQ(QVEXDrvSetStatus(handle_, id, &record, changed.data(), 0), 0) << id;
        return changed;
    }
};

TEST_F(Propagation, EachStatusRunsTheTransactsOfWhatItTouched) {
    struct {
        DWORD id, method, flags;
        ULONGLONG scaleType;
        std::vector<WORD> settings;
    } cases[] = {
        {10, 3, 0x105, 0, {202, 208}},
        {10, 9, 0x4C01, 0, {202, 206, 208, 609}},
        {10, 5, 0x1, 0, {}},
        {10, 7, 0x40, 0, {976}},
        {11, 0, 0, 3, {87, 90, 89}},
        {11, 0, 0, 1, {87, 89}},
        {11, 0, 0, 2, {87}},
        {14, 0, 0, 0, {91, 92}},
        {20, 0, 0, 0, {121}},
        {79, 0, 0, 0, {546, 547, 548, 695, 696, 697, 698}},
        {262, 0, 0, 0, {176, 177, 178, 179}},
        {6, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmScaleType, c.scaleType);
        // A 32-byte record with its function switched on (offset 28).
        const DWORD record[8] = {1, c.method, c.flags, 0, 0, 0, 0, 1};
        WORD out[kMaxStatusTransacts];
        const int count = ListStatusTransacts(ctx_, c.id, record, out);
        EXPECT_EQ(std::vector<WORD>(out, out + count), c.settings) << c.id << " method " << c.method;
    }
    // A function switched off wrote no value: nothing follows it.
    for (DWORD id : {14u, 15u, 19u, 20u, 21u, 51u}) {
        const DWORD record[8] = {1, 50, 0, 0, 0, 0, 0, 0};
        WORD out[kMaxStatusTransacts];
        EXPECT_EQ(ListStatusTransacts(ctx_, id, record, out), 0) << id;
    }
}

TEST_F(Propagation, AnNupTypeTheRulesChangedIsReportedOnItsOwnStatus) {
    // The rules keep layout 1 where 3 was asked for: the caller must re-read status 14.
    g_effect = {kId_qdmNUPType, 1};
    std::vector<BYTE> changed = Set(14, 3);
    EXPECT_TRUE(BitSet(changed.data(), 14));
    g_effect = {kId_qdmNUPType, 3};
    changed = Set(14, 3);
    EXPECT_FALSE(BitSet(changed.data(), 14));
}

TEST_F(Propagation, AStatusNeverReportsItselfForItsOwnChange) {
    g_effect = {kId_dmOrientation, GetFieldValue(ctx_, kId_dmOrientation) == 1 ? 2u : 1u};
    std::vector<BYTE> changed = Set(6, static_cast<DWORD>(g_effect.value));
    EXPECT_FALSE(BitSet(changed.data(), 6));
    // Nothing else moved: no status is reported, and no byte outside the bitmap's
    // statuses keeps the caller's filler.
    g_effect = SetEffect{};
    changed = Set(6, 1);
    EXPECT_EQ(SetBits(changed.data()), std::vector<DWORD>{});
}

TEST_F(Propagation, ACopiesChangeIsReportedOnTheStatusThatShowsIt) {
    // Status 8 shows the copies that status 9 sets.
    const StatusRow copiesRow = CatalogueStatusRow(9).row;
    g_effect = {kId_dmCopies, GetFieldValue(ctx_, kId_dmCopies) + 3};
    std::vector<BYTE> changed = Set(8, 0);
    EXPECT_EQ(BitSet(changed.data(), 9), copiesRow.primarySetting == kId_dmCopies);
    EXPECT_FALSE(BitSet(changed.data(), 8));
}

TEST_F(Propagation, TheReverseCoverOutsideIsReportedOnTheCoverThatPrintsIt) {
    g_effect = {kId_qdmExtOutput2ReverseCoverOutside, GetFieldValue(ctx_, kId_qdmExtOutput2ReverseCoverOutside) ? 0u : 1u};
    const bool backCover = IsSettingSelectable(ctx_, 66, 0, 3) == 1;
    const bool reverseCover = IsSettingSelectable(ctx_, 70, 0, 3) == 1;
    std::vector<BYTE> changed = Set(66, 0);
    EXPECT_FALSE(BitSet(changed.data(), 66));
    if (backCover) {
        EXPECT_TRUE(BitSet(changed.data(), 64));
    } else if (reverseCover) {
        EXPECT_TRUE(BitSet(changed.data(), 65));
    }
}

TEST_F(Propagation, UiModeChangeIsTheSameAfterAPropagation) {
    SetFieldValue(ctx_, kId_qdmUIModeChange, 1);
    Set(6, 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUIModeChange), 1u);
}

// A model whose rules hold the sort function (status 19's setting) disabled or
// restricted while the page is in landscape (status 6's setting).
class SortRuleModel : public Propagation {
protected:
    // The handle's judge snapshot, as Enable makes it.
    void SetUp() override {
        Propagation::SetUp();
        if (HasFatalFailure()) return;
        state_->judgeSnapshot = AllocZeroedBuffer(kJudgeSnapshotEntries * sizeof(StatusJudgeEntry));
    }
    void TearDown() override {
        if (state_ != nullptr && state_->judgeSnapshot != nullptr) GlobalFree(state_->judgeSnapshot);
        if (state_ != nullptr) state_->judgeSnapshot = nullptr;
        Propagation::TearDown();
    }
    virtual const char* Slots() { return "NULL Landscape"; }
    std::string ExtraModelText() override {
        std::string text = "*OpenUI *QPD_FuncSelectSort: Boolean\n*DefaultQPD_FuncSelectSort: False\n"
                           "*CloseUI: *QPD_FuncSelectSort\n";
        text += "*Judge 95=Landscape: QPD_Orientation == LANDSCAPE\n";
        text += std::string("*Exclusive: { QPD_FuncSelectSort ") + Slots() + " NULL NULL NULL NULL NULL }\n";
        return text;
    }
    // Sets status 6 from the stored orientation `before` to `after` while the sort
    // function changes; whether status 19 is reported.
    bool SortReported(ULONGLONG before, ULONGLONG after) {
        SetFieldValue(ctx_, kId_dmOrientation, before);
        SaveField(printer_, ctx_, FindFieldDescriptor(ctx_, kId_dmOrientation), nullptr);
        const ULONGLONG sort = GetFieldValue(ctx_, kId_qdmFuncSelectSort);
        g_effect = {kId_dmOrientation, after, kId_qdmFuncSelectSort, sort ? 0u : 1u};
        std::vector<BYTE> changed = Set(6, static_cast<DWORD>(after));
        return BitSet(changed.data(), 19);
    }
};

class SortDisabledModel : public SortRuleModel {
    const char* Slots() override { return "Landscape NULL"; }
};

TEST_F(SortRuleModel, ARestrictionIsReportedOnlyWhenItIsNew) {
    EXPECT_TRUE(SortReported(1, 1));
    EXPECT_TRUE(SortReported(1, 2));
    EXPECT_FALSE(SortReported(2, 2));
}

TEST_F(SortDisabledModel, ASettingTheSetDisabledIsNotReported) {
    EXPECT_TRUE(SortReported(1, 1));
    EXPECT_FALSE(SortReported(1, 2));
}

}  // namespace
