// The advanced page's handlers and the small module rows beside it: adjustments kept
// in range, the separation cycle following the copies, the questions the core and the
// dialog engine ask, and the condition items the feature modules compute.

#include <string>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/advanced_module.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/context_fixture.h"

namespace {

class AdvancedModule : public OpenContextTest {
protected:
    // Values come back as unsigned 64-bit numbers. Cutting to 16 bits and then reading them as
    // signed restores negatives: 65534 becomes -2.
    SHORT Short(WORD id) { return static_cast<SHORT>(static_cast<WORD>(GetFieldValue(ctx_, id))); }
};

// The limits depend on the display unit: a cut position of -16000 stops at -15118 in metric but at
// -15120 in the other unit, and 2360 is a valid vertical adjustment only in metric.
TEST_F(AdvancedModule, AdjustmentsAreClampedToTheRangeOfTheDisplayUnit) {
    struct {
        WORD command, id;
        DWORD unit;  // 0 metric
        SHORT value, expected;
    } cases[] = {
        {kCommandClampCutPosition, kId_qdmCutPosAdjst, 0, -16000, -15118},
        {kCommandClampCutPosition, kId_qdmCutPosAdjst, 1, -16000, -15120},
        {kCommandClampCutPosition, kId_qdmCutPosAdjst, 0, 15119, 15118},
        {kCommandClampAdjustVertical, kId_qdmAjstPosVer, 1, 2360, 2352},
        {kCommandClampAdjustVertical, kId_qdmAjstPosVer, 0, 2360, 2360},
        {kCommandClampAdjustVertical, kId_qdmAjstPosVer, 0, -100, -100},
    };
    for (auto c : cases) {
        SetFieldValue(ctx_, kId_qdmDspUnit, c.unit);
        // The cast to WORD stores the 16-bit pattern, 49536 for -16000, and avoids a sign
        // extension to 64 bits.
        SetFieldValue(ctx_, c.id, static_cast<WORD>(c.value));
        DispatchModuleCommand(ctx_, c.command);
        EXPECT_EQ(Short(c.id), c.expected) << c.value << " unit " << c.unit;
    }
}

TEST_F(AdvancedModule, PositiveCopiesBecomeTheSeparationCycleAndItem1491ComparesThem) {
    SetFieldValue(ctx_, kId_qdmSeparationSheetCycle, 4);
    SetFieldValue(ctx_, kId_dmCopies, static_cast<WORD>(-2));
    DispatchModuleCommand(ctx_, kCommandCopiesToSeparationCycle);
    // Copies of -2 are not positive, so the cycle keeps its 4.
    EXPECT_EQ(Short(kId_qdmSeparationSheetCycle), 4);
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1491), 1u);  // -2 < 4, signed
    SetFieldValue(ctx_, kId_dmCopies, 6);
    // The item compares with the cycle as it stands: 6 < 4 is false. The command has to run
    // afterwards, since it would make both numbers equal.
    EXPECT_EQ(EvalModuleConditionItem(ctx_, 1491), 0u);
    DispatchModuleCommand(ctx_, kCommandCopiesToSeparationCycle);
    EXPECT_EQ(Short(kId_qdmSeparationSheetCycle), 6);
    for (WORD other : {1347, 1492, 1506}) EXPECT_EQ(EvalModuleConditionItem(ctx_, other), 0u) << other;
}

TEST_F(AdvancedModule, QuestionsOfTheCoreAreAnswered) {
    // The resolutions event starts at 7, so that an answer of 0 can only come from a handler that
    // wrote it.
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
        SetFieldValue(ctx_, kId_qdmPaperFitType, f.fit);
        // The same event is used for every case, so the handler must overwrite the previous
        // answer; the change from 1 to 2 at fit type 3 shows that it does.
        DispatchContextEvent(ctx_, kEventStandardOutputPaperQuery, &paper);
        EXPECT_EQ(paper.answer, f.answer) << f.fit;
    }
}

TEST_F(AdvancedModule, ControlsOfTheDialogEngineGetTheirStates) {
    DialogPage* edit = FindDialogPage(ctx_, kIdd_EDIT);
    DialogPage* basic = FindDialogPage(ctx_, kIdd_BASIC);
    DialogControlRow guard{};
    guard.controlId = 2929;
    SetControlState(&guard, 0x2);
    SetFieldValue(ctx_, kId_qdmFunc2SelectUICtrlCopyGuard, 1);
    // The control id alone isn't enough: the same row offered with the basic page must keep state
    // 0x2, and only the edit page changes it to 0x1.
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
    // With call source 1 the handler neither answers nor touches the control. With 0, further
    // down, it sets state 0x4 and reports 1, so the caller knows that the state was decided here.
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    DispatchContextEvent(ctx_, kEventControlStateQuery, &query);
    EXPECT_EQ(query.answer, 0u);
    EXPECT_EQ(GetControlState(&fonts), 0);
    SetFieldValue(ctx_, kId_qdmCallSrc, 0);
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
    } cases[] = {{kId_dmOrientation, 2, 1}, {kId_dmPaperSize, 70, 9}, {kId_qdmDstResolutionW, 300, 600}};
    for (auto c : cases) {
        // The event's value carries the question in and the answer out. Both are stored numbers,
        // so paper 70 comes back as 9.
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
    // The user INI file is kept in this folder, which has to exist before anything can be written
    // to it.
    CreateDirectoryW(u"C:\\_qvex", nullptr);
    // Three stamps make 0, 1 and 2 the valid numbers.
    SetStampCount(ctx_, 3);
    auto kindIn = [&](int stamp) {
        WCHAR section[kEntrySectionLength];
        WCHAR text[16] = {};
        GetPrivateProfileStringW(FormatStampSection(section, stamp, ctx_), u"qdmWmKind", u"<none>", text, 16,
                                 GetUserIniPath(ctx_));
        return std::u16string(text);
    };
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 1);
    SetFieldValue(ctx_, kId_qdmWmKind, 2);
    SetFieldValue(ctx_, kId_qdmWmID, 1);
    DispatchModuleCommand(ctx_, kCommandSaveStamp);
    EXPECT_EQ(kindIn(1), u"2");
    // A stamp number at or past the count, or no watermark, stores nothing.
    SetFieldValue(ctx_, kId_qdmWmID, 3);
    DispatchModuleCommand(ctx_, kCommandSaveStamp);
    EXPECT_EQ(kindIn(3), u"<none>");
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 0);
    // Stamp 0 is below the count, so here only the switched-off watermark can be what prevents the
    // save.
    SetFieldValue(ctx_, kId_qdmWmID, 0);
    DispatchModuleCommand(ctx_, kCommandSaveStamp);
    EXPECT_EQ(kindIn(0), u"<none>");
    EXPECT_EQ(GetStampCount(ctx_), 3);
}

}  // namespace
