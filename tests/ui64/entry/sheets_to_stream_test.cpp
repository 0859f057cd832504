// The whole job as a user makes it on each shipped printer: choices made by clicks on
// the document sheets, accepted with OK, and the sample document printed with the
// returned record through the printer's own graphics library; the job stream carries
// every choice the printer offers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "platform/devmode.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "platform/winuser.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/job_stream_reader.h"
#include "tools/print_command.h"
#include "tools/sheet_script.h"
#include "platform/wingdi.h"
#include "ui64/entry/device_capabilities.h"

namespace {

// Controls only their pages hold, to show the page by.
constexpr INT kBasicPage = 2053, kEditPage = 2086, kFinishPage = 2099, kQualityPage = 2122;

class SheetsToStream : public ModelSheetsTest {
protected:
    void SetUp() override {
        ModelSheetsTest::SetUp();
        // The print goes through the printer's own graphics library.
        RegisterOwnLibraries();
    }
    // Prints the sample document with the record the sheets returned; the stream.
    JobStream Print() {
        JobStream stream;
        std::string report;
        const std::string file = root_ + "/job.bin";
        std::vector<BYTE> record(output_.begin(), output_.end());
        EXPECT_EQ(RunPrintCommand(PrintCommand{name_, u"", file, record}, &report, &stream), 0) << report;
        return stream;
    }
    // The value of the job-control line with `key`, or "(none)".
    static std::string Line(const JobStream& stream, const std::string& key) {
        for (const StreamLine& line : stream.lines)
            if (line.hasValue && line.key == key) return line.value;
        return "(none)";
    }
};

// Whether every page's printable area lies on a sheet of `width` x `length` mm (less
// at most 20 mm of margins on each axis), the long side running as `landscape` says.
bool PagesFit(const JobStream& stream, double width, double length, bool landscape, std::string* why) {
    if (stream.pages.empty()) return *why = "no pages", false;
    for (const StreamPage& page : stream.pages) {
        if (!page.hasSetup || page.xDpi <= 0 || page.yDpi <= 0) return *why = "a page without its setup", false;
        const double w = double(page.printableWidth) * 25.4 / double(page.xDpi);
        const double l = double(page.printableLength) * 25.4 / double(page.yDpi);
        const double wantW = landscape ? length : width, wantL = landscape ? width : length;
        if (w > wantW || w < wantW - 20 || l > wantL || l < wantL - 20) {
            *why = "page " + std::to_string(page.number) + " is " + std::to_string(w) + " x " + std::to_string(l) + " mm";
            return false;
        }
    }
    return true;
}

TEST_P(SheetsToStream, EveryChoiceMadeOnThePagesReachesTheJobStream) {
    // The 520 and 630 staple with their large finisher installed.
    if (GetParam() != LineoModel::Lineo410) InstallPrinterUnit(printer_, kId_qdmOutputOption2TypeFIN1NA);
    bool paper = false, source = false, duplex = false, nup = false, staple = false, finisher = false, mode = false;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, kBasicPage);
        // A3 feeds from tray 2: the tray first, as a user would.
        source = ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2");
        paper = ChooseComboText(basic, kIdc_PRESET_CHOICE_PAPERSIZE, u"A3");
        duplex = TickCheckBox(basic, kIdc_BASIC_CHECK_DUPLEX);
        nup = ChooseComboText(ShowPageWithControl(sheet, kEditPage), kIdc_EDIT_CHOICE_NUPTYPE, u"2 in 1");
        // The presentation print mode, a radio button of the quality page.
        mode = TickCheckBox(ShowPageWithControl(sheet, kQualityPage), kIdc_RADIOLIST_PRINTMODE_6);
        HWND finish = ShowPageWithControl(sheet, kFinishPage);
        HWND list = finish != nullptr ? GetDlgItem(finish, kIdc_FINISH_CHOICE_STAPLE) : nullptr;
        // A printer without a finisher keeps the list, empty and greyed.
        finisher = list != nullptr && SendMessageW(list, CB_GETCOUNT, 0, 0) > 1;
        // Two pages per sheet lay the sheet on its side: the list offers the
        // positions of a turned sheet.
        if (finisher) staple = ChooseComboText(finish, kIdc_FINISH_CHOICE_STAPLE, u"Top left (sheet turned)");
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    ASSERT_TRUE(paper && source && duplex && nup && mode);
    EXPECT_EQ(finisher, GetParam() != LineoModel::Lineo410) << "the 410 takes no finisher";
    if (finisher) {
        EXPECT_TRUE(staple);
    }

