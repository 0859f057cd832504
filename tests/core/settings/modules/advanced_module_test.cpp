// The advanced page's handlers and the small module rows beside it: adjustments kept
// in range, the separation cycle following the copies, the questions the core and the
// dialog engine ask, and the condition items the feature modules compute.

#include <string>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/advanced_module.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/context_fixture.h"

namespace {

enum : WORD {
    kIdOrientation = 7,
    kIdPaperSize = 8,
    kIdCopies = 12,
    kIdDstResolutionW = 38,
    kIdFuncSelectWaterMark = 60,
    kIdWmKind = 117,
    kIdWmID = 118,
    kIdDspUnit = 171,
    kIdSeparationSheetCycle = 413,
    kIdFunc2SelectUICtrlCopyGuard = 543,
    kIdPaperFitType = 613,
    kIdAjstPosVer = 704,
    kIdCutPosAdjst = 711,
    kIdCallSrc = 729,
};

class AdvancedModule : public OpenContextTest {
protected:
    SHORT Short(WORD id) { return static_cast<SHORT>(static_cast<WORD>(GetFieldValue(ctx_, id))); }
};

TEST_F(AdvancedModule, AdjustmentsAreClampedToTheRangeOfTheDisplayUnit) {
    struct {
        WORD command, id;
        DWORD unit;  // 0 metric
        SHORT value, expected;
    } cases[] = {
        {kCommandClampCutPosition, kIdCutPosAdjst, 0, -16000, -15118},
        {kCommandClampCutPosition, kIdCutPosAdjst, 1, -16000, -15120},
        {kCommandClampCutPosition, kIdCutPosAdjst, 0, 15119, 15118},
        {kCommandClampAdjustVertical, kIdAjstPosVer, 1, 2360, 2352},
        {kCommandClampAdjustVertical, kIdAjstPosVer, 0, 2360, 2360},
        {kCommandClampAdjustVertical, kIdAjstPosVer, 0, -100, -100},
    };
    for (auto c : cases) {
        SetFieldValue(ctx_, kIdDspUnit, c.unit);
        SetFieldValue(ctx_, c.id, static_cast<WORD>(c.value));
        DispatchModuleCommand(ctx_, c.command);
        EXPECT_EQ(Short(c.id), c.expected) << c.value << " unit " << c.unit;
    }
}

TEST_F(AdvancedModule, PositiveCopiesBecomeTheSeparationCycleAndItem1491ComparesThem) {
    SetFieldValue(ctx_, kIdSeparationSheetCycle, 4);
    SetFieldValue(ctx_, kIdCopies, static_cast<WORD>(-2));
    DispatchModuleCommand(ctx_, kCommandCopiesToSeparationCycle);
    EXPECT_EQ(Short(kIdSeparationSheetCycle), 4);
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1491), 1u);  // -2 < 4, signed
    SetFieldValue(ctx_, kIdCopies, 6);
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1491), 0u);
    DispatchModuleCommand(ctx_, kCommandCopiesToSeparationCycle);
    EXPECT_EQ(Short(kIdSeparationSheetCycle), 6);
    for (WORD other : {1347, 1492, 1506}) EXPECT_EQ(EvalModuleConditionItem(ctx_, other), 0u) << other;
}

TEST_F(AdvancedModule, QuestionsOfTheCoreAreAnswered) {
    AnswerEvent details{0}, resolutions{7}, paper{0};
    DispatchContextEvent(ctx_, kEventTrayDetailsQuery, &details);
    DispatchContextEvent(ctx_, kEventResolutionListQuery, &resolutions);
    EXPECT_EQ(details.answer, 1u);
    EXPECT_EQ(resolutions.answer, 0u);
    struct {
        WORD fit;
        DWORD answer;
    } fits[] = {{2, 1}, {4, 1}, {3, 2}, {0, 2}};
    for (auto f : fits) {
        SetFieldValue(ctx_, kIdPaperFitType, f.fit);
        DispatchContextEvent(ctx_, kEventStandardOutputPaperQuery, &paper);
        EXPECT_EQ(paper.answer, f.answer) << f.fit;
    }
}

