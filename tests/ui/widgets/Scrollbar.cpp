// The scroll bar over a target with a data rectangle: fraction and proportion, thumb
// geometry, wheel impulses and the smooth scroller on a fake clock, precise scrolling,
// thumb drags, paging and arrows with a scripted pointer, the companion and collapsing.
#include <gtest/gtest.h>

#include <cmath>

#include "base/messaging/PMessage.h"
#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/window/UIWindowCursor.h"
#include "ui/widgets/UIScrollbar.h"

namespace {

// The bar keeps no position of its own that the tests look at: they act on the bar and read the
// result from the target's data position. Wheel and arrows give the scroller a velocity that moves
// the target only when frames run; drags, paging and precise scrolling move it at once.
class ScrollbarTest : public WidgetTest {
protected:
    // A 100 x 100 view over 100 x 1000 of data with a vertical bar 14 wide beside it.
    void Build(float dataHeight = 1000, float barHeight = 100) {
        // Each call opens a window and overwrites both members, so a test may build again for
        // every case, but pointers taken before that call no longer refer to the current pair.
        Window(200, 120);
        target_ = Place(new UIElement(PRect(0, 0, 100, 100), nullptr, UI_WILL_DRAW, 1, UI_UNBOUNDED,
                                      1, UI_UNBOUNDED, 0, 0),
                        PRect(0, 0, 100, 100));
        // With 100 of the data visible, the position can run from 0 to dataHeight - 100, which is
        // 0 to 900 by default.
        target_->SetDataRect(PRect(0, 0, 100, dataHeight), 1, 1, false);
        bar_ = Place(new UIScrollbar(PRect(100, 0, 114, barHeight), "bar", 1, target_, 16),
                     PRect(100, 0, 114, barHeight));
        // The arrows at the two ends are as long as the bar is thick. Of a length of 100 that
        // leaves a track of 100 - 2 * 14 = 72, from 14 to 86, on which the figures in these tests
        // are based.
        bar_->SetThickness(14);
    }
    float Position() const { return target_->DataPosition().y; }
    // The horizontal position is set back to 0 as well, so tests that need one set it on the
    // target directly.
    void SetPosition(float y) { target_->SetDataPosition(PPoint(0, y), true); }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The fake clock moves before the animations run, so each round is exactly one frame
            // of the smooth scroller.
            Advance(UIWindowBase::kAnimationPeriod);
            window().RunAnimations();
        }
    }
    // Reached through the bar, so it can be called only after Build.
    HeadlessWindow& window() { return *static_cast<HeadlessWindow*>(bar_->Window()); }

    UIElement* target_ = nullptr;
    UIScrollbar* bar_ = nullptr;
};

TEST_F(ScrollbarTest, FractionAndProportion) {
    struct Case {
        const char* what;
        float dataHeight, position, fraction, proportion;
    };
    // The proportion is the view over the data, 100 / 1000 = 0.1, and at most 1. The fraction is
    // the position over what can be scrolled, 450 / (1000 - 100) = 0.5, and is 0 when nothing can
    // be.
    const Case cases[] = {
        {"at the start", 1000, 0, 0, 0.1f},
        {"half way", 1000, 450, 0.5f, 0.1f},
        {"at the end", 1000, 900, 1, 0.1f},
        {"beyond the end is clamped by the target", 1000, 5000, 1, 0.1f},
        {"everything visible", 50, 0, 0, 1},
        {"an empty data rectangle shows everything", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.dataHeight);
        SetPosition(c.position);
        // Both start at -1, a value no case expects, so an output that is never written shows up
        // as a failure.
        float f = -1, q = -1;
        bar_->ScrollFraction(&f, &q);
        EXPECT_FLOAT_EQ(f, c.fraction);
        EXPECT_FLOAT_EQ(q, c.proportion);
        EXPECT_EQ(bar_->ContentFits(), c.proportion >= 1);
    }
}

