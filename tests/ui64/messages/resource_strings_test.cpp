// Resource strings of the printer interface: completions of loaded strings as the
// interface library runs them (also without a resource library), the common
// resource library, the help-file and locale language lookups, and the escape text
// rows sent to a printer's device context at document start.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/core_variants.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/store/user_paper_rows.h"
#include "platform/locale.h"
#include "platform/modules.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/ui64/messages/messages_fixture.h"
#include "tools/printer_install.h"
#include "ui64/base/ui_state.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/messages/escape_text_rows.h"
#include "ui64/messages/help_language.h"
#include "ui64/messages/resource_strings.h"

namespace {

// Hundredths or tenths shown as the completions write them.
std::u16string Fixed(LONG value, int decimals) {
    // The remainder loses its leading zeros, which the loop below puts back. 1105 with two
    // decimals gives 11 and 5, and the 5 becomes 05, so the text is 11.05; 2100 with one decimal
    // gives 210.0.
    const LONG scale = decimals == 1 ? 10 : 100;
    std::string fraction = std::to_string(value % scale);
    while (static_cast<int>(fraction.size()) < decimals) fraction = "0" + fraction;
    const std::string text = std::to_string(value / scale) + "." + fraction;
    return std::u16string(text.begin(), text.end());
}

class ResourceStrings : public MessagesTest {
protected:
    // User size 1 named `name`, `width` x `length` in the display unit `unit`.
    void SetUserSize(const char* name, DWORD unit, DWORD width, DWORD length) {
        // The zeroed row leaves tray and orientation 0, and copying at most one character less
        // than the field holds keeps the name terminated.
        PaperRow row{};
        std::strncpy(row.userName, name, sizeof(row.userName) - 1);
        // Sizes come in as the unit's smallest shown step: 2100 in metric is 210.0 mm, 850 in
        // inches is 8.50. They are stored in internal units, so the text under test has to convert
        // them back.
        row.width = static_cast<LONG>(DisplayToInternalUnits(unit, width, 1200));
        row.length = static_cast<LONG>(DisplayToInternalUnits(unit, length, 1200));
        std::memcpy(ctx_->working->paperRows[0], &row, sizeof(row));
    }
    // The new language shows once the loaded library is dropped, so the setting and the release go
    // together.
    void UseLanguage(WORD language) {
        SetFieldValue(ctx_, kId_qdmLanguageID, language);
        FreeContextLibraries(ctx_);
    }
    // Sets the printer's "HelpFileName" value.
    void SetHelpFileName(const std::u16string& name) {
        // The size is in bytes and includes the terminator: a name of 11 characters is stored as
        // 24 bytes.
        ASSERT_EQ(SetPrinterDataW(printer_, u"HelpFileName", REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                  static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR))),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    // The escapes recorded on the printer's context by one SendEscapeTextRows.
    std::vector<BYTE> SendRows() {
        HDC dc = CreateDCW(nullptr, printerName_.c_str(), nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        // The list of escapes may already hold entries of earlier sends in the same test, so the
        // check looks for exactly one more.
        const size_t before = QvexPrinterEscapes().size();
        SendEscapeTextRows(printer_, dc);
        DeleteDC(dc);
        const std::vector<QvexPrinterEscape> escapes = QvexPrinterEscapes();
        if (escapes.size() != before + 1) {
            ADD_FAILURE() << "no escape was sent";
            return {};
        }
        EXPECT_EQ(escapes.back().escape, 122);
        EXPECT_EQ(escapes.back().outputSize, 0);
        return escapes.back().input;
    }
    // Copies the row out of the byte buffer instead of casting into it, so the buffer needs no
    // particular alignment.
    static std::u16string RowText(const std::vector<BYTE>& rows, int row) {
        EscapeTextRow copy;
        std::memcpy(&copy, rows.data() + row * sizeof(EscapeTextRow), sizeof(copy));
        return std::u16string(copy.text);
    }
};

TEST_F(ResourceStrings, UserSizeTextsInTheUsersUnit) {
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    // Unit 0 shows tenths of a millimetre and unit 1 hundredths of an inch, which is why 2970
    // reads 297.0 and 1100 reads 11.00.
    SetUserSize("A", kUnitMetric, 2100, 2970);
    EXPECT_EQ(Text(109), u"A(210.0 x 297.0mm)");
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    SetUserSize("A", kUnitInch, 850, 1100);
    EXPECT_EQ(Text(109), u"A(8.50 x 11.00inch)");
    UseLanguage(4);  // German writes a decimal comma
    EXPECT_EQ(Text(109), u"A(8,50 x 11,00Zoll)");
}

TEST_F(ResourceStrings, UserSizeWiderThanAllowedShowsTheLargest) {
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    LONG largest = 0, smallest = 0;
    ASSERT_TRUE(LookupCustomSizeLimits(ctx_, 3, 1, &largest, &smallest, kCustomSizeWidth));
    SetUserSize("Wide", kUnitMetric, 100, 2970);
    PaperRow row;
    std::memcpy(&row, ctx_->working->paperRows[0], sizeof(row));
    // Tray and orientation must be the pair the limits were looked up for, because the completion
    // finds the largest width through the row's own values.
    row.tray = 3;
    row.orientation = 1;
    // Lies beyond the limit, so the text must show the limit and not this width.
    row.width = largest + 12000;
    std::memcpy(ctx_->working->paperRows[0], &row, sizeof(row));
    const std::u16string text = Text(109);
    // The comparison stops before the x, as the length plays no part here.
    EXPECT_EQ(text.substr(0, text.find(u" x ")), u"Wide(" + Fixed(GetFieldInDisplayUnits(ctx_, 0, largest), 1));
}

TEST_F(ResourceStrings, RangesOutsideTheSizeDialogsAreZero) {
    // With no size dialog current there is no tray to take a range from, so both ends are 0.
    ctx_->currentDialogId = 0;
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    EXPECT_EQ(Text(13273), u"Length (0 - 0 mm)");
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    // The number of decimals follows qdmDspUnit, but the word mm belongs to string 13273 itself.
    EXPECT_EQ(Text(13273), u"Length (0.00 - 0.00 mm)");
}

TEST_F(ResourceStrings, RangeInTheSizeDialogDropsAWholeMillimetresPoint) {
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    // In dialog 1017 the completion reads tray and orientation from the two wdmFreeSize settings
    // below. The limits are then looked up with the same values, so both sides speak of the same
    // range.
    ctx_->currentDialogId = 1017;
    SetFieldValue(ctx_, kId_wdmFreeSizeTray, 3);
    SetFieldValue(ctx_, kId_wdmFreeSizeOrient, 1);
    LONG largest = 0, smallest = 0;
    ASSERT_TRUE(LookupCustomSizeLimits(ctx_, static_cast<int>(GetFieldValue(ctx_, kId_wdmFreeSizeTray)),
                                       static_cast<int>(GetFieldValue(ctx_, kId_wdmFreeSizeOrient)), &largest,
                                       &smallest, kCustomSizeLength));
    // Whole millimetres lose the point and the zero: 2970 tenths become 297, while 4445 stay
    // 444.5.
    auto shown = [&](LONG value) {
        const LONG tenths = GetFieldInDisplayUnits(ctx_, 0, value);
        std::u16string text = Fixed(tenths, 1);
        return tenths % 10 == 0 ? text.substr(0, text.size() - 2) : text;
    };
    EXPECT_EQ(Text(13273), u"Length (" + shown(smallest) + u" - " + shown(largest) + u" mm)");
}

// The bypass tray and tray 1 have no limits of their own: the range is the one the
// size field keeps to (1 to 17.5 inches), never an empty one.
TEST_F(ResourceStrings, RangeOfASourceWithoutLimitsIsTheSizeFieldsOwn) {
    // The 17.5 inches are 444.5 mm and 1 inch is 25.4 mm, so the metric and the inch rows describe
    // the same range. Inches keep both decimals, as in 1.00.
    struct {
        WORD dialog, tray;
        DWORD unit;
        UINT id;
        std::u16string text;
    } cases[] = {
        {1017, 4, 0, 13273, u"Length (25.4 - 444.5 mm)"}, {1017, 4, 0, 13275, u"Width (25.4 - 444.5 mm)"},
        {1041, 1, 1, 13274, u"Length (1.00 - 17.50 inch)"}, {1041, 4, 1, 13276, u"Width (1.00 - 17.50 inch)"},
    };
    SetFieldValue(ctx_, kId_wdmInputFreeSizeType, 1);
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmDspUnit, c.unit);
        ctx_->currentDialogId = c.dialog;
        // Each dialog has its own pair of settings for tray and orientation: dialog 1017 reads the
        // wdmFreeSize ones, 1041 the qdmPaperFreeSize ones.
        SetFieldValue(ctx_, c.dialog == 1017 ? kId_wdmFreeSizeTray : kId_qdmPaperFreeSizeTray, c.tray);
        SetFieldValue(ctx_, c.dialog == 1017 ? kId_wdmFreeSizeOrient : kId_qdmPaperFreeSizeOrient, 1);
        EXPECT_EQ(Text(c.id), c.text) << c.dialog << " tray " << c.tray;
    }
}

