// Editing a curve with the mouse: deleting, inserting and dragging points (neighbours
// pushed, limits, snapping, the refitted top), bending segments by drag and wheel within
// their limits, and editors that are too small or have no value range to edit on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>

#include "synth/curves/FreqEnvelopeArray.h"
#include "tests/editor/curves/curve/CurveEditorKit.h"

namespace {

using CurveEditing = CurveEditorTest;

// A press on a point deletes it with Ctrl or as a double click. Index 0 is refused in every case,
// the last point only while its pin flag is set, and the pin does not protect the point next to
// it.
TEST_F(CurveEditing, CtrlClickDeletesAnyPointButTheFirstAndAPinnedLast) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t point;
        int clicks;
        int modifiers;
        int32_t pointsAfter;
    };
    const Case cases[] = {
        {"an inner point goes", 0, 1, 1, kCtrl, 3},
        {"a double click deletes too", 0, 2, 2, 0, 3},
        {"the first point stays", 0, 0, 1, kCtrl, 4},
        {"the last point goes", 0, 3, 1, kCtrl, 3},
        {"a pinned last point stays", kCurveLastPinned, 3, 1, kCtrl, 4},
        {"a pinned last point's neighbour still goes", kCurveLastPinned, 2, 1, kCtrl, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.flags);
        // Read before the click, since the index names another point, or none, once the point is
        // gone.
        const float x = curve_.GetPoint(c.point)->x;
        Click(At(c.point), c.modifiers, c.clicks);
        EXPECT_EQ(curve_.CountPoints(), c.pointsAfter);
        // The four points have different x, so finding none left at the old x proves that the
        // right one was deleted and not a neighbour.
        if (c.pointsAfter < 4) {
            for (int32_t i = 0; i < curve_.CountPoints(); ++i) EXPECT_NE(curve_.GetPoint(i)->x, x);
        }
        EXPECT_EQ(W().CountLayers(), 0) << "the read-out closes with the press";
    }
}

TEST_F(CurveEditing, DoubleClickInsertsAnSCurvePointAndKeepsDraggingIt) {
    Build();
    const PPoint start = AtValue(300, 0.3f);
    // The double click inserts at 300 Hz, between the points at 200 and 400, which makes the new
    // point index 2. The same press then goes on as a drag to (330, 0.7).
    Press(start, {start, AtValue(320, 0.5f), AtValue(330, 0.7f)}, 0, 2);
    ASSERT_EQ(curve_.CountPoints(), 5);
    const CurvePoint* p = curve_.GetPoint(2);
    // The tolerance is one pixel, 2.5 Hz across; the value's 0.01 is two rows of 0.005.
    EXPECT_NEAR(p->x, 330, 2.5f);
    EXPECT_NEAR(p->value, 0.7f, 0.01f);
    EXPECT_EQ(p->type, kCurveSCurve);
    EXPECT_FLOAT_EQ(p->shape, 1.0f);
    EXPECT_EQ(editor_->HighlightedPoint(), 2);
}

TEST_F(CurveEditing, InsertedPointReachesEveryEnvelopeOfTheArray) {
    Build();
    FreqEnvelopeArray array;
    FreqEnvelope e;
    // Each envelope holds its own copy of the points, so an edit has to be repeated in every one
    // to keep their point counts equal.
    e.curve = curve_;
    array.InsertEnvelope(e, -1);
    array.InsertEnvelope(e, -1);
    editor_->SetCurve(&curve_, &array);
    // A single press with Ctrl on an empty place inserts, like a double click; on a point, as
    // further down, the same key deletes.
    Press(AtValue(300, 0.3f), {AtValue(300, 0.3f)}, kCtrl);
    ASSERT_EQ(curve_.CountPoints(), 5);
    for (int32_t i = 0; i < array.CountEnvelopes(); ++i)
        EXPECT_EQ(array.GetEnvelope(i)->curve.CountPoints(), 5) << "envelope " << i;
    Click(At(1), kCtrl);
    for (int32_t i = 0; i < array.CountEnvelopes(); ++i)
        EXPECT_EQ(array.GetEnvelope(i)->curve.CountPoints(), 4) << "deleted from envelope " << i;
}

