// Locale defaults and capability probes: the user's country picks Letter and inch
// or A4 and millimetres, the print-notification library tells which job notices
// exist, sorting is offered when the rules leave a real choice, and the
// custom-function flags answer only for their own ids.

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/locale_probes.h"
#include "platform/locale.h"
#include "platform/modules.h"
#include "platform/print_notification.h"
#include "tests/support/store_fixture.h"

namespace {

enum : WORD { kId_qdmFunc2SelectJobComplete = 532, kId_qdmFunc2SelectJobErr = 533, kId_qdmSupportFunc2SelectJobComplete = 564, kId_qdmSupportFunc2SelectJobErr = 565 };

class LocaleProbes : public WithOpenContext<StoreTest> {
protected:
    // The lister is installed through a free function rather than the context, so it is withdrawn
    // here, before the base class tears down, and cannot stay in force for a later test.
    void TearDown() override {
        QvexUseOptionValueLister(nullptr);
        WithOpenContext<StoreTest>::TearDown();
    }
    void SetNotices(DWORD complete, DWORD error, DWORD supportComplete, DWORD supportError) {
        SetFieldValue(ctx_, kId_qdmFunc2SelectJobComplete, complete);
        SetFieldValue(ctx_, kId_qdmFunc2SelectJobErr, error);
        SetFieldValue(ctx_, kId_qdmSupportFunc2SelectJobComplete, supportComplete);
        SetFieldValue(ctx_, kId_qdmSupportFunc2SelectJobErr, supportError);
    }
    std::string Notices() const {
        std::string text;
        // The order of the ids fixes what each digit means: job-complete switch, error switch,
        // then support for each. "1100" therefore reads as both switches on and neither supported.
        // Values must stay below 10 to keep one digit per field.
        for (WORD id : {kId_qdmFunc2SelectJobComplete, kId_qdmFunc2SelectJobErr, kId_qdmSupportFunc2SelectJobComplete, kId_qdmSupportFunc2SelectJobErr})
            text += std::to_string(GetFieldValue(ctx_, id));
        return text;
    }
};

TEST_F(LocaleProbes, CountryOfTheUserPicksPaperUnitAndLocale) {
    // The first three rows give a nonzero locale and expect paper 1 (Letter) with unit 1. The last
    // two give locale 0 and expect paper 9 (A4) with unit 0.
    struct { LCID lcid; std::u16string country; WORD locale, paper, unit; } cases[] = {
        {0x0409, u"1", 1, 1, 1}, {0x080A, u"52", 5, 1, 1}, {0x0436, u"27", 2, 1, 1},
        {0x0407, u"49", 0, 9, 0}, {0x0411, u"81", 0, 9, 0},
    };
    for (auto& c : cases) {
        QvexSetUserLocale(c.lcid, c.country);
        // 9 is no row's locale, so the check below passes only if ApplyCountryDefaults wrote the
        // field, even where the expected value is 0.
        SetFieldValue(ctx_, 172, 9);
        EXPECT_EQ(GetAmericasCountryCode(ctx_), c.locale) << c.lcid;
        ApplyCountryDefaults(ctx_);
        EXPECT_EQ(ctx_->working->defaultLocale, c.locale) << c.lcid;
        EXPECT_EQ(ctx_->working->defaultPaper, c.paper) << c.lcid;
        EXPECT_EQ(ctx_->working->defaultUnit, c.unit) << c.lcid;
        EXPECT_EQ(GetFieldValue(ctx_, 172), c.locale) << c.lcid;
    }
}

TEST_F(LocaleProbes, WithoutTheNotificationLibraryNothingIsSupported) {
    // Starting from all ones shows which fields are written: the support pair drops to 0 while the
    // user's switches keep their 1.
    SetNotices(1, 1, 1, 1);
    ReadPrintNotificationSupport(ctx_, 0);
    EXPECT_EQ(Notices(), "1100");
}

TEST_F(LocaleProbes, NotificationLibraryAnswersSupportAndSwitches) {
    PutFile(u"C:\\Windows\\System32\\RIVEVer.dll", "library stand-in\n");
    // In both flag words bit 0 stands for job complete and bit 1 for error: value flags 2 turn
    // "0011" into "0111". The third row gives "1110", so a switch is taken over even where its
    // support is 0.
    struct { DWORD capabilityResult, capabilityFlags, valueResult, valueFlags, flags; std::string notices; int valueCalls; } cases[] = {
        {0, 3, 0, 2, 1, "0011", 0},  // support only: the switches stay
        {0, 3, 0, 2, 0, "0111", 1},
        {0, 1, 0, 3, 0, "1110", 1},
        {0, 3, 5, 3, 0, "0011", 1},  // a failing value export leaves the switches
        {7, 3, 0, 3, 0, "0000", 0},  // a failing capability export: nothing supported
    };
    for (auto& c : cases) {
        QvexSetPrintNotificationAnswers(c.capabilityResult, c.capabilityFlags, c.valueResult, c.valueFlags);
        SetNotices(0, 0, 0, 0);
        // The counter runs on across rows, so only the difference belongs to this one.
        int callsBefore = QvexPrintNotificationValueCalls();
        ReadPrintNotificationSupport(ctx_, c.flags);
        EXPECT_EQ(Notices(), c.notices) << c.capabilityFlags << "/" << c.valueFlags << "/" << c.flags;
        EXPECT_EQ(QvexPrintNotificationValueCalls() - callsBefore, c.valueCalls);
    }
    EXPECT_EQ(QvexLastPrintNotificationPrinter(), "VORNA Lineo 520 QVEX");
    EXPECT_EQ(GetModuleHandleW(u"RIVEVer.dll"), nullptr);  // freed again
}

std::vector<int> gSortValues;
bool gListFails = false;
int ListSortValues(SettingsContext*, WORD id, int capacity, int* values, int* count) {
    *count = 0;
    if (id != 119 || gListFails) return -1;
    *count = static_cast<int>(gSortValues.size());
    // An empty list succeeds even without a buffer. Otherwise a null or short buffer returns 1
    // with the needed size in count: {0, 2} with capacity 1 gives count 2 and copies nothing.
    if (gSortValues.empty()) return 0;
    if (values == nullptr || capacity < *count) return 1;
    for (int i = 0; i < *count; ++i) values[i] = gSortValues[i];
    return 0;
}

TEST_F(LocaleProbes, SortIsAvailableForARealChoice) {
    EXPECT_EQ(IsSortAvailable(ctx_), 1);  // COLLATE offers SORT and ROTATEALL on every model
    QvexUseOptionValueLister(ListSortValues);
    // A single value counts only when it is not 0, while two entries are enough even if equal, as
    // {0, 0} shows.
    struct { std::vector<int> values; int available; } cases[] = {
        {{}, 0}, {{0}, 0}, {{2}, 1}, {{0, 2}, 1}, {{0, 0}, 1},
    };
    for (auto& c : cases) {
        gSortValues = c.values;
        EXPECT_EQ(IsSortAvailable(ctx_), c.available) << c.values.size();
    }
    // gSortValues still holds {0, 0}, which gave 1 above, so the 0 comes from the failure alone.
    gListFails = true;
    EXPECT_EQ(IsSortAvailable(ctx_), 0);
    // TearDown does not reset this global.
    gListFails = false;
}

TEST_F(LocaleProbes, CustomFunctionFlagsAnswerOnlyTheirIds) {
    SetFieldValue(ctx_, 1549, 1);
    SetFieldValue(ctx_, 1580, 1);
    EXPECT_EQ(GetCustomFuncFlag(ctx_, 1549), 1u);
    EXPECT_EQ(GetCustomFuncFlag(ctx_, 1580), 1u);
    // The ids asked from here on are direct neighbours of the two that were set; 1550 also lies
    // between them.
    EXPECT_EQ(GetCustomFuncFlag(ctx_, 1550), 0u);
    EXPECT_EQ(GetCustomFuncFlag(ctx_, 1548), 0u);
    EXPECT_EQ(GetCustomFuncFlag(ctx_, 1581), 0u);
    EXPECT_EQ(IsTrayRowOverrideEnabled(), 0);
}

}  // namespace
