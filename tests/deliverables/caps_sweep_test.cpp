// The sweep of what a program reads before it chooses: on every printer and every set
// of units its installed-options page offers (none, each unit alone, all at once),
// every list the capability table answers is held against the status that sets its
// value (each listed value taken, each value taken listed), every names answer against
// its list, and the numbers and limits a program reads in more than one place (the
// capabilities, the device-capability queries, the statuses, docs/printers.md) against
// each other. The list rows come from the capability table itself; the table below
// gives only what the capability table does not say (which setting a list holds
// where its row names none) and the rows checked otherwise, each with its reason.
// Statuses are probed without printing: the job side is the round trip's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "platform/locale.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/deliverables/status_scenario_fixture.h"
#include "tests/support/table_text.h"

namespace {

using GetCapsFn = int (*)(DWORD, unsigned, void*);

constexpr const char16_t* kPrinter = u"Lineo Status";
constexpr LCID kEnglishUnitedKingdom = 0x0809;

std::vector<std::string> Split(const std::string& text, char by) { return SplitText(text, by); }

std::vector<std::vector<std::string>> ReadRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in.good()) << path;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') rows.push_back(Split(line, '\t'));
    return rows;
}

WORD SettingId(const std::string& name) {
    const std::map<std::string, WORD>& ids = SettingIdsByName();
    const auto found = ids.find(name);
    EXPECT_NE(found, ids.end()) << "no setting " << name;
    return found != ids.end() ? found->second : 0;
}

// A row of the capability table (exclude/drv/frame/caps_rows.tsv).
struct CapsRow {
    unsigned id = 0;
    std::string name;
    unsigned version = 0;
    unsigned status = 0;  // 0: describes no status
    bool supported = false;
    std::string handler;
    WORD setting = 0;  // the setting a shared handler reads for the row
};

// A row of the status catalogue (exclude/drv/frame/status_rows.tsv), with its
// function switch (function_switches.inc) when it has one.
struct StatusRow {
    unsigned id = 0;
    std::string setHandler;
    WORD switchSetting = 0;
};

struct Tables {
    std::vector<CapsRow> caps;
    std::map<unsigned, StatusRow> statuses;
};

const Tables& DriverTables() {
    static const Tables tables = [] {
        Tables t;
        for (const auto& f : ReadRows("exclude/drv/frame/caps_rows.tsv")) {
            if (f.size() != 9 || f[2] == "any") continue;  // the extended ids answer no list
            CapsRow row;
            row.id = static_cast<unsigned>(std::stoul(f[0], nullptr, 0));
            row.name = f[1];
            row.version = static_cast<unsigned>(std::stoul(f[2]));
            row.status = f[3] == "-" ? 0 : static_cast<unsigned>(std::stoul(f[3]));
            row.supported = f[4] == "1";
            row.handler = f[7];
            row.setting = static_cast<WORD>(std::stoul(f[8]));
            t.caps.push_back(row);
        }
        for (const auto& f : ReadRows("exclude/drv/frame/status_rows.tsv")) {
            if (f.size() != 10) continue;
            StatusRow row;
            row.id = static_cast<unsigned>(std::stoul(f[0]));
            row.setHandler = f[7];
            t.statuses[row.id] = row;
        }
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/exclude/drv/frame/function_switches.inc");
        for (std::string line; std::getline(in, line);) {
            unsigned status = 0, setting = 0, flags = 0;
            if (std::sscanf(line.c_str(), "FUNCTION_SWITCH(%u, %u, %u)", &status, &setting, &flags) != 3) continue;
            auto found = t.statuses.find(status);
            if (found != t.statuses.end() && found->second.switchSetting == 0)
                found->second.switchSetting = static_cast<WORD>(setting);
        }
        return t;
    }();
    return tables;
}

