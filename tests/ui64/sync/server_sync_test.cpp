// Print-server configuration synchronisation against the service stand-in: when the
// service applies, what a run takes for each server type, the files it fetches and
// the names it refuses, the settings record, and the import of the server's lists
// at a user's first opening.

#include <string>

#include "tests/support/server_sync_fixture.h"
#include "ui64/install/printer_rename.h"
#include "ui64/sync/server_lists.h"
#include "ui64/sync/server_sync.h"

namespace {

// Each case withholds one of three conditions: the terminal setting, the flag or the library. The
// other two are met, so an answer of 0 can be put down to the one that is absent.
TEST_F(ServerSync, WithoutTheServiceEveryOperationAnswersZeroAndNothingChanges) {
    struct {
        bool terminal;
        DWORD flag;
        bool library;
    } cases[] = {{false, 1, true}, {true, 0, true}, {true, 1, false}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.terminal) + "/" + std::to_string(c.flag) + "/" + std::to_string(c.library));
        if (c.terminal) {
            MakeApplicable(c.flag);
        } else {
            // MakeApplicable is not called in this case, so the flag is written by hand as 1.
            // Otherwise two conditions would be absent and the case would say nothing about the
            // terminal setting.
            SetMachineValue(kRelayDriverRegistryKey, kHxBidiFlagValue, REG_DWORD, &c.flag, 4);
            ctx_ = Make();
        }
        if (!c.library) DeleteFileW(u"C:\\Windows\\System32\\VIZEDOVI.dll");
        ScriptServer();
        // State 1 marks lists that wait for import, so SyncServerPresetFiles has work it could do.
        // The check for 1 further down shows that it did not move the value on to 2.
        PutData(kTrelcomIniValue, {1, 0, 0, 0});
        BYTE record[2048] = {};
        DWORD type = 0;
        EXPECT_EQ(Synchronise(), 0);
        EXPECT_EQ(FetchServerDevmode(ctx_, record, &type), 0);
        EXPECT_EQ(ClearServerRegistration(ctx_), 0);
        EXPECT_EQ(GetServerTypeOfPrinter(printer_, kPrinterSection, &type), 0);
        EXPECT_EQ(SyncServerPresetFiles(ctx_), 0);
        EXPECT_FALSE(ReportsServerType17(printer_, kPrinterSection));
        // An empty call list means the operations stopped before they reached the library, not
        // that the service turned them down.
        EXPECT_TRUE(Script().calls.empty());
        EXPECT_FALSE(HasData(kTrelcomConnectionValue));
        EXPECT_EQ(State(kTrelcomIniValue), 1u);
        if (!c.library) {
            ASSERT_TRUE(InstallServerServiceStandin());
        }
        Script().printers[kPrinterSection] = {18, kServerPrinter};
    }
}

// A completed run leaves the connection value at 1, so both entry points answer 1 from printer
// data alone. No server is scripted here, and the empty call list confirms that none was
// consulted.
TEST_F(ServerSync, AnAlreadySynchronisedPrinterIsNotAskedAgain) {
    MakeApplicable();
    PutData(kTrelcomConnectionValue, {1, 0, 0, 0});
    EXPECT_EQ(Synchronise(), 1);
    EXPECT_EQ(RunServerSyncEx(ctx_), 1);
    EXPECT_EQ(SyncWithPrintServer(0, ctx_), 0) << "the older service is not built";
    EXPECT_TRUE(Script().calls.empty());
}