    const JobStream stream = Print();
    const std::string summary = SummarizeJobStream(stream);
    EXPECT_EQ(Line(stream, "PAPER"), "A3") << summary;
    EXPECT_EQ(Line(stream, "MEDIASOURCE"), "TRAY2") << summary;
    EXPECT_EQ(Line(stream, "DUPLEX"), "ON") << summary;
    EXPECT_EQ(Line(stream, "NUP"), "2") << summary;
    EXPECT_EQ(Line(stream, "PRINTMODE"), "PRESENTATION") << summary;
    EXPECT_EQ(Line(stream, "CUSTOMWIDTH"), "(none)") << summary;
    // The turned sheet's top-left corner is the same staple position.
    EXPECT_EQ(Line(stream, "STAPLE"), finisher ? "LEFTTOP" : "(none)") << summary;
    std::string why;
    EXPECT_TRUE(PagesFit(stream, 297, 420, false, &why)) << why << "\n" << summary;
}

// A custom size typed in the dialog that choosing it opens: the job names the custom
// paper with its width and length, and its pages lie on a sheet of that size. A
// standard paper leaves the size lines out.
TEST_P(SheetsToStream, ACustomSizeLeavesWithItsWidthAndLength) {
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        TypeIntoEdit(dialog, kIdc_FREE_EDIT_LENGTH1, u"250");
        TypeIntoEdit(dialog, kIdc_FREE_EDIT_WIDTH1, u"180");
        QvexPressControl(dialog, IDOK);
    });
    bool chosen = false;
    Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, kBasicPage);
        ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2");  // tray 1 feeds no custom size
        for (const std::u16string& text : ComboEntries(basic, kIdc_PRESET_CHOICE_PAPERSIZE))
            if (text.rfind(u"Custom Size", 0) == 0) chosen = ChooseComboText(basic, kIdc_PRESET_CHOICE_PAPERSIZE, text);
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_TRUE(chosen);
    ASSERT_EQ(Output()->dmPaperSize, 256);

    const JobStream stream = Print();
    const std::string summary = SummarizeJobStream(stream);
    EXPECT_EQ(Line(stream, "PAPER"), "CUSTOM") << summary;
    EXPECT_EQ(Line(stream, "CUSTOMWIDTH"), "1800") << summary;
    EXPECT_EQ(Line(stream, "CUSTOMLENGTH"), "2500") << summary;
    std::string why;
    EXPECT_TRUE(PagesFit(stream, 180, 250, false, &why)) << why << "\n" << summary;
}

// A program's own paper size (code 256 with a length and width, or the custom print
// size's code 448, which names no paper of the list) taken through the document
// properties without the sheets and printed: the size is held to the model's
// custom-size limits, the record, the job and the paper-size list all say the size
// the pages take, and a job always names its paper.
TEST_P(SheetsToStream, AProgramsOwnPaperSizeIsHeldToTheModelsLimits) {
    const DWORD smallest = DeviceCapabilitiesBody(printer_, name_.data(), DC_MINEXTENT, nullptr, nullptr);
    const DWORD largest = DeviceCapabilitiesBody(printer_, name_.data(), DC_MAXEXTENT, nullptr, nullptr);
    const SHORT minW = SHORT(smallest & 0xFFFF), minL = SHORT(smallest >> 16);
    const SHORT maxW = SHORT(largest & 0xFFFF), maxL = SHORT(largest >> 16);
    ASSERT_LT(minW, maxW);
    ASSERT_LT(minL, maxL);
    const struct {
        SHORT code, width, length;
        SHORT wantW, wantL;
    } cases[] = {
        {256, 32767, 32767, maxW, maxL},
        {256, SHORT(maxW + 1), SHORT(maxL - 10), maxW, SHORT(maxL - 10)},
        {256, SHORT(minW + 5), SHORT(minL - 1), SHORT(minW + 5), minL},
        {256, 1800, 2500, 1800, 2500},
        {448, 2000, 3000, 0, 0},
    };
    std::vector<BYTE> defaults(kSettingsRecordSize);
    ASSERT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), reinterpret_cast<DEVMODEW*>(defaults.data()),
                                     nullptr, DM_OUT_BUFFER),
              IDOK);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << ": " << c.width << " x " << c.length);
        std::vector<BYTE> input = defaults;
        auto* in = reinterpret_cast<DEVMODEW*>(input.data());
        in->dmPaperSize = c.code;
        in->dmPaperWidth = c.width;
        in->dmPaperLength = c.length;
        in->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
        ASSERT_EQ(DocumentPropertiesBody(nullptr, printer_, name_.data(), Output(), in, DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        const JobStream stream = Print();
        const std::string summary = SummarizeJobStream(stream);
        EXPECT_NE(Line(stream, "PAPER"), "(none)") << summary;
        if (c.code == 448) {
            EXPECT_NE(Output()->dmPaperSize, 448);
            continue;
        }
        EXPECT_EQ(Output()->dmPaperWidth, c.wantW);
        EXPECT_EQ(Output()->dmPaperLength, c.wantL);
        EXPECT_EQ(Line(stream, "CUSTOMWIDTH"), std::to_string(c.wantW)) << summary;
        EXPECT_EQ(Line(stream, "CUSTOMLENGTH"), std::to_string(c.wantL)) << summary;
        std::string why;
        EXPECT_TRUE(PagesFit(stream, c.wantW / 10.0, c.wantL / 10.0, false, &why)) << why << "\n" << summary;

        // The paper-size list answers the custom size the print takes.
        const DWORD count = DeviceCapabilitiesBody(printer_, name_.data(), DC_PAPERS, nullptr, Output());
        ASSERT_GT(count, 0u);
        ASSERT_LT(count, 1000u);
        std::vector<WORD> codes(count);
        std::vector<POINT> sizes(count);
        ASSERT_EQ(DeviceCapabilitiesBody(printer_, name_.data(), DC_PAPERS, codes.data(), Output()), count);
        ASSERT_EQ(DeviceCapabilitiesBody(printer_, name_.data(), DC_PAPERSIZE, sizes.data(), Output()), count);
        const auto at = std::find(codes.begin(), codes.end(), 256);
        ASSERT_NE(at, codes.end());
        EXPECT_EQ(sizes[size_t(at - codes.begin())].x, c.wantW);
        EXPECT_EQ(sizes[size_t(at - codes.begin())].y, c.wantL);
    }
}