TEST_F(ResourceStrings, UnitNamesFollowTheDisplayUnit) {
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    EXPECT_EQ(Text(154), u"mm");
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    EXPECT_EQ(Text(153), u"inch");
}

// Without a resource library the interface library still completes the empty
// text, where the core leaves it empty.
TEST_F(ResourceStrings, WithoutALibraryTheInterfaceStillCompletes) {
    // A tray without a name of its own shows its text alone, no colon after it.
    EXPECT_EQ(Text(29), u"Main output tray");
    ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPrintPostTray1Name), u"Bypass"), nullptr);
    EXPECT_EQ(Text(29), u"Main output tray:Bypass");
    UseLanguage(6);  // no French library is installed
    // The colon and the name come from the completion, not from the library, so they appear even
    // though the loaded text is empty.
    EXPECT_EQ(Text(29), u":Bypass");
    // With the core's own variants the same call gives an empty text.
    SelectCoreVariants(&kCoreOwnVariants);
    EXPECT_EQ(Text(29), u"");
    // Null brings back the interface's completion, as the next line shows, and keeps the switch
    // from reaching later tests.
    SelectCoreVariants(nullptr);
    // A size of 4 holds three characters and the terminator, so the completed text is cut to :By.
    EXPECT_EQ(Text(29, 4), u":By");
}

