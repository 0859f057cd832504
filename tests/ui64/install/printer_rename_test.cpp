// Printer rename: a local printer whose stored name differs from its current one has
// its per-printer INI section carried over to the new name, with the old one kept;
// a case-only difference, a print client's printer and a server of type 17 never
// count as a rename.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/settings_context.h"
#include "core/store/registry_data.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"
#include "tests/support/server_service_standin.h"
#include "ui64/install/printer_rename.h"

namespace {

// Exercises the detection of a renamed printer, which compares the name stored in the printer's
// data with the current one. A test stores a name, writes a section under the old name into the
// device INI, runs the handler and then looks at the section of the current name and at the stored
// name. Both change on a rename and both stay as they were otherwise.
const std::u16string kDeviceIni = u"C:\\_qvex\\ZQ00C171.ini";

class PrinterRename : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // REG_SZ data includes the terminating zero, so the range runs one character past the text:
    // "Old name" has 8 characters and takes 18 bytes.
    void StoreName(const std::u16string& name) {
        PutData(u"QVEXPrinterName",
                std::vector<BYTE>(reinterpret_cast<const BYTE*>(name.c_str()),
                                  reinterpret_cast<const BYTE*>(name.c_str() + name.size() + 1)),
                REG_SZ);
    }
    // Fewer than two bytes cannot hold even a terminator and count as no name. Otherwise the text
    // is read up to its zero, which StoreName always writes.
    std::u16string StoredName() {
        std::vector<BYTE> bytes = Data(u"QVEXPrinterName");
        return bytes.size() < 2 ? u"<none>" : std::u16string(reinterpret_cast<const char16_t*>(bytes.data()));
    }
    static std::u16string Device(const std::u16string& section, const std::u16string& key) {
        WCHAR text[100] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 100, kDeviceIni.c_str());
        return text;
    }

    SettingsContext* ctx_ = nullptr;
};

// Without a stored name the first call returns 1 and stores the current one; the second call finds
// both equal and returns 0.
TEST_F(PrinterRename, APrinterThatNeverStoredItsNameIsTreatedAsRenamedOnce) {
    DropData(u"QVEXPrinterName");
    EXPECT_EQ(HandlePrinterRename(ctx_), 1);
    EXPECT_EQ(StoredName(), kPrinterSection);
    EXPECT_EQ(HandlePrinterRename(ctx_), 0);
}

// The whole section is copied, not just one known key, which is why two values are checked under
// the new name. The stored name moves on as well, so the same rename is not handled again.
TEST_F(PrinterRename, BothSectionsArePresentAfterARename) {
    StoreName(u"Old name");
    PutFile(kDeviceIni, "[Old name]\r\nBidiTray=3\r\nBidiMedia=7\r\n");
    EXPECT_EQ(HandlePrinterRename(ctx_), 1);
    EXPECT_EQ(Device(u"Old name", u"BidiTray"), u"3");
    EXPECT_EQ(Device(kPrinterSection, u"BidiTray"), u"3");
    EXPECT_EQ(Device(kPrinterSection, u"BidiMedia"), u"7");
    EXPECT_EQ(StoredName(), kPrinterSection);
}

TEST_F(PrinterRename, NoRenameIsCarriedOverWhereNoneCounts) {
    // Each row has a stored name that differs from the current one and a single reason why this is
    // no rename.
    struct {
        const char* what;
        const char16_t* stored;
        const char16_t* clientName;
        bool serverType17;
        bool connection;
    } cases[] = {{"letter case only", u"vorna LINEO 520 qvex", nullptr, false, false},
                 {"print client's printer", u"Old name", u"CLIENT-7", false, false},
                 {"server of type 17", u"Old name", nullptr, true, false},
                 {"connection", u"Old name", nullptr, false, true}};
    for (const auto& c : cases) {
        StoreName(c.stored);
        // The rows share one printer, so a client name left by an earlier row has to go first.
        DropData(u"ClientName");
        if (c.clientName != nullptr) {
            const std::u16string client = c.clientName;
            PutData(u"ClientName",
                    std::vector<BYTE>(reinterpret_cast<const BYTE*>(client.c_str()),
                                      reinterpret_cast<const BYTE*>(client.c_str() + client.size() + 1)),
                    REG_SZ);
        }
        if (c.serverType17) {
            // A terminal-services printer whose server-configuration service is switched on.
            ASSERT_TRUE(InstallServerServiceStandin());
            ServerServiceStandin().printers[kPrinterSection] = ServerServicePrinter{17, u"Server 520"};
            const DWORD on = 1;
            SetMachineValue(kRelayDriverRegistryKey, kHxBidiFlagValue, REG_DWORD, &on, 4);
            QvexSetTerminalServerQueryAnswer(1);
        }
        // The context's cached answer of the spooler: 1 remote, 2 local.
        ctx_->working->printerInfo.remote = c.connection ? 1 : 2;
        PutFile(kDeviceIni, "[Old name]\r\nBidiTray=3\r\n");
        EXPECT_EQ(HandlePrinterRename(ctx_), 0) << c.what;
        EXPECT_EQ(Device(kPrinterSection, u"BidiTray"), u"<none>") << c.what;
        // The stored name must stay too: updating it here would hide the difference from later
        // calls.
        EXPECT_EQ(StoredName(), c.stored) << c.what;
        // Switches the terminal-server answer off again, so that the next row is not judged by it.
        QvexSetTerminalServerQueryAnswer(0);
    }
}

}  // namespace
