// End-to-end: an outside program fetches every capability of a printer in one record
// through the loaded interface library, at the version in force after Enable and at
// the one it asks for, reads it through the 32-bit address it was given, and frees it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "tests/support/exc_library_fixture.h"

namespace {

using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using DisableFn = int (*)(DWORD);
using GetCapsFn = int (*)(DWORD, unsigned, void*);

constexpr unsigned kBuildRecord = 0x80000001;
constexpr unsigned kFreeRecord = 0x80000002;

LONG Value(const BYTE* record, size_t offset) {
    LONG value;
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}
const BYTE* Address(const BYTE* record, size_t offset) {
    uint64_t address;
    std::memcpy(&address, record + offset, sizeof(address));
    return reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(address));
}

class DriverInterfaceAllCaps : public LoadedExcLibraryTest {
protected:
    // "Lineo Api", a Lineo 520 as shipped (its description names the media types,
    // output trays, print areas and output paper sizes every list of the record
    // needs), with version 21 offered by the shipped driver INI.
    void InstallPrinterWithNamedLists() {
        ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna, u"Lineo Api"), nullptr);
    }

    // Builds the record and answers it, read through the 32-bit answer.
    const BYTE* BuildRecord(DWORD handle) {
        const int answer = getCaps_(handle, kBuildRecord, nullptr);
        EXPECT_GT(answer, 0);
        return reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(static_cast<DWORD>(answer)));
    }

    // The record's bitmap, a value, a list with its entries and a names list agree
    // with what the capabilities answer one by one.
    void ExpectRecordAgreesWithQueries(DWORD handle, const BYTE* record, int bitmapBytes) {
        const BYTE* bitmap = Address(record, 0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(GlobalSize(const_cast<BYTE*>(bitmap)), static_cast<SIZE_T>(bitmapBytes));
        BYTE bits[64] = {};
        ASSERT_EQ(getCaps_(handle, 0, bits), bitmapBytes);
        EXPECT_EQ(std::memcmp(bitmap, bits, bitmapBytes), 0);

        EXPECT_EQ(Value(record, 8), 1);  // settings files can be loaded

        const int sources = getCaps_(handle, 2, nullptr);
        ASSERT_GT(sources, 0);
        std::vector<DWORD> codes(sources);
        ASSERT_EQ(getCaps_(handle, 2, codes.data()), sources);
        ASSERT_EQ(Value(record, 12), sources);
        EXPECT_EQ(std::memcmp(Address(record, 16), codes.data(), sources * sizeof(DWORD)), 0);

        std::vector<char> names(sources * 24);
        ASSERT_EQ(getCaps_(handle, 3, names.data()), sources);
        ASSERT_EQ(Value(record, 24), sources);
        EXPECT_EQ(std::memcmp(Address(record, 32), names.data(), names.size()), 0);
        EXPECT_NE(Address(record, 32)[0], 0);
    }

    GetCapsFn getCaps_ = nullptr;
};

TEST_F(DriverInterfaceAllCaps, RecordAtTheLoadVersionAndAtVersion21IsReadAndFreed) {
    InstallPrinterWithNamedLists();
    if (HasFatalFailure()) return;
    auto enable = Export<EnableFn>("QVEXDrvEnable");
    auto init = Export<InitFn>("QVEXDrvInit");
    auto disable = Export<DisableFn>("QVEXDrvDisable");
    getCaps_ = Export<GetCapsFn>("QVEXDrvGetCaps");
    ASSERT_TRUE(enable && init && disable && getCaps_);
    const DWORD handle = enable("Lineo Api");
    ASSERT_NE(handle, 0u);
    const size_t liveBefore = QvexLiveAllocations();

    // Version 3 until Init: a 32-byte bitmap and nothing after capability 57.
    const BYTE* record = BuildRecord(handle);
    ASSERT_NE(record, nullptr);
    ExpectRecordAgreesWithQueries(handle, record, 32);
    for (size_t offset = 468; offset < 1256; ++offset) ASSERT_EQ(record[offset], 0) << offset;
    EXPECT_EQ(getCaps_(handle, kFreeRecord, const_cast<BYTE*>(record)), 1);

    const DWORD request[2] = {0, 21};
    ASSERT_EQ(init(handle, request), 1);
    record = BuildRecord(handle);
    ASSERT_NE(record, nullptr);
    ExpectRecordAgreesWithQueries(handle, record, 64);
    // A list of the later versions: the finishing options of status 20.
    const int options = getCaps_(handle, 66, nullptr);
    EXPECT_EQ(Value(record, 468), options > 0 ? options : 0);
    EXPECT_EQ(Address(record, 472) != nullptr, options > 0);
    EXPECT_EQ(getCaps_(handle, kFreeRecord, const_cast<BYTE*>(record)), 1);
    EXPECT_EQ(getCaps_(handle, kFreeRecord, nullptr), 1);
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
    EXPECT_EQ(disable(handle), 1);
}

}  // namespace
