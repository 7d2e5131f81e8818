/*
 * Draws antialiased lines, split pixels, discs, rings, balls and a conic gradient into small
 * bitmaps and compares single pixels with worked values. A test builds a Canvas, calls a drawing
 * method on its buffer, then reads back a whole pixel through At, its top byte through Alpha, or
 * the full bitmap through AllEqual. A Canvas made without a colour starts at 0. The expected
 * numbers include the truncation done while drawing, so a change of rounding there shows up here
 * as differences of one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ui/Canvas.h"

// The line falls half a row over one column, so its middle lies at y = 5.25: row 5 gets three
// quarters of 255 (191) and row 6 the last quarter (64). A wider line adds full rows, and the
// column's alphas add up to 255 times the width: 191 + 255 + 255 + 64 = 765 for width 3.
TEST(DrawLine, ColumnFormOfAUnitStep) {
    struct Case {
        int width;
        uint32_t alphas[5];  // rows 2..6 of column 10
    } cases[] = {
        {1, {0, 0, 0, 191, 64}},
        {0, {0, 0, 0, 191, 64}},  // widths below 1 count as 1
        {3, {0, 191, 255, 255, 64}},
    };
    for (const auto& c : cases) {
        Canvas canvas(20, 10);
        canvas.buffer.DrawLine(10, 5, 11, 5.5f, 0xFFFFFFFF, c.width, 0);
        for (int row = 2; row <= 6; ++row) {
            EXPECT_EQ(canvas.Alpha(10, row), c.alphas[row - 2])
                << "width " << c.width << " row " << row;
        }
        EXPECT_EQ(canvas.At(11, 5), 0u) << c.width;
        EXPECT_EQ(canvas.At(9, 5), 0u) << c.width;
    }
}

TEST(DrawLine, NothingForNaNInfiniteOrCoincidentEnds) {
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
    } cases[] = {
        {"NaN x1", NAN, 1, 5, 5},
        {"NaN y2", 1, 1, 5, NAN},
        {"infinite end", 1, 1, INFINITY, 5},
        {"one point", 10, 5, 10, 5},
        {"left of the clip", -30, 2, -5, 8},
        {"below the clip", 2, 40, 8, 50},
    };
    for (const auto& c : cases) {
        Canvas canvas(20, 10);
        canvas.buffer.DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFF, 2, 0);
        EXPECT_TRUE(canvas.AllEqual(0)) << c.what;
        canvas.buffer.DrawLineAA(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFF, 0);
        // The first letter picks out "one point", the single case name that begins with an o; a
        // new name starting with o would skip this check too.
        if (c.what[0] != 'o') {
            EXPECT_TRUE(canvas.AllEqual(0)) << c.what;
        }
    }
    // DrawLineAA draws the end pixels of a single point.
    Canvas point(20, 10);
    point.buffer.DrawLineAA(10, 5, 10, 5, 0xFFFFFFFF, 0);
    EXPECT_FALSE(point.AllEqual(0));
}

// Both shares are cut to whole numbers, so a pair can add up to 254: y = 5.5 gives 127.5 twice and
// stores 127 twice, y = 5.25 gives 191.25 and 63.75 and stores 191 and 63.
TEST(DrawLine, HorizontalCoverageSplitsBetweenRows) {
    struct Case {
        float y;
        uint32_t row5, row6;
    } cases[] = {{5.0f, 255, 0}, {5.5f, 127, 127}, {5.25f, 191, 63}};
    for (const auto& c : cases) {
        Canvas canvas(30, 10);
        canvas.buffer.DrawLine(2, c.y, 25, c.y, 0xFF00FF00, 1, 0);
        EXPECT_EQ(canvas.Alpha(12, 5), c.row5) << c.y;
        EXPECT_EQ(canvas.Alpha(12, 6), c.row6) << c.y;
        EXPECT_EQ(canvas.At(12, 5) & 0xFFFFFF, 0x00FF00u) << c.y;
        EXPECT_EQ(canvas.At(12, 4), 0u) << c.y;
    }
}

TEST(DrawLine, WidthsOfTheTable) {
    // Interior rows around p = 5 (y = 5.0, f = 0) for each width: first and last covered row.
    struct Case {
        int width, top, bottom;
    } cases[] = {{1, 5, 6}, {2, 4, 6}, {3, 4, 7}, {4, 3, 7}, {5, 3, 8}, {6, 3, 8}};
    for (const auto& c : cases) {
        Canvas canvas(30, 14);
        canvas.buffer.DrawLine(2, 5, 25, 5, 0xFFFFFFFF, c.width, 0);
        int first = -1, last = -1;
        for (int row = 0; row < 14; ++row) {
            // The whole pixel is tested, not its alpha: white stored with coverage 0 is 0x00FFFFFF
            // and still counts as written, which puts the last row at 6 for width 1.
            if (canvas.At(12, row) == 0) continue;
            if (first < 0) first = row;
            last = row;
        }
        // A bottom edge pixel with coverage 0 is still written (alpha 0): look at writes.
        EXPECT_EQ(first, c.top) << c.width;
        EXPECT_EQ(last, c.bottom) << c.width;
        EXPECT_EQ(canvas.Alpha(12, c.top), 255u) << c.width;  // f = 0: the top edge is full
    }
    // Steep lines swap the axes.
    Canvas steep(10, 30);
    steep.buffer.DrawLine(5.5f, 2, 5.5f, 25, 0xFFFFFFFF, 1, 0);
    EXPECT_EQ(steep.Alpha(5, 12), 127u);
    EXPECT_EQ(steep.Alpha(6, 12), 127u);
}

TEST(DrawLine, LongLinesCostOnlyTheirVisiblePart) {
    Canvas canvas(30, 10);
    // The line spans two billion columns, of which 30 are visible; walking it from its real start
    // would stall the test.
    canvas.buffer.DrawLine(-1e9f, 5, 1e9f, 5, 0xFFFFFFFF, 1, 0);
    EXPECT_EQ(canvas.Alpha(0, 5), 255u);
    EXPECT_EQ(canvas.Alpha(29, 5), 255u);
}

TEST(PlotSplit, TwoPixelsShareTheCoverage) {
    Canvas canvas(4, 4);
    // The farther pixel gets the truncated share and the nearer one the remainder, so the pair
    // adds up to 255: 0.25 x 255 = 63.75 becomes 63 and leaves 192.
    canvas.buffer.PlotSplitVertical(1, 1.25f, 0, 0xFFFFFFFF);
    EXPECT_EQ(canvas.Alpha(1, 1), 192u);
    EXPECT_EQ(canvas.Alpha(1, 2), 63u);
    canvas.buffer.PlotSplitHorizontal(2.5f, 3, 0, 0xFFFFFFFF);
    EXPECT_EQ(canvas.Alpha(2, 3), 128u);
    EXPECT_EQ(canvas.Alpha(3, 3), 127u);
    canvas.buffer.PlotSplitVertical(NAN, 1, 0, 0xFFFFFFFF);
}

// A thickness of -1 gives a filled disc. The argument after the colour picks how pixels land: 0
// stores them and clears the rest of the scanned square, 1 blends them and leaves the rest, 2
// changes alpha but keeps the colour bytes already there.
TEST(DrawCircleAA, FilledDiscModes) {
    Canvas stored(12, 12, 0xFF123456);
    stored.buffer.DrawCircleAA(false, 6, 6, 3, -1, 0xFFFF0000, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(stored.At(6, 6), 0xFFFF0000u);
    EXPECT_EQ(stored.At(2, 2), 0u);           // corner of the scanned square cleared
    EXPECT_EQ(stored.At(0, 0), 0xFF123456u);  // outside the scanned square
    Canvas blended(12, 12, 0xFF000000);
    blended.buffer.DrawCircleAA(false, 6, 6, 3, -1, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(blended.At(6, 6), 0xFFFEFEFEu);  // blended with alpha 255
    EXPECT_EQ(blended.At(2, 2), 0xFF000000u);  // corners left alone
    uint32_t edge = blended.At(6, 9);          // centre (6.5, 9.5): d = 3.54, outside
    EXPECT_EQ(edge, 0xFF000000u);
    Canvas alpha(12, 12, 0xFF00FF00);
    alpha.buffer.DrawCircleAA(false, 6, 6, 3, -1, 0, 2, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(alpha.At(6, 6), 0xFF00FF00u);
    EXPECT_EQ(alpha.At(2, 2), 0x0000FF00u);
}

TEST(DrawCircleAA, RingsAndTheirGradients) {
    Canvas ring(20, 20);
    // Radius 8 and thickness 2 leave a band from 6 to 8. The centre of pixel 10,3 is 10.5,3.5,
    // about 6.52 from the ring's centre and so within the band.
    ring.buffer.DrawCircleAA(false, 10, 10, 8, 2, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, true);
    EXPECT_EQ(ring.At(10, 3), 0xFEFFFFFFu);  // fully covered band pixel: floor(255 x 255 / 256)
    EXPECT_EQ(ring.At(10, 10), 0u);          // hole cleared

    // t = r: the inner edge ramp of ri = 0 lowers the centre pixels.
    Canvas full(20, 20);
    full.buffer.DrawCircleAA(false, 10.5f, 10.5f, 5, 5, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, true);
    EXPECT_LT(full.Alpha(10, 10), 255u);

    // Kind 3 colours band pixels by x + y; colour1's alpha everywhere.
    Canvas grad(20, 20);
    grad.buffer.DrawCircleAA(false, 10, 10, 8, 3, 0xFFFFFFFF, 0, 3, 10, 0x80000000, 30, 0x00FFFFFF,
                             true);
    // The sums use pixel centres: 3.5 + 6.5 = 10 meets the first stop, and 16.5 + 14.5 = 31 lies
    // past the second at 30.
    uint32_t low = grad.At(3, 6);     // x + y = 10: colour1
    uint32_t high = grad.At(16, 14);  // x + y = 31: colour2
    EXPECT_EQ(low & 0xFFFFFF, 0u);
    EXPECT_EQ(high & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(high >> 24, 0u);  // colour2's alpha of 0 is not used
    EXPECT_LE(high >> 24, 0x80u);
    EXPECT_EQ(grad.At(10, 3) >> 24, 127u);  // floor(255 x 0x80 / 256)

    Canvas nan(8, 8);
    nan.buffer.DrawCircleAA(false, NAN, 4, 3, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, false);
    nan.buffer.DrawCircleAA(false, 4, 4, INFINITY, -1, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, false);
    EXPECT_TRUE(nan.AllEqual(0));
}

TEST(DrawCircleAA, LimitToClipOnlyNarrowsTheScan) {
    Canvas canvas(12, 12, 0xFF123456);
    canvas.buffer.SetClipRect(PRect(6, 0, 12, 12));
    canvas.buffer.DrawCircleAA(false, 6, 6, 3, -1, 0xFFFF0000, 0, 0, 0, 0, 0, 0, false);
    // This pixel's centre is 0.71 from the disc's, well inside the radius, so the clip alone keeps
    // it unchanged.
    EXPECT_EQ(canvas.At(5, 6), 0xFF123456u);  // never outside the clip
    EXPECT_EQ(canvas.At(6, 6), 0xFFFF0000u);
}

TEST(DrawDiscSampled, TakesItsColourFromTheColumnAtTheCentre) {
    // Black, except a vertical gradient of blue in the centre column.
    Canvas canvas(20, 20, 0xFF000000);
    for (int y = 0; y < 20; ++y)
        canvas.buffer.SetPixel(10, y, 0xFF000000u | static_cast<uint32_t>(y * 10));
    // Each row takes its colour from column 10 and blends it with weight 255 / 256: at row 7, 70 x
    // 255 / 256 gives 69. Column 8 was black before, so blue found there must come from the centre
    // column.
    canvas.buffer.DrawDiscSampled(false, 10, 10, 5, 1);
    for (int y = 7; y < 13; ++y)
        EXPECT_EQ(canvas.At(8, y), 0xFF000000u | static_cast<uint32_t>(y * 10 * 255 / 256)) << y;
    EXPECT_EQ(canvas.At(2, 2), 0xFF000000u);
}

TEST(DrawBall, ShadedTowardWhiteAtTheHighlight) {
    Canvas canvas(30, 30, 0xFF000000);
    canvas.buffer.DrawBall(15, 15, 10, 0xFF404040, true);
    uint32_t highlight = canvas.At(12, 12), rim = canvas.At(22, 22);
    EXPECT_GT(highlight & 0xFF, 0x40u);
    EXPECT_LT(rim & 0xFF, 0x40u);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    Canvas flat(30, 30, 0xFF000000);
    flat.buffer.DrawBall(15, 15, 10, 0xFF404040, false);
    EXPECT_EQ(flat.At(15, 15), 0xFF3F3F3Fu);
    flat.buffer.DrawBall(15, 15, 1e9f, 0xFFFFFFFF, false);  // huge: only the frame is visited
    EXPECT_EQ(flat.At(0, 0), 0xFFFEFEFEu);
}

TEST(FillConicGradient, InsideTheWedgeSlopesOutsideIsFlat) {
    Canvas canvas(20, 20);
    // The wedge from -pi/2 to 0 (upper right), measured back from its end.
    canvas.buffer.FillConicGradient(false, 10, 10, 1.5707964f, 6.2831855f, 0xFF000000, 0xFF0000FF,
                                    40, 0, 0, 0);
    EXPECT_EQ(canvas.At(2, 15), 0xFF0000FFu);  // lower left: outside
    // Seen from the centre, 15,4 lies up and right at 45 degrees, the middle of the wedge. It has
    // no blue although the outside is pure blue, so the slope does not run toward the outside
    // colour.
    uint32_t inside = canvas.At(15, 4);
    EXPECT_EQ(inside & 0xFF, 0u);
    EXPECT_GT((inside >> 16) & 0xFF, 0u);  // red grows with k
}

TEST(DegenerateShapes, DrawNothing) {
    struct Case {
        const char* what;
        float cx, cy, r, t;
    } cases[] = {
        {"negative radius", 10, 10, -3, -1},
        {"NaN radius", 10, 10, NAN, -1},
        {"far outside the frame", -100, -100, 5, -1},
    };
    for (const auto& c : cases) {
        // The background is not 0 because storing mode clears the scanned square to 0, which would
        // go unseen on an empty canvas.
        Canvas canvas(20, 20, 0x01020304);
        canvas.buffer.DrawCircleAA(false, c.cx, c.cy, c.r, c.t, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, true);
        canvas.buffer.DrawDiscSampled(false, c.cx, c.cy, c.r, 1);
        canvas.buffer.DrawBall(c.cx, c.cy, c.r, 0xFFFFFFFF, true);
        EXPECT_TRUE(canvas.AllEqual(0x01020304)) << c.what;
    }
    Canvas canvas(20, 20, 0x01020304);
    canvas.buffer.DrawCircleAA(false, 10, 10, 5, NAN, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, true);
    canvas.buffer.FillConicGradient(false, NAN, 3, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0);
    canvas.buffer.DrawLine(3, 3, 3, 3, 0xFFFFFFFF, 3, 1);
    EXPECT_TRUE(canvas.AllEqual(0x01020304));
}