// A landscape record at 1200 dpi (as an application hands it over) taken through the
// sheets unchanged: the stream says landscape and 1200 dpi and its pages lie across
// an A3 sheet at that resolution.
TEST_P(SheetsToStream, ALandscapeA3JobAt1200DpiLeavesAsOne) {
    Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, kBasicPage);
        ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2");  // which feeds A3
        ChooseComboText(basic, kIdc_PRESET_CHOICE_PAPERSIZE, u"A3");
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(Output()->dmPaperSize, 8);
    Output()->dmOrientation = 2;  // landscape
    Output()->dmPrintQuality = 1200;
    Output()->dmYResolution = 1200;
    Output()->dmFields |= DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION;

    const JobStream stream = Print();
    const std::string summary = SummarizeJobStream(stream);
    EXPECT_EQ(Line(stream, "PAPER"), "A3") << summary;
    EXPECT_EQ(Line(stream, "ORIENTATION"), "LANDSCAPE") << summary;
    EXPECT_EQ(Line(stream, "RESOLUTION"), "1200") << summary;
    ASSERT_FALSE(stream.pages.empty());
    EXPECT_EQ(stream.pages[0].xDpi, 1200) << summary;
    std::string why;
    EXPECT_TRUE(PagesFit(stream, 297, 420, true, &why)) << why << "\n" << summary;
}

// Picks the entry of list box `controlId` of `page` that stands for option `option`
// (the picture lists draw their entries, so the option is the entry's data), as a
// user would; false when the control or the entry is missing.
bool ChooseListOption(HWND page, INT controlId, DWORD option) {
    HWND list = page != nullptr ? GetDlgItem(page, controlId) : nullptr;
    if (list == nullptr || !IsWindowEnabled(list)) return false;
    const auto count = static_cast<INT>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (INT index = 0; index < count; ++index) {
        if (static_cast<DWORD>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)) != option) continue;
        QvexSelectListEntry(list, index);
        return SendMessageW(list, LB_GETCURSEL, 0, 0) == index;
    }
    return false;
}

// Options of the layout page's picture lists.
constexpr DWORD kSmallerToFit = 20705, kBookletAsItIs = 20707, kCyan = 20669;

