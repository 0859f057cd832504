// Driver values at setup: the printer-data values that name the driver's files and
// the printer, the print log's registry defaults, and the machine switches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/printer_info.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/base/driver_values.h"

namespace {

// Calls the setup writers on an installed printer, then reads the raw printer data and machine
// registry back to compare bytes, types and terminators. Expected names are taken from the
// spooler's own driver record or the model record where possible, so the tests do not repeat the
// driver's file names. Each test starts from a fresh settings context, and several call the same
// writer again to see what a second run leaves alone.
class DriverValues : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        // The context is needed by nearly every call, so a null one ends the set-up with a fatal
        // failure.
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // The bytes of a wide text, with or without its terminator.
    static std::vector<BYTE> Bytes(const std::u16string& text, bool terminated) {
        // c_str() guarantees a zero after the text, so taking one more character is within bounds.
        // For "ab" this gives 4 bytes without the terminator and 6 with it.
        const auto* start = reinterpret_cast<const BYTE*>(text.c_str());
        return std::vector<BYTE>(start, start + (text.size() + (terminated ? 1 : 0)) * sizeof(char16_t));
    }
    // The part after the last backslash of the driver's driver path or help file.
    std::u16string DriverFileName(bool help) const {
        // The strings lie in the same block as the structure, so the path is copied into a string
        // before the block is freed.
        auto* info = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(printer_, 3));
        EXPECT_NE(info, nullptr);
        if (info == nullptr) return u"";
        std::u16string path = help ? info->pHelpFile : info->pDriverPath;
        GlobalFree(info);
        // Without a backslash rfind returns npos, and npos + 1 wraps to 0, so a bare file name
        // comes back whole.
        return path.substr(path.rfind(u'\\') + 1);
    }
    std::u16string MachineText(const std::u16string& key, const std::u16string& name) {
        WCHAR text[300] = {};
        return ReadMachineRegistryValue(key.c_str(), name.c_str(), text, sizeof(text) - 2) ? text : u"<none>";
    }
    DWORD MachineNumber(const std::u16string& key, const std::u16string& name) {
        // The start value marks a number that could not be read, since a real 0 must stay
        // distinguishable.
        DWORD value = 0xFFFFFFFF;
        ReadMachineRegistryValue(key.c_str(), name.c_str(), &value, sizeof(value));
        return value;
    }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(DriverValues, SetupValuesCarryTheirTextsWithTheRightTerminators) {
    const DWORD permission = 1;
    // The later expectations depend on all of these writers having run; the table below then reads
    // every value back as raw bytes.
    ASSERT_EQ(WriteDriverFileNames(printer_, ctx_), 1);
    EXPECT_EQ(WriteHelpFileName(ctx_), 1);
    EXPECT_TRUE(WriteLogSettings(true, ctx_));
    EXPECT_EQ(StoreOriginalPrinterName(printer_), 1);
    EXPECT_TRUE(StoreDriverName(printer_));
    EXPECT_EQ(WritePermissionData(printer_, &permission, sizeof(permission)), 1);

    std::u16string logName = DriverFileName(false);
    // Everything up to and including the last dot is kept and only the extension is replaced, so
    // "X.DLL" would give "X.log".
    logName = logName.substr(0, logName.rfind(u'.') + 1) + u"log";
    // The first two texts are stored without a terminator and the other texts with one, so an
    // empty text still takes two bytes. Permission is the number 1 as a little-endian DWORD.
    struct {
        const char16_t* name;
        std::vector<BYTE> bytes;
        DWORD type;
    } const rows[] = {
        {u"SPLUserModePrinterDriver", Bytes(ctx_->modelRecord->slots[3].text, false), REG_SZ},
        {u"DriverIniFileName", Bytes(ctx_->modelRecord->slots[2].text, false), REG_SZ},
        {u"DriverGRFileName", Bytes(DriverFileName(false), true), REG_SZ},
        // The driver INI of the fixture has no "DriversFileName" section.
        {u"DriverEDFileName", Bytes(u"", true), REG_SZ},
        {u"HelpFileName", Bytes(DriverFileName(true), true), REG_SZ},
        {u"LogFileName", Bytes(logName, true), REG_SZ},
        {u"QVEXPrinterName", Bytes(kPrinterSection, true), REG_SZ},
        {u"DriverName", Bytes(u"VORNA Lineo 520 QVEX", true), REG_SZ},
        {u"Permission", {1, 0, 0, 0}, REG_DWORD},
    };
    for (const auto& row : rows) {
        DWORD type = 0;
        // The message narrows only the first eight characters of the name; the shortest name in
        // the table has ten, so this stays inside the literal.
        EXPECT_EQ(Data(row.name, &type), row.bytes) << std::string(row.name, row.name + 8);
        EXPECT_EQ(type, row.type);
    }
    WCHAR name[261] = {};
    ASSERT_EQ(ReadOriginalPrinterName(printer_, name), 1);
    EXPECT_EQ(std::u16string(name), kPrinterSection);
}

