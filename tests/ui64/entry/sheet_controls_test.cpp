// The shipped dialog data as a user meets it, for each of the three printers: every
// control that edits a value is bound to a setting of a fitting type (or listed with
// its reason), every control the sheets must hold is there with its kind and setting,
// the templates hold no placeholder text and no two controls overlap unless a group
// box encloses the other, and the bound drop-downs of the pages are filled with their
// value selected. Each dialog is saved as a picture under the build folder
// (sheet-dialogs/<id>.png for the Lineo 520, sheet-dialogs/<printer>/<id>.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_locks.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_types.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/help_shell.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/unicode.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/sheet_fixture.h"
#include "tests/support/table_text.h"
#include "tools/printer_install.h"
#include "tools/sheet_script.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/dialog/rule_questions.h"
#include "ui64/entry/device_sheets.h"
#include "ui64/features/help_topics.h"
#include "ui64/intake/font_accessors.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/device_query.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/chapters_dialog.h"
#include "ui64/modules/option_list_rules.h"
#include "ui64/modules/quality_slot_drawing.h"
#include "ui64/modules/settings_summary.h"

namespace {

constexpr DWORD kFileDialogFlags = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
constexpr DWORD kPageFlags = 0x1 | 0x2 | 0x20;
// The settings' language ids of the two language scripts.
constexpr DWORD kEnglish = 1, kGerman = 4;

// Kinds that let the user change a value: check boxes, radio buttons, lists,
// drop-downs, edits, sliders and spins.
bool EditsAValue(WORD kind) {
    switch (kind) {
    case 22: case 41: case 42: case 43: case 47: case 48: case 49: case 61: case 62: case 63: case 82: case 84:
    case 85:
        return true;
    default:
        return false;
    }
}

bool IsTextEdit(WORD kind) { return kind == 61 || kind == 62; }
// Kinds that offer entries to choose from.
bool IsList(WORD kind) { return kind == 42 || kind == 43 || kind == 47 || kind == 48 || kind == 49; }
bool IsCombo(WORD kind) { return kind == 43 || kind == 48; }
// Kinds whose value is a number or an option: never bound to a text setting.
bool ShowsANumber(WORD kind) {
    return kind == 22 || kind == 41 || kind == 63 || kind == 82 || kind == 84 || kind == 85 || kind == 23;
}

struct ListedControl {
    std::string what;  // "named", "unbound" or "empty"
    int dialog = 0, control = 0, kind = 0;
    std::string setting;  // named: the setting's name, "-" for none; unbound: the reason
};

std::vector<ListedControl> ReadControlList() {
    std::vector<ListedControl> rows;
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/deliverables/sheet_controls.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
        ListedControl row;
        row.what = f[0];
        if (row.what == "named" && f.size() >= 5) {
            row.dialog = std::stoi(f[1]);
            row.control = std::stoi(f[2]);
            row.kind = std::stoi(f[3]);
            row.setting = f[4];
        } else if ((row.what == "unbound" || row.what == "empty") && f.size() >= 4) {
            row.dialog = std::stoi(f[1]);
            row.control = std::stoi(f[2]);
            row.setting = f[3];
        } else {
            ADD_FAILURE() << "unreadable line of sheet_controls.tsv: " << line;
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}


// Placeholder texts: a word or two made from a symbol name, or a numbered option.
bool IsPlaceholder(const std::string& text) {
    static const std::regex pattern(
        R"(^(([A-Z][a-z]+ )?(Static|Group|Choice|Button|Iconlist|Scrollbar)( [A-Z0-9][A-Za-z0-9]*)?|Option \d+|.* \d{4}|wrong|TODO.*)$)");
    return std::regex_match(text, pattern);
}

struct ModelCase {
    LineoModel model;
    const char* name;
};

class SheetControls : public SheetTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpSheet(GetParam().model);
    }

    const DialogPageTable* Table() const { return ctx_->dialogPages; }
    HWND Host() {
        if (host_ == nullptr) {
            host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
            if (host_ != nullptr) {
                windows_.push_back(host_);
                // The host's own controls would cover the page drawn inside it.
                EnumChildWindows(host_, [](HWND child, LPARAM) -> BOOL { ShowWindow(child, SW_HIDE); return TRUE; }, 0);
            }
        }
        return host_;
    }
    // Dialog `id` as the engine opens it (filled, refreshed), or as its template
    // alone when `bare`.
    HWND Open(WORD id, bool bare) {
        ctx_->currentDialogId = id;
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), Host(),
                                         bare ? nullptr : &GenericDialogProc, reinterpret_cast<LPARAM>(ctx_));
        if (window != nullptr) {
            windows_.push_back(window);
            // A page is shown as a sheet shows it: without a caption bar of its own,
            // in a frame titled with the page's caption.
            if (!bare && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
                WCHAR caption[128] = {};
                GetWindowTextW(window, caption, 128);
                SetWindowTextW(Host(), caption);
                SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION));
                SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
            }
            // A page is a child of the host: the host grows to hold it whole.
            RECT rect{};
            GetWindowRect(window, &rect);
            SetWindowPos(Host(), nullptr, 0, 0, rect.right - rect.left + 40, rect.bottom - rect.top + 80,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(window, SW_SHOW);
        }
        Pump();
        return window;
    }

    // Opens the dialogs from now on from the resource library of `language`, the
    // settings' language (kEnglish, kGerman), in a host of that library.
    void UseLanguage(DWORD language) {
        if (host_ != nullptr) DestroyWindow(host_);
        host_ = nullptr;
        SetFieldValue(ctx_, kId_qdmLanguageID, language);
        FreeContextLibraries(ctx_);
    }

    // A German user's printer in place of the fixture's: the driver installed with the
    // German help file, so that a new printer is set up in German (the names of its
    // shipped presets, stamps and user sizes), and the dialogs opened in German.
    void UseAGermanPrinter() {
        for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
            if (IsWindow(*w)) DestroyWindow(*w);
        windows_.clear();
        host_ = nullptr;
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        ASSERT_TRUE(PutHelpFile(u"QVEX_GM.CHM"));
        ASSERT_TRUE(AddLineoDriver(GetParam().model, Brand::Vorna, u"QVEX_GM.CHM"));
        std::u16string name = u"Lineo German", driver = DriverName(GetParam().model, Brand::Vorna), port = u"LPT1:",
                       processor = u"winprint", datatype = u"RAW";
        PRINTER_INFO_2W info{};
        info.pPrinterName = name.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pPrintProcessor = processor.data();
        info.pDatatype = datatype.data();
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(added, nullptr);
        ClosePrinter(added);
        ASSERT_TRUE(QvexRaisePrinterEvent(name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0));
        printer_ = OpenPrinter(name);
        ASSERT_NE(printer_, nullptr);
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
        BindDialogControls(ctx_, nullptr);
        ASSERT_EQ(GetFieldValue(ctx_, kId_qdmLanguageID), kGerman);
    }

    // Control `id` of dialog `dialog` as the engine opens the dialog; null when either
    // is missing.
    HWND OpenControl(WORD dialog, WORD id) {
        HWND window = Open(dialog, false);
        return window != nullptr ? GetDlgItem(window, id) : nullptr;
    }

    // Pressing `control` of `page` opens dialog `dialog` over it, closed with OK.
    static void ExpectPressOpens(HWND page, WORD control, WORD dialog) {
        const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
        QvexAnswerDialog(IDOK);
        QvexPressControl(page, control);
        const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
        ASSERT_EQ(runs.size(), before + 1) << control << " opened nothing";
        EXPECT_EQ(runs.back().templateId, dialog) << control;
    }

    // Puts the settings in the state in which a user opens dialog `id`: the custom size
    // dialog edits the custom paper size when the paper size list opens it, and a sheet
    // dialog opens when its sheet is switched on.
    void AsAUserOpens(WORD id) {
        const struct {
            WORD dialog, setting;
        } switches[] = {{1030, kId_qdmFuncSelectCover}, {1031, kId_qdmFuncSelectMark}, {1043, kId_qdmFuncSelectBack},
                        {4014, kId_qdmFuncSelectReverseCover}, {1044, kId_qdmFuncSelectChapter}};
        for (const auto& s : switches) {
            if (s.dialog != id) continue;
            switchedOn_.emplace_back(s.setting, GetFieldValue(ctx_, s.setting));
            SetFieldValue(ctx_, s.setting, 1);
        }
        // The new colour profile dialog opens through Add..., which starts it empty.
        // Its name travels through the preset comment's working value, kept here.
        if (id == 4011) {
            GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), comment_);
            AddUpdateFlags(ctx_, kUpdateNewEntry);
        }
        if (id == 1041) {
            SetFieldValue(ctx_, kId_wdmInputFreeSizeType, 1);
            DispatchModuleCommand(ctx_, 200);
        }
        // The new-profile dialog opens from Add, which asks it to start empty.
        if (id == kIdd_CMMADDPROFILE) AddUpdateFlags(ctx_, kUpdateNewEntry);
    }

    // Puts back the sheet switches AsAUserOpens turned on, as a user who closes the
    // dialog with Cancel finds them, so that the dialogs opened after it show the
    // printer's own settings.
    void AsAUserCancels() {
        for (const auto& [setting, held] : switchedOn_) SetFieldValue(ctx_, setting, held);
        switchedOn_.clear();
        if (comment_[0] != 0) SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), comment_);
        comment_[0] = 0;
        ClearUpdateFlags(ctx_, kUpdateNewEntry);
    }

    // Dialog `id` as a user sees it: the wait window as the printer query shows it, with
    // the printer's name and the query's words, every other dialog as Open makes it.
    HWND OpenAsAUserSeesIt(WORD id) {
        if (id != kIdd_DLG_STATUS) return Open(id, false);
        HWND window = CreateProgressWindow(ctx_, Host(), kMessageDeviceQueryRunning);
        if (window != nullptr) windows_.push_back(window);
        Pump();
        return window;
    }

    // Opens the dialog of each row (`dialog`, `label`) as a user opens it, hands the row
    // and its label's window to `look` and closes the dialog again.
    template <typename Rows, typename Look>
    void ForEachLabelAsAUserOpensItsDialog(const Rows& rows, Look look) {
        for (const auto& row : rows) {
            AsAUserOpens(row.dialog);
            HWND dialog = Open(row.dialog, false);
            ASSERT_NE(dialog, nullptr) << row.dialog;
            HWND label = GetDlgItem(dialog, row.label);
            ASSERT_NE(label, nullptr) << row.dialog << "/" << row.label;
            look(row, label);
            DestroyWindow(dialog);
            Pump();
        }
    }

    // Opens every dialog of the table (the file dialogs aside) as a user opens it, hands
    // it to `look` and closes it again.
    template <typename Look>
    void ForEveryDialogAsAUserOpensIt(Look look) {
        for (SHORT p = 0; p < Table()->count; ++p) {
            DialogPage* page = &Table()->pages[p];
            if (page->flags & kFileDialogFlags) continue;
            AsAUserOpens(static_cast<WORD>(page->dialogId));
            HWND window = OpenAsAUserSeesIt(static_cast<WORD>(page->dialogId));
            ASSERT_NE(window, nullptr) << page->dialogId;
            look(page, window);
            DestroyWindow(window);
            Pump();
        }
    }

    std::vector<std::pair<WORD, ULONGLONG>> switchedOn_;
    WCHAR comment_[1025] = {};
};

std::string Where(const DialogPage& page, const DialogControlRow& row) {
    return std::to_string(page.dialogId) + "/" + std::to_string(row.controlId);
}

// ---- The device pages and the summaries say what the printer has: the tray-name
// dialog's boxes, the initial settings page's trays, the Presets page's lists in line,
// the locked-settings list's lines and the 410's greyed sheet trays.

std::string Utf8(const std::u16string& s);

// The words of `window`'s child `id`.
std::u16string ChildText(HWND window, int id) {
    WCHAR text[256] = {};
    GetDlgItemTextW(window, id, text, 256);
    return text;
}

// The top edge of `window`'s child `id`, in the dialog's pixels.
LONG ChildTop(HWND window, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(window, id), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect.top;
}

// The left edge of `window`'s child `id`, in the dialog's pixels.
LONG ChildLeft(HWND window, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(window, id), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect.left;
}

// The tray-name dialog offers a box for each output tray the model has with the units
// installed, labelled as the model names the tray, and no box for trays it lacks; the
// boxes stand one under the other from the top. A name given to a finisher tray
// follows the tray's words in the output-tray lists.
TEST_P(SheetControls, TheTrayNameDialogOffersExactlyTheModelsOutputTrays) {
    const bool takesFinisher = GetParam().model != LineoModel::Lineo410;
    constexpr int kBoxes[] = {2193, 2195, 2197, 2199, 2201, 2203, 2205, 2207, 2209};
    for (const DWORD language : {kEnglish, kGerman}) {
    UseLanguage(language);
    for (const bool installed : {false, true}) {
        if (installed && !takesFinisher) continue;
        SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, installed ? 1 : 0);
        // The trays the Basic page offers, as the model names them.
        HWND basic = Open(1002, false);
        ASSERT_NE(basic, nullptr);
        std::set<std::u16string> trays;
        HWND list = GetDlgItem(basic, kIdc_BASIC_CHOICE_OUTPUTTRAY);
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[256] = {};
            LoadMessageText(ctx_, static_cast<UINT>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)), text,
                            256, FALSE);
            trays.insert(std::u16string(text) + u":");
        }
        DestroyWindow(basic);
        HWND bare = Open(1015, true);
        ASSERT_NE(bare, nullptr);
        std::vector<LONG> places;
        for (int box : kBoxes) places.push_back(ChildTop(bare, box));
        DestroyWindow(bare);
        HWND names = Open(1015, false);
        ASSERT_NE(names, nullptr);
        const DialogPage* page = FindDialogPage(ctx_, kIdd_DIALOG_PRINTPOST);
        std::set<std::u16string> labels;
        size_t shown = 0;
        LONG lastBottom = 0;
        for (int box : kBoxes) {
            const DialogControlRow* row = FindControlById(ctx_, const_cast<DialogPage*>(page), static_cast<WORD>(box));
            ASSERT_NE(row, nullptr);
            const int label = (row - 1)->controlId;
            const bool visible = IsWindowVisible(GetDlgItem(names, box)) != FALSE;
            EXPECT_EQ(IsWindowVisible(GetDlgItem(names, label)) != FALSE, visible) << box;
            if (!visible) continue;
            const std::u16string words = ChildText(names, label);
            EXPECT_TRUE(labels.insert(words).second) << Utf8(words) << " twice";
            EXPECT_EQ(ChildTop(names, box), places[shown]) << Utf8(words) << " leaves a gap above it";
            ++shown;
            RECT rect{};
            GetWindowRect(GetDlgItem(names, box), &rect);
            lastBottom = rect.bottom;
        }
        EXPECT_EQ(labels, trays) << language << " finisher " << installed;
        // The group ends below the last box shown, with no room for the rows left out.
        if (shown > 0) {
            RECT group{};
            GetWindowRect(GetDlgItem(names, kIdc_PRINTPOST_GROUP), &group);
            EXPECT_LE(group.bottom - lastBottom, places[1] - places[0])
                << language << " finisher " << installed << ": empty rows below the " << shown << " boxes";
        }
        DestroyWindow(names);
        Pump();
    }
    }
    if (!takesFinisher) return;
    // A name typed into the proof tray's box shows in the Basic page's list.
    UseLanguage(kEnglish);
    SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
    HWND basic = Open(1002, false);
    ASSERT_NE(basic, nullptr);
    HWND names = Open(1015, false);
    ASSERT_NE(names, nullptr);
    int proofBox = 0;
    for (int box : kBoxes) {
        const DialogControlRow* row = FindControlById(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_PRINTPOST), static_cast<WORD>(box));
        if (IsWindowVisible(GetDlgItem(names, box)) && ChildText(names, (row - 1)->controlId) == u"Finisher proof tray:")
            proofBox = box;
    }
    ASSERT_NE(proofBox, 0) << "no box for the finisher's proof tray";
    SetFocus(GetDlgItem(names, proofBox));
    SendMessageW(GetDlgItem(names, proofBox), EM_SETSEL, 0, -1);
    QvexTypeText(u"Proofs");
    bool named = false;
    HWND list = GetDlgItem(basic, kIdc_BASIC_CHOICE_OUTPUTTRAY);
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
        WCHAR text[256] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        named |= std::u16string(text) == u"Finisher proof tray:Proofs";
    }
    EXPECT_TRUE(named) << "the proof tray's name is not in the output-tray list";
}

// The initial settings page names the paper trays the printer reports beside its
// bypass tray, as the model names them, each with the paper reported in it, one under
// the other: a large-capacity tray shows once the printer reports it installed.
TEST_P(SheetControls, TheInitialSettingsPageShowsTheTraysThePrinterReports) {
    constexpr int kTrayLabels[] = {2410, 2412, 2413, 2566};
    for (const DWORD lct : {0u, 1u}) {
        SetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1, lct);
        // The trays the installed-options dialog lists, but the bypass tray.
        std::set<std::u16string> reported;
        HWND options = Open(1011, false);
        ASSERT_NE(options, nullptr);
        const DialogControlRow* source = FindControlById(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_OPTION), kIdc_OPTION_CHOICE_SOURCE);
        ForEachOfferedOption(ctx_, GetControlOrSettingItem(ctx_, source), [&](DWORD option) {
            WCHAR text[256] = {};
            LoadMessageText(ctx_, option, text, 256, FALSE);
            if (option != 4) reported.insert(text);
            return true;
        });
        DestroyWindow(options);
        HWND page = Open(1010, false);
        ASSERT_NE(page, nullptr);
        std::set<std::u16string> shown;
        std::vector<LONG> tops;
        for (int label : kTrayLabels) {
            if (!IsWindowVisible(GetDlgItem(page, label))) continue;
            // The tray's name, then the paper the printer reported in it.
            const std::u16string words = ChildText(page, label);
            const size_t colon = words.find(u": ");
            EXPECT_TRUE(colon == std::u16string::npos || colon + 2 < words.size()) << Utf8(words);
            shown.insert(words.substr(0, colon));
            tops.push_back(ChildTop(page, label));
        }
        EXPECT_EQ(shown, reported) << "large-capacity tray " << lct;
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(shown.count(u"Large capacity tray"), reported.count(u"Large capacity tray"));
        for (size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i], tops[i - 1]) << "two trays on one line";
        DestroyWindow(page);
        Pump();
    }
}

// The Presets page's lists named from above stand in line in their column, the media
// type list with its information mark among them and the paper size lists across the
// page above them, in either language; so do the header and footer dialog's lists and
// the chapter dialog's.
TEST_P(SheetControls, ThePresetsPagesListsStandInLine) {
    for (const DWORD language : {kEnglish, kGerman}) {
        UseLanguage(language);
        HWND page = Open(1001, false);
        ASSERT_NE(page, nullptr);
        // The paper size lists across the group beside their labels, the lists of its
        // left column under theirs.
        EXPECT_EQ(ChildLeft(page, 2017), ChildLeft(page, 2023)) << language << " paper size against print size";
        for (int list : {2007, 2011})
            EXPECT_EQ(ChildLeft(page, 2006), ChildLeft(page, list)) << language << " media type against " << list;
        for (int list : {2009, 2032})
            EXPECT_EQ(ChildLeft(page, 5244), ChildLeft(page, list)) << language << " pages per sheet against " << list;
        EXPECT_GT(ChildLeft(page, 5244), ChildLeft(page, 2006) + 100) << language;
        DestroyWindow(page);
        Pump();
        // The header and footer dialog's date, page number and text groups show their
        // position and format lists in one column.
        HWND margins = Open(1024, false);
        ASSERT_NE(margins, nullptr);
        for (int list : {3701, 3702, 3703, 3704, 3705})
            EXPECT_EQ(ChildLeft(margins, 3700), ChildLeft(margins, list)) << language << " date position against " << list;
        DestroyWindow(margins);
        Pump();
        // So do the chapter dialog's lists of a new chapter page.
        HWND chapters = Open(1044, false);
        ASSERT_NE(chapters, nullptr);
        for (int list : {2771, 2867, 2791})
            EXPECT_EQ(ChildLeft(chapters, 2781), ChildLeft(chapters, list)) << language << " chapter kind against " << list;
        DestroyWindow(chapters);
        Pump();
    }
}

// No line of the locked-settings list ends in a bare label: a user ID, sign-in name or
// user setting name that holds nothing reads "None", in either language.
TEST_P(SheetControls, NoLockedSettingsLineEndsInABareLabel) {
    for (const WORD text : {kId_qdmUserID, kId_wdmAuthenticationUserName, kId_wdmUserSetName, kId_wdmBillingCode,
                            kId_wdmWmImage})
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, text), u"");
    for (const DWORD language : {kEnglish, kGerman}) {
        UseLanguage(language);
        std::vector<WCHAR> text(10240);
        WriteSummaryText(ctx_, FindSummaryList(3164)->record, text.data(), 10240);
        const std::u16string all(text.data());
        const std::u16string none = language == kGerman ? u": Keine" : u": None";
        int nones = 0;
        std::map<std::u16string, std::u16string> labels;
        for (size_t start = 0, end; start < all.size(); start = end + 2) {
            end = all.find(u"\r\n", start);
            if (end == std::u16string::npos) end = all.size();
            const std::u16string line = all.substr(start, end - start);
            // A label ends in ": " before its value; a heading over lines of its own
            // ("Installed options:") ends in the colon alone.
            EXPECT_FALSE(line.ends_with(u": ")) << language << " \"" << Utf8(line) << "\"";
            nones += line.ends_with(none);
            // Two lines under one label leave a user guessing which is which.
            const size_t colon = line.find(u": ");
            if (colon == std::u16string::npos) continue;
            const auto [seen, fresh] = labels.emplace(line.substr(0, colon), line);
            EXPECT_TRUE(fresh) << language << " \"" << Utf8(line) << "\" and \"" << Utf8(seen->second)
                               << "\" share a label";
        }
        EXPECT_GE(nones, 4) << language;
    }
    // Its toner saving line reads the toner switch, as the print quality status does.
    UseLanguage(kEnglish);
    SetFieldValue(ctx_, kId_qdmFuncSelectTonerSave, 1);
    std::vector<WCHAR> text(10240);
    WriteSummaryText(ctx_, FindSummaryList(3164)->record, text.data(), 10240);
    EXPECT_NE(std::u16string(text.data()).find(u"Toner saving: On\r\n"), std::u16string::npos);
}

// The tray label of each cover, slip sheet and chapter dialog: the tray its sheets
// come from.
struct SheetTrayLabel {
    WORD dialog, label;
};
constexpr SheetTrayLabel kSheetTrayLabels[] = {{1030, 2458}, {1031, 2518}, {1043, 2754}, {4014, 2847}, {1044, 2772}};

