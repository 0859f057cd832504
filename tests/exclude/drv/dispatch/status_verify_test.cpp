// The verify handlers of the status set: each called on settings prepared as a set
// handler and the model's rules left them, and through the set dispatch where the
// rules must turn a set into something else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/enable_steps.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_verify/status_verify.h"
#include "exclude/drv/status_verify/status_verify_own.h"
#include "exclude/drv/support/load_share_table.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"
#include "tests/support/dispatch_row_doubles.h"

// The exported entry takes a handle where the handlers take a context, and it answers 0 for a set
// that held and -1 for one that failed, while a verify handler answers 1 or -1. The C linkage has
// to match the definition, or the link fails.
extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

using Verifier = int (*)(SettingsContext*, DWORD, void*, BYTE*, int);

// Capability answers for the SubstituteCapsRow objects below: -1 stands for a capability that is
// not enabled, 1 for one that is offered. Both ignore the id and the record, so one function
// serves whichever capability it is put behind.
int CapsAnswerMinusOne(SettingsContext*, DWORD, void*) { return -1; }
int CapsAnswerOne(SettingsContext*, DWORD, void*) { return 1; }

// A 32-byte record: its version and words at offsets 4, 8, 12, 16 and 28.
struct Words {
    // The tests fill this by position: {1, 2, 3, 0, 0, 1} is version 1, then 2 and 3 at offsets 4
    // and 8, and the switch 1 at offset 28. A list shorter than six leaves the switch 0. A member
    // added in the middle would silently shift the values in every table here.
    DWORD version = 1;
    DWORD at4 = 0, at8 = 0, at12 = 0, at16 = 0, at28 = 0;
};
// The empty braces zero the whole record first, so the words that Words does not carry, at offsets
// 20 and 24, reach the handler as 0.
StatusSwitchRecord MakeRecord(const Words& w) {
    StatusSwitchRecord record{};
    record.version = w.version;
    record.value1 = w.at4;
    record.value2 = w.at8;
    record.value3 = w.at12;
    record.value4 = w.at16;
    record.functionSwitch = w.at28;
    return record;
}

