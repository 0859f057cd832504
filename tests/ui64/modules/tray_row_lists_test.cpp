// The installed-options page's tray rows on every printer and every set of units the
// page offers (none, each unit alone, all): a selected row's paper and media lists
// offer what that tray feeds, the same as the capability lists of a document printed
// from that tray, whichever source the document itself names.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/options/capability_getters.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/winuser.h"
#include "tests/support/sheet_fixture.h"
#include "tools/printer_install.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/modules/option_list_module.h"
#include "ui64/modules/option_list_rules.h"

namespace {

struct TrayRowCase {
    LineoModel model;
    std::string name;
    std::vector<WORD> units;  // option ids of the units ticked, in the page's order
};

// The option ids of the units the printer's installed-options page lists.
std::vector<WORD> PageUnits(const std::string& printer) {
    std::vector<WORD> units;
    for (const std::string& key : InstalledOptionsPageKeys(printer)) units.push_back(static_cast<WORD>(std::stoi(key)));
    return units;
}

void PrintTo(const TrayRowCase& c, std::ostream* out) { *out << c.name; }

std::vector<TrayRowCase> Cases() {
    std::vector<TrayRowCase> cases;
    const struct {
        LineoModel model;
        const char* name;
        const char* number;
    } printers[] = {{LineoModel::Lineo410, "Lineo410", "410"},
                    {LineoModel::Lineo520, "Lineo520", "520"},
                    {LineoModel::Lineo630, "Lineo630", "630"}};
    for (const auto& p : printers) {
        const std::vector<WORD> units = PageUnits(p.number);
        cases.push_back({p.model, std::string(p.name) + "_none", {}});
        for (WORD unit : units) cases.push_back({p.model, std::string(p.name) + "_" + std::to_string(unit), {unit}});
        cases.push_back({p.model, std::string(p.name) + "_all", units});
    }
    return cases;
}

constexpr WORD kHostWindow = 4006;
constexpr DWORD kTray1 = 2, kOptionA4 = 41, kOptionA5 = 20001, kOptionLetter = 48;

class TrayRowLists : public SheetTest, public ::testing::WithParamInterface<TrayRowCase> {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpSheet(GetParam().model);
        if (HasFatalFailure()) return;
        // The page's units as a user leaves them: every unit off, then the case's
        // ticked in the page's order.
        for (WORD unit : PageUnits(GetParam().name.substr(5, 3))) {
            const OptionListRule* rule = FindOptionListRule(unit, 0);
            if (rule != nullptr && IsOptionUnitInstalled(ctx_, rule)) ToggleOptionUnit(ctx_, unit);
        }
        for (WORD unit : GetParam().units) {
            const OptionListRule* rule = FindOptionListRule(unit, 0);
            ASSERT_NE(rule, nullptr) << unit;
            if (!IsOptionUnitInstalled(ctx_, rule)) ToggleOptionUnit(ctx_, unit);
        }
    }

