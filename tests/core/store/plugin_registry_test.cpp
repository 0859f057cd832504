// Plug-in announcements: the registry's records before those of QVEXPLUG.ini, ids
// the registry already has skipped in the file, broken and missing entries, a user
// whom the registry refuses full access, the SigilUI plug-in bound to a printer,
// and the UI-control plug-ins asked about the copy guard and the watermark.

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/plugin_registry.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/persistence_fixture.h"

namespace {

constexpr char kDirectory[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
const std::u16string kPluginIni = std::u16string(kDriverDir) + u"QVEXPLUG.ini";

// Widens one char to one code unit without decoding, so the text passed in must be ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class PluginRegistry : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }

    // Announces plug-in `id` of `kind` in the registry; empty texts are left out.
    void Announce(const std::string& kind, const std::string& id, const std::string& name, const std::string& path,
                  DWORD forceRaw = 0) {
        const std::u16string key = u"Software\\VORNA\\QvexPlugins\\" + Wide(kind) + u"\\" + Wide(id);
        if (!name.empty()) SetMachineText(key, u"Name", Wide(name));
        if (!path.empty()) SetMachineText(key, u"InstallPath", Wide(path));
        if (forceRaw != 0) SetMachineValue(key, u"ForceRAW", REG_DWORD, &forceRaw, 4);
        // With nothing else to store, a PerPrinter value of 0 (forceRaw is 0 in this branch) still
        // brings the id's key into being.
        if (name.empty() && path.empty() && forceRaw == 0) SetMachineValue(key, u"PerPrinter", REG_DWORD, &forceRaw, 4);
    }
    static void Ini(const std::string& text) { PutFile(kPluginIni, text); }

    // Holds copies of a record's texts, so a row outlives the list it came from. The defaulted
    // comparison lets whole vectors be compared, order included.
    struct Row {
        std::string id, name, path;
        DWORD forceRaw, perPrinter;
        bool operator==(const Row&) const = default;
    };
    // Turns null texts into "<null>", which keeps an absent name apart from an empty one. A null
    // list and a list without records both come back as an empty vector, so callers cannot tell
    // these two apart.
    static std::vector<Row> Rows(const char* kind) {
        std::vector<Row> rows;
        PluginList* list = LoadPluginList(kind, kDirectory);
        if (list == nullptr) return rows;
        for (DWORD i = 0; i < list->count; ++i) {
            const PluginRecord* r = list->records[i];
            rows.push_back({r->id, r->name != nullptr ? r->name : "<null>",
                            r->installPath != nullptr ? r->installPath : "<null>", r->forceRaw, r->perPrinter});
        }
        FreePluginList(list);
        return rows;
    }
    // The count is independent of the ids, which lets a test claim more or fewer ids than it
    // writes. An empty id writes nothing, and a value left by an earlier call stays in place.
    void BindToPrinter(const std::vector<std::u16string>& ids, DWORD count) {
        EXPECT_EQ(SetPrinterDataW(printer_, kPluginIdCountValue, REG_DWORD, reinterpret_cast<BYTE*>(&count), 4),
                  DWORD(ERROR_SUCCESS));
        for (size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].empty()) SetPrinterText(printer_, u"PluginID" + Wide(std::to_string(i)), ids[i]);
    }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(PluginRegistry, RegistryRecordsComeFirstAndKeepTheirIdAgainstTheFile) {
    Announce("UIControl", "com.a.one", "Registry one", "C:\\Plugins\\one.dll", 1);
    // COM.A.ONE differs from the registry's id only in case and is still taken as the same
    // plug-in, so its file name is dropped and two rows remain. The relative InstallPath of
    // com.b.two is joined to kDirectory.
    Ini("[UIControl]\r\nCount=2\r\nPluginID0=COM.A.ONE\r\nPluginID1=com.b.two\r\n"
        "[COM.A.ONE]\r\nName=From the file\r\n"
        "[com.b.two]\r\nName=File two\r\nInstallPath=plug\\two.dll\r\nForceRAW=3\r\nPerPrinter=1\r\n");
    EXPECT_EQ(Rows(kPluginKindUiControl),
              (std::vector<Row>{{"com.a.one", "Registry one", "C:\\Plugins\\one.dll", 1, 0},
                                {"com.b.two", "File two", std::string(kDirectory) + "\\plug\\two.dll", 3, 1}}));
    EXPECT_TRUE(Rows(kPluginKindSigilUi).empty());
}

TEST_F(PluginRegistry, FileEntriesThatAreMissingOrTooLongAreLeftOut) {
    const std::string longText(251, 'n');
    // PluginID1 is missing although Count is 3: the gap is passed over and PluginID2 is still
    // read.
    Ini("[UIControl]\r\nCount=3\r\nPluginID0=zero\r\nPluginID2=two\r\n"
        "[two]\r\nName=" + longText + "\r\nInstallPath=" + longText + "\r\n");
    // An id without a section of its own gets an empty name, while a name of 251 characters is
    // given up as null. Neither costs the record its place in the list.
    EXPECT_EQ(Rows(kPluginKindUiControl),
              (std::vector<Row>{{"zero", "", "<null>", 0, 0}, {"two", "<null>", "<null>", 0, 0}}));

    for (const char* count : {"0", "-3", "none"}) {
        Ini(std::string("[UIControl]\r\nCount=") + count + "\r\nPluginID0=zero\r\n");
        EXPECT_TRUE(Rows(kPluginKindUiControl).empty()) << count;
    }
    // An id that is too long drops its entry, unlike a name or path that is too long.
    Ini("[UIControl]\r\nCount=1\r\nPluginID0=" + longText + "\r\n");
    EXPECT_TRUE(Rows(kPluginKindUiControl).empty());
}

// A count of billions is read as far as the section's keys go: the ids come in
// their number's order, and a key past the count or not of the id form is no id.
TEST_F(PluginRegistry, AHugeCountReadsOnlyTheKeysTheSectionHas) {
    // The key pluginid0 counts despite its lower case, but PluginID07 is refused for its leading
    // zero, though 7 is within the count. Sorted by number the rows are 0, 7 and 2000000000,
    // whatever their order in the file.
    Ini("[UIControl]\r\nCount=2147483647\r\nPluginID2000000000=late\r\nPluginID7=seven\r\n"
        "pluginid0=zero\r\nPluginID07=padded\r\nName=x\r\n");
    EXPECT_EQ(Rows(kPluginKindUiControl),
              (std::vector<Row>{{"zero", "", "<null>", 0, 0}, {"seven", "", "<null>", 0, 0}, {"late", "", "<null>", 0, 0}}));
    // A count of 8 admits the numbers 0 to 7, so PluginID8 is one past the end.
    Ini("[UIControl]\r\nCount=8\r\nPluginID8=past\r\nPluginID7=seven\r\n");
    EXPECT_EQ(Rows(kPluginKindUiControl), (std::vector<Row>{{"seven", "", "<null>", 0, 0}}));
}

TEST_F(PluginRegistry, RegistryValuesTooLongCountAsAbsent) {
    // 250 characters and the terminator fit below 252 bytes; one more does not.
    Announce("UIControl", "id", std::string(250, 'n'), std::string(251, 'p'));
    EXPECT_EQ(Rows(kPluginKindUiControl), (std::vector<Row>{{"id", std::string(250, 'n'), "<null>", 0, 0}}));
}

TEST_F(PluginRegistry, UserWithoutAdministratorRightsGetsOnlyTheFile) {
    Announce("UIControl", "com.a.one", "Registry one", "C:\\Plugins\\one.dll");
    Ini("[UIControl]\r\nCount=1\r\nPluginID0=com.b.two\r\n[com.b.two]\r\nInstallPath=two.dll\r\n");
    // From here on the registry record no longer shows up, yet the load does not fail: the file's
    // entry is still returned.
    QvexSetIdentity(false, u"user");
    EXPECT_EQ(Rows(kPluginKindUiControl),
              (std::vector<Row>{{"com.b.two", "", std::string(kDirectory) + "\\two.dll", 0, 0}}));
}

TEST_F(PluginRegistry, ListsAreFreedWholeWhenMemoryRunsOut) {
    Announce("UIControl", "com.a.one", "Registry one", "C:\\Plugins\\one.dll");
    Ini("[UIControl]\r\nCount=2\r\nPluginID0=x\r\nPluginID1=y\r\n[x]\r\nName=X\r\nInstallPath=x.dll\r\n");
    // Taken after the set-up, so that the fixture's own allocations belong to the baseline.
    const size_t live = QvexLiveAllocations();
    // Moves the failing allocation one step further on each pass. Once n exceeds the number of
    // allocations a load makes, the load succeeds.
    for (unsigned n = 1; n < 40; ++n) {
        QvexFailNthAllocation(n);
        PluginList* list = LoadPluginList(kPluginKindUiControl, kDirectory);
        // Ends the injection before the checks, so that it cannot hit an allocation outside the
        // load.
        QvexFailNthAllocation(0);
        // A load gives either null or the complete list, here one registry record and two from the
        // file; a shortened list would hide a lost plug-in.
        if (list != nullptr) {
            EXPECT_EQ(list->count, 3u) << n;
        }
        FreePluginList(list);
        EXPECT_EQ(QvexLiveAllocations(), live) << n;
    }
    FreePluginList(nullptr);
    FreeStringList(nullptr);
    SafeGlobalFree(nullptr);
}

TEST_F(PluginRegistry, SigilUiPluginBoundToThePrinter) {
    EXPECT_EQ(IsSigilUiPluginListed(ctx_), 0);  // no printer data
    // The walk ends at the first id that cannot be read.
    BindToPrinter({u"other", u"", kSigilUiPluginIdWide}, 3);
    EXPECT_EQ(IsSigilUiPluginListed(ctx_), 0);
    // PluginID2 still holds the Sigil id from the call above, but a count of 2 ends the walk
    // before it; the match comes from PluginID1.
    BindToPrinter({u"other", kSigilUiPluginIdWide}, 2);
    EXPECT_EQ(IsSigilUiPluginListed(ctx_), 1);
    BindToPrinter({u"other", kSigilUiPluginIdWide}, 1);  // beyond the count
    EXPECT_EQ(IsSigilUiPluginListed(ctx_), 0);
    // Ids compare exactly.
    BindToPrinter({u"COM.VORNA.QVEX.SIGILUI"}, 1);
    EXPECT_EQ(IsSigilUiPluginListed(ctx_), 0);
}

TEST_F(PluginRegistry, SigilUiPathNeedsAnAnnouncedRecordWithAPath) {
    char path[MAX_PATH] = {};
    // Listed for the printer but announced nowhere.
    BindToPrinter({kSigilUiPluginIdWide}, 1);
    EXPECT_FALSE(FindSigilUiPluginPath(ctx_, path, sizeof path));

    // A record of the id without an install path gives false; the file's entry for
    // the same id is not taken, since the registry has the id.
    Announce("SigilUI", kSigilUiPluginId, "Sigil", "");
    Ini("[SigilUI]\r\nCount=1\r\nPluginID0=COM.vorna.QVEX.sigilui\r\n"
        "[com.vorna.qvex.sigilui]\r\nInstallPath=sigil.dll\r\n");
    EXPECT_FALSE(FindSigilUiPluginPath(ctx_, path, sizeof path));

    // Writes to the same key as before, so the existing record now gains its path.
    Announce("SigilUI", kSigilUiPluginId, "Sigil", "C:\\Sigil\\sigil.dll");
    // A null buffer of size 0 asks just whether there is a path.
    EXPECT_TRUE(FindSigilUiPluginPath(ctx_, nullptr, 0));
    EXPECT_TRUE(FindSigilUiPluginPath(ctx_, path, sizeof path));
    EXPECT_STREQ(path, "C:\\Sigil\\sigil.dll");
    // The path needs 19 bytes with its terminator. A buffer too small for it is left untouched
    // instead of receiving a cut path.
    char small[8] = "unset";
    EXPECT_FALSE(FindSigilUiPluginPath(ctx_, small, sizeof small));
    EXPECT_STREQ(small, "unset");
}

TEST_F(PluginRegistry, UiControlPluginsTakeOverCopyGuardAndWatermark) {
    InstallUiControlStandin(0, u"C:\\Plugins\\first.dll");
    InstallUiControlStandin(1, u"C:\\Plugins\\second.dll");
    Announce("UIControl", "a.first", "First", "C:\\Plugins\\first.dll");
    Announce("UIControl", "b.second", "Second", "C:\\Plugins\\second.dll");
    Announce("UIControl", "c.missing", "Missing", "C:\\Plugins\\missing.dll");
    Announce("UIControl", "d.nopath", "No path", "");
    // Both plug-ins would claim the copy guard, but just the second claims the watermark, so the
    // result shows who was asked first and when the asking stops.
    UiControlStandin(0).copyGuard = 1;
    UiControlStandin(1).copyGuard = 1;
    UiControlStandin(1).watermark = 1;
    SetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect, 1);
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 1);

    QueryUiControlPlugins(ctx_);
    EXPECT_EQ(UiControlStandin(0).versionsAsked, std::vector<DWORD>{256});
    EXPECT_EQ(UiControlStandin(0).asked, (std::vector<DWORD>{kUiControlCopyGuard, kUiControlWatermark}));
    // The first plug-in has already taken the copy guard, so the second is asked about the
    // watermark alone.
    EXPECT_EQ(UiControlStandin(1).asked, std::vector<DWORD>{kUiControlWatermark});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(UiControlStandin(i).closes, 1) << i;
        EXPECT_EQ(UiControlStandin(i).disposes, 1) << i;
    }
    // The module is unloaded again after the query.
    EXPECT_EQ(GetModuleHandleW(u"C:\\Plugins\\first.dll"), nullptr);
    // A claimed function sets its UICtrl field and clears the driver's own selection, which the
    // test had set to 1.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFunc2SelectUICtrlCopyGuard), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFunc2SelectUICtrlWaterMark), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectWaterMark), 0u);
}

