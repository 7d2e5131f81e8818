/*
 * Draws into small Canvas buffers through PBufferWindow and compares single pixels with exact
 * expected values, so the rounding of each blend is pinned down as well. A test builds a canvas,
 * sets a clip rectangle first where it needs one, makes the drawing call and then reads pixels
 * inside and beside the target. The mode argument decides what happens to a pixel: in FillRect 0
 * stores the colour, 1 blends it, 2 replaces the alpha byte and 3 scales it, while other calls
 * accept fewer modes. Right and bottom edges are exclusive throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/ui/Canvas.h"
#include "ui/core/draw/ColorSpaces.h"

// Products are divided by 256 with the fraction dropped, so opaque white blended over black gives
// 255 x 255 / 256 = 254 (0xFE), not 255. Scaling alpha follows the same rule: 0x80 x 0x80 / 256 =
// 0x40.
TEST(FillRect, ModesFromTheBlendRules) {
    struct Case {
        const char* what;
        uint32_t pixel, colour;
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        {"store", 0xFF000000, 0x12345678, 0, 0x12345678},
        {"opaque white blended over black", 0xFF000000, 0xFFFFFFFF, 1, 0xFFFEFEFE},
        {"opaque black blended over white", 0xFFFFFFFF, 0xFF000000, 1, 0xFF000000},
        {"set the alpha byte", 0xFF102030, 0x40FFFFFF, 2, 0x40102030},
        {"scale the alpha byte", 0xFF102030, 0xFF000000, 3, 0xFE102030},
        {"scale by half", 0x80102030, 0x80000000, 3, 0x40102030},
        {"mode 4 draws nothing", 0x11111111, 0xFFFFFFFF, 4, 0x11111111},
        {"negative mode draws nothing", 0x11111111, 0xFFFFFFFF, -1, 0x11111111},
    };
    for (const auto& c : cases) {
        Canvas canvas(5, 3, c.pixel);
        PRect span = canvas.buffer.FillRect(PRect(1, 1, 4, 2), c.mode, c.colour);
        EXPECT_EQ(span, PRect(1, 1, 4, 2)) << c.what;  // the span also when nothing is drawn
        EXPECT_EQ(canvas.At(2, 1), c.expected) << c.what;
        // Column 0 lies left of the rectangle and row 2 is its exclusive bottom edge, so both keep
        // the old pixel.
        EXPECT_EQ(canvas.At(0, 1), c.pixel) << c.what;
        EXPECT_EQ(canvas.At(2, 2), c.pixel) << c.what;
    }
}

// Partly covered pixels count in full: 13.5 to 14.5 touches columns 13 and 14, and with two such
// rows 4 pixels change. The clip then limits what is left, so a rectangle from 0 to 14 keeps just
// columns 12 and 13.
TEST(FillRect, ClippingAtEveryEdgeAndPartialPixels) {
    struct Case {
        const char* what;
        PRect r;
        int drawn;  // pixels changed in a 10 x 10 buffer at (10, 20) clipped to (12, 22, 18, 28)
    } cases[] = {
        {"inside", PRect(13, 23, 15, 25), 4},
        {"over the left edge", PRect(0, 23, 14, 24), 2},
        {"over the right edge", PRect(17, 23, 40, 24), 1},
        {"over the top edge", PRect(13, 0, 14, 24), 2},
        {"over the bottom edge", PRect(13, 27, 14, 99), 1},
        {"covering everything", PRect(-1e9f, -1e9f, 1e9f, 1e9f), 36},
        {"inside one pixel", PRect(13.2f, 23.3f, 13.6f, 23.9f), 1},
        {"half pixels round out", PRect(13.5f, 23.5f, 14.5f, 24.5f), 4},
        {"no width", PRect(14, 23, 14, 25), 0},
        {"inverted", PRect(15, 23, 14, 25), 0},
        {"outside", PRect(0, 0, 5, 5), 0},
        {"NaN edge", PRect(13, NAN, 15, 25), 0},
    };
    for (const auto& c : cases) {
        Canvas canvas(10, 10, 0, 10, 20);
        canvas.buffer.SetClipRect(PRect(12, 22, 18, 28));
        PRect span = canvas.buffer.FillRect(c.r, 0, 0xFFFFFFFF);
        int drawn = 0;
        // The memory starts at zero and the colour is not zero, so each non-zero pixel was written
        // by this call.
        for (uint32_t p : canvas.memory) drawn += p != 0;
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // Validity follows the clipped area, not the mode: the first test gets a span back even
        // from modes that draw nothing.
        EXPECT_EQ(span.IsValid(), c.drawn > 0) << c.what;
    }
    PBufferWindow empty;
    EXPECT_FALSE(empty.FillRect(PRect(0, 0, 5, 5), 0, 0xFFFFFFFF).IsValid());
}

TEST(PixelDrawing, StrokeRectOwnsTheCornersInTopAndBottom) {
    Canvas canvas(6, 5, 0xFF000000);
    // Half-opaque white makes overdraw visible: one blend over black leaves 127 (0x7F), a second
    // one would leave 191 (0xBF).
    canvas.buffer.StrokeRect(PRect(1, 1, 5, 4), 1, 0x80FFFFFF);
    EXPECT_EQ(canvas.At(1, 1), 0xFF7F7F7Fu);  // corner blended once
    EXPECT_EQ(canvas.At(4, 3), 0xFF7F7F7Fu);
    EXPECT_EQ(canvas.At(1, 2), 0xFF7F7F7Fu);
    EXPECT_EQ(canvas.At(2, 2), 0xFF000000u);
    // One pixel high: top and bottom are the same row, blended twice, no sides.
    Canvas thin(6, 3, 0xFF000000);
    thin.buffer.StrokeRect(PRect(1, 1, 5, 2), 1, 0x80FFFFFF);
    EXPECT_EQ(thin.At(2, 1), 0xFFBFBFBFu);  // 127, then 127 + floor(128 x 128 / 256)
}

TEST(PixelDrawing, StripesKeepTheirPlaceWhenClipped) {
    Canvas canvas(16, 2);
    // With a last argument of 1 the first 3 of 16 columns are lit on row 0; with 0 it is 1 column
    // in 8.
    canvas.buffer.FillRectStriped(PRect(0, 0, 16, 1), 0, 0xFFFFFFFF, 1);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas.At(x, 0) != 0, x <= 2) << x;
    Canvas clipped(16, 2);
    clipped.buffer.SetClipRect(PRect(5, 0, 16, 2));
    clipped.buffer.FillRectStriped(PRect(0, 0, 16, 1), 0, 0xFFFFFFFF, 1);
    // Clipping must not restart the pattern. Columns 0 to 2 are cut away, so nothing is lit here;
    // a pattern counted from the clip edge would light 5 to 7.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(clipped.At(x, 0) != 0, x >= 5 && ((x & 15) <= 2)) << x;
    Canvas w0(16, 2);
    w0.buffer.FillRectStriped(PRect(0, 0, 16, 2), 0, 0xFFFFFFFF, 0);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(w0.At(x, 0) != 0, (x & 7) == 0) << x;
        EXPECT_EQ(w0.At(x, 1) != 0, ((x + 1) & 7) == 0) << x;  // diagonal
    }
    Canvas other(4, 1);
    // Mode 2 would turn the alpha byte into 0xFF if stripes took it; the zeros show that they do
    // not.
    other.buffer.FillRectStriped(PRect(0, 0, 4, 1), 2, 0xFFFFFFFF, 1);
    EXPECT_TRUE(other.AllEqual(0));
}

TEST(PixelDrawing, PlotPixelAtTheClipEdge) {
    Canvas canvas(4, 1);
    canvas.buffer.SetClipRect(PRect(0, 0, 3, 1));
    canvas.buffer.PlotPixel(3, 0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(canvas.AllEqual(0));
    // Coordinates truncate: 2.99 is still column 2, inside the exclusive clip edge at 3.
    canvas.buffer.PlotPixel(2.99f, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(canvas.At(2, 0), 0xFFFFFFFFu);
    canvas.buffer.PlotPixel(0, 0, 1, 0x80FFFFFF);
    EXPECT_EQ(canvas.At(0, 0), 0x7F7F7F7Fu);
    // Mode 2 sets alpha in FillRect but leaves the pixel alone here.
    canvas.buffer.PlotPixel(1, 0, 2, 0x80FFFFFF);
    EXPECT_EQ(canvas.At(1, 0), 0u);
    canvas.buffer.PlotPixel(NAN, 0, 0, 0xFFFFFFFF);
}

TEST(PixelDrawing, GradientRowIsAnchoredAtItsStart) {
    Canvas full(100, 1), clipped(100, 1);
    clipped.buffer.SetClipRect(PRect(50, 0, 100, 1));
    for (Canvas* c : {&full, &clipped})
        c->buffer.DrawGradientRow(0, 100, 0, 0x00000000, 0x00C80064);
    EXPECT_EQ(full.At(0, 0), 0xFF000000u);      // opaque whatever the colours' alpha
    // Red is half of 200 (0x64) and blue half of 100 (0x32). A gradient restarted at the clip edge
    // would be black in this column.
    EXPECT_EQ(clipped.At(50, 0), 0xFF640032u);  // halfway
    EXPECT_EQ(clipped.At(49, 0), 0u);
    for (int x = 50; x < 100; ++x) ASSERT_EQ(clipped.At(x, 0), full.At(x, 0)) << x;
    // Ends that truncate to the same column: one colour, no division by zero.
    Canvas narrow(3, 1);
    narrow.buffer.DrawGradientRow(1.2f, 1.7f, 0, 0xFF102030, 0xFFFFFFFF);
    EXPECT_EQ(narrow.At(1, 0), 0xFF102030u);
}

TEST(PixelDrawing, AlphaRamps) {
    Canvas stored(5, 1);
    stored.buffer.DrawAlphaRampRow(0, 4, 0, 0x00102030, 0, 255, 0);
    // step = 255 x 65536 / 4 = 4177920: alphas 0, 63, 127, 191, and 255 beyond the ramp.
    uint32_t alphas[] = {0, 63, 127, 191};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(stored.At(x, 0), (alphas[x] << 24) | 0x102030u) << x;
    EXPECT_EQ(stored.Alpha(4, 0), 0u);

    Canvas blended(4, 1, 0xFF000000);
    blended.buffer.DrawAlphaRampRow(0, 4, 0, 0xFFFFFFFF, 128, 128, 1);
    EXPECT_EQ(blended.At(0, 0), 0xFF7F7F7Fu);  // floor((128 x 255 + 128 x 0) / 256), opaque
    Canvas rect(4, 3);
    PRect s = rect.buffer.FillRectAlphaRamp(PRect(0.4f, 1, 4.4f, 3), 0, 0xFFFFFF, 0, 255);
    EXPECT_EQ(s, PRect(0, 1, 4, 3));  // ramp ends 0 and 4, rounded half up
    // The colour bytes are stored even where the ramp's alpha is 0.
    EXPECT_EQ(rect.At(0, 2), 0x00FFFFFFu);
    EXPECT_EQ(rect.Alpha(1, 1), 63u);
    EXPECT_EQ(rect.At(1, 0), 0u);
}

TEST(PixelDrawing, HCLRampsStartAtTheFirstVisibleColumn) {
    ui_hcl_color from{0.0f, 0.0f, 0.0f, 1.0f}, to{0.0f, 0.0f, 1.0f, 1.0f};
    Canvas h(11, 2);
    h.buffer.FillRectHCLHorizontal(PRect(0, 0, 10, 2), from, to);
    EXPECT_EQ(h.At(0, 0), 0xFF000000u);
    EXPECT_EQ(h.At(0, 1), h.At(0, 0));
    EXPECT_EQ(h.At(9, 1), h.At(9, 0));
    EXPECT_GT(h.At(9, 0) & 0xFF, h.At(5, 0) & 0xFF);
    EXPECT_EQ(h.At(10, 0), 0u);
    Canvas clipped(10, 1);
    clipped.buffer.SetClipRect(PRect(5, 0, 10, 1));
    clipped.buffer.FillRectHCLHorizontal(PRect(0, 0, 10, 1), from, to);
    // Unlike the gradient row, this ramp is not anchored at the rectangle: column 5 is halfway
    // across, yet it gets the first colour.
    EXPECT_EQ(clipped.At(5, 0), 0xFF000000u);
    Canvas v(2, 10);
    v.buffer.FillRectHCLVertical(PRect(0, 0, 2, 10), to, from);
    EXPECT_GE(v.At(1, 0), 0xFFFEFEFEu);
    EXPECT_LT(v.At(0, 9) & 0xFF, 0x40u);
}

TEST(PixelDrawing, FadeAlphaVertical) {
    Canvas c(2, 4, 0xFF102030);
    c.buffer.FadeAlphaVertical(PRect(0, 0, 2, 4), 255, 0);
    // factors 255, 191, 127, 63 (step -4177920): 255 x f / 256.
    uint32_t expected[] = {254, 190, 126, 62};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(c.Alpha(1, y), expected[y]) << y;
        EXPECT_EQ(c.At(1, y) & 0xFFFFFF, 0x102030u);
    }
}
