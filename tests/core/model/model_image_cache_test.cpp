// The image list and the cache file: a process compiles a printer's model
// description once, a new process loads the cache beside it, and a cache that is
// older, of another version, of another build or description, or damaged in any way
// is never used.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/model/model_image_access.h"
#include "core/model/model_image_cache.h"
#include "core/model/model_image_check.h"
#include "core/model/node_queries.h"
#include "core/settings/settings_context.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "tests/support/allocation_points.h"
#include "tests/support/machine_fixture.h"

namespace {

const std::u16string kFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
const std::u16string kModel = kFolder + u"QVL520.QPD";
const std::u16string kCache = kFolder + u"QVL520.BCS";

std::string Fixture(const char* name) {
    return ReadSourceFile(std::string("tests/fixtures/") + name);
}

// The fixture with the FileVersion this driver expects, written as the statement
// carries it (the raw value text, no quote marks).
std::string Description(const char* version = "7.99") {
    std::string text = Fixture("rule_statements.qpd");
    return (version != nullptr ? std::string("*FileVersion: ") + version + "\n" : std::string()) + text;
}

// Two descriptions of the same size that compile to different images: the fixture
// with a Collate item, and the fixture with a comment of that item's length.
struct SameSizeDescriptions {
    std::string first, second;
};
SameSizeDescriptions TwoSameSizeDescriptions() {
    const std::string collate = "*OpenUI *QPD_Collate: Boolean\n*CloseUI: *QPD_Collate\n";
    return {Description() + collate, Description() + "*% " + std::string(collate.size() - 4, '-') + "\n"};
}

std::string ReadFileBytes(const std::u16string& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Exists(const std::u16string& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Moves a file's last write time by `seconds`.
void ShiftWriteTime(const std::u16string& path, LONGLONG seconds) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME time{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &time));
    ULONGLONG t = ((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) +
                  static_cast<ULONGLONG>(seconds * 10000000);
    time.dwLowDateTime = static_cast<DWORD>(t);
    time.dwHighDateTime = static_cast<DWORD>(t >> 32);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

class ModelImageCacheTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        FreeModelImageCache();
        printer_ = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        ctx_ = GetSettingsContextTemplate();
        ctx_.printer = printer_;
        ctx_.working = &working_;
        working_.mutexSwitch = 1;
    }
    void TearDown() override {
        FreeModelImageCache();
        MachineTest::TearDown();
    }

    // Installs `text` as the printer's model description, written a minute ago so that
    // caches written now are not older.
    void WriteModel(const std::string& text) {
        ASSERT_TRUE(WriteMachineFile(kModel, text));
        ShiftWriteTime(kModel, -60);
    }

    // What a new process gets: an empty image list, then the load.
    const ModelImage* LoadInNewProcess() {
        FreeModelImageCache();
        return LoadModelImage(&ctx_);
    }

    static std::string Bytes(const ModelImage* image) {
        return std::string(reinterpret_cast<const char*>(image), image->header.totalSize);
    }
    // The source record this build writes after the image of the current description.
    static std::string Record() {
        ModelImageSource source{};
        EXPECT_TRUE(DescribeModelSource(kModel.c_str(), &source));
        return std::string(reinterpret_cast<const char*>(&source), sizeof(source));
    }

    HANDLE printer_ = nullptr;
    SettingsContext ctx_{};
    WorkingRecord working_{};
};

TEST_F(ModelImageCacheTest, FirstLoadWritesTheCacheAndTheProcessSharesTheImage) {
    WriteModel(Description());
    EXPECT_FALSE(Exists(kCache));
    const ModelImage* image = LoadModelImage(&ctx_);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::u16string(image->header.fileVersion), u"7.99");
    // The cache holds the image exactly, then its source record, and no temporary
    // file is left beside it.
    EXPECT_TRUE(ReadFileBytes(kCache) == Bytes(image) + Record());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((kFolder + u"QVL520.BCS.*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    // Every later context of the process gets the same image, also without the mutex.
    EXPECT_EQ(LoadModelImage(&ctx_), image);
    working_.mutexSwitch = 0;
    EXPECT_EQ(LoadModelImage(&ctx_), image);
}

TEST_F(ModelImageCacheTest, ThreadsWithoutTheGlobalMutexStillShareOneImage) {
    WriteModel(Description());
    working_.mutexSwitch = 0;
    const ModelImage* images[4] = {};
    std::vector<std::thread> threads;
    for (const ModelImage*& image : images) threads.emplace_back([this, &image] { image = LoadModelImage(&ctx_); });
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(images[0], nullptr);
    for (const ModelImage* image : images) EXPECT_EQ(image, images[0]);
}

TEST_F(ModelImageCacheTest, NewProcessLoadsTheCacheUntilTheDescriptionIsNewer) {
    WriteModel(Description());
    ASSERT_NE(LoadModelImage(&ctx_), nullptr);
    // A mark in the cached image's reserved header field shows when the cache was taken.
    std::string cached = ReadFileBytes(kCache);
    cached[36] = 1;
    ASSERT_TRUE(WriteMachineFile(kCache, cached));

    // The same description, its time moved back: the cache is used.
    ShiftWriteTime(kModel, -3600);
    const ModelImage* taken = LoadInNewProcess();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->header.reserved, 1u);

    // Touched: the next process rebuilds and rewrites the cache; this one keeps its image.
    ShiftWriteTime(kModel, 7200);
    EXPECT_EQ(LoadModelImage(&ctx_), taken);
    const ModelImage* rebuilt = LoadInNewProcess();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->header.reserved, 0u);
    EXPECT_TRUE(ReadFileBytes(kCache) == Bytes(rebuilt) + Record());
}

