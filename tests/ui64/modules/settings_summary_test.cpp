// The settings summary: which lines the status dialogs show for the settings in
// force, how the text is cut, and that an unchanged summary is not set again.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "tests/support/dialog_engine_fixture.h"
#include "tests/support/tree_items.h"
#include "ui64/controls/value_text.h"
#include "ui64/modules/settings_summary.h"

namespace {

std::u16string Label(SettingsContext* ctx, UINT id) {
    WCHAR text[1025] = {};
    LoadMessageText(ctx, id, text, 1025, FALSE);
    return text;
}

std::u16string Value(SettingsContext* ctx, WORD key) {
    WCHAR text[1025] = {};
    FormatSettingValueText(ctx, key, text, 1025);
    return text;
}

std::u16string WindowText(HWND window) {
    std::u16string text(20000, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), 20000)));
    return text;
}

std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) { return text.rfind(prefix, 0) == 0; }

// The first entry of `control`'s list with `label`: its switch and value keys.
struct EntryKeys {
    WORD switchKey, valueKey;
};
EntryKeys KeysOf(WORD control, WORD label) {
    const SummaryListRow* list = FindSummaryList(control);
    for (int i = 0; list != nullptr && i < list->count; ++i)
        if (list->record[2 + 3 * i] == label) return {list->record[3 + 3 * i], list->record[4 + 3 * i]};
    return {0, 0};
}

TEST(SummaryLists, EachStatusControlHasItsListWithResolvableKeys) {
    const struct {
        WORD control, count;
    } lists[] = {{2248, 26}, {3086, 10}, {2148, 132}, {3164, 217}};
    for (const auto& l : lists) {
        const SummaryListRow* list = FindSummaryList(l.control);
        ASSERT_NE(list, nullptr) << l.control;
        EXPECT_EQ(list->count, l.count);
        EXPECT_EQ(list->record[0], 4);
        EXPECT_EQ(list->record[1], l.count);
        for (int i = 0; i < list->count; ++i)
            for (int k = 1; k <= 2; ++k) {
                const WORD key = list->record[2 + 3 * i + k];
                if (key != 0) {
                    EXPECT_NE(FindSymbolByKey(key), nullptr) << l.control << " entry " << i;
                }
            }
    }
    EXPECT_EQ(FindSummaryList(2001), nullptr);
}

// A label that reads like a setting's symbol name: title-cased words ("Margin Odd",
// "Ext Print Area", "Scale H") or a fragment of one ("Radiolist", "Posi", "Func").
bool ReadsLikeASymbol(const std::u16string& label) {
    static const std::regex fragment(
        R"((^|[^A-Za-z])(Radiolist|Posi|Func|Prn|Wm|HF[A-Za-z]*|Ajst|Pfect|Nup|Marge)([^A-Za-z]|$))");
    static const std::regex titleCase(R"([A-Za-z]+ ([A-Z][a-z]+|[A-Z])( |:|$).*)");
    std::string narrow;
    for (char16_t c : label) narrow += c < 0x80 ? static_cast<char>(c) : '_';
    if (std::regex_search(narrow, fragment)) return true;
    return std::regex_search(narrow, titleCase) && narrow.find("PageWeaver") == std::string::npos;
}

TEST(SummaryLists, ReadsLikeASymbolCatchesSymbolNames) {
    const struct {
        const char16_t* label;
        bool symbolic;
    } cases[] = {{u"Margin Odd: ", true},       {u"Ext Print Area: ", true},   {u"Scale H: ", true},
                 {u"Radiolist: ", true},        {u"Wm Posi: ", true},          {u"Margin of odd pages: ", false},
                 {u"User ID: ", false},         {u"Spool as EMF: ", false},    {u"Merge with PageWeaver: ", false}};
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ReadsLikeASymbol(cases[i].label), cases[i].symbolic) << i;
}

class SettingsSummary : public DialogEngineTest {
protected:
    // The maintenance dialog is open before a test sets its settings: binding its
    // controls loads the selected stamp (or switches the stamp off).
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (HasFatalFailure()) return;
        maintenance_ = OpenPage(1007);
        ASSERT_NE(maintenance_, nullptr);
    }
    // The maintenance summary as the preset maintenance dialog shows it.
    std::u16string Maintenance() {
        BuildSettingsSummary(ctx_, maintenance_, 2148);
        return WindowText(GetDlgItem(maintenance_, kIdc_MAINTENANCE_STATUS));
    }
    HWND maintenance_ = nullptr;
};

