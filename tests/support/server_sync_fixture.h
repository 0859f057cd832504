// A Lineo 520 on a terminal server whose registry enables the print-server
// configuration service, the service stand-in scripting a server printer "SRV Lineo"
// with a device configuration, lists, printer data and a settings record, and user
// alice with an INI of her own. ServerLists has the printer synchronised already.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/security.h"
#include "tests/support/persistence_fixture.h"
#include "tests/support/server_service_standin.h"
#include "ui64/base/ui_switches.h"
#include "ui64/sync/server_sync.h"

// Sets up both ends of a synchronisation, the client's context and the scripted server, with names
// and paths that agree. The order matters: SetUp installs the script, MakeApplicable creates ctx_,
// ScriptServer reads the language from ctx_ for its settings files, and only then does Synchronise
// have something to fetch. ServerLists runs these steps itself and then empties the call record,
// so its tests see just their own calls.
inline constexpr char16_t kServerPrinter[] = u"SRV Lineo";
inline constexpr char16_t kCopyFolder[] = u"C:\\_qvex\\VORNA Lineo 520 QVEX";
inline constexpr char16_t kAliceIni[] = u"C:\\Users\\alice\\_qvex\\ZQ6AE170.ini";
inline constexpr char kDeviceIniOnServer[] = "%SystemDrive%\\_qvex\\ZQ00C171.ini";
inline constexpr char kUserIniOnServer[] = "%SystemDrive%\\_qvex\\ZQ6AE170.ini";

// Builds a key of the script's file map. That lookup is exact, including case, so the prefix must
// be spelled as the driver asks for it.
inline std::string OnServer(const std::string& file) { return "%SystemDrive%\\_qvex\\" + file; }

// Cuts each unit down to one char, so it suits ASCII text only; null gives an empty string.
inline std::string AsciiOf(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

// False, with *bytes untouched, when the file cannot be opened; an empty file gives true and an
// empty text. Binary mode keeps the "\r\n" line ends.
inline bool ReadMachineFileText(const std::u16string& path, std::string* bytes) {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

class ServerSync : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ASSERT_TRUE(InstallServerServiceStandin());
        // Without this entry HXGetServerType answers 0 for the printer.
        Script().printers[kPrinterSection] = {18, kServerPrinter};
    }
    static ServerServiceScript& Script() { return ServerServiceStandin(); }

    // Terminal services, the registry switch and a context of user alice.
    void MakeApplicable(DWORD flag = 1) {
        // Session kind, user, INI and registry switch are all in place before the context is made
        // at the end.
        ReloadCoreUnderTerminalServices();
        QvexSetIdentity(true, u"alice");
        ASSERT_TRUE(WriteMachineFile(u"C:\\Users\\alice\\_qvex\\ZQ6AE170.ini", ""));
        SetMachineValue(kRelayDriverRegistryKey, kHxBidiFlagValue, REG_DWORD, &flag, 4);
        ctx_ = Make();
    }

    // A server whose printer has a device configuration, one preset, one quality
    // list, one custom size and one stamp, and printer data "CoverTray".
    void ScriptServer() {
        Script().files[kDeviceIniOnServer] = "[SRV Lineo]\r\nBidiFlag=1\r\nBidiFunc=18\r\n";
        // The counts must match the numbered keys: Count=1 goes with PresetList0, FreeSizeCount=1
        // with the section FreeSize0us. The lists name their files under "C:\_qvex", while the
        // script holds the same files under "%SystemDrive%\_qvex".
        Script().files[kUserIniOnServer] =
            "[SRV Lineo]\r\nCount=1\r\nPresetList0=C:\\_qvex\\user0003.qst\r\nPresetList0Name=Draft\r\n"
            "PresetList0Comment=fast\r\nQualityCount=1\r\nQualityList0=C:\\_qvex\\qual0001.qsr\r\n"
            "QualityList0Name=Fine\r\n"
            "[us]\r\nFreeSizeCount=1\r\nStampCount=1\r\n"
            "[FreeSize0us]\r\nQstVersion=334\r\nwdmFreeSizeName=Card\r\n"
            "[Stamp0us]\r\nQstVersion=334\r\n";
        Script().files[OnServer("user0003.qst")] = SettingsFile("qdmPrnMethod=4\r\n");
        Script().files[OnServer("qual0001.qsr")] = SettingsFile("");
        Script().printerData[{"SRV Lineo", "CoverTray"}] = {0x10, 0x11};
        // Sized by the driver's own total size, with one repeated byte that is easy to recognise
        // afterwards.
        Script().record.assign(GetDevmodeTotalSize(), 0x44);
    }
    // Needs ctx_, because the language written is the one the context holds. Another `machine`
    // gives a file that differs only in its QstMachine line.
    std::string SettingsFile(const std::string& keys, int machine = 121) const {
        return "[SRV Lineo]\r\nQstVersion=334\r\nQstMachine=" + std::to_string(machine) +
               "\r\nQstLanguage=" + std::to_string(GetFieldValue(ctx_, kId_qdmLanguageID)) + "\r\n" + keys;
    }
    // 0xFFFFFFFF stands for a missing or empty value; a value present with a length other than 4
    // reads as 0.
    DWORD State(const char16_t* name) const {
        std::vector<BYTE> bytes = Data(name);
        DWORD value = 0;
        if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
        return bytes.empty() ? 0xFFFFFFFF : value;
    }
    static std::u16string Key(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
        WCHAR text[600] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, file.c_str());
        return text;
    }
    static std::u16string CopyIni() { return std::u16string(kCopyFolder) + u"\\ZQ6AE170.ini"; }
    // True for folders as well as files.
    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // A synchronisation through the dialog engine's switch 7.
    int Synchronise() { return SyncWithPrintServer(7, ctx_); }

    // Set by MakeApplicable; null until then.
    SettingsContext* ctx_ = nullptr;
};

// ---- the server's lists ----------------------------------------------------------------

class ServerLists : public ServerSync {
protected:
    void SetUp() override {
        ServerSync::SetUp();
        MakeApplicable();
        ScriptServer();
        ASSERT_EQ(Synchronise(), 1);
        // Alice() reads kAliceIni, so the driver must have settled on that same path.
        ASSERT_EQ(std::u16string(GetUserIniPath(ctx_)), kAliceIni);
        // Clears only the record of calls; the scripted files and data stay for a further
        // synchronisation.
        Script().calls.clear();
    }
    static std::u16string Alice(const std::u16string& key, const std::u16string& section = kPrinterSection) {
        return Key(kAliceIni, section, key);
    }
};