// Calls a verify handler directly on settings the test has written, with no dispatch in between.
// Settings stay as written until the end of a test, so many checks below rely on values left by
// the ones above them; moving a check can change its answer.
class Verify : public DispatchTest {
protected:
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    void SetText(WORD id, const char* text) { WriteFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    // The changed buffer is null and the mode 0 in every direct call, so a handler run this way
    // has to manage without the buffer.
    int Run(Verifier verify, DWORD id, void* record) { return verify(ctx_, id, record, nullptr, 0); }
    // A braced list of two or more values can only become Words, while an address picks the
    // overload above. The record is a local copy, so whatever a handler writes into it is lost; a
    // test that wants to see that has to pass its own record.
    int Run(Verifier verify, DWORD id, const Words& words) {
        StatusSwitchRecord record = MakeRecord(words);
        return Run(verify, id, &record);
    }
};

TEST_F(Verify, EveryStatusThatSetsHasAVerifyHandlerAndTheOthersNone) {
    // The rows without one: reserved, read-only and the four single macro rows.
    const std::vector<DWORD> without = {36, 37, 44, 54, 63, 75, 258, 259, 260, 261};
    // Counted because the loop alone cannot notice a missing row: it would pass just as well over
    // empty tables.
    int withVerify = 0;
    for (const StatusTable* table : {&kStatusTableLow, &kStatusTableHigh}) {
        for (int n = 0; n < table->count; ++n) {
            const StatusRow& row = table->rows[n];
            const bool none = std::find(without.begin(), without.end(), row.id) != without.end();
            const StatusSetHandler verify = StatusRowHandlers(&row)->verify;
            // Comparing the two booleans checks both directions: a listed row that gained a
            // handler fails, and so does an unlisted row that lost its own.
            EXPECT_EQ(verify == nullptr, none) << row.id;
            if (verify != nullptr) ++withVerify;
        }
    }
    EXPECT_EQ(withVerify, 86);
    // These rows do have a handler, but one that accepts whatever the rules made of the set. The
    // comparison is by function address, so giving one of them a real check means taking its id
    // off this list.
    for (DWORD id : {1u, 16u, 17u, 26u, 34u, 59u, 66u}) EXPECT_EQ(CatalogueStatusRow(id).handlers.verify, &VerifyAlwaysSucceeds) << id;
}

TEST_F(Verify, APlainValueMustStillBeTheSettingsValue) {
    struct Case {
        DWORD id;
        WORD setting;
    } cases[] = {{2, kId_dmDefaultSource}, {9, kId_dmCopies}, {10, kId_qdmPrnMethod}, {73, kId_qdmFunc2SelectPageSeparation},
                 {257, kId_qdmAdjustObject}, {268, kId_qdmExtOutputprinterSide}};
    // Between the two runs only the one setting changes, from 1 to 0, while the record keeps
    // asking for 1. The change from 1 to -1 therefore shows that the handler reads this very
    // setting for this id.
    for (const Case& c : cases) {
        Set(c.setting, 1);
        EXPECT_EQ(Run(VerifyPlainValue, c.id, {1, 1}), 1) << c.id;
        Set(c.setting, 0);
        EXPECT_EQ(Run(VerifyPlainValue, c.id, {1, 1}), -1) << c.id;
    }
    // Colour compares dmColor only: qdmColor is kept in step by a switch this build
    // leaves off.
    Set(kId_dmColor, 2);
    // Made different from dmColor on purpose: a handler that compared both settings with the
    // record's 2 would answer -1 here.
    Set(kId_qdmColor, 1);
    EXPECT_EQ(Run(VerifyPlainValue, 5, {1, 2}), 1);
}

TEST_F(Verify, PerObjectValuesAreComparedOnTheObjectBeingAdjusted) {
    // Mode 1 with object 2 sends status 40 to the image's brightness instead of the base one, the
    // same routing the set handler uses.
    Set(kId_qdmAdjustMode, 1);
    Set(kId_qdmAdjustObject, 2);
    Set(kId_qdmBrightness, 0);
    // The value is widened with its sign, so -5 is handed over as 0xFFFFFFFFFFFFFFFB. The record's
    // field is signed too, and the handler has to compare the two as signed numbers.
    Set(kId_wdmBrightnessImage, static_cast<ULONGLONG>(static_cast<LONG>(-5)));
    StatusPerObjectRecord record{};
    record.version = 1;
    record.value = -5;
    EXPECT_EQ(Run(VerifyPerObjectValue, 40, &record), 1);
    // The base setting holding the value does not do: the image's is compared.
    Set(kId_qdmBrightness, static_cast<ULONGLONG>(static_cast<LONG>(-5)));
    Set(kId_wdmBrightnessImage, 0);
    EXPECT_EQ(Run(VerifyPerObjectValue, 40, &record), -1);
    // With the adjust mode off the same record is compared with the base setting, which holds -5,
    // so it now passes although the image's value is still 0.
    Set(kId_qdmAdjustMode, 0);
    EXPECT_EQ(Run(VerifyPerObjectValue, 40, &record), 1);

    // Colour balance: red, green and blue in order.
    StatusColorBalanceRecord balance{};
    balance.version = 1;
    balance.red = 3;
    balance.green = -2;
    balance.blue = 1;
    // The adjust mode is still 0 from the check above, so these base settings are the ones the
    // record has to match. The three values differ, so that a mix-up in their order would show.
    Set(kId_qdmColorBalanceR, 3);
    Set(kId_qdmColorBalanceG, static_cast<ULONGLONG>(static_cast<LONG>(-2)));
    Set(kId_qdmColorBalanceB, 1);
    EXPECT_EQ(Run(VerifyPerObjectValue, 43, &balance), 1);
    // Red and green still match; one differing component is enough to fail the set.
    Set(kId_qdmColorBalanceB, 2);
    EXPECT_EQ(Run(VerifyPerObjectValue, 43, &balance), -1);
}

TEST_F(Verify, ASwitchedFunctionNeedsOnlyToStayOn) {
    // The rules may change the duplex type; the set holds while duplex is on.
    Set(kId_qdmFuncSelectDuplex, 1);
    Set(kId_qdmDuplexType, 2);
    // The record asks for type 1 and the settings hold type 2, yet the answer is 1, because only
    // the switch is looked at.
    EXPECT_EQ(Run(VerifyFunctionSwitchOn, 15, {1, 1, 0, 0, 0, 1}), 1);
    Set(kId_qdmFuncSelectDuplex, 0);
    EXPECT_EQ(Run(VerifyFunctionSwitchOn, 15, {1, 1, 0, 0, 0, 1}), -1);
    // A record whose own switch is 0 asked for duplex off, and off is what the settings say.
    EXPECT_EQ(Run(VerifyFunctionSwitchOn, 15, {1, 1, 0, 0, 0, 0}), 1);
    // A status without a switch row never verifies.
    EXPECT_EQ(Run(VerifyFunctionSwitchOn, 2, {1, 1, 0, 0, 0, 0}), -1);

    // Folding has no switch word in its record. With the setting off, value 255 holds and value 5
    // does not; once the setting is on, 5 holds without its unit being compared.
    Set(kId_qdmFunc2SelectFolding, 0);
    EXPECT_EQ(Run(VerifyFoldingUnit, 79, {1, 255}), 1);
    EXPECT_EQ(Run(VerifyFoldingUnit, 79, {1, 5}), -1);
    Set(kId_qdmFunc2SelectFolding, 1);
    EXPECT_EQ(Run(VerifyFoldingUnit, 79, {1, 5}), 1);
}

TEST_F(Verify, SwitchedFunctionsCompareTheirValues) {
    struct Case {
        const char* what;
        Verifier verify;
        DWORD id;
        // Setting ids stand here as plain numbers. In "separate scale" setting 55 is the switch,
        // and 87, 89 and 90 hold 3, 150 and 80, the record's words at offsets 4, 8 and 12, which
        // gives 1. With 81 in setting 90 the answer becomes -1.
        std::vector<std::pair<WORD, ULONGLONG>> settings;
        // The version decides how much is compared. Both zoom centring rows have 1 at offset 16
        // against 0 in setting 88: version 2 fails on it, version 1 ignores it.
        Words record;
        int answer;
    } cases[] = {
        {"scale off ignores the type", VerifyScale, 11, {{55, 0}, {87, 2}}, {1, 99, 0, 0, 0, 0}, 1},
        {"scale off in the record but on", VerifyScale, 11, {{55, 1}, {87, 2}}, {1, 99, 0, 0, 0, 0}, 1},
        {"scale on, turned off by the rules", VerifyScale, 11, {{55, 0}, {87, 2}}, {1, 2, 0, 0, 0, 1}, -1},
        {"separate scale", VerifyScale, 11, {{55, 1}, {87, 3}, {89, 150}, {90, 80}}, {1, 3, 150, 80, 0, 1}, 1},
        {"separate scale, vertical changed", VerifyScale, 11, {{55, 1}, {87, 3}, {89, 150}, {90, 81}}, {1, 3, 150, 80, 0, 1}, -1},
        {"zoom centring from version 2", VerifyScale, 11, {{55, 1}, {87, 1}, {89, 150}, {88, 0}}, {2, 1, 150, 0, 1, 1}, -1},
        {"zoom centring not in version 1", VerifyScale, 11, {{55, 1}, {87, 1}, {89, 150}, {88, 0}}, {1, 1, 150, 0, 1, 1}, 1},
        {"cover type and tray", VerifyCoverSheet, 12, {{65, 1}, {124, 2}, {125, 3}}, {1, 2, 3, 0, 0, 1}, 1},
        {"cover tray changed", VerifyCoverSheet, 12, {{65, 1}, {124, 2}, {125, 1}}, {1, 2, 3, 0, 0, 1}, -1},
        {"mark sheet", VerifyCoverSheet, 13, {{64, 1}, {122, 1}, {123, 2}}, {1, 1, 2, 0, 0, 1}, 1},
        {"N-up version 1 compares no layout", VerifyNup, 14, {{56, 1}, {92, 33}, {93, 0}}, {1, 1, 1, 0, 0, 1}, 1},
        {"N-up version 2 compares the frame", VerifyNup, 14, {{56, 1}, {92, 33}, {93, 0}}, {2, 1, 1, 0, 0, 1}, -1},
        {"N-up poster has no frame", VerifyNup, 14, {{56, 1}, {92, 32769}, {93, 0}}, {2, 32769, 1, 0, 0, 1}, 1},
        {"N-up turned off by the rules", VerifyNup, 14, {{56, 0}}, {1, 1, 0, 0, 0, 1}, -1},
        {"edge corner off", VerifyEdgeCorner, 68, {{539, 0}}, {1, 3, 0, 0, 0, 0}, 1},
        {"edge corner position", VerifyEdgeCorner, 68, {{539, 1}, {692, 3}}, {1, 3, 0, 0, 0, 1}, 1},
        {"edge corner position changed", VerifyEdgeCorner, 68, {{539, 1}, {692, 4}}, {1, 3, 0, 0, 0, 1}, -1},
        {"fold kind, type and ping fold", VerifyFoldEx, 83, {{78, 1}, {232, 2}, {513, 3}, {551, 1}}, {1, 1, 2, 3, 1}, 1},
        {"fold type changed", VerifyFoldEx, 83, {{78, 1}, {232, 2}, {513, 4}, {551, 1}}, {1, 1, 2, 3, 1}, -1},
        {"fold off", VerifyFoldEx, 83, {{78, 1}, {232, 2}, {513, 4}}, {1, 0, 2, 3, 1}, 1},
        {"toner save level", VerifyTonerSave, 264, {{68, 1}, {200, 2}}, {1, 2, 0, 0, 0, 1}, 1},
        {"toner save switch must equal the record's", VerifyTonerSave, 264, {{68, 1}, {200, 2}}, {1, 2, 0, 0, 0, 2}, -1},
    };
    for (const Case& c : cases) {
        // Settings written for one row remain for the next, so a row must list everything its
        // answer rests on. The zoom rows leave out setting 90, which still holds 81 from the row
        // before while the record has 0 at offset 12; the version 1 row passes because the
        // vertical value counts only for the separate scale.
        for (const auto& [setting, value] : c.settings) Set(setting, value);
        EXPECT_EQ(Run(c.verify, c.id, c.record), c.answer) << c.what;
    }
}

TEST_F(Verify, LengthsCompareInTheUnitsTheRecordCarries) {
    // Fore-edge cut and creep margins in 0.1 mm whatever the display unit.
    Set(kId_qdmDspUnit, 1);
    Set(kId_qdmFunc2SelectCutForeEdge, 1);
    // Under the inch display set above, 125 must still be read as 12.5 mm, about 590 dots at 1200
    // dpi. Read as 1.25 inches it would be 1500 dots and the first run would fail. The 130 of the
    // second run is about 614 dots.
    Set(kId_qdmPosCutForeEdge, DisplayToInternalUnits(kUnitMetric, 125, 1200));
    EXPECT_EQ(Run(VerifyCutForeEdge, 82, {1, 1, 125}), 1);
    EXPECT_EQ(Run(VerifyCutForeEdge, 82, {1, 1, 130}), -1);
    // Inside and outside get different lengths so that the swapped record in the second run fails;
    // equal ones would hide an exchange of the two.
    Set(kId_qdmCreepMarginInside, DisplayToInternalUnits(kUnitMetric, 20, 1200));
    Set(kId_qdmCreepMarginOutside, DisplayToInternalUnits(kUnitMetric, 35, 1200));
    EXPECT_EQ(Run(VerifyCreepMargin, 71, {1, 20, 35}), 1);
    EXPECT_EQ(Run(VerifyCreepMargin, 71, {1, 35, 20}), -1);

    // Perfect binding in the display unit (here 1/100 inch), signed adjustments kept.
    StatusPerfectBindRecord bind{};
    bind.version = 1;
    bind.functionSwitch = 1;
    bind.bodyPaper = 9;
    bind.cut = 3;
    bind.verticalAdjust = -50;
    bind.horizontalAdjust = 25;
    bind.headCut = 100;
    bind.tailCut = 120;
    bind.foreEdgeCut = 140;
    Set(kId_qdmFunc2SelectPerfectBind, 1);
    Set(kId_qdmBodyPrint, 9);
    Set(kId_qdmPerfectBindOpt, 3);
    // One hundredth of an inch is 12 dots at 1200 dpi, so -50 corresponds to -600 dots. The run
    // with +50 below checks that the sign takes part in the comparison.
    SetFieldFromDisplayUnits(ctx_, kId_qdmAjstPosVer, -50);
    SetFieldFromDisplayUnits(ctx_, kId_qdmAjstPosHor, 25);
    SetFieldFromDisplayUnits(ctx_, kId_qdmCutPosHead, 100);
    SetFieldFromDisplayUnits(ctx_, kId_qdmCutPosTail, 120);
    SetFieldFromDisplayUnits(ctx_, kId_qdmCutPosFore, 140);
    EXPECT_EQ(Run(VerifyPerfectBind, 80, &bind), 1);
    bind.verticalAdjust = 50;
    EXPECT_EQ(Run(VerifyPerfectBind, 80, &bind), -1);
    bind.verticalAdjust = -50;
    // The width of cut 2 is not compared under cut 3.
    Set(kId_qdmCutPosWidth, 7);
    EXPECT_EQ(Run(VerifyPerfectBind, 80, &bind), 1);
    // A single display unit, 121 against the record's 120 or 1452 dots against 1440, is already a
    // difference.
    SetFieldFromDisplayUnits(ctx_, kId_qdmCutPosTail, 121);
    EXPECT_EQ(Run(VerifyPerfectBind, 80, &bind), -1);
}

TEST_F(Verify, CopyProtectionFollowsTheRecordsMode) {
    StatusCopyProtectRecord record{};
    record.version = 1;
    record.mode = 1;
    Set(kId_qdmFuncSelectCopyProtect, 1);
    Set(kId_qdmCopyProtectFuncSelectCopyGuard, 1);
    // Mode 1 asks for the copy guard alone, and an empty pattern text is how the settings show
    // that no pattern goes with it.
    SetText(kId_qdmCopyProtectChar, "");
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), 1);
    // Copy guard only, but a pattern text is left: not what was asked.
    SetText(kId_qdmCopyProtectChar, "COPY");
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), -1);

    // A pattern at position 0 with an outline.
    record.mode = 2;
    record.color = 1;
    record.density = 3;
    record.switchPattern = 1;
    // The setting still holds "COPY" from the check above, so the record's text matches without
    // being written again.
    std::strcpy(record.text, "COPY");
    std::strcpy(record.fontName, "Arial");
    record.fontPoint = 48;
    record.fontStyle = 1;
    record.angle = 45;
    record.position = 0;
    // One record value answers to two settings: 3 is met by the outline switch on and the white
    // background off. Switching the outline off further down makes the same record fail.
    record.outline = 3;
    for (auto [setting, value] : std::vector<std::pair<WORD, ULONGLONG>>{
             {kId_qdmCopyProtectColor, 1}, {kId_qdmCopyProtectDensity, 3}, {kId_qdmCopyProtectFuncSelectMaskPattern, 0},
             {kId_qdmCopyProtectFuncSelectSwitchPattern, 1}, {kId_qdmCopyProtectPosi, 0}, {kId_qdmCopyProtectAngle, 45},
             {kId_qdmCopyProtectFuncSelectOutline, 1}, {kId_qdmCopyProtectFuncSelectWhiteBackground, 0},
             {kId_qdmCopyProtectFontPoint, 48}, {kId_qdmCopyProtectFontStyle, 1}})
        Set(setting, value);
    SetText(kId_qdmCopyProtectFontName, "Arial");
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), 1);
    // The longer name begins with the record's name, so this fails only if the names are compared
    // whole and not just up to the record's length.
    SetText(kId_qdmCopyProtectFontName, "Arial Black");
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), -1);
    SetText(kId_qdmCopyProtectFontName, "Arial");
    Set(kId_qdmCopyProtectFuncSelectOutline, 0);
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), -1);
    Set(kId_qdmCopyProtectFuncSelectOutline, 1);
    // Turned off by the rules.
    Set(kId_qdmFuncSelectCopyProtect, 0);
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), -1);
    // Mode 0 asks for the function to be off, which it has been since the line above, so what
    // failed for mode 2 now holds.
    record.mode = 0;
    EXPECT_EQ(Run(VerifyCopyProtect, 55, &record), 1);
}

