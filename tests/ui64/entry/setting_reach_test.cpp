// Every setting a printer's model description offers a user can be reached through
// the sheets: some control bound to it sits in a dialog that the document or device
// sheets reach (their pages, the sheets they open together, and the dialogs that a
// control's model rule or a button of the code opens), and it is enabled there or
// greyed by a rule of the model. The settings no control edits are listed, each with
// its reason, in tests/deliverables/setting_reach.tsv.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_locks.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/winuser.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/sheet_fixture.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/modules/cmm_profile_dialogs.h"
#include "ui64/modules/option_list_rules.h"

namespace {

constexpr DWORD kDocumentPage = 0x1, kDevicePage = 0x2, kEditingSheet = 0x10, kUserSheet = 0x20;
constexpr DWORD kFileDialogFlags = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
constexpr WORD kOptionsDialog = 1011, kUnitList = 2164;

// The dialogs the code opens on a change rather than on a button press, after the
// dialog whose change opens them: choosing a job type kept at the printer asks for
// the user ID, document name and password (1019); the advanced page's authentication
// switch asks for the user and password (4022) and at OK for the password and the
// network key a second time (4020, 4021); at OK of the hidden functions the disk
// limit switch asks for the limit (4029).
constexpr struct {
    WORD from, to;
} kChangeOpeners[] = {{1002, 1019}, {4019, 4022}, {4019, 4020}, {4019, 4021}, {1065, 4029}};

// The commands that set a dialog up for what opened it, each run before the dialog is
// looked at once: the size input dialog edits the custom paper size (200) or the
// custom print size (201).
constexpr struct {
    WORD dialog, command;
} kOpeningCommands[] = {{1041, 200}, {1041, 201}};

// Kinds through which a user changes the bound value: boxes, radio buttons, lists,
// drop-downs, edits, sliders, spins, the preset pictures and the tray list.
bool EditsAValue(WORD kind) {
    switch (kind) {
    case 22: case 23: case 41: case 42: case 43: case 47: case 48: case 49: case 50: case 61: case 62: case 63:
    case 82: case 84: case 85: case 105:
        return true;
    default:
        return false;
    }
}

const std::map<WORD, std::string>& SettingNames() {
    static const std::map<WORD, std::string> names = [] {
        std::map<WORD, std::string> m;
#define SETTING_ID(name, id) m.emplace(static_cast<WORD>(id), std::string(#name).substr(4));
#include "core/settings/setting_id_names.inc"
#undef SETTING_ID
        return m;
    }();
    return names;
}

std::string NameOf(WORD id) {
    const auto found = SettingNames().find(id);
    return found != SettingNames().end() ? found->second : std::to_string(id);
}

// One line of the exception list: the printers it holds for, a setting name (a "*"
// stands for any run of characters) and why no control edits the setting.
struct ReachException {
    std::set<std::string> printers;
    std::regex setting;
    std::string pattern, reason;
};

std::vector<ReachException> ReadExceptions() {
    std::vector<ReachException> rows;
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/deliverables/setting_reach.tsv");
    EXPECT_TRUE(in.good()) << "setting_reach.tsv is missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
        if (f.size() != 3 || f[2].empty()) {
            ADD_FAILURE() << "unreadable line of setting_reach.tsv: " << line;
            continue;
        }
        ReachException row;
        std::stringstream printers(f[0]);
        for (std::string p; std::getline(printers, p, ',');) row.printers.insert(p);
        std::string pattern;
        for (char ch : f[1]) pattern += ch == '*' ? std::string(".*") : std::string(1, ch);
        row.setting = std::regex(pattern);
        row.pattern = f[1];
        row.reason = f[2];
        rows.push_back(row);
    }
    return rows;
}

struct ReachCase {
    LineoModel model;
    const char* name;  // as the exception list names the printer
};

