// The administrator's default image and the printer's default section: taken from
// the section when it holds one, else from "LockDefaultData" with the driver's area
// words and the model's rules, written back to both, the context left as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"

namespace {

// kId_qdmSkipCount: no model item: the rules never touch it
constexpr WCHAR kLockDefaultData[] = u"LockDefaultData";

// Each test works on a context of its own and looks at the two stores directly: the printer value
// through StoredImage and StoreImage, the INI section through SectionKey. The section name and INI
// path are worked out once in SetUp, since both come from the context.
class AdminDefaultSyncTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ctx_ = Create();
        ASSERT_NE(ctx_, nullptr);
        size_ = GetSettingsBufferSize();
        section_ = std::u16string(GetPrinterSectionName(ctx_)) + u".DefaultSection";
        iniPath_ = GetUserIniPath(ctx_);
        // The settings data folder, which an installation makes.
        const std::u16string folder = iniPath_.substr(0, iniPath_.rfind(u'\\'));
        // CreateDirectoryW makes only the last folder of a path, and a folder left by an earlier
        // test counts as success.
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        // The refusal is kept under the printer's section name and not in the context, so it is
        // lifted here even when a test stopped halfway. This has to come before the context is
        // disposed of, because the name is read from it.
        QvexSetPrinterDataWriteDenied(GetPrinterSectionName(ctx_), false);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        ContextTest::TearDown();
    }

    std::vector<BYTE> Settings() const { return {ctx_->settings, ctx_->settings + size_}; }
    // The stored "LockDefaultData" bytes, empty when there is no such value.
    std::vector<BYTE> StoredImage() {
        // The 16 spare bytes let a value slightly longer than a settings buffer be read in full,
        // so that it shows up as a wrong size and not as a missing value.
        std::vector<BYTE> bytes(size_ + 16);
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer_, kLockDefaultData, &type, bytes.data(), static_cast<DWORD>(bytes.size()),
                            &needed) != ERROR_SUCCESS)
            return {};
        bytes.resize(needed);
        return bytes;
    }
    void StoreImage(const std::vector<BYTE>& bytes) {
        ASSERT_EQ(SetPrinterDataW(printer_, kLockDefaultData, REG_BINARY, bytes.data(),
                                  static_cast<DWORD>(bytes.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    // A missing key and an empty value both give empty text. At most 63 characters come back,
    // enough for the numbers compared here.
    std::u16string SectionKey(WORD id) {
        WCHAR text[64] = {};
        GetPrivateProfileStringW(section_.c_str(), GetFieldName(ctx_, id), u"", text, 64, iniPath_.c_str());
        return text;
    }
    SettingsContext* ctx_ = nullptr;
    DWORD size_ = 0;
    std::u16string section_;
    std::u16string iniPath_;
};

TEST_F(AdminDefaultSyncTest, WithNeitherStoreTheImageIsWrittenBackWithTheDriversAreaWords) {
    const std::vector<BYTE> before = Settings();
    EXPECT_EQ(SyncAdminDefaults(ctx_), 1);
    // The sync may use the context for its work, but the settings have to be the same bytes
    // afterwards.
    EXPECT_EQ(Settings(), before);
    const std::vector<BYTE> stored = StoredImage();
    ASSERT_EQ(stored.size(), size_);
    EXPECT_EQ(std::memcmp(stored.data(), ctx_->working->lockDefaults, size_), 0);
    // The zero image of a fresh context now names the buffer's own areas.
    EXPECT_EQ(ReadLe16(stored.data(), 363), 1236);
    EXPECT_EQ(ReadLe16(stored.data(), 365), 6500);
    EXPECT_FALSE(SectionKey(35).empty());  // the section now holds a machine id
}

TEST_F(AdminDefaultSyncTest, StoredLockDataWithWrongAreaWordsBecomesTheImageAndTheSection) {
    std::vector<BYTE> image = Settings();
    FieldDescriptor* skip = FindFieldDescriptor(ctx_, kId_qdmSkipCount);
    // The descriptor's offset serves directly as a buffer position, which holds only for a setting
    // in the first area, whose start is 0.
    image[skip->offset] = 9;
    // Each area word becomes 0xFFFF, a start of 65535 that lies far outside the buffer. The sync
    // has to replace all three, or settings of the later areas would be looked up at wrong places.
    for (size_t at : {361u, 363u, 365u}) image[at] = image[at + 1] = 0xFF;
    StoreImage(image);
    const std::vector<BYTE> before = Settings();

    EXPECT_EQ(SyncAdminDefaults(ctx_), 1);
    EXPECT_EQ(Settings(), before);
    const BYTE* made = ctx_->working->lockDefaults;
    EXPECT_EQ(made[skip->offset], 9);
    EXPECT_EQ(ReadLe16(made, 361), 0);
    EXPECT_EQ(ReadLe16(made, 363), 1236);
    EXPECT_EQ(ReadLe16(made, 365), 6500);
    // The corrected image goes back to the printer, so the stored value no longer holds the 0xFFFF
    // words it started with.
    EXPECT_EQ(StoredImage(), std::vector<BYTE>(made, made + size_));
    EXPECT_EQ(SectionKey(kId_qdmSkipCount), u"9");
}

TEST_F(AdminDefaultSyncTest, ADefaultSectionWinsOverTheStoredLockData) {
    // The language is taken from the context so that the section's QstLanguage agrees with it.
    // Decimal digits have the same codes in both string types, so copying character by character
    // is enough.
    const std::string number = std::to_string(GetFieldValue(ctx_, 169));  // qdmLanguageID
    const std::u16string language(number.begin(), number.end());
    const std::u16string keys[][2] = {{u"QstVersion", u"334"},
                                      {u"QstMachine", u"121"},
                                      {u"QstLanguage", language},
                                      {GetFieldName(ctx_, 35), u"121"},
                                      {GetFieldName(ctx_, kId_qdmSkipCount), u"4"}};
    for (const auto& key : keys)
        ASSERT_TRUE(WritePrivateProfileStringW(section_.c_str(), key[0].c_str(), key[1].c_str(), iniPath_.c_str()));
    std::vector<BYTE> image = Settings();
    const FieldDescriptor* skip = FindFieldDescriptor(ctx_, kId_qdmSkipCount);
    // The stored image says 9 and the section says 4, so the value found afterwards tells which
    // store was used.
    image[skip->offset] = 9;
    StoreImage(image);
    const std::vector<BYTE> before = Settings();

    EXPECT_EQ(SyncAdminDefaults(ctx_), 1);
    EXPECT_EQ(GetLastFileStatus(ctx_), 0);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(ctx_->working->lockDefaults[skip->offset], 4);
    // The losing store is brought into line as well: its 9 is overwritten by the section's 4.
    EXPECT_EQ(StoredImage()[skip->offset], 4);
    EXPECT_EQ(SectionKey(kId_qdmSkipCount), u"4");
}

// Two failures are tried in turn on the same context, and the settings are compared after each, so
// the first must not disturb the second.
TEST_F(AdminDefaultSyncTest, ARefusedImageWriteOrNoMemoryAnswersZeroAndKeepsTheContext) {
    const std::vector<BYTE> before = Settings();
    QvexSetPrinterDataWriteDenied(GetPrinterSectionName(ctx_), true);
    EXPECT_EQ(SyncAdminDefaults(ctx_), 0);
    EXPECT_TRUE(StoredImage().empty());
    EXPECT_EQ(Settings(), before);
    QvexSetPrinterDataWriteDenied(GetPrinterSectionName(ctx_), false);

    QvexFailNthAllocation(1);
    EXPECT_EQ(SyncAdminDefaults(ctx_), 0);
    // Zero switches the forced failure off, so that it cannot hit an allocation of a later step.
    QvexFailNthAllocation(0);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(SyncAdminDefaults(nullptr), 0);
}

}  // namespace