TEST_F(Verify, ACustomPaperSizeIsComparedAsTheSetStoredIt) {
    // The set ordered the record to 2100 x 2970 and stored both public and custom size.
    StatusPaperSizeRecord record{};
    record.version = 2;
    record.paperSize = 256;
    record.customWidth = 2100;
    record.customLength = 2970;
    record.freeSizeOrient = 1;
    Set(kId_dmPaperSize, 256);
    Set(kId_qdmFuncSelectFreeShortOver, 0);
    // The public fields take the record's numbers unchanged, which is right only for a millimetre
    // display. On an inch display a width of 2100 would have to appear here as 5334.
    Set(kId_dmPaperWidth, 2100);
    Set(kId_dmPaperLength, 2970);
    // SetFieldFromDisplayUnits is called with id 0 for its return value: the dots that the display
    // value converts to. Set then stores them; 2100, or 210 mm, comes to about 9921 dots at 1200
    // dpi.
    Set(kId_qdmPaperFreeSizeWidth, SetFieldFromDisplayUnits(ctx_, 0, 2100));
    Set(kId_qdmPaperFreeSizeLength, SetFieldFromDisplayUnits(ctx_, 0, 2970));
    Set(kId_qdmPaperFreeSizeOrient, 1);
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), 1);
    // The custom size in dots still matches, so this failure shows that the public length is
    // compared as well, down to a tenth of a millimetre.
    Set(kId_dmPaperLength, 2971);
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), -1);
    Set(kId_dmPaperLength, 2970);
    Set(kId_qdmPaperFreeSizeOrient, 0);
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), -1);
    // The orientation word counts from version 2 on. The setting stays at 0 against the record's
    // 1, and only the lower version makes the set hold.
    record.version = 1;
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), 1);

    // Over the public record's range the public fields are cleared and not compared.
    record.customWidth = 65536 + 2100;
    Set(kId_qdmFuncSelectFreeShortOver, 1);
    Set(kId_dmPaperWidth, 0);
    Set(kId_dmPaperLength, 0);
    Set(kId_qdmPaperFreeSizeWidth, SetFieldFromDisplayUnits(ctx_, 0, 65536 + 2100));
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), 1);
    // The custom size in force is compared in any case.
    Set(kId_qdmPaperFreeSizeWidth, SetFieldFromDisplayUnits(ctx_, 0, 2100));
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), -1);

    // Another paper code compares the code only.
    record.paperSize = 9;
    Set(kId_dmPaperSize, 9);
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), 1);
}

