// The fixture of the drawing-hook tests: a running page of a device context whose
// device surface is associated with an engine device carrying the library's own hook
// table, so that brushes are realized by the library as the engine asks it to, and
// engine objects (bitmaps, translations, brushes, clips, paths) to hand the hooks.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gr64/entry/driver_entry.h"
#include "gr64/render/surfaces.h"
#include "tests/support/render_page_fixture.h"

class HookPageTest : public RenderPageTest {
protected:
    void SetUp() override {
        RenderPageTest::SetUp();
        DRVENABLEDATA data{};
        ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(data), &data));
        pdev_->engineDevice = QvexCreateEngineDevice(&data, pdev_);
        ASSERT_NE(pdev_->engineDevice, nullptr);
        pdev_->printableWidth = pdev_->bandAreaWidth = 4800;
        pdev_->printableLength = pdev_->bandAreaLength = 6600;
        device_ = EngCreateDeviceSurface(static_cast<DHSURF>(pdev_), SIZEL{4800, 6600}, BMF_24BPP);
        ASSERT_NE(device_, nullptr);
        ASSERT_TRUE(EngAssociateSurface(device_, pdev_->engineDevice, kDeviceHooks));
        target_ = EngLockSurface(device_);
        ASSERT_NE(target_, nullptr);
    }
    void TearDown() override {
        // The engine keeps surfaces and devices until they are deleted.
        for (SURFOBJ* s : locked_) {
            HSURF bitmap = s->hsurf;
            EngUnlockSurface(s);
            EngDeleteSurface(bitmap);
        }
        if (target_ != nullptr) EngUnlockSurface(target_);
        if (device_ != nullptr) EngDeleteSurface(device_);
        HDEV engine = pdev_ != nullptr ? pdev_->engineDevice : nullptr;
        RenderPageTest::TearDown();
        if (engine != nullptr) QvexDeleteEngineDevice(engine);
    }

    // A bitmap of `width` x `height` in `format`, top-down or bottom-up, whose rows
    // (top row first) are filled by `row(y, bytes)`.
    template <typename Row>
    SURFOBJ* Bitmap(LONG width, LONG height, ULONG format, bool topDown, Row row) {
        HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? ULONG(BMF_TOPDOWN) : 0u, nullptr);
        EXPECT_NE(bitmap, nullptr);
        if (bitmap == nullptr) return nullptr;
        SURFOBJ* surface = EngLockSurface(bitmap);
        locked_.push_back(surface);
        for (LONG y = 0; y < height; ++y) row(y, static_cast<BYTE*>(surface->pvScan0) + y * surface->lDelta);
        return surface;
    }
    // A translation whose table is `colours`.
    XLATEOBJ* Table(std::vector<ULONG> colours) {
        HPALETTE palette = EngCreatePalette(PAL_INDEXED, ULONG(colours.size()), colours.data(), 0, 0, 0);
        return QvexCreateXlate(palette, BMF_24BPP, 0);
    }
    BRUSHOBJ* Hatch(ULONG style, XLATEOBJ* xlate) { return QvexCreateHatchBrush(device_, style, xlate, 0); }
    BRUSHOBJ* Pattern(SURFOBJ* pattern, XLATEOBJ* xlate) {
        return QvexCreatePatternBrush(device_, pattern->hsurf, xlate, 0);
    }
    // The brush the library realized for `brush` when the engine asked for it.
    const BrushRecord* Realized(BRUSHOBJ* brush) { return static_cast<BrushRecord*>(BRUSHOBJ_pvGetRbrush(brush)); }
    static const BYTE* PatternBits(const BrushRecord* brush) { return reinterpret_cast<const BYTE*>(brush + 1); }
    // Whether pixel (x, y) of a two-colour pattern is set.
    static bool BitAt(const BrushRecord* brush, int x, int y) {
        return (PatternBits(brush)[y * 4 + x / 8] >> (7 - x % 8)) & 1;
    }
    // The colour of pixel (x, y) of a colour pattern, its three bytes little-endian.
    static ULONG ColourAt(const BrushRecord* brush, int x, int y) {
        const BYTE* p = PatternBits(brush) + y * 96 + x * 3;
        return ULONG(p[0]) | ULONG(p[1]) << 8 | ULONG(p[2]) << 16;
    }

    HSURF device_ = nullptr;
    SURFOBJ* target_ = nullptr;
    std::vector<SURFOBJ*> locked_;
};
