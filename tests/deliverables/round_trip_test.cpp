// The round trip of the shipped printers' settings, driven by one table
// (tests/deliverables/round_trip.tsv): on every printer and every set of installed
// units its installed-options page offers, each setting of the table goes to each value
// the model offers and each value its capability lists, through the programming
// interface and through the document sheets (each drop-down found on its own dialog);
// it reads back through the status, the capability list holds exactly the values the
// status takes, and a taken value reaches the job stream as chosen, or it is refused
// with a reason and never carried. A setting may be tried from every value of another
// (the media from every paper source). A setting with a switch is switched off again
// and the stream says so. Statuses whose records are laid out otherwise are set from
// the table's words, read back and found in the stream. Each test writes its rows
// (printer, installed units, setting, value, outcome, what the sheets did, the last
// error) to round-trip/<printer>-<units>.tsv in the test build folder and gathers every
// part there into round-trip.tsv, whose counts it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "platform/devmode.h"
#include "platform/dialogs.h"
#include "platform/winddiui.h"
#include "platform/locale.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/deliverables/status_scenario_fixture.h"
#include "tests/support/table_text.h"
#include "tools/sheet_script.h"

namespace {

using GetCapsFn = int (*)(DWORD, unsigned, void*);

std::vector<std::string> Split(const std::string& text, char by) { return SplitText(text, by); }

WORD SettingId(const std::string& name) {
    const std::map<std::string, WORD>& ids = SettingIdsByName();
    const auto found = ids.find(name);
    EXPECT_NE(found, ids.end()) << "round_trip.tsv names no setting " << name;
    return found != ids.end() ? found->second : 0;
}

// A job-control line as KEY=VALUE.
struct Expected {
    std::string key, value;
};

Expected ParseLine(const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return {};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// A drop-down of the document sheets: its dialog and its id there.
struct ControlRef {
    WORD dialog = 0;
    INT control = 0;
};

// The sheets' controls by their kIdc_ names, and the dialogs that hold each id
// (core/settings/dialog_controls.tsv).
struct DialogControls {
    std::map<std::string, ControlRef> byName;
    std::map<INT, std::set<WORD>> dialogsOf;
};

const DialogControls& ShippedControls() {
    static const DialogControls controls = [] {
        DialogControls c;
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/core/settings/dialog_controls.tsv");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const std::vector<std::string> f = Split(line, '\t');
            if (f.size() < 3) continue;
            const ControlRef ref{static_cast<WORD>(std::stoul(f[0])), std::stoi(f[1])};
            const std::string prefix = "QPD_IDC_";
            if (f[2].rfind(prefix, 0) == 0) c.byName[f[2].substr(prefix.size())] = ref;
            c.dialogsOf[ref.control].insert(ref.dialog);
        }
        return c;
    }();
    return controls;
}

// A control named in the table: 0 for none, its kIdc_ name without the prefix (which
// names its dialog), or a bare id that only one dialog holds.
ControlRef ParseControl(const std::string& text) {
    if (text == "0") return {};
    const DialogControls& controls = ShippedControls();
    if (text.find_first_not_of("0123456789") != std::string::npos) {
        const auto found = controls.byName.find(text);
        EXPECT_NE(found, controls.byName.end()) << "round_trip.tsv names no control " << text;
        return found != controls.byName.end() ? found->second : ControlRef{};
    }
    const INT id = std::stoi(text);
    const auto dialogs = controls.dialogsOf.find(id);
    if (dialogs == controls.dialogsOf.end() || dialogs->second.size() != 1) {
        ADD_FAILURE() << "control " << text << " is on " << (dialogs == controls.dialogsOf.end() ? 0 : dialogs->second.size())
                      << " dialogs: name it by its kIdc_ name, which gives its dialog";
        return {};
    }
    return {*dialogs->second.begin(), id};
}

struct SettingRow {
    unsigned status = 0;
    std::string name;
    WORD setting = 0;
    bool switched = false;
    unsigned caps = 0;
    ControlRef control;
    Expected off;
    std::map<DWORD, Expected> lines;
    std::set<DWORD> exempt;  // values the list check passes over (the output-tray list's leading 0)
    bool listed = false;
    std::string across;  // a setting whose every taken value this one is tried from
};

// A status whose record is laid out otherwise: words set, lines the stream carries
// (none when refused), words read back, and the capability list that holds the word at
// `capsAt`.
struct RecordRow {
    std::set<std::string> printers;  // empty: every printer
    unsigned status = 0;
    std::string name;
    std::map<size_t, DWORD> words;
    std::vector<Expected> lines;
    bool refused = false;
    std::map<size_t, DWORD> readBack;
    unsigned caps = 0;
    size_t capsAt = 0;
};

struct UnitSet {
    std::string printer, name;
    std::vector<std::string> units;
};

struct Table {
    std::vector<SettingRow> settings;
    std::vector<RecordRow> records;
    std::map<std::string, std::string> listed;  // setting name, reason
    std::set<std::string> unreachable;          // "printer/setting"
    std::vector<UnitSet> unitSets;
};

// "offset=value,offset=value" as words by offset; "-" none.
std::map<size_t, DWORD> ParseWords(const std::string& text) {
    std::map<size_t, DWORD> words;
    if (text == "-") return words;
    for (const std::string& pair : Split(text, ',')) {
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            ADD_FAILURE() << "unreadable word " << pair;
            continue;
        }
        const size_t offset = std::stoul(pair.substr(0, equals));
        EXPECT_TRUE(offset % 4 == 0 && offset < 32) << "word offset " << offset;
        words[offset] = static_cast<DWORD>(std::stoul(pair.substr(equals + 1)));
    }
    return words;
}