TEST_F(ResourceStrings, CommonLibraryIsKeptInTheContext) {
    HMODULE common = GetCommonResourceModule(ctx_);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(GetCommonResourceModule(ctx_), common);
    EXPECT_EQ(ctx_->secondModule, common);
    // The field must be cleared along with the release, or the next call would hand out a module
    // that is no longer loaded.
    FreeContextLibraries(ctx_);
    EXPECT_EQ(ctx_->secondModule, nullptr);
}

TEST(UiLanguages, LocalesFindOnlyRowsOfTheirSublanguage) {
    // Sublanguage 0 matches by the primary language alone and takes the first row, so 4/0 gives
    // 16. Any other sublanguage must be named by a row: 7/0 finds 4, but 7/1 finds nothing and
    // gives 0xFFFF.
    struct {
        WORD primary, sublanguage, code;
    } cases[] = {
        {9, 1, 0xFFFF},  // English (United States): no row names that sublanguage
        {9, 0, 1},       {7, 0, 4}, {7, 1, 0xFFFF},
        {4, 2, 16},      {4, 1, 17}, {4, 0, 16},  // the two Chinese rows
        {99, 0, 0xFFFF},
    };
    for (auto c : cases)
        EXPECT_EQ(FindUiLanguage(c.primary, c.sublanguage), c.code) << c.primary << "/" << c.sublanguage;
    // A locale id carries the primary language in its low ten bits and the sublanguage above them:
    // 0x0804 is 4/2 and gives 16, 0x0404 is 4/1 and gives 17, and 0x0409 is 9/1, which no row
    // names.
    EXPECT_EQ(GetUiLanguageOfLcid(0x0409), 0xFFFF);
    EXPECT_EQ(GetUiLanguageOfLcid(0x0804), 16);
    EXPECT_EQ(GetUiLanguageOfLcid(0x0404), 17);
    EXPECT_EQ(GetUiLanguageOfLcid(0x0007), 4);
    // The way back gives the primary language alone, so 16 becomes 4. An unknown code gives 0
    // here, not 0xFFFF.
    EXPECT_EQ(GetLangIdOfUiLanguage(16), 4);
    EXPECT_EQ(GetLangIdOfUiLanguage(4), 7);
    EXPECT_EQ(GetLangIdOfUiLanguage(99), 0);
    QvexSetUserLocale(0x0804, u"86");
    EXPECT_EQ(GetUserUiLanguage(), 16);
    // The locale is set for the process, so it is reset before other tests run.
    QvexResetLocale();
    EXPECT_EQ(GetUserUiLanguage(), 0xFFFF);
}