// The 410 makes no covers, slip sheets or chapters: the tray labels of those sheets'
// dialogs are greyed with the rest and show no template words; the 520 and 630 show
// them live, naming the tray.
TEST_P(SheetControls, TheSheetTrayLabelsOfAModelWithoutThemAreGreyed) {
    const bool makesSheets = GetParam().model != LineoModel::Lineo410;
    ForEachLabelAsAUserOpensItsDialog(kSheetTrayLabels, [&](const SheetTrayLabel& l, HWND label) {
        EXPECT_EQ(IsWindowEnabled(label) != FALSE, makesSheets) << l.dialog << "/" << l.label;
        if (!makesSheets) {
            EXPECT_EQ(GetWindowTextLengthW(label), 0) << l.dialog << "/" << l.label;
        }
    });
}

TEST_P(SheetControls, EveryValueControlIsBoundToASettingOfAFittingType) {
    std::map<std::pair<int, int>, std::string> unbound;
    for (const ListedControl& l : ReadControlList())
        if (l.what == "unbound") unbound[{l.dialog, l.control}] = l.setting;
    int rows = 0, helpIds = 0, bound = 0;
    std::vector<std::string> missing;
    for (SHORT p = 0; p < Table()->count; ++p) {
        const DialogPage& page = Table()->pages[p];
        const bool fileDialog = (page.flags & kFileDialogFlags) != 0;
        for (SHORT c = 0; c < page.controlCount; ++c) {
            const DialogControlRow& row = page.controls[c];
            ++rows;
            helpIds += GetControlHelpId(&row) != 0;
            const WORD kind = GetControlKind(&row);
            const FieldDescriptor* field = GetControlBoundField(&row);
            bound += field != nullptr;
            if (field == nullptr) {
                if (EditsAValue(kind) && !fileDialog && unbound.count({page.dialogId, row.controlId}) == 0)
                    missing.push_back(Where(page, row));
                continue;
            }
            const ValueClass type = GetValueTypeRow(GetFieldValueType(field))->valueClass;
            const bool text = type == kValueText || type == kValueWideText || type == kValueIniText ||
                              type == kValueIniWide;
            if (IsTextEdit(kind)) {
                EXPECT_TRUE(text) << Where(page, row) << ": a text edit bound to a number";
            }
            if (ShowsANumber(kind)) {
                EXPECT_FALSE(text) << Where(page, row) << ": kind " << kind << " bound to a text";
            }
        }
    }
    std::string list;
    for (const std::string& m : missing) list += " " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " value controls bound to no setting:" << list;
    if (GetParam().model == LineoModel::Lineo520)
        std::printf("[ sheets   ] %d control rows (1488 in the design), %d with a help id (983 in the design), "
                    "%d bound\n", rows, helpIds, bound);
}

TEST_P(SheetControls, EveryControlTheSheetsMustHoldIsThereWithItsKindAndSetting) {
    const auto& ids = SettingIdsByName();
    std::map<int, HWND> templates;
    for (const ListedControl& l : ReadControlList()) {
        if (l.what != "named") continue;
        const std::string where = std::to_string(l.dialog) + "/" + std::to_string(l.control);
        DialogPage* page = FindDialogPage(ctx_, static_cast<WORD>(l.dialog));
        ASSERT_NE(page, nullptr) << where;
        DialogControlRow* row = FindControlById(ctx_, page, static_cast<WORD>(l.control));
        ASSERT_NE(row, nullptr) << where << " is missing";
        EXPECT_EQ(GetControlKind(row), l.kind) << where;
        // The template holds it too: the engine binds only what the dialog shows.
        if ((page->flags & kFileDialogFlags) == 0) {
            HWND& window = templates[l.dialog];
            if (window == nullptr) window = Open(static_cast<WORD>(l.dialog), true);
            ASSERT_NE(window, nullptr) << l.dialog;
            EXPECT_NE(GetDlgItem(window, l.control), nullptr) << where << " is missing from the template";
        }
        const FieldDescriptor* field = GetControlBoundField(row);
        if (l.setting == "-") continue;
        const auto id = ids.find(l.setting);
        ASSERT_NE(id, ids.end()) << where << ": no setting named " << l.setting;
        ASSERT_NE(field, nullptr) << where << " is not bound to " << l.setting;
        EXPECT_EQ(field, FindFieldDescriptor(ctx_, id->second)) << where << " is bound to another setting than "
                                                                << l.setting;
    }
}

// What a dialog template's child windows look like: id, class, style, text, place.
struct Child {
    HWND window;
    int id;
    std::u16string cls, text;
    LONG_PTR style;
    RECT rect;
};

BOOL CollectChild(HWND child, LPARAM param) {
    auto* children = reinterpret_cast<std::vector<Child>*>(param);
    Child c{};
    c.window = child;
    c.id = GetDlgCtrlID(child);
    WCHAR buffer[512] = {};
    GetClassNameW(child, buffer, 512);
    c.cls = buffer;
    buffer[0] = 0;
    GetWindowTextW(child, buffer, 512);
    c.text = buffer;
    c.style = GetWindowLongPtrW(child, GWL_STYLE);
    GetWindowRect(child, &c.rect);
    children->push_back(c);
    return TRUE;
}

std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t ch : s) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

bool IsGroupBox(const Child& c) { return c.cls == u"BUTTON" && (c.style & 0xF) == BS_GROUPBOX; }
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Encloses(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// What of a control's words the platform cannot draw whole in it: a label's lines
// below its foot, a button's, box's or group caption's line past its right edge;
// empty when they fit.
// The width in pixels of `text` in the window's font, on one line.
LONG TextWidth(HWND window, const std::u16string& text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT need{0, 0, 0, 0};
    DrawTextW(dc, reinterpret_cast<const WCHAR*>(text.c_str()), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return need.right - need.left;
}

std::string WordsCut(const Child& c) {
    const UINT type = static_cast<UINT>(c.style) & 0xF;
    const bool label = c.cls == u"STATIC" && type == SS_LEFT;
    if (c.text.empty() || (!label && c.cls != u"BUTTON") || (c.cls == u"BUTTON" && type == BS_OWNERDRAW)) return "";
    RECT client{};
    GetClientRect(c.window, &client);
    HDC dc = GetDC(c.window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(c.window, WM_GETFONT, 0, 0)));
    const bool box = c.cls == u"BUTTON" && (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON ||
                                             type == BS_CHECKBOX || type == BS_RADIOBUTTON);
    // Room for the words: a box's mark and gap (17 pixels), a group caption's indent.
    const LONG width = client.right - (box ? 17 : type == BS_GROUPBOX && !label ? 10 : 0);
    const bool wraps = label || (box && (c.style & BS_MULTILINE) != 0);
    RECT need{0, 0, width, 0};
    DrawTextW(dc, reinterpret_cast<const WCHAR*>(c.text.c_str()), -1, &need,
              DT_CALCRECT | (wraps ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(c.window, dc);
    if (wraps && need.bottom > client.bottom)
        return std::to_string(need.bottom) + " pixels of lines in " + std::to_string(client.bottom);
    if (need.right > width) return std::to_string(need.right) + " pixels of words in " + std::to_string(width);
    return "";
}

// Each language's templates, opened from its own library: no placeholder, no words
// cut off, nothing outside its dialog, no two controls over each other unless a group
// box encloses the other.
TEST_P(SheetControls, TemplatesAreReadableAndNothingOverlaps) {
    for (const DWORD language : {kEnglish, kGerman}) {
    UseLanguage(language);
    const std::string lang = language == kGerman ? "gm " : "us ";
    for (SHORT p = 0; p < Table()->count; ++p) {
        const DialogPage& page = Table()->pages[p];
        if (page.flags & kFileDialogFlags) continue;  // the platform's file dialogs lay themselves out
        HWND window = Open(static_cast<WORD>(page.dialogId), true);
        ASSERT_NE(window, nullptr) << page.dialogId;
        std::vector<Child> children;
        EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        OffsetRect(&client, origin.x, origin.y);
        for (size_t i = 0; i < children.size(); ++i) {
            const Child& a = children[i];
            const std::string where = lang + std::to_string(page.dialogId) + "/" + std::to_string(a.id);
            EXPECT_FALSE(IsPlaceholder(Narrow(a.text))) << where << " shows \"" << Narrow(a.text) << "\"";
            const bool wordsOfItsOwn = a.cls == u"BUTTON";
            if (wordsOfItsOwn && (a.style & 0xF) != BS_OWNERDRAW) {
                EXPECT_FALSE(a.text.empty()) << where << " has no words";
            }
            if (!(a.style & WS_VISIBLE)) continue;
            const std::string cut = WordsCut(a);
            EXPECT_TRUE(cut.empty()) << where << " cuts \"" << Narrow(a.text) << "\": " << cut;
            EXPECT_TRUE(Encloses(client, a.rect)) << where << " lies outside its dialog: " << a.rect.top << "-" << a.rect.bottom
                                                 << " in " << client.top << "-" << client.bottom;
            for (size_t j = i + 1; j < children.size(); ++j) {
                const Child& b = children[j];
                if (!(b.style & WS_VISIBLE) || !Overlap(a.rect, b.rect)) continue;
                const bool enclosed = (IsGroupBox(a) && Encloses(a.rect, b.rect)) ||
                                      (IsGroupBox(b) && Encloses(b.rect, a.rect));
                EXPECT_TRUE(enclosed) << where << " overlaps " << page.dialogId << "/" << b.id;
            }
        }
        DestroyWindow(window);
    }
    }
}

// The language scripts are the same for every printer.
TEST(SheetScripts, BothLanguageScriptsNameEveryControlAndHoldNoPlaceholder) {
    const std::regex control(R"re(^\s*CONTROL "((?:[^"]|"")*)", (-?\d+), "(\w+)", ([^,]+),)re");
    const std::regex text(R"re(^\s*(\d+), "((?:[^"]|"")*)")re");
    std::map<std::string, std::map<std::string, std::string>> texts;  // language -> dialog/control -> text
    for (const char* lang : {"us", "gm"}) {
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/resources/qvexui_" + lang + ".rc");
        std::string line, dialog;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, std::regex(R"(^(\d+) DIALOG)"))) dialog = m[1];
            if (std::regex_search(line, m, control)) {
                EXPECT_FALSE(IsPlaceholder(m[1])) << lang << " " << dialog << "/" << m[2] << ": " << m[1];
                texts[lang][dialog + "/" + std::string(m[2])] = m[1];
            } else if (std::regex_search(line, m, text)) {
                EXPECT_FALSE(IsPlaceholder(m[2])) << lang << " string " << m[1] << ": " << m[2];
            }
        }
    }
    // One setting bears one name: labels that read alike in English read alike in
    // German too (their access keys aside), so a German user meets one word for a
    // setting on every page.
    auto withoutKey = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
        return s;
    };
    std::map<std::string, std::pair<std::string, std::string>> germanFor;  // English -> German, where
    for (const auto& [where, english] : texts["us"]) {
        auto german = texts["gm"].find(where);
        if (english.empty() || english.back() != ':' || german == texts["gm"].end()) continue;
        auto [first, fresh] = germanFor.emplace(withoutKey(english), std::pair(withoutKey(german->second), where));
        EXPECT_TRUE(fresh || first->second.first == withoutKey(german->second))
            << "\"" << english << "\" reads \"" << german->second << "\" in " << where << " but \""
            << first->second.first << "\" in " << first->second.second;
    }
    for (const auto& [where, english] : texts["us"]) {
        auto german = texts["gm"].find(where);
        ASSERT_NE(german, texts["gm"].end()) << where << " has no German template control";
        EXPECT_EQ(english.empty(), german->second.empty()) << where << ": \"" << english << "\" / \""
                                                           << german->second << "\"";
        // A German user meets a preset as "Voreinstellung" on every page; "Vorgabe" is
        // the German pages' word for a default, so a preset never goes by it.
        if (std::regex_search(english, std::regex("preset", std::regex::icase))) {
            EXPECT_EQ(german->second.find("Vorgabe"), std::string::npos)
                << where << ": \"" << english << "\" / \"" << german->second << "\"";
        }
    }
}

// The template texts of a language script, by "dialog/control".
std::map<std::string, std::string> TemplateTexts(const char* lang) {
    static const std::regex control(R"re(^\s*CONTROL "((?:[^"]|"")*)", (-?\d+), )re");
    std::map<std::string, std::string> texts;
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/resources/qvexui_" + lang + ".rc");
    std::string line, dialog;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, std::regex(R"(^(\d+) DIALOG)"))) dialog = m[1];
        if (std::regex_search(line, m, control)) texts[dialog + "/" + std::string(m[2])] = m[1];
    }
    return texts;
}

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t ch : s) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// A control as the screen shows it, read pixel by pixel in its client coordinates.
class ControlPicture {
public:
    explicit ControlPicture(HWND control) : bitmap_(QvexRenderWindow(control)), dc_(CreateCompatibleDC(nullptr)) {
        old_ = SelectObject(dc_, bitmap_);
        RECT window{};
        GetWindowRect(control, &window);
        POINT client{0, 0};
        ClientToScreen(control, &client);
        dx_ = client.x - window.left;
        dy_ = client.y - window.top;
    }
    ~ControlPicture() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    COLORREF At(LONG x, LONG y) const { return GetPixel(dc_, x + dx_, y + dy_); }
    // The pixels of `area` that have `colour`.
    int Count(const RECT& area, COLORREF colour) const {
        int n = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) n += At(x, y) == colour;
        return n;
    }
    // The pixels of `area` that differ from `colour`.
    int Others(const RECT& area, COLORREF colour) const {
        return static_cast<int>((area.right - area.left) * (area.bottom - area.top)) - Count(area, colour);
    }
    // The columns of `area` that hold at least one pixel of `colour`.
    int Columns(const RECT& area, COLORREF colour) const {
        int n = 0;
        for (LONG x = area.left; x < area.right; ++x)
            n += Count(RECT{x, area.top, x + 1, area.bottom}, colour) != 0;
        return n;
    }

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
    LONG dx_ = 0, dy_ = 0;
};

// What a user should never read in a dialog: an option or string number, a symbol
// name, a unit's or source's internal name.
bool IsCodeOrInternalName(const std::string& text) {
    static const std::regex pattern(
        R"((^|.*[^A-Za-z0-9])([0-9]{5,}|QPD_\w*|[A-Z][A-Za-z0-9]*_\w+|(FIN|LCT|SOURCE|TRAY|NUP|PUNCH|OPT)[0-9]+[A-Z]*)([^A-Za-z0-9].*|$))");
    return std::regex_match(text, pattern);
}

// A value that ends in a colon with nothing after it: a name whose second half is
// missing.
bool EndsInABareColon(const std::u16string& text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return end > 0 && text[end - 1] == u':';
}

// The entries of a list or drop-down, in order.
std::vector<std::u16string> EntriesOf(HWND list, bool combo) {
    std::vector<std::u16string> texts;
    const LRESULT count = SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && i < 512; ++i) {
        const LRESULT length = SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0 || length > 1024) {
            texts.emplace_back();
            continue;
        }
        std::vector<WCHAR> text(static_cast<size_t>(length) + 1);
        SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        texts.emplace_back(text.data());
    }
    return texts;
}

// Every dialog as a user opens it on each printer, in both languages: a
// control bound to a setting the model lacks is greyed, whatever its kind; every
// bound drop-down and text box shows the value its setting holds; a greyed list or
// drop-down is drawn greyed; no text is a code,
// a placeholder or an internal name, no value ends in a bare colon, no words are cut
// by their control, and a German dialog shows no English template words where the
// German template has its own. Each dialog is saved as a picture.
TEST_P(SheetControls, EveryDialogShowsItsValuesInWordsAndIsSavedAsAPicture) {
    std::map<std::pair<int, int>, std::string> mayBeEmpty;
    for (const ListedControl& l : ReadControlList())
        if (l.what == "empty") mayBeEmpty[{l.dialog, l.control}] = l.setting;
    const std::map<std::string, std::string> english = TemplateTexts("us"), german = TemplateTexts("gm");
    // The 520's pictures lie in the folder itself, the other printers' in one of their
    // own; the German ones of each in its "gm".
    const bool own = GetParam().model != LineoModel::Lineo520;
    // Names the driver ships in English that a German printer ships in German.
    const std::set<std::string> englishShipped = {"Default Settings", "Two-sided", "2 pages per sheet, two-sided",
                                                  "The printer's default settings.", "User Size 1"};
    for (const DWORD language : {kEnglish, kGerman}) {
    // A German user's printer is set up in German, not switched to it afterwards.
    if (language == kGerman) {
        UseAGermanPrinter();
        if (HasFatalFailure()) return;
    }
    UseLanguage(language);
    const std::string lang = language == kGerman ? "gm " : "us ";
    std::string folder = std::string(QVEX_BINARY_DIR) + "/sheet-dialogs";
    if (own) folder += std::string("/") + GetParam().name;
    if (language == kGerman) folder += "/gm";
    std::filesystem::create_directories(folder);
    for (SHORT p = 0; p < Table()->count; ++p) {
        DialogPage* page = &Table()->pages[p];
        if (page->flags & kFileDialogFlags) continue;
        AsAUserOpens(static_cast<WORD>(page->dialogId));
        // The save dialog names a copy while it is open, and a new colour profile
        // starts with an empty name in the comment's transfer area; a user leaves them
        // with OK or Cancel, which keeps or gives back the name and the comment.
        WCHAR presetName[1025] = {}, presetComment[1025] = {};
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName), presetName);
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), presetComment);
        HWND window = OpenAsAUserSeesIt(static_cast<WORD>(page->dialogId));
        ASSERT_NE(window, nullptr) << page->dialogId;
        if (page->dialogId == kIdd_DLG_STATUS) {
            EXPECT_NE(ChildText(window, kIdc_DLG_STATUS_STATIC_5005), u"") << lang << "the wait window says nothing";
        }
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            const WORD kind = GetControlKind(row);
            HWND control = GetDlgItem(window, row->controlId);
            const FieldDescriptor* field = GetControlBoundField(row);
            RECT area{};
            if (control == nullptr || !IsWindowVisible(control) || !GetClientRect(control, &area) ||
                IsRectEmpty(&area))
                continue;  // a row that only carries a binding takes no room
            const std::string where = lang + Where(*page, *row);
            const bool open = IsWindowEnabled(control) != FALSE;
            // A stored setting the model has no item for: the printer never receives
            // what is set here, so the control is greyed; a list a module filled may
            // stay open.
            if (field != nullptr && EditsAValue(kind) && GetControlItemNode(row) == 0 &&
                GetPackedArea(field->packed) == 1 && open) {
                EXPECT_TRUE(IsList(kind) && SendMessageW(control, IsCombo(kind) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) > 0)
                    << where << " is open for a setting the model lacks";
            }
            if (IsList(kind) && field != nullptr && mayBeEmpty.count({page->dialogId, row->controlId}) == 0) {
                const LRESULT entries = SendMessageW(control, IsCombo(kind) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
                // A list a user can open offers something; one with nothing to offer is greyed.
                if (open) {
                    EXPECT_GT(entries, 0) << where << " is an empty box";
                }
                if (IsCombo(kind) && GetControlItemNode(row) != 0) {
                    EXPECT_GT(entries, 0) << where << " offers nothing";
                    EXPECT_GE(SendMessageW(control, CB_GETCURSEL, 0, 0), 0) << where << " shows no value";
                }
                // Every list shows a value, a greyed one of a setting the model lacks
                // too (the check list marks its rows instead).
                if (kind != 49) {
                    EXPECT_GE(SendMessageW(control, IsCombo(kind) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0), 0)
                        << where << " shows no value (" << entries << " entries, holds "
                        << GetFieldOptionValue(ctx_, field) << ")";
                }
            }
            // A list box opens showing as many of its entries as fit, its selection in
            // view: no blank rows below the last entry while entries above are hidden.
            WCHAR className[32] = {};
            GetClassNameW(control, className, 32);
            for (WCHAR& c : className) c = c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
            // A greyed list or drop-down is drawn greyed, as the labels and boxes beside
            // it are: not on the white of a list a user can change.
            if (!open && (std::u16string(className) == u"LISTBOX" || std::u16string(className) == u"COMBOBOX")) {
                const ControlPicture picture(control);
                EXPECT_LT(picture.Count(area, GetSysColor(COLOR_WINDOW)), picture.Count(area, GetSysColor(COLOR_BTNFACE)))
                    << where << " is greyed but drawn as if it could be changed";
            }
            if (std::u16string(className) == u"LISTBOX" &&
                (GetWindowLongPtrW(control, GWL_STYLE) & LBS_MULTICOLUMN) == 0) {
                const LRESULT entries = SendMessageW(control, LB_GETCOUNT, 0, 0);
                const LRESULT top = SendMessageW(control, LB_GETTOPINDEX, 0, 0);
                const LRESULT height = std::max<LRESULT>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0), 1);
                const LRESULT rows = std::max<LRESULT>(area.bottom / height, 1);
                const LRESULT selected = SendMessageW(control, LB_GETCURSEL, 0, 0);
                EXPECT_TRUE(top == 0 || top + rows <= entries)
                    << where << " opens on entry " << top << " of " << entries << " with " << rows << " rows";
                if (selected >= 0) {
                    EXPECT_TRUE(selected >= top && selected < top + rows)
                        << where << " hides its selection " << selected << " (rows " << top << " to "
                        << top + rows - 1 << ")";
                }
            }
            if (IsTextEdit(kind) && field != nullptr && (GetWindowLongPtrW(control, GWL_STYLE) & ES_PASSWORD) == 0) {
                WCHAR held[1025] = {}, shown[1025] = {};
                GetFieldText(ctx_, field, held);
                GetWindowTextW(control, shown, 1025);
                EXPECT_EQ(std::u16string(shown), std::u16string(held)) << where << " does not show its setting";
            }
            if (IsList(kind) || kind == 50) {
                for (const std::u16string& entry : EntriesOf(control, IsCombo(kind))) {
                    EXPECT_FALSE(IsCodeOrInternalName(Utf8(entry)) || IsPlaceholder(Utf8(entry)))
                        << where << " offers \"" << Utf8(entry) << "\"";
                    EXPECT_FALSE(EndsInABareColon(entry)) << where << " offers \"" << Utf8(entry) << "\"";
                    EXPECT_FALSE(language == kGerman && englishShipped.count(Utf8(entry)) != 0)
                        << where << " offers the English \"" << Utf8(entry) << "\"";
                }
            }
            WCHAR buffer[512] = {};
            GetWindowTextW(control, buffer, 512);
            const std::u16string text(buffer);
            EXPECT_FALSE(language == kGerman && englishShipped.count(Utf8(text)) != 0)
                << where << " shows the English \"" << Utf8(text) << "\"";
            // A one-line edit shows the value it opens with whole.
            if ((IsTextEdit(kind) || kind == 63) && !text.empty() &&
                (GetWindowLongPtrW(control, GWL_STYLE) & (ES_MULTILINE | ES_PASSWORD)) == 0) {
                const LONG need = TextWidth(control, text);
                RECT format{};
                SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
                EXPECT_LE(need, format.right - format.left) << where << " cuts \"" << Utf8(text) << "\"";
            }
            // So does a drop-down list its chosen entry, beside its arrow button.
            if (kind == 43 && !text.empty()) {
                RECT client{};
                GetClientRect(control, &client);
                const LONG room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 10;
                EXPECT_LE(TextWidth(control, text), room) << where << " cuts \"" << Utf8(text) << "\"";
            }
            if (text.empty() || IsTextEdit(kind) || kind == 63) continue;
            EXPECT_FALSE(IsCodeOrInternalName(Utf8(text)) || IsPlaceholder(Utf8(text)))
                << where << " shows \"" << Utf8(text) << "\"";
            const std::string key = std::to_string(page->dialogId) + "/" + std::to_string(row->controlId);
            if (language == kGerman && english.count(key) != 0 && german.count(key) != 0 &&
                english.at(key) != german.at(key)) {
                EXPECT_NE(Utf8(text), english.at(key)) << where << " shows the English words";
            }
            std::vector<Child> one;
            CollectChild(control, reinterpret_cast<LPARAM>(&one));
            const std::string cut = WordsCut(one.front());
            EXPECT_TRUE(cut.empty()) << where << " cuts \"" << Utf8(text) << "\": " << cut;
        }
        const std::string path = folder + "/" + std::to_string(page->dialogId) + ".png";
        // A page is drawn inside its host, as a sheet draws it.
        const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
        EXPECT_TRUE(QvexSaveWindowPng(child ? Host() : window, path)) << path;
        DestroyWindow(window);
        Pump();
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName), presetName);
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), presetComment);
        AsAUserCancels();
    }
    }
}