// Whatever the times say, a cache is taken only when its record names this build and
// the description's very bytes: an image an earlier build compiled (with other
// numbering), or one of a description replaced by another of the same size without
// getting newer, is rebuilt.
TEST_F(ModelImageCacheTest, ACacheOfAnotherBuildOrDescriptionIsNotTaken) {
    const auto [first, second] = TwoSameSizeDescriptions();
    ASSERT_EQ(first.size(), second.size());

    WriteModel(first);
    const std::string firstImage = Bytes(LoadInNewProcess());
    const std::string firstRecord = Record();
    WriteModel(second);
    const std::string secondImage = Bytes(LoadInNewProcess());
    const std::string secondRecord = Record();
    ASSERT_NE(firstImage, secondImage);
    ASSERT_NE(firstRecord, secondRecord);
    std::string otherBuild = secondRecord;
    otherBuild[8] = static_cast<char>(otherBuild[8] ^ 1);
    std::string otherSize = secondRecord;
    otherSize[16] = static_cast<char>(otherSize[16] + 1);

    struct {
        const char* what;
        std::string cache;
        bool taken;
    } cases[] = {
        {"the record of this build and description", firstImage + secondRecord, true},
        {"another description of the same size", firstImage + firstRecord, false},
        {"another build", firstImage + otherBuild, false},
        {"another size", firstImage + otherSize, false},
        {"no record, as an earlier build wrote it", firstImage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteMachineFile(kCache, c.cache));
        const ModelImage* image = LoadInNewProcess();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(Bytes(image) == (c.taken ? firstImage : secondImage));
        // A rebuilt image replaces the cache, with this build's record.
        if (!c.taken) {
            EXPECT_TRUE(ReadFileBytes(kCache) == secondImage + secondRecord);
        }
    }
}