TEST_F(CurveEditing, DraggedPointCarriesItsNeighbours) {
    Build();
    // Point 1 (200 Hz) dragged right past point 2 (400 Hz) and then left past point 0.
    Press(At(1), {AtValue(250, 0.6f), AtValue(600, 0.5f)});
    EXPECT_NEAR(curve_.GetPoint(1)->x, 600, 2.5f);
    // Compared exactly: the carried point takes the dragged one's very x, so no gap or reversed
    // order can arise between them.
    EXPECT_EQ(curve_.GetPoint(2)->x, curve_.GetPoint(1)->x) << "the neighbour was carried along";
    EXPECT_FLOAT_EQ(curve_.GetPoint(2)->value, 0.4f) << "keeping its value";
    EXPECT_EQ(curve_.GetPoint(3)->x, 1000) << "the next one was not reached";

    // Points 1 and 2 now share x = 600 but differ in value (0.5 and 0.4), about 20 rows apart, so
    // the press still finds point 2. The target of -100 Hz lies 40 px left of the frame and is
    // held at 0, taking points 1 and 0 along.
    Press(At(2), {AtValue(550, 0.5f), AtValue(-100, 0.5f)});
    EXPECT_EQ(curve_.GetPoint(2)->x, 0) << "clamped to the axis";
    EXPECT_EQ(curve_.GetPoint(1)->x, 0);
    EXPECT_EQ(curve_.GetPoint(0)->x, 0);
    // Equal x is allowed, as three points now stand at 0; only a step backwards would break the
    // order.
    for (int32_t i = 1; i < curve_.CountPoints(); ++i)
        EXPECT_LE(curve_.GetPoint(i - 1)->x, curve_.GetPoint(i)->x) << "order kept at " << i;
}

TEST_F(CurveEditing, ValueLimitsAndTheRefittedTop) {
    struct Case {
        const char* what;
        uint32_t flags;
        float dragTo;  // value under the pointer at the end
        float value;
        float yMax;
    };
    // Without the no-upper-limit flag a value stops at yMax; with it 1.4 is kept. The fit flag
    // then raises the top to 1.02 x 1.4 = 1.428. In the last case the curve's largest value is
    // 0.8, which would give 0.816, so the top stays at 1.
    const Case cases[] = {
        {"clamped to yMax", 0, 1.4f, 1.0f, 1.0f},
        {"clamped to yMin", kCurveNoUpperLimit, -0.3f, 0.0f, 1.0f},
        {"0x04 passes yMax", kCurveNoUpperLimit, 1.4f, 1.4f, 1.0f},
        {"0x08 refits the top to 1.02 x the maximum", kCurveNoUpperLimit | kCurveFitTop, 1.4f, 1.4f,
         1.02f * 1.4f},
        {"0x08 never goes below the minimum top of 1", kCurveFitTop, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.flags);
        // The target rows are worked out before the press, on the 0 to 1 range. 1.4 is therefore
        // 80 px above the frame and -0.3 is 60 px below it, and the drag has to go on following a
        // pointer outside the editor.
        Press(At(1), {AtValue(200, 0.7f), AtValue(200, c.dragTo)});
        // 0.006 is just over one pixel row, which is 1/200 = 0.005.
        EXPECT_NEAR(curve_.GetPoint(1)->value, c.value, 0.006f);
        EXPECT_NEAR(editor_->yMax, c.yMax, 0.001f);
    }
}