    // The page as a sheet shows it, in a host window (the wait window, its own
    // controls hidden).
    HWND OpenOptionsPage() {
        host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(kHostWindow), nullptr, nullptr, 0);
        if (host_ == nullptr) return nullptr;
        windows_.push_back(host_);
        EnumChildWindows(host_, [](HWND child, LPARAM) -> BOOL { return ShowWindow(child, SW_HIDE), TRUE; }, 0);
        ctx_->currentDialogId = kIdd_DIALOG_OPTION;
        HWND page = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(kIdd_DIALOG_OPTION), host_,
                                       &GenericDialogProc, reinterpret_cast<LPARAM>(ctx_));
        if (page != nullptr) windows_.push_back(page);
        Pump();
        return page;
    }

    // The options a combo of the page offers, in its order.
    static std::vector<DWORD> Entries(HWND combo) {
        std::vector<DWORD> options;
        const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            options.push_back(static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        return options;
    }

    // The options of the page's list `control` that the capability list of `setting`
    // holds for a document printed from paper source `source`.
    std::vector<DWORD> FedFrom(WORD source, WORD control, WORD setting) {
        FieldDescriptor* field = FindFieldDescriptor(ctx_, setting);
        const ULONGLONG held = GetFieldValue(ctx_, kId_dmDefaultSource);
        SetFieldValue(ctx_, kId_dmDefaultSource, source);
        std::set<DWORD> listed;
        if (setting == kId_dmPaperSize) {
            WORD codes[256] = {};
            const int count = ListPaperSizeCodes(ctx_, codes, setting);
            for (int i = 0; i < count; ++i) listed.insert(MapFieldValueToOption(ctx_, field, codes[i]));
        } else {
            DWORD values[256] = {};
            const int count = ListEnabledValues(ctx_, values, setting);
            for (int i = 0; i < count; ++i) listed.insert(MapFieldValueToOption(ctx_, field, values[i]));
        }
        SetFieldValue(ctx_, kId_dmDefaultSource, held);
        std::vector<DWORD> fed;
        const ModelOffset item = GetControlItem(FindControlById(ctx_, nullptr, control));
        for (ModelOffset entry = FirstOptionEntry(ctx_, item); entry != 0 && fed.size() < 256;
             entry = NextOptionEntry(ctx_, entry)) {
            const DWORD option = GetNodeOptionValue(ctx_, item, entry, nullptr);
            if (option == 0) break;
            if (listed.count(option) != 0) fed.push_back(option);
        }
        return fed;
    }
};

TEST_P(TrayRowLists, EachTrayRowOffersWhatThatTrayFeeds) {
    const ULONGLONG documentSource = GetFieldValue(ctx_, kId_dmDefaultSource);
    HWND page = OpenOptionsPage();
    ASSERT_NE(page, nullptr);
    HWND trays = GetDlgItem(page, kIdc_OPTION_CHOICE_SOURCE);
    HWND papers = GetDlgItem(page, kIdc_OPTION_CHOICE_PAPERSIZE), media = GetDlgItem(page, kIdc_OPTION_CHOICE_PAPERMEDIA);
    ASSERT_TRUE(trays != nullptr && papers != nullptr && media != nullptr);
    const FieldDescriptor* sources = FindFieldDescriptor(ctx_, kId_dmDefaultSource);
    const auto rows = static_cast<int>(SendMessageW(trays, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_GE(rows, 3) << "tray 1, tray 2 and the bypass tray at least";
    bool sawTray1 = false;
    for (int row = 0; row < rows; ++row) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        ASSERT_TRUE(SendMessageW(trays, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const auto tray = static_cast<DWORD>(item.lParam);
        LVITEMW state{};
        state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(trays, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        Pump();
        ASSERT_EQ(GetFieldValue(ctx_, 1634), tray) << "row " << row << " was not selected";
        const auto source = static_cast<WORD>(MapOptionToFieldValue(ctx_, sources, tray));
        SCOPED_TRACE("tray option " + std::to_string(tray) + ", source " + std::to_string(source));
        const std::vector<DWORD> paperList = Entries(papers);
        EXPECT_EQ(paperList, FedFrom(source, kIdc_OPTION_CHOICE_PAPERSIZE, kId_dmPaperSize));
        EXPECT_EQ(Entries(media), FedFrom(source, kIdc_OPTION_CHOICE_PAPERMEDIA, kId_qdmMediaType));
        // Tray 1 feeds A4, A5 and Letter: no A3, A6 or Ledger.
        if (tray == kTray1) {
            sawTray1 = true;
            EXPECT_EQ(paperList, (std::vector<DWORD>{kOptionA4, kOptionA5, kOptionLetter}));
        }
    }
    EXPECT_TRUE(sawTray1);
    // The document's own source stays what it was.
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), documentSource);
}

INSTANTIATE_TEST_SUITE_P(PrintersAndUnits, TrayRowLists, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TrayRowCase>& info) { return info.param.name; });

}  // namespace