// A process keeps what a load checked of a description for later loads of the same
// version of it: one rewritten in place at the same size with its write time put
// back is another version, described again, and its image rebuilt.
TEST_F(ModelImageCacheTest, ADescriptionRewrittenWithItsWriteTimePutBackIsCheckedAgain) {
    const auto [first, second] = TwoSameSizeDescriptions();
    ASSERT_EQ(first.size(), second.size());
    WriteModel(first);
    const std::string firstImage = Bytes(LoadInNewProcess());
    // Past the clock's reach of its last change, the description's check is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(Bytes(LoadInNewProcess()) == firstImage);

    RewriteKeepingWriteTime(kModel, second);
    ASSERT_FALSE(HasFatalFailure());

    const ModelImage* image = LoadInNewProcess();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(Bytes(image) == firstImage);
    EXPECT_TRUE(ReadFileBytes(kCache) == Bytes(image) + Record());
}

// Once a process has taken a cache at settled versions of it and its description, a
// later load takes those bytes from memory while both files stay at those versions:
// a cache damaged at the same size, in place with its write time put back or
// replaced by another file, is read again, found damaged and replaced.
TEST_F(ModelImageCacheTest, ACacheChangedAfterItWasTakenIsReadAgain) {
    WriteModel(Description());
    const std::string good = Bytes(LoadInNewProcess());
    const std::string record = Record();
    std::string damaged = good;
    const ULONGLONG outside = 0x07000000;  // an item chain that leaves the block
    std::memcpy(damaged.data() + 40, &outside, sizeof(outside));
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "rewritten in place, its write time put back" : "replaced by another file");
        ASSERT_TRUE(WriteMachineFile(kCache, good + record));
        // Past the clock's reach of the cache's last change, the load's bytes are kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        ASSERT_TRUE(Bytes(LoadInNewProcess()) == good);
        ASSERT_TRUE(Bytes(LoadInNewProcess()) == good);
        if (inPlace) {
            RewriteKeepingWriteTime(kCache, damaged);
            ASSERT_FALSE(HasFatalFailure());
        } else {
            ASSERT_TRUE(WriteMachineFile(kCache, damaged + record));
        }
        ASSERT_TRUE(ReadFileBytes(kCache) == damaged + record);
        const ModelImage* image = LoadInNewProcess();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(Bytes(image) == good);
        EXPECT_TRUE(ReadFileBytes(kCache) == good + record);
    }
}

TEST_F(ModelImageCacheTest, DamagedCacheIsDeletedAndReplaced) {
    WriteModel(Description());
    const std::string good = Bytes(LoadModelImage(&ctx_));
    const ModelImageHeader& h = *reinterpret_cast<const ModelImageHeader*>(good.data());
    const DWORD firstItem = PlainOffset(h.firstItem);
    const DWORD firstConstraint = PlainOffset(h.firstConstraint);
    ModelRef jobStartList = 0;  // its first entry is a StringType entry
    std::memcpy(&jobStartList, good.data() + PlainOffset(h.commandGroups[kCommandJobStart]) + 8, 8);

    auto put = [](std::string bytes, size_t at, ULONGLONG value, size_t width = 8) {
        std::memcpy(bytes.data() + at, &value, width);
        return bytes;
    };
    struct Damage {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"cut short", good.substr(0, good.size() - 100)},
        {"size field beyond the file", put(good, 32, good.size() + 8, 4)},
        {"only a header", good.substr(0, kModelImageHeaderSize)},
        {"item chain leaves the block", put(good, 40, 0x07000000)},
        {"item reference inside the header", put(good, 40, 64)},
        {"odd reference", put(good, 40, firstItem + 1)},
        {"high half of a reference set", put(good, 40, (ULONGLONG{1} << 32) | firstItem)},
        {"item chain turns back on itself", put(good, firstItem, firstItem)},
        {"constraint chain turns back on itself", put(good, firstConstraint, firstConstraint)},
        {"plain reference where an encoded one belongs", put(good, firstConstraint + 8, firstConstraint)},
        {"index names no item", put(good, 48 + 8 * 10, firstConstraint)},
        {"program that takes operands it has not got", put(good, 16712, 0x0001000300010003ULL)},
        {"program that runs to the end of the block",
         put(good, firstConstraint + 8, (good.size() - 8) * 16 + 1)},
        {"font count without a table", put(good, 16704, 3, 4)},
        {"command string length that wraps the block", put(good, PlainOffset(jobStartList) + 16, ~ULONGLONG{15})},
        {"file version without its end", put(good, 0, 0x0041004100410041ULL).replace(8, 24, std::string(24, 'A'))},
    };
    const std::string record = Record();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ASSERT_TRUE(WriteMachineFile(kCache, damage.bytes + record));
        EXPECT_EQ(ReadCacheFile(kModel.c_str()), nullptr);
        EXPECT_FALSE(Exists(kCache));
        // The next process rebuilds the image and writes a sound cache again.
        ASSERT_TRUE(WriteMachineFile(kCache, damage.bytes + record));
        const ModelImage* image = LoadInNewProcess();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(Bytes(image) == good);
        EXPECT_TRUE(ReadFileBytes(kCache) == good + record);
    }
    // The sound cache itself passes.
    ModelImage* image = ReadCacheFile(kModel.c_str());
    ASSERT_NE(image, nullptr);
    GlobalFree(image);
}

