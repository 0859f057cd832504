// A Lineo 520 printer on a bidirectional port: the channel enabled in the spooler,
// the library stand-in in the driver directory, the shipped driver INI naming the
// model the stand-in reports, and
// one feature-module row of the test's own that answers the tray-details question
// and notes the events a query raises.
#pragma once

#include <string>
#include <vector>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_catalogue.h"
#include "core/store/bidi_query.h"
#include "core/store/device_config.h"
#include "platform/modules.h"
#include "tests/support/bidi_library_standin.h"
#include "tests/support/persistence_fixture.h"

// An ASCII name for failure messages.
inline std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

inline constexpr char16_t kDeviceIni[] = u"C:\\_qvex\\ZQ00C171.ini";

struct BidiModuleLog {
    DWORD trayDetails = 1;
    std::vector<DWORD> events;
};
inline BidiModuleLog gBidiModuleLog;

inline int BidiTestModuleEvent(SettingsContext*, DWORD event, void* record, void*) {
    gBidiModuleLog.events.push_back(event);
    if (event == kEventTrayDetailsQuery && record != nullptr) {
        static_cast<AnswerEvent*>(record)->answer = gBidiModuleLog.trayDetails;
        return 1;
    }
    return 0;
}

inline constexpr FeatureModule kBidiTestModules[] = {{0, nullptr, nullptr, nullptr, BidiTestModuleEvent}};

class BidiTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        gBidiModuleLog = BidiModuleLog{};
        QvexUseFeatureModuleTable(kBidiTestModules, 1);
        InstallBidiStandin();
        ASSERT_TRUE(QvexSetPrinterAttributes(kPrinterSection, PRINTER_ATTRIBUTE_ENABLE_BIDI));
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        QvexUseFeatureModuleTable(nullptr, 0);
        PersistenceTest::TearDown();
    }

    void PutDriverIni(const std::u16string& key, const char16_t* value) {
        EXPECT_TRUE(WritePrivateProfileStringW(kPrinterSection, key.c_str(), value, GetDriverIniPath(ctx_)));
    }
    void PutSupportSwitch(const char16_t* key, const char16_t* value) {
        EXPECT_TRUE(WritePrivateProfileStringW(u"us", key, value, GetUserIniPath(ctx_)));
    }
    static std::u16string DeviceIni(const std::u16string& key, const std::u16string& section = kPrinterSection) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 300, kDeviceIni);
        return text;
    }
    static void PutDeviceIni(const std::u16string& key, const char16_t* value,
                             const std::u16string& section = kPrinterSection) {
        EXPECT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value, kDeviceIni));
    }

    // The id of the setting named `name`; 0 and a failure when there is none.
    WORD Id(const char16_t* name) const {
        for (DWORD id = 1; id < 12000; ++id) {
            LPCWSTR field = GetFieldName(ctx_, static_cast<WORD>(id));
            if (field != nullptr && std::u16string(field) == name) return static_cast<WORD>(id);
        }
        ADD_FAILURE() << "no setting of that name";
        return 0;
    }
    ULONGLONG Value(const char16_t* name) const { return GetFieldValue(ctx_, Id(name)); }
    std::string Text(const char16_t* name) const {
        return reinterpret_cast<const char*>(static_cast<UINT_PTR>(GetFieldValue(ctx_, Id(name))));
    }

    // A device with trays 3, 4 and 101 and their paper, media and attribute words.
    static void ScriptTrays(const std::vector<DWORD>& codes, const std::vector<DWORD>& papers,
                            const std::vector<DWORD>& media, const std::vector<DWORD>& attributes) {
        auto& s = BidiStandin();
        s.items[kBidiItemTrays].bytes = BidiWords(codes);
        s.items[kBidiItemTrayPaper].bytes = BidiWords(papers);
        s.items[kBidiItemTrayMedia].bytes = BidiWords(media);
        s.items[kBidiItemTrayAttributes].bytes = BidiWords(attributes);
    }

    SettingsContext* ctx_ = nullptr;
};
