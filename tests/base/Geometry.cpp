/*
 * Pins down the arithmetic of the float point and rectangle types: rounding, distances, edges,
 * fitting and set operations. Tests build small values, call an operation and compare points and
 * rectangles through two helpers that print both sides on failure. Several operations change their
 * receiver and also return it, so some checks look at the returned value first and at the object
 * afterwards. The tests share nothing but a constant for the invalid rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/geometry/PPoint.h"
#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

namespace {

::testing::AssertionResult SameRect(const PRect& actual, const PRect& expected) {
    // The four edges are compared one by one because PRect's own operator== holds any two invalid
    // rectangles equal, so a wrong invalid result would slip through it.
    if (actual.left == expected.left && actual.top == expected.top &&
        actual.right == expected.right && actual.bottom == expected.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
           << actual.bottom << ") != (" << expected.left << ", " << expected.top << ", "
           << expected.right << ", " << expected.bottom << ")";
}

::testing::AssertionResult SamePoint(PPoint actual, PPoint expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") != ("
                                         << expected.x << ", " << expected.y << ")";
}

// Right and bottom lie one below left and top. A default PRect has these edges, and an
// intersection without overlap returns them.
const PRect kInvalid(0, 0, -1, -1);

}  // namespace

TEST(PPoint, ArithmeticAndRounding) {
    PPoint a(1.5f, -2.0f);
    PPoint b(0.5f, 4.0f);
    EXPECT_TRUE(SamePoint(a + b, PPoint(2.0f, 2.0f)));
    EXPECT_TRUE(SamePoint(a - b, PPoint(1.0f, -6.0f)));
    a += b;
    EXPECT_TRUE(SamePoint(a, PPoint(2.0f, 2.0f)));
    a -= b;
    EXPECT_TRUE(SamePoint(a, PPoint(1.5f, -2.0f)));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(SamePoint(PPoint(), PPoint(0, 0)));

    // Rounding is floor(x + 0.5): -0.5 becomes 0 and 2.5 becomes 3, so halves go up, not away from
    // zero.
    EXPECT_TRUE(SamePoint(PPoint(-0.5f, 2.5f).Rounded(), PPoint(0, 3)));
    EXPECT_TRUE(SamePoint(PPoint(-1.0f, 1.0f).ScaleFloor(0.5f), PPoint(-1, 0)));
    PPoint p(-1.25f, 7.75f);
    // Floor also changes p itself, so a caller who still needs the fractions has to copy the point
    // first.
    EXPECT_TRUE(SamePoint(p.Floor(), PPoint(-2, 7)));
    EXPECT_TRUE(SamePoint(p, PPoint(-2, 7)));

    // Beyond the 32-bit range (and NaN) floor leaves the value alone.
    PPoint huge(3e10f, -3e10f);
    EXPECT_TRUE(SamePoint(huge.Rounded(), PPoint(3e10f + 0.5f, -3e10f + 0.5f)));
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(PPoint(nan, 0).Floor().x));

    EXPECT_FLOAT_EQ(PPoint(1, 1).DistanceTo(PPoint(4, 5)), 5.0f);
    EXPECT_STREQ(PPoint(1, 2).Dump().String(), "");
}

TEST(PPoint, DistanceToSegment) {
    // The foot of the perpendicular from p is held between a and b. For p = (15, 5) it would fall
    // at x = 15, is pulled back to 10, and the offsets 5 and 5 give the square root of 50.
    struct Case {
        PPoint a, b, p;
        float distance;
        PPoint nearest;
    } cases[] = {
        {{0, 0}, {0, 0}, {5, 5}, std::sqrt(50.0f), {0, 0}},     // degenerate segment
        {{0, 0}, {10, 0}, {5, 5}, 5.0f, {5, 0}},                // inside the span
        {{0, 0}, {10, 0}, {15, 5}, std::sqrt(50.0f), {10, 0}},  // beyond the end
        {{0, 0}, {10, 0}, {-3, -4}, 5.0f, {0, 0}},              // before the start
        {{0, 0}, {10, 10}, {10, 0}, std::sqrt(50.0f), {5, 5}},  // diagonal
        {{2, 2}, {2, 8}, {2, 5}, 0.0f, {2, 5}},                 // on the segment
    };
    for (const Case& c : cases) {
        // No row expects -99, so an output that is left unwritten shows up as a mismatch.
        PPoint nearest(-99, -99);
        EXPECT_FLOAT_EQ(DistanceToSegment(c.a, c.b, c.p, &nearest), c.distance);
        EXPECT_TRUE(SamePoint(nearest, c.nearest));

        float nx = -99;
        float ny = -99;
        EXPECT_FLOAT_EQ(DistanceToSegment(c.a.x, c.a.y, c.b.x, c.b.y, c.p.x, c.p.y, &nx, &ny),
                        c.distance);
        EXPECT_TRUE(SamePoint(PPoint(nx, ny), c.nearest));
        EXPECT_FLOAT_EQ(c.p.DistanceToSegment(c.a.x, c.a.y, c.b.x, c.b.y), c.distance);
        EXPECT_FLOAT_EQ(DistanceToSegment(c.a, c.b, c.p, nullptr), c.distance);
    }
}

TEST(PRect, ConstructionValidityAndSize) {
    EXPECT_TRUE(SameRect(PRect(), kInvalid));
    EXPECT_FALSE(PRect().IsValid());
    EXPECT_TRUE(PRect(3, 3, 3, 3).IsValid());
    EXPECT_FALSE(PRect(3, 3, 3, 3).HasArea());
    EXPECT_TRUE(PRect(0, 0, 1, 1).HasArea());

    EXPECT_TRUE(SameRect(PRect(PPoint(4, 5)), PRect(4, 5, 4, 5)));
    EXPECT_TRUE(SameRect(PRect(PPoint(10, 2), PPoint(3, 8)), PRect(3, 2, 10, 8)));
    PRect r;
    r = PPoint(7, 8);
    EXPECT_TRUE(SameRect(r, PRect(7, 8, 7, 8)));
    PRect reversed(10, 8, 3, 2);
    EXPECT_TRUE(SameRect(reversed.Normalize(), PRect(3, 2, 10, 8)));
    EXPECT_TRUE(SameRect(reversed, PRect(3, 2, 10, 8)));

    PRect box(1.5f, 2.0f, 11.75f, 7.25f);
    EXPECT_FLOAT_EQ(box.Width(), 10.25f);
    EXPECT_FLOAT_EQ(box.Height(), 5.25f);
    // The integer sizes drop the fraction, 10.25 to 10 and 5.25 to 5. The area then counts one
    // more each way: 6 x 11 = 66, not 50.
    EXPECT_EQ(box.IntegerWidth(), 10);
    EXPECT_EQ(box.IntegerHeight(), 5);
    EXPECT_EQ(box.IntegerArea(), 6 * 11);
    EXPECT_TRUE(SamePoint(box.Size(), PPoint(10.25f, 5.25f)));
    // Sizes beyond int32 saturate instead of wrapping.
    EXPECT_EQ(PRect(0, 0, 1e12f, 1).IntegerWidth(), INT32_MAX);
    EXPECT_EQ(PRect(0, 0, 1e5f, 1e5f).IntegerArea(), INT32_MAX);
    EXPECT_STREQ(box.Dump().String(), "");
}

TEST(PRect, CornersAndCentres) {
    // Width 5 and height 11 put the middle at (2.5, 15.5). Centres are floored to (2, 15), and
    // both halves share row 15, so they meet without a gap and the lower one is a row taller.
    PRect r(0, 10, 5, 21);
    EXPECT_TRUE(SamePoint(r.LeftTop(), PPoint(0, 10)));
    EXPECT_TRUE(SamePoint(r.RightTop(), PPoint(5, 10)));
    EXPECT_TRUE(SamePoint(r.LeftBottom(), PPoint(0, 21)));
    EXPECT_TRUE(SamePoint(r.RightBottom(), PPoint(5, 21)));
    EXPECT_TRUE(SamePoint(r.CenterTop(), PPoint(2, 10)));
    EXPECT_TRUE(SamePoint(r.CenterBottom(), PPoint(2, 21)));
    EXPECT_TRUE(SamePoint(r.LeftCenter(), PPoint(0, 15)));
    EXPECT_TRUE(SamePoint(r.RightCenter(), PPoint(5, 15)));
    EXPECT_TRUE(SamePoint(r.Center(), PPoint(2, 15)));
    EXPECT_TRUE(SameRect(r.TopHalf(), PRect(0, 10, 5, 15)));
    EXPECT_TRUE(SameRect(r.BottomHalf(), PRect(0, 15, 5, 21)));
}

TEST(PRect, ContainmentIsHalfOpen) {
    // Left and top edges belong to the rectangle, right and bottom do not, so two rectangles that
    // share an edge do not both claim a point on it.
    PRect r(0, 0, 10, 10);
    struct Case {
        PPoint p;
        bool inside;
    } cases[] = {{{0, 0}, true},   {{9.9f, 5}, true},   {{10, 5}, false},
                 {{5, 10}, false}, {{-0.1f, 5}, false}, {{5, -0.1f}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(r.ContainsPoint(c.p), c.inside);
    }
    EXPECT_TRUE(r.ContainsY(0));
    EXPECT_FALSE(r.ContainsY(10));

    PPoint p(12, -3);
    // Constrain moves p itself and may put it on the far edges, so the outcome (10, 0) is a point
    // that Contains rejects.
    EXPECT_TRUE(SamePoint(r.Constrain(p), PPoint(10, 0)));
    EXPECT_TRUE(SamePoint(p, PPoint(10, 0)));

    EXPECT_FLOAT_EQ(r.DistanceTo(PPoint(13, 14)), 5.0f);
    EXPECT_FLOAT_EQ(r.DistanceTo(PPoint(5, 12)), 2.0f);
    EXPECT_FLOAT_EQ(r.DistanceTo(PPoint(-4, 5)), 4.0f);
    EXPECT_FLOAT_EQ(r.DistanceTo(PPoint(5, 5)), 0.0f);
    EXPECT_FLOAT_EQ(r.DistanceTo(PPoint(10, 5)), 0.0f);  // on the right edge, outside
}

TEST(PRect, MovingAndResizing) {
    PRect r(0, 0, 10, 10);
    EXPECT_TRUE(SameRect(r.InsetCopy(2, 3), PRect(2, 3, 8, 7)));
    EXPECT_TRUE(SameRect(r, PRect(0, 0, 10, 10)));
    EXPECT_TRUE(SameRect(PRect(r).InsetBy(-1, -1), PRect(-1, -1, 11, 11)));
    EXPECT_TRUE(SameRect(PRect(r).InsetBy(PPoint(1, 2)), PRect(1, 2, 9, 8)));
    EXPECT_TRUE(SameRect(PRect(r).OffsetBy(3, -2), PRect(3, -2, 13, 8)));
    EXPECT_TRUE(SameRect(PRect(r).OffsetBy(PPoint(1, 1)), PRect(1, 1, 11, 11)));
    EXPECT_TRUE(SameRect(PRect(2, 2, 5, 6).OffsetTo(PPoint(10, 20)), PRect(10, 20, 13, 24)));
    EXPECT_TRUE(SameRect(r + PPoint(5, 5), PRect(5, 5, 15, 15)));
    // Scaling works about the centre (5, 5), not the origin, so half the size leaves a margin of
    // 2.5 on either side.
    EXPECT_TRUE(SameRect(PRect(r).ScaleBy(0.5f), PRect(2.5f, 2.5f, 7.5f, 7.5f)));
    EXPECT_TRUE(SameRect(PRect(r).MoveLeftEdgeBy(2), PRect(2, 0, 10, 10)));
    EXPECT_TRUE(SameRect(PRect(r).MoveRightEdgeBy(-2), PRect(0, 0, 8, 10)));

    EXPECT_TRUE(SameRect(PRect(0, 0, 5, 5).CenterIn(r), PRect(2, 2, 7, 7)));
    // The smaller ratio decides the scale: min(100 / 20, 100 / 10) = 5 makes 100 x 50, and the 50
    // left over is split into 25 above and 25 below.
    EXPECT_TRUE(
        SameRect(PRect(0, 0, 20, 10).FitCenteredIn(PRect(0, 0, 100, 100)), PRect(0, 25, 100, 75)));
    EXPECT_TRUE(
        SameRect(PRect(0, 0, 10, 20).FitCenteredIn(PRect(0, 0, 100, 100)), PRect(25, 0, 75, 100)));
    // A point has no shape to fit: it is only centred.
    PRect dot = PRect(3, 3, 3, 3).FitCenteredIn(PRect(0, 0, 10, 10));
    EXPECT_TRUE(SameRect(dot, PRect(5, 5, 5, 5)));

    EXPECT_TRUE(SameRect(PRect(0.5f, 1.5f, 9.2f, 9.8f).RoundOut(), PRect(0, 1, 10, 10)));
    // An invalid rectangle comes back untouched; rounding would have made its far edges 2.
    EXPECT_TRUE(SameRect(PRect(5, 5, 1.5f, 1.5f).RoundOut(), PRect(5, 5, 1.5f, 1.5f)));
}

TEST(PRect, ConstrainSizeAndMoveInside) {
    PRect limits(10, 20, 50, 60);  // min width, min height, max width, max height
    struct Case {
        PRect in, out;
    } sizes[] = {
        {{0, 0, 5, 5}, {0, 0, 10, 20}},
        {{0, 0, 100, 100}, {0, 0, 50, 60}},
        {{1, 1, 31, 41}, {1, 1, 31, 41}},
        {{0, 0, -1, -1}, {0, 0, -1, -1}},
    };
    // Left and top stay put while the far edges move, so 5 x 5 grows to 10 x 20. An invalid
    // rectangle is not given a size.
    for (const Case& c : sizes) EXPECT_TRUE(SameRect(PRect(c.in).ConstrainSize(limits), c.out));

    PRect bounds(0, 0, 100, 50);
    Case moves[] = {
        {{90, 45, 110, 55}, {80, 40, 100, 50}},  // overhangs right and bottom
        {{-5, -5, 5, 5}, {0, 0, 10, 10}},        // overhangs left and top
        {{10, 10, 20, 20}, {10, 10, 20, 20}},    // already inside
        {{-20, 0, 200, 10}, {0, 0, 220, 10}},    // wider than the bounds: left aligned
    };
    // The size is kept and only the position changes. When both sides overhang, the left edge
    // wins: -20..200 moves by 20 to 0..220 and still sticks out at the right.
    for (const Case& c : moves) EXPECT_TRUE(SameRect(PRect(c.in).MoveInside(bounds), c.out));
}

TEST(PRect, Parts) {
    PRect r(10, 20, 30, 60);
    EXPECT_TRUE(SameRect(r.WithLeft(0), PRect(0, 20, 30, 60)));
    EXPECT_TRUE(SameRect(r.WithTop(0), PRect(10, 0, 30, 60)));
    // One edge is replaced and nothing is sorted, so a right edge of 0 with the left at 10 makes
    // an invalid rectangle.
    EXPECT_TRUE(SameRect(r.WithRight(0), PRect(10, 20, 0, 60)));
    EXPECT_TRUE(SameRect(r.WithBottom(0), PRect(10, 20, 30, 0)));
    EXPECT_TRUE(SameRect(r.WithWidth(5), PRect(10, 20, 15, 60)));
    EXPECT_TRUE(SameRect(r.LeftPart(5), PRect(10, 20, 15, 60)));
    EXPECT_TRUE(SameRect(r.RightPart(5), PRect(25, 20, 30, 60)));
    EXPECT_TRUE(SameRect(r.TopPart(5), PRect(10, 20, 30, 25)));
    EXPECT_TRUE(SameRect(r.BottomPart(5), PRect(10, 55, 30, 60)));
}

TEST(PRect, UnionIntersectionAndEquality) {
    PRect a(0, 0, 10, 10);
    struct Case {
        PRect other, unite, intersect;
    } cases[] = {
        {{5, 5, 15, 15}, {0, 0, 15, 15}, {5, 5, 10, 10}},
        {{10, 0, 20, 10}, {0, 0, 20, 10}, kInvalid},  // touching edge: no overlap
        {{20, 20, 30, 30}, {0, 0, 30, 30}, kInvalid},
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
        {{5, 5, 5, 15}, {0, 0, 10, 15}, kInvalid},  // zero width
        {kInvalid, kInvalid, kInvalid},
    };
    for (const Case& c : cases) {
        // Union takes the outer edges, even of a zero-width operand, but an invalid operand makes
        // the outcome invalid instead of being ignored. Both orders are tried because neither
        // operator may depend on it.
        EXPECT_TRUE(SameRect(a | c.other, c.unite));
        EXPECT_TRUE(SameRect(c.other | a, c.unite));
        EXPECT_TRUE(SameRect(a & c.other, c.intersect));
        EXPECT_TRUE(SameRect(c.other & a, c.intersect));
    }

    EXPECT_TRUE(SameRect(a | PPoint(15, -5), PRect(0, -5, 15, 10)));
    // Adding a point to an invalid rectangle starts it afresh at that point, unlike the union of
    // two rectangles, so a bounding box can grow from a default PRect.
    EXPECT_TRUE(SameRect(kInvalid | PPoint(3, 4), PRect(3, 4, 3, 4)));

    EXPECT_TRUE(a == PRect(0, 0, 10, 10));
    EXPECT_TRUE(a != PRect(0, 0, 10, 11));
    EXPECT_TRUE(PRect() == PRect(5, 5, 1, 1));  // any two invalid rectangles
    EXPECT_TRUE(a != PRect());
    EXPECT_TRUE(PRect() != a);
}