TEST_F(AdvancedModule, ControlsOfTheDialogEngineGetTheirStates) {
    DialogPage* edit = FindDialogPage(ctx_, 1003);
    DialogPage* basic = FindDialogPage(ctx_, 1002);
    DialogControlRow guard{};
    guard.controlId = 2929;
    SetControlState(&guard, 0x2);
    SetFieldValue(ctx_, kIdFunc2SelectUICtrlCopyGuard, 1);
    ControlRefreshEvent elsewhere{basic, &guard};
    DispatchContextEvent(ctx_, kEventControlRefresh, &elsewhere);
    EXPECT_EQ(GetControlState(&guard), 0x2);
    ControlRefreshEvent refresh{edit, &guard};
    DispatchContextEvent(ctx_, kEventControlRefresh, &refresh);
    EXPECT_EQ(GetControlState(&guard), 0x1);

    ControlValueEvent changed{&guard, 0};
    DispatchContextEvent(ctx_, kEventChoiceChanged, &changed);
    EXPECT_EQ(GetControlInfoFlags(&guard), kControlInfoKeepFill);

    // The device-font list is greyed when no application opened the settings.
    DialogControlRow fonts{};
    fonts.controlId = 2384;
    ControlStateQueryEvent query{&fonts, basic, 0};
    SetFieldValue(ctx_, kIdCallSrc, 1);
    DispatchContextEvent(ctx_, kEventControlStateQuery, &query);
    EXPECT_EQ(query.answer, 0u);
    EXPECT_EQ(GetControlState(&fonts), 0);
    SetFieldValue(ctx_, kIdCallSrc, 0);
    DispatchContextEvent(ctx_, kEventControlStateQuery, &query);
    EXPECT_EQ(query.answer, 1u);
    EXPECT_EQ(GetControlState(&fonts), 0x4);
}

TEST_F(AdvancedModule, AnUnselectableValueGivesWayToTheModelDefaultAsStored) {
    // The Lineo 520 offers portrait, A4 and 600 dpi by default; orientation and paper
    // store other numbers than their options, the resolution stores its option.
    struct {
        WORD id;
        ULONGLONG asked, answer;
    } cases[] = {{kIdOrientation, 2, 1}, {kIdPaperSize, 70, 9}, {kIdDstResolutionW, 300, 600}};
    for (auto c : cases) {
        ValueNotSelectableEvent query{nullptr, FindFieldDescriptor(ctx_, c.id), c.asked};
        DispatchContextEvent(ctx_, kEventValueNotSelectable, &query);
        EXPECT_EQ(query.value, c.answer) << c.id;
    }
    // Without a field the value is left for the caller to use.
    ValueNotSelectableEvent bare{nullptr, nullptr, 300};
    DispatchContextEvent(ctx_, kEventValueNotSelectable, &bare);
    EXPECT_EQ(bare.value, 300u);
}

TEST_F(AdvancedModule, SavingTheStampStoresTheStampInUseOnly) {
    CreateDirectoryW(u"C:\\_qvex", nullptr);
    SetStampCount(ctx_, 3);
    auto kindIn = [&](int stamp) {
        WCHAR section[kEntrySectionLength];
        WCHAR text[16] = {};
        GetPrivateProfileStringW(FormatStampSection(section, stamp, ctx_), u"qdmWmKind", u"<none>", text, 16,
                                 GetUserIniPath(ctx_));
        return std::u16string(text);
    };
    SetFieldValue(ctx_, kIdFuncSelectWaterMark, 1);
    SetFieldValue(ctx_, kIdWmKind, 2);
    SetFieldValue(ctx_, kIdWmID, 1);
    DispatchModuleCommand(ctx_, kCommandSaveStamp);
    EXPECT_EQ(kindIn(1), u"2");
    // A stamp number at or past the count, or no watermark, stores nothing.
    SetFieldValue(ctx_, kIdWmID, 3);
    DispatchModuleCommand(ctx_, kCommandSaveStamp);
    EXPECT_EQ(kindIn(3), u"<none>");
    SetFieldValue(ctx_, kIdFuncSelectWaterMark, 0);
    SetFieldValue(ctx_, kIdWmID, 0);
    DispatchModuleCommand(ctx_, kCommandSaveStamp);
    EXPECT_EQ(kindIn(0), u"<none>");
    EXPECT_EQ(GetStampCount(ctx_), 3);
}

}  // namespace