const Table& RoundTripTable() {
    static const Table table = [] {
        Table t;
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/deliverables/round_trip.tsv");
        EXPECT_TRUE(in.good()) << "round_trip.tsv is missing";
        std::string line;
        std::map<std::string, std::string> across;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const std::vector<std::string> f = Split(line, '\t');
            if (f[0] == "setting" && f.size() == 9) {
                SettingRow row;
                row.status = static_cast<unsigned>(std::stoul(f[1]));
                row.name = f[2];
                row.setting = SettingId(f[2]);
                row.switched = f[3] == "1";
                row.caps = static_cast<unsigned>(std::stoul(f[4]));
                row.control = ParseControl(f[5]);
                if (f[6] != "-") row.off = ParseLine(f[6]);
                if (f[7] != "-")
                    for (const std::string& pair : Split(f[7], ' ')) {
                        const size_t equals = pair.find('=');
                        row.lines[static_cast<DWORD>(std::stoul(pair.substr(0, equals)))] =
                            ParseLine(pair.substr(equals + 1));
                    }
                if (f[8] != "-")
                    for (const std::string& value : Split(f[8], ' ')) row.exempt.insert(static_cast<DWORD>(std::stoul(value)));
                t.settings.push_back(row);
            } else if (f[0] == "record" && f.size() == 8) {
                RecordRow row;
                if (f[1] != "*")
                    for (const std::string& printer : Split(f[1], ',')) row.printers.insert(printer);
                row.status = static_cast<unsigned>(std::stoul(f[2]));
                row.name = f[3];
                row.words = ParseWords(f[4]);
                row.refused = f[5] == "refused";
                if (!row.refused && f[5] != "-")
                    for (const std::string& expected : Split(f[5], ',')) row.lines.push_back(ParseLine(expected));
                row.readBack = ParseWords(f[6]);
                if (f[7] != "-") {
                    const size_t at = f[7].find('@');
                    row.caps = static_cast<unsigned>(std::stoul(f[7].substr(0, at)));
                    row.capsAt = at != std::string::npos ? std::stoul(f[7].substr(at + 1)) : 4;
                }
                t.records.push_back(row);
            } else if (f[0] == "across" && f.size() == 4 && !f[3].empty()) {
                across[f[1]] = f[2];
            } else if (f[0] == "listed" && f.size() == 3 && !f[2].empty()) {
                t.listed[f[1]] = f[2];
            } else if (f[0] == "unreachable" && f.size() == 4 && !f[3].empty()) {
                t.unreachable.insert(f[1] + "/" + f[2]);
            } else if (f[0] == "switched" || f[0] == "sheets" || f[0] == "public") {
                // Statuses switched on and off by records of their own and on the
                // sheets, and an application's own record: read by SwitchedRows(),
                // SheetsRows() and PublicRows() below.
            } else if (f[0] == "units" && f.size() == 4) {
                UnitSet set{f[1], f[2], {}};
                if (f[3] != "-") set.units = Split(f[3], ',');
                t.unitSets.push_back(set);
            } else {
                ADD_FAILURE() << "unreadable line of round_trip.tsv: " << line;
            }
        }
        for (SettingRow& row : t.settings) {
            row.listed = t.listed.count(row.name) != 0;
            const auto from = across.find(row.name);
            if (from == across.end()) continue;
            row.across = from->second;
            const bool earlier = std::any_of(t.settings.begin(), t.settings.end(), [&](const SettingRow& other) {
                return other.name == row.across && &other < &row;
            });
            EXPECT_TRUE(earlier) << row.name << " is tried across " << row.across << ", which must be a setting row before it";
        }
        return t;
    }();
    return table;
}

const SettingRow* FindSettingRow(const std::string& name) {
    for (const SettingRow& row : RoundTripTable().settings)
        if (row.name == name) return &row;
    return nullptr;
}

// A value the model offers for a setting, with the line its option sends.
struct OfferedValue {
    DWORD value = 0;
    DWORD option = 0;
    Expected line;
};

// The line an option's command text sends ("@PJL SET KEY=VALUE" and a line end).
Expected CommandLine(const char* text) {
    if (text == nullptr) return {};
    std::string command(text);
    const std::string prefix = "@PJL SET ";
    if (command.rfind(prefix, 0) != 0) return {};
    command = command.substr(prefix.size());
    command = command.substr(0, command.find_first_of("\r\n"));
    Expected line = ParseLine(command);
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    return {trim(line.key), trim(line.value)};
}

struct Tally {
    int checked = 0, carried = 0, refused = 0, listed = 0;
};

LineoModel ModelOf(const std::string& printer) {
    return printer == "410" ? LineoModel::Lineo410 : printer == "520" ? LineoModel::Lineo520 : LineoModel::Lineo630;
}

class RoundTrip : public StatusSetScenario, public ::testing::WithParamInterface<UnitSet> {
protected:
    void SetUp() override {
        StatusSetScenario::SetUp();
        if (HasFatalFailure()) return;
        const UnitSet& set = GetParam();
        // Set up as the spooler sets up a new printer (the printer event INITIALIZE), so
        // that the printer holds what the build's own install gives it. The rows give
        // lengths in millimetres: the printer is installed on a metric locale, whose
        // display unit is 0.1 mm.
        QvexSetUserLocale(0x0809, u"44");
        RegisterOwnLibraries();
        HANDLE printer =
            InstallPrinterFromCopy(ModelOf(set.printer), Brand::Vorna, u"Lineo Status", PrinterSetup::Initialise);
        ASSERT_NE(printer, nullptr);
        ASSERT_NE(LoadExcLibrary(), nullptr);
        for (const std::string& unit : set.units) StoreInstalledUnit(printer, SettingId(unit));
        OpenHandle();
        if (HasFatalFailure()) return;
        getCaps_ = Export<GetCapsFn>("QVEXDrvGetCaps");
        CoreProcessAttach();
        model_ = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(model_, nullptr);
    }
    void TearDown() override {
        if (model_ != nullptr) DisposeSettingsContext(model_, kReleaseDestroy);
        FlushContextCache(1);
        CoreProcessDetach();
        StatusSetScenario::TearDown();
    }

    // The values the model description offers for `row`'s setting, in its order,
    // each once: a list item's options (with their lines), or for any other item (a
    // switch, a number) the values the table names.
    std::vector<OfferedValue> OfferedValues(const SettingRow& row) {
        std::vector<OfferedValue> values;
        const FieldDescriptor* field = FindFieldDescriptor(model_, row.setting);
        const ModelOffset item = FindItemNodeById(row.setting, model_);
        if (field == nullptr || item == 0) return values;
        const WORD type = GetItemType(row.setting, model_);
        const bool list = type == kUiPickOne || type == kUiPickPage || type == kUiPickSlot;
        if (!list) {
            for (const auto& [value, line] : row.lines) values.push_back({value, 0, line});
            EXPECT_FALSE(values.empty()) << row.name << " is no list: round_trip.tsv must name its values";
            return values;
        }
        for (ModelOffset at = GetItemData(row.setting, model_), n = 0; at != 0 && n < 1000;
             at = NextPickListOption(model_, item, at), ++n) {
            OptionEntry entry{};
            if (!ReadImageRecord(model_->modelImage, at, &entry)) break;
            OfferedValue v;
            v.option = static_cast<DWORD>(entry.optionId);
            v.value = MapOptionToFieldValue(model_, field, v.option);
            v.line = CommandLine(ImageText(model_->modelImage, entry.command));
            const auto named = row.lines.find(v.value);
            if (named != row.lines.end()) v.line = named->second;
            if (std::none_of(values.begin(), values.end(), [&](const OfferedValue& o) { return o.value == v.value; }))
                values.push_back(v);
        }
        return values;
    }
    DWORD DefaultValue(const SettingRow& row) {
        const FieldDescriptor* field = FindFieldDescriptor(model_, row.setting);
        const LONG option = GetItemDefault(row.setting, model_);
        return field != nullptr && GetItemOptionCount(row.setting, model_) > 0
                   ? MapOptionToFieldValue(model_, field, static_cast<DWORD>(option))
                   : static_cast<DWORD>(option);
    }
    std::vector<DWORD> List(unsigned id) {
        const int count = getCaps_ != nullptr ? getCaps_(handle_, id, nullptr) : 0;
        if (count <= 0) return {};
        std::vector<DWORD> values(static_cast<size_t>(count), 0);
        EXPECT_EQ(getCaps_(handle_, id, values.data()), count);
        return values;
    }
    int SetValue(const SettingRow& row, DWORD value, bool on = true) {
        return row.switched ? SetSwitched(row.status, {value}, on) : Set(row.status, {value});
    }