TEST_F(ModelImageCacheTest, OnlyTheExpectedVersionIsEverCached) {
    // An old cache of the right version, then the description changes its version
    // (without getting newer): the cache is deleted and none is written again.
    WriteModel(Description());
    ASSERT_NE(LoadModelImage(&ctx_), nullptr);
    ASSERT_TRUE(Exists(kCache));
    WriteModel(Description("7.98"));
    ShiftWriteTime(kModel, -3600);
    const ModelImage* image = LoadInNewProcess();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::u16string(image->header.fileVersion), u"7.98");
    EXPECT_FALSE(Exists(kCache));
    ASSERT_NE(LoadInNewProcess(), nullptr);
    EXPECT_FALSE(Exists(kCache));

    // No FileVersion: built, never cached; back at the expected version, cached again.
    WriteModel(Description(nullptr));
    ASSERT_NE(LoadInNewProcess(), nullptr);
    EXPECT_FALSE(Exists(kCache));
    WriteModel(Description());
    ASSERT_NE(LoadInNewProcess(), nullptr);
    EXPECT_TRUE(Exists(kCache));
}

TEST_F(ModelImageCacheTest, NoDescriptionNoImage) {
    ASSERT_TRUE(DeleteFileW(kModel.c_str()));
    EXPECT_EQ(LoadModelImage(&ctx_), nullptr);
    EXPECT_EQ(LoadModelImage(nullptr), nullptr);
}

// The description hash a cache's record holds, as defined word by word: 32-byte
// blocks of four little-endian 64-bit lanes, lane i of block n keyed by adding
// n * P2 to its own key, its keyed halves multiplied and the pair's other word added
// to its sum; then the length, the sums, the tail bytes and a final mix.
unsigned long long WordByWordHash(const std::string& text) {
    constexpr unsigned long long P1 = 0x9E3779B185EBCA87ULL, P2 = 0xC2B2AE3D27D4EB4FULL,
                                 P3 = 0x165667B19E3779F9ULL, P4 = 0x85EBCA77C2B2AE63ULL;
    const unsigned long long keys[4] = {P1, P3, P4, P2 ^ P3};
    unsigned long long sums[4] = {P3, P4, P1, P2};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t blocks = text.size() / 32;
    for (size_t n = 1; n <= blocks; ++n) {
        unsigned long long words[4] = {};
        for (int lane = 0; lane < 4; ++lane)
            for (int i = 7; i >= 0; --i) words[lane] = words[lane] << 8 | bytes[(n - 1) * 32 + 8 * lane + i];
        for (int lane = 0; lane < 4; ++lane) {
            const unsigned long long keyed = words[lane] ^ (keys[lane] + n * P2);
            sums[lane] += (keyed & 0xFFFFFFFFu) * (keyed >> 32) + words[lane ^ 1];
        }
    }
    unsigned long long hash = text.size() * P1;
    for (unsigned long long sum : sums) {
        hash += sum * P2;
        hash = (hash << 31 | hash >> 33) * P1;
    }
    for (size_t i = blocks * 32; i < text.size(); ++i) hash = (hash ^ bytes[i]) * P2;
    hash ^= hash >> 33;
    hash *= P1;
    return hash ^ (hash >> 29);
}

