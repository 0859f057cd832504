// The model database: setup registers the printer's models with their libraries and
// versions, and the check registers them again only when an entry really differs.
// The tests give the context's model record a data library of their own, and take it
// away to show that nothing is registered without one.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/settings_context.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/install/model_database.h"

namespace {

// Exercises the registration of printer models in vrndb.ini by writing the two source INIs and
// reading the database back. The driver INI names the models and their ResDll, the package INI
// gives LoadDll32 and Version32, and the database holds these as LoadDll, ResDll and Version. Each
// test writes its own driver INI before the first call, while SetUp supplies the package INI and
// the model record's data library.
const std::u16string kDriverIni = std::u16string(kDriverDir) + u"RI6RO172.ini";
const std::u16string kPackageIni = std::u16string(kDriverDir) + u"ZQINST.INI";
const std::u16string kDatabase = u"C:\\Windows\\system32\\vrndb.ini";

class ModelDatabase : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
        // The pointer is kept, not a copy of the text; the literals put in its place live for the
        // whole program, so the slot never dangles.
        saved_ = ctx_->modelRecord->slots[kSlotDataLibraryName].text;
        ctx_->modelRecord->slots[kSlotDataLibraryName].text = u"ZQ6AE1RS.DLL";
        // Single has an empty Version32 on purpose: it stands for a package that brings no
        // version.
        PutFile(kPackageIni,
                "[Alpha]\r\nLoadDll32=a.dll\r\nVersion32=1.0\r\n[Beta]\r\nLoadDll32=b.dll\r\nVersion32=2.0\r\n"
                "[Gamma]\r\nLoadDll32=g.dll\r\nVersion32=3.0\r\n[Single]\r\nLoadDll32=s.dll\r\nVersion32=\r\n");
    }
    // The null test matters because TearDown runs even when the assertion in SetUp has failed.
    void TearDown() override {
        // The record may be the one every context shares.
        if (ctx_ != nullptr) ctx_->modelRecord->slots[kSlotDataLibraryName].text = saved_;
        PersistenceTest::TearDown();
    }
    // The models text must be empty or end in CR LF, since the [Alpha] header follows it directly.
    static void PutDriverIni(const std::string& models) {
        PutFile(kDriverIni, "[VORNA Lineo 520 QVEX]\r\n" + models +
                                "[Alpha]\r\nResDll=a.res\r\n[Beta]\r\nResDll=b.res\r\n[Gamma]\r\nResDll=g.res\r\n");
    }
    static std::u16string Entry(const std::u16string& model, const std::u16string& key) {
        WCHAR text[100] = {};
        GetPrivateProfileStringW(model.c_str(), key.c_str(), u"<none>", text, 100, kDatabase.c_str());
        return text;
    }

    SettingsContext* ctx_ = nullptr;
    LPCWSTR saved_ = nullptr;
};

TEST_F(ModelDatabase, ListedModelsAreRegisteredUpToTheFirstGap) {
    PutDriverIni("Models=Single\r\nModels1=Alpha\r\nModels2=  Beta\r\n");
    EXPECT_TRUE(RegisterModelInDatabase(ctx_));
    EXPECT_EQ(Entry(u"Alpha", u"LoadDll"), u"a.dll");
    EXPECT_EQ(Entry(u"Alpha", u"ResDll"), u"a.res");
    EXPECT_EQ(Entry(u"Alpha", u"Version"), u"1.0");
    EXPECT_EQ(Entry(u"Beta", u"LoadDll"), u"b.dll");  // leading blanks skipped
    EXPECT_EQ(Entry(u"Single", u"LoadDll"), u"<none>");

    PutFile(kDatabase, "");
    // Models2 is missing, so counting stops after Alpha: the result is 1 and Gamma stays out,
    // although both INIs describe it.
    PutDriverIni("Models1=Alpha\r\nModels3=Gamma\r\n");
    EXPECT_EQ(RegisterListedModels(ctx_), 1);
    EXPECT_EQ(Entry(u"Alpha", u"LoadDll"), u"a.dll");
    EXPECT_EQ(Entry(u"Gamma", u"LoadDll"), u"<none>");
}

// RegisterListedModels counts numbered keys only, hence 0 here; RegisterModelInDatabase then falls
// back to the plain Models key.
TEST_F(ModelDatabase, SingleModelTakesTheRecordsDataLibraryAndKeepsAVersionThePackageLacks) {
    PutDriverIni("Models=Single\r\n");
    PutFile(kDatabase, "[Single]\r\nVersion=0.9\r\n");
    EXPECT_EQ(RegisterListedModels(ctx_), 0);
    EXPECT_TRUE(RegisterModelInDatabase(ctx_));
    EXPECT_EQ(Entry(u"Single", u"LoadDll"), u"s.dll");
    EXPECT_EQ(Entry(u"Single", u"ResDll"), u"ZQ6AE1RS.DLL");
    EXPECT_EQ(Entry(u"Single", u"Version"), u"0.9");

    PutDriverIni("");
    EXPECT_FALSE(RegisterModelInDatabase(ctx_));  // no model at all
}

TEST_F(ModelDatabase, CheckRegistersAgainOnlyOnARealDifference) {
    PutDriverIni("Models1=Alpha\r\n");
    // Mark is a key the registration does not write, so the byte comparison below would also show
    // a section that was replaced.
    const std::string caseOnly = "[Alpha]\r\nLoadDll=A.DLL\r\nResDll=A.RES\r\nVersion=1.0\r\nMark=kept\r\n";
    PutFile(kDatabase, caseOnly);
    EXPECT_TRUE(ReloadModelIfDatabaseChanged(ctx_));
    EXPECT_EQ(FileText(kDatabase), caseOnly);  // not written again

    PutFile(kDatabase, "[Alpha]\r\nLoadDll=a.dll\r\nResDll=a.res\r\nVersion=0.5\r\n");
    EXPECT_TRUE(CheckModelDatabaseEntry(ctx_));
    EXPECT_EQ(Entry(u"Alpha", u"Version"), u"1.0");

    // The single model: the record's data library is compared too.
    PutDriverIni("Models=Single\r\n");
    // LoadDll already matches, so the old ResDll is the difference that triggers the new
    // registration.
    PutFile(kDatabase, "[Single]\r\nLoadDll=s.dll\r\nResDll=old.dll\r\n");
    EXPECT_TRUE(CheckModelDatabaseEntry(ctx_));
    EXPECT_EQ(Entry(u"Single", u"ResDll"), u"ZQ6AE1RS.DLL");
}

TEST_F(ModelDatabase, NothingIsWrittenWhileTheRecordNamesNoDataLibrary) {
    // The slot gets an empty text, not null. The calls still report success, and the database file
    // is not even created.
    ctx_->modelRecord->slots[kSlotDataLibraryName].text = u"";
    PutDriverIni("Models=Single\r\nModels1=Alpha\r\n");
    EXPECT_TRUE(RegisterModelInDatabase(ctx_));
    EXPECT_TRUE(CheckModelDatabaseEntry(ctx_));
    EXPECT_EQ(RegisterListedModels(ctx_), 0);
    EXPECT_EQ(FileText(kDatabase), "<missing>");
}

}  // namespace