TEST_F(SettingsSummary, CoverLinesFollowTheCoverSwitch) {
    const std::u16string onOff = Label(ctx_, 1009), tray = Label(ctx_, 1010), type = Label(ctx_, 1011);
    SetFieldValue(ctx_, kId_qdmFuncSelectCover, 0);
    auto lines = Lines(Maintenance());
    const EntryKeys cover = KeysOf(2148, 1009);
    int found = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(StartsWith(lines[i], tray) || StartsWith(lines[i], type)) << i;
        if (lines[i] == onOff + Value(ctx_, cover.switchKey)) ++found;
    }
    EXPECT_EQ(found, 1);

    SetFieldValue(ctx_, kId_qdmFuncSelectCover, 1);
    lines = Lines(Maintenance());
    int trays = 0;
    for (const auto& line : lines) trays += StartsWith(line, tray) ? 1 : 0;
    EXPECT_EQ(trays, 1);
}

TEST_F(SettingsSummary, RepeatedLabelsAreToldApartByTheirOccurrence) {
    // Label 1021 heads the text stamp's block and then the picture stamp's block; with a
    // picture stamp only the second is written, followed by the picture's position and
    // scale.
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 1);
    SetFieldValue(ctx_, kId_qdmWmKind, 2);
    const auto lines = Lines(Maintenance());
    std::vector<size_t> at;
    for (size_t i = 0; i < lines.size(); ++i)
        if (StartsWith(lines[i], Label(ctx_, 1021))) at.push_back(i);
    ASSERT_EQ(at.size(), 1u);
    ASSERT_LT(at[0] + 2, lines.size());
    EXPECT_TRUE(StartsWith(lines[at[0] + 1], Label(ctx_, 1030)));
    EXPECT_TRUE(StartsWith(lines[at[0] + 2], Label(ctx_, 1034)));
    for (const auto& line : lines) EXPECT_FALSE(StartsWith(line, Label(ctx_, 1022))) << "text stamp line";
}

// The duplex line names the duplex work value, which the 520's description has no
// item for: the switch's own text speaks instead of a bare number.
TEST_F(SettingsSummary, SwitchedLinesShowTheValueOrTheSwitchAndTheLastLineHasNoBreak) {
    const EntryKeys duplex = KeysOf(2148, 255);
    ASSERT_NE(duplex.switchKey, 0);
    ASSERT_FALSE(HasSettingValueText(ctx_, duplex.valueKey));
    for (DWORD on : {1u, 0u}) {
        SetFieldValue(ctx_, kId_qdmFuncSelectDuplex, on);
        const std::u16string text = Maintenance();
        const std::u16string expected = Label(ctx_, 255) + Label(ctx_, on ? 370 : 371);
        EXPECT_NE(text.find(u"\r\n" + expected + u"\r\n"), std::u16string::npos) << on;
        ASSERT_GE(text.size(), 2u);
        EXPECT_NE(text.substr(text.size() - 2), u"\r\n");
    }
}

// What a line shows on the Lineo 520: words for a choice (paper sources and sizes
// too), the text of a text setting, and no line for a setting the printer's
// description lacks, unless it is a print-quality setting, which the driver keeps
// whatever the description says and which reads On or Off; a heading over nothing
// stays out with its lines.
TEST_F(SettingsSummary, EveryLineReadsAsWordsAndLinesThePrinterLacksAreLeftOut) {
    WCHAR version[64] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmDriverVersion), version);
    SetFieldValue(ctx_, kId_qdmSmoothing, 2);
    SetFieldValue(ctx_, kId_qdmImagePrint, 0);
    SetFieldValue(ctx_, kId_qdmQualityFuncTextBitmap, 1);
    struct {
        WORD control, label;
        std::u16string shown;  // the value after the label; empty: no line at all
    } cases[] = {
        {2148, 1001, Label(ctx_, 2)},         // paper source, a slot list: "Tray 1"
        {3164, 13378, Label(ctx_, 41)},       // paper size, a paper list: "A4"
        {3086, 13332, version},               // a text the description has no item for
        {2248, 388, u"On"},                   // smoothing: undescribed, a stored level
        {2248, 1105, u"Off"},                 // printing as an image: undescribed, off
        {2248, 13041, u"On"},                 // text as bitmaps: an undescribed switch
        {3164, 1105, u"Off"},                 // the lock status lists the same quality
        {2248, 1101, u"On"},                  // black text in black only, described
        {2148, 253, u"Off"},                  // scaling's switch, off until a kind is chosen
        {2148, 14134, u""},                   // folding, which the 520 lacks
    };
    std::map<WORD, std::vector<std::u16string>> texts;
    for (WORD control : {2148, 2248, 3086, 3164}) {
        std::vector<WCHAR> text(10240);
        WriteSummaryText(ctx_, FindSummaryList(control)->record, text.data(), 10240);
        texts[control] = Lines(text.data());
    }
    for (const auto& c : cases) {
        const std::u16string label = Label(ctx_, c.label);
        int found = 0;
        for (const auto& line : texts[c.control]) {
            if (line.empty() || !StartsWith(line, label)) continue;
            ++found;
            EXPECT_EQ(line, label + c.shown) << c.control << "/" << c.label;
        }
        EXPECT_EQ(found, c.shown.empty() ? 0 : 1) << c.control << "/" << c.label;
    }
    ASSERT_FALSE(std::u16string(version).empty());
}