    // The sheets: every entry of the row's drop-down chosen in turn, as a user does,
    // with the value it stands for; the values the sheets took, and in *last the value
    // each drop-down was left on.
    std::map<WORD, std::set<DWORD>> SheetsRoute(std::map<WORD, DWORD>* last, std::vector<BYTE>* returned) {
        std::map<WORD, std::set<DWORD>> taken;
        HANDLE printer = nullptr;
        std::u16string name = u"Lineo Status";
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        if (printer == nullptr) return taken;
        *returned = CurrentRecord();
        auto* devmode = reinterpret_cast<DEVMODEW*>(returned->data());
        std::map<WORD, std::u16string> lastText;
        QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
            // Every entry of a row's drop-down chosen in turn; back to what it showed,
            // so that the next setting meets the printer's own.
            auto tryRow = [&](const SettingRow& row) {
                HWND page = ShowPageOfDialog(sheet, row.control.dialog);
                HWND combo = page != nullptr ? GetDlgItem(page, row.control.control) : nullptr;
                if (combo == nullptr || !IsWindowEnabled(combo)) return;
                const FieldDescriptor* field = FindFieldDescriptor(model_, row.setting);
                const std::u16string original = SelectedComboText(page, row.control.control);
                const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    WCHAR text[256] = {};
                    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    const auto option = static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
                    if (!ChooseComboText(page, row.control.control, text)) continue;
                    const auto at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                    if (at < 0 || static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) != option)
                        continue;
                    taken[row.setting].insert(MapOptionToFieldValue(model_, field, option));
                    lastText[row.setting] = text;
                }
                if (!original.empty()) ChooseComboText(page, row.control.control, original);
            };
            for (const SettingRow& row : RoundTripTable().settings) {
                if (row.control.control == 0) continue;
                const SettingRow* across = row.across.empty() ? nullptr : FindSettingRow(row.across);
                if (across == nullptr || across->control.control == 0) {
                    tryRow(row);
                    continue;
                }
                // From each entry of the other setting's drop-down in turn.
                HWND page = ShowPageOfDialog(sheet, across->control.dialog);
                HWND combo = page != nullptr ? GetDlgItem(page, across->control.control) : nullptr;
                if (combo == nullptr) continue;
                const std::u16string original = SelectedComboText(page, across->control.control);
                const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    WCHAR text[256] = {};
                    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    if (!ChooseComboText(ShowPageOfDialog(sheet, across->control.dialog), across->control.control, text))
                        continue;
                    tryRow(row);
                }
                if (!original.empty())
                    ChooseComboText(ShowPageOfDialog(sheet, across->control.dialog), across->control.control, original);
            }
            // Each drop-down on the last entry it took, as a user leaves the sheets.
            for (const SettingRow& row : RoundTripTable().settings) {
                const auto text = lastText.find(row.setting);
                if (text != lastText.end())
                    ChooseComboText(ShowPageOfDialog(sheet, row.control.dialog), row.control.control, text->second);
            }
            // What each drop-down shows as the sheets close.
            for (const SettingRow& row : RoundTripTable().settings) {
                if (row.control.control == 0 || taken.count(row.setting) == 0) continue;
                HWND page = ShowPageOfDialog(sheet, row.control.dialog);
                HWND combo = page != nullptr ? GetDlgItem(page, row.control.control) : nullptr;
                const auto at = combo != nullptr ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : -1;
                if (at < 0) continue;
                const auto option = static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
                (*last)[row.setting] = MapOptionToFieldValue(model_, FindFieldDescriptor(model_, row.setting), option);
            }
            QvexPressControl(sheet, IDOK);
        });
        const LONG answer = DocumentPropertiesW(nullptr, printer, name.data(), devmode, devmode,
                                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
        EXPECT_EQ(answer, IDOK);
        ClosePrinter(printer);
        QvexReleaseDocumentPropertiesLibrary();
        return taken;
    }

    // Prints `record` as the application hands the sheets' record to its job.
    JobStream PrintRecord(const std::vector<BYTE>& record) {
        JobStream stream;
        if (host_ == nullptr) PrintCurrent();
        QvexJobSpec job;
        job.printerName = u"Lineo Status";
        job.settings = QvexSettingsSource::Given;
        job.settingsRecord = record;
        if (!QvexPrintSampleDocument(*host_, job, 0)) {
            ADD_FAILURE() << host_->Error();
            return stream;
        }
        const std::string spooled = host_->SpoolData();
        EXPECT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream,
                                  JobStreamDetail::Summary));
        return stream;
    }

    // Prints one empty page with the handle's current settings record, as an
    // application that asks for no copies of its own: the copies are the settings'.
    JobStream PrintOwnCopies() { return PrintAsRecordSays(CurrentRecord()); }

    // Prints one empty page with `record`, as an application that leaves the copies
    // and everything else to the record.
    JobStream PrintAsRecordSays(const std::vector<BYTE>& record) {
        JobStream stream;
        if (host_ == nullptr) PrintCurrent();
        QvexJobSpec job;
        job.printerName = u"Lineo Status";
        job.settings = QvexSettingsSource::Given;
        job.settingsRecord = record;
        bool ok = host_->StartDocument(job) && host_->StartPage();
        ok = host_->EndPage() && ok;
        ok = host_->EndDocument() && ok;
        EXPECT_TRUE(ok) << host_->Error();
        const std::string spooled = host_->SpoolData();
        EXPECT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream,
                                  JobStreamDetail::Summary));
        return stream;
    }

    GetCapsFn getCaps_ = nullptr;
    SettingsContext* model_ = nullptr;
};

std::string Joined(const std::vector<DWORD>& values) {
    std::string text;
    for (DWORD v : values) text += " " + std::to_string(v);
    return "{" + text + " }";
}

std::string Describe(const Expected& line) { return line.key.empty() ? "(no line)" : line.key + "=" + line.value; }

// Writes this test's rows and gathers every part into round-trip.tsv (the file each
// finished test rewrites whole); the counts of the whole table.
void WriteTable(const std::string& part, const std::string& rows) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QVEX_BINARY_DIR) / "round-trip";
    fs::create_directories(folder);
    std::ofstream(folder / (part + ".tsv"), std::ios::trunc) << rows;
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tsv") parts.push_back(entry.path());
    std::sort(parts.begin(), parts.end());
    std::string all = "printer\tinstalled units\tsetting\tvalue\toutcome\tsheets\tlast error\n";
    Tally total;
    for (const fs::path& p : parts) {
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);) {
            all += line + "\n";
            const std::vector<std::string> f = Split(line, '\t');
            if (f.size() < 5) continue;
            ++total.checked;
            total.carried += f[4] == "carried";
            total.refused += f[4] == "refused";
            total.listed += f[4] == "listed";
        }
    }
    const fs::path temporary = fs::path(QVEX_BINARY_DIR) / ("round-trip.tsv." + part);
    std::ofstream(temporary, std::ios::trunc) << all;
    fs::rename(temporary, fs::path(QVEX_BINARY_DIR) / "round-trip.tsv");
    std::printf("[ round    ] round-trip.tsv so far (%zu of the printers' unit sets): %d settings x values checked, "
                "%d carried, %d refused, %d listed\n",
                parts.size(), total.checked, total.carried, total.refused, total.listed);
}