TEST_F(DriverValues, ConstraintFileNameComesFromTheDriverIniCutToTwentyFiveCharacters) {
    // The INI text has 34 characters, well past the limit, so the extension is lost along with the
    // end of the name.
    ASSERT_TRUE(WritePrivateProfileStringW(u"DriversFileName", u"DriverEDFileName",
                                           u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123.qed", GetDriverIniPath(ctx_)));
    EXPECT_EQ(WriteConstraintFileName(ctx_), 1);
    // Twenty-five characters, A to Y, and a terminator make 26 units or 52 bytes. The terminator
    // is added after the cut and does not count towards the 25.
    EXPECT_EQ(Data(u"DriverEDFileName"), (std::vector<BYTE>{
        'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0, 'G', 0, 'H', 0, 'I', 0, 'J', 0, 'K', 0, 'L', 0, 'M', 0,
        'N', 0, 'O', 0, 'P', 0, 'Q', 0, 'R', 0, 'S', 0, 'T', 0, 'U', 0, 'V', 0, 'W', 0, 'X', 0, 'Y', 0, 0, 0}));
}

TEST_F(DriverValues, PrintLogDefaultsFillOnlyWhatIsMissingOrEmpty) {
    // Nothing is stored yet on this first run, so both defaults are written.
    EXPECT_EQ(EnsurePrintLogDefaults(ctx_), 1);
    EXPECT_EQ(MachineText(kPrintLogRegistryKey, u"LogFileDirectory"), u"C:\\Windows\\temp\\PrintLog");
    EXPECT_EQ(MachineNumber(kPrintLogRegistryKey, u"MaxLogFileSize"), 64u);

    // An administrator's choices stand; an empty folder is seeded again.
    SetMachineText(kPrintLogRegistryKey, u"LogFileDirectory", u"");
    const DWORD size = 7;
    // The two values are judged separately: the empty folder gets its default back while the size
    // of 7 is left as it is.
    SetMachineValue(kPrintLogRegistryKey, u"MaxLogFileSize", REG_DWORD, &size, sizeof(size));
    EXPECT_EQ(EnsurePrintLogDefaults(ctx_), 1);
    EXPECT_EQ(MachineText(kPrintLogRegistryKey, u"LogFileDirectory"), u"C:\\Windows\\temp\\PrintLog");
    EXPECT_EQ(MachineNumber(kPrintLogRegistryKey, u"MaxLogFileSize"), 7u);
    SetMachineText(kPrintLogRegistryKey, u"LogFileDirectory", u"D:\\logs");
    EXPECT_EQ(EnsurePrintLogDefaults(ctx_), 1);
    EXPECT_EQ(MachineText(kPrintLogRegistryKey, u"LogFileDirectory"), u"D:\\logs");
}

TEST_F(DriverValues, RegistryWritersAndTheDeviceSetupSwitch) {
    const std::u16string folder = u"E:\\qvexdata";
    // The length is in bytes and includes the terminator: 11 characters plus one, times two, is
    // 24.
    EXPECT_EQ(WriteDriverRegistryString(u"_QVEXDirectory", folder.c_str(),
                                        static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t))),
              1);
    EXPECT_EQ(MachineText(u"SOFTWARE\\Vorna\\QvexDrv", u"_QVEXDirectory"), folder);

    // With no value stored the switch reads as off.
    EXPECT_EQ(IsSaveDeviceSetupEnabled(ctx_), 0);
    // 0x10001 counts as on and 2 as off, so the answer depends on the low part of the number and
    // not on its being nonzero.
    struct {
        DWORD value;
        int enabled;
    } const cases[] = {{1, 1}, {0x10001, 1}, {0, 0}, {2, 0}};
    for (auto c : cases) {
        SetMachineValue(kCustomSetupRegistryKey, u"SaveDeviceSetup", REG_DWORD, &c.value, sizeof(c.value));
        EXPECT_EQ(IsSaveDeviceSetupEnabled(ctx_), c.enabled) << c.value;
    }
}

TEST_F(DriverValues, StoredNameAndHelpFileReadBack) {
    WCHAR help[MAX_PATH] = {};
    ASSERT_EQ(GetHelpFileBaseName(help, MAX_PATH, ctx_), 1);
    EXPECT_EQ(std::u16string(help), DriverFileName(true));
    // This size counts characters, and two leave no room for the name and its terminator.
    EXPECT_EQ(GetHelpFileBaseName(help, 2, ctx_), 0) << "a name that does not fit";

    EXPECT_EQ(ReadOriginalPrinterNameInto(printer_, nullptr, ctx_), 0) << "nothing stored yet";
    ASSERT_EQ(StoreOriginalPrinterName(printer_), 1);
    // The name is cleared first, so the text found afterwards can only have come from the printer
    // data.
    ctx_->working->printerName[0] = 0;
    EXPECT_EQ(ReadOriginalPrinterNameInto(printer_, nullptr, ctx_), 1);
    EXPECT_EQ(std::u16string(ctx_->working->printerName), kPrinterSection);

    ASSERT_EQ(WriteHelpFileName(ctx_), 1);
    WCHAR data[MAX_PATH] = {};
    // Here the size is in bytes, unlike GetHelpFileBaseName above, which takes characters. Four
    // bytes hold just two characters, so the later call with 4 fails, as does one with no buffer.
    EXPECT_EQ(ReadHelpFileNameData(data, sizeof(data), printer_), 1);
    EXPECT_EQ(std::u16string(data), DriverFileName(true));
    EXPECT_EQ(ReadHelpFileNameData(data, 4, printer_), 0);
    EXPECT_EQ(ReadHelpFileNameData(nullptr, sizeof(data), printer_), 0);
}

}  // namespace