// The record's hash is the same on every processor, whichever instructions fold the
// blocks, and every byte and every block's place counts.
TEST_F(ModelImageCacheTest, TheDescriptionsHashIsTheSameOnEveryProcessor) {
    auto hashOf = [](const std::string& text) {
        EXPECT_TRUE(WriteMachineFile(kModel, text));
        ModelImageSource source{};
        EXPECT_TRUE(DescribeModelSource(kModel.c_str(), &source));
        EXPECT_EQ(source.modelSize, text.size());
        return source.modelHash;
    };
    std::string text;
    for (size_t i = 0; i < 100003; ++i) text += static_cast<char>((i * 2654435761u) >> 13);
    for (size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 95u, 4103u, 100003u}) {
        const std::string part = text.substr(0, size);
        EXPECT_EQ(hashOf(part), WordByWordHash(part)) << size << " bytes";
    }
    const unsigned long long whole = hashOf(text);
    for (size_t at : {size_t{0}, size_t{40}, size_t{50001}, text.size() - 1}) {
        std::string changed = text;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(hashOf(changed), whole) << "byte " << at;
    }
    std::string swapped = text;
    std::swap_ranges(swapped.begin(), swapped.begin() + 32, swapped.begin() + 64);
    EXPECT_NE(hashOf(swapped), whole);
}

TEST(BcsCacheName, ReplacesTheFileNamesOwnExtension) {
    struct {
        std::u16string path, name;
    } cases[] = {
        {u"C:\\drivers\\QVL520.QPD", u"C:\\drivers\\QVL520.BCS"},
        {u"C:\\drivers\\QVL520", u"C:\\drivers\\QVL520.BCS"},
        {u"C:\\a.b\\MODEL", u"C:\\a.b\\MODEL.BCS"},
        {u"C:\\a.b/MODEL", u"C:\\a.b/MODEL.BCS"},
        {u"C:\\drivers\\M.X.QPD", u"C:\\drivers\\M.X.BCS"},
        {u"C:\\drivers\\MODEL.", u"C:\\drivers\\MODEL.BCS"},
        {u"C:\\" + std::u16string(256, u'x'), u"C:\\" + std::u16string(256, u'x') + u".BCS"},
        {u"C:\\" + std::u16string(257, u'x'), u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        WCHAR name[kBcsCacheNameSize];
        EXPECT_EQ(GetBcsCacheName(c.path.c_str(), name), c.name.empty() ? 0 : 1);
        EXPECT_EQ(std::u16string(name), c.name);
    }
}

using BcsCacheFile = MachineTest;

TEST_F(BcsCacheFile, DotInAFolderNameKeepsTheCacheBesideTheDataFile) {
    ASSERT_TRUE(WriteMachineFile(u"C:\\a.b\\MODEL", Description()));
    ModelImage* image = BuildModelImage(nullptr, u"C:\\a.b\\MODEL", true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Exists(u"C:\\a.b\\MODEL.BCS"));
    EXPECT_FALSE(Exists(u"C:\\a.BCS"));
    GlobalFree(image);
    image = ReadCacheFile(u"C:\\a.b\\MODEL");
    ASSERT_NE(image, nullptr);
    GlobalFree(image);
}

// A listed image answers which keys name each setting's items from an index it keeps;
// the same image outside the list, walked item by item, answers alike, also when
// there is room for fewer keys than a setting has.
TEST_F(ModelImageCacheTest, ListedImagesAnswerSettingKeysAsTheItemWalkDoes) {
    WriteModel("*FileVersion: 7.99\n" + ReadSourceFile("models/QVL630.QPD"));
    const ModelImage* listed = LoadModelImage(&ctx_);
    ASSERT_NE(listed, nullptr);
    auto* copy = static_cast<ModelImage*>(GlobalAlloc(GMEM_FIXED, listed->header.totalSize));
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, listed, listed->header.totalSize);
    SettingsContext indexed = ctx_, walked = ctx_;
    indexed.modelImage = listed;
    walked.modelImage = copy;
    std::set<WORD> settings = {0, 0xFFFE};
    ItemNode item;
    FindInImageChain(listed, PlainOffset(listed->header.firstItem), &item, PlainNext<ItemNode>, [&](const ItemNode& node) {
        settings.insert(node.settingId);
        return false;
    });
    ASSERT_GT(settings.size(), 100u);
    int overflows = 0;
    for (WORD setting : settings) {
        for (int room : {32, 1}) {
            SHORT fromIndex[32] = {}, fromWalk[32] = {};
            const int found = CollectKeysOfSetting(&indexed, setting, fromIndex, room);
            ASSERT_EQ(found, CollectKeysOfSetting(&walked, setting, fromWalk, room)) << setting << " " << room;
            for (int k = 0; k < found; ++k) EXPECT_EQ(fromIndex[k], fromWalk[k]) << setting;
            overflows += found < 0 ? 1 : 0;
        }
    }
    EXPECT_GT(overflows, 0);
    GlobalFree(copy);
}