// The layout page's choices: how turned pages go onto an N-up sheet, the copy guard
// with its colour, and (on the 630, whose booklet finisher makes booklets) the
// booklet switch, which ends N-up, and how turned pages go onto a booklet; the
// headers and footers of the dialog the page opens. The printer lays the sheets out
// and prints the pattern and the lines, so the job stream names each choice.
TEST_P(SheetsToStream, LayoutCopyGuardAndHeaderChoicesReachTheJobStream) {
    const bool booklets = GetParam() == LineoModel::Lineo630;
    bool nup = false, turned = false, guard = false, colour = false, booklet = false, bookLayout = false;
    bool date = false, page = false;
    // The booklet finisher is installed on this printer.
    if (booklets) InstallPrinterUnit(printer_, kId_qdmOutputOptionTypeFinBF);
    // The header and footer dialog, opened from the layout page: the date at the top
    // right and the page number as "Page 1".
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        date = TickCheckBox(dialog, kIdc_HF_CHECK_DATE) && ChooseComboText(dialog, kIdc_HF_CHOICE_DATEPOSI, u"Top right");
        page = TickCheckBox(dialog, kIdc_HF_CHECK_PAGE) && ChooseComboText(dialog, kIdc_HF_CHOICE_PAGEFORM, u"Page 1");
        QvexPressControl(dialog, IDOK);
    });
    const LONG answer = Prompt([&](HWND sheet) {
        HWND edit = ShowPageWithControl(sheet, kEditPage);
        nup = ChooseComboText(edit, kIdc_EDIT_CHOICE_NUPTYPE, u"2 in 1");
        turned = ChooseListOption(edit, kIdc_EDIT_CHOICE_NUPLAYOUT, kSmallerToFit);
        guard = TickCheckBox(edit, kIdc_EDIT_CHOICE_ILLEGALCOPY_PROTECT);
        colour = ChooseListOption(edit, kIdc_EDIT_CHOICE_COPYGUARD_COLOR, kCyan);
        if (booklets) {
            booklet = TickCheckBox(edit, kIdc_EDIT_CHECK_BOOKLET);
            bookLayout = ChooseListOption(edit, kIdc_EDIT_CHOICE_BOOKLAYOUT, kBookletAsItIs);
        }
        QvexPressControl(edit, kIdc_EDIT_BUTTON_MARGIN);
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    EXPECT_TRUE(nup && turned && guard && colour) << nup << turned << guard << colour;
    EXPECT_TRUE(date && page) << "the header and footer dialog was not usable";
    EXPECT_EQ(booklet, booklets) << "the booklet switch";
    EXPECT_EQ(bookLayout, booklets) << "the layout of turned pages in a booklet";

    const JobStream stream = Print();
    const std::string summary = SummarizeJobStream(stream);
    // A booklet is imposed by the booklet maker: choosing one turned N-up off.
    EXPECT_EQ(Line(stream, "NUP"), booklets ? "OFF" : "2") << summary;
    EXPECT_EQ(Line(stream, "NUPLAYOUT"), booklets ? "(none)" : "SHRINK") << summary;
    EXPECT_EQ(Line(stream, "DUPLEX"), booklets ? "ON" : "OFF") << summary;
    EXPECT_EQ(Line(stream, "COPYGUARD"), "ON") << summary;
    EXPECT_EQ(Line(stream, "COPYGUARDCOLOR"), "CYAN") << summary;
    EXPECT_EQ(Line(stream, "HFDATE"), "ON") << summary;
    EXPECT_EQ(Line(stream, "HFDATEPOSITION"), "TOPRIGHT") << summary;
    EXPECT_EQ(Line(stream, "HFPAGEFORM"), "PAGEN") << summary;
    EXPECT_EQ(Line(stream, "HFTEXT"), "OFF") << summary;
    EXPECT_EQ(Line(stream, "HFTEXTPOSITION"), "(none)") << "a line switched off names no position\n" << summary;
    EXPECT_EQ(Line(stream, "BOOKLET"), booklets ? "ON" : "(none)") << summary;
    EXPECT_EQ(Line(stream, "BOOKLAYOUT"), booklets ? "NATURAL" : "(none)") << summary;
}

// The copy guard's hidden text, typed into the copy guard dialog the layout page
// opens, goes with the job while the copy guard is on.
TEST_P(SheetsToStream, TheCopyGuardsHiddenTextReachesTheJobStream) {
    bool typed = false, guard = false;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        HWND text = GetDlgItem(dialog, kIdc_ILLEGALCOPY_PROTECT_EDIT_CHAR);
        typed = text != nullptr && IsWindowEnabled(text);
        if (typed) {
            SetFocus(text);
            QvexTypeText(u"NOT AN ORIGINAL");
            QvexPumpMessages();
        }
        QvexPressControl(dialog, IDOK);
    });
    ASSERT_EQ(Prompt([&](HWND sheet) {
                  HWND edit = ShowPageWithControl(sheet, kEditPage);
                  guard = TickCheckBox(edit, kIdc_EDIT_CHOICE_ILLEGALCOPY_PROTECT);
                  QvexPressControl(edit, kIdc_EDIT_BUTTON_ILLEGALCOPY_PROTECT);
                  QvexPressControl(sheet, IDOK);
              }),
              IDOK);
    EXPECT_TRUE(guard && typed) << guard << typed;
    const JobStream stream = Print();
    EXPECT_EQ(Line(stream, "COPYGUARDTEXT"), "\"NOT AN ORIGINAL\"") << SummarizeJobStream(stream);
}