TEST_F(CurveEditing, SnapsPinsAndLinksWhileDragging) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t valueKind;
        int32_t xKind;
        int modifiers;
        int32_t point;
        // Where the pointer ends, followed by where the point has to end up.
        float toX, toValue;
        float x, value;
        int32_t linked;  // the point that must share the value, or -1
    };
    // Snapping goes to the nearest step: 0.53 becomes 0.5 in steps of 0.1, 0.73 Hz becomes 1, and
    // 0.63 of a turn is just past the middle between 0.5 and 0.75, so it becomes 0.75. With Shift,
    // 0.06 is 12 rows from the zero row and still falls to 0. A pinned end keeps its x but takes
    // the new value.
    const Case cases[] = {
        {"Ctrl snaps a percentage to 10 %", 0, kCurvePercentage, kAxisLinearHz, kCtrl, 1, 200,
         0.53f, 200, 0.5f, -1},
        {"Ctrl snaps a rate to whole Hz", 0, kCurveFrequency, kAxisLinearHz, kCtrl, 1, 200, 0.73f,
         200, 1.0f, -1},
        {"Ctrl snaps a phase to quarter turns", 0, kCurvePhase, kAxisLinearHz, kCtrl, 1, 200, 0.63f,
         200, 0.75f, -1},
        {"Shift pulls the value to 0 near the zero row", 0, kCurvePlainValue, kAxisLinearHz, kShift,
         1, 200, 0.06f, 200, 0.0f, -1},
        {"Shift snaps to a whole harmonic", 0, kCurvePlainValue, kAxisHarmonics, kShift, 1, 202.6f,
         0.5f, 203, 0.5f, -1},
        {"a pinned first point keeps xMin", kCurveFirstPinned, kCurvePlainValue, kAxisLinearHz, 0,
         0, 100, 0.5f, 0, 0.5f, -1},
        {"a pinned last point keeps xMax", kCurveLastPinned, kCurvePlainValue, kAxisLinearHz, 0, 3,
         700, 0.5f, 1000, 0.5f, -1},
        {"linked ends share the first value", kCurveEndsLinked, kCurvePlainValue, kAxisLinearHz, 0,
         0, 0, 0.3f, 0, 0.3f, 3},
        {"linked ends share the last value", kCurveEndsLinked, kCurvePlainValue, kAxisLinearHz, 0,
         3, 1000, 0.9f, 1000, 0.9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.flags);
        editor_->valueKind = c.valueKind;
        editor_->xKind = c.xKind;
        // The keys go down once the drag runs: Ctrl at the press would delete.
        Press(At(c.point), {AtValue(c.toX, c.toValue), AtValue(c.toX, c.toValue)}, c.modifiers, 1,
              1, 0);
        // Just over half a pixel, 1.25 Hz, for positions that come from whole pixels.
        EXPECT_NEAR(curve_.GetPoint(c.point)->x, c.x, 1.3f);
        EXPECT_NEAR(curve_.GetPoint(c.point)->value, c.value, 0.006f);
        if (c.modifiers & kCtrl) {
            EXPECT_FLOAT_EQ(curve_.GetPoint(c.point)->value, c.value);
        }
        // The unsnapped 202.6 would pass the tolerance above, as it is only 0.4 from 203; this
        // exact check is what proves the snap.
        if (c.xKind == kAxisHarmonics) {
            EXPECT_FLOAT_EQ(curve_.GetPoint(c.point)->x, c.x);
        }
        // Dragging either end has to write the other end's value as well, so the link is tried in
        // both directions.
        if (c.linked >= 0) {
            EXPECT_FLOAT_EQ(curve_.GetPoint(c.linked)->value, c.value);
        }
    }
}