// The device sheets as an application opens them (the printer's properties, by its
// administrator): the five pages, each with its bound lists filled and showing a
// value, saved as pictures (device-sheets/<printer>/device-sheets-<n>.png). The
// driver's version dialog shows the version.
TEST_P(SheetControls, TheDeviceSheetsShowTheirPagesFilled) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
    ASSERT_NE(info, nullptr);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE administered = nullptr;
    ASSERT_TRUE(OpenPrinterW(info->pPrinterName, &administered, &all));
    GlobalFree(info);
    const std::string folder = std::string(QVEX_BINARY_DIR) + "/device-sheets/" + GetParam().name;
    std::filesystem::create_directories(folder);
    // A control only its page holds, for each device page.
    const std::map<WORD, INT> pages = {{1011, 2164}, {1009, 2385}, {1008, 5907}, {1015, 2193}, {4019, 2985}};
    std::map<WORD, int> shown;
    int saved = 0;
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        for (const auto& [id, control] : pages) {
            HWND window = ShowPageWithControl(sheet, control);
            SettingsContext* ctx = window != nullptr
                                       ? reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER))
                                       : nullptr;
            DialogPage* page = ctx != nullptr ? FindDialogByWindow(ctx, window) : nullptr;
            if (page == nullptr) continue;
            shown[static_cast<WORD>(page->dialogId)] = 1;
            for (SHORT c = 0; c < page->controlCount; ++c) {
                DialogControlRow* row = &page->controls[c];
                const WORD kind = GetControlKind(row);
                HWND list = GetDlgItem(window, row->controlId);
                if (!IsList(kind) || GetControlBoundField(row) == nullptr || list == nullptr ||
                    !IsWindowVisible(list) || !IsWindowEnabled(list))
                    continue;
                const std::string where = Where(*page, *row);
                EXPECT_GT(SendMessageW(list, IsCombo(kind) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0), 0) << where;
                if (IsCombo(kind) && GetControlItemNode(row) != 0) {
                    EXPECT_GE(SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << where << " shows no value";
                }
            }
        }
        saved = SaveSheetPages(sheet, folder, "device-sheets");
        QvexPressControl(sheet, IDCANCEL);
    });
    PrinterPropertiesBody(nullptr, administered);
    ClosePrinter(administered);
    for (const auto& page : pages) EXPECT_EQ(shown.count(page.first), 1u) << page.first << " is not a page";
    EXPECT_EQ(saved, static_cast<int>(pages.size()));

    HWND version = OpenControl(1025, 2361);
    ASSERT_NE(version, nullptr);
    WCHAR text[16] = {};
    GetWindowTextW(version, text, 16);
    EXPECT_EQ(std::u16string(text), u"7.99");
}

// Lists and edits of settings a model does not offer (its description has no item
// for them): greyed together with the label that names them, and without a note mark.
TEST_P(SheetControls, ListsOfSettingsTheModelLacksAreGreyedWithTheirLabels) {
    struct Lacking {
        LineoModel model;
        WORD dialog, control, label;
    };
    const Lacking lacking[] = {
        {LineoModel::Lineo410, 1004, 2099, 5207}, {LineoModel::Lineo410, 1004, 2101, 5210},
        {LineoModel::Lineo520, 1004, 2895, 5214},
        {LineoModel::Lineo520, 1003, 2087, 5210}, {LineoModel::Lineo410, 1003, 2087, 5210},
        {LineoModel::Lineo410, 1004, 2895, 5214},
        // Typed values the printer never receives: the job owner, the perfect
        // binding's image position, the fore-edge cut.
        {LineoModel::Lineo520, 1019, 2423, 5202}, {LineoModel::Lineo520, 4035, 3273, 5200},
        {LineoModel::Lineo520, 4044, 3382, 5200},
        // Lists whose setting holds none of its values: greyed, with the setting's
        // first value.
        {LineoModel::Lineo520, 4035, 3851, 5209}, {LineoModel::Lineo520, 1012, 5240, 5200},
    };
    for (const Lacking& l : lacking) {
        if (l.model != GetParam().model) continue;
        const std::string where = std::to_string(l.dialog) + "/" + std::to_string(l.control);
        DialogControlRow* row = FindControlById(ctx_, FindDialogPage(ctx_, l.dialog), l.control);
        ASSERT_NE(row, nullptr) << where;
        ASSERT_EQ(GetControlItemNode(row), 0u) << where << ": the model now offers it";
        HWND window = Open(l.dialog, false);
        ASSERT_NE(window, nullptr) << where;
        HWND control = GetDlgItem(window, l.control), label = GetDlgItem(window, l.label);
        ASSERT_NE(control, nullptr) << where;
        ASSERT_NE(label, nullptr) << where;
        EXPECT_TRUE(IsWindowVisible(control)) << where;
        EXPECT_FALSE(IsWindowEnabled(control)) << where << " is not greyed";
        EXPECT_FALSE(IsWindowEnabled(label)) << where << ": its label is not greyed";
        // A list shows, greyed, the value the setting holds where that value has words.
        const WORD kind = GetControlKind(row);
        const DWORD held = GetFieldOptionValue(ctx_, GetControlBoundField(row));
        WCHAR words[256] = {};
        if (held != 0) LoadMessageText(ctx_, held, words, 256, TRUE);
        if (IsList(kind) && words[0] != 0) {
            const bool combo = IsCombo(kind);
            EXPECT_EQ(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0), 1) << where;
            EXPECT_EQ(SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0), 0) << where << " shows no value";
            EXPECT_EQ(static_cast<DWORD>(SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, 0, 0)), held)
                << where << " does not show the held value";
        }
        // No mark: the child after the control in z-order is not one bound to its row.
        HWND next = GetWindow(control, GW_HWNDNEXT);
        EXPECT_FALSE(next != nullptr && GetWindowLongPtrW(next, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(row))
            << where << " has a note mark";
        DestroyWindow(window);
        Pump();
    }
}

// The initial settings page of every printer offers the paper of its bypass tray,
// with its label, and fitting to A4 or Letter; what a user picks there lands in the
// settings, and the utility page's job notices switch as they are clicked.
TEST_P(SheetControls, TheInitialSettingsPageOffersTheBypassPaperAndFitting) {
    HWND page = Open(1010, false);
    ASSERT_NE(page, nullptr);
    HWND bypass = GetDlgItem(page, kIdc_INIT_CHOICE_2517);
    ASSERT_NE(bypass, nullptr);
    EXPECT_TRUE(IsWindowEnabled(bypass));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdc_INIT_STATIC_MANUALTRAY))) << "the label of the bypass tray is greyed";
    EXPECT_EQ(SendMessageW(bypass, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SelectedComboText(page, kIdc_INIT_CHOICE_2517), u"A4");
    ASSERT_TRUE(ChooseComboText(page, kIdc_INIT_CHOICE_2517, u"A6"));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTray28PaperManual), 70u) << "A6 is paper code 70";
    HWND fit = GetDlgItem(page, kIdc_INIT_CHOICE_A4FIT);
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(IsWindowEnabled(fit));
    EXPECT_TRUE(TickCheckBox(page, kIdc_INIT_CHOICE_A4FIT));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmExtOutput2A4Fit), 1u);
    DestroyWindow(page);
    Pump();

    HWND utility = Open(4023, false);
    ASSERT_NE(utility, nullptr);
    for (const auto& [box, setting] : {std::pair<int, WORD>{5911, kId_qdmFunc2SelectJobComplete},
                                       std::pair<int, WORD>{5912, kId_qdmFunc2SelectJobErr}}) {
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(utility, box))) << box;
        EXPECT_TRUE(TickCheckBox(utility, box)) << box;
        EXPECT_EQ(GetFieldValue(ctx_, setting), 1u) << box;
    }
}

// Check boxes of units or features a printer lacks are greyed as its lists are: the
// finishing page's folding unit and perfect binder (no printer has either) and the
// booklet switch (no printer here has the booklet finisher); those of what every printer offers
// (the copy guard, header and footer lines) stay open.
TEST_P(SheetControls, CheckBoxesOfWhatThePrinterLacksAreGreyed) {
    const struct {
        WORD dialog, control;
        bool offered;
    } boxes[] = {{1004, 3243, false}, {1004, 3377, false}, {1003, 2082, false},
                 {1003, 2928, true},  {1024, 3600, true},  {1024, 3604, true}};
    for (const auto& b : boxes) {
        const std::string where = std::to_string(b.dialog) + "/" + std::to_string(b.control);
        HWND box = OpenControl(b.dialog, b.control);
        ASSERT_NE(box, nullptr) << where;
        EXPECT_TRUE(IsWindowVisible(box)) << where;
        EXPECT_EQ(IsWindowEnabled(box) != FALSE, b.offered) << where;
        DestroyWindow(GetParent(box));
        Pump();
    }
}

// A picture list whose entries are names (the fold types, greyed or not) is as tall
// as its entries, one line at least: no line stands empty under a lone choice.
TEST_P(SheetControls, AListOfNamesIsNoTallerThanItsEntries) {
    int lists = 0;
    ForEveryDialogAsAUserOpensIt([&](DialogPage* page, HWND window) {
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            HWND list = GetDlgItem(window, row->controlId);
            // Lists of a setting's choices drawn as pictures (flag 0x8000000), not the
            // check lists of the device pages, which draw their rows themselves.
            if (GetControlKind(row) != 47 || (GetControlFlags(row) & kControlFlagPictureList) == 0 || list == nullptr ||
                !IsWindowVisible(list))
                continue;
            const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
            const LRESULT line = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
            if (count <= 0 || line <= 0) continue;
            // Entries with pictures take lines of the pictures' height.
            const DWORD code = static_cast<DWORD>(SendMessageW(list, LB_GETITEMDATA, 0, 0));
            if (HasOptionPicture(ctx_, code)) continue;
            RECT client{};
            GetClientRect(list, &client);
            EXPECT_LE(client.bottom / line, std::max<LRESULT>(count, 1))
                << Where(*page, *row) << " shows " << client.bottom / line << " lines for " << count << " entries";
            ++lists;
        }
    });
    EXPECT_GT(lists, 0);
}

// What a switch leaves unused stays greyed until the switch is on: the layout of
// turned pages and the kind of page layout without N-up, the copy guard's colour and
// density, the user code box while no code is sent, the text of one's own for the
// header or footer, and each header or footer line's position and format.
TEST_P(SheetControls, ChoicesOfASwitchedOffFeatureAreGreyedUntilItIsOn) {
    const struct {
        WORD dialog, control, setting;
    } choices[] = {{1003, 2085, kId_qdmFuncSelectNup},
                   {1003, 2083, kId_qdmFuncSelectNup},
                   {1003, 2941, kId_qdmFuncSelectCopyProtect},
                   {1003, 2935, kId_qdmFuncSelectCopyProtect},
                   {1008, kIdc_USER_CODE_EDIT_CODE, kId_qdmLogCodeUse},
                   {1024, 3603, kId_qdmHFFuncSelectString},
                   {1024, kIdc_HF_CHOICE_DATEPOSI, kId_qdmHFFuncSelectDate},
                   {1024, kIdc_HF_CHOICE_DATEFORM, kId_qdmHFFuncSelectDate},
                   {1024, kIdc_HF_CHOICE_PAGEPOSI, kId_qdmHFFuncSelectPage},
                   {1024, kIdc_HF_CHOICE_PAGEFORM, kId_qdmHFFuncSelectPage},
                   {1024, kIdc_HF_CHOICE_STRPOSI, kId_qdmHFFuncSelectString},
                   {1024, kIdc_HF_CHOICE_STRFORM, kId_qdmHFFuncSelectString}};
    for (const auto& c : choices) {
        const std::string where = std::to_string(c.dialog) + "/" + std::to_string(c.control);
        for (ULONGLONG on : {0u, 1u}) {
            SetFieldValue(ctx_, c.setting, on);
            HWND control = OpenControl(c.dialog, c.control);
            ASSERT_NE(control, nullptr) << where;
            EXPECT_EQ(IsWindowEnabled(control) != FALSE, on == 1) << where << " with its switch " << on;
            DestroyWindow(GetParent(control));
            Pump();
        }
    }
}

// A setting a user can choose in more than one place offers the same choices in each:
// the finishing page's output trays and the collation dialog's kinds leave out what an
// absent finisher cannot do, as the other pages' lists of the same setting do.
TEST_P(SheetControls, EveryOpenDropDownOfOneSettingOffersTheSameChoices) {
    std::map<WORD, std::pair<std::string, std::vector<std::u16string>>> first;
    ForEveryDialogAsAUserOpensIt([&](DialogPage* page, HWND window) {
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            const FieldDescriptor* field = GetControlBoundField(row);
            HWND control = GetDlgItem(window, row->controlId);
            if (!IsCombo(GetControlKind(row)) || field == nullptr || control == nullptr ||
                !IsWindowVisible(control) || !IsWindowEnabled(control))
                continue;
            const std::string where = Where(*page, *row);
            const std::vector<std::u16string> offered = EntriesOf(control, true);
            const auto [seen, fresh] = first.emplace(field->id, std::make_pair(where, offered));
            if (fresh) continue;
            EXPECT_EQ(offered.size(), seen->second.second.size()) << where << " against " << seen->second.first;
            for (const std::u16string& entry : offered)
                EXPECT_NE(std::find(seen->second.second.begin(), seen->second.second.end(), entry),
                          seen->second.second.end())
                    << where << " offers \"" << Utf8(entry) << "\", which " << seen->second.first << " does not";
        }
    });
}

// The layout page opens the copy guard settings and the header, footer and margins
// dialog as a user does, each over the page.
TEST_P(SheetControls, TheLayoutPageOpensTheCopyGuardAndHeaderFooterDialogs) {
    HWND page = Open(1003, false);
    ASSERT_NE(page, nullptr);
    const struct {
        WORD control, dialog;
    } opens[] = {{2929, 4017}, {3750, 1024}};
    for (const auto& o : opens) ExpectPressOpens(page, o.control, o.dialog);
}

// The quality page shows the print mode the settings hold, one button checked, and a
// click on another mode chooses it with what that mode sets: photo prints in colour
// at 1200 dpi, draft at 600 dpi, text and graphics keeps both.
TEST_P(SheetControls, TheQualityPageShowsThePrintModeAndAClickChoosesOneWithWhatItSets) {
    const WORD buttons[] = {2122, 2126, 2127, 2128, 2131, 3197};
    const struct {
        ULONGLONG mode;
        WORD button;
    } shown[] = {{0, 2122}, {1, 2126}, {3, 2128}, {17, 2131}, {20, 3197}};
    for (const auto& c : shown) {
        SetFieldValue(ctx_, kId_qdmPrintMacro, c.mode);
        HWND window = Open(1006, false);
        ASSERT_NE(window, nullptr);
        for (WORD b : buttons) {
            EXPECT_EQ(IsDlgButtonChecked(window, b), b == c.button ? BST_CHECKED : BST_UNCHECKED)
                << "mode " << c.mode << ", button " << b;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, b))) << "mode " << c.mode << ", button " << b;
        }
        DestroyWindow(window);
        Pump();
    }

    constexpr DWORD kColour = 38, kMono = 39;
    SetFieldValue(ctx_, kId_qdmPrintMacro, 0);
    SetFieldOptionValueById(ctx_, kId_dmColor, kMono);
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 600);
    HWND window = Open(1006, false);
    ASSERT_NE(window, nullptr);
    const struct {
        WORD button;
        ULONGLONG mode;
        DWORD colour;
        ULONGLONG resolution;
    } clicks[] = {{2127, 2, kMono, 600}, {2126, 1, kColour, 1200}, {2131, 17, kColour, 600}};
    for (const auto& c : clicks) {
        QvexClick(GetDlgItem(window, c.button));
        Pump();
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrintMacro), c.mode) << c.button;
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_dmColor), c.colour) << c.button;
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDstResolutionW), c.resolution) << c.button;
        for (WORD b : buttons)
            EXPECT_EQ(IsDlgButtonChecked(window, b), b == c.button ? BST_CHECKED : BST_UNCHECKED) << c.button << "/" << b;
    }
}

// A user stores the current quality under a name in a slot of their choice and picks
// it again later: Register opens the save dialog, the slot list then shows the slot
// chosen there under its name, and choosing it brings the stored quality back.
TEST_P(SheetControls, AQualityStoredUnderANameInASlotIsPickedAgain) {
    constexpr int kSlot = 2;
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 1200);
    HWND page = Open(1006, false);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_USER_TYPE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 8) << "eight slots";
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "the slot in force is shown";
    EXPECT_FALSE(IsWindowEnabled(list)) << "the slots are greyed until the user settings are used";
    // A slot that holds nothing yet says so under its number.
    WCHAR label[64] = {};
    qvexui::GetQualitySlotLabel(ctx_, kSlot, label, 64);
    EXPECT_EQ(std::u16string(label), u"Slot 3 (not registered)");
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_USER)));
    QvexClick(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_USER));
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUseUserMacro), 1u);
    EXPECT_TRUE(IsWindowEnabled(list));

    bool named = false, picked = false;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        HWND name = GetDlgItem(dialog, kIdc_SAVE_USER_EDIT_NAME);
        HWND slots = GetDlgItem(dialog, kIdc_SAVE_USER_CHOICE_USER_TYPE);
        named = name != nullptr;
        if (named) {
            SetFocus(name);
            QvexTypeText(u"Plans");
            QvexPumpMessages();
        }
        picked = slots != nullptr && SendMessageW(slots, LB_GETCOUNT, 0, 0) == 8;
        if (picked) QvexSelectListEntry(slots, kSlot);
        QvexPumpMessages();
        QvexPressControl(dialog, IDOK);
    });
    const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexPressControl(page, kIdc_PRINTQUALITY_BUTTON_USER);
    Pump();
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(runs.size(), before + 1) << "Register opened nothing";
    EXPECT_EQ(runs.back().templateId, 1033);
    ASSERT_TRUE(named && picked);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserPrintMacro), 32u + kSlot);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), kSlot);
    WCHAR key[32] = u"QualityList2Name";
    WCHAR stored[64] = {};
    ReadIniString(GetPrinterSectionName(ctx_), key, u"", stored, 64, GetUserIniPath(ctx_));
    EXPECT_EQ(std::u16string(stored), u"Plans");
    qvexui::GetQualitySlotLabel(ctx_, kSlot, label, 64);
    EXPECT_EQ(std::u16string(label), u"Plans") << "the slot's list entry names it";

    // Without the user settings the page's own quality is in force; using them again
    // brings the stored quality back.
    QvexClick(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_USER));
    Pump();
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmUseUserMacro), 0u);
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 600);
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmUserSetName), u"");
    QvexClick(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_USER));
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDstResolutionW), 1200u);
    // Another slot, then the stored one again through the list (the list tells the
    // page of a choice as a drop-down does).
    auto choose = [&](int row) {
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(2134, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        Pump();
    };
    choose(0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserPrintMacro), 32u);
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 600);
    choose(kSlot);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserPrintMacro), 32u + kSlot);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDstResolutionW), 1200u);
    WCHAR name[64] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmUserSetName), name);
    EXPECT_EQ(std::u16string(name), u"Plans");
}

// The service engineers' list of hidden functions: a named row for each of the 96
// functions, and a click on a live row switches the function the row names.
TEST_P(SheetControls, TheServiceListNamesEveryHiddenFunctionAndAClickSwitchesIt) {
    HWND list = OpenControl(1065, 2817);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 96);
    struct Row {
        int row;
        WORD setting;
        const char16_t* name;
    } rows[] = {{4, kId_qdmHiddenFunc4, u"1-04 Default device font"},
                {16, kId_qdmHiddenFunc16, u"1-16 Swap inch and millimetre regions"},
                {35, kId_qdmHidden2Func3, u"2-03 Keep HXF files"},
                {56, kId_qdmHidden2Func24, u"2-24 Report the paper size with custom sizes"}};
    for (const Row& r : rows) {
        WCHAR text[128] = {};
        const auto option = static_cast<UINT>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(r.row), 0));
        LoadMessageText(ctx_, option, text, 128, TRUE);
        EXPECT_EQ(std::u16string(text), r.name) << "row " << r.row;
        const ULONGLONG before = GetFieldValue(ctx_, r.setting);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(r.row), 0);
        SendMessageW(list, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(GetFieldValue(ctx_, r.setting), before == 0 ? 1u : 0u) << "row " << r.row;
    }
}

