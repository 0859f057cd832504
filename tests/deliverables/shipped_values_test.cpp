// The driver as installed: every value the libraries read at run time from the driver
// INI, the package install INI and the model record is listed in shipped_values.tsv,
// and what the list says ships is what a printer installed as the host program
// installs it holds. On each of the three printers a program gets the interface
// version the driver implements, the device query finds its model, setup files the
// model in the model database and applications learn the print rate.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/store/bidi_query.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/support/bidi_library_standin.h"
#include "tests/support/exc_library_fixture.h"

namespace {

struct ListedValue {
    std::string store, file, section, key, shipped;
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, '\t')) cells.push_back(cell);
    return cells;
}

// The list's rows, without its comment lines and header.
std::vector<ListedValue> ReadList() {
    std::stringstream text(ReadSourceFile("tests/deliverables/shipped_values.tsv"));
    std::vector<ListedValue> rows;
    std::string line;
    bool header = true;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        const std::vector<std::string> cells = SplitTabs(line);
        EXPECT_EQ(cells.size(), 8u) << line;
        if (cells.size() != 8) continue;
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[6]});
    }
    return rows;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The value a row ships for `model`: the whole cell, or the model's part of a
// "410=...|520=...|630=..." cell.
std::string ShippedFor(const std::string& cell, LineoModel model) {
    const std::string prefix = std::to_string(static_cast<int>(model)) + "=";
    if (cell.find('|') == std::string::npos && cell.rfind(prefix, 0) != 0) return cell;
    std::stringstream parts(cell);
    std::string part;
    while (std::getline(parts, part, '|'))
        if (part.rfind(prefix, 0) == 0) return part.substr(prefix.size());
    ADD_FAILURE() << "no value for model " << static_cast<int>(model) << " in " << cell;
    return "";
}

std::u16string IniText(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
    WCHAR text[600] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, file.c_str());
    return text;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

struct ShippedPrinter {
    LineoModel model;
    Brand brand;
};

std::string PrinterName(const testing::TestParamInfo<ShippedPrinter>& info) {
    return "Lineo" + std::to_string(static_cast<int>(info.param.model));
}

using NameFn = int (*)(const char*);
using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using HandleFn = int (*)(DWORD);
using GetCapsFn = int (*)(DWORD, unsigned, void*);

class ShippedValues : public LoadedExcLibraryTest, public testing::WithParamInterface<ShippedPrinter> {
protected:
    void SetUp() override {
        LoadedExcLibraryTest::SetUp();
        model_ = GetParam().model;
        name_ = DriverName(model_, GetParam().brand);
        modelName_ = u"Lineo " + Wide(std::to_string(static_cast<int>(model_)));
    }

    // Installs the printer as the host program does: the build's files, the driver,
    // the printer, and its setup through INITIALIZE.
    HANDLE Install() {
        RegisterOwnLibraries();
        HANDLE printer = InstallPrinter(model_, GetParam().brand, u"", PrinterSetup::Initialise);
        return printer != nullptr && LoadExcLibrary() != nullptr ? printer : nullptr;
    }

    std::u16string DriverFile(const std::u16string& file) const {
        return std::u16string(kDriverFilesFolder) + u"\\" + file;
    }

    // The shipped value of the list's row `key` in `section`.
    std::string Listed(const std::string& section, const std::string& key) const {
        for (const ListedValue& row : ReadList())
            if (row.section == section && row.key == key) return ShippedFor(row.shipped, model_);
        ADD_FAILURE() << "the list has no row " << section << " " << key;
        return "";
    }

    // The interface version a program gets, and what it reaches at it: the last
    // error and the statuses up to 83.
    void ExpectInterfaceVersion(int version) {
        auto check = Export<NameFn>("QVEXDrvCheckAPIVer");
        auto enable = Export<EnableFn>("QVEXDrvEnable");
        auto init = Export<InitFn>("QVEXDrvInit");
        auto lastError = Export<HandleFn>("QVEXDrvGetLastError");
        auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
        auto disable = Export<HandleFn>("QVEXDrvDisable");
        ASSERT_TRUE(check && enable && init && lastError && getCaps && disable);
        const std::string name = Narrow(name_);
        EXPECT_EQ(check(name.c_str()), version);
        const DWORD handle = enable(name.c_str());
        ASSERT_NE(handle, 0u);
        const DWORD request[2] = {0, static_cast<DWORD>(version)};
        EXPECT_EQ(init(handle, request), 1);
        EXPECT_EQ(lastError(handle), 0) << "the last error is kept from version 9 on";
        BYTE statuses[64] = {};
        EXPECT_EQ(getCaps(handle, 0, statuses), 64);
        EXPECT_NE(statuses[(83 - 1) / 8] & (0x80 >> ((83 - 1) % 8)), 0) << "status 83, the highest at version 21";
        EXPECT_EQ(disable(handle), 1);
    }

