// The checks of the model's rules before a status set and the availability of a
// status's setting: a setting disabled or restricted by the rules refuses the set
// with code 7 except where a status may go on, and a setting without a dialog
// control or with a disabled item is not available.

#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "core/settings/setting_id_names.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/support/handler_support.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"
#include "tests/support/dispatch_row_doubles.h"

extern "C" int QVEXDrvGetCaps(ApiHandle handle, unsigned id, void* data);
extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

int g_setCalls = 0;
int CountingSet(SettingsContext*, DWORD, void*, BYTE*, int) {
    ++g_setCalls;
    return 1;
}
int CapsAnswerSeven(SettingsContext*, DWORD, void*) { return 7; }

StatusDouble Counting(DWORD id) {
    StatusDouble row = CatalogueStatusRow(id);
    row.handlers.set = CountingSet;
    row.handlers.verify = nullptr;
    return row;
}

// A model whose rules hold orientation and colour disabled, paper rotation and the
// sort function restricted, colour matching disabled, and the shipped sort type
// restricted or free.
class RuleModel : public DispatchTest {
protected:
    virtual bool SortTypeRestricted() { return false; }
    std::string ExtraModelText() override {
        std::string text;
        for (const char* item : {"QPD_ExtOutputPaperRotation", "QPD_ColorMatching"}) {
            text += std::string("*OpenUI *") + item + ": Boolean\n*Default" + item + ": False\n*CloseUI: *" + item + "\n";
        }
        text += "*Judge 91=Always: QPD_Orientation == PORTRAIT\n";
        text += "*Exclusive: { QPD_Orientation Always NULL NULL NULL NULL NULL NULL }\n";
        text += "*Exclusive: { QPD_Color Always NULL NULL NULL NULL NULL NULL }\n";
        text += "*Exclusive: { QPD_ExtOutputPaperRotation NULL Always NULL NULL NULL NULL NULL }\n";
        text += "*Exclusive: { QPD_FuncSelectSort NULL Always NULL NULL NULL NULL NULL }\n";
        text += "*Exclusive: { QPD_ColorMatching Always NULL NULL NULL NULL NULL NULL }\n";
        return text;
    }
    // The shipped sort type's rules, restricted by the judge above when asked.
    bool EditModelText(std::string& text) override {
        const std::string shipped = "*Exclusive: { QPD_SortType NULL NULL SortRules NULL NULL NULL NULL }";
        const size_t at = text.find(shipped);
        EXPECT_NE(at, std::string::npos);
        if (!SortTypeRestricted() || at == std::string::npos) return false;
        text.replace(at, shipped.size(), "*Exclusive: { QPD_SortType NULL Judge91 SortRules NULL NULL NULL NULL }");
        return true;
    }
    void SetUp() override {
        DispatchTest::SetUp();
        if (HasFatalFailure()) return;
        BindControlFor(kId_dmColor);
        g_setCalls = 0;
    }
    // Sets status `id` with a counting set handler; the answer.
    int Set(DWORD id, DWORD switchWord = 0) {
        SubstituteStatusRow row(Counting(id));
        StatusSwitchRecord record{};
        record.version = 1;
        record.functionSwitch = switchWord;
        SetLastError(0);
        return QVEXDrvSetStatus(handle_, id, &record, nullptr, 0);
    }
};

class RuleModelSortTypeRestricted : public RuleModel {
    bool SortTypeRestricted() override { return true; }
};

TEST_F(RuleModel, ASettingHeldByTheRulesRefusesTheSetUnlessTheStatusMayGoOn) {
    struct {
        DWORD id;
        DWORD switchWord;
        int answer;
        int lastError;
    } cases[] = {
        {6, 0, -1, 7},     // orientation disabled
        {5, 0, -1, 2},     // colour disabled: not available, before the rules are asked
        {28, 0, 0, 0},     // paper rotation restricted: goes on
        {265, 0, -1, 1000},  // colour matching: the description's print modes govern it
        {19, 0, -1, 7},    // sort restricted, the record leaves the function off
        {19, 1, 0, 0},     // ... turns it on while the sort type is free
        {9, 0, 0, 0},      // copies: no rule
    };
    for (auto c : cases) {
        g_setCalls = 0;
        EXPECT_EQ(Set(c.id, c.switchWord), c.answer) << c.id;
        EXPECT_EQ(LastError(), c.lastError) << c.id;
        EXPECT_EQ(g_setCalls, c.answer == 0 ? 1 : 0) << c.id;
    }
}

TEST_F(RuleModelSortTypeRestricted, SortIsRefusedWhileTheSortTypeIsHeldToo) {
    EXPECT_EQ(Set(19, 1), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(g_setCalls, 0);
}

TEST_F(RuleModel, ADisabledSettingIsNotJudgedAvailable) {
    EXPECT_FALSE(IsSettingJudgedAvailable(ctx_, kId_dmColor));
    EXPECT_FALSE(IsSettingJudgedAvailable(ctx_, 0));
    SubstituteCapsRow colour({{8, 1, 1, kId_dmColor}, CapsAnswerSeven});
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 8, nullptr), 0);
}

class ShippedModel : public DispatchTest {};

TEST_F(ShippedModel, TheColourStatusAndCapabilityNeedTheColourControl) {
    SubstituteCapsRow colour({{8, 1, 1, kId_dmColor}, CapsAnswerSeven});
    SubstituteStatusRow row(Counting(5));
    StatusValueRecord record{};
    record.version = 1;
    record.value = 2;
    // The basic page's colour list names an identity item of colour, so a program
    // finds colour offered, as a user does on the page.
    EXPECT_TRUE(IsSettingJudgedAvailable(ctx_, kId_dmColor));
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 8, nullptr), 7);
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 5, &record, nullptr, 0), 0);

    // Without a control for colour on any page neither answers.
    DialogPageTable* pages = ctx_->dialogPages;
    std::vector<SHORT> counts;
    for (int i = 0; i < pages->count; ++i) {
        counts.push_back(pages->pages[i].controlCount);
        pages->pages[i].controlCount = 0;
    }
    EXPECT_FALSE(IsSettingJudgedAvailable(ctx_, kId_dmColor));
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 8, nullptr), 0);
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 5, &record, nullptr, 0), -1);
    EXPECT_EQ(LastError(), 2);
    for (int i = 0; i < pages->count; ++i) pages->pages[i].controlCount = counts[static_cast<size_t>(i)];

    BindControlFor(kId_dmColor);
    EXPECT_TRUE(IsSettingJudgedAvailable(ctx_, kId_dmColor));
    EXPECT_TRUE(IsSettingJudgedAvailableOnPage(ctx_, kId_dmColor, static_cast<WORD>(ctx_->dialogPages->pages[0].dialogId)));
    // A setting the model has no item for is not available.
    EXPECT_FALSE(IsSettingJudgedAvailable(ctx_, kId_qdmCreepMarginInside));
    // On a page of its own, a control naming an identity item of the setting counts
    // (the basic page's colour list); a page without one does not (the user code).
    EXPECT_TRUE(IsSettingJudgedAvailableOnPage(ctx_, kId_dmColor, 1002));
    EXPECT_FALSE(IsSettingJudgedAvailableOnPage(ctx_, kId_dmColor, 1008));
}

}  // namespace