// The advanced page's switches are the printer's own: a click on each box switches its
// setting. Encryption is open only with authentication on, the key only with both,
// and switching authentication off switches encryption off; the key shows as stars.
// The locked-settings button opens the locked settings.
TEST_P(SheetControls, TheAdvancedPageSwitchesItsSettingsWithTheirRules) {
    HWND page = Open(4019, false);
    ASSERT_NE(page, nullptr);
    HWND encryption = GetDlgItem(page, kIdc_ADVANCED_CHOICE_NETWORK), key = GetDlgItem(page, kIdc_ADVANCED_EDIT_NETWORK_KEY);
    ASSERT_NE(encryption, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(IsWindowEnabled(encryption));
    EXPECT_FALSE(IsWindowEnabled(key));
    const struct {
        WORD box, setting;
    } boxes[] = {{2985, kId_qdmPrnFuncAuthenticationMode},
                 {2986, kId_qdmPrnFuncAuthenticationSecureMode},
                 {3023, kId_qdmPrnFuncTakeOver},
                 {3210, kId_qdmPrnFuncReduceFont}};
    for (const auto& b : boxes) {
        EXPECT_EQ(GetFieldValue(ctx_, b.setting), 0u) << b.box;
        EXPECT_TRUE(TickCheckBox(page, b.box)) << b.box;
        EXPECT_EQ(GetFieldValue(ctx_, b.setting), 1u) << b.box;
    }
    ASSERT_TRUE(IsWindowEnabled(key));
    EXPECT_NE(GetWindowLongPtrW(key, GWL_STYLE) & ES_PASSWORD, 0);
    SetFocus(key);
    QvexTypeText(u"k3y-8");
    WCHAR typed[64] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmAuthenticationNetworkKey), typed);
    EXPECT_EQ(std::u16string(typed), u"k3y-8");

    QvexClick(GetDlgItem(page, kIdc_ADVANCED_CHOICE_AUTHENTICATION));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationSecureMode), 0u);
    EXPECT_EQ(IsDlgButtonChecked(page, kIdc_ADVANCED_CHOICE_NETWORK), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(encryption));
    EXPECT_FALSE(IsWindowEnabled(key));
    QvexClick(GetDlgItem(page, kIdc_ADVANCED_CHOICE_REDUCE_FONT));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPrnFuncReduceFont), 0u);

    ExpectPressOpens(page, 3140, 4031);
}

// The dialogs that ask for the user's name and password, confirm the password and the
// key, and ask for the billing code take what is typed into their open boxes; a
// password or key shows as stars.
TEST_P(SheetControls, TheAuthenticationDialogsTakeWhatIsTyped) {
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    const struct {
        WORD dialog, box, setting;
        const char16_t* text;
        bool secret;
    } boxes[] = {{4022, 3003, kId_wdmAuthenticationUserName, u"ann", false},
                 {4022, 3006, kId_wdmAuthenticationPassword, u"pw 1", true},
                 {4020, 2996, kId_wdmChkAuthenticationPassword, u"pw 1", true},
                 {4021, 2999, kId_wdmChkAuthenticationNetworkKey, u"k3y", true},
                 {4043, 3370, kId_wdmAuthenticationUserName, u"bob", false},
                 {4043, 3373, kId_wdmAuthenticationPassword, u"pw2", true},
                 {4042, 3367, kId_wdmBillingCode, u"dept-7", false}};
    for (const auto& b : boxes) {
        const std::string where = std::to_string(b.dialog) + "/" + std::to_string(b.box);
        HWND box = OpenControl(b.dialog, b.box);
        ASSERT_NE(box, nullptr) << where;
        ASSERT_TRUE(IsWindowEnabled(box)) << where;
        EXPECT_EQ((GetWindowLongPtrW(box, GWL_STYLE) & ES_PASSWORD) != 0, b.secret) << where;
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 0, -1);
        QvexTypeText(b.text);
        WCHAR typed[256] = {};
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, b.setting), typed);
        EXPECT_EQ(std::u16string(typed), b.text) << where;
        DestroyWindow(GetParent(box));
        Pump();
    }
}

// The locked-settings dialog's boxes are its lock bits, open on every printer; keeping
// every allowed layout opens only with the layout lock. The tray-name boxes are trays
// 1 to 9, each showing its stored name and taking a new one.
TEST_P(SheetControls, TheLockBitsAndTrayNamesAreTheirBoxes) {
    HWND locks = Open(4031, false);
    ASSERT_NE(locks, nullptr);
    const struct {
        WORD box, setting;
    } bits[] = {{3141, kId_qdmLock000InfoBitTray},       {3145, kId_qdmLock000InfoBitMedia},
                {3149, kId_qdmLock000InfoBitNupKind},    {3151, kId_qdmLock000InfoBitNupKindAll},
                {3152, kId_qdmLock000InfoBitDuplex},     {3143, kId_qdmLock000InfoBitPrintType},
                {3147, kId_qdmLock000InfoBitResolution}, {3153, kId_qdmLock001InfoBitColor},
                {3233, kId_qdmLock001InfoBitHeaderFooter}, {3156, kId_qdmLock000InfoBitDefault}};
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(locks, kIdc_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY)));
    for (const auto& b : bits) {
        EXPECT_TRUE(TickCheckBox(locks, b.box)) << b.box;
        EXPECT_EQ(GetFieldValue(ctx_, b.setting), 1u) << b.box;
    }

    for (WORD tray = 1; tray <= 9; ++tray)
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, static_cast<WORD>(kId_wdmPrintPostTray1Name + tray - 1)),
                     (u"Bin " + std::u16string(1, static_cast<char16_t>(u'0' + tray))).c_str());
    // The boxes of the trays the model has (with its finisher, where it takes one).
    if (GetParam().model != LineoModel::Lineo410) SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
    HWND names = Open(1015, false);
    ASSERT_NE(names, nullptr);
    WORD last = 0;
    for (WORD tray = 1; tray <= 9; ++tray) {
        HWND box = GetDlgItem(names, 2193 + 2 * (tray - 1));
        ASSERT_NE(box, nullptr) << tray;
        if (!IsWindowVisible(box)) continue;
        last = tray;
        EXPECT_TRUE(IsWindowEnabled(box)) << tray;
        WCHAR shown[32] = {};
        GetWindowTextW(box, shown, 32);
        EXPECT_EQ(std::u16string(shown), u"Bin " + std::u16string(1, static_cast<char16_t>(u'0' + tray))) << tray;
        SetFocus(box);
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_wdmPrintPostTrayNo), tray);
    }
    ASSERT_GE(last, 2);
    SendMessageW(GetDlgItem(names, 2193 + 2 * (last - 1)), EM_SETSEL, 0, -1);
    QvexTypeText(u"Sales");
    WCHAR stored[32] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, static_cast<WORD>(kId_wdmPrintPostTray1Name + last - 1)), stored);
    EXPECT_EQ(std::u16string(stored), u"Sales");
}

// The disk limit typed into its dialog is the setting and the printer's "DiskLimit".
TEST_P(SheetControls, TheDiskLimitTypedIntoItsDialogIsKept) {
    HWND dialog = Open(4029, false);
    ASSERT_NE(dialog, nullptr);
    HWND box = GetDlgItem(dialog, kIdc_DISKLIMIT_EDIT_DISKLIMIT);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsWindowEnabled(box));
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    QvexTypeText(u"750");
    SetFocus(GetDlgItem(dialog, IDOK));
    QvexPressControl(dialog, IDOK);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmDiskSpace), 750u);
    DWORD type = 0, value = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, u"DiskLimit", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, 750u);
}

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kBoxFrame = RGB(64, 64, 64);

RECT ListItem(HWND list, int index) {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return item;
}

// A check list row shows its box at the left: a dark frame round a white square,
// with a black tick inside when its setting is on.
struct CheckBoxLook {
    bool framed = false, ticked = false;
};
CheckBoxLook LookOfBox(const ControlPicture& picture, const RECT& item) {
    const RECT square{item.left, item.top, item.left + 16, item.top + 16};
    const RECT inside{item.left + 2, item.top + 2, item.left + 13, item.top + 13};
    return {picture.Count(square, kBoxFrame) >= 40 && picture.Count(inside, kWhite) >= 40,
            picture.Count(inside, kBlack) >= 10};
}

// The 410 makes no covers, slip sheets or chapters: their dialogs' greyed tray labels
// name no tray, so they draw no paper or orientation icon either, only the page face.
TEST_P(SheetControls, AGreyedSheetTrayLabelDrawsNothing) {
    if (GetParam().model != LineoModel::Lineo410) GTEST_SKIP() << "the 520 and 630 make these sheets";
    ForEachLabelAsAUserOpensItsDialog(kSheetTrayLabels, [&](const SheetTrayLabel& l, HWND label) {
        RECT client{};
        GetClientRect(label, &client);
        ASSERT_FALSE(IsRectEmpty(&client)) << l.dialog << "/" << l.label;
        const ControlPicture picture(label);
        EXPECT_EQ(picture.Others(client, GetSysColor(COLOR_BTNFACE)), 0)
            << l.dialog << "/" << l.label << " draws something for no tray";
    });
}

// Every live row of the service list draws its box, ticked exactly when its function
// is on, with the function's name beside it. The list of 96 functions shows a dozen
// rows or more at a time.
TEST_P(SheetControls, TheServiceListDrawsABoxTickedForEveryFunctionThatIsOn) {
    SetFieldValue(ctx_, kId_qdmHiddenFunc4, 1);
    SetFieldValue(ctx_, kId_qdmHiddenFunc5, 0);
    SetFieldValue(ctx_, kId_qdmHiddenFunc13, 1);
    HWND list = OpenControl(1065, 2817);
    ASSERT_NE(list, nullptr);
    const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    EXPECT_GE(height, 14);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_GE(client.bottom / height, 12) << "the service list shows too few rows at a time";
    for (int row : {4, 5, 13}) {
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
        Pump();
        ControlPicture picture(list);
        const RECT item = ListItem(list, row);
        EXPECT_EQ(item.bottom - item.top, height);
        const CheckBoxLook box = LookOfBox(picture, item);
        EXPECT_TRUE(box.framed) << "row " << row << " has no box";
        EXPECT_EQ(box.ticked, row != 5) << "row " << row;
        EXPECT_GT(picture.Count(RECT{item.left + 20, item.top, item.right, item.bottom}, kBlack), 20)
            << "row " << row << " has no name beside its box";
    }
}

// The optional units of the device options page: a box per unit, ticked for the
// installed ones; a click on a unit ticks or unticks its box.
TEST_P(SheetControls, TheOptionalUnitsShowATickedBoxForEachInstalledUnit) {
    HWND list = OpenControl(1011, 2164);
    ASSERT_NE(list, nullptr);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    ASSERT_GT(count, 0);
    auto installed = [&](int row) {
        const OptionListRule* rule =
            FindOptionListRule(static_cast<WORD>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)), 0);
        return rule != nullptr && IsOptionUnitInstalled(ctx_, rule);
    };
    RECT client{};
    GetClientRect(list, &client);
    {
        ControlPicture picture(list);
        for (int row = 0; row < count && ListItem(list, row).bottom <= client.bottom; ++row) {
            const CheckBoxLook box = LookOfBox(picture, ListItem(list, row));
            EXPECT_TRUE(box.framed) << "row " << row << " has no box";
            EXPECT_EQ(box.ticked, installed(row)) << "row " << row;
        }
    }
    const bool before = installed(0);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SendMessageW(list, WM_LBUTTONUP, 0, 0);
    Pump();
    ASSERT_NE(installed(0), before) << "the click switched nothing";
    ControlPicture after(list);
    EXPECT_EQ(LookOfBox(after, ListItem(list, 0)).ticked, !before);
}

// What the installed-options page says is installed decides what the document pages
// offer: the 630 folds only with its multi-folding unit, which needs a finisher; a
// user ticks both and the finishing page then offers the folds.
TEST_P(SheetControls, TheInstalledFoldingUnitOpensTheFoldsOfTheFinishingPage) {
    constexpr WORD kFinisherNa = 14065, kFoldingUnit = 14068;
    // The fold type entries the rules leave open; the others keep their place, marked.
    // The fold check box is open exactly while some fold is.
    auto foldEntries = [&] {
        HWND fold = OpenControl(1004, 2895);
        if (fold == nullptr) return -1;
        const auto node = static_cast<ModelOffset>(
            GetControlItemNode(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_FINISH), kIdc_FINISH_CHOICE_Z_FOLD_TYPE)));
        int open = 0;
        const auto count = static_cast<int>(SendMessageW(fold, LB_GETCOUNT, 0, 0));
        for (int entry = 0; entry < count; ++entry) {
            const auto option = static_cast<DWORD>(SendMessageW(fold, LB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
            open += IsOptionDisabled(node, option, ctx_) == 0 ? 1 : 0;
        }
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(GetParent(fold), kIdc_FINISH_CHOICE_FOLD)) != FALSE, open > 1) << "the fold check box";
        DestroyWindow(GetParent(fold));
        Pump();
        return open;
    };
    HWND list = OpenControl(1011, 2164);
    ASSERT_NE(list, nullptr);
    auto rowOf = [&](WORD option) {
        const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == option) return row;
        return -1;
    };
    if (GetParam().model != LineoModel::Lineo630) {
        EXPECT_EQ(rowOf(kFoldingUnit), -1) << "a folding unit offered on a printer that takes none";
        return;
    }
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmOutputOption3TypeMultiFoldingUnit), 0u);
    DestroyWindow(GetParent(list));
    Pump();
    EXPECT_EQ(foldEntries(), 1) << "folds offered without the folding unit";
    list = OpenControl(1011, 2164);
    ASSERT_NE(list, nullptr);
    for (const WORD unit : {kFinisherNa, kFoldingUnit}) {
        const int row = rowOf(unit);
        ASSERT_GE(row, 0) << unit;
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(list, WM_LBUTTONUP, 0, 0);
        Pump();
    }
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmOutputOption3TypeMultiFoldingUnit), 1u);
    DestroyWindow(GetParent(list));
    Pump();
    EXPECT_EQ(foldEntries(), 4) << "the folds of the installed unit";

    // The fold check box is the switch: ticked it folds in half while no type is
    // chosen, cleared it leaves no type standing.
    HWND box = OpenControl(1004, 2894);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectFold), 0u);
    QvexClick(box);
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectFold), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFoldType), 1u) << "ticked without a type: the half fold";
    QvexClick(box);
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectFold), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFoldType), 0u) << "cleared: no fold type";
    DestroyWindow(GetParent(box));
    Pump();
}

// The tray list's orientation column shows a sheet lying as it is loaded, on the
// row's own colour: upright for one feed edge, on its side for the other.
TEST_P(SheetControls, TheTrayListShowsEachTraysSheetTurnedAsItIsLoaded) {
    HWND list = OpenControl(1011, 2166);
    ASSERT_NE(list, nullptr);
    HWND window = GetParent(list);
    ASSERT_GT(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    LONG left = 0;
    for (int column = 0; column < 2; ++column) left += static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    const LONG width = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0));
    auto cell = [&]() {
        RECT row{};
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        return RECT{left, row.top, left + width, row.bottom};
    };
    const COLORREF ground = GetSysColor(COLOR_HIGHLIGHT);  // the first tray is selected
    auto sheetWidth = [&]() {
        ControlPicture picture(list);
        const RECT c = cell();
        // Past the picture the cell is the row's colour, no black block.
        EXPECT_EQ(picture.Others(RECT{c.left + 24, c.top, c.right, c.bottom}, ground), 0);
        EXPECT_GT(picture.Count(RECT{c.left, c.top, c.left + 24, c.bottom}, kBoxFrame), 10) << "no sheet drawn";
        return picture.Columns(RECT{c.left, c.top, c.left + 24, c.bottom}, kWhite);
    };
    const int first = sheetWidth();
    const WORD other = IsDlgButtonChecked(window, kIdc_RADIOLIST_5_1) == BST_CHECKED ? 2175 : 2173;
    QvexClick(GetDlgItem(window, other));
    Pump();
    const int turned = sheetWidth();
    EXPECT_GE(std::max(first, turned) - std::min(first, turned), 5) << first << " / " << turned;
}

// The pictures a user meets beside the controls: the information mark of a locked
// control is a blue disc with a white "i" that fills its window, and a slider's track
// shows its "less to more" wedge over the whole track, low at the left and high at
// the right.
TEST_P(SheetControls, TheInformationMarkAndTheSliderTrackShowTheirPictures) {
    HWND locks = Open(4031, false);
    ASSERT_NE(locks, nullptr);
    DialogPage* lockPage = FindDialogPage(ctx_, kIdd_DIALOG_LIMITATION);
    DialogControlRow* locked = FindControlById(ctx_, lockPage, kIdc_LIMITATION_CHOICE_SOURCETRAY);
    ASSERT_NE(locked, nullptr);
    WriteSnapshotFieldValue(ctx_, GetControlWord(locked, kControlLockFieldOffset), 1);
    ASSERT_NE(IsControlLocked(ctx_, locked), 0);
    RefreshDialogControls(ctx_, lockPage, 1);
    Pump();
    HWND mark = nullptr;
    for (HWND child = GetWindow(locks, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(locked) &&
            GetDlgCtrlID(child) != 3141)
            mark = child;
    ASSERT_NE(mark, nullptr) << "the locked control has no mark";
    {
        ControlPicture picture(mark);
        RECT client{};
        GetClientRect(mark, &client);
        const COLORREF disc = RGB(0, 0, 128);
        EXPECT_GT(picture.Count(client, disc), client.right * client.bottom / 3) << "no blue disc";
        // The "i": white in the disc's middle columns, above and below its middle.
        const LONG middle = client.right / 2;
        const RECT stem{middle - 1, 0, middle + 1, client.bottom};
        EXPECT_GE(picture.Count(stem, kWhite), 12) << "no white i in the disc";
    }
    // The six levels of the colour balance run alike, from less to more.
    const LONG arrow = GetSystemMetrics(SM_CXHSCROLL);
    for (const WORD id : {2264, 2267, 2270, 2273, 2275, 2277}) {
        HWND slider = OpenControl(1038, id);
        ASSERT_NE(slider, nullptr) << id;
        ControlPicture picture(slider);
        RECT client{};
        GetClientRect(slider, &client);
        const LONG middle = client.right / 2;
        const COLORREF wedge = RGB(128, 128, 128);
        const int left = picture.Count(RECT{arrow, 0, middle, client.bottom}, wedge);
        const int right = picture.Count(RECT{middle, 0, client.right - arrow, client.bottom}, wedge);
        EXPECT_GT(picture.Columns(RECT{arrow, 0, client.right - arrow, client.bottom}, wedge),
                  (client.right - 2 * arrow) * 2 / 3)
            << id << ": the track shows no wedge along it";
        EXPECT_GT(right, 2 * left) << id << ": the wedge does not grow to the right: " << left << " / " << right;
        DestroyWindow(GetParent(slider));
        Pump();
    }
    // A slider without a track picture (the density levels) shows the scroll-bar
    // track on both sides of its thumb, and the thumb at the value: level 0 of 0 to 2
    // lies at the left end, next to the button that lowers it, as on the colour
    // balance sliders.
    HWND slider = OpenControl(4024, 3032);
    ASSERT_NE(slider, nullptr);
    SendMessageW(slider, SBM_SETPOS, 0, TRUE);
    InvalidateRect(slider, nullptr, TRUE);
    Pump();
    ControlPicture picture(slider);
    RECT client{};
    GetClientRect(slider, &client);
    const COLORREF track = GetSysColor(COLOR_SCROLLBAR);
    const RECT after{2 * arrow, 0, client.right - arrow, client.bottom};
    EXPECT_GT(picture.Count(after, track), (after.right - after.left) * client.bottom * 3 / 4)
        << "the track between the buttons is not drawn";
    EXPECT_LT(picture.Count(RECT{arrow, 0, 2 * arrow, client.bottom}, track), arrow * client.bottom / 4)
        << "the thumb is not at the value";
}

// The preset icon lists (the Presets page's and the maintenance dialog's): every
// shipped preset as a cell of its picture over its name, side by side, the current
// one selected; on the Presets page each is reached by the arrows and stays chosen.
TEST_P(SheetControls, ThePresetListsShowEveryPresetAsAPictureOverItsName) {
    const WORD lists[][2] = {{1007, 2139}, {1001, 2001}};
    for (const auto& [dialog, id] : lists) {
        const std::string where = std::to_string(dialog) + "/" + std::to_string(id);
        HWND list = OpenControl(dialog, id);
        ASSERT_NE(list, nullptr) << where;
        ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3) << where;
        EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 107) << where;
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0),
                  static_cast<LRESULT>(GetFieldOptionValueById(ctx_, kId_qdmPresetNo)) - 119) << where;
        const RECT first = ListItem(list, 0), second = ListItem(list, 1);
        EXPECT_EQ(first.right - first.left, 108) << where;
        EXPECT_EQ(second.left, first.right) << where << ": not side by side";
        EXPECT_EQ(second.top, first.top) << where;
        ControlPicture picture(list);
        const COLORREF ground = GetSysColor(COLOR_HIGHLIGHT);
        const RECT above{first.left, first.top, first.right, first.bottom - 20};
        EXPECT_GT(picture.Others(above, ground), 300) << where << ": the preset has no picture";
        EXPECT_GT(picture.Count(RECT{first.left, first.bottom - 18, first.right, first.bottom},
                                GetSysColor(COLOR_HIGHLIGHTTEXT)), 20) << where << ": the preset has no name";
        if (dialog != 1001) {
            DestroyWindow(GetParent(list));
            Pump();
            continue;
        }
        RECT client{};
        GetClientRect(list, &client);
        SetFocus(list);
        for (int index = 1; index < 3; ++index) {
            QvexPressKey(VK_RIGHT);
            Pump();
            EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), index);
            EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), 119u + index) << "the chosen preset was given up";
            const RECT item = ListItem(list, index);
            EXPECT_TRUE(item.left >= 0 && item.right <= client.right) << "preset " << index << " is out of view";
        }
    }
}

