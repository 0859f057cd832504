// File helpers: deletes, copies, write times, raw transfers and the refresh of
// files from the driver directory.

#include <gtest/gtest.h>

#include "core/store/file_helpers.h"
#include "core/store/paths.h"
#include "platform/handles.h"
#include "tests/support/store_fixture.h"

namespace {

// Sets a file's last-write time (100-ns units).
void SetWriteTime(const char16_t* path, ULONGLONG time) {
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

constexpr ULONGLONG kEarly = 133000000000000000ull, kLate = kEarly + 10000000ull;

}  // namespace

TEST_F(StoreTest, ForcedDeleteAnswersWhetherTheFileIsGone) {
    PutFile(u"C:\\Data\\locked.qsd", "x");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Data\\locked.qsd", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ForceDeleteFile(u"C:\\Data\\locked.qsd"), 1);
    EXPECT_EQ(FileExists(u"C:\\Data\\locked.qsd"), 0);
    EXPECT_EQ(ForceDeleteFile(u"C:\\Data\\locked.qsd"), 0);  // missing
    // A folder takes the attributes but refuses the delete: that is a failure.
    EXPECT_EQ(ForceDeleteFile(u"C:\\Data"), 0);
}

TEST_F(StoreTest, RawTransfersAnswerTheBytesMoved) {
    PutFile(u"C:\\Data\\ten.bin", "0123456789");
    HANDLE file = CreateFileW(u"C:\\Data\\ten.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[100] = {};
    EXPECT_EQ(ReadFileBytes(file, buffer, 100), 10);  // a short read is visible
    EXPECT_EQ(ReadFileBytes(file, buffer, 100), 0);
    EXPECT_EQ(WriteFileBytes(file, "abc", 3), -1);  // opened for reading only
    CloseHandle(file);
}

TEST_F(StoreTest, WriteTimesCompareByMode) {
    PutFile(u"C:\\Data\\a.qsd", "a");
    PutFile(u"C:\\Data\\b.qsd", "b");
    SetWriteTime(u"C:\\Data\\a.qsd", kEarly);
    SetWriteTime(u"C:\\Data\\b.qsd", kEarly);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\a.qsd", u"C:\\Data\\b.qsd", 0), 1);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\a.qsd", u"C:\\Data\\b.qsd", 1), 1);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\a.qsd", u"C:\\Data\\b.qsd", 2), 0);
    SetWriteTime(u"C:\\Data\\b.qsd", kLate);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\a.qsd", u"C:\\Data\\b.qsd", 0), 0);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\a.qsd", u"C:\\Data\\b.qsd", 1), 1);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\b.qsd", u"C:\\Data\\a.qsd", 1), 0);
    EXPECT_EQ(CompareFileWriteTimes(u"C:\\Data\\missing.qsd", u"C:\\Data\\b.qsd", 1), 0);
}

TEST_F(StoreTest, FilesAreRefreshedFromTheDriverDirectoryByKind) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const std::u16string source = std::u16string(kDriverDir) + u"Fine.qsd";
    const char16_t* target = u"C:\\_qvex\\Fine.qsd";
    PutFile(source, "driver copy");
    SetWriteTime(source.c_str(), kEarly);

    // Kind 1 copies a missing file and leaves a present one alone.
    EXPECT_EQ(SyncFileFromDriverFolder(target, nullptr, kSyncCopyWhenMissing, ctx, 0), 1);
    EXPECT_EQ(FileText(target), "driver copy");
    EXPECT_EQ(GetFileAttributesW(target), FILE_ATTRIBUTE_NORMAL);
    PutFile(target, "user copy");
    EXPECT_EQ(SyncFileFromDriverFolder(target, nullptr, kSyncCopyWhenMissing, ctx, 0), 1);
    EXPECT_EQ(FileText(target), "user copy");

    // Kind 2 in mode 1 keeps a target that is as new as the source or newer ...
    SetWriteTime(target, kLate);
    EXPECT_EQ(SyncFileFromDriverFolder(target, nullptr, kSyncCopyWhenDifferent, ctx, 1), 0);
    EXPECT_EQ(FileText(target), "user copy");
    // ... and the refresh (mode 0) copies whenever the times differ, newer or not.
    EXPECT_EQ(RefreshFileFromDriverFolder(target, nullptr, kSyncCopyWhenDifferent, ctx), 1);
    EXPECT_EQ(FileText(target), "driver copy");
    EXPECT_EQ(RefreshFileFromDriverFolder(target, nullptr, kSyncCopyWhenDifferent, ctx), 0);  // now the same
    // A missing source copies nothing and deletes nothing.
    EXPECT_EQ(RefreshFileFromDriverFolder(target, u"Other.qsd", kSyncCopyWhenDifferent, ctx), 0);
    EXPECT_EQ(FileText(target), "driver copy");
    EXPECT_EQ(SyncFileFromDriverFolder(target, u"Other.qsd", kSyncCopyWhenMissing, ctx, 0), 0);

    // A target that is no drive path is a name in the system directory.
    EXPECT_EQ(RefreshFileFromDriverFolder(u"Fine.qsd", nullptr, kSyncCopyWhenDifferent, ctx), 1);
    EXPECT_EQ(FileText(u"C:\\Windows\\system32\\Fine.qsd"), "driver copy");
    EXPECT_EQ(CopyDriverFileToSystemFolder(u"Fine.qsd", nullptr, kSyncCopyWhenDifferent, ctx), 0);  // up to date
    EXPECT_EQ(CopyDriverFileToSystemFolder(u"Gone.qsd", nullptr, kSyncCopyWhenDifferent, ctx), 0);
    ReleaseSettingsContext(ctx);
}
