// What the mouse does to a transfer curve: curvature by wheel (a tenth in ln(shape) a
// notch) and by vertical drag (1 in 20 px), both within e^-2.5..e^2.5 and turned for a
// falling segment; dragged points push their neighbours and end points change value only;
// Ctrl-click and double click make and remove points (a double click drags the new
// S-curve point at once); right clicks switch a segment's type or straighten it; the hover
// highlight and cursor; the value label lives only while a press does; a press without a
// drag shows the help.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/editor/workspace/midi/TransferFunctionKit.h"

namespace {

using TransferFunctionEditing = TransferFunctionTest;

// The logarithm makes curvature symmetric around a straight segment: shape 1 gives 0, and the
// limits e^-2.5 and e^2.5 give -2.5 and 2.5. Point i holds the shape of the segment that runs from
// it to point i + 1.
float LogShape(const MultiSegmentCurve& curve, int32_t i) {
    return std::log(curve.GetPoint(i)->shape);
}

TEST_F(TransferFunctionEditing, TheWheelStepsLnShapeByATenthWithinTheLimits) {
    struct Case {
        const char* what;
        float from, to;  // the segment's values
        float delta;
        float step;  // expected change of ln(shape) per notch
    };
    // The sign flips with the segment's direction. One notch up takes a rising segment from shape
    // 1 to e^-0.1, about 0.905, and a falling one to e^0.1, about 1.105.
    const Case cases[] = {
        {"rising, up", 0, 1, 1, -0.1f},
        {"rising, down", 0, 1, -1, 0.1f},
        {"falling, up", 1, 0, 1, 0.1f},
        {"falling, down", 1, 0, -1, -0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(Curve({{0, c.from}, {1, c.to}}));
        // The height does not select the segment, only x does; 0.9 keeps the pointer away from
        // both end handles.
        const PPoint middle = PixelOf(0.5f, 0.9f);
        Wheel(middle, c.delta);
        EXPECT_NEAR(LogShape(C(), 0), c.step, 1e-5);
        EXPECT_EQ(changes_, 1);
        // With the first notch this makes 41, or 4.1 in ln(shape) if nothing held it, so the limit
        // of 2.5 is surely reached.
        for (int notch = 0; notch < 40; ++notch) Wheel(middle, c.delta);
        EXPECT_NEAR(LogShape(C(), 0), c.step > 0 ? 2.5f : -2.5f, 1e-5);
        // The count is compared with itself, since how many of the 41 notches took effect is not
        // what matters here.
        const int atLimit = changes_;
        Wheel(middle, c.delta);
        EXPECT_EQ(changes_, atLimit) << "a notch at the limit changes nothing";
    }
    Build(Curve({{0, 0}, {1, 1}}));
    // x 1 is the frame's right edge, where the last point begins no segment.
    Wheel(PixelOf(1, 0.5f), 1);
    EXPECT_EQ(C().GetPoint(0)->shape, 1.0f) << "past the last point lies no segment";
    EXPECT_EQ(changes_, 0);
}

TEST_F(TransferFunctionEditing, TwentyPixelsOfVerticalDragChangeLnShapeByOne) {
    struct Case {
        const char* what;
        float from, to;
        float pixels;  // down is positive
        float logShape;
    };
    // The result is pixels / 20, negated for a falling segment and then held: 400 px down would be
    // 20 and ends at 2.5.
    const Case cases[] = {
        {"rising, down", 0, 1, 20, 1},         {"rising, up", 0, 1, -20, -1},
        {"falling, down", 1, 0, 20, -1},       {"rising, far down", 0, 1, 400, 2.5f},
        {"rising, far up", 0, 1, -400, -2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(Curve({{0, c.from}, {1, c.to}}));
        const PPoint start = PixelOf(0.4f, 0.5f);
        // Drag first moves 8 px down to get past the slop, even when the target lies above. The
        // expected values still count from the press: 20 px up gives exactly -1, so the detour
        // leaves no trace.
        Drag(start, {PPoint(start.x, start.y + c.pixels)});
        EXPECT_NEAR(LogShape(C(), 0), c.logShape, 1e-5);
        EXPECT_GT(changes_, 0);
        EXPECT_EQ(W().CursorKind(), 0) << "the arrow again once the drag ends";
    }
}

TEST_F(TransferFunctionEditing, ADraggedPointPushesItsNeighboursAlong) {
    Build(Curve({{0, 0}, {0.25f, 0.2f}, {0.5f, 0.5f}, {0.75f, 0.7f}, {1, 1}}));
    Drag(At(1), {PixelOf(0.9f, 0.3f)});
    ASSERT_EQ(C().CountPoints(), 5);
    // Points 2 and 3, at 0.5 and 0.75, lie left of the target 0.9 and are carried to it; the end
    // point at 1 is not reached. Points may share an x.
    const float xs[] = {0, 0.9f, 0.9f, 0.9f, 1};
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(C().GetPoint(i)->x, xs[i], 1e-5) << i;
    EXPECT_NEAR(C().GetPoint(1)->value, 0.3f, 1e-5);
    EXPECT_NEAR(C().GetPoint(2)->value, 0.5f, 1e-5) << "a pushed point keeps its value";

    // Points 1 to 3 now share x 0.9, and only their values 0.3, 0.5 and 0.7 keep the handles
    // apart, so At(3) still grabs the right one. The second position lies outside the frame and
    // tests the clamping of both coordinates.
    Drag(At(3), {PixelOf(0.1f, 0.6f), PixelOf(-0.5f, 1.5f)});
    const float back[] = {0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(C().GetPoint(i)->x, back[i], 1e-5) << i;
    EXPECT_EQ(C().GetPoint(3)->value, 1.0f) << "held in 0..1";
}

TEST_F(TransferFunctionEditing, EndPointsChangeTheirValueOnly) {
    Build(Curve({{0, 0.1f}, {0.5f, 0.5f}, {1, 0.9f}}));
    // The pointer goes past the inner point at 0.5, which would push it if the end point followed
    // in x.
    Drag(At(0), {PixelOf(0.6f, 0.6f)});
    EXPECT_EQ(C().GetPoint(0)->x, 0.0f);
    EXPECT_NEAR(C().GetPoint(0)->value, 0.6f, 1e-5);
    EXPECT_EQ(C().GetPoint(1)->x, 0.5f) << "nothing pushed";
    Drag(At(2), {PixelOf(0.2f, 0.25f)});
    EXPECT_EQ(C().GetPoint(2)->x, 1.0f);
    EXPECT_NEAR(C().GetPoint(2)->value, 0.25f, 1e-5);
    EXPECT_EQ(C().GetPoint(1)->x, 0.5f);
}

TEST_F(TransferFunctionEditing, ADoubleClickAddsAStraightSCurvePointAndDragsIt) {
    Build(Curve({{0, 0}, {1, 1}}));
    // Press is used directly because Drag would add its 8 px step; the way to the target is long
    // enough to start the drag by itself.
    Press(PixelOf(0.6f, 0.2f), {PixelOf(0.7f, 0.4f)}, 0, 2);
    ASSERT_EQ(C().CountPoints(), 3);
    const CurvePoint& added = *C().GetPoint(1);
    EXPECT_NEAR(added.x, 0.7f, 1e-5) << "dragged at once";
    EXPECT_NEAR(added.value, 0.4f, 1e-5);
    EXPECT_EQ(added.type, kCurveSCurve);
    EXPECT_EQ(added.shape, 1.0f);
    EXPECT_EQ(added.flag, 1) << "highlighted";
    EXPECT_EQ(editor_->HighlightedPoint(), 1);

    // The new point at 0.3 takes index 1 and moves the earlier one to index 2, so `added` is not
    // read after this click.
    Click(PixelOf(0.3f, 0.8f), kCtrl);
    ASSERT_EQ(C().CountPoints(), 4) << "Ctrl-click adds too";
    EXPECT_NEAR(C().GetPoint(1)->x, 0.3f, 1e-5);
    EXPECT_NEAR(C().GetPoint(1)->value, 0.8f, 1e-5);
    EXPECT_EQ(C().GetPoint(2)->flag, 0) << "one point is highlighted at a time";
}

TEST_F(TransferFunctionEditing, CtrlClickAndDoubleClickRemoveInnerPointsOnly) {
    Build(Curve({{0, 0}, {0.3f, 0.2f}, {0.6f, 0.5f}, {1, 1}}));
    Click(At(1), kCtrl);
    EXPECT_EQ(C().CountPoints(), 3);
    // Removing the point at 0.3 moved the one at 0.6 down to index 1, so the same index now names
    // another point.
    Click(At(1), 0, 2);
    EXPECT_EQ(C().CountPoints(), 2);
    // Clears the two removals from the count, leaving only the refused clicks to be checked. After
    // them At(1) is the last point.
    changes_ = 0;
    Click(At(0), kCtrl);
    Click(At(1), 0, 2);
    EXPECT_EQ(C().CountPoints(), 2) << "the end points stay";
    EXPECT_EQ(changes_, 0);
}

TEST_F(TransferFunctionEditing, RightClicksSwitchTheSegmentTypeAndCtrlStraightensIt) {
    MultiSegmentCurve curve = Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}});
    // A shape other than 1 lets the straightening below show.
    curve.GetPoint(1)->shape = 3;
    curve.GetPoint(1)->type = kCurveHold;
    Build(std::move(curve));
    const PPoint first = PixelOf(0.25f, 0.9f);
    // The last argument is the button mask, 2 for the right button. The segment's type is kept in
    // its left point, hence point 0 for x 0.25.
    Click(first, 0, 1, 2);
    EXPECT_EQ(C().GetPoint(0)->type, kCurveSCurve);
    Click(first, 0, 1, 2);
    EXPECT_EQ(C().GetPoint(0)->type, kCurvePower);
    const PPoint second = PixelOf(0.75f, 0.1f);
    Click(second, 0, 1, 2);
    EXPECT_EQ(C().GetPoint(1)->type, kCurveHold) << "other types stay";
    Click(second, kCtrl, 1, 2);
    EXPECT_EQ(C().GetPoint(1)->shape, 1.0f);
    // One change per right click, including the one that left the hold type as it was.
    EXPECT_EQ(changes_, 4);
}

TEST_F(TransferFunctionEditing, HoverHighlightsAPointWithItsCursor) {
    Build(Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    Hover(At(1));
    EXPECT_EQ(editor_->HighlightedPoint(), 1);
    EXPECT_EQ(C().GetPoint(1)->flag, 1);
    EXPECT_EQ(W().CursorKind(), 3) << "an inner point moves both ways";
    Hover(At(2));
    EXPECT_EQ(C().GetPoint(1)->flag, 0);
    EXPECT_EQ(C().GetPoint(2)->flag, 1);
    EXPECT_EQ(W().CursorKind(), 2) << "an end point moves vertically";
    Hover(PixelOf(0.25f, 0.9f));
    EXPECT_EQ(editor_->HighlightedPoint(), -1);
    // The flag in the curve is what the drawing colours a handle by, so it has to be cleared
    // together with the editor's index.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(C().GetPoint(i)->flag, 0);
    EXPECT_EQ(W().CursorKind(), 0);
}

TEST_F(TransferFunctionEditing, TheValueLabelFollowsAPressedPointAndClosesWithThePress) {
    Build(Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    std::vector<float> asked;
    // Records each x the editor asks a text for, which shows both when the label is updated and
    // for which position.
    editor_->valueFormatter = [&asked](float x, PString& text) {
        asked.push_back(x);
        text = PString::Format("%.2f", x);
    };
    const int layers = W().CountLayers();
    Drag(At(2), {PixelOf(0.5f, 0.5f)});
    ASSERT_FALSE(asked.empty());
    for (float x : asked) EXPECT_EQ(x, 1.0f) << "the last point shows x 1 wherever it goes";
    // The fixture samples the layer count in the sleep function, the only moment a test can look
    // inside a press that has not returned.
    EXPECT_GT(layersDuringPress_, layers) << "open while the press lasts";
    EXPECT_EQ(W().CountLayers(), layers) << "closed when it ends";

    asked.clear();
    Drag(At(1), {PixelOf(0.25f, 0.5f)});
    // At least one request comes from the press itself and one from the drag, so front and back
    // are different calls.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.front(), 0.5f) << "the point's own x at the press";
    EXPECT_NEAR(asked.back(), 0.25f, 1e-5);
    EXPECT_EQ(W().CountLayers(), layers);

    asked.clear();
    Click(PixelOf(0.25f, 0.9f));
    EXPECT_TRUE(asked.empty()) << "a press beside the points shows no value";
}

TEST_F(TransferFunctionEditing, APressWithoutADragShowsTheHelpAndChangesNothing) {
    Build(Curve({{0, 0}, {1, 1}}));
    // An empty path reports the button as released from the start, so the press ends without a
    // drag.
    Click(PixelOf(0.5f, 0.9f));
    EXPECT_TRUE(W().IsHelpShowing());
    EXPECT_EQ(C().CountPoints(), 2);
    EXPECT_EQ(C().GetPoint(0)->shape, 1.0f);
    EXPECT_EQ(changes_, 0);
}

TEST_F(TransferFunctionEditing, WithoutAFormatterNoLabelOpens) {
    Build(Curve({{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    const int layers = W().CountLayers();
    Drag(At(1), {PixelOf(0.3f, 0.5f)});
    // The highest count seen during the drag equals the one before it, so no layer was added even
    // briefly.
    EXPECT_EQ(layersDuringPress_, layers);
}

}  // namespace
