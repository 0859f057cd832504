// The header and footer lines of the margin dialog on a description that offers them:
// the position and format lists of the date, the page number and the text name their
// choices as a user reads them, show the current one and set the setting.

#include <string>
#include <vector>

#include "core/settings/setting_id_names.h"
#include "tests/ui64/modules/module_dialog_fixture.h"

namespace {

// One header/footer list: its control, its setting, its value names and raw values.
struct HeaderFooterList {
    WORD control, setting;
    const char* valueName;
    std::vector<int> values;
};

std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

const std::vector<HeaderFooterList>& Lists() {
    static const std::vector<HeaderFooterList> lists = {
        {3700, kId_qdmHFDatePosi, "HFDatePosi", Range(0, 6)},
        {3701, kId_qdmHFDateForm, "HFDateForm", {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21}},
        {3702, kId_qdmHFPagePosi, "HFPagePosi", Range(0, 16)},
        {3703, kId_qdmHFPageForm, "HFPageForm", Range(0, 4)},
        {3704, kId_qdmHFStrPosi, "HFStrPosi", Range(0, 6)},
        {3705, kId_qdmHFStrForm, "HFStrForm", Range(0, 2)},
    };
    return lists;
}

class MarginDialog : public ModuleDialogTest {
protected:
    // The shipped 520 with items for the six lists, every value offered.
    std::string ModelText() override {
        std::string text = ReadSourceFile("models/QVL520.QPD");
        for (const HeaderFooterList& l : Lists()) {
            const std::string item = std::string("QPD_IDC_HF_CHOICE_") +
                                     (l.control == 3700 ? "DATEPOSI" : l.control == 3701 ? "DATEFORM"
                                      : l.control == 3702 ? "PAGEPOSI" : l.control == 3703 ? "PAGEFORM"
                                      : l.control == 3704 ? "STRPOSI" : "STRFORM");
            text += "\n*OpenUI *" + item + ": PickOne\n*" + item + ": IDList{";
            for (int v : l.values) text += std::string(" ") + l.valueName + "_" + std::to_string(v);
            text += " }\n*CloseUI: *" + item + "\n";
        }
        return text;
    }
};

std::u16string EntryText(HWND list, LRESULT at) {
    WCHAR text[256] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(MarginDialog, HeaderAndFooterListsNameTheirChoicesShowAndSetThem) {
    Set(kId_qdmHFDatePosi, 4);
    Set(kId_qdmHFDateForm, 17);
    Set(kId_qdmHFPagePosi, 7);
    Set(kId_qdmHFPageForm, 2);
    Set(kId_qdmHFStrPosi, 1);
    Set(kId_qdmHFStrForm, 2);
    HWND dialog = OpenPage(1024);
    ASSERT_NE(dialog, nullptr);
    // What a user reads for a few of the choices.
    const struct {
        WORD control;
        int value;
        const char16_t* name;
    } names[] = {{3700, 4, u"Bottom centre"}, {3701, 17, u"26/12/31 13:45"}, {3702, 7, u"Bottom outside"},
                 {3703, 2, u"Page 1"},        {3704, 1, u"Top centre"},       {3705, 2, u"Your text"}};
    for (const HeaderFooterList& l : Lists()) {
        HWND list = GetDlgItem(dialog, l.control);
        ASSERT_NE(list, nullptr) << l.control;
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(l.values.size())) << l.control;
        std::u16string previous;
        for (size_t i = 0; i < l.values.size(); ++i) {
            const std::u16string text = EntryText(list, static_cast<LRESULT>(i));
            EXPECT_FALSE(text.empty()) << l.control << " entry " << i << " has no name";
            EXPECT_NE(text, previous) << l.control << " names two entries alike";
            previous = text;
        }
        const LRESULT shown = SendMessageW(list, CB_GETCURSEL, 0, 0);
        ASSERT_GE(shown, 0) << l.control << " shows no value";
        const int current = static_cast<int>(Get(l.setting));
        EXPECT_EQ(l.values[static_cast<size_t>(shown)], current) << l.control;
        for (const auto& n : names)
            if (n.control == l.control) {
                EXPECT_EQ(EntryText(list, shown), n.name) << l.control;
            }

        // Choosing the last entry sets the setting to its value.
        const auto last = static_cast<LRESULT>(l.values.size() - 1);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(last), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(l.control, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        Pump();
        EXPECT_EQ(Get(l.setting), static_cast<ULONGLONG>(l.values.back())) << l.control;
    }
}

}  // namespace