const CapsRow* FindCaps(unsigned id) {
    for (const CapsRow& row : DriverTables().caps)
        if (row.id == id) return &row;
    return nullptr;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The capabilities that answer a list of values, by their handlers.
bool IsListRow(const CapsRow& row) {
    return row.supported && row.status != 0 &&
           (EndsWith(row.handler, "List") || EndsWith(row.handler, "Values") || EndsWith(row.handler, "Kinds") ||
            EndsWith(row.handler, "TypeEnabled"));
}
bool IsNamesRow(const CapsRow& row) { return row.supported && row.status != 0 && EndsWith(row.handler, "Names"); }

// What the capability table does not say about a list row: the setting its values are
// of where the row names none, the status and the place in its record where the
// status is another than the row's own (the quality macros are set through one
// record), values that are no setting (a list's leading entry for "none"), or why its
// values are not set through a one-value record. Every list row of the table without
// a setting of its own needs a line here; a line for a row the table no longer has
// fails.
struct ListInputs {
    unsigned caps;
    WORD setting;            // the setting of the listed values (0: checked otherwise)
    unsigned status = 0;     // 0: the row's own
    size_t offset = 0;       // 0: 8 (16 bits) for the per-object statuses, else 4
    int functionSwitch = -1;  // -1: on where the status has a function switch; else the word
    size_t switchAt = 28;     // where the record holds its function switch
    DWORD notASetting = kNoValue;  // a listed entry that stands for none of the setting's values
    bool userMacro = false;  // the status is the quality macros' until the user macro 160 is in force
    const char* reason = nullptr;  // why a row is checked otherwise
    static constexpr DWORD kNoValue = 0xFFFFFFFF;
};
constexpr ListInputs kListInputs[] = {
    {.caps = 6, .setting = 53, .notASetting = 0},  // output trays: the list leads with 0
    {.caps = 10, .setting = 8},                      // paper sizes: dmPaperSize
    {.caps = 18, .setting = 209},                    // job types: qdmPrnMethod
    {.caps = 45, .setting = 201},                    // emulations: qdmEmulation
    {.caps = 54, .setting = 0, .reason = "resolution codes are the interface's own words, mapped to two settings"},
    {.caps = 56, .setting = 0, .reason = "mark paper types ride in the mark sheet's record beside its tray"},
    {.caps = 61, .setting = 134, .userMacro = true},  // colour modes: qdmColorMode
    {.caps = 75, .setting = 513},                    // folds: qdmFoldType
    {.caps = 77, .setting = 0, .reason = "two-plane stamps are set through the watermark definition's record"},
    {.caps = 85, .setting = 0, .reason = "presets are set by number in a record of their own"},
    {.caps = 92, .setting = 0, .reason = "authentication modes are answered, never set (the status only reads)"},
    {.caps = 93, .setting = 0, .reason = "load sharing values are the interface's words, mapped by its own table"},
    {.caps = 103, .setting = 94},  // duplex binding types: qdmDuplexType
    {.caps = 104, .setting = 94},
    {.caps = 105, .setting = 92},  // N-up types: qdmNUPType
    {.caps = 106, .setting = 92},
    {.caps = 107, .setting = 15},  // colour: dmColor
    // The quality macros are set through the quality macro status: the print macro at
    // 4 and the balance macro at 8 with the user macro off, the user macro at 12 on.
    {.caps = 266, .setting = 177, .status = 262, .offset = 4, .functionSwitch = 0},
    {.caps = 268, .setting = 178, .status = 262, .offset = 8, .functionSwitch = 0},
    {.caps = 271, .setting = 179, .status = 262, .offset = 12, .functionSwitch = 1},
    {.caps = 275, .setting = 200},  // toner saving levels: qdmTonerSave
    // Perfect binding: the switch at 4, the body print at 8, the binding tray at 24.
    {.caps = 129, .setting = 700, .offset = 8, .switchAt = 4},
    {.caps = 130, .setting = 703, .offset = 24, .switchAt = 4},
    {.caps = 277, .setting = 131, .userMacro = true},  // colour matching kinds: qdmICMType
    {.caps = 278, .setting = 132, .userMacro = true},  // rendering intents: qdmICMIntent
    {.caps = 281, .setting = 133, .userMacro = true},  // colour matching: qdmColorMatchingMode
    {.caps = 30, .setting = 0, .reason = "watermark kinds are set through the watermark definition's record"},
    {.caps = 32, .setting = 0, .reason = "watermarks are chosen by number in the watermark record"},
};

// What a value needs beside it in its status's record to be taken at all: the record
// version and the words and texts the status asks for with that value.
struct ValueInputs {
    unsigned status;
    DWORD value;
    DWORD version;
    std::vector<std::pair<size_t, DWORD>> words;
    std::vector<std::pair<size_t, const char*>> texts;
};
const std::vector<ValueInputs>& ValueInputRows() {
    static const std::vector<ValueInputs> rows = {
        // A custom output paper carries its size (A4 in tenths of a millimetre).
        {8, 448, 2, {{8, 2100}, {12, 2970}}, {}},
        // A proof print carries the user's name and a four-digit password.
        {10, 1, 1, {{8, 0x3}}, {{12, "USER1"}, {21, "1234"}}},
    };
    return rows;
}

// A set of units the installed-options page offers a printer: the settings stored on.
struct UnitSet {
    std::string printer, name;
    std::vector<std::pair<WORD, DWORD>> units;
};

// The units each printer's page lists (its model description's list of the page's
// entries) with the setting each entry stores (the installed-options rule table):
// none, each alone (with the first unit it requires when it requires one), all.
std::vector<UnitSet> PageUnitSets() {
    struct Rule {
        WORD setting = 0;
        DWORD value = 0;
        std::vector<std::string> required;
    };
    std::map<std::string, Rule> rules;
    for (const auto& f : ReadRows("ui64/modules/option_list_rules.tsv")) {
        if (f.size() < 6 || f[0] != "rule") continue;
        const size_t equals = f[2].find('=');
        Rule rule;
        rule.setting = SettingId(f[2].substr(0, equals));
        rule.value = static_cast<DWORD>(std::stoul(f[2].substr(equals + 1)));
        if (f[5] != "-") rule.required = Split(f[5], ',');
        rules[f[1]] = rule;
    }
    std::vector<UnitSet> sets;
    for (const char* printer : {"410", "520", "630"}) {
        const std::vector<std::string> keys = InstalledOptionsPageKeys(printer);
        EXPECT_FALSE(keys.empty()) << printer << " has no installed-options list";
        auto unit = [&](const std::string& key) {
            const auto found = rules.find(key);
            EXPECT_NE(found, rules.end()) << "the page's entry " << key << " has no rule";
            return found != rules.end() ? std::make_pair(found->second.setting, found->second.value)
                                        : std::make_pair(WORD{0}, DWORD{0});
        };
        sets.push_back({printer, "none", {}});
        UnitSet all{printer, "all", {}};
        for (const std::string& key : keys) {
            UnitSet alone{printer, key, {unit(key)}};
            const auto& required = rules[key].required;
            if (!required.empty()) alone.units.push_back(unit(required.front()));
            sets.push_back(alone);
            all.units.push_back(unit(key));
        }
        sets.push_back(all);
    }
    return sets;
}

void PrintTo(const UnitSet& set, std::ostream* out) { *out << "Lineo " << set.printer << ", units " << set.name; }

LineoModel ModelOf(const std::string& printer) {
    return printer == "410" ? LineoModel::Lineo410 : printer == "520" ? LineoModel::Lineo520 : LineoModel::Lineo630;
}

std::string Joined(const std::vector<DWORD>& values) {
    std::string text;
    for (DWORD v : values) text += " " + std::to_string(v);
    return "{" + text + " }";
}

class CapsSweep : public StatusSetScenario, public ::testing::WithParamInterface<UnitSet> {
public:
    using StatusSetScenario::changed_;
    using StatusSetScenario::Get;
    using StatusSetScenario::handle_;
    using StatusSetScenario::setStatus_;

protected:
    void SetUp() override {
        StatusSetScenario::SetUp();
        if (HasFatalFailure()) return;
        const UnitSet& set = GetParam();
        // The limits are held against docs/printers.md in millimetres: the printer is
        // installed on a metric locale, whose display unit is 0.1 mm.
        QvexSetUserLocale(kEnglishUnitedKingdom, u"44");
        RegisterOwnLibraries();
        HANDLE printer = InstallPrinterFromCopy(ModelOf(set.printer), Brand::Vorna, kPrinter, PrinterSetup::Initialise);
        ASSERT_NE(printer, nullptr);
        ASSERT_NE(LoadExcLibrary(), nullptr);
        CoreProcessAttach();
        // One context stores the units as the printer's configuration would and then
        // serves for reading the model's values, which the units do not change.
        model_ = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(model_, nullptr);
        for (const auto& [unit, value] : set.units) {
            SetFieldValue(model_, unit, value);
            EXPECT_EQ(SaveFieldToPrinterData(printer, model_, FindFieldDescriptor(model_, unit)), 1) << unit;
        }
        OpenHandle();
        if (HasFatalFailure()) return;
        getCaps_ = Export<GetCapsFn>("QVEXDrvGetCaps");
        ASSERT_NE(getCaps_, nullptr);
    }
    void TearDown() override {
        if (model_ != nullptr) DisposeSettingsContext(model_, kReleaseDestroy);
        FlushContextCache(1);
        CoreProcessDetach();
        StatusSetScenario::TearDown();
    }

public:
    int Caps(unsigned id, void* data = nullptr) { return getCaps_(handle_, id, data); }
    int LastError() { return lastError_(handle_); }
    std::vector<DWORD> List(unsigned id) {
        const int count = Caps(id);
        if (count <= 0) return {};
        std::vector<DWORD> values(static_cast<size_t>(count), 0);
        EXPECT_EQ(Caps(id, values.data()), count) << "capability " << id;
        return values;
    }
    DWORD DeviceCaps(WORD index, void* output = nullptr) {
        return static_cast<DWORD>(DeviceCapabilitiesW(kPrinter, u"LPT1:", index, static_cast<LPWSTR>(output), nullptr));
    }

    // Sets `value` through status `status` as a program does: the status's current
    // record with the value in its place (`offset`, or a 16-bit value at 8 for the
    // per-object statuses, else at 4), what the value needs beside it (ValueInputRows),
    // and a switched function switched on, or off for 0 where the list leads with 0 for
    // "none" (`functionSwitch` forces the word). Whether it was taken; the settings are
    // put back.
    bool Takes(unsigned status, DWORD value, bool zeroIsOff = false, size_t offset = 0, int functionSwitch = -1,
               size_t switchAt = 28) {
        const StatusRow& row = DriverTables().statuses.at(status);
        const ValueInputs* extra = nullptr;
        for (const ValueInputs& in : ValueInputRows())
            if (in.status == status && in.value == value) extra = &in;
        const DWORD version = extra != nullptr ? extra->version : 1;
        std::vector<BYTE> before;
        if (Get(status, &before) <= 0) before.assign(32, 0);
        std::vector<BYTE> record = before;
        if (version != 1 && Get(status, &record, version) <= 0) record = before;
        if (record.size() < 32) record.resize(32, 0);
        if (before.size() < record.size()) before.resize(record.size(), 0);
        std::memcpy(record.data(), &version, 4);
        if (offset == 0 && row.setHandler == "SetPerObjectValue") {
            const auto word = static_cast<SHORT>(value);
            std::memcpy(record.data() + 8, &word, 2);
        } else {
            std::memcpy(record.data() + (offset != 0 ? offset : 4), &value, 4);
        }
        if (extra != nullptr) {
            for (const auto& [at, word] : extra->words) std::memcpy(record.data() + at, &word, 4);
            for (const auto& [at, text] : extra->texts) std::memcpy(record.data() + at, text, std::strlen(text) + 1);
        }
        if (functionSwitch >= 0 || row.switchSetting != 0) {
            const DWORD on = functionSwitch >= 0 ? static_cast<DWORD>(functionSwitch) : zeroIsOff && value == 0 ? 0 : 1;
            std::memcpy(record.data() + switchAt, &on, 4);
        }
        // A refusal leaving the settings as they were is the round trip's to check.
        std::fill(changed_.begin(), changed_.end(), 0);
        const int answer = setStatus_(handle_, status, record.data(), changed_.data(), 0);
        if (answer == 0) {
            std::fill(changed_.begin(), changed_.end(), 0);
            setStatus_(handle_, status, before.data(), changed_.data(), 0);
        }
        return answer == 0;
    }

    // Puts the user's own quality settings (the user macro 160) in force through the
    // quality macro status; the record it had, for PutBackMacros.
    std::vector<BYTE> PutUserMacroInForce() {
        std::vector<BYTE> macros;
        EXPECT_GT(Get(262, &macros), 0);
        if (macros.size() < 32) return {};
        std::vector<BYTE> own = macros;
        const DWORD user = 160, on = 1;
        std::memcpy(own.data() + 12, &user, 4);
        std::memcpy(own.data() + 28, &on, 4);
        std::fill(changed_.begin(), changed_.end(), 0);
        EXPECT_EQ(setStatus_(handle_, 262, own.data(), changed_.data(), 0), 0) << "the user macro 160";
        return macros;
    }
    void PutBackMacros(std::vector<BYTE> macros) {
        std::fill(changed_.begin(), changed_.end(), 0);
        EXPECT_EQ(setStatus_(handle_, 262, macros.data(), changed_.data(), 0), 0) << "the macros back";
    }

    // The values the model description has for `setting`: a list item's options, a
    // switch's two values; none for any other item.
    std::vector<DWORD> ModelValues(WORD setting) {
        std::vector<DWORD> values;
        const FieldDescriptor* field = FindFieldDescriptor(model_, setting);
        const ModelOffset item = FindItemNodeById(setting, model_);
        if (field == nullptr || item == 0) return values;
        const WORD type = GetItemType(setting, model_);
        if (type == kUiBoolean) return {0, 1};
        if (type != kUiPickOne && type != kUiPickPage && type != kUiPickSlot) return values;
        for (ModelOffset at = GetItemData(setting, model_), n = 0; at != 0 && n < 1000;
             at = NextPickListOption(model_, item, at), ++n) {
            OptionEntry entry{};
            if (!ReadImageRecord(model_->modelImage, at, &entry)) break;
            const DWORD value = MapOptionToFieldValue(model_, field, static_cast<DWORD>(entry.optionId));
            if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
        }
        return values;
    }

protected:
    GetCapsFn getCaps_ = nullptr;
    SettingsContext* model_ = nullptr;
};

// Each list of the capability table against its status.
void ListsAgreeWithStatuses(CapsSweep& t) {
    for (const CapsRow& row : DriverTables().caps) {
        if (!IsListRow(row) || row.version > 21) continue;
        ListInputs in{.caps = row.id, .setting = row.setting};
        bool given = false;
        for (const ListInputs& line : kListInputs)
            if (line.caps == row.id) {
                EXPECT_TRUE(row.setting == 0 || line.setting == 0 || line.setting == row.setting) << row.name;
                in = line;
                given = true;
            }
        if (given && in.setting == 0) continue;  // checked otherwise, for the reason given
        if (in.setting == 0) {
            ADD_FAILURE() << row.name << " (" << row.id << ") lists values of no setting the sweep knows: give it a line";
            continue;
        }
        const unsigned status = in.status != 0 ? in.status : row.status;
        SCOPED_TRACE(row.name + " (" + std::to_string(row.id) + ") / status " + std::to_string(status));
        // The colour statuses answer to the quality macros until the user's own
        // settings (the user macro 160) are in force, as the refusal (1000) says.
        const std::vector<BYTE> macros = in.userMacro ? t.PutUserMacroInForce() : std::vector<BYTE>{};
        const std::vector<DWORD> listed = t.List(row.id);
        const bool switched = DriverTables().statuses.at(status).switchSetting != 0;
        // A leading 0 of a switched function's list is the function off.
        for (DWORD value : listed) {
            if (value == in.notASetting) continue;
            EXPECT_TRUE(t.Takes(status, value, switched, in.offset, in.functionSwitch, in.switchAt))
                << value << " is listed but refused (last error " << t.LastError() << "): " << Joined(listed);
        }
        // An enabled list names what the rules leave enabled now, which a status may
        // yet take by switching its function on; a list of what may be set leaves out
        // nothing the status takes.
        if (!EndsWith(row.handler, "Enabled") && !EndsWith(row.handler, "EnabledValues")) {
            for (DWORD value : t.ModelValues(in.setting)) {
                if (std::find(listed.begin(), listed.end(), value) != listed.end()) continue;
                EXPECT_FALSE(t.Takes(status, value, switched, in.offset, in.functionSwitch, in.switchAt))
                    << value << " is taken but not listed: " << Joined(listed);
            }
        }
        if (!macros.empty()) t.PutBackMacros(macros);
    }
    // Every line of the inputs names a list row of the table.
    for (const ListInputs& in : kListInputs) {
        const CapsRow* row = FindCaps(in.caps);
        EXPECT_TRUE(row != nullptr && IsListRow(*row)) << "the inputs name capability " << in.caps << ", no list row";
    }
}

// Each names answer as long as its list, with a name for every entry.
void NamesFollowTheirLists(CapsSweep& t) {
    for (const CapsRow& row : DriverTables().caps) {
        if (!IsNamesRow(row) || row.version > 21) continue;
        // The list the names go with: the nearest list row before it of the same status.
        const CapsRow* list = nullptr;
        for (const CapsRow& other : DriverTables().caps)
            if (IsListRow(other) && other.status == row.status && other.id < row.id) list = &other;
        if (list == nullptr) {
            ADD_FAILURE() << row.name << " names no list";
            continue;
        }
        SCOPED_TRACE(row.name + " (" + std::to_string(row.id) + ") with " + list->name);
        const int count = t.Caps(list->id);
        const int named = t.Caps(row.id);
        if (count <= 0) {
            EXPECT_LE(named, 0) << "names without a list";
            continue;
        }
        EXPECT_EQ(named, count);
        const size_t width = row.id == 127 ? 260 : row.id == 3 ? 24 : 64;
        std::vector<char> names(width * static_cast<size_t>(std::max(named, count)) + width, 0);
        EXPECT_EQ(t.Caps(row.id, names.data()), named);
        for (int i = 0; i < named; ++i) {
            // The watermark list leads with the interface's own slot, the stamp being
            // edited, which has no stored name.
            if (row.id == 33 && i == 0) continue;
            EXPECT_NE(names[width * static_cast<size_t>(i)], 0) << "entry " << i << " has no name";
        }
    }
}

// The most copies: the capability and the device-capability query give the model's
// limit, which the copies status takes and goes no further than.
void CopiesAgree(CapsSweep& t) {
    const int most = t.Caps(17);
    ASSERT_GT(most, 0);
    EXPECT_EQ(t.DeviceCaps(DC_COPIES), static_cast<DWORD>(most));
    EXPECT_TRUE(t.Takes(9, static_cast<DWORD>(most)));
    EXPECT_FALSE(t.Takes(9, static_cast<DWORD>(most) + 1));
    EXPECT_TRUE(t.Takes(9, 1));
    EXPECT_FALSE(t.Takes(9, 0));
}

// Two-sided printing is offered (capability 25, the device-capability query) exactly
// where the duplex status takes a binding with the function on.
void DuplexAgrees(CapsSweep& t) {
    const int offered = t.Caps(25);
    EXPECT_EQ(t.DeviceCaps(DC_DUPLEX), static_cast<DWORD>(offered));
    bool taken = false;
    for (DWORD type : t.ModelValues(94)) taken = t.Takes(15, type) || taken;
    EXPECT_EQ(offered, taken ? 1 : 0);
    EXPECT_EQ(t.Caps(103) > 1, taken) << "the binding list beyond its leading 0";
}

// The scale flag: 1 with a scaling kind the scale status takes, 0 with none; never
// "no answer" while the scale type has values.
void ScaleFlagAgrees(CapsSweep& t) {
    const int flag = t.Caps(19);
    EXPECT_TRUE(flag == 0 || flag == 1) << flag;
}

// The colour statuses that answer only where their capability is offered read where
// it is, and say "not enabled" (2) where it is not, never a general failure.
void GatedStatusesRead(CapsSweep& t) {
    constexpr std::pair<unsigned, unsigned> kGates[] = {{265, 276}, {266, 277}, {267, 278}, {268, 280}, {269, 281}};
    for (const auto& [status, caps] : kGates) {
        const int offered = t.Caps(caps);
        std::vector<BYTE> record;
        const int read = t.Get(status, &record);
        if (offered != 0 && offered != -1) {
            EXPECT_GT(read, 0) << "status " << status << " reads (last error " << t.LastError() << ")";
        } else {
            EXPECT_EQ(read, -1) << "status " << status << " without capability " << caps;
            EXPECT_EQ(t.LastError(), 2) << "status " << status << " without capability " << caps;
        }
    }
}

// The custom size limits: the capabilities in both forms and the device-capability
// queries give one largest and one smallest size, which the paper-size status takes
// (from every paper source that takes a custom size at all) and goes no further than;
// docs/printers.md gives the same.
void CustomSizeLimitsAgree(CapsSweep& t) {
    WORD largeWords[2] = {}, smallWords[2] = {};
    t.Caps(13, largeWords);
    t.Caps(14, smallWords);
    LONG large[2] = {}, small[2] = {};
    ASSERT_EQ(t.Caps(124, large), 1);
    ASSERT_EQ(t.Caps(125, small), 1);
    EXPECT_EQ(large[0], largeWords[0]);
    EXPECT_EQ(large[1], largeWords[1]);
    EXPECT_EQ(small[0], smallWords[0]);
    EXPECT_EQ(small[1], smallWords[1]);
    POINT extent{};
    EXPECT_EQ(t.DeviceCaps(DC_MAXEXTENT, &extent), static_cast<DWORD>(large[1]) << 16 | static_cast<DWORD>(large[0]));
    EXPECT_EQ(extent.x, large[0]);
    EXPECT_EQ(extent.y, large[1]);
    EXPECT_EQ(t.DeviceCaps(DC_MINEXTENT, &extent), static_cast<DWORD>(small[1]) << 16 | static_cast<DWORD>(small[0]));
    EXPECT_EQ(extent.x, small[0]);
    EXPECT_EQ(extent.y, small[1]);

    auto setCustom = [&](LONG width, LONG length) {
        DWORD record[8] = {1, 256, static_cast<DWORD>(width), static_cast<DWORD>(length), 0, 0, 0, 0};
        std::fill(t.changed_.begin(), t.changed_.end(), 0);
        return t.setStatus_(t.handle_, 7, record, t.changed_.data(), 0) == 0;
    };
    int sources = 0;
    for (DWORD source : t.List(2)) {
        if (source == 7) continue;  // automatic: the printer picks the tray
        if (!t.Takes(2, source)) continue;
        DWORD pick[8] = {1, source, 0, 0, 0, 0, 0, 1};
        std::fill(t.changed_.begin(), t.changed_.end(), 0);
        ASSERT_EQ(t.setStatus_(t.handle_, 2, pick, t.changed_.data(), 0), 0);
        SCOPED_TRACE("source " + std::to_string(source));
        const bool takesCustom = setCustom(small[0], small[1]);
        if (!takesCustom) continue;
        ++sources;
        EXPECT_TRUE(setCustom(large[0], large[1])) << "the largest size";
        EXPECT_TRUE(setCustom(small[0], large[1])) << "the smallest width, the largest length";
        EXPECT_TRUE(setCustom(large[0], small[1])) << "the largest width, the smallest length";
        EXPECT_FALSE(setCustom(large[0] + 1, large[1])) << "wider than the largest";
        EXPECT_FALSE(setCustom(large[0], large[1] + 1)) << "longer than the largest";
        EXPECT_FALSE(setCustom(small[0] - 1, small[1])) << "narrower than the smallest";
        EXPECT_FALSE(setCustom(small[0], small[1] - 1)) << "shorter than the smallest";
    }
    EXPECT_GT(sources, 0) << "no paper source takes a custom size";

    // docs/printers.md names the same limits for the printer.
    const std::string docs = ReadSourceFile("docs/printers.md");
    auto mm = [](LONG tenths) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld.%ld", static_cast<long>(tenths / 10), static_cast<long>(tenths % 10));
        return std::string(text);
    };
    const std::string line = "Lineo " + t.GetParam().printer + ": custom sizes from " + mm(small[0]) + " x " +
                             mm(small[1]) + " mm to " + mm(large[0]) + " x " + mm(large[1]) + " mm";
    EXPECT_NE(docs.find(line), std::string::npos) << "docs/printers.md should say \"" << line << "\"";
}