// Covers, slip sheets and chapters where the model offers them (the 520 and the 630):
// each sheet dialog offers its trays, kinds and media with the current one shown, the
// Covers page opens them as a user does, and the chapter list of a newly installed
// printer takes the pages typed into it.
TEST_P(SheetControls, CoverSlipSheetAndChapterDialogsOfferTheirChoices) {
    const struct {
        WORD dialog;
        WORD lists[4];
    } dialogs[] = {{1030, {2440, 2436, 2470}}, {1031, {2443, 5300, 2863}}, {1043, {2752, 5300, 2865}},
                   {4014, {2846, 5300, 2855}}, {1044, {2781, 2771, 2867, 2791}}};
    const bool offered = GetParam().model != LineoModel::Lineo410;
    for (const auto& d : dialogs) {
        HWND window = Open(d.dialog, false);
        ASSERT_NE(window, nullptr) << d.dialog;
        for (WORD id : d.lists) {
            if (id == 0) continue;
            const std::string where = std::to_string(d.dialog) + "/" + std::to_string(id);
            HWND list = GetDlgItem(window, id);
            ASSERT_NE(list, nullptr) << where;
            EXPECT_EQ(IsWindowEnabled(list) != FALSE, offered) << where;
            if (!offered) continue;
            EXPECT_GT(SendMessageW(list, CB_GETCOUNT, 0, 0), 0) << where << " offers nothing";
            EXPECT_GE(SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << where << " shows no value";
        }
        DestroyWindow(window);
        Pump();
    }
}

// Each of the Covers page's buttons opens the dialog of a sheet or of the chapters: it
// is greyed while its switch is off, so that a press opens nothing, and opens its
// dialog once the switch is ticked (a sheet's tick opens the dialog too).
TEST_P(SheetControls, TheCoversPageOpensTheCoverSlipSheetAndChapterDialogs) {
    if (GetParam().model == LineoModel::Lineo410) GTEST_SKIP() << "the 410 offers no covers or chapters";
    HWND page = Open(1042, false);
    ASSERT_NE(page, nullptr);
    const struct {
        WORD box, button, dialog, setting;
        bool tickOpens;
    } opens[] = {{2071, 4070, 1030, kId_qdmFuncSelectCover, true},
                 {2073, 4073, 1031, kId_qdmFuncSelectMark, true},
                 {2726, 2727, 1044, kId_qdmFuncSelectChapter, false},
                 {4050, 4071, 1043, kId_qdmFuncSelectBack, true},
                 {4051, 4072, 4014, kId_qdmFuncSelectReverseCover, true}};
    for (const auto& o : opens) {
        const std::string where = "1042/" + std::to_string(o.button);
        ASSERT_EQ(GetFieldValue(ctx_, o.setting), 0u) << where;
        HWND button = GetDlgItem(page, o.button);
        ASSERT_NE(button, nullptr) << where;
        EXPECT_FALSE(IsWindowEnabled(button)) << where << " is live while its switch is off";
        const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
        QvexPressControl(page, o.button);
        EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), before) << where << " opened a dialog";
        if (o.tickOpens) {
            ExpectPressOpens(page, o.box, o.dialog);
        } else {
            QvexPressControl(page, o.box);
        }
        Pump();
        EXPECT_EQ(GetFieldValue(ctx_, o.setting), 1u) << where;
        EXPECT_TRUE(IsWindowEnabled(button)) << where << " is greyed while its switch is on";
        ExpectPressOpens(page, o.button, o.dialog);
    }
}

// The stamp dialogs set every property of a stamp that the printers take: a click on a
// style, effect or place button chooses its value, the page range (with First page
// only ticked) and the text's colour take what is typed; the copy guard dialog switches the copy guard pattern.
TEST_P(SheetControls, TheStampAndCopyGuardDialogsSetEveryPropertyThePrinterTakes) {
    const struct {
        WORD dialog, control, setting;
        ULONGLONG value;
    } clicks[] = {{1022, 4053, kId_wdmWmFontStyle, 1}, {1022, 4055, kId_wdmWmFontStyle, 3},
                  {1022, 4057, kId_wdmWmEffect, 1},    {1022, 4058, kId_wdmWmEffect, 2},
                  {1022, 4061, kId_wdmWmPosi, 2},      {1023, 4060, kId_wdmWmPosi, 1},
                  {4017, 4067, kId_qdmCopyProtectFuncSelectCopyGuard, 1}};
    for (const auto& c : clicks) {
        const std::string where = std::to_string(c.dialog) + "/" + std::to_string(c.control);
        HWND window = Open(c.dialog, false);
        ASSERT_NE(window, nullptr) << where;
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, c.control))) << where;
        QvexPressControl(window, c.control);
        EXPECT_EQ(GetFieldValue(ctx_, c.setting), c.value) << where;
        DestroyWindow(window);
        Pump();
    }
    const struct {
        WORD dialog, control, setting;
        const char16_t* text;
        ULONGLONG value;
    } typed[] = {{1022, 4062, kId_wdmWmStartPage, u"2", 2}, {1022, 4063, kId_wdmWmEndPage, u"5", 5},
                 {1022, 4064, kId_wdmWmColorR, u"200", 200}, {1022, 4065, kId_wdmWmColorG, u"10", 10},
                 {1022, 4066, kId_wdmWmColorB, u"0", 0},     {1023, 4063, kId_wdmWmEndPage, u"9", 9}};
    SetFieldValue(ctx_, kId_wdmWmPage, 1);  // the page range is open with First page only ticked
    for (const auto& t : typed) {
        const std::string where = std::to_string(t.dialog) + "/" + std::to_string(t.control);
        HWND box = OpenControl(t.dialog, t.control);
        ASSERT_NE(box, nullptr) << where;
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 0, -1);
        QvexTypeText(t.text);
        EXPECT_EQ(GetFieldValue(ctx_, t.setting), t.value) << where;
        DestroyWindow(GetParent(box));
        Pump();
    }
}

// The dialogs of what a page shows only in part open from a button on that page: the
// orientation, collation and image form dialogs on every printer. Where the printer
// lacks what a dialog sets (a hard disk for job handling, a folding unit, an engine
// that turns the paper, perfect binding for the paper position) its button is greyed,
// a press opens nothing, and the button's item still names its dialog.
TEST_P(SheetControls, EachPartDialogOpensFromItsButtonWhereThePrinterOffersIt) {
    const struct {
        WORD page, button, dialog;
        bool offered;
    } openers[] = {{1002, 3780, 4013, true},  {1002, 3781, 1014, true},  {1002, 3783, 4025, true},
                   {1002, 3782, 1016, false}, {1004, 3784, 4034, false}, {1005, 3785, 4028, false},
                   {1005, 3786, 4018, false}};
    for (const auto& o : openers) {
        const std::string where = std::to_string(o.page) + "/" + std::to_string(o.button);
        HWND page = Open(o.page, false);
        ASSERT_NE(page, nullptr) << where;
        HWND button = GetDlgItem(page, o.button);
        ASSERT_NE(button, nullptr) << where;
        EXPECT_TRUE(IsWindowVisible(button)) << where;
        EXPECT_EQ(IsWindowEnabled(button) != FALSE, o.offered) << where;
        if (o.offered) {
            ExpectPressOpens(page, o.button, o.dialog);
        } else {
            const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
            QvexPressControl(page, o.button);
            EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), before) << where << " opened a dialog while greyed";
            DialogControlRow* row = FindControlById(ctx_, FindDialogPage(ctx_, o.page), o.button);
            ASSERT_NE(row, nullptr) << where;
            EXPECT_EQ(RunNodeTransact(static_cast<ModelOffset>(GetControlItemNode(row)), ctx_), o.dialog) << where;
        }
        DestroyWindow(page);
        Pump();
    }
}

// Every printer feeds the bypass tray as paper source 4 (SOURCE4): the paper source
// list names it as the bypass tray in either language, and no source is called tray 3.
TEST_P(SheetControls, TheSourceListNamesTheBypassTray) {
    const WORD bypass = FindValueSymbolByName("SOURCE4")->optionId;
    const struct {
        DWORD language;
        std::u16string bypass, third;
    } languages[] = {{kEnglish, u"Bypass tray", u"Tray 3"}, {kGerman, u"Stapelanlage", u"Fach 3"}};
    for (const auto& l : languages) {
        UseLanguage(l.language);
        HWND list = OpenControl(1002, 2007);
        ASSERT_NE(list, nullptr) << l.language;
        int named = 0;
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[128] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            EXPECT_NE(std::u16string(text), l.third) << l.language;
            if (std::u16string(text) != l.bypass) continue;
            ++named;
            EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), bypass) << l.language;
        }
        EXPECT_EQ(named, 1) << l.language;
        DestroyWindow(GetParent(list));
        Pump();
    }
}

// The page-layout kinds and the N-up types agree: each kind offered has an N-up type
// of that kind, and each N-up type's kind is offered.
TEST_P(SheetControls, EveryPageLayoutKindHasItsNupTypes) {
    std::set<DWORD> kinds, typeKinds;
    ForEachOfferedOption(ctx_, GetItemNode(kId_qdmNUPPOSTKind, ctx_), [&](DWORD code) {
        const ValueSymbolRow* kind = FindValueSymbolByOption(kId_qdmNUPPOSTKind, static_cast<WORD>(code));
        EXPECT_NE(kind, nullptr) << code;
        if (kind != nullptr) kinds.insert(kind->fieldValue);
        return true;
    });
    ForEachOfferedOption(ctx_, GetItemNode(kId_qdmNUPType, ctx_), [&](DWORD code) {
        const ValueSymbolRow* type = FindValueSymbolByOption(kId_qdmNUPType, static_cast<WORD>(code));
        EXPECT_NE(type, nullptr) << code;
        if (type != nullptr && GetNupKindForNupType(type->fieldValue) != 0)
            typeKinds.insert(GetNupKindForNupType(type->fieldValue));
        return true;
    });
    EXPECT_FALSE(kinds.empty());
    EXPECT_EQ(kinds, typeKinds);
}

// Colour adjustment on every printer (all three are colour printers): the user quality
// and colour balance pages offer their choices and show the values held; a scroll bar
// moves the whole page's value, or, after an object button, that object's own; black
// and white greys what only colour needs; the Print Quality page opens the sheet.
TEST_P(SheetControls, TheColourPagesAdjustTheWholePageOrEachObject) {
    HWND quality = Open(1021, false);
    ASSERT_NE(quality, nullptr);
    const struct {
        WORD id;
        LRESULT entries;
    } lists[] = {{2251, 2}, {2709, 3}, {2258, 5}};
    for (const auto& l : lists) {
        HWND list = GetDlgItem(quality, l.id);
        ASSERT_NE(list, nullptr) << l.id;
        EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), l.entries) << l.id;
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << l.id << " shows no value";
    }
    WCHAR text[64] = {};
    SendMessageW(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_ADJUSTMODE), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Per object");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_DITHER)));
    EXPECT_EQ(IsDlgButtonChecked(quality, kIdc_USER_PQC_CHOICE_CHARBLACK), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(quality, kIdc_USER_PQC_CHOICE_COLORREVISION), BST_UNCHECKED);

    HWND balance = Open(1038, false);
    ASSERT_NE(balance, nullptr);
    auto step = [&](WORD bar) {
        SendMessageW(balance, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(GetDlgItem(balance, bar)));
        Pump();
    };
    SetFieldValue(ctx_, kId_qdmBrightness, static_cast<ULONGLONG>(-50));
    RefreshDialogControls(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_USER_BALANCE), 1);
    step(2264);
    EXPECT_EQ(static_cast<signed char>(GetFieldValue(ctx_, kId_qdmBrightness)), -49);
    GetDlgItemTextW(balance, kIdc_USER_BALANCE_EDIT_BRIGHTNESS, text, 64);
    EXPECT_EQ(std::u16string(text), u"-49");
    // Per object, chosen on the user quality page: the bars show the text's values at
    // once; Images shows and moves the images' own; Overall gives the whole page's back.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(balance, kIdc_USER_BALANCE_CHOICE_2637))) << "an object button while the whole page is adjusted";
    DestroyWindow(balance);
    DestroyWindow(quality);
    Pump();
    quality = Open(1021, false);
    ASSERT_NE(quality, nullptr);
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_ADJUSTMODE), 1);
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmAdjustMode), 1u);
    balance = Open(1038, false);
    ASSERT_NE(balance, nullptr);
    GetDlgItemTextW(balance, kIdc_USER_BALANCE_EDIT_BRIGHTNESS, text, 64);
    EXPECT_EQ(std::u16string(text), u"0") << "the text's brightness";
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(balance, kIdc_USER_BALANCE_CHOICE_2637)));
    QvexPressControl(balance, kIdc_USER_BALANCE_CHOICE_2637);
    step(2273);
    EXPECT_EQ(static_cast<signed char>(GetFieldValue(ctx_, kId_wdmColorBalanceRImage)), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmColorBalanceR), 0u);
    GetDlgItemTextW(balance, kIdc_USER_BALANCE_EDIT_BRIGHTNESS, text, 64);
    EXPECT_EQ(std::u16string(text), u"0") << "the images' brightness";
    QvexPressControl(balance, kIdc_USER_BALANCE_CHOICE_2633);
    GetDlgItemTextW(balance, kIdc_USER_BALANCE_EDIT_BRIGHTNESS, text, 64);
    EXPECT_EQ(std::u16string(text), u"-49");

    SetFieldValue(ctx_, kId_dmColor, 1);
    RefreshDialogControls(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_USER_BALANCE), 1);
    for (WORD id : {2269, 2270, 2272, 2273, 2274, 2275, 2276, 2277, 2278, 2279})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(balance, id))) << id << " in black and white";
    for (WORD id : {2263, 2264, 2266, 2267}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(balance, id))) << id;
    SetFieldValue(ctx_, kId_dmColor, 2);

}

// Colour matching on every printer: the user quality sheet's matching type, rendering
// intent, colour mode and colour table read as words with the held value shown; the
// Profiles button opens the profiles dialog, whose Add takes a profile file of this
// printer under a name, lists it, selects it and sends it with the job; a file of
// another maker is refused with a message; Delete takes the profile out again.
TEST_P(SheetControls, ColourMatchingOffersNamedChoicesAndTheProfilesAUserAdds) {
    HWND quality = Open(1021, false);
    ASSERT_NE(quality, nullptr);
    auto entries = [](HWND list) {
        std::vector<std::u16string> texts;
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[128] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        return texts;
    };
    auto shown = [&](HWND list) {
        const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        return at < 0 ? std::u16string(u"<none>") : entries(list)[static_cast<size_t>(at)];
    };
    const struct {
        WORD id;
        std::vector<std::u16string> texts;
        const char16_t* value;
    } lists[] = {
        {2253, {u"Printer", u"Driver", u"System"}, u"Printer"},
        {2574, {u"Perceptual", u"Saturation", u"Relative colorimetric", u"Absolute colorimetric"}, u"Perceptual"},
        {2260, {u"Colour", u"Greyscale", u"Black only"}, u"Colour"},
        {2256, {u"Standard", u"Photographic", u"Vivid", u"Off"}, u"Standard"},
    };
    for (const auto& l : lists) {
        HWND list = GetDlgItem(quality, l.id);
        ASSERT_NE(list, nullptr) << l.id;
        EXPECT_TRUE(IsWindowEnabled(list)) << l.id;
        EXPECT_EQ(entries(list), l.texts) << l.id;
        EXPECT_EQ(shown(list), l.value) << l.id;
    }
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_QUALITY_CHOICE_ICMINTENT), 2);
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmICMIntent), 2u);
    // Per object, matched by the driver, the images keep a colour mode and a rendering
    // intent of their own; the whole page's stay as they were.
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_ICMTYPE), 1);
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_ADJUSTMODE), 1);
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_ADJUSTOBJECT), 2);
    Pump();
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_COLORMODE), 1);
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_QUALITY_CHOICE_ICMINTENT), 3);
    Pump();
    EXPECT_EQ(shown(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_COLORMODE)), u"Greyscale");
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmColorModeImage), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmICMIntentImage), 3u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmColorMode), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmICMIntent), 2u);
    QvexSelectComboEntry(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_ADJUSTMODE), 0);
    Pump();
    EXPECT_EQ(shown(GetDlgItem(quality, kIdc_USER_PQC_CHOICE_COLORMODE)), u"Colour") << "the whole page's colour mode again";

    std::string profile(64, '\0');
    for (auto [at, bytes] : {std::pair<size_t, const char*>{4, "VCMS"}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, "VORN"}})
        profile.replace(at, 4, bytes);
    ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\office.qcm", profile));
    ASSERT_TRUE(WriteMachineFile(u"C:\\icc\\other.qcm", std::string(64, 'x')));
    ExpectPressOpens(quality, 5218, 4010);

    HWND list = OpenControl(4010, 2256);
    ASSERT_NE(list, nullptr);
    HWND dialog = GetParent(list);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kIdc_USER_ICMMODE_BUTTON_DELETE))) << "Delete while no profile of the user's is chosen";
    auto add = [&](const char16_t* name, const char16_t* path) {
        QvexAnswerWith(QvexModalKind::Dialog, [&](HWND d) {
            for (auto [id, text] : {std::pair<WORD, const char16_t*>{2823, name}, {2825, path}}) {
                SetFocus(GetDlgItem(d, id));
                QvexTypeText(text);
                QvexPumpMessages();
            }
            QvexPressControl(d, IDOK);
        });
        QvexPressControl(dialog, kIdc_USER_ICMMODE_BUTTON_ADD);
        Pump();
    };
    add(u"Office paper", u"C:\\icc\\other.qcm");
    ASSERT_FALSE(QvexModalRunsOf(QvexModalKind::MessageBox).empty()) << "a file of another maker taken silently";
    EXPECT_EQ(GetCmmCount(ctx_), 0);
    add(u"Office paper", u"C:\\icc\\office.qcm");
    ASSERT_EQ(GetCmmCount(ctx_), 1);
    EXPECT_EQ(entries(list).back(), u"Office paper");
    EXPECT_EQ(shown(list), u"Office paper");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmColorMatchingMode), 200u);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kIdc_USER_ICMMODE_BUTTON_DELETE)));
    QvexPressControl(dialog, kIdc_USER_ICMMODE_BUTTON_DELETE);
    Pump();
    EXPECT_EQ(GetCmmCount(ctx_), 0);
    EXPECT_EQ(entries(list).size(), 4u);
}

// The Print Quality page's Colour Adjustment button opens the user quality sheet.
// Toner saving on the Print Quality page: the level is greyed until toner saving is
// ticked and offers the engine's levels by name; Custom sets densities per object and
// opens the Density dialog, whose sliders move the numbers shown beside them (left
// lighter, right darker) into the record; Cancel there gives the densities back.
TEST_P(SheetControls, TonerSavingSetsItsLevelAndDensitiesPerObject) {
    HWND page = Open(1006, false);
    ASSERT_NE(page, nullptr);
    HWND level = GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_TONERSAVE_LEVEL), densities = GetDlgItem(page, kIdc_PRINTQUALITY_BUTTON_DENSITY);
    ASSERT_TRUE(level != nullptr && densities != nullptr);
    EXPECT_TRUE(IsWindowVisible(level) && IsWindowVisible(densities));
    EXPECT_FALSE(IsWindowEnabled(level)) << "the level while toner saving is off";
    EXPECT_FALSE(IsWindowEnabled(densities));
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_TONERSAVE)));
    QvexClick(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_TONERSAVE));
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectTonerSave), 1u);
    ASSERT_TRUE(IsWindowEnabled(level));
    std::vector<std::u16string> names;
    for (LRESULT i = 0; i < SendMessageW(level, CB_GETCOUNT, 0, 0); ++i) {
        WCHAR text[64] = {};
        SendMessageW(level, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.emplace_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Standard", u"Maximum", u"Custom"}));
    EXPECT_EQ(SendMessageW(level, CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(densities)) << "densities of their own only with Custom";
    QvexSelectComboEntry(level, 2);
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTonerSave), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTonerSaveDensityType), 256u);
    ASSERT_TRUE(IsWindowEnabled(densities));

    struct Step {
        WORD bar, edit;
        WPARAM code;
        WORD setting;
        ULONGLONG value;
        const char16_t* shown;
    };
    const Step steps[] = {
        {3032, 3031, SB_LINELEFT, kId_qdmTonerSaveDensityText, 0, u"0"},
        {3035, 3034, SB_LINELEFT, kId_qdmTonerSaveDensityLine, 0, u"0"},
        {3038, 3037, SB_LINERIGHT, kId_qdmTonerSaveDensityImage, 2, u"2"},
    };
    for (const bool accept : {false, true}) {
        bool opened = false;
        QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
            opened = GetDlgItem(dialog, kIdc_DENSITY_EDIT_TEXT) != nullptr;
            for (const Step& s : steps) {
                SendMessageW(dialog, WM_HSCROLL, s.code, reinterpret_cast<LPARAM>(GetDlgItem(dialog, s.bar)));
                QvexPumpMessages();
                WCHAR text[16] = {};
                GetDlgItemTextW(dialog, s.edit, text, 16);
                EXPECT_EQ(std::u16string(text), s.shown) << s.edit;
                EXPECT_EQ(GetFieldValue(ctx_, s.setting), s.value) << s.setting;
            }
            QvexPressControl(dialog, accept ? IDOK : IDCANCEL);
        });
        QvexPressControl(page, kIdc_PRINTQUALITY_BUTTON_DENSITY);
        Pump();
        ASSERT_TRUE(opened) << "Density... opened nothing";
        EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).back().templateId, 4024);
        for (const Step& s : steps) EXPECT_EQ(GetFieldValue(ctx_, s.setting), accept ? s.value : 1u) << s.setting;
    }
    // Back to a level of the engine: the densities are no longer the page's to open.
    QvexSelectComboEntry(level, 1);
    Pump();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTonerSave), 2u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTonerSaveDensityType), 2u);
    EXPECT_FALSE(IsWindowEnabled(densities));
}

// Colour Adjustment opens the colour sheet at its first page, also while a user
// setting slot is selected beside it (Register's dialog must not open instead).
TEST_P(SheetControls, TheQualityPageOpensTheColourAdjustmentSheet) {
    HWND page = Open(1006, false);
    ASSERT_NE(page, nullptr);
    ASSERT_GE(SendMessageW(GetDlgItem(page, kIdc_PRINTQUALITY_CHOICE_USER_TYPE), CB_GETCURSEL, 0, 0), 0) << "a slot is selected";
    bool opened = false, onColourPage = false;
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        opened = true;
        HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        onColourPage = current != nullptr && GetDlgItem(current, kIdc_USER_QUALITY_EDIT_NAME) != nullptr;
        QvexPressControl(sheet, IDCANCEL);
    });
    const size_t dialogs = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexPressControl(page, kIdc_PRINTQUALITY_BUTTON_ADJUST);
    EXPECT_TRUE(opened) << "Colour Adjustment opened nothing";
    EXPECT_TRUE(onColourPage) << "the sheet did not start at the colour adjustment page";
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), dialogs) << "a dialog opened instead of the sheet";
}

// Settings Status... on the print-quality page opens the settings status dialog,
// which paints the quality in force into its list as it is shown.
TEST_P(SheetControls, TheQualityPageShowsTheSettingsStatus) {
    HWND page = Open(1006, false);
    ASSERT_NE(page, nullptr);
    HWND button = GetDlgItem(page, kIdc_PRINTQUALITY_BUTTON_STATUS);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button));
    std::u16string shown;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
        QvexPumpMessages();
        std::vector<WCHAR> text(10240);
        GetDlgItemTextW(dialog, kIdc_STATUS_LIST, text.data(), 10240);
        shown = text.data();
        QvexPressControl(dialog, IDOK);
    });
    const size_t dialogs = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexPressControl(page, kIdc_PRINTQUALITY_BUTTON_STATUS);
    Pump();
    ASSERT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), dialogs + 1) << "Settings Status... opened nothing";
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).back().templateId, 1020);
    std::vector<WCHAR> expected(10240);
    WriteSummaryText(ctx_, FindSummaryList(2248)->record, expected.data(), 10240);
    EXPECT_EQ(shown, std::u16string(expected.data()));
    EXPECT_EQ(shown.rfind(u"Resolution: ", 0), 0u) << "the list starts with the resolution";
}