TEST_F(ServerSync, SynchronisationTakesFilesPrinterDataAndHandsTheRecordOver) {
    MakeApplicable();
    ScriptServer();
    ASSERT_EQ(Synchronise(), 1);
    EXPECT_EQ(State(kTrelcomConnectionValue), 1u);
    EXPECT_EQ(State(kTrelcomIniValue), 1u);
    // The flag is kept twice, in printer data and in the copied INI. Both read 1 after a run and 2
    // after an import, and SyncServerPresetFiles imports nothing when either one already reads 2.
    EXPECT_EQ(Key(CopyIni(), kTrelcomSection, kTrelcomFlagKey), u"1");

    // The files lie in the copy folder; the server name is not given for them.
    EXPECT_TRUE(Exists(std::u16string(kCopyFolder) + u"\\ZQ00C171.ini"));
    EXPECT_TRUE(Exists(std::u16string(kCopyFolder) + u"\\user0003.qst"));
    EXPECT_TRUE(Exists(std::u16string(kCopyFolder) + u"\\qual0001.qsr"));
    EXPECT_EQ(Key(CopyIni(), kServerPrinter, u"PresetList0Name"), u"Draft");
    const auto sizes = Script().CallsOf("HXRegFileGetSize");
    // Four files are asked for: the device INI, the user INI, and the preset and quality files
    // that the user INI lists.
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0].args[2], kDeviceIniOnServer);
    EXPECT_EQ(sizes[0].args[4], "<null>");
    EXPECT_EQ(Script().CallsOf("HXGetDataFile")[0].args[2], "%SystemDrive%\\_qvex\\VORNA Lineo 520 QVEX\\ZQ00C171.ini");

    // Printer data of area 2 came from the server, and the lists wait for a refresh.
    EXPECT_EQ(Data(u"CoverTray"), (std::vector<BYTE>{0x10, 0x11}));
    EXPECT_EQ(State(kPresetRefreshValue), 1u);
    EXPECT_EQ(Ini(ctx_, kPresetRefreshValue), u"1");

    // The installed interface library is named for the record hand-over.
    const auto set = Script().CallsOf("HXSetDevmode");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].args[0], "18");
    EXPECT_EQ(set[0].args[1], "VORNA Lineo 520 QVEX");
    EXPECT_EQ(set[0].args[2], "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZQ6AE130.DLL");
    EXPECT_EQ(set[0].args[3], "DrvConvertDevMode");
    EXPECT_EQ(Script().openConnections, 0);
    EXPECT_EQ(Script().CallsOf("HXSaveInformationClear").size(), 1u);
}

TEST_F(ServerSync, ServerTypesDecideWhatIsTaken) {
    MakeApplicable();
    ScriptServer();
    // 19 only clears the server's saved information, as type 17, and fails.
    Script().printers[kPrinterSection].type = 19;
    EXPECT_EQ(Synchronise(), 0);
    ASSERT_EQ(Script().CallsOf("HXSaveInformationClear").size(), 1u);
    EXPECT_EQ(Script().CallsOf("HXSaveInformationClear")[0].args[1], "17");
    EXPECT_FALSE(Script().Called("HXPrintConfigConnectEx"));
    EXPECT_FALSE(Script().Called("HXGetDataFile"));
    EXPECT_FALSE(HasData(kTrelcomConnectionValue));
    EXPECT_EQ(ClearServerRegistration(ctx_), 0) << "19 clears but does not count";

    // 17 takes files and printer data, but no settings record.
    Script().calls.clear();
    // The run with type 19 failed and left no connection value, so this run asks the server again
    // instead of answering 1 at once.
    Script().printers[kPrinterSection].type = 17;
    EXPECT_EQ(Synchronise(), 1);
    EXPECT_TRUE(Exists(std::u16string(kCopyFolder) + u"\\user0003.qst"));
    EXPECT_EQ(Data(u"CoverTray"), (std::vector<BYTE>{0x10, 0x11}));
    BYTE record[2048] = {};
    DWORD type = 0;
    EXPECT_EQ(FetchServerDevmode(ctx_, record, &type), 0);
    // The type is written even though the fetch answers 0, so the result and the type have to be
    // read separately.
    EXPECT_EQ(type, 17u);
    EXPECT_FALSE(Script().Called("HXDevmode"));
    EXPECT_EQ(ClearServerRegistration(ctx_), 1);
    EXPECT_TRUE(ReportsServerType17(printer_, kPrinterSection));

    // Any other type ends the run at once.
    Script().calls.clear();
    Script().printers[kPrinterSection].type = 3;
    // The run with type 17 left the connection value at 1. Unless it is dropped, Synchronise
    // answers 1 from printer data and type 3 is never looked at.
    DropData(kTrelcomConnectionValue);
    EXPECT_EQ(Synchronise(), 0);
    EXPECT_FALSE(Script().Called("HXSaveInformationClear"));
}