    // The device query over the channel finds the printer's model: it runs against a
    // printer reporting it and is refused by one reporting another.
    void ExpectDeviceQueryFindsTheModel(HANDLE printer) {
        InstallBidiStandin();
        ASSERT_TRUE(QvexSetPrinterAttributes(name_.c_str(), PRINTER_ATTRIBUTE_ENABLE_BIDI));
        BidiStandin().items[kBidiItemSystemVersion].bytes = BidiText("SYS 1.0", 20);
        CoreProcessAttach();
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(ctx, nullptr);
        BidiStandin().model = modelName_;
        EXPECT_EQ(RunBidiQuery(ctx, kBidiVersionsOnly), 1);
        EXPECT_GT(BidiStandin().opens, 0) << "the library was asked";
        BidiStandin().model = u"Lineo 999";
        EXPECT_EQ(RunBidiQuery(ctx, kBidiVersionsOnly), 0) << "a printer of another model is refused";
        DisposeSettingsContext(ctx, kReleaseDestroy);
        FlushContextCache(1);
        CoreProcessDetach();
    }

    void ExpectPrintRate() {
        const std::string rate = Listed("<driver name>", "PPM");
        ASSERT_TRUE(IsNumber(rate)) << rate;
        for (WORD index : {WORD{DC_PRINTRATE}, WORD{DC_PRINTRATEPPM}})
            EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), u"LPT1:", index, nullptr, nullptr), std::stoi(rate)) << index;
    }

    // Every value the list ships for the driver INI, the package install INI, the settings
    // package and the model record is what the installed printer's files and the record hold.
    void ExpectTheListedValues() {
        int checked = 0;
        for (const ListedValue& row : ReadList()) {
            if (row.shipped == "-" || row.key.rfind("(", 0) == 0) continue;
            const std::string value = ShippedFor(row.shipped, model_);
            std::u16string section = Wide(row.section);
            if (row.section == "<driver name>") section = name_;
            if (row.section == "<model name>") section = modelName_;
            if (row.store == "driver INI" || row.store == "package install INI" || row.store == "settings package") {
                EXPECT_EQ(Narrow(IniText(DriverFile(Wide(row.file)), section, Wide(row.key))), value)
                    << row.file << " [" << row.section << "] " << row.key;
                ++checked;
            } else if (row.store == "model record") {
                const int slot = std::stoi(row.section.substr(row.section.find(' ') + 1));
                const ModelSlot& held = kModelRecord.slots[slot];
                if (IsNumber(value))
                    EXPECT_EQ(std::to_string(held.number), value) << row.section;
                else
                    EXPECT_EQ(Narrow(held.text), value) << row.section;
                ++checked;
            }
        }
        EXPECT_GT(checked, 40);
    }

    LineoModel model_{};
    std::u16string name_, modelName_;
};

TEST(ShippedValueList, ListsEveryValueOnce) {
    const std::vector<ListedValue> rows = ReadList();
    EXPECT_EQ(rows.size(), 134u);
    std::map<std::string, int> seen;
    for (const ListedValue& row : rows) ++seen[row.store + "|" + row.file + "|" + row.section + "|" + row.key];
    for (const auto& [value, count] : seen) EXPECT_EQ(count, 1) << value;
}