TEST_P(RoundTrip, EverySettingGoesOnGoesOffAndReachesThePrinterAsChosen) {
    const UnitSet& set = GetParam();
    const std::string units = set.units.empty() ? "none" : set.name;
    std::string rows;
    Tally tally;
    std::map<WORD, std::set<DWORD>> carriedValues;

    // The sheets first, from the printer's own settings.
    std::map<WORD, DWORD> lastOnSheets;
    std::vector<BYTE> sheetsRecord;
    const std::map<WORD, std::set<DWORD>> sheetValues = SheetsRoute(&lastOnSheets, &sheetsRecord);

    for (const SettingRow& row : RoundTripTable().settings) {
        const std::vector<OfferedValue> offered = OfferedValues(row);
        if (offered.empty()) continue;  // the model does not offer the setting
        SCOPED_TRACE(row.name);
        const DWORD defaultValue = DefaultValue(row);
        // Where the values are tried from: the printer's settings as they are, or each
        // value of another setting that this unit set took.
        const SettingRow* across = row.across.empty() ? nullptr : FindSettingRow(row.across);
        std::vector<std::pair<bool, DWORD>> contexts = {{false, 0}};
        if (across != nullptr) {
            contexts.clear();
            for (DWORD value : carriedValues[across->setting]) contexts.emplace_back(true, value);
        }
        std::vector<std::tuple<DWORD, bool, std::string, std::string>> outcomes;
        for (const auto& [acrossSet, acrossValue] : contexts) {
            std::string where = row.name;
            if (acrossSet) {
                ASSERT_EQ(SetValue(*across, acrossValue), 0) << across->name << " " << acrossValue;
                where += "@" + across->name + "=" + std::to_string(acrossValue);
            }
            SCOPED_TRACE(where);
            // The capability list as a program reads it before it chooses, and every
            // value it lists is tried with the model's.
            const std::vector<DWORD> listed = row.caps != 0 ? List(row.caps) : std::vector<DWORD>{};
            std::vector<OfferedValue> values = offered;
            for (DWORD value : listed)
                if (std::none_of(values.begin(), values.end(), [&](const OfferedValue& o) { return o.value == value; }))
                    values.push_back({value, 0, {}});
            for (const OfferedValue& v : values) {
                // A switched setting's Off is the switch turned off.
                const bool offValue = row.switched && !row.off.key.empty() && v.line.key == row.off.key &&
                                      v.line.value == row.off.value;
                const std::vector<BYTE> before = CurrentRecord();
                const int answer = SetValue(row, v.value, !offValue);
                const bool inList = std::find(listed.begin(), listed.end(), v.value) != listed.end();
                const bool checked = row.caps != 0 && row.exempt.count(v.value) == 0;
                std::string outcome, reason = "-";
                if (answer == 0) {
                    std::vector<BYTE> record;
                    EXPECT_EQ(Get(row.status, &record), 32);
                    if (!offValue) {
                        EXPECT_EQ(Word(record, 4), v.value) << "reads back";
                    }
                    if (row.switched) {
                        EXPECT_EQ(Word(record, 28), offValue ? 0u : 1u) << v.value << " reads back on or off";
                    }
                    if (checked) {
                        EXPECT_TRUE(inList) << v.value << " is taken but capability " << row.caps
                                            << " does not list it: " << Joined(listed);
                    }
                    if (row.listed) {
                        outcome = "listed";
                        ++tally.listed;
                    } else {
                        // A value is printed where it is first taken.
                        if (carriedValues[row.setting].count(v.value) == 0) {
                            const JobStream stream = PrintCurrent();
                            EXPECT_FALSE(v.line.key.empty()) << v.value << " has no line to look for";
                            EXPECT_EQ(Line(stream, v.line.key), v.line.value) << v.value << " should send " << Describe(v.line);
                        }
                        outcome = "carried";
                        ++tally.carried;
                        carriedValues[row.setting].insert(v.value);
                    }
                } else {
                    EXPECT_EQ(answer, -1) << v.value;
                    reason = std::to_string(lastError_(handle_));
                    EXPECT_NE(reason, "0") << v.value << " is refused without a reason";
                    EXPECT_EQ(CurrentRecord(), before) << v.value << " is refused but changed the settings";
                    if (checked) {
                        EXPECT_FALSE(inList) << v.value << " is refused but capability " << row.caps
                                             << " lists it: " << Joined(listed);
                    }
                    outcome = "refused";
                    ++tally.refused;
                }
                ++tally.checked;
                std::string sheets = "-";
                if (row.control.control != 0 && sheetValues.count(row.setting) != 0)
                    sheets = sheetValues.at(row.setting).count(v.value) != 0 ? "chosen" : "not offered";
                outcomes.emplace_back(v.value, offValue, outcome, sheets);
                rows += set.printer + "\t" + units + "\t" + where + "\t" + std::to_string(v.value) + "\t" + outcome +
                        "\t" + sheets + "\t" + reason + "\n";
            }
            // Back to the default before the next context.
            if (acrossSet) {
                SetValue(row, defaultValue, false);
                if (!row.switched) SetValue(row, defaultValue);
            }
        }
        if (across != nullptr) SetValue(*across, DefaultValue(*across));
        // A value refused everywhere is not one the sheets take, but for the Off of a
        // function this printer cannot do at all, which the sheets show alone.
        const bool unavailable = carriedValues[row.setting].empty();
        const bool unreachable = RoundTripTable().unreachable.count(set.printer + "/" + row.name) != 0;
        for (const auto& [value, offValue, outcome, sheets] : outcomes) {
            if (outcome == "refused" && carriedValues[row.setting].count(value) == 0 &&
                !(unavailable && (offValue || unreachable))) {
                EXPECT_NE(sheets, "chosen") << value << " is refused but the sheets take it";
            }
        }
        // Off (or back to the default), and the stream says so.
        if (row.switched && !unavailable) {
            ASSERT_EQ(SetValue(row, defaultValue, false), 0) << "switching off";
            std::vector<BYTE> record;
            EXPECT_EQ(Get(row.status, &record), 32);
            EXPECT_EQ(Word(record, 28), 0u) << "reads back off";
            if (!row.listed && !row.off.key.empty()) {
                EXPECT_EQ(Line(PrintCurrent(), row.off.key), row.off.value) << "switched off";
            }
        }
        SetValue(row, defaultValue, false);
        if (!row.switched) SetValue(row, defaultValue);
    }

    // The statuses laid out otherwise, row by row from the settings the rows before
    // left; a capability that lists a row's word lists exactly the words taken.
    std::map<std::pair<unsigned, size_t>, std::pair<std::set<DWORD>, std::set<DWORD>>> byCaps;  // taken, refused
    for (const RecordRow& row : RoundTripTable().records) {
        if (!row.printers.empty() && row.printers.count(set.printer) == 0) continue;
        SCOPED_TRACE(std::to_string(row.status) + " " + row.name);
        DWORD words[8] = {1};
        for (const auto& [offset, value] : row.words) words[offset / 4] = value;
        const std::vector<BYTE> before = CurrentRecord();
        std::fill(changed_.begin(), changed_.end(), 0);
        const int answer = setStatus_(handle_, row.status, words, changed_.data(), 0);
        std::string outcome = "carried", reason = "-";
        if (row.refused) {
            EXPECT_EQ(answer, -1) << "is refused";
            reason = std::to_string(lastError_(handle_));
            EXPECT_NE(reason, "0") << "is refused without a reason";
            EXPECT_EQ(CurrentRecord(), before) << "is refused but changed the settings";
            outcome = "refused";
            ++tally.refused;
        } else {
            EXPECT_EQ(answer, 0) << "is taken (last error " << lastError_(handle_) << ")";
            std::vector<BYTE> record;
            EXPECT_GT(Get(row.status, &record), 0);
            for (const auto& [offset, value] : row.readBack) EXPECT_EQ(Word(record, offset), value) << "reads back at " << offset;
            const JobStream stream = PrintOwnCopies();
            for (const Expected& line : row.lines) EXPECT_EQ(Line(stream, line.key), line.value) << "sends " << Describe(line);
            ++tally.carried;
        }
        ++tally.checked;
        if (row.caps != 0) {
            auto& [taken, refused] = byCaps[{row.caps, row.capsAt}];
            const DWORD value = words[row.capsAt / 4];
            (row.refused ? refused : taken).insert(value);
        }
        rows += set.printer + "\t" + units + "\t" + std::to_string(row.status) + " " + row.name + "\t" +
                std::to_string(words[1]) + "\t" + outcome + "\t-\t" + reason + "\n";
    }
    for (const auto& [key, values] : byCaps) {
        const auto& [taken, refused] = values;
        const std::vector<DWORD> listed = List(key.first);
        for (DWORD value : listed) {
            EXPECT_NE(taken.count(value), 0u) << "capability " << key.first << " lists " << value
                                              << ", which no record row of round_trip.tsv sets and finds taken";
        }
        for (DWORD value : taken) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), value), listed.end())
                << value << " is taken but capability " << key.first << " does not list it: " << Joined(listed);
        }
        for (DWORD value : refused) {
            EXPECT_EQ(std::find(listed.begin(), listed.end(), value), listed.end())
                << value << " is refused but capability " << key.first << " lists it";
        }
    }

    // Every value the sheets took is one the program may set, and the other way round.
    for (const auto& [setting, values] : sheetValues)
        for (DWORD value : carriedValues[setting]) {
            EXPECT_NE(values.count(value), 0u) << "setting " << setting << ": " << value
                                               << " is carried for a program but the sheets do not offer it";
        }
    // The sheets' record as the application prints it: each drop-down's last value.
    if (!lastOnSheets.empty()) {
        const JobStream stream = PrintRecord(sheetsRecord);
        for (const SettingRow& row : RoundTripTable().settings) {
            const auto last = lastOnSheets.find(row.setting);
            if (last == lastOnSheets.end() || row.listed) continue;
            for (const OfferedValue& v : OfferedValues(row))
                if (v.value == last->second && !v.line.key.empty()) {
                    EXPECT_EQ(Line(stream, v.line.key), v.line.value) << row.name << " chosen on the sheets";
                }
        }
    }
    std::printf("[ round    ] Lineo %s, units %s: %d settings x values checked, %d carried, %d refused, %d listed\n",
                set.printer.c_str(), units.c_str(), tally.checked, tally.carried, tally.refused, tally.listed);
    WriteTable(set.printer + "-" + units, rows);
}