// The thumb's offset is the fraction of the free track, the 72 less the thumb, and not of the
// whole track. That way a thumb raised to the minimum of 14 still ends at 14 + 58 + 14 = 86 when
// the target is at its end.
TEST_F(ScrollbarTest, ThumbIsAtLeastTheThicknessAndFollowsTheFraction) {
    Build(1000);
    SetPosition(450);
    // Track 72, proportion 0.1 gives 7.2, raised to the thickness 14; offset (72 - 14) / 2.
    EXPECT_EQ(bar_->ThumbRect(), PRect(100, 14 + 29, 114, 14 + 29 + 14));
    Build(150);
    EXPECT_EQ(bar_->ThumbRect().Height(), 48) << "72 x 100 / 150";
    Build(50);
    EXPECT_EQ(bar_->ThumbRect(), PRect(100, 14, 114, 86))
        << "the whole extent visible fills the track";
}

TEST_F(ScrollbarTest, WheelImpulsesAreSpacedAndCapped) {
    Build();
    // A wheel step of -1 scrolls forward and gives a velocity of +4. This first one goes in
    // through the dispatch, the later ones call the handler directly.
    bar_->DispatchMouseWheel(PPoint(), -1, 0);
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, 4) << "through the element's dispatch";
    Advance(5000);
    bar_->MouseWheel(PPoint(), -1, 0);
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, 4) << "5 ms later adds nothing";
    // The clock counts microseconds, so 15000 brings the time since the first impulse to 20 ms,
    // enough for the next one to count.
    Advance(15000);
    bar_->MouseWheel(PPoint(), -1, 0);
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, 8);
    // The comma keeps both calls in the loop body, so every impulse comes 20 ms after the last.
    // Twenty of them would lift 8 to 88; the cap of 50 is met at the eleventh.
    for (int i = 0; i < 20; ++i) Advance(20000), bar_->MouseWheel(PPoint(), -1, 0);
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, 50);
    // Steps the other way take 4 off each time: from 50 it takes 25 to arrive at -50, and the
    // remaining 15 must change nothing.
    for (int i = 0; i < 40; ++i) Advance(20000), bar_->MouseWheel(PPoint(), 1, 0);
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, -50);
    EXPECT_EQ(window().CountAnimations(), 1u) << "one animation for all the impulses";
}

TEST_F(ScrollbarTest, SmoothScrollingCoastsAndStopsAtTheEnds) {
    Build();
    SetPosition(100);
    bar_->MouseWheel(PPoint(), -1, 0);
    RunFrames(3);
    EXPECT_GT(Position(), 100);
    // Far more frames than needed. Each takes 0.5 off the velocity before moving, so an impulse of
    // 4 is spent after eight, and the scroller must then drop its animation by itself.
    RunFrames(30);
    EXPECT_EQ(bar_->Scroller().animation, nullptr) << "the velocity ran out";
    EXPECT_EQ(window().CountAnimations(), 0u);
    const float coasted = Position();
    EXPECT_NEAR(coasted, 114, 1) << "3.5 + 3 + ... + 0.5 pixels";

    // Two impulses give -8 and the first frame would move 7.5 pixels, but only 3 are left. Meeting
    // the end must clear velocity, remainder and animation together, not let them run out against
    // the stop.
    SetPosition(3);
    bar_->MouseWheel(PPoint(), 1, 0);
    Advance(20000);
    bar_->MouseWheel(PPoint(), 1, 0);
    RunFrames(1);
    EXPECT_EQ(Position(), 0) << "clamped at the start";
    EXPECT_EQ(bar_->Scroller().velocity, 0);
    EXPECT_EQ(bar_->Scroller().remainder, 0);
    EXPECT_EQ(window().CountAnimations(), 0u) << "stopped at once";

    // The same at the far end: one pixel remains to 900 and a single impulse would move 3.5.
    SetPosition(899);
    // Keeps enough time between this impulse and the last one; otherwise it could be ignored as
    // too early.
    Advance(20000);
    bar_->MouseWheel(PPoint(), -1, 0);
    RunFrames(1);
    EXPECT_EQ(Position(), 900);
    EXPECT_EQ(window().CountAnimations(), 0u);
}