// The visible lines of a row list that draw anything (a number, a cell, a line), but
// the selected line, which draws its highlight.
std::vector<int> DrawnLines(HWND list) {
    std::vector<int> drawn;
    ControlPicture picture(list);
    RECT client{};
    GetClientRect(list, &client);
    const auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (auto line = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); line < count; ++line) {
        const RECT item = ListItem(list, line);
        if (item.bottom > client.bottom) break;
        if (line == selected) continue;
        if (picture.Others(item, picture.At(item.left + 2, item.top + 2)) != 0) drawn.push_back(line);
    }
    return drawn;
}

// A new printer of a model with chapters takes chapter pages typed into the chapter
// dialog. Its chapter lists (the dialog's and the Covers page's) hold and show no
// line while they hold no chapter, and a line for each chapter once it does.
TEST_P(SheetControls, ANewPrinterTakesChapterPagesTypedIntoTheChapterList) {
    const int rows = ReadIniInt(GetPrinterSectionName(ctx_), u"ChapterMax", 0, GetUserIniPath(ctx_));
    if (GetParam().model == LineoModel::Lineo410) {
        EXPECT_EQ(rows, 0) << "a model without chapters gets no chapter list";
        return;
    }
    EXPECT_EQ(rows, 100);
    EXPECT_EQ(ReadIniInt(GetPrinterSectionName(ctx_), u"ChapterTrayMax", 0, GetUserIniPath(ctx_)), 3);
    HWND covers = Open(1042, false);
    ASSERT_NE(covers, nullptr);
    EXPECT_EQ(DrawnLines(GetDlgItem(covers, kIdc_CVRMARK_CHOICE_CHAPTERLIST)), std::vector<int>{})
        << "the Covers page's empty chapter list shows numbered lines";
    DestroyWindow(covers);
    HWND dialog = Open(1044, false);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, kIdc_CHAPTER_CHOICE_CHAPTER);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(DrawnLines(list), std::vector<int>{}) << "the empty chapter list shows numbered lines";
    SetFocus(GetDlgItem(dialog, kIdc_CHAPTER_PAGE));
    QvexTypeText(u"3,5-6");
    QvexPumpMessages();
    QvexPressControl(dialog, kIdc_CHAPTER_BUTTON_ADD);
    EXPECT_EQ(GetChapterCount(ctx_), 3);
    EXPECT_TRUE(QvexModalRunsOf(QvexModalKind::MessageBox).empty()) << "the Add was refused";
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(list, LB_SETTOPINDEX, 0, 0);
    InvalidateRect(list, nullptr, TRUE);
    Pump();
    EXPECT_EQ(DrawnLines(list), (std::vector<int>{0, 1, 2}));
}

// The chapter dialog's Delete All is live only while the list holds a chapter, and
// Delete only while the row selected holds one: greyed when the dialog opens empty,
// live after Add, greyed again once Delete All emptied the list.
TEST_P(SheetControls, TheChapterDialogsDeleteButtonsAreLiveOnlyWithAChapterToDelete) {
    if (GetParam().model == LineoModel::Lineo410) return;  // greyed whole: see the test below
    AsAUserOpens(kIdd_DIALOG_CHAPTER);
    HWND dialog = Open(kIdd_DIALOG_CHAPTER, false);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, kIdc_CHAPTER_CHOICE_CHAPTER);
    HWND deleteOne = GetDlgItem(dialog, kIdc_CHAPTER_BUTTON_DELL), deleteAll = GetDlgItem(dialog, kIdc_CHAPTER_BUTTON_DELLALL);
    ASSERT_NE(deleteAll, nullptr);
    EXPECT_FALSE(IsWindowEnabled(deleteAll)) << "Delete All is live with an empty list";
    EXPECT_FALSE(IsWindowEnabled(deleteOne)) << "Delete is live with an empty list";
    SetFocus(GetDlgItem(dialog, kIdc_CHAPTER_PAGE));
    QvexTypeText(u"2,4");
    QvexPumpMessages();
    QvexPressControl(dialog, kIdc_CHAPTER_BUTTON_ADD);
    Pump();
    ASSERT_EQ(GetChapterCount(ctx_), 2);
    EXPECT_TRUE(IsWindowEnabled(deleteAll)) << "Delete All stays grey after Add";
    EXPECT_TRUE(IsWindowEnabled(deleteOne)) << "Delete stays grey with the new chapter selected";
    // The list holds no line below the chapters, none that holds nothing to delete.
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    QvexSelectListEntry(list, 0);
    Pump();
    EXPECT_TRUE(IsWindowEnabled(deleteOne)) << "Delete stays grey on a chapter";
    QvexAnswerMessageBox(IDOK);
    QvexPressControl(dialog, kIdc_CHAPTER_BUTTON_DELLALL);
    Pump();
    EXPECT_EQ(GetChapterCount(ctx_), 0);
    EXPECT_FALSE(IsWindowEnabled(deleteAll)) << "Delete All is live after it emptied the list";
    EXPECT_FALSE(IsWindowEnabled(deleteOne)) << "Delete is live after Delete All";
    AsAUserCancels();
}

// Every line of the four settings summaries reads as words or a value in its unit on
// each printer: no option id, address or "not string-ID" in place of a value.
TEST_P(SheetControls, EverySummaryLineReadsAsWords) {
    static const std::regex bareNumber(R"(.*[0-9]{5,}.*|.*is not string-ID.*)");
    for (WORD control : {2248, 3086, 2148, 3164}) {
        std::vector<WCHAR> text(10240);
        WriteSummaryText(ctx_, FindSummaryList(control)->record, text.data(), 10240);
        std::stringstream lines(std::string(text.begin(), std::find(text.begin(), text.end(), u'\0')));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();  // "." matches no line end
            EXPECT_FALSE(std::regex_match(line, bareNumber)) << control << ": " << line;
        }
    }
}

// The printer status dialog lists the quality in force in words on each printer, in
// either language: the resolution chosen, black text, and the colour adjustments made
// for the whole page or, once chosen per object, those of text, lines and images.
TEST_P(SheetControls, TheStatusDialogListsTheQualityInForceInWords) {
    auto statusLines = [&] {
        HWND dialog = Open(1020, false);
        EXPECT_NE(dialog, nullptr);
        std::vector<std::u16string> lines;
        if (dialog == nullptr) return lines;
        BuildSettingsSummary(ctx_, dialog, 2248);
        WCHAR text[4096] = {};
        GetDlgItemTextW(dialog, kIdc_STATUS_LIST, text, 4096);
        std::u16string all(text);
        for (size_t start = 0, end; start <= all.size(); start = end + 2) {
            end = all.find(u"\r\n", start);
            if (end == std::u16string::npos) end = all.size();
            lines.push_back(all.substr(start, end - start));
        }
        DestroyWindow(dialog);
        return lines;
    };
    const std::u16string rule(40, u'-');
    // Smoothing, printing as an image, colour processing and text as bitmaps are the
    // driver's quality settings, which no printer describes: they read On or Off.
    EXPECT_EQ(statusLines(),
              (std::vector<std::u16string>{u"Resolution: 600 dpi", u"Smoothing: Off", u"Edge smoothing: Off",
                                           u"Black text in black only: On", u"Print as image: Off",
                                           u"Colour processing: Off", u"Toner saving: Off", u"Send text as bitmaps: Off",
                                           rule, u"Colour adjustment", u"Dithering: Automatic", u"Brightness: 0",
                                           u"Contrast: 0"}));
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 1200);
    SetFieldValue(ctx_, kId_qdmAdjustMode, 1);
    SetFieldValue(ctx_, kId_wdmDitherTypeText, 258);
    SetFieldValue(ctx_, kId_wdmDitherTypeLine, 259);
    SetFieldValue(ctx_, kId_wdmDitherTypeImage, 258);
    SetFieldValue(ctx_, kId_wdmBrightnessImage, static_cast<ULONGLONG>(-10));
    SetFieldValue(ctx_, kId_qdmQualityFuncTextBitmap, 1);
    EXPECT_EQ(statusLines(), (std::vector<std::u16string>{
                                 u"Resolution: 1200 dpi", u"Smoothing: Off", u"Edge smoothing: Off",
                                 u"Black text in black only: On", u"Print as image: Off", u"Colour processing: Off",
                                 u"Toner saving: Off", u"Send text as bitmaps: On", rule,
                                 u"Per object", u"Text",
                                 u"Dithering: Photo", u"Brightness: 0", u"Contrast: 0", u"Lines", u"Dithering: Graphics",
                                 u"Brightness: 0", u"Contrast: 0", u"Images", u"Dithering: Photo", u"Brightness: -10",
                                 u"Contrast: 0"}));
    UseLanguage(kGerman);
    const auto german = statusLines();
    ASSERT_FALSE(german.empty());
    EXPECT_EQ(german[0], u"Auflösung: 1200 dpi");
    EXPECT_EQ(german[7], u"Text als Bitmaps senden: Ein");
    EXPECT_EQ(german[9], u"Pro Objekt");
}

// A new printer's ten user paper sizes are the shipped ones, A4 from the bypass tray,
// each under its slot's name: none is an empty slot shown as 0 x 0.
TEST_P(SheetControls, ANewPrintersUserPaperSizesAreTheShippedSizes) {
    HWND dialog = Open(1017, false);
    ASSERT_NE(dialog, nullptr);
    HWND entries = GetDlgItem(dialog, kIdc_FREESIZE_CHOICE_ENTRY);
    ASSERT_EQ(SendMessageW(entries, CB_GETCOUNT, 0, 0), 10);
    // The shipped sizes are A4, shown in the unit the installed printer displays.
    const std::u16string size = GetFieldValue(ctx_, kId_qdmDspUnit) == 1 ? u"(8.27 x 11.70inch)" : u"(210.0 x 297.0mm)";
    for (int i = 0; i < 10; ++i) {
        WCHAR text[128] = {};
        SendMessageW(entries, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(text), u"User Size " + std::u16string(i == 9 ? u"10" : std::u16string(1, u'1' + i)) + size);
    }
    WCHAR name[64] = {};
    GetDlgItemTextW(dialog, kIdc_FREESIZE_EDIT_NAME, name, 64);
    EXPECT_EQ(std::u16string(name), u"User Size 1");
}

// The preset page's Default Settings button acts when pressed: the default preset and
// its settings come back after a hand change.
TEST_P(SheetControls, TheDefaultSettingsButtonBringsTheDefaultPresetBack) {
    HWND page = Open(1001, false);
    ASSERT_NE(page, nullptr);
    // A hand change, seen by the page's refresh, gives the preset up.
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    RefreshDialogControls(ctx_, FindDialogPage(ctx_, kIdd_PRESET), 0);
    QvexPumpMessages();
    ASSERT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), 118u);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdc_PRESET_BUTTON_DEFAULT)));
    QvexPressControl(page, kIdc_PRESET_BUTTON_DEFAULT);
    QvexPumpMessages();
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), 119u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectNup), 0u);
}

// Once a setting is changed by hand no stored preset is in force: every page's preset
// list says so in words, in either language, instead of showing an empty box.
TEST_P(SheetControls, APresetListNamesSettingsChangedByHand) {
    const struct {
        DWORD language;
        const char16_t* shown;
    } languages[] = {{kEnglish, u"Changed settings"}, {kGerman, u"Ge\u00E4nderte Einstellungen"}};
    for (const auto& l : languages) {
        UseLanguage(l.language);
        HWND page = Open(1002, false);
        ASSERT_NE(page, nullptr);
        SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1 - GetFieldValue(ctx_, kId_qdmFuncSelectNup));
        RefreshDialogControls(ctx_, FindDialogPage(ctx_, kIdd_BASIC), 0);
        QvexPumpMessages();
        ASSERT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), 118u);
        EXPECT_EQ(SelectedComboText(page, kIdc_BASIC_CHOICE_PRESETNAME), l.shown) << l.language;
        DestroyWindow(page);
        Pump();
        HWND layout = Open(1003, false);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(SelectedComboText(layout, kIdc_EDIT_CHOICE_PRESETNAME), l.shown) << l.language;
        DestroyWindow(layout);
        Pump();
    }
}

// The image and overlay stamp dialogs' Browse buttons open the file dialog of their
// kind; the file chosen there is the stamp's file.
TEST_P(SheetControls, TheStampDialogsTakeTheFileChosenThroughBrowse) {
    std::string bitmap(54, '\0');
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    bitmap[14] = 40;
    ASSERT_TRUE(WriteMachineFile(u"C:\\pictures\\logo.bmp", bitmap));
    ASSERT_TRUE(WriteMachineFile(u"C:\\forms\\letter.qpo", std::string(64, 'x')));
    const struct {
        WORD dialog, button, box;
        const char16_t* path;
    } cases[] = {{1023, 3870, 2341, u"C:\\pictures\\logo.bmp"}, {1037, 3871, 2586, u"C:\\forms\\letter.qpo"}};
    for (const auto& c : cases) {
        HWND window = Open(c.dialog, false);
        ASSERT_NE(window, nullptr) << c.dialog;
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(window, c.button))) << c.dialog;
        const size_t before = QvexModalRunsOf(QvexModalKind::FileDialog).size();
        QvexAnswerFile(c.path);
        QvexPressControl(window, c.button);
        Pump();
        ASSERT_EQ(QvexModalRunsOf(QvexModalKind::FileDialog).size(), before + 1) << c.dialog << ": Browse opened nothing";
        WCHAR shown[260] = {}, held[260] = {};
        GetDlgItemTextW(window, c.box, shown, 260);
        EXPECT_EQ(std::u16string(shown), c.path) << c.dialog;
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmWmImage), held);
        EXPECT_EQ(std::u16string(held), c.path) << c.dialog;
        DestroyWindow(window);
        Pump();
    }
}

// The density dialog's level list sets the three densities at once. It shows the
// level text, lines and photos share when the dialog opens, and none once a slider
// has set one of them apart.
TEST_P(SheetControls, TheDensityLevelSetsEveryObjectsDensity) {
    HWND dialog = Open(4024, false);
    ASSERT_NE(dialog, nullptr);
    HWND levels = GetDlgItem(dialog, kIdc_DENSITY_CHOICE_3029);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(SendMessageW(levels, CB_GETCOUNT, 0, 0), 3);
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmTonerSaveDensityText), 1u);
    EXPECT_EQ(SendMessageW(levels, CB_GETCURSEL, 0, 0), 1) << "the level all three objects print at";
    SendMessageW(dialog, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kIdc_DENSITY_SCROLLBAR_LINE)));
    Pump();
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmTonerSaveDensityLine), 2u);
    EXPECT_EQ(SendMessageW(levels, CB_GETCURSEL, 0, 0), CB_ERR) << "a level while the lines print darker";
    QvexSelectComboEntry(levels, 2);
    Pump();
    for (const auto& [setting, edit] : {std::pair<WORD, int>{kId_qdmTonerSaveDensityText, 3031},
                                        {kId_qdmTonerSaveDensityLine, 3034}, {kId_qdmTonerSaveDensityImage, 3037}}) {
        EXPECT_EQ(GetFieldValue(ctx_, setting), 2u) << setting;
        WCHAR text[16] = {};
        GetDlgItemTextW(dialog, edit, text, 16);
        EXPECT_EQ(std::u16string(text), u"2") << edit;
    }
}

// The Layout page's Restore Defaults acts when pressed: pages per sheet and the copy
// guard go back to the model's defaults through the button's item.
TEST_P(SheetControls, TheLayoutPagesRestoreDefaultsPutsItsChoicesBack) {
    HWND page = Open(1003, false);
    ASSERT_NE(page, nullptr);
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    SetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect, 1);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdc_EDIT_BUTTON_DEFAULT)));
    QvexPressControl(page, kIdc_EDIT_BUTTON_DEFAULT);
    QvexPumpMessages();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectNup), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect), 0u);
}

// The option of setting `field` named `name` in the value symbols, or 0.
DWORD OptionNamed(WORD field, const char* name) {
    for (const ValueSymbolTable* table : {&kValueSymbolTable1, &kValueSymbolTable2})
        for (SHORT i = 0; i < table->count; ++i)
            if (static_cast<WORD>(table->rows[i].fieldId) == field && table->rows[i].name != nullptr &&
                std::string(table->rows[i].name) == name)
                return table->rows[i].optionId;
    return 0;
}

// The option a drop-down shows selected, or 0 when it shows none.
DWORD ShownOption(HWND combo) {
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Whether the Finishing page's preview draws picture `name` (its rule leaves it open).
bool PreviewDraws(SettingsContext* ctx, const char* name) {
    const auto node = static_cast<ModelOffset>(GetControlItemNode(FindControlById(ctx, FindDialogPage(ctx, kIdd_FINISH), kIdc_FINISH_PREVIEW_2039)));
    const ValueSymbolRow* picture = FindValueSymbolByName(name);
    return node != 0 && picture != nullptr && IsOptionDisabled(node, picture->optionId, ctx) == 0;
}

// The Finishing page's Restore Defaults acts when pressed: collation, stapling and
// punching go back to the model's defaults, and the lists show them.
TEST_P(SheetControls, TheFinishingPagesRestoreDefaultsPutsItsChoicesBack) {
    const bool finisher = GetParam().model != LineoModel::Lineo410;
    if (finisher) SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
    HWND page = Open(1004, false);
    ASSERT_NE(page, nullptr);
    const struct {
        WORD type, switchId;
        const char* chosen;
        WORD list;
        bool needsFinisher;
    } choices[] = {{kId_qdmSortType, kId_qdmFuncSelectSort, "SORT", 5300, false},
                   {kId_qdmStapleType, kId_qdmFuncSelectStaple, "LEFTTOP", 2099, true},
                   {kId_qdmPunchType, kId_qdmFuncSelectPunch, "LEFT", 2101, true}};
    for (const auto& c : choices) {
        if (c.needsFinisher && !finisher) continue;
        ASSERT_NE(OptionNamed(c.type, c.chosen), 0u) << c.chosen;
        SetFieldOptionValueById(ctx_, c.type, OptionNamed(c.type, c.chosen));
        SetFieldValue(ctx_, c.switchId, 1);
    }
    RefreshDialogControls(ctx_, FindDialogPage(ctx_, kIdd_FINISH), 1);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, kIdc_FINISH_BUTTON_DEFAULT)));
    QvexPressControl(page, kIdc_FINISH_BUTTON_DEFAULT);
    QvexPumpMessages();
    for (const auto& c : choices) {
        if (c.needsFinisher && !finisher) continue;
        EXPECT_EQ(GetFieldValue(ctx_, c.switchId), 0u) << c.chosen;
        EXPECT_EQ(GetFieldOptionValueById(ctx_, c.type), OptionNamed(c.type, "OFF")) << c.chosen;
        EXPECT_EQ(ShownOption(GetDlgItem(page, c.list)), OptionNamed(c.type, "OFF")) << c.list;
    }
    if (finisher) {
        EXPECT_FALSE(PreviewDraws(ctx_, "PICTURE6050")) << "the preview keeps the staple";
    }
}

// The collation dialog's kind list acts as the pages' collation lists do: a kind chosen
// switches collation on (the tick shows it), Off switches it off, so the job carries
// what the list shows; the tick takes a kind with it.
TEST_P(SheetControls, TheCollationDialogsKindSwitchesCollation) {
    HWND dialog = Open(1014, false);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, kIdc_SORT_CHOICE_SORTTYPE);
    ASSERT_TRUE(IsWindowEnabled(list));
    for (const char* kind : {"SORT", "OFF"}) {
        const DWORD option = OptionNamed(kId_qdmSortType, kind);
        LRESULT at = -1;
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
            if (static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == option) at = i;
        ASSERT_GE(at, 0) << kind;
        QvexSelectComboEntry(list, static_cast<int>(at));
        Pump();
        const ULONGLONG on = std::string(kind) == "OFF" ? 0u : 1u;
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmSortType), option) << kind;
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectSort), on) << kind;
        EXPECT_EQ(IsDlgButtonChecked(dialog, kIdc_SORT_CHECK_SORT), static_cast<UINT>(on)) << kind;
        EXPECT_EQ(ShownOption(list), option) << kind;
    }
    // The tick collates by the plain kind while the list stands on Off; clearing it
    // sets the list to Off.
    for (const char* kind : {"SORT", "OFF"}) {
        QvexPressControl(dialog, kIdc_SORT_CHECK_SORT);
        Pump();
        const DWORD option = OptionNamed(kId_qdmSortType, kind);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectSort), std::string(kind) == "OFF" ? 0u : 1u) << kind;
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmSortType), option) << kind;
        EXPECT_EQ(ShownOption(list), option) << kind;
    }
}

// A list of a type whose switch a program turned off (the type left as it was) shows
// Off, as the job then carries Off, and the preview draws none of it; with the switch
// on the list shows the type again.
TEST_P(SheetControls, AListOfATypeWhoseSwitchIsOffShowsOff) {
    const bool finisher = GetParam().model != LineoModel::Lineo410;
    if (finisher) SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
    const struct {
        WORD type, switchId;
        const char* chosen;
        WORD dialog, list;
        const char* picture;
        bool needsFinisher;
    } lists[] = {{kId_qdmStapleType, kId_qdmFuncSelectStaple, "LEFTTOP", 1004, 2099, "PICTURE6050", true},
                 {kId_qdmPunchType, kId_qdmFuncSelectPunch, "LEFT", 1004, 2101, "PICTURE6060", true},
                 {kId_qdmNUPType, kId_qdmFuncSelectNup, "2IN1P1", 1003, 2086, "PICTURE6090", false},
                 {kId_qdmSortType, kId_qdmFuncSelectSort, "SORT", 1004, 5300, nullptr, false},
                 {kId_qdmSortType, kId_qdmFuncSelectSort, "SORT", 1002, 2075, nullptr, false},
                 {kId_qdmSortType, kId_qdmFuncSelectSort, "SORT", 1014, 3621, nullptr, false}};
    for (const auto& l : lists) {
        if (l.needsFinisher && !finisher) continue;
        const std::string where = std::to_string(l.dialog) + "/" + std::to_string(l.list);
        const DWORD chosen = OptionNamed(l.type, l.chosen), off = OptionNamed(l.type, "OFF");
        ASSERT_NE(chosen, 0u) << where;
        ASSERT_NE(off, 0u) << where;
        for (ULONGLONG on : {0u, 1u}) {
            SetFieldOptionValueById(ctx_, l.type, chosen);
            SetFieldValue(ctx_, l.switchId, on);
            HWND list = OpenControl(l.dialog, l.list);
            ASSERT_NE(list, nullptr) << where;
            EXPECT_EQ(ShownOption(list), on == 1 ? chosen : off) << where << " with its switch " << on;
            if (l.picture != nullptr) {
                EXPECT_EQ(PreviewDraws(ctx_, l.picture), on == 1) << where << " " << on;
            }
            DestroyWindow(GetParent(list));
            Pump();
        }
        SetFieldValue(ctx_, l.switchId, 0);
        SetFieldOptionValueById(ctx_, l.type, off);
    }
}