std::vector<UnitSet> AllUnitSets() { return RoundTripTable().unitSets; }

INSTANTIATE_TEST_SUITE_P(Printers, RoundTrip, ::testing::ValuesIn(AllUnitSets()),
                         [](const ::testing::TestParamInfo<UnitSet>& info) {
                             return "Lineo" + info.param.printer + "_" + info.param.name;
                         });

// ---------------------------------------------------------------------------------
// Statuses whose records hold more than one value (scaling, covers, slip sheets, back
// and reverse covers, chapters, stamps, binding margins, image shift): each "switched"
// line of the table is a record that switches the function on, the lines it must
// send, a record that switches it off and the lines that say so. On every printer
// and unit set the record is taken and its lines are in the job, or it is refused
// with a reason, changing nothing, and none of its lines is sent.

struct SwitchedRow {
    unsigned status = 0;
    std::string name;
    DWORD version = 1;
    std::vector<DWORD> on, off;
    std::vector<Expected> onLines, offLines;
};

std::vector<DWORD> Words(const std::string& text) {
    std::vector<DWORD> words;
    if (text != "-")
        for (const std::string& w : Split(text, ',')) words.push_back(static_cast<DWORD>(std::stoul(w)));
    return words;
}

std::vector<Expected> LinesOf(const std::string& text) {
    std::vector<Expected> lines;
    if (text != "-")
        for (const std::string& pair : Split(text, ' ')) lines.push_back(ParseLine(pair));
    return lines;
}

const std::vector<SwitchedRow>& SwitchedRows() {
    static const std::vector<SwitchedRow> rows = [] {
        std::vector<SwitchedRow> r;
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/deliverables/round_trip.tsv");
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.empty() || f[0] != "switched") continue;
            if (f.size() != 8) {
                ADD_FAILURE() << "unreadable switched line of round_trip.tsv: " << line;
                continue;
            }
            r.push_back({static_cast<unsigned>(std::stoul(f[1])), f[2], static_cast<DWORD>(std::stoul(f[3])),
                         Words(f[4]), Words(f[6]), LinesOf(f[5]), LinesOf(f[7])});
        }
        return r;
    }();
    return rows;
}


// ---------------------------------------------------------------------------------
// The same statuses on the document sheets: each "sheets" line of the table is what a
// user does on the sheets to switch the function on (steps), the lines the job then
// carries, the steps that switch it off and the lines that say so. Each step names
// its control by its kIdc_ name, which gives its dialog: tick or untick a check box,
// choose a drop-down's entry by its value name, type into a box, press a button; a
// step whose control opens a dialog carries, in brackets, the steps made in that
// dialog before its OK. The sheets are opened on the handle's settings as an
// application opens them and their record printed as the application prints it. A
// step on a greyed or missing control is the function refused by the sheets (the
// sheets are cancelled): that printer's programming interface must refuse each record
// of the status too, and a status it takes the sheets must take.