class SettingReach : public SheetTest, public ::testing::WithParamInterface<ReachCase> {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpSheet(GetParam().model);
    }
    // Dialog `id` as the engine opens it, inside a host window that stands for the sheet.
    HWND Open(WORD id) {
        if (host_ == nullptr)
            host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
        ctx_->currentDialogId = id;
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), host_, &GenericDialogProc,
                                         reinterpret_cast<LPARAM>(ctx_));
        Pump();
        return window;
    }
    static void Close(HWND window) {
        if (window != nullptr) DestroyWindow(window);
        Pump();
    }

    // The dialogs the transact rules of item `node` open, in any state of their
    // conditions: each dialog action of every rule of the item's transact groups and of
    // its alerts' answers.
    std::set<WORD> DialogsOpenedByItem(ModelOffset node) const {
        std::set<WORD> dialogs;
        const ModelImage* image = ctx_->modelImage;
        ItemNode item{};
        ItemConstraintRecord record{};
        if (node == 0 || !ReadImageRecord(image, static_cast<DWORD>(node), &item) ||
            !ReadImageRecord(image, PlainOffset(item.constraint), &record))
            return dialogs;
        std::vector<ModelRef> transacts = {record.transact, record.secondTransact};
        AlertRule alert{};
        for (DWORD at = RuleOffset(record.alerts), n = 0; at != 0 && n < 1000; at = RuleOffset(alert.next), ++n) {
            if (!ReadImageRecord(image, at, &alert)) break;
            AlertActionRule answer{};
            for (DWORD a = RuleOffset(alert.alertAction), m = 0; a != 0 && m < 1000; a = RuleOffset(answer.next), ++m) {
                if (!ReadImageRecord(image, a, &answer)) break;
                transacts.push_back(answer.transact);
            }
        }
        for (ModelRef first : transacts) {
            TransactRule rule{};
            for (DWORD at = RuleOffset(first), n = 0; at != 0 && n < 1000; at = RuleOffset(rule.next), ++n) {
                if (!ReadImageRecord(image, at, &rule)) break;
                ActionEntry action{};
                for (DWORD a = RuleOffset(rule.action), m = 0; a != 0 && m < 1000; a = RuleOffset(action.next), ++m) {
                    if (!ReadImageRecord(image, a, &action)) break;
                    if (action.kind == 1) dialogs.insert(action.target);
                }
            }
        }
        return dialogs;
    }

    // The dialogs a press of each button of dialog `id` opens, as the code's openers
    // do it: the dialog is opened through the engine, each button pressed in turn, and
    // every dialog and sheet that comes up is answered with its default button.
    std::set<WORD> DialogsOpenedByButtons(WORD id) {
        std::set<WORD> dialogs;
        DialogPage* page = FindDialogPage(ctx_, id);
        for (SHORT c = 0; page != nullptr && c < page->controlCount; ++c) {
            const DialogControlRow& row = page->controls[c];
            if (GetControlKind(&row) != kKindButton || row.controlId <= 9) continue;
            HWND window = Open(id);
            if (window == nullptr) return dialogs;
            HWND button = GetDlgItem(window, row.controlId);
            if (button != nullptr && (GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) != 0 && IsWindowEnabled(button)) {
                // Whatever the press opens is cancelled, so that it changes nothing.
                QvexResetDialogArea();
                for (int i = 0; i < 4; ++i) {
                    QvexAnswerDialog(IDCANCEL);
                    QvexAnswerSheet(IDCANCEL);
                }
                QvexPressControl(window, row.controlId);
                Pump();
                for (const QvexModalRun& run : QvexModalRuns())
                    if (run.kind == QvexModalKind::Dialog || run.kind == QvexModalKind::PropertySheet)
                        dialogs.insert(static_cast<WORD>(run.templateId));
                QvexResetDialogArea();
            }
            Close(window);
        }
        return dialogs;
    }

    // The dialogs a user reaches from the document and device sheets, each with the
    // way it was reached.
    std::map<WORD, std::string> ReachableDialogs() {
        std::map<WORD, std::string> reached;
        std::vector<WORD> queue;
        const DialogPageTable* table = ctx_->dialogPages;
        std::function<void(WORD, const std::string&)> reach = [&](WORD id, const std::string& how) {
            const DialogPage* page = FindDialogPage(ctx_, id);
            if (page == nullptr || (page->flags & kFileDialogFlags) != 0 || reached.count(id) != 0) return;
            // A page or dialog that its own item disables is never shown.
            if (IsSettingItemDisabled(ctx_, static_cast<SHORT>(page->symbolKey)) != 0) return;
            reached[id] = how;
            queue.push_back(id);
            // The members of a nested sheet open together.
            for (const DWORD sheet : {kEditingSheet, kUserSheet})
                if ((page->flags & sheet) != 0)
                    for (SHORT p = 0; p < table->count; ++p)
                        if ((table->pages[p].flags & sheet) != 0)
                            reach(static_cast<WORD>(table->pages[p].dialogId), "the sheet of " + std::to_string(id));
        };
        for (SHORT p = 0; p < table->count; ++p)
            if ((table->pages[p].flags & (kDocumentPage | kDevicePage)) != 0)
                reach(static_cast<WORD>(table->pages[p].dialogId), "a page of the sheets");
        while (!queue.empty()) {
            const WORD id = queue.back();
            queue.pop_back();
            DialogPage* page = FindDialogPage(ctx_, id);
            for (SHORT c = 0; c < page->controlCount; ++c) {
                const DialogControlRow& row = page->controls[c];
                for (WORD to : DialogsOpenedByItem(static_cast<ModelOffset>(GetControlItemNode(&row))))
                    reach(to, std::to_string(id) + "/" + std::to_string(row.controlId) + " (model)");
            }
            for (WORD to : DialogsOpenedByButtons(id)) reach(to, "a button of " + std::to_string(id));
            for (const auto& o : kChangeOpeners)
                if (o.from == id) reach(o.to, "a change in " + std::to_string(id));
        }
        return reached;
    }

    // The settings the model description offers a user: every item that names a
    // setting and is not a control's, a dialog's, an identity or a variant item, and
    // the units of the installed-options list.
    std::set<WORD> OfferedSettings() {
        std::set<WORD> offered;
        const ModelImage* image = ctx_->modelImage;
        ItemNode item{};
        for (DWORD at = PlainOffset(image->header.firstItem), n = 0; at != 0 && n < 100000;
             at = PlainOffset(item.next), ++n) {
            if (!ReadImageRecord(image, at, &item)) break;
            if (item.settingId == 0 || (item.uiType & kUiIdentity) != 0 || item.sharingKey != 0) continue;
            const SymbolRow* symbol = FindSymbolByKey(static_cast<WORD>(item.symbolKey));
            const std::string name = symbol != nullptr && symbol->name != nullptr ? symbol->name : "";
            if (name.rfind("QPD_IDC_", 0) == 0 || name.rfind("QPD_IDD_", 0) == 0 || name.rfind("QPD_RADIOLIST", 0) == 0)
                continue;
            offered.insert(item.settingId);
        }
        for (WORD unit : UnitSettings()) offered.insert(unit);
        return offered;
    }

    // The settings of the units the installed-options list offers: each unit option of
    // the list's item through its row of the installed-options rules.
    std::set<WORD> UnitSettings() {
        std::set<WORD> units;
        const SymbolRow* list = FindSymbolByName("QPD_IDC_OPTION_CHOICE_OPTION");
        if (list == nullptr) return units;
        const ModelOffset node = FindSettingItemNode(ctx_, list->symbolKey);
        ItemNode item{};
        if (node == 0 || !ReadImageRecord(ctx_->modelImage, static_cast<DWORD>(node), &item)) return units;
        OptionEntry option{};
        for (DWORD at = PlainOffset(item.data), n = 0; at != 0 && n < 1000; at = PlainOffset(option.next), ++n) {
            if (!ReadImageRecord(ctx_->modelImage, at, &option)) break;
            const OptionListRule* rule = FindOptionListRule(static_cast<WORD>(option.optionId), 0);
            EXPECT_NE(rule, nullptr) << "unit " << option.optionId << " of the installed-options list has no rule";
            if (rule != nullptr) units.insert(static_cast<WORD>(rule->setting));
        }
        return units;
    }

};