TEST_F(Verify, AnInchDisplaysCustomSizeIsComparedInThePublicTenthsOfAMillimetre) {
    // 8.50 x 11.00 inches: 215.9 x 279.4 mm in the public fields, 10200 x 13200 dots stored.
    Set(kId_qdmDspUnit, 1);
    StatusPaperSizeRecord record{};
    record.version = 1;
    record.paperSize = 256;
    record.customWidth = 850;
    record.customLength = 1100;
    Set(kId_dmPaperSize, 256);
    Set(kId_qdmFuncSelectFreeShortOver, 0);
    Set(kId_qdmPaperFreeSizeWidth, 10200);
    Set(kId_qdmPaperFreeSizeLength, 13200);
    // The handler has to convert the record before it compares: 850 x 2.54 = 2159 and 1100 x 2.54
    // = 2794. The dots follow from 12 per hundredth of an inch, 850 x 12 = 10200.
    Set(kId_dmPaperWidth, 2159);
    Set(kId_dmPaperLength, 2794);
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), 1);
    // The record's values as they stand would be an 85 x 110 mm sheet.
    Set(kId_dmPaperWidth, 850);
    Set(kId_dmPaperLength, 1100);
    // The stored dots still match the record, so the public fields alone make this run fail.
    EXPECT_EQ(Run(VerifyPaperSize, 7, &record), -1);
}