TEST_F(CurveEditing, ShapesStayWithinTheirLimits) {
    Build();
    // About 0.082 and 12.18. The two limits are reciprocals, so a shape of 1, the straight
    // segment, lies midway between them in the exponent.
    const float lo = std::exp(-2.5f), hi = std::exp(2.5f);
    int changes = 0;
    editor_->onChange = [&](UICurveEditor*) { ++changes; };
    // Segment 0 rises (0.2 to 0.6), segment 1 falls (0.6 to 0.4).
    for (int i = 0; i < 60; ++i) Wheel(AtValue(100, 0.1f), -1);
    EXPECT_NEAR(curve_.GetPoint(0)->shape, lo, 1e-4f) << "the wheel stops at e^-2.5";
    const int atLimit = changes;
    EXPECT_GE(atLimit, 25) << "each notch until the limit is a change";
    Wheel(AtValue(100, 0.1f), -1);
    EXPECT_EQ(changes, atLimit) << "a notch at the limit changes nothing";
    // The same wheel direction drives a rising segment to the low limit and a falling one to the
    // high limit.
    for (int i = 0; i < 60; ++i) Wheel(AtValue(300, 0.1f), -1);
    EXPECT_NEAR(curve_.GetPoint(1)->shape, hi, 1e-3f) << "a falling segment bends the other way";

    // A drag far down and far up on segment 2 (rising 0.4 to 0.8).
    const PPoint start = AtValue(700, 0.1f);
    // 400 px is twice the frame's height, enough to reach the limit from a shape of 1. The second
    // drag starts at that limit and has to cross the whole range to the opposite one.
    Press(start, {PPoint(start.x, start.y + 10), PPoint(start.x, start.y + 400)});
    EXPECT_NEAR(curve_.GetPoint(2)->shape, hi, 1e-3f);
    Press(start, {PPoint(start.x, start.y - 10), PPoint(start.x, start.y - 400)});
    EXPECT_NEAR(curve_.GetPoint(2)->shape, lo, 1e-4f);
    // The factors leave room for float rounding at the limits.
    for (int32_t i = 0; i < curve_.CountPoints(); ++i) {
        EXPECT_GE(curve_.GetPoint(i)->shape, lo * 0.9999f);
        EXPECT_LE(curve_.GetPoint(i)->shape, hi * 1.0001f);
    }
}

TEST_F(CurveEditing, WheelOutsideTheSegmentsAndCtrlRightClick) {
    Build();
    // Opens a gap between 800 and 1000 Hz that belongs to no segment; 900 lies in it, while 500 is
    // still in segment 2.
    curve_.GetPoint(3)->x = 800;
    Wheel(AtValue(900, 0.5f), 1);
    Wheel(AtValue(900, 0.5f), -1);
    for (int32_t i = 0; i < curve_.CountPoints(); ++i)
        EXPECT_FLOAT_EQ(curve_.GetPoint(i)->shape, 1.0f) << "right of the last point: nothing";
    Wheel(AtValue(500, 0.5f), 1);
    EXPECT_NE(curve_.GetPoint(2)->shape, 1.0f);
    // Button 2 with Ctrl resets the shape to exactly 1, however far the wheel had bent it.
    Click(AtValue(500, 0.1f), kCtrl, 1, 2);
    EXPECT_FLOAT_EQ(curve_.GetPoint(2)->shape, 1.0f) << "Ctrl-right-click straightens the segment";
}

TEST_F(CurveEditing, NotEditableOrLiveTakesNoEdit) {
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "flag 0x20" : "live mode");
        Build(mode == 0 ? static_cast<uint32_t>(kCurveNotEditable) : 0u);
        editor_->SetLiveMode(mode == 1);
        // A copy of the curve, so that the comparison below does not read the points being tested
        // against themselves.
        const MultiSegmentCurve before = curve_;
        // In turn a delete, a drag and an insert, each of which changes the curve in an ordinary
        // editor.
        Click(At(1), kCtrl);
        Press(At(2), {AtValue(600, 0.9f)});
        Press(AtValue(300, 0.3f), {AtValue(300, 0.3f)}, 0, 2);
        // The wheel is tried only with the flag; the live case makes no statement about it.
        if (mode == 0) Wheel(AtValue(100, 0.1f), 1);
        // Stops the test here if the count is wrong, as the loop below reads four points from both
        // curves.
        ASSERT_EQ(curve_.CountPoints(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(curve_.GetPoint(i)->x, before.GetPoint(i)->x);
            EXPECT_EQ(curve_.GetPoint(i)->value, before.GetPoint(i)->value);
            EXPECT_EQ(curve_.GetPoint(i)->shape, before.GetPoint(i)->shape);
        }
        editor_->SetLiveMode(false);
    }
}

