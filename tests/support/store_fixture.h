// A machine with a Lineo 520 printer installed and contexts on it (ContextTest),
// plus what the store's tests set up the way an administrator or a print server
// would: machine registry values, printer data, files and folders, and further
// printers (connections to a server's printer, printers with a stored default
// settings record).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_text.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"

// `text` as a UTF-16LE file with its byte-order mark.
inline std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The section text the INI text engine builds of `lines` ({key, value} pairs) under
// `section`, its length in *length.
inline std::string IniSectionText(const char16_t* section,
                                  std::initializer_list<std::pair<const char16_t*, const char16_t*>> lines,
                                  DWORD* length) {
    IniTextBuffer buffer;
    EXPECT_EQ(AllocIniTextBuffer(&buffer), 1);
    DWORD cursor = 0;
    EXPECT_EQ(IniTextBeginSection(&cursor, section, &buffer), 1);
    for (auto [key, value] : lines) EXPECT_EQ(IniTextPutString(&cursor, key, value, &buffer), 1);
    std::string text(buffer.text, cursor);
    FreeIniTextBuffer(&buffer);
    *length = cursor;
    return text;
}

// The machine's folders as the stand-in reports them.
inline constexpr char16_t kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
inline constexpr char16_t kSharedDir[] = u"C:\\_qvex";

class StoreTest : public ContextTest {
protected:
    void TearDown() override {
        for (HANDLE printer : added_) ClosePrinter(printer);
        added_.clear();
        ContextTest::TearDown();
    }

    // Adds a printer of the installed driver; `server` makes it a connection to a
    // server's printer, `devmode` gives it a stored default settings record.
    HANDLE AddPrinter(const std::u16string& name, const std::u16string& server = u"",
                      const std::vector<BYTE>* devmode = nullptr) {
        std::u16string printerName = name, serverName = server, port = u"LPT1:", processor = u"winprint",
                       datatype = u"RAW", driver = u"VORNA Lineo 520 QVEX";
        std::vector<BYTE> record = devmode != nullptr ? *devmode : std::vector<BYTE>();
        PRINTER_INFO_2W info{};
        info.pServerName = server.empty() ? nullptr : serverName.data();
        info.pPrinterName = printerName.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pPrintProcessor = processor.data();
        info.pDatatype = datatype.data();
        info.pDevMode = devmode != nullptr ? reinterpret_cast<LPDEVMODEW>(record.data()) : nullptr;
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(printer, nullptr) << "adding the printer failed with " << GetLastError();
        if (printer != nullptr) added_.push_back(printer);
        return printer;
    }

    // Loads the core afresh in a terminal-services session: the answer is asked once
    // per load, and the fixture's first context has already taken it.
    void ReloadCoreUnderTerminalServices() {
        FlushContextCache(1);
        CoreProcessDetach();
        QvexSetTerminalServerQueryAnswer(1);
        CoreProcessAttach();
        ASSERT_EQ(IsTerminalServicesCached(printer_), 1);
    }

    // Sets HKEY_LOCAL_MACHINE\`key` value `name` to `size` bytes of `data`.
    static void SetMachineValue(const std::u16string& key, const std::u16string& name, DWORD type, const void* data,
                                DWORD size) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(handle);
    }
    static void SetMachineText(const std::u16string& key, const std::u16string& name, const std::u16string& text) {
        SetMachineValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
    // Sets printer data `name` to a text with its terminator.
    static void SetPrinterText(HANDLE printer, const std::u16string& name, const std::u16string& text) {
        EXPECT_EQ(SetPrinterDataW(printer, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
    }

    // Writes a file under the machine root, creating its folders.
    static void PutFile(const std::u16string& path, const std::string& bytes) {
        ASSERT_TRUE(WriteMachineFile(path, bytes));
    }
    // The bytes of a file under the machine root ("<missing>" when it is not there).
    static std::string FileText(const std::u16string& path) {
        std::ifstream in(HostPath(path), std::ios::binary);
        if (!in) return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in a folder under the machine root, sorted.
    static std::vector<std::string> FolderEntries(const std::u16string& path) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(HostPath(path), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void MakeFolder(const std::u16string& path) {
        BOOL made = CreateDirectoryW(path.c_str(), nullptr);
        EXPECT_TRUE(made || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    // `n` in decimal digits, as numbered INI keys and file names carry it.
    static std::u16string Digits(int n) {
        std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }

    std::vector<HANDLE> added_;
};