struct SheetStep {
    std::string verb;  // tick, untick, choose, type, press
    ControlRef control;
    std::string name;   // the control's kIdc_ name without the prefix
    std::string value;  // choose: the entry's value name; type: the text
    std::vector<SheetStep> inside;
};

struct SheetsRow {
    unsigned status = 0;
    std::string name;
    std::vector<SheetStep> on, off;
    std::vector<Expected> onLines, offLines;
};

// The option id of a value name, read from the rows of the value-symbol tables
// (core/settings/value_symbols_*.inc: one option id per name).
DWORD OptionOfName(const std::string& name) {
    static const std::map<std::string, DWORD> options = [] {
        std::map<std::string, DWORD> m;
        for (const char* file : {"value_symbols_record.inc", "value_symbols_extended.inc"}) {
            std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/core/settings/" + file);
            const std::string row = "VALUE_SYMBOL_ROW(";
            for (std::string line; std::getline(in, line);) {
                if (line.rfind(row, 0) != 0) continue;
                const std::vector<std::string> f = Split(line.substr(row.size()), ',');
                const size_t open = line.find('"'), close = line.rfind('"');
                if (f.size() < 6 || open == std::string::npos || close <= open) continue;
                m.emplace(line.substr(open + 1, close - open - 1), static_cast<DWORD>(std::stoul(f[2])));
            }
        }
        EXPECT_FALSE(m.empty()) << "no value names read";
        return m;
    }();
    const auto found = options.find(name);
    EXPECT_NE(found, options.end()) << "round_trip.tsv names no value " << name;
    return found != options.end() ? found->second : 0;
}

// "verb:CONTROL=value[inner;inner]" steps, space-separated ("-" none).
std::vector<SheetStep> ParseSteps(const std::string& text, char by) {
    std::vector<SheetStep> steps;
    if (text == "-") return steps;
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (char c : text) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == by && depth == 0) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    for (const std::string& p : parts) {
        SheetStep step;
        std::string head = p;
        const size_t open = p.find('[');
        if (open != std::string::npos && p.back() == ']') {
            head = p.substr(0, open);
            step.inside = ParseSteps(p.substr(open + 1, p.size() - open - 2), ';');
        }
        const size_t colon = head.find(':');
        const size_t equals = head.find('=');
        step.verb = head.substr(0, colon);
        step.name = head.substr(colon + 1, equals == std::string::npos ? std::string::npos : equals - colon - 1);
        if (equals != std::string::npos) step.value = head.substr(equals + 1);
        const std::set<std::string> verbs = {"tick", "untick", "choose", "type", "press"};
        EXPECT_TRUE(colon != std::string::npos && verbs.count(step.verb) != 0) << "unreadable sheet step " << p;
        step.control = ParseControl(step.name);
        steps.push_back(step);
    }
    return steps;
}

const std::vector<SheetsRow>& SheetsRows() {
    static const std::vector<SheetsRow> rows = [] {
        std::vector<SheetsRow> r;
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/deliverables/round_trip.tsv");
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.empty() || f[0] != "sheets") continue;
            if (f.size() != 7) {
                ADD_FAILURE() << "unreadable sheets line of round_trip.tsv: " << line;
                continue;
            }
            SheetsRow row;
            row.status = static_cast<unsigned>(std::stoul(f[1]));
            row.name = f[2];
            row.on = ParseSteps(f[3], ' ');
            row.off = ParseSteps(f[5], ' ');
            for (const std::string& pair : Split(f[4], ' ')) row.onLines.push_back(ParseLine(pair));
            for (const std::string& pair : Split(f[6], ' '))
                if (pair != "-") row.offLines.push_back(ParseLine(pair));
            r.push_back(row);
        }
        return r;
    }();
    return rows;
}