TEST_F(CurveEditing, TinyFramesAndEmptyRangesDrawTheGroundAndTakeNoEdit) {
    UseTheme();
    RegisterEditorColorTokens();
    struct Case {
        const char* what;
        PRect frame;
        float yMin, yMax;
    };
    // One frame too narrow to spread the axis over, and one range whose span of 0 gives a value no
    // row.
    const Case cases[] = {
        {"one pixel wide", PRect(20, 10, 21, 210), 0, 1},
        {"no value range", kFrame, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        editor_->SetFrame(c.frame);
        editor_->SetRangeLimits(c.yMin, c.yMax);
        // The colour is one the editor does not draw, so a pixel that still has it was never
        // painted.
        Redraw(0xff123456);
        const uint32_t ground = Pixel(c.frame.left, c.frame.bottom - 1);
        EXPECT_NE(ground, 0xff123456u) << "the background is drawn";
        // The bottom-left pixel would be under the curve and the top-left one above it, so equal
        // colours mean that no fill was drawn.
        EXPECT_EQ(Pixel(c.frame.left, c.frame.top), ground) << "and nothing on it";
        // The click, drag and wheel below are the usual editing gestures; count, values and shapes
        // must all survive them.
        const MultiSegmentCurve before = curve_;
        Click(PPoint(c.frame.left, 100), kCtrl);
        Press(PPoint(c.frame.left, 100), {PPoint(c.frame.left + 50, 50)});
        Wheel(PPoint(c.frame.left, 100), 1);
        EXPECT_EQ(curve_.CountPoints(), before.CountPoints());
        for (int32_t i = 0; i < curve_.CountPoints(); ++i) {
            EXPECT_EQ(curve_.GetPoint(i)->value, before.GetPoint(i)->value);
            EXPECT_EQ(curve_.GetPoint(i)->shape, before.GetPoint(i)->shape);
        }
        EXPECT_EQ(editor_->HitTestPoint(PPoint(c.frame.left, 100)), -1);
    }
}

// Inserting and deleting points reallocates the points a block reads: the editor does it
// under the lock the renderer holds while it reads, so an edit waits for a running block.
TEST_F(CurveEditing, EditsWaitForTheRendererLock) {
    struct Case {
        const char* what;
        // Run later on a second thread. At and AtValue are evaluated inside the call, so they use
        // the editor built for the current case and not one from before the table.
        std::function<void()> edit;
        int32_t pointsAfter;
    };
    const Case cases[] = {
        {"inserting", [this] { Press(AtValue(300, 0.3f), {AtValue(300, 0.3f)}, kCtrl); }, 5},
        {"deleting", [this] { Click(At(2), kCtrl); }, 3},
        {"dragging", [this] { Press(At(1), {AtValue(250, 0.9f)}); }, 4},
        {"bending", [this] { Wheel(AtValue(100, 0.1f), 1); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        std::mutex soundMutex;
        // There is no module behind the handle, only the mutex; that is all these edits need in
        // order to wait.
        editor_->SetModule(ModuleHandle(nullptr, &soundMutex));
        const MultiSegmentCurve before = curve_;
        // The test thread plays the renderer: it holds the mutex as a running block would.
        std::unique_lock<std::mutex> block(soundMutex);
        // launch::async forces a separate thread. A deferred task would not start before get(),
        // and wait_for would report deferred instead of timeout.
        auto edit = std::async(std::launch::async, c.edit);
        EXPECT_EQ(edit.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout)
            << "the edit waits while a block renders";
        // Waiting alone is not enough: the points have to be untouched as well, so the editor must
        // not change anything before it has the lock.
        EXPECT_EQ(curve_.CountPoints(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(curve_.GetPoint(i)->value, before.GetPoint(i)->value);
            EXPECT_EQ(curve_.GetPoint(i)->shape, before.GetPoint(i)->shape);
        }
        // Released before get(), which waits for the edit to finish and would otherwise never
        // return.
        block.unlock();
        edit.get();
        // Shows that the edit was only delayed and not dropped: 5 after inserting, 3 after
        // deleting, 4 for the gestures that only move or bend.
        EXPECT_EQ(curve_.CountPoints(), c.pointsAfter);
    }
}

}  // namespace