TEST_F(Verify, TheOutputPaperSizeComparesItsCustomSizeInTheDisplayUnit) {
    Set(kId_qdmDspUnit, 1);
    StatusOutputPaperSizeRecord record{};
    // In this record the orientation counts from version 3, one later than in the paper size
    // record. The checks below use version 3 to see it compared and version 2 to see it passed
    // over.
    record.version = 3;
    record.outPaperSize = 448;
    record.customWidth = 850;
    record.customLength = 1100;
    record.freeSizeOrient = 2;
    Set(kId_qdmOutPaperSize, 448);
    SetFieldFromDisplayUnits(ctx_, kId_qdmPrintFreeSizeWidth, 850);
    SetFieldFromDisplayUnits(ctx_, kId_qdmPrintFreeSizeLength, 1100);
    Set(kId_qdmPrintFreeSizeOrient, 2);
    EXPECT_EQ(Run(VerifyOutputPaperSize, 8, &record), 1);
    Set(kId_qdmPrintFreeSizeOrient, 1);
    EXPECT_EQ(Run(VerifyOutputPaperSize, 8, &record), -1);
    record.version = 2;
    EXPECT_EQ(Run(VerifyOutputPaperSize, 8, &record), 1);
    // 1000 becomes 12000 dots where the record's 1100 means 13200. The record is at version 2 by
    // now, so the size itself is still compared there.
    SetFieldFromDisplayUnits(ctx_, kId_qdmPrintFreeSizeLength, 1000);
    EXPECT_EQ(Run(VerifyOutputPaperSize, 8, &record), -1);
    // The document paper (1024) compares the code only.
    record.outPaperSize = 1024;
    Set(kId_qdmOutPaperSize, 1024);
    EXPECT_EQ(Run(VerifyOutputPaperSize, 8, &record), 1);
}

