// Choices the rules take away, as a user meets them on the Presets, Basic, Finishing
// and Covers pages of each printer, with no optional unit, each unit alone and all of
// them: every pair of lists the model's rules link (one list's value changes what the
// other offers, the other list on the same page or on another page of the sheet) is
// tried value against value, in both orders. After each choice every list of the page
// shows what the settings record holds, no list that has entries shows none, the
// record holds only choices the rules allow, and every list the choice changed
// without the user touching it is named in a notice. Every dialog's Restore Defaults
// is pressed after the user changed all its controls.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_locks.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/wingdi.h"
#include "platform/responder.h"
#include "platform/unicode.h"
#include "platform/user_script.h"
#include "platform/winuser.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/sheet_fixture.h"
#include "tools/printer_install.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/dialog/restore_defaults.h"
#include "ui64/dialog/switched_choices.h"
#include "ui64/intake/interface_variants.h"

namespace {

constexpr DWORD kEnglish = 1, kGerman = 4;

// An optional unit: the model's support setting named in its description and the
// installed-option setting that ticks it. The kinds of one unit (the finisher's punch
// variants, the second large-capacity tray) offer the sheets the same choices as its
// first kind, which stands for them alone and with all units.
struct Unit {
    const char* support;
    WORD installed;
};
constexpr Unit kUnits[] = {
    {"InOptionSupportLCT1", kId_qdmSourceOptionTypeLCT1},
    {"OutOption2SupportFIN1NA", kId_qdmOutputOption2TypeFIN1NA},
    {"OutOption2SupportFIN3NA", kId_qdmOutputOption2TypeFIN3NA},
    {"OutOptionSupportFinBF", kId_qdmOutputOptionTypeFinBF},
    {"OutOption3SupportMultiFoldingUnit", kId_qdmOutputOption3TypeMultiFoldingUnit},
    {"OutOption3SupportFoldingPunch", kId_qdmOutputOption3TypeFoldingPunch},
    {"OutOption3SupportCuttingUnit", kId_qdmOutputOption3TypeCuttingUnit},
    {"OutOption3SupportFront", kId_qdmOutputOption3TypeFront},
};

struct PrinterCase {
    LineoModel model;
    std::string name;             // the test's name: printer, units, language
    std::vector<WORD> installed;  // the units ticked
    DWORD language;
};

// Whether the shipped description of `model` supports unit `support`.
bool Supports(const std::string& description, const char* support) {
    return description.find(std::string("*DefaultQPD_") + support + ": True") != std::string::npos;
}

// Each printer with no unit, each unit alone and all its units, in English; in
// German with no unit and with all units (the rules are the language's own words'
// only in the notices, which these two sets show in full).
std::vector<PrinterCase> MakeCases() {
    std::vector<PrinterCase> cases;
    const struct {
        LineoModel model;
        const char* name;
        const char* file;
    } printers[] = {{LineoModel::Lineo410, "Lineo410", "QVL410.QPD"},
                    {LineoModel::Lineo520, "Lineo520", "QVL520.QPD"},
                    {LineoModel::Lineo630, "Lineo630", "QVL630.QPD"}};
    for (const auto& p : printers) {
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/models/" + p.file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string description = text.str();
        std::vector<std::pair<std::string, std::vector<WORD>>> alone;
        std::vector<WORD> all;
        for (const Unit& u : kUnits) {
            if (!Supports(description, u.support)) continue;
            alone.push_back({u.support, {u.installed}});
            all.push_back(u.installed);
        }
        const std::string name = p.name;
        cases.push_back({p.model, name + "_NoUnits_English", {}, kEnglish});
        cases.push_back({p.model, name + "_NoUnits_German", {}, kGerman});
        for (const auto& [unit, installed] : alone)
            if (all.size() > 1) cases.push_back({p.model, name + "_" + unit + "_English", installed, kEnglish});
        cases.push_back({p.model, name + "_AllUnits_English", all, kEnglish});
        cases.push_back({p.model, name + "_AllUnits_German", all, kGerman});
    }
    return cases;
}

void PrintTo(const PrinterCase& c, std::ostream* out) { *out << c.name; }

bool ShowsOneOption(WORD kind) { return kind == 42 || kind == 43 || kind == 48; }

// The pages of the document sheet the sweep tries: Presets, Basic, Finishing, Covers.
constexpr WORD kSheetPages[] = {1001, 1002, 1004, 1042};

class RuleChoices : public SheetTest, public ::testing::WithParamInterface<PrinterCase> {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpSheet(GetParam().model);
        if (HasFatalFailure()) return;
        for (const WORD unit : GetParam().installed) SetFieldValue(ctx_, unit, 1);
        SetFieldValue(ctx_, kId_qdmLanguageID, GetParam().language);
        FreeContextLibraries(ctx_);
    }
    // Page `id` as the engine opens it in a host window.
    HWND Open(WORD id) {
        HWND host = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
        if (host != nullptr) {
            windows_.push_back(host);
            EnumChildWindows(host, [](HWND child, LPARAM) -> BOOL { ShowWindow(child, SW_HIDE); return TRUE; }, 0);
        }
        ctx_->currentDialogId = id;
        HWND page = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), host, &GenericDialogProc,
                                       reinterpret_cast<LPARAM>(ctx_));
        if (page != nullptr) {
            windows_.push_back(page);
            // The host grows to hold the page whole, so that the user's clicks reach it.
            RECT rect{};
            GetWindowRect(page, &rect);
            SetWindowPos(host, nullptr, 0, 0, rect.right - rect.left + 40, rect.bottom - rect.top + 80,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(page, SW_SHOW);
        }
        Pump();
        return page;
    }

    static std::string Narrow(const std::u16string& text) {
        std::string out;
        QvexUtf16ToUtf8(text.c_str(), text.size(), &out);
        return out;
    }
    std::u16string Text(DWORD code) {
        WCHAR text[512] = {};
        LoadMessageText(ctx_, code, text, 512, TRUE);
        return text;
    }

    // The lists of page `page` that show one option of a setting.
    std::vector<DialogControlRow*> Lists(DialogPage* page) {
        std::vector<DialogControlRow*> lists;
        std::set<const FieldDescriptor*> seen;
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            const FieldDescriptor* field = GetControlBoundField(row);
            if (!ShowsOneOption(GetControlKind(row)) || field == nullptr || GetControlItem(row) == 0) continue;
            if (!seen.insert(field).second) continue;
            lists.push_back(row);
        }
        return lists;
    }

    // The options of list `control`'s item, offered or not, in list order.
    std::vector<DWORD> AllOptions(DialogControlRow* control) {
        std::vector<DWORD> codes;
        const ModelOffset item = GetControlItem(control);
        for (ModelOffset entry = FirstOptionEntry(ctx_, item); entry != 0 && codes.size() < 256;
             entry = NextOptionEntry(ctx_, entry)) {
            const DWORD code = GetNodeOptionValue(ctx_, item, entry, nullptr);
            if (code == 0) break;
            codes.push_back(code);
        }
        return codes;
    }

    // Which options of `target` the rules refuse while the settings stand as they are.
    std::vector<bool> Refused(DialogControlRow* target, const std::vector<DWORD>& codes) {
        std::vector<bool> refused;
        for (const DWORD code : codes) refused.push_back(IsOptionDisabled(GetControlItem(target), code, ctx_) != 0);
        return refused;
    }

    // The options of `source` that the rules tell apart for `target`: one option for
    // each set of `target`'s options refused while it is chosen; empty when every option
    // of `source` leaves the same set, i.e. the rules do not link the two. The record
    // is put back as it was.
    std::vector<DWORD> RepresentativeOptions(DialogControlRow* source, DialogControlRow* target) {
        const DWORD held = GetControlValue(ctx_, source);
        const std::vector<DWORD> targetCodes = AllOptions(target);
        std::vector<std::vector<bool>> seen;
        std::vector<DWORD> representatives;
        for (const DWORD code : AllOptions(source)) {
            SetControlValue(ctx_, source, code);
            const std::vector<bool> refused = Refused(target, targetCodes);
            bool known = false;
            for (const auto& other : seen) known = known || other == refused;
            if (known) continue;
            seen.push_back(refused);
            representatives.push_back(code);
        }
        SetControlValue(ctx_, source, held);
        if (seen.size() < 2) representatives.clear();
        return representatives;
    }

    // The held option of every list of the page.
    std::map<DialogControlRow*, DWORD> Held(const std::vector<DialogControlRow*>& lists) {
        std::map<DialogControlRow*, DWORD> held;
        for (DialogControlRow* l : lists) held[l] = GetShownControlValue(ctx_, l);
        return held;
    }

    // Picks entry `index` of `list` on `page` as the user would and checks the page
    // afterwards; the faults found are added to *faults.
    // A list of another page (`elsewhere`, not shown) is chosen through the change
    // path as its page would, and the shown page then refreshed as showing it again does.
    void ChooseAndCheck(HWND page, const std::vector<DialogControlRow*>& lists, DialogControlRow* list, DWORD code,
                        std::vector<std::string>* faults, DialogPage* elsewhere = nullptr) {
        const std::map<DialogControlRow*, DWORD> before = Held(lists);
        const size_t boxesBefore = QvexModalRunsOf(QvexModalKind::MessageBox).size();
        if (elsewhere != nullptr) {
            if (IsOptionDisabled(GetControlItem(list), code, ctx_) != 0 || GetControlValue(ctx_, list) == code) return;
            ApplyControlChange(ctx_, elsewhere, list, code, 1);
            RefreshDialogControls(ctx_, FindDialogByWindow(ctx_, page), 1);
        } else {
            HWND combo = GetDlgItem(page, list->controlId);
            if (combo == nullptr || !IsWindowEnabled(combo) || !IsWindowVisible(combo)) return;
            const bool isCombo = GetControlKind(list) != 42;
            const auto count = static_cast<int>(SendMessageW(combo, isCombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
            int index = -1;
            for (int i = 0; i < count && index < 0; ++i)
                if (static_cast<DWORD>(SendMessageW(combo, isCombo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == code)
                    index = i;
            // An option the list does not offer now cannot be chosen.
            if (index < 0) return;
            if (isCombo) {
                QvexSelectComboEntry(combo, index);
            } else {
                SendMessageW(combo, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(list->controlId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
            }
        }
        Pump();
        ++clicks_;
        const std::vector<QvexModalRun> boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
        std::u16string said;
        for (size_t b = boxesBefore; b < boxes.size(); ++b) said += boxes[b].text + u"\n";
        const std::string where = std::to_string(list->controlId) + " " + Narrow(Text(code));
        for (DialogControlRow* l : lists) {
            HWND window = GetDlgItem(page, l->controlId);
            if (window == nullptr) continue;
            const bool lcombo = GetControlKind(l) != 42;
            const DWORD shownHeld = GetShownControlValue(ctx_, l);
            const std::string which = std::to_string(l->controlId);
            // The record holds only what the rules allow.
            const FieldDescriptor* field = GetControlBoundField(l);
            if (IsOptionDisabled(GetControlItem(l), shownHeld, ctx_) != 0)
                faults->push_back("after " + where + ": list " + which + " holds " + Narrow(Text(shownHeld)) +
                                  ", which the rules refuse");
            // The list shows what the record holds, and never shows none while it has entries.
            const LRESULT entries = SendMessageW(window, lcombo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
            const LRESULT at = SendMessageW(window, lcombo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
            if (entries > 0 && IsWindowEnabled(window) && at < 0) {
                faults->push_back("after " + where + ": list " + which + " shows none while the record holds " +
                                  Narrow(Text(shownHeld)));
            } else if (at >= 0 && IsWindowEnabled(window)) {
                const auto shown = static_cast<DWORD>(
                    SendMessageW(window, lcombo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
                const DWORD mask = IsSixteenBitType(GetFieldValueType(field)) ? 0xFFFFu : 0xFFFFFFFFu;
                if ((shown & mask) != (shownHeld & mask))
                    faults->push_back("after " + where + ": list " + which + " shows " + Narrow(Text(shown)) +
                                      " while the record holds " + Narrow(Text(shownHeld)));
            }
            // A list the click changed without the user touching it is announced with
            // the choice it lost and the one it holds now.
            // A preset is given up by any change, as its list shows.
            if (l == list || before.at(l) == shownHeld || field->id == kId_qdmPresetNo) continue;
            const std::u16string was = Text(before.at(l)), now = Text(shownHeld);
            if (said.find(u"\"" + was + u"\"") == std::u16string::npos)
                faults->push_back("after " + where + ": list " + which + " went from " + Narrow(was) + " to " +
                                  Narrow(now) + " without a notice naming it");
        }
    }

    // The sweep of page `id`: every linked pair of its lists, value against value, in
    // both orders.
    void SweepPage(WORD id) {
        DialogPage* rows = FindDialogPage(ctx_, id);
        if (rows == nullptr) GTEST_SKIP() << "no dialog " << id;
        HWND page = Open(id);
        ASSERT_NE(page, nullptr);
        const std::vector<DialogControlRow*> lists = Lists(rows);
        struct Pair {
            DialogControlRow* source;
            DialogControlRow* target;
            std::vector<DWORD> sourceCodes;
            DialogPage* elsewhere;  // the source's page when it is another page
        };
        std::vector<Pair> pairs;
        std::set<const FieldDescriptor*> onThisPage;
        for (DialogControlRow* l : lists) onThisPage.insert(GetControlBoundField(l));
        for (DialogControlRow* source : lists)
            for (DialogControlRow* target : lists)
                if (source != target)
                    if (std::vector<DWORD> codes = RepresentativeOptions(source, target); !codes.empty())
                        pairs.push_back({source, target, codes, nullptr});
        // The lists of the other pages of the sheet whose rules reach this page's lists.
        for (const WORD other : kSheetPages) {
            DialogPage* otherRows = FindDialogPage(ctx_, other);
            if (other == id || otherRows == nullptr) continue;
            for (DialogControlRow* source : Lists(otherRows)) {
                if (onThisPage.count(GetControlBoundField(source)) != 0) continue;
                for (DialogControlRow* target : lists)
                    if (std::vector<DWORD> codes = RepresentativeOptions(source, target); !codes.empty())
                        pairs.push_back({source, target, codes, otherRows});
            }
        }
        std::vector<std::string> faults;
        const auto started = std::chrono::steady_clock::now();
        for (const Pair& pair : pairs) {
            const std::vector<DWORD> targetCodes = AllOptions(pair.target);
            // Each of the target's options first, then the source's: the rules may
            // take the target's option away. Then the other way round: what the
            // target offers after each of the source's.
            for (const DWORD t : targetCodes) {
                ChooseAndCheck(page, lists, pair.target, t, &faults);
                for (const DWORD c : pair.sourceCodes) ChooseAndCheck(page, lists, pair.source, c, &faults, pair.elsewhere);
            }
            for (const DWORD c : pair.sourceCodes) {
                ChooseAndCheck(page, lists, pair.source, c, &faults, pair.elsewhere);
                for (const DWORD t : targetCodes) ChooseAndCheck(page, lists, pair.target, t, &faults);
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        RecordProperty("clicks", clicks_);
        RecordProperty("pairs", static_cast<int>(pairs.size()));
        std::printf("page %u: %zu lists, %zu linked pairs, %d clicks in %.1f s\n", id, lists.size(), pairs.size(),
                    clicks_, seconds);
        std::string all;
        for (size_t i = 0; i < faults.size() && i < 12; ++i) all += faults[i] + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << all;
    }

    int clicks_ = 0;
};

// The setting's value as text (wide text for text settings, else the number), to
// compare before and after.
std::u16string ValueOf(SettingsContext* ctx, const FieldDescriptor* field) {
    const UINT type = GetPackedType(field->packed);
    if (type == 8 || type == 11 || type == 7 || type == 10) {
        WCHAR text[1100] = {};
        GetFieldText(ctx, field, text);
        return text;
    }
    const std::string number = std::to_string(GetFieldValue(ctx, static_cast<WORD>(field->id)));
    return std::u16string(number.begin(), number.end());
}

// Whether setting `field` holds its model default: writing the default changes nothing.
bool HoldsDefault(SettingsContext* ctx, FieldDescriptor* field) {
    const auto id = static_cast<WORD>(field->id);
    const std::u16string held = ValueOf(ctx, field);
    SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
    return ValueOf(ctx, field) == held;
}

// The controls Restore Defaults restores: all but the text edits, whose words are the
// user's own.
bool ChangesAValue(WORD kind) {
    return kind == 22 || kind == 41 || kind == 42 || kind == 43 || kind == 48 || kind == 63;
}

// Every dialog's Restore Defaults, pressed after the user changed every control the
// dialog shows, puts each of them back on its default.
TEST_P(RuleChoices, EveryRestoreDefaultsRestoresEveryControlItShows) {
    int dialogs = 0;
    for (SHORT p = 0; p < ctx_->dialogPages->count; ++p) {
        DialogPage* rows = &ctx_->dialogPages->pages[p];
        const DialogControlRow* button = nullptr;
        for (SHORT c = 0; c < rows->controlCount && button == nullptr; ++c)
            if (IsRestoreDefaultsButton(&rows->controls[c])) button = &rows->controls[c];
        if (button == nullptr) continue;
        const auto id = static_cast<WORD>(rows->dialogId);
        if (id == 1041) {
            SetFieldValue(ctx_, kId_wdmInputFreeSizeType, 1);
            DispatchModuleCommand(ctx_, 200);
        }
        HWND page = Open(id);
        ASSERT_NE(page, nullptr) << id;
        HWND press = GetDlgItem(page, button->controlId);
        if (press == nullptr || !IsWindowVisible(press) || !IsWindowEnabled(press)) continue;
        // Two rounds: a control ticked in the first may make others live.
        int changed = 0;
        for (int round = 0; round < 2; ++round)
            for (SHORT c = 0; c < rows->controlCount; ++c) {
                DialogControlRow* control = &rows->controls[c];
                const WORD kind = GetControlKind(control);
                if (GetControlBoundField(control) == nullptr || !ChangesAValue(kind)) continue;
                HWND window = GetDlgItem(page, control->controlId);
                if (window == nullptr || !IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
                const std::u16string before = ValueOf(ctx_, GetControlBoundField(control));
                if (kind == 22 || kind == 41) {
                    if (round == 0 && SendMessageW(window, BM_GETCHECK, 0, 0) != BST_CHECKED) QvexClick(window);
                } else if (kind == 43 || kind == 48) {
                    const auto count = static_cast<INT>(SendMessageW(window, CB_GETCOUNT, 0, 0));
                    const auto at = static_cast<INT>(SendMessageW(window, CB_GETCURSEL, 0, 0));
                    if (count > 1) QvexSelectComboEntry(window, at == count - 1 ? 0 : count - 1);
                } else if (kind == 42) {
                    const auto count = static_cast<INT>(SendMessageW(window, LB_GETCOUNT, 0, 0));
                    const auto at = static_cast<INT>(SendMessageW(window, LB_GETCURSEL, 0, 0));
                    if (count > 1) {
                        SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(at == count - 1 ? 0 : count - 1), 0);
                        SendMessageW(page, WM_COMMAND, MAKEWPARAM(control->controlId, LBN_SELCHANGE),
                                     reinterpret_cast<LPARAM>(window));
                    }
                } else if (round == 0) {
                    SetFocus(window);
                    SendMessageW(window, EM_SETSEL, 0, -1);
                    QvexTypeText(u"3");
                    SetFocus(press);
                }
                Pump();
                if (ValueOf(ctx_, GetControlBoundField(control)) != before) ++changed;
            }
        // The font substitution dialogs show lists of their own rows, no settings.
        if (changed == 0) continue;
        ++dialogs;
        QvexPressControl(page, button->controlId);
        Pump();
        if (GetParam().name.find("AllUnits") != std::string::npos) {
            const std::string folder = std::string(QVEX_BINARY_DIR) + "/sheet-dialogs/restore-defaults/" + GetParam().name;
            std::filesystem::create_directories(folder);
            const bool child = (GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD) != 0;
            EXPECT_TRUE(QvexSaveWindowPng(child ? GetParent(page) : page, folder + "/" + std::to_string(id) + ".png"));
        }
        for (SHORT c = 0; c < rows->controlCount; ++c) {
            DialogControlRow* control = &rows->controls[c];
            FieldDescriptor* field = GetControlBoundField(control);
            if (field == nullptr || !ChangesAValue(GetControlKind(control))) continue;
            HWND window = GetDlgItem(page, control->controlId);
            if (window == nullptr || !IsWindowVisible(window)) continue;
            const auto setting = static_cast<WORD>(field->id);
            const ModelOffset item = GetItemNode(setting, ctx_);
            if (item == 0 || IsOptionLocked(item, 0, ctx_) != 0 || setting == kId_qdmPresetNo) continue;
            const std::u16string held = ValueOf(ctx_, field);
            EXPECT_TRUE(HoldsDefault(ctx_, field))
                << "dialog " << id << ", control " << control->controlId << " holds " << Narrow(held)
                << " after Restore Defaults";
        }
        DestroyWindow(page);
        Pump();
    }
    EXPECT_GT(dialogs, 0);
}

// The choices of the report: A3 from tray 2 on the Basic page, then the large-capacity
// tray or tray 1, which take no A3; Transparency from the bypass tray, then tray 1,
// which feeds none.
// Each time the list taken away shows what the record holds, and a notice names the
// choice taken away, the one that replaced it and the paper source that caused it.
TEST_P(RuleChoices, APaperSourceThatRefusesTheChosenPaperOrMediaSaysSo) {
    const struct {
        const char* first;   // the list chosen first and the entry's option name
        WORD firstId;
        const char* from;    // the paper source that feeds it, chosen before it
        const char* source;  // the paper source chosen after it
        bool needsLct;
    } cases[] = {{"A3", kId_dmPaperSize, "TRAY2", "TRAY4", true},
                 {"A3", kId_dmPaperSize, "TRAY2", "TRAY1", false},
                 {"TRANSPARENCY", kId_qdmMediaType, "SOURCE4", "TRAY1", false}};
    for (const auto& c : cases) {
        const bool lct = GetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1) != 0 || GetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT2) != 0;
        if (c.needsLct && !lct) continue;
        HWND page = Open(1002);
        ASSERT_NE(page, nullptr);
        DialogPage* rows = FindDialogPage(ctx_, 1002);
        DialogControlRow* source = nullptr;
        DialogControlRow* target = nullptr;
        for (DialogControlRow* l : Lists(rows)) {
            if (GetControlBoundField(l)->id == kId_dmDefaultSource) source = l;
            if (GetControlBoundField(l)->id == c.firstId) target = l;
        }
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        auto choose = [&](DialogControlRow* list, const char* name) {
            const ValueSymbolRow* row = nullptr;
            for (const ValueSymbolTable* table : {&kValueSymbolTable1, &kValueSymbolTable2})
                for (SHORT i = 0; i < table->count; ++i)
                    if (static_cast<WORD>(table->rows[i].fieldId) == GetControlBoundField(list)->id &&
                        table->rows[i].name != nullptr && std::string(table->rows[i].name) == name)
                        row = &table->rows[i];
            if (row == nullptr) return false;
            HWND combo = GetDlgItem(page, list->controlId);
            const auto count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
            for (INT i = 0; i < count; ++i)
                if (static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == row->optionId) {
                    QvexSelectComboEntry(combo, i);
                    Pump();
                    return true;
                }
            return false;
        };
        ASSERT_TRUE(choose(source, c.from)) << c.from;
        ASSERT_TRUE(choose(target, c.first)) << c.first;
        const DWORD taken = GetControlValue(ctx_, target);
        const size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
        ASSERT_TRUE(choose(source, c.source)) << c.source;
        const std::vector<QvexModalRun> boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
        ASSERT_EQ(boxes.size(), before + 1) << c.first << " was taken away without a word; source "
                                            << Narrow(Text(GetControlValue(ctx_, source))) << ", held "
                                            << Narrow(Text(GetControlValue(ctx_, target))) << " refused "
                                            << IsOptionDisabled(GetControlItem(target), GetControlValue(ctx_, target), ctx_);
        const DWORD now = GetControlValue(ctx_, target);
        EXPECT_NE(now, taken);
        EXPECT_EQ(IsOptionDisabled(GetControlItem(target), now, ctx_), 0u);
        HWND combo = GetDlgItem(page, target->controlId);
        const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        ASSERT_GE(at, 0) << "the list shows none";
        EXPECT_EQ(static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)), now);
        // The page as the user then sees it, for a look: the list shows its new choice.
        const std::string folder = std::string(QVEX_BINARY_DIR) + "/sheet-dialogs/rule-choices";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(QvexSaveWindowPng(GetParent(page), folder + "/" + GetParam().name + "-" + c.first + "-" + c.source + ".png"));
        const std::u16string& said = boxes.back().text;
        for (const std::u16string& named : {u"\"" + Text(taken) + u"\"", u"\"" + Text(now) + u"\"",
                                            u"\"" + Text(GetControlValue(ctx_, source)) + u"\""})
            EXPECT_NE(said.find(named), std::u16string::npos) << Narrow(named) << " not in: " << Narrow(said);
        DestroyWindow(page);
        Pump();
    }
}

TEST_P(RuleChoices, ThePresetsPageKeepsItsListsTrue) { SweepPage(1001); }
TEST_P(RuleChoices, TheBasicPageKeepsItsListsTrue) { SweepPage(1002); }
TEST_P(RuleChoices, TheFinishingPageKeepsItsListsTrue) { SweepPage(1004); }
TEST_P(RuleChoices, TheCoversPageKeepsItsListsTrue) { SweepPage(1042); }

INSTANTIATE_TEST_SUITE_P(Printers, RuleChoices, ::testing::ValuesIn(MakeCases()),
                         [](const ::testing::TestParamInfo<PrinterCase>& info) { return info.param.name; });

}  // namespace
