/*
 * Checks line clipping, the distance from a point to a segment, pixel-exact lines and strokes
 * shaded by distance. ClipLineToRect moves the two end points in place and returns whether any
 * part of the line is left. DrawLineClipped is judged by how many pixels it sets and by one end
 * pixel. The strokes take a list of segments held in PRects, running from left,top to
 * right,bottom, and DrawCurveAA also depends on the order of that list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ui/Canvas.h"
#include "ui/core/draw/LineClipping.h"

// The rectangle's right and bottom edges count as inside, so clipped ends land on 10. A rejected
// line keeps its original points, which is why e1 and e2 repeat the input in those rows.
TEST(ClipLineToRect, CasesOfTheAlgorithm) {
    struct Case {
        const char* what;
        PPoint p1, p2;
        bool kept;
        PPoint e1, e2;
    } cases[] = {
        {"horizontal through", {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
        {"misses the corner", {-5, -5}, {-1, 20}, false, {-5, -5}, {-1, 20}},
        {"a point inside", {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},
        {"a point outside", {-3, 3}, {-3, 3}, false, {-3, 3}, {-3, 3}},
        {"leaving to the right", {5, 5}, {20, 5}, true, {5, 5}, {10, 5}},
        {"vertical through", {4, -10}, {4, 30}, true, {4, 0}, {4, 10}},
        {"vertical beside", {14, -10}, {14, 30}, false, {14, -10}, {14, 30}},
        {"inside", {1, 2}, {8, 9}, true, {1, 2}, {8, 9}},
        {"diagonal leaving", {5, 5}, {15, 15}, true, {5, 5}, {10, 10}},
        {"diagonal entering", {-5, -5}, {5, 5}, true, {0, 0}, {5, 5}},
        {"diagonal across", {-5, -5}, {15, 15}, true, {0, 0}, {10, 10}},
        {"NaN end", {NAN, 1}, {5, 5}, false, {NAN, 1}, {5, 5}},
    };
    PRect r(0, 0, 10, 10);
    for (const auto& c : cases) {
        PPoint a = c.p1, b = c.p2;
        EXPECT_EQ(ClipLineToRect(r, a, b), c.kept) << c.what;
        // Comparing with NaN fails whatever the result, so this case checks the return value
        // alone.
        if (std::isnan(c.e1.x)) continue;
        EXPECT_NEAR(a.x, c.e1.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.y, c.e1.y, 1e-4f) << c.what;
        EXPECT_NEAR(b.x, c.e2.x, 1e-4f) << c.what;
        EXPECT_NEAR(b.y, c.e2.y, 1e-4f) << c.what;
    }
    EXPECT_FLOAT_EQ(PointToSegmentDistance(PPoint(5, 8), PPoint(0, 5), PPoint(20, 5)), 3.0f);
    // The nearest point of the segment is its end 0,5, not the foot on the endless line: sides 3
    // and 4 give 5. The segment of length 0 below gives 5 the same way, without dividing by its
    // length.
    EXPECT_FLOAT_EQ(PointToSegmentDistance(PPoint(-3, 1), PPoint(0, 5), PPoint(20, 5)), 5.0f);
    EXPECT_FLOAT_EQ(PointToSegmentDistance(PPoint(3, 9), PPoint(0, 5), PPoint(0, 5)), 5.0f);
}

// Both ends are drawn, so the pixel count is the longer side plus one: 2,10 to 4,1 spans 9 rows
// and sets 10 pixels.
TEST(DrawLineClipped, BresenhamInAllOctantsWithBothEnds) {
    struct Case {
        const char* what;
        PPoint p1, p2;
        int pixels;
        int lastColumn, lastRow;
    } cases[] = {
        {"horizontal", {0, 0}, {10, 0}, 11, 10, 0}, {"vertical up", {3, 9}, {3, 2}, 8, 3, 2},
        {"diagonal", {0, 0}, {6, 6}, 7, 6, 6},      {"shallow down", {0, 0}, {10, 4}, 11, 10, 4},
        {"shallow up", {0, 8}, {10, 4}, 11, 10, 4}, {"steep up", {2, 10}, {4, 1}, 10, 4, 1},
        {"steep down", {2, 1}, {4, 10}, 10, 4, 10}, {"right to left", {10, 0}, {0, 0}, 11, 10, 0},
    };
    for (const auto& c : cases) {
        Canvas canvas(20, 20);
        canvas.buffer.DrawLineClipped(PRect(0, 0, 20, 20), c.p1, c.p2, 0, 0xFFFFFFFF);
        int count = 0;
        for (uint32_t p : canvas.memory) count += p != 0;
        EXPECT_EQ(count, c.pixels) << c.what;
        EXPECT_EQ(canvas.At(c.lastColumn, c.lastRow), 0xFFFFFFFFu) << c.what;
    }
    Canvas clipped(20, 20);
    clipped.buffer.DrawLineClipped(PRect(0, 0, 5, 20), PPoint(0, 3), PPoint(19, 3), 0, 0xFFFFFFFF);
    EXPECT_EQ(clipped.At(5, 3), 0xFFFFFFFFu);  // the clip grows by half a pixel
    EXPECT_EQ(clipped.At(6, 3), 0u);
    Canvas blended(4, 1, 0xFF000000);
    blended.buffer.DrawLineClipped(PRect(0, 0, 4, 1), PPoint(0, 0), PPoint(3, 0), 1, 0x80FFFFFF);
    EXPECT_EQ(blended.At(2, 0), 0xFF7F7F7Fu);
    // Mode 2 draws nothing here: opaque white would otherwise replace the 0x7F left by the blend.
    blended.buffer.DrawLineClipped(PRect(0, 0, 4, 1), PPoint(0, 0), PPoint(3, 0), 2, 0xFFFFFFFF);
    EXPECT_EQ(blended.At(2, 0), 0xFF7F7F7Fu);
}

// Alpha falls from full to 0 between half a pixel inside and half a pixel outside the distance
// 1.0. Row 5 is at distance 0 and full, rows 4 and 6 are at distance 1 and get half (127), row 3
// is at 2 and gets nothing. Rows 4 and 6 match because distance is taken from whole pixel
// coordinates, not pixel centres.
TEST(DistanceStrokes, RampOverOnePixelAtTheEdge) {
    TArray<PRect> line;
    line.AddItem(PRect(0, 5, 20, 5));
    for (bool curve : {false, true}) {
        Canvas canvas(20, 10);
        if (curve) {
            canvas.buffer.DrawCurveAA(line, 1.0f, 0xFFFF0000, 0);
        } else {
            canvas.buffer.DrawPolylineAA(line, 1.0f, 0xFFFF0000, 0);
        }
        EXPECT_EQ(canvas.At(10, 5), 0xFFFF0000u) << curve;
        EXPECT_EQ(canvas.At(10, 4), 0x7FFF0000u) << curve;
        EXPECT_EQ(canvas.At(10, 6), 0x7FFF0000u) << curve;
        EXPECT_EQ(canvas.At(10, 3), 0u) << curve;
    }
    TArray<PRect> none;
    Canvas empty(5, 5);
    empty.buffer.DrawPolylineAA(none, 1.0f, 0xFFFFFFFF, 0);
    empty.buffer.DrawCurveAA(none, 1.0f, 0xFFFFFFFF, 0);
    EXPECT_TRUE(empty.AllEqual(0));
}

// Callers must pass segments in path order. In the list a, d, b, c the segment that follows a on
// the path is not next to it, so the search misses it and leaves holes in row 2.
TEST(DistanceStrokes, CurveTestsOnlyNeighbouringSegments) {
    TArray<PRect> ordered, shuffled;
    PRect a(0, 2, 10, 2), b(10, 2, 20, 2), c(20, 2, 30, 2), d(30, 2, 40, 2);
    for (PRect s : {a, b, c, d}) ordered.AddItem(s);
    for (PRect s : {a, d, b, c}) shuffled.AddItem(s);
    Canvas good(40, 5), gaps(40, 5);
    good.buffer.DrawCurveAA(ordered, 1.0f, 0xFFFFFFFF, 0);
    gaps.buffer.DrawCurveAA(shuffled, 1.0f, 0xFFFFFFFF, 0);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(good.At(x, 2), 0xFFFFFFFFu) << x;
    int missing = 0;
    for (int x = 0; x < 40; ++x) missing += gaps.At(x, 2) == 0;
    EXPECT_GT(missing, 0);
}