TEST_F(ServerSync, MissingFilesAreNoFailureAndLeaveAnEmptyDeviceConfiguration) {
    MakeApplicable();
    ScriptServer();
    // An empty entry is how the script presents a file the server does not have. Two of the four
    // files are missing, which leaves two fetches at the end: the user INI and the quality file.
    Script().files[kDeviceIniOnServer] = "";
    Script().files[OnServer("user0003.qst")] = "";
    const std::u16string local = std::u16string(kCopyFolder) + u"\\ZQ00C171.ini";
    // The old content is needed to tell the outcomes apart: an INI left alone still has the key,
    // one recreated empty does not.
    ASSERT_TRUE(WriteMachineFile(local, "[old]\r\nBidiFlag=1\r\n"));
    ASSERT_EQ(Synchronise(), 1);
    EXPECT_TRUE(Exists(local));
    EXPECT_EQ(Key(local, u"old", u"BidiFlag"), u"<none>") << "recreated empty";
    EXPECT_FALSE(Exists(std::u16string(kCopyFolder) + u"\\user0003.qst"));
    EXPECT_EQ(Script().CallsOf("HXGetDataFile").size(), 2u);
}

// One export fails per pass, from the first steps to the last. Even when only the closing
// disconnect fails, neither printer-data value is left, so the next call tries the whole run
// again.
TEST_F(ServerSync, FailuresOfTheServiceLeaveThePrinterDue) {
    for (const char* failing : {"HXSaveInformationClear", "HXPrintConfigConnectEx", "HXClientOSType",
                                "HXRegFileGetSize", "HXGetDataFile", "HXSetDevmode", "HXPrintConfigDisConnect"}) {
        SCOPED_TRACE(failing);
        // The first pass builds the context and later passes reuse it. That works because a failed
        // run leaves no connection value that would keep the next one from asking.
        if (ctx_ == nullptr) MakeApplicable();
        ScriptServer();
        Script().failing = {failing};
        Script().calls.clear();
        EXPECT_EQ(Synchronise(), 0);
        EXPECT_FALSE(HasData(kTrelcomConnectionValue));
        EXPECT_FALSE(HasData(kTrelcomIniValue));
        EXPECT_EQ(Script().openConnections, 0) << "a connection made is always closed";
        // The count is cleared so that a connection left over from one failing export is not held
        // against the next.
        Script().openConnections = 0;
    }
    // A missing export keeps the library from binding at all.
    Script().failing.clear();
    // Binding is all or nothing: with this single export absent the run ends without one call,
    // although the other exports are there.
    Script().missingExport = "HXSaveDevmodeClear";
    RegisterServerServiceStandin();
    Script().calls.clear();
    EXPECT_EQ(Synchronise(), 0);
    EXPECT_TRUE(Script().calls.empty());
}