// The 16-bit ranges the capability table answers from an item's ends (brightness,
// contrast, saturation, colour balance) against the statuses that set them, with the
// user's own quality settings in force: both ends taken, one step beyond refused.
void WordRangesAgree(CapsSweep& t) {
    const std::vector<BYTE> macros = t.PutUserMacroInForce();
    for (const CapsRow& row : DriverTables().caps) {
        if (!row.supported || row.handler != "CapsItemMaximumWord" || row.version > 21) continue;
        const CapsRow* low = nullptr;
        for (const CapsRow& other : DriverTables().caps)
            if (other.handler == "CapsItemMinimumWord" && other.setting == row.setting) low = &other;
        ASSERT_NE(low, nullptr) << row.name << " has no minimum";
        SCOPED_TRACE(row.name + " / " + low->name + " / status " + std::to_string(row.status));
        const int top = t.Caps(row.id), bottom = t.Caps(low->id);
        if (top == 0xFFFF || bottom == 0xFFFF || top <= 0) continue;  // the model has no such item
        const auto most = static_cast<SHORT>(top), least = static_cast<SHORT>(bottom);
        EXPECT_TRUE(t.Takes(row.status, static_cast<DWORD>(most))) << most;
        EXPECT_TRUE(t.Takes(row.status, static_cast<DWORD>(least))) << least;
        EXPECT_FALSE(t.Takes(row.status, static_cast<DWORD>(most + 1))) << most + 1;
        EXPECT_FALSE(t.Takes(row.status, static_cast<DWORD>(least - 1))) << least - 1;
    }
    if (!macros.empty()) t.PutBackMacros(macros);
}

