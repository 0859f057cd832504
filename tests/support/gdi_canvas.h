// Shared pieces of the drawing-area tests: a fixture that starts each test on a
// fresh platform and checks that no drawing object leaked, and a canvas (a memory
// context holding a white 32-bit top-down bitmap, freed with the canvas).
#pragma once

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/wingdi.h"

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { QvexResetPlatform(); }
    void TearDown() override {
        EXPECT_EQ(QvexGdiObjectCount(), 0u) << "a drawing object leaked";
        QvexResetPlatform();
    }
};

// A memory context with a white 32-bit bitmap of `width` x `height` selected.
class Canvas {
public:
    Canvas(INT width, INT height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;
};