TEST_F(ServerSync, OnlyARecordOfTheDriversSizeIsTakenWhateverTheCloseAnswers) {
    MakeApplicable();
    ScriptServer();
    // The 64 spare bytes start as 0 while the scripted record is filled with 0x44, so the byte at
    // GetDevmodeTotalSize() shows whether the copy ran past its end.
    std::vector<BYTE> record(GetDevmodeTotalSize() + 64, 0);
    DWORD type = 0;
    // The same failure makes Synchronise answer 0. Here the record is already in hand, so the
    // fetch still answers 1.
    Script().failing = {"HXPrintConfigDisConnect"};
    ASSERT_EQ(FetchServerDevmode(ctx_, record.data(), &type), 1);
    EXPECT_EQ(type, 18u);
    EXPECT_EQ(record[0], 0x44);
    EXPECT_EQ(record[GetDevmodeTotalSize() - 1], 0x44);
    EXPECT_EQ(record[GetDevmodeTotalSize()], 0) << "nothing past the driver's record";
    EXPECT_EQ(Script().openConnections, 0);

    // This record does not have the driver's size. It is refused on its length alone: HXDevmode is
    // not called and the buffer keeps its zeros.
    Script().record.assign(1172, 0x55);
    std::fill(record.begin(), record.end(), 0);
    Script().calls.clear();
    EXPECT_EQ(FetchServerDevmode(ctx_, record.data(), &type), 0);
    EXPECT_FALSE(Script().Called("HXDevmode"));
    EXPECT_EQ(record[0], 0);
}