TEST_F(ScrollbarTest, PreciseScrollAddsAndClamps) {
    struct Case {
        const char* what;
        float start, dx, dy, expected;
    };
    // The distance is added to the position as it is, with no velocity and no frames to run.
    // Positive values go forward here, while the wheel goes forward on negative ones.
    const Case cases[] = {
        {"down", 100, 0, 25, 125},
        {"up", 100, 0, -25, 75},
        {"past the end", 880, 0, 50, 900},
        {"past the start", 10, 0, -50, 0},
        {"the other axis is ignored", 100, 30, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        SetPosition(c.start);
        bar_->PreciseScroll(PPoint(), c.dx, c.dy, 0);
        EXPECT_EQ(Position(), c.expected);
    }
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesTheTarget) {
    struct Case {
        const char* what;
        int buttons;
        float moved, expected;
    };
    // The free track is 72 - 14 = 58 pixels for 900 of data.
    const Case cases[] = {
        {"primary button", 1, 29, 450},
        {"secondary button moves a tenth as far", 2, 29, 45},
        {"beyond the end", 1, 200, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // At position 0 the thumb spans 14 to 28, so a press at 20 takes hold of it and not of the
        // strip.
        const PPoint press(107, 20);
        window().SetPointer(press);
        // The pointer is scripted beforehand because MouseDown follows the whole drag itself and
        // returns only after the release. When the steps are used up, the button counts as
        // released.
        ScriptPointer({{PPoint(107, 20 + c.moved), c.buttons}});
        bar_->MouseDown(press, c.buttons, 1, 0);
        EXPECT_EQ(Position(), c.expected);
        EXPECT_EQ(pauses_, 2) << "one poll after the move, then the release";
    }
    // A bar 30 long has a track of 30 - 28 = 2, less than the smallest thumb, so there is no free
    // track to divide by. The press must return without polling the pointer even once.
    Build(1000, 30);
    window().SetPointer(PPoint(107, 15));
    ScriptPointer({{PPoint(107, 25), 1}});
    bar_->MouseDown(PPoint(107, 15), 1, 1, 0);
    EXPECT_EQ(Position(), 0) << "a track shorter than the thumb ignores drags";
    EXPECT_EQ(pauses_, 0);
}

TEST_F(ScrollbarTest, PressingTheStripPagesTowardsThePointer) {
    struct Case {
        const char* what;
        int buttons;
        int heldPolls;
        float start, expected;
    };
    // A page is the visible 100, half of it with the secondary button. The press moves one page
    // and each poll with the button held one more, so two polls give 300 or 150 and none gives a
    // single page.
    const Case cases[] = {
        {"three pages", 1, 2, 0, 300},
        {"half pages with the secondary button", 2, 2, 0, 150},
        {"upwards", 1, 0, 900, 800},
        {"stops where the thumb reaches the pointer", 1, 30, 0, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        SetPosition(c.start);
        // The pointer has to be on the strip, on the far side of the thumb from where it starts:
        // at 900 the thumb spans 72 to 86 and 20 is above it, at 0 it spans 14 to 28 and 80 is
        // below. With 30 polls at 80, the thumb at 800 ends just short of the pointer, at 79.6, so
        // one more page follows.
        const PPoint press(107, c.start > 0 ? 20 : 80);
        std::deque<PointerStep> script(static_cast<size_t>(c.heldPolls),
                                       PointerStep{press, c.buttons});
        ScriptPointer(script);
        bar_->MouseDown(press, c.buttons, 1, 0);
        EXPECT_EQ(Position(), c.expected);
    }
}

TEST_F(ScrollbarTest, ArrowsJumpOnDoubleClickOrHold) {
    Build();
    SetPosition(300);
    // Arrow 1 covers 0 to 14 and arrow 2 covers 86 to 100. The third argument of MouseDown is the
    // click count, 2 for a double click.
    const PPoint arrow2(107, 95), arrow1(107, 5);
    bar_->MouseDown(arrow2, 1, 2, 0);
    EXPECT_EQ(Position(), 900) << "double click on arrow 2 jumps to the end";
    bar_->MouseDown(arrow1, 1, 2, 0);
    EXPECT_EQ(Position(), 0);

    bar_->SetStyleFlags(0);
    // No steps means the button is already up at the first poll, so the hold ends at once after
    // its first impulse.
    ScriptPointer({});
    bar_->MouseDown(arrow2, 1, 2, 0);
    EXPECT_EQ(Position(), 0) << "without the jump style it holds instead";
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, 4)
        << "one impulse, the immediate repeat adds nothing";
    ScriptPointer(std::deque<PointerStep>(12, PointerStep{arrow2, 1}));
    // Moves past the spacing between impulses, so the first one of the new hold counts. No frame
    // runs in this test, which leaves the velocity as a plain sum: the 4 from before and three
    // more impulses make 16.
    Advance(20000);
    bar_->HandleArrowHold(1, 0);
    EXPECT_FLOAT_EQ(bar_->Scroller().velocity, 4 + 4 + 4 + 4) << "then one impulse every 50 ms";
}

TEST_F(ScrollbarTest, CompanionTakesTheHorizontalPosition) {
    Build();
    target_->SetDataRect(PRect(0, 0, 400, 1000), 1, 1, false);
    // Set before the companion is attached, so the companion can only learn the 40 from the bar.
    target_->SetDataPosition(PPoint(40, 0), true);
    auto* companion = Place(
        new UIElement(PRect(0, 0, 100, 20), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
        PRect(0, 100, 100, 120));
    companion->SetDataRect(PRect(0, 0, 400, 200), 1, 1, false);
    companion->SetDataPosition(PPoint(0, 30), true);
    bar_->SetCompanion(companion);
    // The vertical scroll makes the bar bring the companion into line. It takes over the target's
    // 40 across but keeps its own 30 down, not the target's new 50.
    bar_->PreciseScroll(PPoint(), 0, 50, 0);
    EXPECT_EQ(companion->DataPosition(), PPoint(40, 30));
}

TEST_F(ScrollbarTest, CollapsingBarGivesItsSpaceToTheContent) {
    Build(50);
    bar_->SetStyleFlags(UIScrollbar::kStyleCollapse);
    // The bar collapses during the redraw, not when the style is set. Its right edge stays at 114,
    // so a thickness of 1 puts its left edge at 113 and the target grows from 100 to 113.
    Redraw();
    EXPECT_TRUE(bar_->IsCollapsed());
    EXPECT_EQ(bar_->EffectiveThickness(), 1);
    EXPECT_EQ(bar_->Frame().left, 113);
    EXPECT_EQ(target_->Frame().Width(), 113);
    // With 1000 of data the content no longer fits, and the next redraw must undo everything: the
    // bar is back at 114 - 14 = 100 and the target has its old width.
    target_->SetDataRect(PRect(0, 0, 100, 1000), 1, 1, false);
    Redraw();
    EXPECT_FALSE(bar_->IsCollapsed());
    EXPECT_EQ(bar_->Frame().left, 100);
    EXPECT_EQ(target_->Frame().Width(), 100);
}

TEST_F(ScrollbarTest, OwnSizeFollowsTheTarget) {
    Build();
    // Added to the flags already there, since assigning the two alone would drop whatever the bar
    // was made with.
    bar_->SetFlags(bar_->Flags() | UI_ADJUST_MINIMUM_HEIGHT | UI_ADJUST_MAXIMUM_WIDTH);
    bar_->ComputeOwnSize();
    EXPECT_EQ(bar_->PrefH(), 100);
    EXPECT_EQ(bar_->PrefW(), 14);
    // Three times the thickness of 14: the two arrows and the smallest thumb between them.
    EXPECT_EQ(bar_->MinH(), 42);
    EXPECT_EQ(bar_->MaxW(), 14);
    // Horizontal and without a target, so there is no view whose length it could follow and it
    // prefers a length of 64. Rendering it must also cope with having neither a target nor a
    // buffer.
    UIScrollbar alone(PRect(0, 0, 10, 10), nullptr, 0, nullptr, 16);
    alone.SetThickness(14);
    alone.ComputeOwnSize();
    EXPECT_EQ(alone.PrefW(), 64);
    alone.Render(nullptr);
}

// The last call of the zoom callback and how many there were. The -1 values mean it was never
// called, as neither a handle nor an extent is reported that way.
struct ZoomReport {
    float extent = -1, start = -1;
    int32_t what = -1;
    int calls = 0;
};

void RecordZoom(float extent, float start, void* userData, int32_t what) {
    // The user data is the pointer handed to SetZoomCallback, so the report must live as long as
    // the bar may call back. The new value is built in full before it is assigned, so the old
    // count is still there to add 1 to.
    auto* r = static_cast<ZoomReport*>(userData);
    *r = ZoomReport{extent, start, what, r->calls + 1};
}

TEST_F(ScrollbarTest, ZoomHandlesResizeTheThumbAndReportTheExtent) {
    struct Case {
        const char* what;
        float pressY, moveTo;
        int buttons;
        int32_t handle;
        float extent, start;
    };
    // 150 of data in a view of 100: the thumb spans 14..62 of the track 14..86 (72 long).
    const Case cases[] = {
        {"end handle grows the thumb", 55, 65, 1, 0, std::floor(100 * 72 / 58.0f + 0.5f), 0},
        {"end handle stops at the smallest thumb", 55, -100, 1, 0,
         std::floor(100 * 72 / 16.0f + 0.5f), 0},
        {"start handle follows", 20, 30, 1, 1, std::floor(100 * 72 / 38.0f + 0.5f), 10 / 72.0f},
        {"secondary button moves a tenth", 20, 120, 2, 1, std::floor(100 * 72 / 38.0f + 0.5f),
         10 / 72.0f},
        {"start handle stays in the track", 20, -50, 1, 1, std::floor(100 * 72 / 48.0f + 0.5f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(150);
        // New for each case, so a press that misses the handle leaves -1 and cannot pass on the
        // values of the case before.
        ZoomReport report;
        bar_->SetStyleFlags(UIScrollbar::kStyleZoomHandles);
        bar_->SetZoomCallback(RecordZoom, &report);
        const PPoint press(107, c.pressY);
        ScriptPointer({{PPoint(107, c.moveTo), c.buttons}});
        bar_->MouseDown(press, c.buttons, 1, 0);
        EXPECT_EQ(report.what, c.handle);
        EXPECT_FLOAT_EQ(report.extent, c.extent);
        EXPECT_NEAR(report.start, c.start, 1e-5);
        EXPECT_EQ(Position(), 0) << "the handles do not scroll";
    }
}

TEST_F(ScrollbarTest, ZoomHandlesShowResizeArrowsUnderThePointer) {
    struct Case {
        const char* what;
        bool vertical;
        uint32_t style;
        float along;  // the pointer's position along the bar
        UITransitMode transit;
        bool dragging;
        int32_t cursor;
    };
    // Vertical: the thumb spans 14..62, its handles 14..28 and 48..62. Horizontal (300 of
    // data in 100): the thumb spans 14..38, its handles 14..28 and 24..38 overlap.
    const Case cases[] = {
        {"end handle", true, UIScrollbar::kStyleZoomHandles, 55, UI_TRANSIT_INSIDE, false,
         UI_CURSOR_RESIZE_VERTICAL},
        {"start handle", true, UIScrollbar::kStyleZoomHandles, 20, UI_TRANSIT_ENTERED, false,
         UI_CURSOR_RESIZE_VERTICAL},
        {"middle of the thumb", true, UIScrollbar::kStyleZoomHandles, 38, UI_TRANSIT_INSIDE, false,
         UI_CURSOR_ARROW},
        {"the strip", true, UIScrollbar::kStyleZoomHandles, 75, UI_TRANSIT_INSIDE, false,
         UI_CURSOR_ARROW},
        {"leaving over a handle", true, UIScrollbar::kStyleZoomHandles, 55, UI_TRANSIT_EXITED,
         false, UI_CURSOR_ARROW},
        {"horizontal bar", false, UIScrollbar::kStyleZoomHandles, 20, UI_TRANSIT_INSIDE, false,
         UI_CURSOR_RESIZE_HORIZONTAL},
        {"no zoom handles", true, 0, 55, UI_TRANSIT_INSIDE, false, UI_CURSOR_WAIT},
        {"something dragged over it", true, UIScrollbar::kStyleZoomHandles, 55, UI_TRANSIT_INSIDE,
         true, UI_CURSOR_WAIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(150);
        UIScrollbar* bar = bar_;
        PPoint at(107, c.along);
        if (!c.vertical) {
            // The data becomes 300 wide, so the horizontal thumb is 72 * 100 / 300 = 24 long. A
            // pointer at 20 is then on the start handle only, outside the overlap.
            target_->SetDataRect(PRect(0, 0, 300, 150), 1, 1, false);
            bar = Place(new UIScrollbar(PRect(0, 100, 100, 114), "across", 0, target_, 16),
                        PRect(0, 100, 100, 114));
            bar->SetThickness(14);
            at = PPoint(c.along, 107);
        }
        bar->SetStyleFlags(c.style);
        // A kind the bar never sets: what stays when the bar leaves the cursor alone.
        window().RecordCursorKind(UI_CURSOR_WAIT);
        // Any message passed to MouseMoved means that something is being dragged over the bar;
        // null means a plain move.
        PMessage dragged(FourCC("drag"));
        bar->MouseMoved(at, c.transit, c.dragging ? &dragged : nullptr);
        EXPECT_EQ(window().CursorKind(), c.cursor);
    }
}

TEST_F(ScrollbarTest, ZoomToggleSavesAndRestoresTheView) {
    Build(150);
    SetPosition(20);
    ZoomReport report;
    bar_->SetZoomCallback(RecordZoom, &report);
    // At position 20 of 50 the thumb, 48 long, starts at 14 + 0.4 * 24 = 23.6, so 30 is on it.
    // Once all the data fits, the thumb fills 14 to 86 and the same point serves for the second
    // double click.
    const PPoint thumb(107, 30);
    bar_->MouseDown(thumb, 1, 2, 0);
    // 2 marks the toggle, next to 0 and 1 for the end and start handles. On this first one the bar
    // also remembers the 150 of data and the position 20 for the way back.
    EXPECT_EQ(report.what, 2);
    EXPECT_EQ(report.extent, 100) << "the viewport's extent";
    // The owner zooms out to show everything; the next toggle goes back.
    target_->SetDataRect(PRect(0, 0, 100, 100), 1, 1, false);
    bar_->MouseDown(thumb, 1, 2, 0);
    EXPECT_EQ(report.calls, 2);
    EXPECT_EQ(report.extent, 150);
    EXPECT_FLOAT_EQ(report.start, 20 / 150.0f);
    PRect data;
    // The test never sets the old view again, so the data rectangle and position read here were
    // put back by the bar itself on the second toggle.
    target_->DataRect(&data);
    EXPECT_EQ(data, PRect(0, 0, 100, 150));
    EXPECT_EQ(Position(), 20);
}

TEST_F(ScrollbarTest, Picture) {
    UseTheme();
    Build();
    SetPosition(300);
    // A second bar on the same target, across the bottom, so the picture shows both directions and
    // the zoom handles at once.
    auto* horizontal = Place(new UIScrollbar(PRect(0, 100, 100, 114), nullptr, 0, target_, 16),
                             PRect(0, 100, 100, 114));
    horizontal->SetThickness(14);
    horizontal->SetStyleFlags(UIScrollbar::kStyleZoomHandles);
    // Wider than the view, so that the horizontal bar has something to scroll and its thumb does
    // not fill the track.
    target_->SetDataRect(PRect(0, 0, 250, 1000), 1, 1, false);
    target_->SetDataPosition(PPoint(60, 300), true);
    Redraw(0xff1e1e1e);
    // Only the saving is checked; how the bars look is left to whoever opens the picture.
    EXPECT_TRUE(SavePicture(*window().Bitmap(), "scrollbars"));
}

}  // namespace