// Nothing of the layout page chosen: the job says the copy guard and the header and
// footer lines are off and names none of their details, nor a layout of turned
// pages without N-up.
TEST_P(SheetsToStream, LayoutChoicesLeftAloneNameOnlyTheirSwitches) {
    ASSERT_EQ(Prompt([&](HWND sheet) { QvexPressControl(sheet, IDOK); }), IDOK);
    const JobStream stream = Print();
    const std::string summary = SummarizeJobStream(stream);
    EXPECT_EQ(Line(stream, "COPYGUARD"), "OFF") << summary;
    EXPECT_EQ(Line(stream, "HFDATE"), "OFF") << summary;
    for (const char* key : {"NUPLAYOUT", "BOOKLAYOUT", "COPYGUARDCOLOR", "COPYGUARDDENSITY", "HFDATEPOSITION", "HFFONT"})
        EXPECT_EQ(Line(stream, key), "(none)") << key << "\n" << summary;
}

// Toner saving chosen on the quality page: with the engine's maximum level the job
// names the level only; with densities of its own (the Density dialog, its photo
// slider one step darker) it names the three densities too. Left alone, toner saving
// is off and nothing else of it is named.
TEST_P(SheetsToStream, TonerSavingReachesTheJobStreamWithItsDensities) {
    struct Case {
        const char16_t* level;  // empty: toner saving left off
        const char* stream;
        const char* photo;
    } cases[] = {{u"", "(none)", "(none)"}, {u"Maximum", "MAXIMUM", "(none)"}, {u"Custom", "CUSTOM", "2"}};
    for (const Case& c : cases) {
        const bool on = c.level[0] != 0, custom = std::u16string(c.level) == u"Custom";
        bool chosen = !on, opened = !custom;
        if (custom) {
            QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
                HWND photo = GetDlgItem(dialog, kIdc_DENSITY_SCROLLBAR_PHOTO);
                opened = photo != nullptr && IsWindowEnabled(photo);
                SendMessageW(dialog, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(photo));
                QvexPressControl(dialog, IDOK);
            });
        }
        const LONG answer = Prompt([&](HWND sheet) {
            HWND quality = ShowPageWithControl(sheet, kQualityPage);
            if (on) chosen = TickCheckBox(quality, kIdc_PRINTQUALITY_CHOICE_TONERSAVE) && ChooseComboText(quality, kIdc_PRINTQUALITY_CHOICE_TONERSAVE_LEVEL, c.level);
            if (custom) QvexPressControl(quality, kIdc_PRINTQUALITY_BUTTON_DENSITY);
            QvexPressControl(sheet, IDOK);
        });
        ASSERT_EQ(answer, IDOK);
        EXPECT_TRUE(chosen && opened) << c.stream;
        const JobStream stream = Print();
        const std::string summary = SummarizeJobStream(stream);
        EXPECT_EQ(Line(stream, "TONERSAVE"), on ? "ON" : "OFF") << summary;
        EXPECT_EQ(Line(stream, "TONERSAVELEVEL"), c.stream) << summary;
        EXPECT_EQ(Line(stream, "TONERSAVETEXT"), custom ? "1" : "(none)") << summary;
        EXPECT_EQ(Line(stream, "TONERSAVEPHOTO"), c.photo) << summary;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, SheetsToStream,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace

// A paper the chosen tray cannot feed (A6 from tray 1, on every printer): the rules
// refuse the pair, so the record never asks the printer for it.
TEST_P(SheetsToStream, APaperTheTrayCannotFeedIsRefused) {
    bool tray = false, paper = true;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, kBasicPage);
        tray = ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 1");
        paper = ChooseComboText(basic, kIdc_PRESET_CHOICE_PAPERSIZE, u"A6");
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    EXPECT_TRUE(tray);
    EXPECT_FALSE(Output()->dmPaperSize == 70 && Output()->dmDefaultSource == 1)
        << "A6 from tray 1; the list took A6: " << paper;
}
