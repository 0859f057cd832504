// A Lineo 520 printer with one context of the interface library, the preset folder's
// settings files written as this driver writes them, and the message boxes shown.
#pragma once

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/responder.h"
#include "tests/support/persistence_fixture.h"

class UserListServices : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // A settings file of this driver at `path` holding `keys` (lines ending in CR LF),
    // written on `machine`.
    void PutSettingsFile(const std::u16string& path, const std::string& keys, int machine = 121) {
        PutFile(path, "[VORNA Lineo 520 QVEX]\r\nQstVersion=334\r\nQstMachine=" + std::to_string(machine) +
                          "\r\nQstLanguage=" + std::to_string(GetFieldValue(ctx_, kId_qdmLanguageID)) + "\r\n" +
                          keys);
    }
    static size_t MessageBoxes() { return QvexModalRunsOf(QvexModalKind::MessageBox).size(); }
    static std::u16string Key(const std::u16string& file, const std::u16string& key,
                              const std::u16string& section = kPrinterSection) {
        WCHAR text[600] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, file.c_str());
        return text;
    }
    std::u16string Text(WORD id) {
        WCHAR text[1100] = {};
        GetFieldText(ctx_, Field(ctx_, id), text);
        return text;
    }

    SettingsContext* ctx_ = nullptr;
};