TEST_F(ResourceStrings, HelpFileLanguages) {
    // The driver's help file is QVEX_US.CHM.
    EXPECT_EQ(GetHelpLanguageIndex(ctx_), 1);
    EXPECT_EQ(std::u16string(GetHelpLanguageCode(ctx_)), u"us");
    EXPECT_EQ(std::u16string(GetHelpLanguageCodeOfPrinter(printer_)), u"us");  // no value
    // Folder and extension do not matter here: the code is taken from the GM in the file name.
    SetHelpFileName(u"C:\\help\\QVEX_GM.CHM");
    EXPECT_EQ(std::u16string(GetHelpLanguageCodeOfPrinter(printer_)), u"gm");
    // The language code goes into the working record from the printer data, or from
    // the driver's help file when the context asks for that.
    EXPECT_EQ(std::u16string(InitLanguageSuffix(ctx_)), u"gm");
    EXPECT_EQ(std::u16string(ctx_->working->languageCode), u"gm");
    // The printer data still names the GM file, so the change from gm to us comes from this switch
    // alone.
    GetInterfaceUiState(ctx_)->helpLanguageSource = 1;
    EXPECT_EQ(std::u16string(InitLanguageSuffix(ctx_)), u"us");
}

TEST_F(ResourceStrings, DefaultsTakeTheDriverHelpFilesLanguage) {
    ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\QVEX_GM.CHM", "help\n"));
    ASSERT_TRUE(AddLineoDriver(LineoModel::Lineo520, Brand::Vorna, u"QVEX_GM.CHM"));
    // The context was opened before the driver was added again, so the 4 shows that the help
    // file's name is asked for anew.
    EXPECT_EQ(GetHelpLanguageIndex(ctx_), 4);
    EXPECT_EQ(std::u16string(GetHelpLanguageCode(ctx_)), u"gm");
    // The index of the help file's language becomes the value of both language settings.
    ApplyDefaultSettings(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLanguageID), 4u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDspLanguageID), 4u);
}

TEST(EscapeTable, ThreeRowsAndTheZeroRow) {
    const EscapeTextRow* rows = GetUiStringEscapeTable();
    // The row of zeros marks the end of the table. The texts start out empty, as they are filled
    // in for a send.
    const WORD expected[4][2] = {{731, 15000}, {733, 15001}, {735, 15002}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].optionCode, expected[i][0]) << i;
        EXPECT_EQ(rows[i].stringId, expected[i][1]) << i;
        EXPECT_EQ(rows[i].text[0], 0) << i;
    }
}

TEST_F(ResourceStrings, EscapeCarriesTheHelpLibrarysTexts) {
    SetHelpFileName(u"QVEX_US.CHM");
    const std::vector<BYTE> rows = SendRows();
    // Four rows of 526 bytes each: the three texts and the closing zero row are sent together.
    ASSERT_EQ(rows.size(), 2104u);
    EXPECT_EQ(RowText(rows, 0), u"Batch installation");
    EXPECT_EQ(RowText(rows, 1), u"Bidirectional communication");
    EXPECT_EQ(RowText(rows, 2), u"Presentation mode");
    // Row 1 starts at byte 526. Its option code and then its string id are stored low byte first.
    EXPECT_EQ(rows[526] | rows[527] << 8, 733);
    EXPECT_EQ(rows[528] | rows[529] << 8, 15001);
    // The fourth row, from byte 1578 on, has to be zero throughout and not just in its two
    // numbers.
    for (size_t i = 3 * 526; i < rows.size(); ++i) ASSERT_EQ(rows[i], 0) << i;
    // The library was loaded for the send only.
    EXPECT_EQ(GetModuleHandleW((std::u16string(kDriverFilesFolder) + u"\\QVEX_US.dll").c_str()), nullptr);
}