TEST_F(ServerSync, CopyFolderNamesAreMadeSafe) {
    struct {
        const char16_t* name;
        const char16_t* folder;  // null: refused, name unchanged
    } cases[] = {{u"a/b", u"ab"},  {u"x<y>z|\"*?\\", u"xyz"}, {u"c:x", u"c:x"}, {u"..", nullptr},
                 {u"/./.", nullptr}, {u"\\\\", nullptr},       {u"", nullptr}};
    // Characters are removed, not replaced, and what remains is judged afterwards: "/./." becomes
    // ".." and is refused, and two backslashes leave nothing and are refused. A colon stays, so
    // "c:x" passes unchanged.
    for (auto c : cases) {
        WCHAR name[MAX_PATH] = {};
        std::char_traits<char16_t>::copy(name, c.name, std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(MakeSafeFileName(name, MAX_PATH), c.folder != nullptr ? 1 : 0) << AsciiOf(c.name);
        EXPECT_EQ(std::u16string(name), std::u16string(c.folder != nullptr ? c.folder : c.name));
    }
    // MAX_PATH is 260, so this is 260 letters and a slash. Without the slash 260 characters
    // remain, and the terminating zero makes that 261, one more than the size passed in. The
    // array's 8 spare places let the test hold the full name.
    std::u16string longName(MAX_PATH, u'n');
    longName += u"/";
    WCHAR name[MAX_PATH + 8] = {};
    std::char_traits<char16_t>::copy(name, longName.c_str(), longName.size());
    EXPECT_EQ(MakeSafeFileName(name, MAX_PATH), 0);
    EXPECT_EQ(std::u16string(name), longName);

    ctx_ = Make();
    // The swap puts "a/b" in as the name the copy folder is built from. The folder comes out as
    // "ab", so GetServerCopyFolder applies the same cleaning as MakeSafeFileName.
    ListSectionSwap swap(ctx_, u"a/b");
    WCHAR folder[MAX_PATH] = {};
    ASSERT_EQ(GetServerCopyFolder(ctx_, folder), 1);
    EXPECT_EQ(std::u16string(folder), u"C:\\_qvex\\ab");
}

TEST_F(ServerSync, NamesFromTheServerThatAreNotPlainFailTheCopy) {
    MakeApplicable();
    ScriptServer();
    // File names are held to a stricter rule than the folder name: "a/b" is cleaned and "c:x" is
    // accepted there, but here each of them fails the whole run. The last path has no folder part
    // at all.
    for (const char* path : {"C:\\_qvex\\..", "C:\\_qvex\\a/b", "C:\\_qvex\\c:x", "nobackslash.qst"}) {
        SCOPED_TRACE(path);
        Script().files[kUserIniOnServer] = std::string("[SRV Lineo]\r\nCount=1\r\nPresetList0=") + path + "\r\n";
        Script().calls.clear();
        EXPECT_EQ(Synchronise(), 0);
        // The part after the last backslash is compared, "a/b" for the second path. Without a
        // backslash rfind gives npos, adding 1 wraps to 0, and the whole text is compared.
        for (const auto& call : Script().CallsOf("HXGetDataFile"))
            EXPECT_NE(call.args[1], OnServer(path + std::string(path).rfind('\\') + 1));
        EXPECT_EQ(Script().CallsOf("HXGetDataFile").size(), 2u) << "only the two INI files";
        EXPECT_FALSE(HasData(kTrelcomConnectionValue));
    }
}

// The fixture starts with the lists synchronised and waiting, in state 1. The import moves both
// flags to 2, which is why the second call below answers 0 without touching the service.
TEST_F(ServerLists, TheFirstUserWithAnIniOfTheirOwnImportsTheLists) {
    ASSERT_EQ(SyncServerPresetFiles(ctx_), 1);
    EXPECT_EQ(State(kTrelcomIniValue), 2u);
    EXPECT_EQ(Key(CopyIni(), kTrelcomSection, kTrelcomFlagKey), u"2");
    // Paths are rebased to the shared data folder; names and comments follow.
    EXPECT_EQ(Alice(u"Count"), u"1");
    EXPECT_EQ(Alice(u"PresetList0"), u"C:\\_qvex\\user0003.qst");
    EXPECT_EQ(Alice(u"PresetList0Name"), u"Draft");
    EXPECT_EQ(Alice(u"PresetList0Comment"), u"fast");
    EXPECT_EQ(Alice(u"QualityList0"), u"C:\\_qvex\\qual0001.qsr");
    EXPECT_EQ(Alice(u"QualityList0Name"), u"Fine");
    // Sizes and stamps by their settings' names, empty values too.
    EXPECT_EQ(Alice(u"FreeSizeCount", u"us"), u"1");
    EXPECT_EQ(Alice(u"wdmFreeSizeName", u"FreeSize0us"), u"Card");
    EXPECT_EQ(Alice(GetFieldName(ctx_, 939), u"FreeSize0us"), u"");
    EXPECT_EQ(Alice(GetFieldName(ctx_, 1130), u"Stamp0us"), u"");
    EXPECT_EQ(Alice(u"StampCount", u"us"), u"1");
    // The preset's file was written from the server's copy.
    EXPECT_TRUE(Exists(u"C:\\_qvex\\user0003.qst"));
    EXPECT_FALSE(Script().Called("HXGetDataFile")) << "nothing is fetched again";

    // Done: the next opening does nothing.
    Script().calls.clear();
    EXPECT_EQ(SyncServerPresetFiles(ctx_), 0);
    EXPECT_TRUE(Script().calls.empty());
}

TEST_F(ServerLists, AUserOfTheSharedIniImportsNothing) {
    // With this bit set GetUserIniPath gives the INI in the shared data folder. Both flags must
    // stay at 1, so that a later user with an INI of their own can still import.
    ctx_->working->modeWord |= kModeConversionBit;
    ASSERT_EQ(std::u16string(GetUserIniPath(ctx_)), u"C:\\_qvex\\ZQ6AE170.ini");
    EXPECT_EQ(SyncServerPresetFiles(ctx_), 0);
    EXPECT_EQ(State(kTrelcomIniValue), 1u);
    EXPECT_EQ(Key(CopyIni(), kTrelcomSection, kTrelcomFlagKey), u"1");
    EXPECT_EQ(Key(u"C:\\_qvex\\ZQ6AE170.ini", kPrinterSection, u"PresetList0Name"), u"<none>");
}

// Whether a user's list entry came from the server's copies of the lists below: a
// file in the server's folder, or a name or path only those copies give.
bool FromServer(const std::u16string& value) {
    return value.find(u"\\srv") != std::u16string::npos || value == u"up" || value == u"c:x" || value == u".";
}

TEST_F(ServerLists, HostileEntriesAreSkippedAndAFailedImportKeepsTheEntrysFile) {
    // The fetched copy as a hostile server might leave it, beside a file of another
    // machine that cannot be imported.
    ASSERT_TRUE(WriteMachineFile(CopyIni(),
                                 "[trelcom]\r\nTrelcomFlg=1\r\n[SRV Lineo]\r\nCount=5\r\n"
                                 "PresetList0=C:\\srv\\..\r\nPresetList0Name=up\r\n"
                                 "PresetList1=C:\\srv\\a/b\r\nPresetList2=c:x\r\n"
                                 "PresetList3=C:\\srv\\user0004.qst\r\nPresetList3Name=Other\r\n"
                                 "PresetList4=C:\\srv\\user0003.qst\r\n"
                                 "[us]\r\nFreeSizeCount=99999\r\nStampCount=-3\r\n"));
    ASSERT_TRUE(WriteMachineFile(std::u16string(kCopyFolder) + u"\\user0004.qst", SettingsFile("", 999)));
    // The target exists beforehand with known text, so an untouched file can be told from one that
    // a failed import emptied or replaced.
    ASSERT_TRUE(WriteMachineFile(u"C:\\_qvex\\user0004.qst", "kept"));
    // The answer is 1 although entries are skipped: a bad entry costs that entry, not the import.
    ASSERT_EQ(SyncServerPresetFiles(ctx_), 1);
    // The user keeps the printer's own (shipped) entries there, never the server's.
    for (const char16_t* key : {u"PresetList0", u"PresetList0Name", u"PresetList1", u"PresetList2"})
        EXPECT_FALSE(FromServer(Alice(key))) << AsciiOf(key);
    EXPECT_EQ(Alice(u"PresetList3"), u"C:\\_qvex\\user0004.qst");
    EXPECT_EQ(Alice(u"PresetList3Name"), u"Other");
    std::string kept;
    ASSERT_TRUE(ReadMachineFileText(u"C:\\_qvex\\user0004.qst", &kept));
    EXPECT_EQ(kept, "kept") << "a file that could not be imported leaves the entry's file alone";
    EXPECT_TRUE(Exists(u"C:\\_qvex\\user0003.qst"));
    // A peer's counts are taken only as far as the lists go.
    EXPECT_EQ(Alice(u"FreeSizeCount", u"us"), u"10");
    EXPECT_EQ(Alice(u"StampCount", u"us"), u"0");
}

TEST_F(ServerLists, ANameThatTrimsToTheSharedFolderOrItsParentIsSkipped) {
    // Quoted values keep the blanks inside the quotes; the stored path loses them when
    // it is read back, so the name is checked as it will be read.
    ASSERT_TRUE(WriteMachineFile(CopyIni(),
                                 "[trelcom]\r\nTrelcomFlg=1\r\n[SRV Lineo]\r\nCount=3\r\n"
                                 "PresetList0=\"C:\\srv\\..\t\"\r\nPresetList0Name=up\r\n"
                                 "PresetList1=\"C:\\srv\\ \v..\f \"\r\n"
                                 "PresetList2=\"C:\\srv\\ user0003.qst\t\"\r\nPresetList2Name=Draft\r\n"
                                 "QualityCount=1\r\nQualityList0=\".\t\"\r\n"));
    ASSERT_EQ(SyncServerPresetFiles(ctx_), 1);
    for (const char16_t* key : {u"PresetList0", u"PresetList0Name", u"PresetList1", u"QualityList0"})
        EXPECT_FALSE(FromServer(Alice(key))) << AsciiOf(key);
    EXPECT_EQ(Alice(u"PresetList2"), u"C:\\_qvex\\user0003.qst");
    EXPECT_EQ(Alice(u"PresetList2Name"), u"Draft");
}

TEST_F(ServerLists, ACopyWithoutAListsCountLeavesTheUsersListAsItIs) {
    // Alice's lists from the server as the fixture synchronised them.
    const std::u16string fields[][2] = {{u"Count", kPrinterSection},         {u"PresetList0", kPrinterSection},
                                        {u"QualityCount", kPrinterSection},  {u"QualityList0", kPrinterSection},
                                        {u"FreeSizeCount", u"us"},           {u"wdmFreeSizeName", u"FreeSize0us"},
                                        {u"StampCount", u"us"}};
    ASSERT_EQ(SyncServerPresetFiles(ctx_), 1);
    ASSERT_EQ(Alice(u"StampCount", u"us"), u"1");
    std::vector<std::u16string> before;
    // The values are noted after a good import, so a copy that emptied or changed a list would
    // show up as a difference.
    for (const auto& f : fields) before.push_back(Alice(f[0], f[1]));
    // UTF-16 without its byte-order mark, which the profile functions read as bytes.
    static const char kWide[] = "[\0S\0R\0V\0 \0L\0i\0n\0e\0o\0]\0\r\0\n\0C\0o\0u\0n\0t\0=\0" "0\0";
    // The length is given because every second byte is zero and would end the text early. Taking 1
    // off drops only the literal's own terminator and leaves 20 characters in 40 bytes. The last
    // "0" has a literal of its own because "\00" would be read as one escape.
    const std::string wide(kWide, sizeof kWide - 1);
    const std::string copies[] = {
        "",
        "\x89PNG\r\n\x1a\n garbage = [[ \xff\xfe",
        wide,
        "[SRV Lineo]\r\nCount=none\r\nQualityCount=\r\n[us]\r\nStampCount=2x\r\n",
    };
    ServerConfigLink link{};
    std::char_traits<char16_t>::copy(link.serverPrinterName, kServerPrinter, std::size(kServerPrinter));
    for (size_t c = 0; c < std::size(copies); ++c) {
        ASSERT_TRUE(WriteMachineFile(CopyIni(), copies[c]));
        // The import is called directly because the printer-data value is already 2 and
        // SyncServerPresetFiles would stop there. It answers 1 even when the copy yields no list.
        EXPECT_EQ(ImportServerLists(&link, ctx_), 1) << c;
        for (size_t f = 0; f < std::size(fields); ++f)
            EXPECT_EQ(Alice(fields[f][0], fields[f][1]), before[f]) << c << " " << AsciiOf(fields[f][0].c_str());
    }
    EXPECT_TRUE(Exists(u"C:\\_qvex\\user0003.qst"));
}

TEST_F(ServerLists, NothingIsDoneOnceImportedOrWhenTheFlagSaysSo) {
    PutData(kTrelcomIniValue, {2, 0, 0, 0});
    EXPECT_EQ(SyncServerPresetFiles(ctx_), 0);
    EXPECT_TRUE(Script().calls.empty());
    EXPECT_FALSE(FromServer(Alice(u"PresetList0")));

    // Waiting in printer data but not in the copy: bound, asked, nothing imported.
    PutData(kTrelcomIniValue, {1, 0, 0, 0});
    // The two flags now disagree. The import does not go ahead, and the value in printer data is
    // not brought into line.
    WritePrivateProfileStringW(kTrelcomSection, kTrelcomFlagKey, u"2", CopyIni().c_str());
    EXPECT_EQ(SyncServerPresetFiles(ctx_), 0);
    EXPECT_FALSE(FromServer(Alice(u"PresetList0")));
    EXPECT_EQ(State(kTrelcomIniValue), 1u);
}

TEST_F(ServerLists, TheServersDeviceConfigurationIsTakenIntoTheLocalOne) {
    ServerConfigLink link{};
    std::char_traits<char16_t>::copy(link.serverPrinterName, kServerPrinter, std::char_traits<char16_t>::length(kServerPrinter));
    // The link carries the server's printer name, while the value is looked up below under the
    // local printer's section of the local INI.
    EXPECT_EQ(ApplyServerFiles(&link, ctx_), 1);
    WCHAR text[32] = {};
    GetPrivateProfileStringW(kPrinterSection, kBidiFuncKey, u"", text, 32, u"C:\\_qvex\\ZQ00C171.ini");
    EXPECT_EQ(std::u16string(text), u"18");
}

}  // namespace
