// The command groups of the shipped Lineo 520 description expanded for a job with the
// printer's default settings, and the colour adjustment a user chose; the 630's
// folding unit.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/store/font_lists.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "gr64/stream/command_templates.h"
#include "tests/support/context_fixture.h"

namespace {

using ShippedCommandsTest = OpenContextTest;

std::string Expand(SettingsContext* ctx, CommandExpander expander) {
    int length = -1;
    if (expander(ctx, 0, nullptr, &length) < 0) return "<failed>";
    std::string buffer(length + 1, '\0');
    int written = -1;
    if (length > 0 && expander(ctx, length, buffer.data(), &written) != 0) return "<failed>";
    buffer.resize(length);
    return buffer;
}

TEST_F(ShippedCommandsTest, JobStartOfTheLineo520) {
    const std::string text = Expand(ctx_, ExpandJobStartCommands);
    // Settings without text (user id, document name) write nothing; the copy guard, the
    // header and footer lines, toner saving, the covers, slip sheets and chapters,
    // scaling, stamps and the margins name only their switches while they are off.
    EXPECT_EQ(text,
              "\x1B%-12345X@PJL JOB\n@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n@PJL SET PRINTMODE=STANDARD\n"
              "@PJL SET TONERSAVE=OFF\n@PJL SET MEDIASOURCE=TRAY1\n@PJL SET PAPER=A4\n@PJL SET FITTOPAPER=OFF\n"
              "@PJL SET MEDIATYPE=PLAIN\n@PJL SET EDGETOEDGE=NO\n@PJL SET STANDARDFIT=OFF\n@PJL SET ORIENTATION=PORTRAIT\n"
              "@PJL SET DUPLEX=OFF\n@PJL SET NUP=OFF\n@PJL SET COPIES=1\n@PJL SET COLLATE=OFF\n@PJL SET OUTBIN=UPPER\n"
              "@PJL SET JOBTYPE=NORMAL\n@PJL SET FONTSUBSTITUTION=ON\n"
              "@PJL SET SUBFONTTABLE = \"Arial+Helvetica/Times New Roman+Times/Courier New+Courier\" \r\n"
              "@PJL SET STAPLE=OFF\n"
                "@PJL SET PUNCH=OFF\n@PJL SET SCREEN=AUTO\n@PJL SET BRIGHTNESS=0\n@PJL SET CONTRAST=0\n"
                "@PJL SET SATURATION=0\n@PJL SET REDBALANCE=0\n@PJL SET GREENBALANCE=0\n@PJL SET BLUEBALANCE=0\n"
                "@PJL SET COLORBALANCE=STANDARD\n"
                "@PJL SET COLORREVISION=OFF\n@PJL SET BLACKTEXT=ON\n@PJL SET COLORMODE=COLOR\n"
                "@PJL SET COLORMATCHING=PRINTER\n@PJL SET RENDERINGINTENT=PERCEPTUAL\n"
                "@PJL SET COLORPROFILE=\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZQ99C151.qcm\"\n"
                "@PJL SET COPYGUARD=OFF\n@PJL SET HFDATE=OFF\n"
                "@PJL SET HFPAGE=OFF\n@PJL SET HFTEXT=OFF\n@PJL SET FRONTCOVER=OFF\n@PJL SET BACKCOVER=OFF\n"
                "@PJL SET REVERSECOVER=OFF\n@PJL SET SLIPSHEET=OFF\n@PJL SET CHAPTER=OFF\n@PJL SET SCALETYPE=OFF\n"
                "@PJL SET STAMP=OFF\n@PJL SET MARGINS=OFF\n@PJL SET DEVFONTID = \"1+Courier/2+Times/3+Helvetica/4+Gothic\" \r\n");
    EXPECT_EQ(Expand(ctx_, ExpandPageStartCommands), "@PJL SET PAGEPROTECT=AUTO\n");
    EXPECT_EQ(Expand(ctx_, ExpandPageEndCommands), "@PJL SET JOBATTR=\"PAGE\"\n");
}

// A job fed from the bypass tray tells the engine the paper it prints on, whatever
// paper the initial settings name for the tray; fitting to the standard paper goes
// with every job.
TEST_F(ShippedCommandsTest, BypassPaperAndFittingOfTheLineo520) {
    SetFieldValue(ctx_, kId_qdmTray28PaperManual, 11);  // A5
    SetFieldValue(ctx_, kId_qdmExtOutput2A4Fit, 1);
    std::string text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_EQ(text.find("BYPASSPAPER"), std::string::npos) << "sent for a job from tray 1";
    EXPECT_NE(text.find("@PJL SET STANDARDFIT=ON\n"), std::string::npos);
    SetFieldValue(ctx_, kId_dmDefaultSource, 4);  // SOURCE4, the bypass tray
    text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET MEDIASOURCE=BYPASS\n@PJL SET BYPASSPAPER=A4\n@PJL SET PAPER=A4\n"),
              std::string::npos)
        << text;
}

