// A machine with a Lineo 520 printer and the means to look at where its settings are
// kept: the printer's data values and the keys of the per-printer user INI file.
// Contexts made through Make() are destroyed at the end of the test.
#pragma once

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tests/support/store_fixture.h"

inline constexpr char16_t kPrinterSection[] = u"VORNA Lineo 520 QVEX";

class PersistenceTest : public StoreTest {
protected:
    void TearDown() override {
        for (SettingsContext* ctx : made_) DisposeSettingsContext(ctx, kReleaseDestroy);
        made_.clear();
        StoreTest::TearDown();
    }

    SettingsContext* Make(WORD buildWord = 0, DWORD mode = kModeCommandBase) {
        SettingsContext* ctx = Create(buildWord, mode);
        EXPECT_NE(ctx, nullptr);
        if (ctx != nullptr) made_.push_back(ctx);
        return ctx;
    }

    static FieldDescriptor* Field(SettingsContext* ctx, WORD id) { return FindFieldDescriptor(ctx, id); }

    // INI keys of the printer's section (or `section`) of the context's user INI file;
    // "<none>" for a missing key.
    static std::u16string Ini(SettingsContext* ctx, const std::u16string& key,
                              const std::u16string& section = kPrinterSection) {
        WCHAR text[600] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, GetUserIniPath(ctx));
        return text;
    }
    static void PutIni(SettingsContext* ctx, const std::u16string& key, const char16_t* value,
                       const std::u16string& section = kPrinterSection) {
        EXPECT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value, GetUserIniPath(ctx)));
    }

    // Printer data of the installed printer.
    std::vector<BYTE> Data(const std::u16string& name, DWORD* type = nullptr) const {
        DWORD needed = 0, kind = 0;
        if (GetPrinterDataW(printer_, name.c_str(), &kind, nullptr, 0, &needed) == ERROR_FILE_NOT_FOUND) return {};
        std::vector<BYTE> bytes(needed);
        EXPECT_EQ(GetPrinterDataW(printer_, name.c_str(), &kind, bytes.data(), needed, &needed), ERROR_SUCCESS);
        if (type != nullptr) *type = kind;
        return bytes;
    }
    bool HasData(const std::u16string& name) const {
        DWORD needed = 0;
        return GetPrinterDataW(printer_, name.c_str(), nullptr, nullptr, 0, &needed) != ERROR_FILE_NOT_FOUND;
    }
    void PutData(const std::u16string& name, std::vector<BYTE> bytes, DWORD type = REG_BINARY) const {
        EXPECT_EQ(SetPrinterDataW(printer_, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    void DropData(const std::u16string& name) const { DeletePrinterDataW(printer_, name.c_str()); }

    std::vector<SettingsContext*> made_;
};