// Makes `step` in `window` (a dialog), or on the sheet's page of its dialog; false
// with *why ("greyed", "missing", "no entry ...") when the control cannot take it.
bool MakeSheetStep(HWND sheet, HWND window, const SheetStep& step, std::string* why) {
    if (window == nullptr) window = ShowPageOfDialog(sheet, step.control.dialog);
    HWND control = window != nullptr ? GetDlgItem(window, step.control.control) : nullptr;
    if (control == nullptr || !IsWindowVisible(control)) {
        *why = "missing " + step.name;
        return false;
    }
    if (!IsWindowEnabled(control)) {
        *why = "greyed " + step.name;
        return false;
    }
    const size_t pending = QvexPendingAnswers(QvexModalKind::Dialog);
    bool inside = true;
    if (!step.inside.empty()) {
        QvexAnswerWith(QvexModalKind::Dialog, [&, sheet](HWND dialog) {
            for (const SheetStep& in : step.inside)
                if (inside && !MakeSheetStep(sheet, dialog, in, why)) inside = false;
            QvexPressControl(dialog, inside ? IDOK : IDCANCEL);
        });
    }
    const INT id = step.control.control;
    if (step.verb == "tick" || step.verb == "untick") {
        const bool ticked = IsDlgButtonChecked(window, id) == BST_CHECKED;
        if (ticked != (step.verb == "tick")) QvexPressControl(window, id);
        if ((IsDlgButtonChecked(window, id) == BST_CHECKED) != (step.verb == "tick")) {
            *why = step.name + " does not " + step.verb;
            inside = false;
        }
    } else if (step.verb == "press") {
        QvexPressControl(window, id);
    } else if (step.verb == "type") {
        SetFocus(control);
        SendMessageW(control, EM_SETSEL, 0, -1);
        const std::u16string text(step.value.begin(), step.value.end());
        QvexTypeText(text.c_str());
    } else if (step.verb == "choose") {
        const DWORD option = OptionOfName(step.value);
        const auto count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
        WCHAR text[256] = {};
        int at = -1;
        for (int i = 0; i < count && at < 0; ++i)
            if (static_cast<DWORD>(SendMessageW(control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == option) at = i;
        if (at < 0) {
            *why = "no entry " + step.value + " in " + step.name;
            inside = false;
        } else {
            SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
            if (SelectedComboText(window, id) != text && !ChooseComboText(window, id, text)) {
                *why = step.value + " not taken in " + step.name;
                inside = false;
            }
        }
    }
    if (!step.inside.empty() && QvexPendingAnswers(QvexModalKind::Dialog) > pending) {
        *why = step.name + " opened no dialog";
        inside = false;
    }
    return inside;
}

// Opens the sheets of "Lineo Status" on `record` as an application does, makes
// `steps` and presses OK; the record the sheets return. A step that cannot be made
// cancels the sheets and says why in *why.
std::vector<BYTE> SheetsDo(const std::vector<BYTE>& record, const std::vector<SheetStep>& steps, std::string* why) {
    std::vector<BYTE> returned = record;
    HANDLE printer = nullptr;
    std::u16string name = u"Lineo Status";
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    if (printer == nullptr) return returned;
    auto* devmode = reinterpret_cast<DEVMODEW*>(returned.data());
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        bool made = true;
        for (const SheetStep& step : steps)
            if (made && !MakeSheetStep(sheet, nullptr, step, why)) made = false;
        QvexPressControl(sheet, made ? IDOK : IDCANCEL);
    });
    const LONG answer =
        DocumentPropertiesW(nullptr, printer, name.data(), devmode, devmode, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_EQ(answer, why->empty() ? IDOK : IDCANCEL);
    ClosePrinter(printer);
    QvexReleaseDocumentPropertiesLibrary();
    return returned;
}

TEST_P(RoundTrip, EveryStatusWithARecordOfItsOwnGoesOnGoesOffAndReachesThePrinter) {
    const UnitSet& set = GetParam();
    const std::string units = set.units.empty() ? "none" : set.name;
    ASSERT_FALSE(SwitchedRows().empty());
    ASSERT_FALSE(SheetsRows().empty());
    std::string rows;
    std::set<unsigned> takenByInterface;
    const std::vector<BYTE> start = CurrentRecord();
    auto setRecord = [&](const SwitchedRow& row, const std::vector<DWORD>& words) {
        DWORD record[10] = {row.version};
        for (size_t i = 0; i < words.size() && i < 9; ++i) record[i + 1] = words[i];
        std::fill(changed_.begin(), changed_.end(), 0);
        return setStatus_(handle_, row.status, record, changed_.data(), 0);
    };
    for (const SwitchedRow& row : SwitchedRows()) {
        SCOPED_TRACE(std::to_string(row.status) + " " + row.name);
        const std::vector<BYTE> before = CurrentRecord();
        const int answer = setRecord(row, row.on);
        std::string outcome = "carried", reason = "-";
        if (answer == 0) {
            const JobStream stream = PrintCurrent();
            for (const Expected& line : row.onLines) {
                EXPECT_EQ(Line(stream, line.key), line.value) << "on";
            }
            if (!row.off.empty()) {
                ASSERT_EQ(setRecord(row, row.off), 0) << "switching off";
                const JobStream off = PrintCurrent();
                for (const Expected& line : row.offLines) {
                    EXPECT_EQ(Line(off, line.key), line.value) << "off";
                }
            }
        } else {
            EXPECT_EQ(answer, -1);
            outcome = "refused";
            reason = std::to_string(lastError_(handle_));
            EXPECT_NE(reason, "0") << "refused without a reason";
            EXPECT_EQ(CurrentRecord(), before) << "refused but changed the settings";
            const JobStream stream = PrintCurrent();
            for (const Expected& line : row.onLines) {
                if (line.value != "(none)" && line.value != "OFF") {
                    EXPECT_NE(Line(stream, line.key), line.value) << "refused but carried";
                }
            }
        }
        if (outcome == "carried") takenByInterface.insert(row.status);
        rows += set.printer + "\t" + units + "\tstatus " + std::to_string(row.status) + "\t" + row.name + "\t" +
                outcome + "\t-\t" + reason + "\n";
    }

    // The same statuses on the sheets, each from the printer's own settings.
    for (const SheetsRow& row : SheetsRows()) {
        SCOPED_TRACE("on the sheets: " + std::to_string(row.status) + " " + row.name);
        const bool offered = takenByInterface.count(row.status) != 0;
        std::string why;
        const std::vector<BYTE> on = SheetsDo(start, row.on, &why);
        std::string outcome = "carried", reason = "-";
        if (why.empty()) {
            EXPECT_TRUE(offered) << "the sheets take it, the programming interface refuses every record of its status";
            const JobStream stream = PrintRecord(on);
            for (const Expected& line : row.onLines) EXPECT_EQ(Line(stream, line.key), line.value) << "on";
            const std::vector<BYTE> off = SheetsDo(on, row.off, &why);
            EXPECT_EQ(why, "") << "switching off";
            const JobStream offStream = PrintRecord(off);
            for (const Expected& line : row.offLines) EXPECT_EQ(Line(offStream, line.key), line.value) << "off";
        } else {
            EXPECT_FALSE(offered) << "the programming interface takes its status, the sheets refuse it: " << why;
            outcome = "refused";
            reason = why;
            const JobStream stream = PrintRecord(on);
            for (const Expected& line : row.onLines) {
                if (line.value != "(none)" && line.value != "OFF") {
                    EXPECT_NE(Line(stream, line.key), line.value) << "refused but carried";
                }
            }
        }
        rows += set.printer + "\t" + units + "\tstatus " + std::to_string(row.status) + "\t" + row.name +
                " (sheets)\t" + outcome + "\t" + (why.empty() ? "chosen" : "refused") + "\t" + reason + "\n";
    }
    WriteTable(set.printer + "-" + units + "-records", rows);
}

// ---------------------------------------------------------------------------------
// The third road, an application's own record: each "public" line of the table sets
// public fields of the record the printer's document properties hand an application
// (naming each in dmFields), passes it back through DocumentProperties as an
// application does before it prints, reads the fields the driver made of it and
// prints it. Each field must come back and reach the job as chosen, or as the nearest
// the printer can print; never as a silent default.

// A public field an application may set: where it lies, how wide it is, its dmFields bit.
struct PublicFieldRef {
    const char* name;
    size_t offset;
    size_t width;
    DWORD bit;
};

constexpr DWORD kFieldNup = 0x40;  // DM_NUP: dmNup shares its place with dmDisplayFlags
constexpr PublicFieldRef kPublicFieldRefs[] = {
    {"dmOrientation", offsetof(DEVMODEW, dmOrientation), 2, DM_ORIENTATION},
    {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 2, DM_PAPERSIZE},
    {"dmPaperLength", offsetof(DEVMODEW, dmPaperLength), 2, DM_PAPERLENGTH},
    {"dmPaperWidth", offsetof(DEVMODEW, dmPaperWidth), 2, DM_PAPERWIDTH},
    {"dmScale", offsetof(DEVMODEW, dmScale), 2, DM_SCALE},
    {"dmCopies", offsetof(DEVMODEW, dmCopies), 2, DM_COPIES},
    {"dmDefaultSource", offsetof(DEVMODEW, dmDefaultSource), 2, DM_DEFAULTSOURCE},
    {"dmPrintQuality", offsetof(DEVMODEW, dmPrintQuality), 2, DM_PRINTQUALITY},
    {"dmColor", offsetof(DEVMODEW, dmColor), 2, DM_COLOR},
    {"dmDuplex", offsetof(DEVMODEW, dmDuplex), 2, DM_DUPLEX},
    {"dmYResolution", offsetof(DEVMODEW, dmYResolution), 2, DM_YRESOLUTION},
    {"dmTTOption", offsetof(DEVMODEW, dmTTOption), 2, DM_TTOPTION},
    {"dmCollate", offsetof(DEVMODEW, dmCollate), 2, DM_COLLATE},
    {"dmNup", offsetof(DEVMODEW, dmDisplayFlags), 4, kFieldNup},
    {"dmMediaType", offsetof(DEVMODEW, dmMediaType), 4, DM_MEDIATYPE},
};

const PublicFieldRef* FindPublicField(const std::string& name) {
    for (const PublicFieldRef& f : kPublicFieldRefs)
        if (name == f.name) return &f;
    ADD_FAILURE() << "round_trip.tsv names no public field " << name;
    return nullptr;
}

LONG ReadPublicField(const std::vector<BYTE>& record, const PublicFieldRef& f) {
    if (f.width == 2) {
        SHORT value = 0;
        std::memcpy(&value, record.data() + f.offset, 2);
        return value;
    }
    DWORD value = 0;
    std::memcpy(&value, record.data() + f.offset, 4);
    return static_cast<LONG>(value);
}

void WritePublicField(std::vector<BYTE>* record, const PublicFieldRef& f, LONG value) {
    if (f.width == 2) {
        const auto word = static_cast<SHORT>(value);
        std::memcpy(record->data() + f.offset, &word, 2);
    } else {
        const auto dword = static_cast<DWORD>(value);
        std::memcpy(record->data() + f.offset, &dword, 4);
    }
    auto* devmode = reinterpret_cast<DEVMODEW*>(record->data());
    devmode->dmFields |= f.bit;
}

struct PublicRow {
    std::set<std::string> unitSets;  // "printer/set" or "printer" or "*"
    std::string name;
    std::vector<std::pair<std::string, LONG>> fields;
    std::vector<Expected> lines;
    std::vector<std::pair<std::string, LONG>> readBack;
};

std::vector<std::pair<std::string, LONG>> FieldValues(const std::string& text) {
    std::vector<std::pair<std::string, LONG>> values;
    if (text == "-") return values;
    for (const std::string& pair : Split(text, ',')) {
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            ADD_FAILURE() << "unreadable field value " << pair;
            continue;
        }
        values.emplace_back(pair.substr(0, equals), std::stol(pair.substr(equals + 1)));
    }
    return values;
}

