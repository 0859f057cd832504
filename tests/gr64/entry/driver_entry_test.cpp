// The graphics engine's first calls: the driver-information query and the enable
// call that hands over the thirty hooks, and the hooks still to come refusing calls.

#include <gtest/gtest.h>

#include <set>

#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/render/banding.h"
#include "gr64/render/brush_realization.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/render/path_hooks.h"
#include "gr64/render/surfaces.h"
#include "gr64/stream/document_flow.h"
#include "gr64/stream/driver_escapes.h"
#include "gr64/text/font_queries.h"
#include "gr64/text/text_output.h"

namespace {

// Calls the driver's entry points directly, as the engine would, and compares what they hand back
// with literal values. The enable call must return kHookTable, and a later test walks that same
// table row by row, so the two together cover what the engine receives. Where a refusal is
// expected, the last error is cleared first, so the code read afterwards comes from the call under
// test. No printer is installed here, so the hooks that are called get a zeroed surface with no
// device behind it.
TEST(DriverEntry, EnableHandsOverVersionAndThirtyHooks) {
    DRVENABLEDATA data{};
    ASSERT_TRUE(DrvEnableDriver(0x30000, sizeof(data), &data));
    EXPECT_EQ(data.iDriverVersion, 0x30101u);
    EXPECT_EQ(data.c, 30u);
    ASSERT_EQ(data.pdrvfn, kHookTable);
}

// Each case misses one limit by one while the other value is good: version 0x2FFFF against
// 0x30000, and 15 bytes against 16.
TEST(DriverEntry, EnableRefusesAnOldEngineAndAShortRecord) {
    struct {
        ULONG version, size;
        DWORD error;
    } cases[] = {{0x2FFFF, 16, ERROR_BAD_DRIVER_LEVEL}, {0x30000, 15, ERROR_INVALID_PARAMETER}};
    for (auto c : cases) {
        DRVENABLEDATA data{};
        SetLastError(0);
        EXPECT_FALSE(DrvEnableDriver(c.version, c.size, &data)) << std::hex << c.version;
        EXPECT_EQ(GetLastError(), c.error);
        // A refused call must leave the caller's zeroed record as it was, with no hook count in
        // it.
        EXPECT_EQ(data.c, 0u);
    }
}

TEST(DriverEntry, QueryDriverInfoAnswersUserModeInFourBytes) {
    DWORD value = 0, needed = 0;
    ASSERT_TRUE(DrvQueryDriverInfo(1, &value, sizeof(value), &needed));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(needed, 4u);

    // A buffer of two bytes and no buffer at all are both ways to ask for the size: each fails,
    // yet still reports the four bytes needed.
    BYTE small[2] = {};
    for (PVOID buffer : {static_cast<PVOID>(small), static_cast<PVOID>(nullptr)}) {
        needed = 0;
        SetLastError(0);
        EXPECT_FALSE(DrvQueryDriverInfo(1, buffer, buffer ? 2 : 0, &needed));
        EXPECT_EQ(needed, 4u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    SetLastError(0);
    // The buffer is large enough here, so the refusal can only come from the query number 2.
    EXPECT_FALSE(DrvQueryDriverInfo(2, &value, sizeof(value), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The row the engine is handed for `Hook`: the hook through its guard.
template <auto Hook>
PFN Pfn() {
    // The step through void (*)() changes only the pointer's type. Each hook has its own
    // GuardedHook instantiation with a single address, so the result can be compared with a table
    // row.
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&GuardedHook<Hook>::Call));
}

TEST(DriverEntry, HookTableRowsInTheEnginesOrder) {
    const struct {
        ULONG index;
        PFN hook;
    } rows[30] = {
        {0, Pfn<&DrvEnablePDEV>()}, {2, Pfn<&DrvDisablePDEV>()}, {1, Pfn<&DrvCompletePDEV>()},
        {7, Pfn<&DrvResetPDEV>()}, {3, Pfn<&DrvEnableSurface>()}, {4, Pfn<&DrvDisableSurface>()},
        {33, Pfn<&DrvStartPage>()}, {32, Pfn<&DrvSendPage>()}, {35, Pfn<&DrvStartDoc>()},
        {34, Pfn<&DrvEndDoc>()}, {57, Pfn<&DrvStartBanding>()}, {58, Pfn<&DrvNextBand>()},
        {18, Pfn<&DrvBitBlt>()}, {20, Pfn<&DrvStretchBlt>()}, {14, Pfn<&DrvStrokePath>()},
        {15, Pfn<&DrvFillPath>()}, {16, Pfn<&DrvStrokeAndFillPath>()}, {12, Pfn<&DrvRealizeBrush>()},
        {24, Pfn<&DrvEscape>()}, {37, Pfn<&DrvGetGlyphMode>()}, {13, Pfn<&DrvDitherColor>()},
        {19, Pfn<&DrvCopyBits>()}, {26, Pfn<&DrvQueryFont>()}, {28, Pfn<&DrvQueryFontData>()},
        {27, Pfn<&DrvQueryFontTree>()}, {64, Pfn<&DrvIcmCreateColorTransform>()},
        {65, Pfn<&DrvIcmDeleteColorTransform>()},
        {69, Pfn<&DrvStretchBltROP>()}, {53, Pfn<&DrvQueryAdvanceWidths>()}, {23, Pfn<&DrvTextOut>()},
    };
    // A set drops duplicates, so 30 entries at the end prove that no two rows share an index.
    std::set<ULONG> indices;
    for (ULONG row = 0; row < kHookCount; ++row) {
        EXPECT_EQ(kHookTable[row].iFunc, rows[row].index) << "row " << row + 1;
        EXPECT_EQ(kHookTable[row].pfn, rows[row].hook) << "row " << row + 1;
        indices.insert(kHookTable[row].iFunc);
    }
    EXPECT_EQ(indices.size(), 30u);
}

TEST(DriverEntry, HooksStillToComeRefuseAnInvalidDeviceAsInvalid) {
    SURFOBJ surface{};
    SetLastError(0);
    EXPECT_FALSE(DrvStartPage(&surface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // This hook reports failure as DDI_ERROR, which is not zero, so EXPECT_FALSE would not
    // recognise it.
    EXPECT_EQ(DrvFillPath(&surface, nullptr, nullptr, nullptr, nullptr, 0, 0), static_cast<BOOL>(DDI_ERROR));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