// The whole page's colour adjustment travels with the job; in black and white only
// what still applies to grey does.
TEST_F(ShippedCommandsTest, ColourAdjustmentOfTheLineo520) {
    SetFieldValue(ctx_, kId_qdmBrightness, static_cast<ULONGLONG>(-12));
    SetFieldValue(ctx_, kId_qdmContrast, 30);
    SetFieldValue(ctx_, kId_qdmColorBalanceR, 50);
    SetFieldValue(ctx_, kId_qdmDitherType, 384);
    std::string text = Expand(ctx_, ExpandJobStartCommands);
    for (const char* line : {"@PJL SET SCREEN=FINE\n", "@PJL SET BRIGHTNESS=-12\n", "@PJL SET CONTRAST=30\n",
                             "@PJL SET REDBALANCE=50\n", "@PJL SET SATURATION=0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    SetFieldValue(ctx_, kId_dmColor, 1);
    text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET RENDERMODE=GRAYSCALE\n@"), std::string::npos);
    EXPECT_NE(text.find("@PJL SET BRIGHTNESS=-12\n"), std::string::npos);
    for (const char* key : {"SATURATION", "REDBALANCE", "COLORREVISION", "BLACKTEXT"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << " sent in black and white";
}

// Colour matching travels with the job: the colour mode, the matching type, the
// rendering intent and the file of the engine's colour table or of the profile a user
// added, by its path.
TEST_F(ShippedCommandsTest, ColourMatchingOfTheLineo520) {
    char folder[300] = {};
    WideCharToMultiByte(CP_ACP, 0, GetDriverDirectory(ctx_), -1, folder, sizeof folder, nullptr, nullptr);
    std::string text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET COLORMODE=COLOR\n@PJL SET COLORMATCHING=PRINTER\n"
                        "@PJL SET RENDERINGINTENT=PERCEPTUAL\n@PJL SET COLORPROFILE=\"" +
                        std::string(folder) + "ZQ99C151.qcm\"\n"),
              std::string::npos)
        << text;
    const std::u16string ini = GetUserIniPath(ctx_), language = StoreSettingsLanguageCode(ctx_);
    WritePrivateProfileStringW((u"ColorMatching0" + language).c_str(), u"qdmColorMatchingMode", u"Office",
                               ini.c_str());
    WritePrivateProfileStringW((u"ColorMatching0" + language).c_str(), u"wdmColorProfilePath",
                               u"C:\\icc\\office.qcm", ini.c_str());
    SetCmmCount(ctx_, 1);
    SetFieldValue(ctx_, kId_qdmColorMatchingMode, 200);
    SetFieldValue(ctx_, kId_qdmColorMode, 1);
    SetFieldValue(ctx_, kId_qdmICMIntent, 3);
    text = Expand(ctx_, ExpandJobStartCommands);
    for (const char* line : {"@PJL SET COLORMODE=GRAYSCALE\n", "@PJL SET RENDERINGINTENT=ABSOLUTE\n",
                             "@PJL SET COLORPROFILE=\"C:\\icc\\office.qcm\"\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    SetFieldValue(ctx_, kId_dmColor, 1);
    text = Expand(ctx_, ExpandJobStartCommands);
    for (const char* key : {"COLORMODE", "COLORMATCHING", "RENDERINGINTENT", "COLORPROFILE"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << " sent in black and white";
}

// Per object, the brightness and contrast of text, lines and images travel with the job
// after the whole page's. They reach the job with the user setting in use, which keeps
// them: stored into its slot, they come back when the job's settings are read again.
TEST_F(ShippedCommandsTest, PerObjectAdjustmentOfTheLineo520) {
    const std::string perObject = "@PJL SET TEXTBRIGHTNESS=10\n@PJL SET LINEBRIGHTNESS=0\n@PJL SET IMAGEBRIGHTNESS=-20\n"
                                  "@PJL SET TEXTCONTRAST=0\n@PJL SET LINECONTRAST=5\n@PJL SET IMAGECONTRAST=0\n";
    SetFieldValue(ctx_, kId_wdmBrightnessText, 10);
    SetFieldValue(ctx_, kId_wdmBrightnessImage, static_cast<ULONGLONG>(-20));
    SetFieldValue(ctx_, kId_wdmContrastLine, 5);
    EXPECT_EQ(Expand(ctx_, ExpandJobStartCommands).find("TEXTBRIGHTNESS"), std::string::npos)
        << "sent while the whole page is adjusted";
    SetFieldValue(ctx_, kId_qdmAdjustMode, 1);
    EXPECT_NE(Expand(ctx_, ExpandJobStartCommands).find("@PJL SET CONTRAST=0\n" + perObject), std::string::npos);

    SetFieldValue(ctx_, kId_qdmUseUserMacro, 1);
    SetFieldValue(ctx_, kId_qdmUserPrintMacro, 33);
    WriteIniString(GetPrinterListSection(ctx_), u"QualityList1", u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\slot1.qsq",
                   GetUserIniPath(ctx_));
    SaveQualityList(ctx_, 1);
    for (WORD id : {kId_wdmBrightnessText, kId_wdmBrightnessImage, kId_wdmContrastLine}) SetFieldValue(ctx_, id, 0);
    ReloadUserMacroQualityList(ctx_);
    EXPECT_NE(Expand(ctx_, ExpandJobStartCommands).find(perObject), std::string::npos);
}

// The font substitution table travels with the job: every TrueType face that a printer
// font replaces, as the user left the table; an empty table sends no pairs.
TEST_F(ShippedCommandsTest, FontSubstitutionOfTheLineo520) {
    const DWORD table = AllocateFontList(2, sizeof(FontSubstitutionRow));
    ASSERT_NE(table, kNoFontList);
    auto* rows = reinterpret_cast<FontSubstitutionRow*>(ResolveFontList(table, nullptr));
    const std::u16string pairs[2][2] = {{u"Arial", u"Times"}, {u"Qvex Serif", u"OCR-B"}};
    for (int i = 0; i < 2; ++i) {
        pairs[i][0].copy(rows[i].trueTypeFace, 31);
        pairs[i][1].copy(rows[i].deviceFont, 31);
    }
    FreeFontList(static_cast<DWORD>(GetFieldValue(ctx_, kId_qdmFontTable)));
    SetFieldValue(ctx_, kId_qdmFontTable, table);
    SetFieldValue(ctx_, kId_qdmFontTableNum, 2);
    EXPECT_NE(Expand(ctx_, ExpandJobStartCommands)
                  .find("@PJL SET FONTSUBSTITUTION=ON\n@PJL SET SUBFONTTABLE = \"Arial+Times/Qvex Serif+OCR-B\" \r\n"),
              std::string::npos);
    SetFieldValue(ctx_, kId_qdmFontTableNum, 0);
    EXPECT_EQ(Expand(ctx_, ExpandJobStartCommands).find("SUBFONTTABLE"), std::string::npos);
}

// The colour balance the printer starts from travels with the job in colour.
TEST_F(ShippedCommandsTest, ColourBalanceOfTheLineo520) {
    SetFieldValue(ctx_, kId_qdmBalanceMacro, 20);
    EXPECT_NE(Expand(ctx_, ExpandJobStartCommands).find("@PJL SET BLUEBALANCE=0\n@PJL SET COLORBALANCE=HIGHSPEED\n"),
              std::string::npos);
    SetFieldValue(ctx_, kId_dmColor, 1);
    EXPECT_EQ(Expand(ctx_, ExpandJobStartCommands).find("COLORBALANCE"), std::string::npos);
}

// Per object, the colour mode and the colour table of text, lines and images travel
// after the whole page's, and their rendering intents while the driver matches the
// colours. The user setting in use keeps them.
TEST_F(ShippedCommandsTest, PerObjectColourOfTheLineo520) {
    char folder[300] = {};
    WideCharToMultiByte(CP_ACP, 0, GetDriverDirectory(ctx_), -1, folder, sizeof folder, nullptr, nullptr);
    const std::string modes = "@PJL SET TEXTCOLORMODE=COLOR\n@PJL SET LINECOLORMODE=GRAYSCALE\n"
                              "@PJL SET IMAGECOLORMODE=BLACK\n";
    const std::string profiles = "@PJL SET LINECOLORPROFILE=\"" + std::string(folder) + "ZQ99C151.qcm\"\n"
                                 "@PJL SET IMAGECOLORPROFILE=\"" + std::string(folder) + "ZQ99C152.qcm\"\n";
    const std::string intents = "@PJL SET TEXTRENDERINGINTENT=PERCEPTUAL\n@PJL SET LINERENDERINGINTENT=SATURATION\n"
                                "@PJL SET IMAGERENDERINGINTENT=ABSOLUTE\n";
    const struct { WORD id; ULONGLONG value; } perObject[] = {
        {kId_wdmColorModeText, 0},       {kId_wdmColorModeLine, 1},       {kId_wdmColorModeImage, 2},
        {kId_wdmColorMatchingText, 6},   {kId_wdmColorMatchingLine, 1},   {kId_wdmColorMatchingImage, 2},
        {kId_wdmICMIntentText, 1},       {kId_wdmICMIntentLine, 0},       {kId_wdmICMIntentImage, 3}};
    for (const auto& p : perObject) SetFieldValue(ctx_, p.id, p.value);
    std::string text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_EQ(text.find("TEXTCOLORMODE"), std::string::npos) << "sent while the whole page is adjusted";
    EXPECT_EQ(text.find("LINECOLORPROFILE"), std::string::npos) << "sent while the whole page is adjusted";

    SetFieldValue(ctx_, kId_qdmAdjustMode, 1);
    text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET COLORPROFILE=\"" + std::string(folder) + "ZQ99C153.qcm\"\n" + modes + profiles),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("TEXTRENDERINGINTENT"), std::string::npos) << "matched by the printer: one intent";
    SetFieldValue(ctx_, kId_qdmICMType, 1);
    EXPECT_NE(Expand(ctx_, ExpandJobStartCommands).find(modes + profiles + intents), std::string::npos);

    SetFieldValue(ctx_, kId_dmColor, 1);
    text = Expand(ctx_, ExpandJobStartCommands);
    for (const char* key : {"TEXTCOLORMODE", "LINECOLORPROFILE", "IMAGERENDERINGINTENT"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << " sent in black and white";
}

// The 630's folding unit: the job names the folding only while a unit is installed,
// and then the fold with the sub-type that fold has, punching only with the unit that
// punches, and the corner fold only with a fan fold.
TEST_F(ShippedCommandsTest, FoldingUnitOfTheLineo630) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo630, Brand::Vorna, u"Lineo 630 Folder");
    ASSERT_NE(printer, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmFoldingType), 5u) << "a long fan fold unless chosen otherwise";
    SetFieldValue(ctx, kId_qdmFunc2SelectFolding, 1);
    SetFieldValue(ctx, kId_qdmFoldingLongFanType, 4);
    SetFieldValue(ctx, kId_qdmFunc2SelectFoldingPunch, 1);
    SetFieldValue(ctx, kId_qdmFunc2SelectFoldingCorner, 1);
    std::string text = Expand(ctx, ExpandJobStartCommands);
    EXPECT_EQ(text.find("FOLDING"), std::string::npos) << "sent without a folding unit: " << text;

    SetFieldValue(ctx, kId_qdmOutputOption3TypeFoldingFan, 1);
    text = Expand(ctx, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET FOLD=OFF\n@PJL SET FOLDING=ON\n@PJL SET FOLDINGTYPE=LONGFAN\n"
                        "@PJL SET FOLDINGPANELS=6\n@PJL SET FOLDINGCORNER=ON\n@PJL SET FOLDINGSTAMP=OFF\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("FOLDINGPUNCH"), std::string::npos) << "the fan folder does not punch";

    SetFieldValue(ctx, kId_qdmOutputOption3TypeFoldingFan, 0);
    SetFieldValue(ctx, kId_qdmOutputOption3TypeFoldingPunch, 1);
    SetFieldValue(ctx, kId_qdmFoldingType, 7);
    SetFieldValue(ctx, kId_qdmFoldingProgramType, 2);
    text = Expand(ctx, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET FOLDING=ON\n@PJL SET FOLDINGTYPE=PROGRAM\n@PJL SET FOLDINGPROGRAM=3\n"
                        "@PJL SET FOLDINGPUNCH=ON\n@PJL SET FOLDINGSTAMP=OFF\n"),
              std::string::npos)
        << text;
    for (const char* key : {"FOLDINGPANELS", "FOLDINGCORNER"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << " sent for a fold program";

    SetFieldValue(ctx, kId_qdmFunc2SelectFolding, 0);
    text = Expand(ctx, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET FOLDING=OFF\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("FOLDINGTYPE"), std::string::npos) << "a fold named while folding is off";
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

}  // namespace