TEST_F(PluginRegistry, UiControlPluginsThatDoNotServeAreSkipped) {
    InstallUiControlStandin(0, u"C:\\Plugins\\first.dll");
    InstallUiControlStandin(1, u"C:\\Plugins\\second.dll");
    Announce("UIControl", "a.first", "First", "C:\\Plugins\\first.dll");
    Announce("UIControl", "b.second", "Second", "C:\\Plugins\\second.dll");
    UiControlStandin(0).servesVersion = false;
    UiControlStandin(0).copyGuard = 1;
    UiControlStandin(1).opens = false;
    UiControlStandin(1).watermark = 1;
    SetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect, 1);
    // Starts at 1 so that the 0 found afterwards proves that the query resets a claim no plug-in
    // makes any more. The user's own copy-guard selection stays at 1.
    SetFieldValue(ctx_, kId_qdmFunc2SelectUICtrlCopyGuard, 1);

    QueryUiControlPlugins(ctx_);
    EXPECT_TRUE(UiControlStandin(0).asked.empty());
    EXPECT_TRUE(UiControlStandin(1).asked.empty());
    // A plug-in that failed to open is not closed, but what was set up for it is still disposed
    // of.
    EXPECT_EQ(UiControlStandin(1).closes, 0);
    EXPECT_EQ(UiControlStandin(1).disposes, 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFunc2SelectUICtrlCopyGuard), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectCopyProtect), 1u);
}

}  // namespace