TEST_P(ShippedValues, TheInstalledPrinterHoldsTheListAndEachValueWorksThroughWhatReadsIt) {
    HANDLE printer = Install();
    ASSERT_NE(printer, nullptr);
    ExpectTheListedValues();
    // The programming interface at the version this driver implements.
    ExpectInterfaceVersion(std::stoi(Listed("QVEXAPI", "QVEXAPIVer")));
    ExpectDeviceQueryFindsTheModel(printer);
    // Setup filed the model with its library, data library and version, and both
    // libraries are in the driver folder where the maker's programs look for them.
    const std::u16string database = u"C:\\Windows\\System32\\vrndb.ini";
    EXPECT_EQ(IniText(database, modelName_, u"LoadDll"), kModelRecord.slots[kSlotApiLibraryName].text);
    EXPECT_EQ(IniText(database, modelName_, u"ResDll"), kModelRecord.slots[kSlotDataLibraryName].text);
    EXPECT_EQ(IniText(database, modelName_, u"Version"), kModelRecord.slots[kSlotModelFileVersion].text);
    for (const char16_t* key : {u"LoadDll", u"ResDll"})
        EXPECT_NE(GetFileAttributesW(DriverFile(IniText(database, modelName_, key)).c_str()), INVALID_FILE_ATTRIBUTES)
            << Narrow(key);
    ExpectPrintRate();
}

// A printer added keeps its driver's default settings record, as the print system
// keeps it: a record of this driver's sizes on the machine's paper (Letter on this
// United States machine) with that paper's length and width, so that what reads the
// record answers: the printer says it prints in colour, and with the N-up layout
// locked applications are offered single pages and the record's own layout.
TEST_P(ShippedValues, TheInstalledPrinterKeepsItsDriversDefaultRecord) {
    ASSERT_NE(Install(), nullptr);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &printer, nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed, 0);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    const DEVMODEW* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(record, nullptr) << "no default record";
    EXPECT_EQ(record->dmSize, 220);
    EXPECT_EQ(record->dmDriverExtra, 1016);
    EXPECT_EQ(record->dmPaperSize, 1) << "Letter";
    EXPECT_EQ(record->dmPaperLength, 2794);
    EXPECT_EQ(record->dmPaperWidth, 2159);
    EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_COLORDEVICE, nullptr, nullptr), 1);

    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE adminPrinter = nullptr;
    ASSERT_TRUE(OpenPrinterW(name_.data(), &adminPrinter, &admin));
    const BYTE nupLocked = 0x08;
    ASSERT_EQ(SetPrinterDataW(adminPrinter, u"qdmLock000InfoBit", REG_BINARY, &nupLocked, 1), DWORD(ERROR_SUCCESS));
    ClosePrinter(adminPrinter);
    // Without a default record the locked layout would answer no page count at all.
    DWORD counts[8] = {};
    EXPECT_GE(DeviceCapabilitiesW(name_.c_str(), nullptr, DC_NUP, reinterpret_cast<LPWSTR>(counts), nullptr), 1);
    EXPECT_EQ(counts[0], 1u) << "single pages";
    ClosePrinter(printer);
}

// A printer installed before the driver INI carried its run-time values gets them
// when the driver is upgraded to this build's package.
TEST_P(ShippedValues, APrinterInstalledBeforeGetsThemThroughTheDriverUpgrade) {
    ASSERT_NE(Install(), nullptr);
    const std::u16string driverIni = DriverFile(u"RI6RO172.ini");
    ASSERT_TRUE(WriteMachineFile(driverIni, "[us]\r\nDefaultQst=QVEXPACK.qsb\r\n"));
    ASSERT_TRUE(DeleteFileW(DriverFile(u"ZQINST.INI").c_str()));
    std::filesystem::last_write_time(HostPath(driverIni), std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(24 * 365));
    EXPECT_EQ(DeviceCapabilitiesW(name_.c_str(), u"LPT1:", DC_PRINTRATE, nullptr, nullptr), 0);

    EXPECT_EQ(UpgradeDriverPackage(name_), 1);
    ExpectInterfaceVersion(21);
    ExpectPrintRate();
    EXPECT_EQ(Narrow(IniText(DriverFile(u"ZQINST.INI"), modelName_, u"LoadDll32")), Listed("<model name>", "LoadDll32"));
    EXPECT_EQ(UpgradeDriverPackage(name_), 0) << "the installed files are current now";
}

INSTANTIATE_TEST_SUITE_P(ShippedPrinters, ShippedValues,
                         testing::Values(ShippedPrinter{LineoModel::Lineo410, Brand::Kolvane},
                                         ShippedPrinter{LineoModel::Lineo520, Brand::Vorna},
                                         ShippedPrinter{LineoModel::Lineo630, Brand::Halvestor}),
                         PrinterName);

}  // namespace