// Memory running out while a listed image's key index or key-pair rows are made
// answers "not listed" or no rows for that ask, leaks nothing, and the next ask
// makes them.
TEST_F(ModelImageCacheTest, ListedImageIndexesAnswerAfterMemoryRanOut) {
    const ModelImage* listed = LoadModelImage(&ctx_);
    ASSERT_NE(listed, nullptr);
    WORD setting = 0;
    SHORT expected[32] = {};
    int expectedCount = 0;
    ItemNode item;
    FindInImageChain(listed, PlainOffset(listed->header.firstItem), &item, PlainNext<ItemNode>, [&](const ItemNode& node) {
        setting = node.settingId;
        expectedCount = ListedImageKeysOfSetting(listed, setting, expected, 32);
        return expectedCount > 0;
    });
    ASSERT_GT(expectedCount, 0);
    // The key index first, then the key-pair rows of an image whose index is made.
    for (const bool pairs : {false, true}) {
        SCOPED_TRACE(pairs ? "key-pair rows" : "key index");
        int failedRuns = 0;
        for (unsigned n = 1;; n = NextAllocationPoint(n)) {
            ASSERT_LT(n, 100000u);
            FreeModelImageCache();
            listed = LoadModelImage(&ctx_);
            ASSERT_NE(listed, nullptr);
            SHORT keys[32] = {};
            int count = pairs ? ListedImageKeysOfSetting(listed, setting, keys, 32) : 0;
            QvexCountOperatorNew(true);
            QvexFailNthAllocation(n);
            const ItemKeyPairRows* rows = nullptr;
            if (pairs)
                rows = ListedImageKeyPairRows(listed);
            else
                count = ListedImageKeysOfSetting(listed, setting, keys, 32);
            const bool fired = QvexPendingAllocationFailure() == 0;
            QvexFailNthAllocation(0);
            QvexCountOperatorNew(false);
            if (count != kNotListedImage) {
                ASSERT_EQ(count, expectedCount) << n;
                EXPECT_TRUE(std::equal(keys, keys + count, expected)) << n;
            }
            if (!fired) {
                EXPECT_NE(count, kNotListedImage);
                EXPECT_TRUE(!pairs || rows != nullptr);
                break;
            }
            ++failedRuns;
            // The next ask makes what memory did not allow.
            EXPECT_EQ(ListedImageKeysOfSetting(listed, setting, keys, 32), expectedCount) << n;
            EXPECT_NE(ListedImageKeyPairRows(listed), nullptr) << n;
        }
        EXPECT_GE(failedRuns, 2);
    }
}

}  // namespace