TEST_F(Verify, PaperRotationComparesWhatItsRecordVersionCarries) {
    struct Case {
        const char* what;
        // The word at offset 4 is the rotation asked for, the one at offset 8 the mode. Version 1
        // ignores the mode: its first row passes with 2 in the record and 1 in the settings. In
        // version 2, mode 1 compares the mode alone and mode 2 the rotation too.
        Words record;
        ULONGLONG rotation, rotationMode;
        int answer;
    } cases[] = {
        {"version 1: the rotation", {1, 1, 2}, 1, 1, 1},
        {"version 1: rotation changed", {1, 1, 2}, 0, 2, -1},
        {"version 2, by the emulation", {2, 1, 2}, 1, 2, 1},
        {"version 2, by the emulation, rotation changed", {2, 1, 2}, 0, 2, -1},
        {"version 2, by the printer: rotation not compared", {2, 1, 1}, 0, 1, 1},
        {"version 2, mode changed", {2, 1, 1}, 0, 2, -1},
        {"version 3, by the emulation", {3, 1, 2}, 1, 2, 1},
        {"a newer version is not compared", {4, 1, 2}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Set(kId_qdmExtOutputPaperRotation, c.rotation);
        Set(kId_qdmRotationMode, c.rotationMode);
        EXPECT_EQ(Run(VerifyPaperRotation, 28, c.record), c.answer) << c.what;
    }
}

TEST_F(Verify, TheMarginTextsAndTheirFont) {
    StatusHeaderFooterRecord record{};
    record.version = 1;
    // The flags are bits: 1 for the date, 2 for the page and 4 for the text, so 5 leaves the page
    // out.
    record.flags = 5;  // date and text
    std::strcpy(record.fontName, "Courier");
    record.fontPoint = 10;
    record.datePosition = 1;
    record.dateFormat = 2;
    record.textPosition = 3;
    record.textFormat = 2;
    std::strcpy(record.text, "Draft");
    // The page position is 9 here although the record has 0. That does not matter while the page
    // flag is clear, and the page switch is 0 to agree with that flag.
    for (auto [setting, value] : std::vector<std::pair<WORD, ULONGLONG>>{
             {kId_qdmHFFuncSelectDate, 1}, {kId_qdmHFFuncSelectPage, 0}, {kId_qdmHFFuncSelectString, 1},
             {kId_qdmHFDatePosi, 1}, {kId_qdmHFDateForm, 2}, {kId_qdmHFStrPosi, 3}, {kId_qdmHFStrForm, 2},
             {kId_qdmHFFontPoint, 10}, {kId_qdmHFPagePosi, 9}})
        Set(setting, value);
    SetText(kId_qdmHFString, "Draft");
    SetText(kId_qdmHFFontName, "Courier");
    EXPECT_EQ(Run(VerifyHeaderFooter, 47, &record), 1);
    // The setting starts with the whole record text but goes on after it, so a comparison that
    // stopped at the record's length would pass wrongly.
    SetText(kId_qdmHFString, "Draft 2");
    EXPECT_EQ(Run(VerifyHeaderFooter, 47, &record), -1);
    SetText(kId_qdmHFString, "Draft");
    // A switch that is on without having been asked for fails the set as well; the flags and the
    // switches have to agree in both directions.
    Set(kId_qdmHFFuncSelectPage, 1);
    EXPECT_EQ(Run(VerifyHeaderFooter, 47, &record), -1);
    Set(kId_qdmHFFuncSelectPage, 0);
    // A record text that fills its field without a terminator is read to the field's end.
    std::memset(record.fontName, 'C', sizeof(record.fontName));
    // The setting gets exactly as many letters as the record's field has bytes. A handler looking
    // for a terminator would run on into the next field and find a longer name.
    SetText(kId_qdmHFFontName, std::string(sizeof(record.fontName), 'C').c_str());
    EXPECT_EQ(Run(VerifyHeaderFooter, 47, &record), 1);
    // With no flag set the rest is not compared.
    record.flags = 0;
    // The switches go off together with the flags, since one left on would contradict a flag of 0
    // just as the page switch did above.
    Set(kId_qdmHFFuncSelectDate, 0);
    Set(kId_qdmHFFuncSelectString, 0);
    EXPECT_EQ(Run(VerifyHeaderFooter, 47, &record), 1);
}

TEST_F(Verify, CoversFailWhenTheRulesTurnedThemIntoAnotherCover) {
    Set(kId_qdmFuncSelectBack, 1);
    Set(kId_qdmBackCoverInputTray, 2);
    Set(kId_qdmBackCoverType, 2);
    EXPECT_EQ(Run(VerifyBackCover, 64, {1, 2, 2}), 1);
    // Printed on the front turned into a blank cover.
    Set(kId_qdmBackCoverType, 0);
    EXPECT_EQ(Run(VerifyBackCover, 64, {1, 2, 2}), -1);
    // The record's mode is not the stored type: mode 1 is met by type 0, mode 2 by type 2.
    EXPECT_EQ(Run(VerifyBackCover, 64, {1, 1, 2}), 1);
    EXPECT_EQ(Run(VerifyBackCover, 64, {1, 0}), -1);
    Set(kId_qdmFuncSelectBack, 0);
    // Mode 0 asks only for the switch to be off. The tray word is 0 while the setting still holds
    // 2, and that is not compared.
    EXPECT_EQ(Run(VerifyBackCover, 64, {1, 0}), 1);

    Set(kId_qdmFuncSelectReverseCover, 1);
    Set(kId_qdmReverseCoverType, 2);
    Set(kId_qdmReverseCoverInputTray, 3);
    // Here the record's mode equals the stored type directly. The two runs after this one change
    // the mode and the tray one at a time, and either is enough to fail.
    EXPECT_EQ(Run(VerifyReverseCover, 65, {1, 2, 3}), 1);
    EXPECT_EQ(Run(VerifyReverseCover, 65, {1, 1, 3}), -1);
    EXPECT_EQ(Run(VerifyReverseCover, 65, {1, 2, 1}), -1);
}

TEST_F(Verify, StatusesOfAModeAndTwoFlags) {
    // Both statuses go through the same handler, which picks the pair of flags by status id. Each
    // runs through the full list of modes below.
    struct Case {
        DWORD id;
        WORD first, second;
    } statuses[] = {{60, kId_qdmPrnFuncAuthenticationMode, kId_qdmPrnFuncAuthenticationSecureMode},
                    {62, kId_qdmExtOutputIndexRotation, kId_qdmExtOutputShiftPrint}};
    // Mode 0 needs both flags off, mode 1 the first one alone and mode 2 both on. Mode 7 stands
    // for no such pair, so nothing is compared and the answer is 1 whatever the flags hold.
    struct Mode {
        DWORD mode;
        ULONGLONG first, second;
        int answer;
    } modes[] = {{0, 0, 0, 1}, {0, 1, 0, -1}, {1, 1, 0, 1}, {1, 1, 1, -1}, {2, 1, 1, 1}, {2, 0, 1, -1}, {7, 0, 1, 1}};
    for (const Case& s : statuses) {
        for (const Mode& m : modes) {
            Set(s.first, m.first);
            Set(s.second, m.second);
            EXPECT_EQ(Run(VerifyModeFlags, s.id, {1, m.mode}), m.answer) << s.id << " mode " << m.mode;
        }
    }
}

TEST_F(Verify, ChaptersAfterEachOperation) {
    StatusChapterRecord record{};
    record.version = 1;
    record.chapterFunction = 1;
    record.operation = 1;
    record.page = 12;
    record.kind = 0;
    record.tray = 2;
    record.print = 1;
    Set(kId_wdmChapterNum, 1);
    Set(kId_qdmFuncSelectChapter, 1);
    Set(kId_wdmChapterKind, 0);
    Set(kId_wdmChapterTray, 2);
    Set(kId_wdmChapterPrint, 1);
    SetText(kId_wdmChapterPage, "12");
    EXPECT_EQ(Run(VerifyChapter, 67, &record), 1);
    // The record carries a page number, the setting a text that may name a range. "12-14" starts
    // at page 12 and holds, while "13" does not.
    SetText(kId_wdmChapterPage, "12-14");
    EXPECT_EQ(Run(VerifyChapter, 67, &record), 1);
    SetText(kId_wdmChapterPage, "13");
    EXPECT_EQ(Run(VerifyChapter, 67, &record), -1);
    SetText(kId_wdmChapterPage, "12");
    Set(kId_wdmChapterPrint, 2);
    EXPECT_EQ(Run(VerifyChapter, 67, &record), -1);

    // Delete: chapters remain, or the function went off with the last one.
    record.operation = 2;
    // The print value still differs from the record's, yet this holds: after a delete only the
    // number of chapters and the function switch matter.
    EXPECT_EQ(Run(VerifyChapter, 67, &record), 1);
    Set(kId_wdmChapterNum, 0);
    // No chapter is left but the function is still on, a state the settings must not be in after
    // the last delete.
    EXPECT_EQ(Run(VerifyChapter, 67, &record), -1);
    Set(kId_qdmFuncSelectChapter, 0);
    EXPECT_EQ(Run(VerifyChapter, 67, &record), 1);
    // Operation 3 is met by the same state: no chapters and the function off.
    record.operation = 3;
    EXPECT_EQ(Run(VerifyChapter, 67, &record), 1);
    // Only the function: with no chapters it stays off whatever was asked.
    record.operation = 0;
    EXPECT_EQ(Run(VerifyChapter, 67, &record), 1);
    Set(kId_wdmChapterNum, 2);
    // With two chapters present the request to switch the function on can be met, so finding it
    // off is a failure.
    EXPECT_EQ(Run(VerifyChapter, 67, &record), -1);
}

TEST_F(Verify, QualityMacrosCompareWhatTheModelOffers) {
    // The macro capabilities answer only while their row's setting is judged
    // available: the substitutes name the orientation, which has a control.
    BindControlFor(kId_dmOrientation);
    // The substitutes are named locals because they must stay in place for all the runs below; a
    // temporary would be gone at the end of its own line.
    SubstituteCapsRow printMacros({{266, 1, 1, kId_dmOrientation}, CapsAnswerOne});
    SubstituteCapsRow balanceMacros({{268, 1, 1, kId_dmOrientation}, CapsAnswerOne});
    Set(kId_qdmUseUserMacro, 0);
    Set(kId_qdmPrintMacro, 1);
    Set(kId_qdmBalanceMacro, 17);
    EXPECT_EQ(Run(VerifyQualityMacro, 262, {1, 1, 17}), 1);
    EXPECT_EQ(Run(VerifyQualityMacro, 262, {1, 2, 17}), -1);
    // A balance macro from the quality list ends the comparison.
    Set(kId_qdmBalanceMacro, 32);
    // Differs from the record, whose switch word is 0. The run still holds, which shows that
    // nothing more is compared after balance macro 32.
    Set(kId_qdmUseUserMacro, 1);
    EXPECT_EQ(Run(VerifyQualityMacro, 262, {1, 1, 32}), 1);
    Set(kId_qdmUserPrintMacro, 33);
    // With the switch word 1 the user macro at offset 12 is what counts. The print and balance
    // macros, 1 and 32 in the settings against 0 in the record, are passed over.
    EXPECT_EQ(Run(VerifyQualityMacro, 262, {1, 0, 0, 33, 0, 1}), 1);
    EXPECT_EQ(Run(VerifyQualityMacro, 262, {1, 0, 0, 34, 0, 1}), -1);
}

TEST_F(Verify, ACapabilityAskedByAVerifyLeavesTheLastErrorAsItWas) {
    // Capability 76 not enabled (-1): the separation sheet is not compared, and the
    // set keeps the answer it had.
    SetLastError(0);
    Set(kId_qdmFuncSelectSort, 1);
    // Every run below asks for a separation sheet, 1 at offset 8, against this 0. Whether that
    // mismatch counts depends only on the capability's answer and the record's version.
    Set(kId_qdmExtOutput2SeparationSheet, 0);
    {
        // The inner block ends this substitute's life before another one is made for the same
        // capability.
        SubstituteCapsRow cycle({{76, 1, 1, 0}, CapsAnswerMinusOne});
        EXPECT_EQ(Run(VerifySort, 19, {2, 1, 1, 0, 0, 1}), 1);
        EXPECT_EQ(LastError(), 0);
    }
    SubstituteCapsRow offered({{76, 1, 1, 0}, CapsAnswerOne});
    EXPECT_EQ(Run(VerifySort, 19, {2, 1, 1, 0, 0, 1}), -1);
    // The sheet is offered and still differs, but a version 1 record has no say in it.
    EXPECT_EQ(Run(VerifySort, 19, {1, 1, 1, 0, 0, 1}), 1);
    EXPECT_EQ(LastError(), 0);
}

TEST_F(Verify, SmallStatusesOfTheirOwn) {
    Set(kId_qdmPresetNo, 2);
    StatusPresetRecord preset{};
    preset.version = 2;
    preset.presetNumber = 3;
    EXPECT_EQ(Run(VerifyPreset, 56, &preset), 1);
    preset.presetNumber = 2;
    EXPECT_EQ(Run(VerifyPreset, 56, &preset), -1);

    // Driver information: only the companion-program mode from version 12 is compared.
    StatusDriverInfoRecord info{};
    info.version = 1;
    info.subId = 254;
    info.values.value = 1;
    Set(kId_qdmPageWeaver, 0);
    EXPECT_EQ(Run(VerifyDriverInfo, 50, &info), -1);
    // Same record, same mismatch: below version 12 it is no longer compared, so the answer changes
    // to 1.
    FrameDouble().version = 11;
    EXPECT_EQ(Run(VerifyDriverInfo, 50, &info), 1);
    FrameDouble().version = 21;
    // Version 21 is well past 12, so only the other sub id can be the reason why the mismatch is
    // ignored.
    info.subId = 256;
    EXPECT_EQ(Run(VerifyDriverInfo, 50, &info), 1);

    Set(kId_qdmExtOutput2OrientationManualTray, 1);
    Set(kId_qdmOrientationManualTray, 2);
    EXPECT_EQ(Run(VerifyManualTrayOrientation, 58, {1, 1, 2}), 1);
    EXPECT_EQ(Run(VerifyManualTrayOrientation, 58, {1, 1, 1}), -1);
    Set(kId_qdmFuncSelectCrops, 1);
    Set(kId_qdmFuncSelectCropsFirst, 0);
    EXPECT_EQ(Run(VerifyCropMarks, 70, {1, 1, 0}), 1);
    EXPECT_EQ(Run(VerifyCropMarks, 70, {1, 1, 1}), -1);
    // Magenta alone is off, so the record has to give the planes in the order cyan, magenta,
    // yellow, black to match.
    Set(kId_qdmPlaneUseCMYKCyan, 1);
    Set(kId_qdmPlaneUseCMYKMagenta, 0);
    Set(kId_qdmPlaneUseCMYKYellow, 1);
    Set(kId_qdmPlaneUseCMYKBlack, 1);
    EXPECT_EQ(Run(VerifyColorPlanes, 35, {1, 1, 0, 1, 1}), 1);
    EXPECT_EQ(Run(VerifyColorPlanes, 35, {1, 1, 1, 1, 1}), -1);
}

// Writes the paper type as the plain set handler does once the value has passed
// the model's check; stands in while the row has no set handler of its own.
int SetPaperTypeAsTheHandlerDoes(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    // The value follows the 4-byte version, hence offset 4. The 1 returned below is a handler's
    // success, which the dispatch needs before it goes on to the rules and the verify.
    SetFieldValue(ctx, kId_qdmMediaType, ReadLe32(record, 4));
    return 1;
}

// The shipped paper-type item with a transact that replaces thick paper by plain paper.
class MediaTypeTransact : public Verify {
protected:
    // These lines only define the rule. It takes effect through the Exclusive line that
    // EditModelText rewrites to name Transact90; without that edit thick paper would stay thick
    // and the set would succeed.
    std::string ExtraModelText() override {
        return "*Judge 90=IsThick: QPD_qdmMediaType == THICK\n"
               "*Action 90=ToPlain: { QPD_qdmMediaType PLAIN }\n"
               "*Transact 90=ThickToPlain: { IsThick ToPlain }\n";
    }
    bool EditModelText(std::string& text) override {
        const std::string shipped = "*Exclusive: { QPD_qdmMediaType NULL NULL MediaRules NULL NULL NULL NULL }";
        const size_t at = text.find(shipped);
        // The search needs the shipped line exactly as written here. If the description changes,
        // this expectation reports it, instead of a puzzling failure in the test because the rule
        // was never attached.
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return false;
        text.replace(at, shipped.size(), "*Exclusive: { QPD_qdmMediaType NULL NULL MediaRules NULL Transact90 NULL NULL }");
        return true;
    }
    // Status 3's own row, with the stand-in set handler while it has none.
    static StatusDouble PaperTypeRow() {
        StatusDouble row = CatalogueStatusRow(3);
        if (row.handlers.set == nullptr) row.handlers.set = SetPaperTypeAsTheHandlerDoes;
        return row;
    }
};

TEST_F(MediaTypeTransact, APaperTypeTheRulesReplaceFailsAndLeavesEverySettingAsBefore) {
    constexpr DWORD kThick = 257, kThin = 271;
    // Has to outlive both calls of QVEXDrvSetStatus, which find status 3 through it.
    SubstituteStatusRow row(PaperTypeRow());
    // Both snapshots are taken before the set. The settings record and the work area are compared
    // separately, since putting back only one of them would leave the two out of step.
    const std::vector<BYTE> before = SettingsRecordBytes();
    const std::vector<BYTE> workBefore = WorkAreaBytes();
    StatusValueRecord record{};
    record.version = 1;
    record.value = kThick;
    // Filled with a value other than 0, so that the zeros expected below prove the buffer was
    // cleared and not merely left alone.
    std::vector<BYTE> changed(64, 0xEE);
    // The handler stores 257, the rule turns it into plain paper, and the verify no longer finds
    // what the record asked for, so the whole set is undone.
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 3, &record, changed.data(), 0), -1);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(SettingsRecordBytes(), before);
    EXPECT_EQ(WorkAreaBytes(), workBefore);
    EXPECT_EQ(changed, std::vector<BYTE>(64, 0));

    // The rule does not touch thin paper, so the same path now succeeds and the value stays. This
    // shows that the failure above came from the rule and not from the row.
    record.value = kThin;
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 3, &record, nullptr, 0), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmMediaType), kThin);
}