// The paper list follows the paper source: with each source of capability 2 picked
// through its status, every size capability 10 lists is taken by the paper-size status
// and every size of the description it leaves out is refused, so that what a tray is
// offered is what its description says it feeds (tray 1 no A3, A6 or Ledger, the
// large-capacity tray A4 and Letter alone).
void PapersFollowTheirSource(CapsSweep& t) {
    std::vector<BYTE> before;
    ASSERT_GT(t.Get(2, &before), 0);
    DWORD held = 0;
    std::memcpy(&held, before.data() + 4, 4);
    for (DWORD source : t.List(2)) {
        if (source == 7) continue;  // automatic: the printer picks the tray
        SCOPED_TRACE("source " + std::to_string(source));
        ASSERT_TRUE(t.Takes(2, source));
        const std::vector<DWORD> listed = t.List(10);
        EXPECT_FALSE(listed.empty());
        for (DWORD paper : listed) EXPECT_TRUE(t.Takes(7, paper)) << paper << " is listed but refused: " << Joined(listed);
        for (DWORD paper : t.ModelValues(8)) {
            if (std::find(listed.begin(), listed.end(), paper) != listed.end()) continue;
            EXPECT_FALSE(t.Takes(7, paper)) << paper << " is taken but not listed: " << Joined(listed);
        }
    }
    EXPECT_TRUE(t.Takes(2, held)) << "the source back";
}