const std::vector<PublicRow>& PublicRows() {
    static const std::vector<PublicRow> rows = [] {
        std::vector<PublicRow> r;
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/deliverables/round_trip.tsv");
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.empty() || f[0] != "public") continue;
            if (f.size() != 6) {
                ADD_FAILURE() << "unreadable public line of round_trip.tsv: " << line;
                continue;
            }
            PublicRow row;
            for (const std::string& set : Split(f[1], ',')) row.unitSets.insert(set);
            row.name = f[2];
            row.fields = FieldValues(f[3]);
            if (f[4] != "-")
                for (const std::string& pair : Split(f[4], ' ')) row.lines.push_back(ParseLine(pair));
            row.readBack = FieldValues(f[5]);
            r.push_back(row);
        }
        return r;
    }();
    return rows;
}

bool RowRunsOn(const PublicRow& row, const UnitSet& set) {
    const std::string name = set.units.empty() ? "none" : set.name;
    return row.unitSets.count("*") != 0 || row.unitSets.count(set.printer) != 0 ||
           row.unitSets.count(set.printer + "/" + name) != 0 || row.unitSets.count("*/" + name) != 0;
}

TEST_P(RoundTrip, EveryPublicFieldAnApplicationSetsReachesTheJobAsChosenOrAsTheNearest) {
    const UnitSet& set = GetParam();
    const std::string units = set.units.empty() ? "none" : set.name;
    ASSERT_FALSE(PublicRows().empty());
    HANDLE printer = nullptr;
    std::u16string name = u"Lineo Status";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    // The printer the build's own install set up keeps its driver's default record, as
    // the print system keeps it, so that what reads it answers: a colour printer says so.
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed, 0);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    EXPECT_NE(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode, nullptr) << "no default record";
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_COLORDEVICE, nullptr, nullptr), 1);
    // The record an application starts from: the printer's default, as its document
    // properties hand it out.
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    ASSERT_GE(size, static_cast<LONG>(sizeof(DEVMODEW)));
    std::vector<BYTE> start(static_cast<size_t>(size), 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(start.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    std::string rows;
    int tried = 0;
    for (const PublicRow& row : PublicRows()) {
        if (!RowRunsOn(row, set)) continue;
        SCOPED_TRACE(row.name);
        ++tried;
        std::vector<BYTE> asked = start;
        for (const auto& [field, value] : row.fields)
            if (const PublicFieldRef* f = FindPublicField(field)) WritePublicField(&asked, *f, value);
        std::vector<BYTE> merged(asked.size(), 0);
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(merged.data()),
                                      reinterpret_cast<DEVMODEW*>(asked.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        std::string outcome = "carried";
        for (const auto& [field, value] : row.readBack) {
            const PublicFieldRef* f = FindPublicField(field);
            if (f == nullptr) continue;
            EXPECT_EQ(ReadPublicField(merged, *f), value) << field << " reads back";
            if (ReadPublicField(merged, *f) != value) outcome = "changed";
        }
        const JobStream stream = PrintAsRecordSays(merged);
        for (const Expected& line : row.lines) {
            EXPECT_EQ(Line(stream, line.key), line.value) << "sends " << Describe(line);
            if (Line(stream, line.key) != line.value) outcome = "changed";
        }
        rows += set.printer + "\t" + units + "\trecord: " + row.name + "\t-\t" + outcome + "\t-\t-\n";
    }
    ClosePrinter(printer);
    QvexReleaseDocumentPropertiesLibrary();
    std::printf("[ round    ] Lineo %s, units %s: %d application records printed\n", set.printer.c_str(),
                units.c_str(), tried);
    WriteTable(set.printer + "-" + units + "-public", rows);
}

// ---------------------------------------------------------------------------------

// The unit sets of the table tick every unit the printer's installed-options page
// offers: the model's unit list, each entry through its rule of the page.
TEST(RoundTripUnits, EveryUnitThePageOffersIsInASet) {
    std::map<std::string, std::string> settingOfKey;
    std::ifstream rules(std::string(QVEX_SOURCE_DIR) + "/ui64/modules/option_list_rules.tsv");
    for (std::string line; std::getline(rules, line);) {
        const std::vector<std::string> f = Split(line, '\t');
        if (f.size() > 2 && f[0] == "rule") settingOfKey[f[1]] = f[2].substr(0, f[2].find('='));
    }
    ASSERT_FALSE(settingOfKey.empty());
    for (const std::string& printer : std::vector<std::string>{"410", "520", "630"}) {
        const std::vector<std::string> keys = InstalledOptionsPageKeys(printer);
        ASSERT_FALSE(keys.empty()) << printer;
        std::set<std::string> ticked;
        for (const UnitSet& set : RoundTripTable().unitSets)
            if (set.printer == printer) ticked.insert(set.units.begin(), set.units.end());
        for (const std::string& key : keys) {
            const std::string setting = settingOfKey[key];
            EXPECT_FALSE(setting.empty()) << printer << ": " << key << " has no rule";
            EXPECT_NE(ticked.count(setting), 0u) << printer << ": no unit set of round_trip.tsv ticks " << setting;
        }
    }
}

}  // namespace