// How a setting is met in the reachable dialogs.
enum class Reach { None, Greyed, Enabled };

TEST_P(SettingReach, EveryOfferedSettingHasAControlInADialogTheSheetsReach) {
    const std::string printer = GetParam().name;
    const std::map<WORD, std::string> dialogs = ReachableDialogs();
    ASSERT_FALSE(dialogs.empty());

    // Each reachable dialog opened through the engine: its value controls, enabled or
    // greyed by their item's rules, and the units and functions of its check lists.
    std::map<WORD, Reach> reach;
    std::map<WORD, std::string> where;
    auto note = [&](WORD setting, Reach how, const std::string& at) {
        if (how > reach[setting]) {
            reach[setting] = how;
            where[setting] = at;
        }
    };
    std::vector<std::pair<WORD, WORD>> looks;  // dialog, opening command (0 none)
    for (const auto& [id, how] : dialogs) {
        bool commanded = false;
        for (const auto& c : kOpeningCommands)
            if (c.dialog == id) {
                looks.emplace_back(id, c.command);
                commanded = true;
            }
        if (!commanded) looks.emplace_back(id, 0);
    }
    for (const auto& [id, command] : looks) {
        if (command != 0) DispatchModuleCommand(ctx_, command);
        HWND window = Open(id);
        ASSERT_NE(window, nullptr) << id << ", reached through " << dialogs.at(id);
        DialogPage* page = FindDialogPage(ctx_, id);
        for (SHORT c = 0; c < page->controlCount; ++c) {
            const DialogControlRow& row = page->controls[c];
            const WORD kind = GetControlKind(&row);
            if (!EditsAValue(kind)) continue;
            const std::string at = std::to_string(id) + "/" + std::to_string(row.controlId);
            HWND control = GetControlWindow(&row);
            if (control == nullptr) control = GetDlgItem(window, row.controlId);
            // The host stands for the sheet and is never shown: the control's own style
            // tells whether it is shown.
            const bool enabled = control != nullptr && IsWindowEnabled(control) &&
                                 (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
            // The engine hides and greys a control only by its item's rules.
            const Reach how = enabled ? Reach::Enabled : GetControlState(&row) != 0 ? Reach::Greyed : Reach::None;
            if (const FieldDescriptor* field = GetControlBoundField(&row)) note(static_cast<WORD>(field->id), how, at);
            if (kind == kKindCheckList && GetControlExtraRecord(&row) != nullptr)
                for (int r = 0; r < kCheckListIdCount; ++r)
                    if (const WORD setting = GetCheckListSettingId(&row, r)) note(setting, how, at);
            // The colour pages' object choice turns these controls to the setting of
            // each kind of object.
            for (const qvexui::ColourBindingRow* b = qvexui::GetColourBindingTable(); b->dialogId != 0; ++b)
                if (b->dialogId == id && b->controlId == row.controlId)
                    for (const WORD setting : {b->text, b->line, b->image})
                        if (setting != 0) note(setting, how, at + " (per object)");
            if (kind == kKindPictureList && id == kOptionsDialog && row.controlId == kUnitList)
                for (WORD unit : UnitSettings()) note(unit, how, at);
        }
        Close(window);
    }

    const std::vector<ReachException> exceptions = ReadExceptions();
    auto excepted = [&](const std::string& name) -> const ReachException* {
        for (const ReachException& e : exceptions)
            if ((e.printers.count("all") != 0 || e.printers.count(printer) != 0) && std::regex_match(name, e.setting))
                return &e;
        return nullptr;
    };
    const std::set<WORD> offered = OfferedSettings();
    int enabled = 0, greyed = 0, listed = 0;
    std::string missing;
    for (WORD setting : offered) {
        const std::string name = NameOf(setting);
        const Reach how = reach.count(setting) != 0 ? reach[setting] : Reach::None;
        if (how == Reach::Enabled) {
            ++enabled;
        } else if (how == Reach::Greyed) {
            ++greyed;
        } else if (excepted(name) != nullptr) {
            ++listed;
        } else {
            missing += " " + name;
        }
    }
    EXPECT_TRUE(missing.empty()) << "offered settings no reachable control edits:" << missing;
    // A listed setting that a reachable control edits after all leaves the list.
    for (const auto& [setting, how] : reach) {
        if (how == Reach::None || offered.count(setting) == 0) continue;
        const ReachException* e = excepted(NameOf(setting));
        EXPECT_EQ(e, nullptr) << NameOf(setting) << " is edited at " << where[setting] << " but listed as \""
                              << (e != nullptr ? e->pattern : "") << "\"";
    }
    std::string ids;
    for (const auto& d : dialogs) ids += " " + std::to_string(d.first);
    std::printf("[ reach    ] Lineo %s: %zu settings offered: %d with an enabled control, %d greyed by the model's "
                "rules, %d listed with a reason; %zu dialogs reached:%s\n",
                printer.c_str(), offered.size(), enabled, greyed, listed, dialogs.size(), ids.c_str());
}

INSTANTIATE_TEST_SUITE_P(Printers, SettingReach,
                         ::testing::Values(ReachCase{LineoModel::Lineo410, "410"}, ReachCase{LineoModel::Lineo520, "520"},
                                           ReachCase{LineoModel::Lineo630, "630"}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) {
                             return std::string("Lineo") + info.param.name;
                         });

}  // namespace