TEST_F(ResourceStrings, EscapeIsSentWithEmptyTextsWithoutTheLibrary) {
    // The empty entry stands for a printer without the value, so nothing is set for it. It must
    // come first, because a value set in one pass remains for the next.
    for (const std::u16string& value : {std::u16string(), std::u16string(u"MISSING.CHM"), std::u16string(u"C:y.chm"),
                                        std::u16string(u".."), std::u16string(u"help\\")}) {
        if (!value.empty()) SetHelpFileName(value);
        const std::vector<BYTE> rows = SendRows();
        ASSERT_EQ(rows.size(), 2104u);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(RowText(rows, row), u"") << std::string(value.begin(), value.end());
        // The escape keeps its size and its option codes, so the receiver gets the same layout
        // with or without texts.
        EXPECT_EQ(rows[0] | rows[1] << 8, 731);
    }
}

// The value may come from a print server: only its file name is used, so the
// library loaded is always the driver folder's.
TEST_F(ResourceStrings, HelpNamedLibraryComesFromTheDriverFolderOnly) {
    const std::u16string folder = kDriverFilesFolder;
    // Builds a library whose one string is 15000. That is why row 1, which asks for 15001, stays
    // empty below.
    auto library = [](const char* text) {
        return std::string("STRINGTABLE\nBEGIN\n    15000, \"") + text + "\"\nEND\n";
    };
    ASSERT_TRUE(WriteMachineFile(folder + u"\\y.dll", library("driver folder")));
    // Two libraries of the same name lie outside the driver folder, each with its own text. If the
    // folder part of a value were followed, the text of row 0 would tell which one was loaded.
    ASSERT_TRUE(WriteMachineFile(folder + u"\\..\\x\\y.dll", library("outside")));
    ASSERT_TRUE(WriteMachineFile(folder + u"\\..\\y.dll", library("parent")));
    // The last value has no extension at all and must still lead to y.dll.
    for (const char16_t* value : {u"..\\x\\y.chm", u"../x/y.chm", u"C:\\elsewhere\\y.chm", u"y"}) {
        SetHelpFileName(value);
        const std::vector<BYTE> rows = SendRows();
        ASSERT_EQ(rows.size(), 2104u);
        EXPECT_EQ(RowText(rows, 0), u"driver folder") << std::string(value, value + std::char_traits<char16_t>::length(value));
        EXPECT_EQ(RowText(rows, 1), u"");
    }
    // A name that does not fit the path loads nothing.
    SetHelpFileName(std::u16string(300, u'y') + u".chm");
    EXPECT_EQ(RowText(SendRows(), 0), u"");
}

TEST_F(ResourceStrings, RowTextLoadsIntoItsCapacity) {
    SetHelpFileName(u"QVEX_US.CHM");
    HMODULE module = nullptr;
    WCHAR text[6];
    // A capacity of 6 takes five characters of Batch installation and the terminator, and the
    // answer counts the characters without it.
    EXPECT_EQ(LoadEscapeRowText(printer_, &module, 15000, text, 6), 5);
    EXPECT_EQ(std::u16string(text), u"Batch");
    ASSERT_NE(module, nullptr);
    // The first call stored the library it loaded through the pointer. A module that is already
    // there is returned as it is, so several rows share one load.
    EXPECT_EQ(LoadHelpNamedResourceLibrary(printer_, &module), module);
    // An unknown id must also empty the buffer, or the Batch of the call before would pass for its
    // text.
    EXPECT_EQ(LoadEscapeRowText(printer_, &module, 4242, text, 6), 0);
    EXPECT_EQ(std::u16string(text), u"");
    // The library stays loaded across the calls, so whoever passed the pointer has to free it.
    FreeLibrary(module);
}

}  // namespace
