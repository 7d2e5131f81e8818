/*
 * Draws colour gradients into small in-memory canvases and compares single pixels with values
 * worked out by hand. Vertical and horizontal fills add a fixed-point step per row or column,
 * while slanted ones work out a position along the line for each pixel. Clipping, blending and
 * unusable points are checked on the same kind of canvas, a fresh one for each case.
 */
#include "base/pixels/GradientFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Canvas {
    // The window points into this vector, so memory has to be declared, and thus built, before
    // buffer. Resizing the vector later would leave the window on freed storage.
    std::vector<uint32_t> memory;
    PBufferWindow buffer;
    Canvas(int w, int h, uint32_t fill = 0)
        : memory(static_cast<size_t>(w * h), fill),
          buffer(PRect(0, 0, static_cast<float>(w), static_cast<float>(h)), 4, memory.data()) {}
    uint32_t At(int x, int y) const { return buffer.GetPixelAt(x, y); }
};

}  // namespace

TEST(GradientFill, VerticalStepsInFixedPoint) {
    // Red to blue over 10 rows: each channel steps by (delta x 65536) / 10 per row.
    Canvas c(2, 14);
    PRect drawn = FillVerticalGradient(&c.buffer, PRect(0, 0, 2, 14), PPoint(0, 2), 0xFFFF0000,
                                       PPoint(0, 12), 0xFF0000FF);
    EXPECT_EQ(drawn.bottom, 14);
    EXPECT_EQ(c.At(0, 0), 0xFFFF0000u);  // above p1: the start colour
    EXPECT_EQ(c.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(c.At(0, 2), 0xFFFF0000u);
    // Row 3: red 255 - 25.5 -> accumulator 255 x 65536 - 1671168 = 15040512, 229.49 -> 229.
    EXPECT_EQ(c.At(0, 3), 0xFFE50019u);
    // Nine steps after row 2, blue is 9 x 1671168 = 15040512, or 229.5, and red has 25.5 left. The
    // fraction is cut off, giving 0xE5 and 0x19.
    EXPECT_EQ(c.At(0, 11), 0xFF1900E5u);
    EXPECT_EQ(c.At(0, 12), 0xFF0000FFu);  // from p2 on: the end colour
    EXPECT_EQ(c.At(1, 13), 0xFF0000FFu);
}

TEST(GradientFill, StepCountsAndExchangedPoints) {
    // Each case draws one column and looks at one row. Rows 0 and 9 lie outside the span from 2 to
    // 8, so they show the plain end colours and tell which one is on top.
    struct Case {
        const char* what;
        float y1, y2;
        uint32_t c1, c2;
        int row;
        uint32_t expected;
    } cases[] = {
        // Equal y: p2 moves down by 1, so the single row is the start colour.
        {"equal y uses n = 1", 3.0f, 3.0f, 0xFF00FF00, 0xFF0000FF, 3, 0xFF00FF00},
        {"equal y: next row is the end colour", 3.0f, 3.0f, 0xFF00FF00, 0xFF0000FF, 4, 0xFF0000FF},
        // p1 below p2: the points change places with their colours, blue on top.
        {"p1 below p2 puts colour2 on top", 8.0f, 2.0f, 0xFFFF0000, 0xFF0000FF, 0, 0xFF0000FF},
        {"p1 below p2 puts colour1 below", 8.0f, 2.0f, 0xFFFF0000, 0xFF0000FF, 9, 0xFFFF0000},
    };
    for (const auto& k : cases) {
        Canvas c(1, 10);
        FillVerticalGradient(&c.buffer, PRect(0, 0, 1, 10), PPoint(0, k.y1), k.c1, PPoint(0, k.y2),
                             k.c2);
        EXPECT_EQ(c.At(0, k.row), k.expected) << k.what;
    }
}

TEST(GradientFill, ClippedStartAdvancesTheAccumulators) {
    Canvas full(1, 20), clipped(1, 20);
    // The clip starts inside the ramp, so seven steps must be added before the first visible row.
    // Each step is 255 / 17 = 15, which makes row 7 grey 105; starting again from colour1 would
    // make it 0.
    clipped.buffer.SetClipRect(PRect(0, 7, 1, 20));
    for (Canvas* c : {&full, &clipped})
        FillVerticalGradient(&c->buffer, PRect(0, 0, 1, 20), PPoint(0, 0), 0xFF000000,
                             PPoint(0, 17), 0xFFFFFFFF);
    EXPECT_EQ(clipped.At(0, 6), 0u);
    for (int y = 7; y < 20; ++y) EXPECT_EQ(clipped.At(0, y), full.At(0, y)) << y;
}

TEST(GradientFill, TranslucentStartColourBlends) {
    Canvas c(1, 4, 0xFF000000);
    FillVerticalGradient(&c.buffer, PRect(0, 0, 1, 4), PPoint(0, 0), 0x80FFFFFF, PPoint(0, 4),
                         0x80FFFFFF);
    EXPECT_EQ(c.At(0, 1), 0xFF7F7F7Fu);
}

TEST(GradientFill, HorizontalMirrorsVertical) {
    Canvas c(14, 1);
    FillHorizontalGradient(&c.buffer, PRect(0, 0, 14, 1), PPoint(2, 0), 0xFFFF0000, PPoint(12, 0),
                           0xFF0000FF);
    EXPECT_EQ(c.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(c.At(3, 0), 0xFFE50019u);
    EXPECT_EQ(c.At(13, 0), 0xFF0000FFu);
}

TEST(GradientFill, GeneralPathInterpolatesAlongTheLine) {
    Canvas c(10, 10);
    // The position is taken at the pixel's centre: for (0, 0) it is (0.5 x 10 + 0.5 x 10) / 200 =
    // 0.05.
    FillLinearGradient(&c.buffer, PRect(0, 0, 10, 10), PPoint(0, 0), 0xFF000000, PPoint(10, 10),
                       0xFFFFFFFF);
    // Pixel (0, 0): t = 0.05, k = 3276, 255 x 3276 >> 16 = 12.
    EXPECT_EQ(c.At(0, 0), 0xFF0C0C0Cu);
    // Pixel (9, 9): t = 0.95 -> 242.
    EXPECT_EQ(c.At(9, 9), 0xFFF2F2F2u);
    // Same t along the anti-diagonal.
    EXPECT_EQ(c.At(9, 0), c.At(0, 9));

    // A translucent colour1 blends with its own alpha; colour2's alpha is not used.
    Canvas b(4, 4, 0xFF000000);
    // The canvas lies past p2: pixel (2, 2) comes to (12.5 x 1 + 12.5 x 5) / 26, about 2.9, which
    // is held at 1.
    FillLinearGradient(&b.buffer, PRect(0, 0, 4, 4), PPoint(-10, -10), 0x80FFFFFF, PPoint(-9, -5),
                       0x00FFFFFF);
    EXPECT_EQ(b.At(2, 2), 0xFF7F7F7Fu);
}

TEST(GradientFill, NothingDrawnOutsideTheClipOrForNonFinitePoints) {
    struct Case {
        const char* what;
        PRect rect;
        PPoint p1, p2;
    } cases[] = {
        {"rectangle outside the clip", PRect(20, 20, 30, 30), PPoint(0, 0), PPoint(0, 5)},
        {"NaN point, vertical", PRect(0, 0, 8, 8), PPoint(0, NAN), PPoint(0, 5)},
        {"NaN point, general", PRect(0, 0, 8, 8), PPoint(NAN, 0), PPoint(3, 5)},
        {"infinite point", PRect(0, 0, 8, 8), PPoint(0, 0), PPoint(INFINITY, 5)},
    };
    for (const auto& k : cases) {
        Canvas c(8, 8, 0x01020304);
        PRect drawn = FillLinearGradient(&c.buffer, k.rect, k.p1, 0xFFFFFFFF, k.p2, 0xFF000000);
        EXPECT_FALSE(drawn.IsValid()) << k.what;
        // ASSERT ends the test at the first changed pixel instead of reporting up to 64 of them.
        for (uint32_t p : c.memory) ASSERT_EQ(p, 0x01020304u) << k.what;
    }
    // Far-away points draw a plain band without overflowing the accumulators.
    Canvas c(2, 4);
    FillVerticalGradient(&c.buffer, PRect(0, 0, 2, 4), PPoint(0, -3e9f), 0xFF000000,
                         PPoint(0, 3e9f), 0xFFFFFFFF);
    EXPECT_EQ(c.At(0, 0) >> 24, 0xFFu);
}
