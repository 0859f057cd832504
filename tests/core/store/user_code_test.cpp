// User codes: the printer's values of the install-options INI, seeded from the
// code last used when the printer has none, left alone with the switch off and on a
// connection whose print server gives the code.

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/user_code.h"
#include "tests/support/store_fixture.h"

namespace {

const std::u16string kInstallIni = std::u16string(kSharedDir) + u"\\ZQ00C170.ini";

enum : WORD { kId_qdmServerLogCode = 10001, kId_qdmLogCodeUse = 10002, kId_qdmLogCode = 10003, kId_qdmDllLogCode = 10273, kId_qdmUserCodeFIX = 738 };

std::string Text(SettingsContext* ctx, WORD id) {
    return reinterpret_cast<const char*>(GetFieldValue(ctx, id));
}

using UserCode = WithOpenContext<StoreTest>;

TEST_F(UserCode, SwitchOffTouchesNoFile) {
    SetFieldValue(ctx_, kId_qdmLogCodeUse, 1);
    EXPECT_EQ(ApplyUserCodeDefaultsIfEnabled(ctx_), 1);
    EXPECT_EQ(FileText(kInstallIni), "<missing>");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLogCodeUse), 1u);
}

TEST_F(UserCode, PrinterWithoutValuesIsSeededFromTheLastCode) {
    PutFile(kInstallIni, "[VORNA UserCode]\r\nMRUUserCode=4711\r\n");
    SetFieldValue(ctx_, kId_qdmLogCodeUse, 1);
    EXPECT_EQ(LoadUserCodeForPrinter(ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLogCodeUse), 0u);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode), "4711");
    EXPECT_EQ(Text(ctx_, kId_qdmDllLogCode), "4711");
    std::string ini = FileText(kInstallIni);
    EXPECT_NE(ini.find("[VORNA Lineo 520 QVEX]\r\nUserCode=0\r\nUserCodeString=4711"), std::string::npos) << ini;
}

TEST_F(UserCode, PrinterValuesAreTakenAsStored) {
    PutFile(kInstallIni, "[VORNA Lineo 520 QVEX]\r\nUserCode=1\r\nUserCodeString=12345678901\r\nUserCodeFIX=1\r\n"
                         "[VORNA UserCode]\r\nMRUUserCode=4711\r\n");
    EXPECT_EQ(LoadUserCodeForPrinter(ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLogCodeUse), 1u);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode).substr(0, 8), "12345678");  // the field holds 9 bytes
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserCodeFIX), 1u);
}

TEST_F(UserCode, MissingFileIsCreatedWithEmptyValues) {
    EXPECT_EQ(LoadUserCodeForPrinter(ctx_), 1);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode), "");
    std::string ini = FileText(kInstallIni);
    EXPECT_NE(ini.find("UserCode=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[VORNA UserCode]\r\nMRUUserCode="), std::string::npos) << ini;
}

TEST_F(UserCode, ServerCodeOfARemotePrinterStands) {
    PutFile(kInstallIni, "[VORNA UserCode]\r\nMRUUserCode=4711\r\n");
    ctx_->working->printerInfo.remote = 1;  // a connection to a print server's printer
    SetFieldValue(ctx_, kId_qdmServerLogCode, 1);
    EXPECT_EQ(LoadUserCodeForPrinter(ctx_), 1);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode), "");
    EXPECT_EQ(FileText(kInstallIni), "[VORNA UserCode]\r\nMRUUserCode=4711\r\n");
    // Without the server's code the printer's own values are loaded.
    SetFieldValue(ctx_, kId_qdmServerLogCode, 0);
    EXPECT_EQ(LoadUserCodeForPrinter(ctx_), 1);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode), "4711");
}

}  // namespace