TEST_F(SettingsSummary, MarginsAreWrittenInTheUsersUnit) {
    // No control of the maintenance dialog shows the margin: the length comes from
    // the setting's own mark. 2,400 is two inches, 50.8 mm.
    const std::u16string label = Label(ctx_, 1052);
    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 1);  // the margin lines follow the margin switch
    struct {
        DWORD unit;
        const char16_t* shown;
    } cases[] = {{0, u"50.8"}, {1, u"2.00"}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmDspUnit, c.unit);
        SetFieldValue(ctx_, kId_qdmMarginOdd, 2400);
        int found = 0;
        for (const auto& line : Lines(Maintenance())) {
            if (!StartsWith(line, label)) continue;
            ++found;
            EXPECT_TRUE(StartsWith(line, label + c.shown)) << c.unit;
            EXPECT_EQ(line.find(u"2400"), std::u16string::npos) << c.unit;
        }
        EXPECT_EQ(found, 1) << c.unit;
    }
}

TEST_F(SettingsSummary, ALongTextEndsWithTheCutMark) {
    // 2,000 paper source lines would need far more than the 10,240 characters.
    const EntryKeys source = KeysOf(2148, 1001);
    std::vector<WORD> record{4, 2000};
    for (int i = 0; i < 2000; ++i) record.insert(record.end(), {1001, 0, source.valueKey});
    std::vector<WCHAR> text(10240);
    const int length = WriteSummaryText(ctx_, record.data(), text.data(), 10240);
    const std::u16string written(text.data(), static_cast<size_t>(length));
    const std::u16string mark = u"・・・・・etc";
    ASSERT_GE(written.size(), mark.size());
    EXPECT_EQ(written.substr(written.size() - mark.size()), mark);
    EXPECT_GT(length - static_cast<int>(mark.size()), 10240 - 256);
    EXPECT_LE(length, 10240 - 256 + static_cast<int>(mark.size()) + 42);
}

// Counts the texts set on a subclassed control.
int gSetTexts = 0;
WNDPROC gPrevious = nullptr;
LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) ++gSetTexts;
    return CallWindowProcW(gPrevious, window, message, wParam, lParam);
}

// The preset maintenance dialog shows the selected preset's settings in its status
// box as the dialog paints, and sets the text again only when it changed.
TEST_F(SettingsSummary, TheMaintenanceDialogShowsItsSummaryAndSetsItOnlyWhenItChanged) {
    HWND box = GetDlgItem(maintenance_, kIdc_MAINTENANCE_STATUS);
    const std::u16string first = WindowText(box);
    EXPECT_TRUE(StartsWith(first, Label(ctx_, 1001))) << "painted through the preset module";

    gSetTexts = 0;
    gPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    BuildSettingsSummary(ctx_, maintenance_, 2148);
    EXPECT_EQ(gSetTexts, 0);
    SetFieldValue(ctx_, kId_qdmFuncSelectDuplex, GetFieldValue(ctx_, kId_qdmFuncSelectDuplex) == 0 ? 1 : 0);
    BuildSettingsSummary(ctx_, maintenance_, 2148);
    EXPECT_EQ(gSetTexts, 1);
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPrevious));
}