// Where the rules take a choice away after a change, the user is told which choice
// and why, and the choice is turned off with its switch: stapling at the top left,
// then A5 paper, which the finisher does not staple. The record, the staple list and
// the preview then show no staple, as the job carries none.
TEST_P(SheetControls, AChoiceTheRulesTakeAwayIsAnnouncedAndTurnedOff) {
    if (GetParam().model == LineoModel::Lineo410) GTEST_SKIP() << "the 410 takes no finisher";
    SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, 1);
    HWND finish = Open(1004, false);
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(ChooseComboText(finish, kIdc_FINISH_CHOICE_STAPLE, u"Top left"));
    Pump();
    ASSERT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectStaple), 1u);
    ASSERT_TRUE(PreviewDraws(ctx_, "PICTURE6050"));
    DestroyWindow(finish);
    Pump();

    HWND basic = Open(1002, false);
    ASSERT_NE(basic, nullptr);
    const size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
    ASSERT_TRUE(ChooseComboText(basic, kIdc_PRESET_CHOICE_PAPERSIZE, u"A5"));
    Pump();
    const std::vector<QvexModalRun> boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), before + 1) << "the staple went without a word";
    EXPECT_NE(boxes.back().text.find(u"Stapling"), std::u16string::npos) << Narrow(boxes.back().text);
    EXPECT_NE(boxes.back().text.find(u"\"Top left\""), std::u16string::npos) << Narrow(boxes.back().text);
    EXPECT_EQ(boxes.back().style & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_dmPaperSize), OptionNamed(kId_dmPaperSize, "A5"));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectStaple), 0u);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmStapleType), OptionNamed(kId_qdmStapleType, "OFF"));
    EXPECT_FALSE(PreviewDraws(ctx_, "PICTURE6050"));
    DestroyWindow(basic);
    Pump();
    HWND staple = OpenControl(1004, 2099);
    ASSERT_NE(staple, nullptr);
    EXPECT_EQ(ShownOption(staple), OptionNamed(kId_qdmStapleType, "OFF"));
}

// Stapling and punching show once each on the Finishing page; without the finisher
// both lists are greyed with their labels and the page says where the finisher is
// ticked. On the 630 the fold type is greyed with its label while folding is.
TEST_P(SheetControls, TheFinishingPageShowsStaplingOnceAndGreysWhatItsUnitsLack) {
    const bool takesFinisher = GetParam().model != LineoModel::Lineo410;
    for (const bool installed : {false, true}) {
        if (installed && !takesFinisher) continue;
        SetFieldValue(ctx_, kId_qdmOutputOption2TypeFIN1NA, installed ? 1 : 0);
        HWND page = Open(1004, false);
        ASSERT_NE(page, nullptr);
        std::map<ULONGLONG, int> shown;
        DialogPage* rows = FindDialogPage(ctx_, kIdd_FINISH);
        for (SHORT c = 0; c < rows->controlCount; ++c) {
            const FieldDescriptor* field = GetControlBoundField(&rows->controls[c]);
            HWND window = GetDlgItem(page, rows->controls[c].controlId);
            if (field != nullptr && window != nullptr && IsWindowVisible(window)) ++shown[field->id];
        }
        EXPECT_EQ(shown[kId_qdmStapleType], 1) << "stapling shown more than once";
        EXPECT_EQ(shown[kId_qdmPunchType], 1) << "punching shown more than once";
        for (const auto& [list, label] : {std::pair<int, int>{2099, 5207}, {2101, 5210}}) {
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, list)) != FALSE, installed) << list << " finisher " << installed;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, label)) != FALSE, installed) << label << " finisher " << installed;
        }
        WCHAR text[512] = {};
        GetDlgItemTextW(page, 5217, text, 512);
        EXPECT_NE(std::u16string(text).find(u"Installed Options"), std::u16string::npos) << Narrow(text);
        if (GetParam().model == LineoModel::Lineo630) {
            const bool folds = IsWindowEnabled(GetDlgItem(page, kIdc_FINISH_CHOICE_FOLD)) != FALSE;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kIdc_FINISH_CHOICE_Z_FOLD_TYPE)) != FALSE, folds) << "the fold type against its check box";
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 5214)) != FALSE, folds) << "the fold type's label";
        }
        DestroyWindow(page);
        Pump();
    }
}

// The Covers page opens each cover's and the slip sheets' dialog again from its button
// while that sheet is on, as often as the user asks, without switching it off and on;
// while it is off the button is greyed. The page's words leave the tray to the dialogs.
TEST_P(SheetControls, TheCoversPageReopensEachCoversSettings) {
    if (GetParam().model == LineoModel::Lineo410) GTEST_SKIP() << "the 410 offers no covers";
    const struct {
        WORD box, button, dialog, setting;
    } covers[] = {{2071, 4070, 1030, kId_qdmFuncSelectCover},
                  {4050, 4071, 1043, kId_qdmFuncSelectBack},
                  {4051, 4072, 4014, kId_qdmFuncSelectReverseCover},
                  {2073, 4073, 1031, kId_qdmFuncSelectMark}};
    for (const auto& c : covers) {
        for (ULONGLONG on : {0u, 1u}) {
            SetFieldValue(ctx_, c.setting, on);
            HWND page = Open(1042, false);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, c.button)) != FALSE, on == 1) << c.button << " with its sheet " << on;
            if (on == 1) {
                ExpectPressOpens(page, c.button, c.dialog);
                ExpectPressOpens(page, c.button, c.dialog);
                EXPECT_EQ(GetFieldValue(ctx_, c.setting), 1u) << c.button;
                EXPECT_EQ(IsDlgButtonChecked(page, c.box), static_cast<UINT>(BST_CHECKED)) << c.box;
            }
            DestroyWindow(page);
            Pump();
        }
    }
    HWND page = Open(1042, false);
    ASSERT_NE(page, nullptr);
    WCHAR text[512] = {};
    GetDlgItemTextW(page, 5203, text, 512);
    EXPECT_EQ(std::u16string(text).find(u"cover tray"), std::u16string::npos) << Narrow(text);
}

// What a model lacks is greyed wherever it shows: the 410 makes no covers or chapter
// pages, so the Covers page's buttons and chapter list and the chapter dialog's page
// box (with its label), buttons and list are greyed, the headings of every column of
// the lists with them, and a press opens nothing.
TEST_P(SheetControls, ChapterControlsOfAModelWithoutChaptersAreGreyed) {
    const bool offered = GetParam().model != LineoModel::Lineo410;
    const struct {
        WORD dialog, control;
    } controls[] = {{1042, 2727}, {1042, 4070}, {1042, 4071}, {1042, 4072}, {1042, 4073}, {1042, 2813},
                    {1042, 5206}, {1042, 2735}, {1042, 2736}, {1042, 5207}, {1042, 5209}, {1044, 2776},
                    {1044, 5200}, {1044, 2792}, {1044, 2802}, {1044, 2803}, {1044, 2800}, {1044, 5207},
                    {1044, 2795}, {1044, 2796}, {1044, 5208}, {1044, 5209}};
    for (const auto& c : controls) {
        const std::string where = std::to_string(c.dialog) + "/" + std::to_string(c.control);
        AsAUserOpens(c.dialog);
        HWND control = OpenControl(c.dialog, c.control);
        ASSERT_NE(control, nullptr) << where;
        EXPECT_TRUE(IsWindowVisible(control)) << where;
        if (!offered) {
            EXPECT_FALSE(IsWindowEnabled(control)) << where << " is live on a printer without chapters";
        }
        DestroyWindow(GetParent(control));
        Pump();
    }
    if (offered) return;
    HWND page = Open(1042, false);
    ASSERT_NE(page, nullptr);
    const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexPressControl(page, kIdc_CVRMARK_BUTTON_CHAPTER);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), before) << "Chapter Pages... opened its dialog";
}

// The texts of a list box's entries, in order.
std::vector<std::u16string> ListTexts(HWND list) {
    std::vector<std::u16string> texts;
    for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
        WCHAR text[1025] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

// The font page of a new printer, opened from the printer's properties: each TrueType
// face of the computer beside the printer font that replaces it (the model's table,
// else the first printer font), vertical and raster faces left out, and the printer's
// fonts to choose from. A choice changes the table at once, and applying the sheet
// stores it where every later job's settings find it.
TEST_P(SheetControls, TheFontPageListsTheComputersFacesAndStoresAChosenPrinterFont) {
    const std::u16string gothic = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    auto line = [](const std::u16string& face, const std::u16string& device) {
        return face + std::u16string(31 - face.size(), u' ') + u" > " + device;
    };
    SetFieldValue(ctx_, kId_qdmCallSrc, 1);
    HWND page = Open(1009, false);
    ASSERT_NE(page, nullptr);
    HWND faces = GetDlgItem(page, kIdc_TTF_CHOICE_TTF), devices = GetDlgItem(page, kIdc_TTF_CHOICE_DEVICEFONT);
    ASSERT_TRUE(IsWindowVisible(faces) && IsWindowEnabled(faces));
    ASSERT_TRUE(IsWindowVisible(devices) && IsWindowEnabled(devices));
    EXPECT_EQ(ListTexts(faces), (std::vector<std::u16string>{line(u"Arial", u"Helvetica"), line(gothic, u"Courier"),
                                                               line(u"Times New Roman", u"Times"),
                                                               line(u"Courier New", u"Courier")}));
    // The Japanese face's name is written as high as the Latin names beside it: it
    // rises no higher than their capitals and sinks no lower than the font's descent.
    {
        ControlPicture picture(faces);
        auto inkRows = [&](int line) {
            const RECT item = ListItem(faces, line);
            const LONG middle = item.left + (item.right - item.left) / 2;
            const COLORREF back = picture.At(middle - 4, item.top + 1);
            std::pair<LONG, LONG> rows{item.bottom, item.top};
            for (LONG y = item.top; y < item.bottom - 1; ++y)
                if (picture.Others(RECT{item.left, y, middle - 2, y + 1}, back) != 0) {
                    rows.first = std::min(rows.first, y - item.top);
                    rows.second = y - item.top + 1;
                }
            return rows;
        };
        TEXTMETRICW metrics{};
        HDC dc = GetDC(faces);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(faces, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(faces, dc);
        const std::pair<LONG, LONG> latin = inkRows(2), japanese = inkRows(1);
        EXPECT_GE(japanese.first, latin.first) << "the Japanese name rises above \"Times New Roman\"";
        EXPECT_LE(japanese.second, latin.second + metrics.tmDescent) << "the Japanese name sinks below the line";
    }
    std::vector<std::u16string> printerFonts = ListTexts(devices);
    ASSERT_GE(printerFonts.size(), 4u);
    printerFonts.resize(4);
    EXPECT_EQ(printerFonts, (std::vector<std::u16string>{u"Courier", u"Times", u"Helvetica", u"Gothic"}));
    WCHAR face[64] = {};
    GetDlgItemTextW(page, kIdc_TTF_SELECT_TTF, face, 64);
    EXPECT_EQ(std::u16string(face), u"Arial");
    EXPECT_EQ(SendMessageW(devices, LB_GETCURSEL, 0, 0), 2) << "Arial's printer font is not shown";

    QvexSelectListEntry(faces, 1);
    QvexSelectListEntry(devices, 3);
    QvexPumpMessages();
    EXPECT_EQ(ListTexts(faces)[1], line(gothic, u"Gothic"));
    // A face printed with the first printer font needs no row of the table.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), 3u);
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, gothic.c_str())), u"Gothic");
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Arial")), u"Helvetica");

    ASSERT_EQ(SaveFontListsIfChanged(printer_, ctx_), 1);
    SettingsContext* later = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(GetFieldValue(later, kId_qdmFontTableNum), 3u);
    EXPECT_EQ(std::u16string(FindFontSubstitute(later, gothic.c_str())), u"Gothic");
    EXPECT_EQ(std::u16string(FindFontSubstitute(later, u"Times New Roman")), u"Times");
    DisposeSettingsContext(later, kReleaseDestroy);
}

// The font table an entry keeps is shown, not changed: its printer fonts are greyed and
// it offers no Restore Defaults, which could not act on it.
TEST_P(SheetControls, TheEntrysFontTableOffersNoButtonThatCannotAct) {
    HWND dialog = Open(kIdd_DIALOG_USER_TTF, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kIdc_TTF_CHOICE_DEVICEFONT)));
    HWND restore = GetDlgItem(dialog, kIdc_USER_TTF_BUTTON_DEFAULT);
    RECT area{};
    const bool shown = restore != nullptr && IsWindowVisible(restore) && GetClientRect(restore, &area) &&
                       !IsRectEmpty(&area);
    EXPECT_FALSE(shown && IsWindowEnabled(restore));
}

// The colour balance the printer starts from is chosen on the user quality page by
// name, greyed in black and white; the colour balance page beside it adjusts it.
TEST_P(SheetControls, TheColourBalanceListOffersThePrintersBalancesByName) {
    HWND quality = Open(1021, false);
    ASSERT_NE(quality, nullptr);
    HWND list = GetDlgItem(quality, kIdc_USER_PQC_CHOICE_BALANCE);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowEnabled(list));
    std::vector<std::u16string> names;
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
        WCHAR text[64] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Standard", u"Fast", u"Fine", u"High speed"}));
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    QvexSelectComboEntry(list, 2);
    QvexPumpMessages();
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBalanceMacro), 18u);

    HWND balance = Open(1038, false);
    ASSERT_NE(balance, nullptr);
    SendMessageW(balance, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(GetDlgItem(balance, kIdc_USER_BALANCE_SCROLLBAR_RED)));
    QvexPumpMessages();
    EXPECT_EQ(static_cast<signed char>(GetFieldValue(ctx_, kId_qdmColorBalanceR)), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBalanceMacro), 18u) << "the balance page keeps the chosen balance";

    SetFieldValue(ctx_, kId_dmColor, 1);
    RefreshDialogControls(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_USER_PQC), 1);
    EXPECT_FALSE(IsWindowEnabled(list)) << "in black and white";
    SetFieldValue(ctx_, kId_dmColor, 2);
}

// The texts of a combo box's entries, in order.
std::vector<std::u16string> ComboTexts(HWND list) {
    std::vector<std::u16string> texts;
    for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
        WCHAR text[1025] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

// A name given to an output tray in the tray-name dialog follows the tray's own words
// in every list a user picks the output tray from; a tray without a name keeps them.
TEST_P(SheetControls, ANamedOutputTrayShowsItsNameInTheTrayLists) {
    HWND basic = Open(1002, false);
    ASSERT_NE(basic, nullptr);
    HWND names = Open(1015, false);
    ASSERT_NE(names, nullptr);
    SetFocus(GetDlgItem(names, kIdc_PRINTPOST_EDIT_TRAYNAME1));
    SendMessageW(GetDlgItem(names, kIdc_PRINTPOST_EDIT_TRAYNAME1), EM_SETSEL, 0, -1);
    QvexTypeText(u"Accounts");

    // The basic page's list is filled again while the name is typed.
    const std::vector<std::u16string> shown = ComboTexts(GetDlgItem(basic, kIdc_BASIC_CHOICE_OUTPUTTRAY));
    EXPECT_NE(std::find(shown.begin(), shown.end(), u"Main output tray:Accounts"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), u"Face-up tray"), shown.end());

    HWND finishing = Open(1004, false);
    ASSERT_NE(finishing, nullptr);
    const std::vector<std::u16string> offered = ComboTexts(GetDlgItem(finishing, 5301));
    EXPECT_NE(std::find(offered.begin(), offered.end(), u"Main output tray:Accounts"), offered.end());
}

// The words a control shows, as a help section or a tooltip names it: without its
// access-key marks and a closing colon.
std::u16string PlainWords(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] == u'&') out += text[++i];
        else if (text[i] != u'&') out += text[i];
    }
    while (!out.empty() && (out.back() == u':' || out.back() == u' ')) out.pop_back();
    return out;
}

// The help file's topic and section that F1 on a control shows, as the help viewer
// finds them in the file the printer was installed with; topic "" when nothing opened.
QvexHelpCall HelpShownFor(HWND dialog, HWND control) {
    const size_t before = QvexHelpCalls().size();
    ShowControlHelp(dialog, control, WM_HELP);
    const std::vector<QvexHelpCall> calls = QvexHelpCalls();
    return calls.size() > before ? calls.back() : QvexHelpCall{};
}

// F1 on every control that has a help id opens its own section of its dialog's topic in
// the help file the printer was installed with (English; on the 520 German too): the
// viewer finds topic and section, a button's or a box's section is headed with the
// control's own words, no section answers two help ids, and a dialog's Help button
// opens the topic headed with the dialog's caption.
TEST_P(SheetControls, EveryControlWithAHelpIdOpensItsOwnTopic) {
    const bool both = GetParam().model == LineoModel::Lineo520;
    for (const DWORD language : {kEnglish, kGerman}) {
    if (language == kGerman) {
        if (!both) break;
        UseAGermanPrinter();
        if (HasFatalFailure()) return;
    }
    UseLanguage(language);
    const std::string lang = language == kGerman ? "gm " : "us ";
    std::map<std::u16string, WORD> idOfTopic;
    const std::map<std::string, std::string> templateWords = TemplateTexts(language == kGerman ? "gm" : "us");
    int opened = 0;
    ForEveryDialogAsAUserOpensIt([&](DialogPage* page, HWND window) {
        if (page->helpId != 0) {
            const size_t before = QvexHelpCalls().size();
            ShowDialogHelp(ctx_, page, window);
            const std::vector<QvexHelpCall> calls = QvexHelpCalls();
            ASSERT_GT(calls.size(), before) << lang << page->dialogId << " Help opened nothing";
            EXPECT_TRUE(calls.back().topicFound) << lang << page->dialogId << " opens the missing " << Utf8(calls.back().topic);
            WCHAR caption[256] = {};
            GetWindowTextW(window, caption, 256);
            EXPECT_EQ(Utf8(calls.back().heading), Utf8(caption)) << lang << page->dialogId;
        }
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            const WORD helpId = GetControlHelpId(row);
            HWND control = GetDlgItem(window, row->controlId);
            if (helpId == 0 || control == nullptr || !IsWindowVisible(control)) continue;
            const std::string where = lang + Where(*page, *row);
            const QvexHelpCall shown = HelpShownFor(window, control);
            ASSERT_FALSE(shown.topic.empty()) << where << " (help id " << helpId << ") opens nothing";
            ++opened;
            EXPECT_TRUE(shown.topicFound) << where << " opens the missing " << Utf8(shown.topic);
            EXPECT_FALSE(shown.heading.empty()) << where << " opens a section without a heading";
            const auto [at, fresh] = idOfTopic.emplace(shown.topic, helpId);
            EXPECT_TRUE(fresh || at->second == helpId)
                << where << " (help id " << helpId << ") opens " << Utf8(shown.topic) << " of help id " << at->second;
            // A button or box is named by its words in the dialog's template (a page
            // may put other words on it while it runs).
            const WORD kind = GetControlKind(row);
            const auto words = templateWords.find(std::to_string(page->dialogId) + "/" + std::to_string(row->controlId));
            if ((kind == 21 || kind == 22) && words != templateWords.end()) {
                const std::string own = Utf8(PlainWords(QvexUtf8ToUtf16(words->second)));
                if (!own.empty() && own != "...") {
                    EXPECT_EQ(Utf8(shown.heading), own) << where << " opens another control's section";
                }
            }
        }
    });
    EXPECT_GT(opened, 300) << lang;
    }
}

// The tooltip text of string `id` in the language script `lang` ("us", "gm").
std::u16string ScriptString(const char* lang, WORD id) {
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/resources/qvexui_" + lang + ".rc");
    const std::string start = "    " + std::to_string(id) + ", \"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) != 0 || line.size() < start.size() + 1) continue;
        const std::string text = line.substr(start.size(), line.size() - start.size() - 1);
        std::u16string wide;
        for (size_t i = 0; i < text.size();) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            if (b < 0x80) {
                wide += b;
                ++i;
            } else {
                wide += static_cast<char16_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
                i += 2;
            }
        }
        return wide;
    }
    return u"";
}

// Every control row with a tooltip shows it when the pointer rests on the control for
// a second, in the dialog's language: the pop-up holds the row's text from the
// language script. The table gives 50 rows a tooltip; a control the printer lacks or
// greys takes no pointer.
TEST_P(SheetControls, TheTooltipRowsShowTheirTips) {
    int rows = 0;
    for (SHORT p = 0; p < Table()->count; ++p)
        for (SHORT c = 0; c < Table()->pages[p].controlCount; ++c)
            rows += GetControlWord(&Table()->pages[p].controls[c], kControlTooltipOffset) != 0;
    EXPECT_EQ(rows, 50);
    // The rows are the same on every printer: their pop-ups are looked at on the 520.
    if (GetParam().model != LineoModel::Lineo520) return;
    for (const DWORD language : {kEnglish, kGerman}) {
    UseLanguage(language);
    const char* lang = language == kGerman ? "gm" : "us";
    int shownTips = 0;
    for (SHORT p = 0; p < Table()->count; ++p) {
        DialogPage* page = &Table()->pages[p];
        bool any = false;
        for (SHORT c = 0; c < page->controlCount; ++c) any |= GetControlWord(&page->controls[c], kControlTooltipOffset) != 0;
        if (!any) continue;
        AsAUserOpens(static_cast<WORD>(page->dialogId));
        HWND window = Open(static_cast<WORD>(page->dialogId), false);
        ASSERT_NE(window, nullptr) << page->dialogId;
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            const WORD tip = GetControlWord(row, kControlTooltipOffset);
            HWND control = GetDlgItem(window, row->controlId);
            if (tip == 0) continue;
            const std::string where = std::string(lang) + " " + Where(*page, *row);
            ASSERT_NE(control, nullptr) << where;
            // A part the printer lacks is not there to point at; a greyed control takes
            // no pointer.
            if (!IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
            const std::u16string wanted = ScriptString(lang, tip);
            EXPECT_FALSE(wanted.empty()) << where << " names the missing text " << tip;
            RECT rect{};
            GetWindowRect(control, &rect);
            POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            SetCursorPos(at.x, at.y);
            SetFocus(control);
            ScreenToClient(window, &at);
            UpdateControlTooltip(ctx_, row, window, at.x, at.y);
            QvexAdvanceClock(1000);
            HWND popup = GetDialogAidState(ctx_)->tooltipWindow;
            ASSERT_NE(popup, nullptr) << where;
            EXPECT_TRUE(IsWindowVisible(popup)) << where << " shows no tip after a second";
            WCHAR text[1025] = {};
            GetWindowTextW(popup, text, 1025);
            EXPECT_EQ(Utf8(text), Utf8(wanted)) << where;
            ++shownTips;
            UpdateControlTooltip(ctx_, nullptr, window, 0, 0);
        }
        DestroyWindow(window);
        Pump();
    }
    EXPECT_GT(shownTips, 30) << lang;
    }
}

