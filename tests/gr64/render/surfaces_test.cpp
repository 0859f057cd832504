// The surfaces a PDEV gives the engine: the band bitmap of a banded job, sized to
// about 300 KB of one-bit rows, and the device surface of a recorded job, each
// associated with its hooks; failures leave no surface behind.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/pdev.h"
#include "gr64/render/surfaces.h"
#include "platform/eng_objects.h"
#include "platform/handles.h"

namespace {

// Enables and disables the surface of a PDEV built by hand and inspects the result through the
// engine: hooks, size, format and row length. SetUp fills the hook table, creates an engine device
// from it and completes the PDEV with that device, in this order, before a test enables a surface.
// Each test then sets the fields that choose between a band bitmap and a device surface. The
// failure tests compare the count of open handles or check that the PDEV holds no surface.
class SurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        pdev_ = std::make_unique<Pdev>();
        // Clearing comes first, as it would wipe the signatures and sizes set after it.
        std::memset(static_cast<void*>(pdev_.get()), 0, sizeof(Pdev));
        pdev_->signature = pdev_->endSignature = PDEV_SIGNATURE;
        pdev_->printableWidth = pdev_->bandAreaWidth = 4960;
        pdev_->printableLength = pdev_->bandAreaLength = 7016;
        pdev_->colourProcess = 1;
        pdev_->colourMode = 1;
        DRVENABLEDATA data{};
        ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(data), &data));
        device_ = QvexCreateEngineDevice(&data, pdev_.get());
        DrvCompletePDEV(pdev_.get(), device_);
    }
    void TearDown() override {
        // Runs also when a test made no surface or has disabled it already, and comes before the
        // engine device is deleted.
        DrvDisableSurface(pdev_.get());
        QvexDeleteEngineDevice(device_);
    }

    std::unique_ptr<Pdev> pdev_;
    HDEV device_ = nullptr;
};

TEST(BandHeight, KeepsABandNear300KilobytesOfOneBitRows) {
    EXPECT_EQ(BandHeight(4960), 512) << "307,200 / 620 = 495, down to 480, plus 32";
    // A row takes at least 4 bytes, so 307,200 / 4 = 76,800 rows fit, already a multiple of 32.
    EXPECT_EQ(BandHeight(1), 76800 / 32 * 32 + 32);
    // A single row fills the 307,200 bytes. One row rounds down to 0, and the added 32 keeps the
    // band from being empty.
    EXPECT_EQ(BandHeight(307200 * 8), 32);
}

TEST_F(SurfaceTest, BandingMonochromeJobGetsAOneBitBandBitmap) {
    pdev_->banding = 1;
    HSURF surface = DrvEnableSurface(pdev_.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(pdev_->surface, surface);
    EXPECT_EQ(QvexSurfaceHooks(surface), 11u);
    EXPECT_TRUE(QvexIsBandingSurface(surface));
    SURFOBJ* object = EngLockSurface(surface);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->sizlBitmap.cx, 4960);
    EXPECT_EQ(object->sizlBitmap.cy, 512);
    EXPECT_EQ(object->lDelta, 620) << "top-down one-bit rows";
    EXPECT_EQ(object->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
    EngUnlockSurface(object);
}

TEST_F(SurfaceTest, BandBitmapIsNeverLongerThanTheBandAreaAndColourIs24Bit) {
    pdev_->banding = 1;
    pdev_->bandAreaLength = 300;
    pdev_->colourProcess = 2;
    HSURF surface = DrvEnableSurface(pdev_.get());
    ASSERT_NE(surface, nullptr);
    SURFOBJ* object = EngLockSurface(surface);
    ASSERT_NE(object, nullptr);
    // The width alone would give 512 rows, so the area's 300 is the limit that counts.
    EXPECT_EQ(object->sizlBitmap.cy, 300);
    EXPECT_EQ(object->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
    EXPECT_EQ(object->lDelta, 14880);
    EngUnlockSurface(object);
}

TEST_F(SurfaceTest, EmptyBandAreaGivesNoSurfaceAndCreatesNothing) {
    pdev_->banding = 1;
    pdev_->bandAreaWidth = 0;
    const size_t handles = QvexOpenHandleCount();
    EXPECT_EQ(DrvEnableSurface(pdev_.get()), nullptr);
    EXPECT_EQ(pdev_->surface, nullptr);
    EXPECT_EQ(QvexOpenHandleCount(), handles);
}

TEST_F(SurfaceTest, DeviceSurfaceHooksByTheHookChoice) {
    // The first two cases differ in the choice alone, and their hook sets by 9451 - 1259 = 8192, a
    // single bit. The last two show that a one-bit surface needs colour mode 1 as well as its
    // switch.
    struct {
        SHORT choice, oneBit;
        DWORD colourMode;
        FLONG hooks;
        ULONG format;
    } cases[] = {{0, 0, 1, 9451, BMF_24BPP}, {1, 0, 1, 1259, BMF_24BPP}, {0, 1, 1, 9451, BMF_1BPP},
                 {0, 1, 2, 9451, BMF_24BPP}};
    for (auto c : cases) {
        pdev_->deviceHookChoice = c.choice;
        pdev_->oneBitDeviceSurface = c.oneBit;
        pdev_->colourMode = c.colourMode;
        HSURF surface = DrvEnableSurface(pdev_.get());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(QvexSurfaceHooks(surface), c.hooks) << c.choice;
        EXPECT_FALSE(QvexIsBandingSurface(surface));
        SURFOBJ* object = EngLockSurface(surface);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->iType, STYPE_DEVICE);
        EXPECT_EQ(object->dhpdev, pdev_.get()) << "the surface's device is the PDEV";
        EXPECT_EQ(object->sizlBitmap.cx, 4960);
        EXPECT_EQ(object->iBitmapFormat, c.format) << c.oneBit << " " << c.colourMode;
        EngUnlockSurface(object);
        DrvDisableSurface(pdev_.get());
        EXPECT_EQ(pdev_->surface, nullptr);
    }
}

TEST_F(SurfaceTest, AFailedAssociationDeletesTheSurface) {
    for (SHORT banding : {0, 1}) {
        pdev_->banding = banding;
        // A handle of no real device makes the association fail after the surface exists, so the
        // handle count shows whether it was deleted. The fixture still holds the true device in
        // device_.
        pdev_->engineDevice = reinterpret_cast<HDEV>(0x1234);
        const size_t handles = QvexOpenHandleCount();
        EXPECT_EQ(DrvEnableSurface(pdev_.get()), nullptr);
        EXPECT_EQ(pdev_->surface, nullptr);
        EXPECT_EQ(QvexOpenHandleCount(), handles) << "banding " << banding;
    }
}

TEST_F(SurfaceTest, BitmapCreationFailureGivesNoSurface) {
    pdev_->banding = 1;
    QvexFailNthBitmapCreation(1);
    EXPECT_EQ(DrvEnableSurface(pdev_.get()), nullptr);
    // Disarms the failure so that it cannot reach a later test.
    QvexFailNthBitmapCreation(0);
    EXPECT_EQ(pdev_->surface, nullptr);
}

}  // namespace