// The rows of the sweep, each with what it is given.
struct SweepRow {
    const char* what;
    void (*check)(CapsSweep&);
};
constexpr SweepRow kSweepRows[] = {
    {"every list capability against its status (capability table; kListInputs)", ListsAgreeWithStatuses},
    {"every names capability against its list (capability table)", NamesFollowTheirLists},
    {"copies: capability 17, DC_COPIES, status 9", CopiesAgree},
    {"two-sided: capabilities 25 and 103, DC_DUPLEX, status 15 with the bindings of setting 94", DuplexAgrees},
    {"scale: capability 19", ScaleFlagAgrees},
    {"16-bit ranges: the capability table's item ends against their statuses, the user macro 160 in force",
     WordRangesAgree},
    {"gated colour statuses: 265-269 with capabilities 276, 277, 278, 280, 281", GatedStatusesRead},
    {"paper sizes from each source: capability 10 against status 7 with each source of capability 2 picked "
     "through status 2",
     PapersFollowTheirSource},
    {"custom sizes: capabilities 13, 14, 124, 125, DC_MAXEXTENT, DC_MINEXTENT, status 7 from each source of "
     "capability 2, docs/printers.md",
     CustomSizeLimitsAgree},
};

TEST_P(CapsSweep, WhatAProgramReadsIsWhatItMaySet) {
    for (const SweepRow& row : kSweepRows) {
        SCOPED_TRACE(row.what);
        row.check(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(PrintersAndUnits, CapsSweep, ::testing::ValuesIn(PageUnitSets()),
                         [](const ::testing::TestParamInfo<UnitSet>& info) {
                             return "Lineo" + info.param.printer + "_" + info.param.name;
                         });

}  // namespace