// Tab walks only what a user sees: no control a page shows at no size (a row that only
// carries another control's binding) takes the focus.
TEST_P(SheetControls, TabReachesNoControlOfNoSize) {
    int stops = 0;
    ForEveryDialogAsAUserOpensIt([&](DialogPage* page, HWND window) {
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if ((GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) == 0 || !IsWindowVisible(child) ||
                !IsWindowEnabled(child))
                continue;
            RECT rect{};
            GetWindowRect(child, &rect);
            EXPECT_TRUE(rect.right > rect.left && rect.bottom > rect.top)
                << page->dialogId << "/" << GetWindowLongPtrW(child, GWLP_ID) << " takes the focus at no size";
            ++stops;
        }
    });
    EXPECT_GT(stops, 300);
}

// A drop-down list shows whichever of its entries a user picks whole in its field,
// beside its arrow button, whether the list writes its entries itself or draws them,
// in every dialog of every printer, in English and in German.
TEST_P(SheetControls, NoDropDownCutsAnEntryInItsField) {
    for (const DWORD language : {kEnglish, kGerman}) {
    if (language == kGerman) {
        UseAGermanPrinter();
        if (HasFatalFailure()) return;
    }
    UseLanguage(language);
    const std::string lang = language == kGerman ? "gm " : "us ";
    int fields = 0;
    ForEveryDialogAsAUserOpensIt([&](DialogPage* page, HWND window) {
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            HWND control = GetDlgItem(window, row->controlId);
            if (!IsCombo(GetControlKind(row)) || control == nullptr || !IsWindowVisible(control)) continue;
            // A list its module draws in columns of its own has no drop-down field.
            if ((GetWindowLongPtrW(control, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST) continue;
            const std::vector<std::u16string> entries = EntriesOf(control, true);
            if (entries.empty()) continue;
            RECT client{};
            GetClientRect(control, &client);
            // The field runs from 3 pixels in to the arrow button; written words start
            // 2 pixels into it, drawn ones at its edge.
            const bool drawn = (GetWindowLongPtrW(control, GWL_STYLE) & CBS_OWNERDRAWFIXED) != 0;
            const LONG room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 2 - 1 - 3 - (drawn ? 0 : 2);
            for (const std::u16string& entry : entries) {
                const LONG width = TextWidth(control, entry);
                EXPECT_LE(width, room) << lang << Where(*page, *row) << " cuts \"" << Utf8(entry) << "\" (" << width
                                       << " pixels) in its field of " << room << " pixels";
            }
            ++fields;
        }
    });
    EXPECT_GT(fields, 100) << lang;
    }
}

// A reserved row of the service list (a function nothing reads, its name says so in
// either language) shows no box, even with its function on in the record, and neither
// a click nor the space bar on it switches anything; every other row shows its box.
TEST_P(SheetControls, AReservedServiceRowShowsNoBoxAndAClickOnItChangesNothing) {
    for (const DWORD language : {kEnglish, kGerman}) {
        UseLanguage(language);
        SetFieldValue(ctx_, kId_qdmHiddenFunc0, 1);
        HWND list = OpenControl(1065, 2817);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 96);
        const WORD* settings = GetControlExtraRecord(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_HIDDEN_FUNC), kIdc_HIDDEN_FUNC));
        ASSERT_NE(settings, nullptr);
        int reserved = 0;
        for (int row = 0; row < 96; ++row) {
            WCHAR text[128] = {};
            const auto option = static_cast<UINT>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
            LoadMessageText(ctx_, option, text, 128, TRUE);
            const std::u16string name(text);
            const bool isReserved = name.find(language == kGerman ? u" Reserviert" : u" Reserved") != std::u16string::npos;
            SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
            Pump();
            {
                ControlPicture picture(list);
                EXPECT_EQ(LookOfBox(picture, ListItem(list, row)).framed, !isReserved)
                    << language << " row " << row << " " << Utf8(name);
            }
            if (!isReserved) continue;
            ++reserved;
            const ULONGLONG before = GetFieldValue(ctx_, settings[row]);
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
            SendMessageW(list, WM_LBUTTONUP, 0, 0);
            SendMessageW(list, WM_CHAR, u' ', 0);
            EXPECT_EQ(GetFieldValue(ctx_, settings[row]), before) << language << " row " << row;
        }
        EXPECT_EQ(reserved, 80) << language;
        SetFieldValue(ctx_, kId_qdmHiddenFunc0, 0);
    }
}

// The locked-settings list says what each line holds: an empty billing code reads
// "None" rather than a bare label, and a sheet's paper type is left out while that
// sheet is off. The two-sided binding edge of the Basic page and the binding margin's
// edge of the margins dialog are different settings, so their labels differ, in
// either language.
TEST_P(SheetControls, TheLockedSettingsAndTheEdgeLabelsSayWhatEachHolds) {
    auto lines = [&] {
        std::vector<WCHAR> text(10240);
        WriteSummaryText(ctx_, FindSummaryList(3164)->record, text.data(), 10240);
        std::vector<std::u16string> out;
        std::u16string all(text.data());
        for (size_t start = 0, end; start <= all.size(); start = end + 2) {
            end = all.find(u"\r\n", start);
            if (end == std::u16string::npos) end = all.size();
            out.push_back(all.substr(start, end - start));
        }
        return out;
    };
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmBillingCode), u"");
    for (const DWORD cover : {0u, 1u}) {
        SetFieldValue(ctx_, kId_qdmFuncSelectCover, cover);
        const std::vector<std::u16string> shown = lines();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), u"Billing code: "), 0);
        EXPECT_NE(std::find(shown.begin(), shown.end(), u"Billing code: None"), shown.end());
        const bool coverPaper = std::any_of(shown.begin(), shown.end(), [](const std::u16string& line) {
            return line.rfind(u"Front cover paper type: ", 0) == 0;
        });
        if (cover == 0) {
            EXPECT_FALSE(coverPaper) << "a front cover paper type with the front cover off";
        }
    }
    SetFieldValue(ctx_, kId_qdmFuncSelectCover, 0);
    for (const DWORD language : {kEnglish, kGerman}) {
        UseLanguage(language);
        WCHAR basic[64] = {}, margins[64] = {};
        HWND page = Open(1002, false);
        ASSERT_NE(page, nullptr);
        GetDlgItemTextW(page, 5214, basic, 64);
        DestroyWindow(page);
        HWND dialog = Open(1024, false);
        ASSERT_NE(dialog, nullptr);
        GetDlgItemTextW(dialog, 5226, margins, 64);
        DestroyWindow(dialog);
        EXPECT_NE(std::u16string(basic), std::u16string(margins)) << language;
        EXPECT_NE(std::u16string(margins), u"") << language;
    }
}

// A text box bound to no setting only shows a value (the locked settings' values, the
// summaries): it takes no typing, which would go nowhere.
TEST_P(SheetControls, ATextBoxOfNoSettingCannotBeTypedInto) {
    for (SHORT p = 0; p < Table()->count; ++p) {
        DialogPage* page = &Table()->pages[p];
        if (page->flags & kFileDialogFlags) continue;
        std::vector<WORD> boxes;
        for (SHORT c = 0; c < page->controlCount; ++c) {
            DialogControlRow* row = &page->controls[c];
            if (IsTextEdit(GetControlKind(row)) && GetControlBoundField(row) == nullptr)
                boxes.push_back(static_cast<WORD>(row->controlId));
        }
        if (boxes.empty()) continue;
        HWND window = Open(static_cast<WORD>(page->dialogId), false);
        ASSERT_NE(window, nullptr) << page->dialogId;
        for (const WORD id : boxes) {
            HWND box = GetDlgItem(window, id);
            if (box == nullptr || !IsWindowVisible(box)) continue;
            EXPECT_NE(GetWindowLongPtrW(box, GWL_STYLE) & ES_READONLY, 0)
                << page->dialogId << "/" << id << " takes typing that goes nowhere";
        }
        DestroyWindow(window);
        Pump();
    }
}

// --- The colour, density and stamp dialogs say what they do: the density sliders run
// as the colour balance sliders, each choice of the user quality sheet shows once and
// only while it acts, a group box holds what it names, the stamp's page range is open
// only where it prints, and the German reverse cover has one name. ---

// The dark pixels of a slider's decreasing and increasing buttons: the plus sign has
// more of them than the minus sign.
std::pair<int, int> SliderSignInk(HWND slider) {
    ControlPicture picture(slider);
    RECT client{};
    GetClientRect(slider, &client);
    const LONG arrow = GetSystemMetrics(SM_CXHSCROLL);
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    return {picture.Count(RECT{0, 0, arrow, client.bottom}, ink),
            picture.Count(RECT{client.right - arrow, 0, client.right, client.bottom}, ink)};
}

// The density sliders show "-" at the left and "+" at the right, as the colour balance
// sliders do, and the right button raises the value on both.
TEST_P(SheetControls, TheDensitySlidersRunAsTheColourBalanceSliders) {
    const struct {
        WORD dialog, slider, setting;
        ULONGLONG start;
    } sliders[] = {{1038, 2264, kId_qdmBrightness, 0}, {4024, 3032, kId_qdmTonerSaveDensityText, 0},
                   {4024, 3035, kId_qdmTonerSaveDensityLine, 0}, {4024, 3038, kId_qdmTonerSaveDensityImage, 0}};
    for (const auto& s : sliders) {
        const std::string where = std::to_string(s.dialog) + "/" + std::to_string(s.slider);
        SetFieldValue(ctx_, s.setting, s.start);
        HWND window = Open(s.dialog, false);
        ASSERT_NE(window, nullptr) << where;
        HWND slider = GetDlgItem(window, s.slider);
        ASSERT_NE(slider, nullptr) << where;
        InvalidateRect(slider, nullptr, TRUE);
        Pump();
        const auto [minus, plus] = SliderSignInk(slider);
        EXPECT_GT(plus, minus) << where << ": the plus sign is not at the right (" << minus << " / " << plus << ")";
        SendMessageW(window, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(slider));
        Pump();
        EXPECT_EQ(GetFieldValue(ctx_, s.setting), s.start + 1) << where << ": the right button does not raise it";
        DestroyWindow(window);
        Pump();
    }
}

// The user quality sheet chooses the whole page or one object in its two lists only:
// no button repeats them, the words beside them name what is there, and the object
// list is greyed with its label while the whole page is adjusted, in either language.
TEST_P(SheetControls, TheUserQualitySheetShowsEachChoiceOnceAndOnlyWhileItActs) {
    for (const DWORD language : {kEnglish, kGerman}) {
        UseLanguage(language);
        for (const ULONGLONG mode : {0u, 1u}) {
            SetFieldValue(ctx_, kId_qdmAdjustMode, mode);
            HWND sheet = Open(1021, false);
            ASSERT_NE(sheet, nullptr);
            for (const WORD button : {2632, 2633, 2634, 2635, 2636, 2637}) {
                HWND window = GetDlgItem(sheet, button);
                EXPECT_TRUE(window == nullptr || !IsWindowVisible(window)) << language << " button " << button;
            }
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(sheet, kIdc_USER_PQC_CHOICE_ADJUSTOBJECT)) != FALSE, mode == 1) << language << " object list, mode " << mode;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(sheet, 5203)) != FALSE, mode == 1) << language << " its label, mode " << mode;
            for (const WORD label : {5215, 5216}) {
                WCHAR text[256] = {};
                GetDlgItemTextW(sheet, label, text, 256);
                const std::u16string words(text);
                for (const char16_t* gone : {u"All Objects", u"Alle Objekte", u"Text, Lines and Images", u"Text, Linien und Bilder"})
                    EXPECT_EQ(words.find(gone), std::u16string::npos) << language << " " << label << " names buttons not there";
            }
            DestroyWindow(sheet);
            Pump();
        }
        SetFieldValue(ctx_, kId_qdmAdjustMode, 0);
        // Choosing Per object in the sheet opens the object list at once.
        HWND sheet = Open(1021, false);
        ASSERT_NE(sheet, nullptr);
        QvexSelectComboEntry(GetDlgItem(sheet, kIdc_USER_PQC_CHOICE_ADJUSTMODE), 1);
        Pump();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, kIdc_USER_PQC_CHOICE_ADJUSTOBJECT))) << language;
        DestroyWindow(sheet);
        Pump();
        SetFieldValue(ctx_, kId_qdmAdjustMode, 0);
    }
}

// No dialog shows a group box around one lone button or one lone field (such as the
// tray of the other pages beside a cover): a group holds what it names. On the colour
// balance and profiles dialogs the object buttons stay in their group, greyed while
// the whole page is adjusted, and live per object.
TEST_P(SheetControls, NoGroupBoxHoldsALoneButtonOrField) {
    for (SHORT p = 0; p < Table()->count; ++p) {
        const DialogPage& page = Table()->pages[p];
        if (page.flags & kFileDialogFlags) continue;
        AsAUserOpens(static_cast<WORD>(page.dialogId));
        HWND window = Open(static_cast<WORD>(page.dialogId), false);
        ASSERT_NE(window, nullptr) << page.dialogId;
        std::vector<Child> children;
        EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
        for (const Child& group : children) {
            if (!IsGroupBox(group) || !IsWindowVisible(group.window)) continue;
            std::vector<const Child*> held;
            for (const Child& c : children)
                if (&c != &group && IsWindowVisible(c.window) && !IsGroupBox(c) && c.rect.right > c.rect.left &&
                    Encloses(group.rect, c.rect))
                    held.push_back(&c);
            const bool loneButton = held.size() == 1 && held[0]->cls == u"BUTTON" &&
                                    ((held[0]->style & 0xF) == BS_PUSHBUTTON || (held[0]->style & 0xF) == BS_DEFPUSHBUTTON ||
                                     (held[0]->style & 0xF) == BS_OWNERDRAW);
            EXPECT_FALSE(loneButton) << page.dialogId << "/" << group.id << " \"" << Narrow(group.text)
                                     << "\" holds only the button " << held[0]->id;
            const bool loneField = held.size() == 1 && held[0]->cls == u"STATIC" && (held[0]->style & SS_SUNKEN) != 0;
            EXPECT_FALSE(loneField) << page.dialogId << "/" << group.id << " \"" << Narrow(group.text)
                                    << "\" holds only the field " << held[0]->id;
        }
        DestroyWindow(window);
        Pump();
    }
    for (const ULONGLONG mode : {0u, 1u}) {
        SetFieldValue(ctx_, kId_qdmAdjustMode, mode);
        for (const WORD dialog : {1038, 4010}) {
            HWND window = Open(dialog, false);
            ASSERT_NE(window, nullptr) << dialog;
            for (const WORD button : {2633, 2634, 2635, 2636, 2637}) {
                HWND b = GetDlgItem(window, button);
                ASSERT_NE(b, nullptr) << dialog << "/" << button;
                EXPECT_TRUE(IsWindowVisible(b)) << dialog << "/" << button << " mode " << mode;
                EXPECT_EQ(IsWindowEnabled(b) != FALSE, button == 2633 || mode == 1) << dialog << "/" << button << " mode " << mode;
            }
            DestroyWindow(window);
            Pump();
        }
    }
    SetFieldValue(ctx_, kId_qdmAdjustMode, 0);
}

// The stamp's page range prints only with First page only ticked: until then its
// boxes are greyed with their labels; a click on the box opens them.
TEST_P(SheetControls, TheStampPageRangeIsOpenOnlyWithFirstPageOnly) {
    SetFieldValue(ctx_, kId_wdmWmPage, 0);
    for (const WORD dialog : {1022, 1023}) {
        HWND window = Open(dialog, false);
        ASSERT_NE(window, nullptr) << dialog;
        const DialogPage* page = FindDialogPage(ctx_, dialog);
        auto labelOf = [&](WORD control) {
            for (SHORT c = 1; c < page->controlCount; ++c)
                if (page->controls[c].controlId == control) return GetDlgItem(window, page->controls[c - 1].controlId);
            return HWND{};
        };
        for (const bool ticked : {false, true}) {
            for (const WORD box : {4062, 4063}) {
                HWND edit = GetDlgItem(window, box), label = labelOf(box);
                ASSERT_TRUE(edit != nullptr && label != nullptr) << dialog << "/" << box;
                EXPECT_EQ(IsWindowEnabled(edit) != FALSE, ticked) << dialog << "/" << box << " ticked " << ticked;
                EXPECT_EQ(IsWindowEnabled(label) != FALSE, ticked) << dialog << "/" << box << " label, ticked " << ticked;
            }
            if (!ticked) {
                QvexClick(GetDlgItem(window, kIdc_STAMP_CHECK_FIRSTPAGE));
                Pump();
                ASSERT_EQ(GetFieldValue(ctx_, kId_wdmWmPage), 1u) << dialog;
            }
        }
        SetFieldValue(ctx_, kId_wdmWmPage, 0);
        DestroyWindow(window);
        Pump();
    }
}

// The German dialogs give the reverse cover one name: the Covers page's box and
// button and the reverse cover dialog's title and group.
TEST_P(SheetControls, TheGermanReverseCoverHasOneName) {
    UseLanguage(kGerman);
    HWND covers = Open(1042, false);
    ASSERT_NE(covers, nullptr);
    WCHAR box[128] = {}, button[128] = {}, title[128] = {}, group[128] = {};
    GetDlgItemTextW(covers, kIdc_CVRMARK_CHOICE_REVERSECOVER, box, 128);
    GetDlgItemTextW(covers, kIdc_CVRMARK_BUTTON_REVERSECOVER, button, 128);
    DestroyWindow(covers);
    HWND dialog = Open(4014, false);
    ASSERT_NE(dialog, nullptr);
    GetWindowTextW(dialog, title, 128);
    GetDlgItemTextW(dialog, 5201, group, 128);
    DestroyWindow(dialog);
    Pump();
    const std::u16string name(box);
    EXPECT_EQ(name, u"Rückseitiges Deckblatt");
    EXPECT_EQ(std::u16string(button), name + u"...");
    EXPECT_EQ(std::u16string(title), name);
    EXPECT_EQ(std::u16string(group), name);
}

// A dialog's controls that only act while its switch is on are greyed, with their
// labels, while the switch is off, and open again once it is on (where the model
// lets it be on without a unit the printer lacks); a switch in the dialog itself opens
// them as it is ticked.
TEST_P(SheetControls, ADialogsControlsThatActOnlyWithItsSwitchAreGreyedWhileItIsOff) {
    struct Dependent {
        LineoModel model;
        WORD dialog, setting;
        std::vector<WORD> controls;
        bool canBeOn;  // the switch may be on with the units the test printer has
        bool everyModel = false;
        WORD switchBox = 0;  // the switch's own check box in the dialog, if it has one
    };
    const std::vector<WORD> hiddenText{kIdc_ILLEGALCOPY_PROTECT_EDIT_CHAR, kIdc_ILLEGALCOPY_PROTECT_CHOICE_FONT, 2953, 2956,
                                       2965};
    const std::vector<WORD> headerFont{kIdc_HF_CHOICE_FONT, kIdc_HF_EDIT_FONTPOINT, 3610};
    const std::vector<WORD> imageForm{kIdc_IMAGEOVERLAY_EDIT_NUMBER, kIdc_IMAGEOVERLAY_EDIT_NAME,
                                      kIdc_IMAGEOVERLAY_RADIO_ORIENT_1, kIdc_IMAGEOVERLAY_RADIO_ORIENT_2};
    const Dependent dependents[] = {
        // The folding unit's fold, long fan fold, custom fold and program lists.
        {LineoModel::Lineo630, 4034, kId_qdmFunc2SelectFolding, {5301, 3800, 3801, 3802}, false},
        // The fore edge's trim position.
        {LineoModel::Lineo630, 4044, kId_qdmFunc2SelectCutForeEdge, {3382}, true},
        // The kind of page layout beside "Pages on each sheet".
        {LineoModel::Lineo630, 1003, kId_qdmFuncSelectNup, {2083}, true},
        // The copy guard's hidden text prints only with the pattern, which the Layout
        // page switches.
        {LineoModel::Lineo410, 4017, kId_qdmFuncSelectCopyProtect, hiddenText, true, true},
        // The font and size of the header and footer, while any one line prints.
        {LineoModel::Lineo410, 1024, kId_qdmHFFuncSelectDate, headerFont, true, true, kIdc_HF_CHECK_DATE},
        {LineoModel::Lineo410, 1024, kId_qdmHFFuncSelectPage, headerFont, true, true, kIdc_HF_CHECK_PAGE},
        {LineoModel::Lineo410, 1024, kId_qdmHFFuncSelectString, headerFont, true, true, kIdc_HF_CHECK_STRING},
        // The image form's number, name and orientation.
        {LineoModel::Lineo410, 4025, kId_wdmImageFormJob, imageForm, true, true, kIdc_IMAGEOVERLAY_CHECK_JOB},
    };
    for (const Dependent& d : dependents) {
        if (d.model != GetParam().model && !d.everyModel) continue;
        const DialogPage* page = FindDialogPage(ctx_, d.dialog);
        ASSERT_NE(page, nullptr) << d.dialog;
        for (const ULONGLONG on : {0ull, 1ull}) {
            if (on != 0 && !d.canBeOn) continue;
            SetFieldValue(ctx_, d.setting, on);
            HWND window = Open(d.dialog, false);
            ASSERT_NE(window, nullptr) << d.dialog;
            for (const WORD id : d.controls) {
                const std::string where = std::to_string(d.dialog) + "/" + std::to_string(id) + (on ? " on" : " off");
                HWND control = GetDlgItem(window, id);
                ASSERT_NE(control, nullptr) << where;
                EXPECT_EQ(IsWindowEnabled(control) != FALSE, on != 0) << where;
                // The label before the control names it and follows it.
                for (SHORT c = 1; c < page->controlCount; ++c) {
                    if (page->controls[c].controlId != id || GetControlKind(&page->controls[c - 1]) != 1) continue;
                    HWND label = GetDlgItem(window, page->controls[c - 1].controlId);
                    EXPECT_EQ(label != nullptr && IsWindowEnabled(label) != FALSE, on != 0) << where << " label";
                }
            }
            DestroyWindow(window);
            Pump();
        }
        SetFieldValue(ctx_, d.setting, 0);
        if (d.switchBox == 0) continue;
        HWND window = Open(d.dialog, false);
        ASSERT_NE(window, nullptr) << d.dialog;
        for (const bool ticked : {true, false}) {
            QvexClick(GetDlgItem(window, d.switchBox));
            Pump();
            ASSERT_EQ(GetFieldValue(ctx_, d.setting), ticked ? 1u : 0u) << d.dialog << "/" << d.switchBox;
            for (const WORD id : d.controls)
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(window, id)) != FALSE, ticked)
                    << d.dialog << "/" << id << " after a click, ticked " << ticked;
        }
        DestroyWindow(window);
        Pump();
        SetFieldValue(ctx_, d.setting, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Printers, SheetControls,
                         ::testing::Values(ModelCase{LineoModel::Lineo410, "Lineo410"},
                                           ModelCase{LineoModel::Lineo520, "Lineo520"},
                                           ModelCase{LineoModel::Lineo630, "Lineo630"}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

}  // namespace