// The last page of the user-settings sheet lists what a user-settings entry keeps,
// worded as the print-quality status dialog words it, instead of the engine's tree of
// every dialog's symbol names and raw values.
TEST_F(SettingsSummary, TheOtherSettingsPageListsTheStatusLinesInWords) {
    HWND page = OpenPage(1029);
    ASSERT_NE(page, nullptr);
    HWND view = GetDlgItem(page, kIdc_USER_OTHERS_VIEW_2490);
    ASSERT_NE(view, nullptr);
    std::vector<WCHAR> text(10240);
    WriteSummaryText(ctx_, FindSummaryList(2248)->record, text.data(), 10240);
    std::vector<std::u16string> expected;
    for (const auto& line : Lines(text.data()))
        if (!line.empty()) expected.push_back(line);
    std::vector<std::u16string> items;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(view, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(view, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        items.push_back(TreeItemText(view, item));
        EXPECT_EQ(items.back().find(u"QPD_"), std::u16string::npos);
        EXPECT_EQ(items.back().find(u'\uFF1A'), std::u16string::npos);
    }
    EXPECT_EQ(items, expected);
}

TEST_F(SettingsSummary, TheLockStatusDialogListsTheInstalledOptions) {
    HWND page = OpenPage(4032);
    ASSERT_NE(page, nullptr);
    const auto lines = Lines(WindowText(GetDlgItem(page, kIdc_LIMITATION_STATUS_EDIT_LIST)));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(StartsWith(lines[0], Label(ctx_, 1001)));

    // The installed-options heading is followed by one line per unit in force.
    size_t options = 0;
    while (options < lines.size() && lines[options] != Label(ctx_, 13442)) ++options;
    ASSERT_LT(options, lines.size());
    size_t next = options + 1;
    while (next < lines.size() && !StartsWith(lines[next], Label(ctx_, 13443))) ++next;
    ASSERT_LT(next, lines.size());
    const size_t unitsBefore = next - options - 1;
    const WORD unitSetting = kId_qdmSourceOptionType31;
    const DWORD was = GetFieldOptionValueById(ctx_, unitSetting);
    SetFieldOptionValueById(ctx_, unitSetting, was == 1 ? 0 : 1);
    BuildSettingsSummary(ctx_, page, 3164);
    const auto after = Lines(WindowText(GetDlgItem(page, kIdc_LIMITATION_STATUS_EDIT_LIST)));
    size_t afterNext = options + 1;
    while (afterNext < after.size() && !StartsWith(after[afterNext], Label(ctx_, 13443))) ++afterNext;
    EXPECT_EQ(afterNext - options - 1, was == 1 ? unitsBefore - 1 : unitsBefore + 1);

}

// Every label of the four summaries is words a user reads, in English and in German:
// none is missing, none reads like a setting's symbol name, and the German differs
// from the English where the label says more than one word.
TEST_F(SettingsSummary, EveryLabelReadsAsWordsInBothLanguages) {
    std::map<WORD, std::u16string> english;
    for (const DWORD language : {1u, 4u}) {
        SetFieldValue(ctx_, kId_qdmLanguageID, language);
        FreeContextLibraries(ctx_);
        for (WORD control : {2248, 3086, 2148, 3164}) {
            const SummaryListRow* list = FindSummaryList(control);
            for (int i = 0; i < list->count; ++i) {
                const WORD label = list->record[2 + 3 * i];
                // The separator line, and the custom sizes' headings, which are the sizes'
                // own names as the paper lists show them.
                if (label == 1202 || label == 13379 || label == 13383) continue;
                const std::u16string text = Label(ctx_, GetSummaryLabelString(label));
                EXPECT_FALSE(text.empty()) << language << ": label " << label;
                if (language == 1) {
                    EXPECT_FALSE(ReadsLikeASymbol(text)) << "label " << label;
                    english[label] = text;
                } else if (english[label].find(u' ') < english[label].size() - 2) {
                    EXPECT_NE(text, english[label]) << "label " << label << " is not in German";
                }
            }
        }
    }
    // Label 1024 (the text stamp's font style) is not the memory size of string 1024.
    EXPECT_NE(GetSummaryLabelString(1024), 1024u);
    SetFieldValue(ctx_, kId_qdmLanguageID, 1);
    FreeContextLibraries(ctx_);
}

}  // namespace