// A model that offers the 32-bit and the 16-bit form of the automatic load share, and
// the 32-bit form of processing by the printer.
class LoadShareForms : public Verify {
protected:
    std::string ExtraModelText() override {
        return "*OpenUI *QPD_LoadShare: PickOne\n*DefaultQPD_LoadShare: LoadShare_0\n"
               "*QPD_LoadShare LoadShare_0: \"\"\n*QPD_LoadShare LoadShare_16: \"\"\n*QPD_LoadShare LoadShare_1: \"\"\n"
               "*CloseUI: *QPD_LoadShare\n"
               "*Item 91=LoadShareForms: { {LoadShare_0 NULL NULL NULL} {LoadShare_16 NULL NULL NULL} "
               "{LoadShare_1 NULL NULL NULL} }\n"
               "*Exclusive: { QPD_LoadShare NULL NULL LoadShareForms NULL NULL NULL NULL }\n";
    }
    void SetUp() override {
        Verify::SetUp();
        // The availability table is shared state outside the fixture. It is emptied before it is
        // filled so that no rows of an earlier model remain, and both steps come after the base
        // set-up, which provides the context.
        ResetLoadShareAvailability();
        FillLoadShareAvailability(ctx_);
    }
    void TearDown() override {
        // Emptied again so that later tests with another model do not inherit this one's
        // load-share rows.
        ResetLoadShareAvailability();
        Verify::TearDown();
    }
};

TEST_F(LoadShareForms, EveryAvailableRowOfTheValueMustBeTheOneInForce) {
    // Record value 1 can mean setting 1 or 17, but this model offers only LoadShare_1. Setting 1
    // therefore holds, and 17 fails although it is the other form of the same choice.
    Set(kId_qdmLoadShare, 1);
    EXPECT_EQ(Run(VerifyLoadShare, 61, {1, 1}), 1);
    Set(kId_qdmLoadShare, 17);
    EXPECT_EQ(Run(VerifyLoadShare, 61, {1, 1}), -1);
    // Both forms of the automatic choice are available: neither value satisfies both.
    for (ULONGLONG value : {0u, 16u}) {
        Set(kId_qdmLoadShare, value);
        EXPECT_EQ(Run(VerifyLoadShare, 61, {1, 0}), -1) << value;
    }
}

}  // namespace
