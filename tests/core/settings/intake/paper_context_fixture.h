// A Lineo 520 printer with a small model description of its own, for the paper and
// public-field tests: A4 and A3 with printable areas at 600 dpi portrait, Letter
// without one, the user paper (code 256) with margins only, and items of the public
// fields of the record with their UI types and ranges (none for dmDuplex).
#pragma once

#include <string>

#include "platform/devmode.h"
#include "tests/support/own_model_fixture.h"

inline constexpr char kPaperModel[] = R"(*FileVersion: "7.99"
*UIResDLLName: "QVEXUIUS.DLL"
*OpenUI *QPD_Orientation: PickOne
*DefaultQPD_Orientation: PORTRAIT
*QPD_Orientation: IDList{ PORTRAIT LANDSCAPE }
*CloseUI: *QPD_Orientation
*OpenUI *QPD_DstResolutionW: PickOne
*DefaultQPD_DstResolutionW: 600
*QPD_DstResolutionW: IDList{ 600 1200 }
*CloseUI: *QPD_DstResolutionW
*OpenUI *QPD_DefaultSource: PickSlot
*DefaultQPD_DefaultSource: TRAY1
*QPD_DefaultSource TRAY1: ""
*CloseUI: *QPD_DefaultSource
*OpenUI *QPD_PaperSize: PickOne | PickPage
*DefaultQPD_PaperSize: A4
*QPD_PaperSize A4: ""
*QPD_PaperSize A3: ""
*QPD_PaperSize LETTER: ""
*QPD_PaperSize PAPER256: ""
*PageMMValue QPD_PaperSize A4: "2100 2970"
*PageMMValue QPD_PaperSize A3: "2970 4200"
*PageMMValue QPD_PaperSize LETTER: "2159 2794"
*PageValue QPD_PaperSize A4: 600 PORTRAIT "50 60 4860 6896 4960 7016"
*PageValue QPD_PaperSize A3: 600 PORTRAIT "40 40 6936 9840 7016 9920"
*PageValue QPD_PaperSize PAPER256: 600 PORTRAIT "30 20 100 100 0 0"
*CloseUI: *QPD_PaperSize
*OpenUI *QPD_OutPaperSize: Identity *QPD_PaperSize
*CloseUI: *QPD_OutPaperSize
*OpenUI *QPD_PaperLength: Numeric
*NumericValue: 3 "1 0 1 32767"
*CloseUI: *QPD_PaperLength
*OpenUI *QPD_PaperWidth: Numeric
*NumericValue: 3 "1 0 1 32767"
*CloseUI: *QPD_PaperWidth
*OpenUI *QPD_Scale: Numeric
*NumericValue: 3 "1 100 25 400"
*CloseUI: *QPD_Scale
*OpenUI *QPD_Copies: Numeric
*NumericValue: 3 "1 1 1 9999"
*CloseUI: *QPD_Copies
*OpenUI *QPD_PrintQuality: Numeric
*NumericValue: 3 "1 600 150 1200"
*CloseUI: *QPD_PrintQuality
*OpenUI *QPD_Color: PickOne
*QPD_Color: IDList{ 1 2 }
*CloseUI: *QPD_Color
*OpenUI *QPD_Fields: Numeric
*NumericValue: 3 "1 0 0 65535"
*CloseUI: *QPD_Fields
*OpenUI *QPD_FormName: String
*CloseUI: *QPD_FormName
)";

class PaperContextTest : public OwnModelContextTest {
protected:
    std::string ModelText() override { return kPaperModel; }
    void SetUp() override {
        OwnModelContextTest::SetUp();
        if (HasFatalFailure()) return;
        record_ = reinterpret_cast<DEVMODEW*>(ctx_->settings);
    }

    DEVMODEW* record_ = nullptr;
};
