// What a press on a background does: the resize grip's corner square and the movable
// frame's move and resize loops, stepped with a scripted pointer on the fake clock, within
// the window's size limits and at another display scale; and what the grip and frame draw.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIBackground.h"

namespace {

class BackgroundPressTest : public WidgetTest {
protected:
    // A 100 x 80 window (logical) whose root is the background, at the display scale.
    UIBackground* Build(float scale = 1) {
        HeadlessWindow& w =
            Window(static_cast<int32_t>(100 * scale), static_cast<int32_t>(80 * scale));
        w.SetScale(scale);
        background_ = Place(new UIBackground(0xff303030, 0), PRect(0, 0, 100 * scale, 80 * scale));
        return background_;
    }
    HeadlessWindow& Win() { return *static_cast<HeadlessWindow*>(background_->Window()); }

    // What the window was like at each pause of a loop.
    struct Seen {
        PRect frame;
        int32_t cursor;
        int32_t tracking;
    };
    // Presses at the point with the button held; each pause records the window and moves
    // the pointer to the next point (window pixels) until the script ends, which releases.
    std::vector<Seen> PressAndFollow(PPoint press, std::deque<PPoint> script) {
        std::vector<Seen> seen;
        Win().SetPointer(press);
        Win().SetButtons(1);
        SetWidgetLoopPause([&](UIWindowBase* window, int64_t us) {
            EXPECT_EQ(us, UIBackground::kPollMicroseconds);
            Advance(us);
            seen.push_back({window->ScreenFrame(), window->CursorKind(), window->TrackingDepth()});
            if (script.empty()) {
                Win().SetButtons(0);
                return;
            }
            Win().SetPointer(script.front());
            script.pop_front();
        });
        background_->MouseDown(press, 1, 1, 0);
        SetWidgetLoopPause(nullptr);
        return seen;
    }

    UIBackground* background_ = nullptr;
};

TEST_F(BackgroundPressTest, GripAndFrameSwitchPressesOnAndOff) {
    UIBackground* b = Build();
    EXPECT_EQ(b->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);
    b->SetResizeGrip(true);
    EXPECT_NE(b->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);
    b->SetMovableFrame(true);
    b->SetResizeGrip(false);
    EXPECT_NE(b->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u) << "the frame still takes presses";
    b->SetMovableFrame(false);
    EXPECT_EQ(b->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);
}

TEST_F(BackgroundPressTest, WhereAPressStartsWhat) {
    struct Case {
        const char* what;
        bool grip, movable;
        PPoint press;
        int smoothResizes;
        bool loopRuns;
    };
    // The window has a smooth resize of its own; the frame is (0, 0, 100, 80).
    const Case cases[] = {
        {"grip: 16 left of the right edge is inside", true, false, PPoint(84, 70), 1, false},
        {"grip: 16 above the bottom edge is inside", true, false, PPoint(90, 64), 1, false},
        {"grip: the last pixel", true, false, PPoint(99, 79), 1, false},
        {"grip: on the right edge is outside", true, false, PPoint(100, 70), 0, false},
        {"grip: on the bottom edge is outside", true, false, PPoint(90, 80), 0, false},
        {"grip: 17 left of the right edge is outside", true, false, PPoint(83, 70), 0, false},
        {"neither: nothing happens", false, false, PPoint(90, 70), 0, false},
        {"frame: the corner resizes with a loop", false, true, PPoint(85, 65), 0, true},
        {"frame: exactly 16 in moves", false, true, PPoint(84, 70), 0, true},
        {"frame: anywhere else moves", false, true, PPoint(10, 10), 0, true},
        {"both: the grip's square wins", true, true, PPoint(84, 70), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIBackground* b = Build();
        Win().SetSmoothResize(true);
        b->SetResizeGrip(c.grip);
        b->SetMovableFrame(c.movable);
        const size_t pauses = PressAndFollow(c.press, {}).size();
        EXPECT_EQ(Win().Told().smoothResizes, c.smoothResizes);
        EXPECT_EQ(pauses, c.loopRuns ? 1u : 0u);
    }
}

TEST_F(BackgroundPressTest, TheGripIsTheWindowsCornerOrNowhere) {
    struct Case {
        const char* what;
        PRect frame;
        bool shown;
    };
    // The window is 100 x 80.
    const Case cases[] = {
        {"filling the window", PRect(0, 0, 100, 80), true},
        {"in the bottom-right corner", PRect(40, 30, 100, 80), true},
        {"ending above the bottom", PRect(0, 0, 100, 40), false},
        {"ending left of the right edge", PRect(0, 0, 60, 80), false},
        {"in the middle", PRect(20, 20, 70, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIBackground* b = Build();
        b->SetFrame(c.frame);
        b->SetResizeGrip(true);
        Win().SetSmoothResize(true);
        EXPECT_EQ(b->GripShown(), c.shown);
        Redraw(0xff123456);
        // The grip's corner dot: 3 left of and 3 above the element's corner, light on dark.
        const PPoint dot(c.frame.right - 3, c.frame.bottom - 3);
        EXPECT_EQ(Pixel(dot.x, dot.y) != 0xff303030, c.shown);
        PressAndFollow(PPoint(c.frame.right - 5, c.frame.bottom - 5), {});
        EXPECT_EQ(Win().Told().smoothResizes, c.shown ? 1 : 0);
    }
}

TEST_F(BackgroundPressTest, ManualResizeFollowsThePointerWithinTheWindowLimits) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "display scale " << scale);
        UIBackground* b = Build(scale);
        b->SetResizeGrip(true);
        Win().SetSizeLimits(60, 150, 50, 120);
        // Pressed 10 pixels in from the corner; pointer travel in pixels is travel / scale
        // in logical units.
        auto at = [scale](float dx, float dy) {
            return PPoint(100 * scale - 10 + dx, 80 * scale - 10 + dy);
        };
        const std::vector<Seen> seen = PressAndFollow(
            at(0, 0),
            {at(10 * scale, 5 * scale), at(500, 500), at(-500, -500), at(-20 * scale, 0)});
        ASSERT_EQ(seen.size(), 5u);
        const float sizes[5][2] = {{100, 80}, {110, 85}, {150, 120}, {60, 50}, {80, 80}};
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].frame.Width(), sizes[i][0]);
            EXPECT_EQ(seen[i].frame.Height(), sizes[i][1]);
            EXPECT_EQ(seen[i].cursor, 3) << "four arrows while resizing";
            EXPECT_EQ(seen[i].tracking, 1) << "the window's own pointer handling rests";
        }
        EXPECT_EQ(Win().ScreenFrame().Width(), 80) << "the last position before the release";
        EXPECT_EQ(Win().CursorKind(), 0);
        EXPECT_EQ(Win().TrackingDepth(), 0);
        EXPECT_EQ(Win().Told().smoothResizes, 0);
    }
}

TEST_F(BackgroundPressTest, MoveFollowsThePointerOnTheScreen) {
    UIBackground* b = Build();
    b->SetMovableFrame(true);
    Win().MoveTo(PPoint(200, 100));
    // Window-relative: once the window has followed, the pointer is back where it pressed.
    const std::vector<Seen> seen =
        PressAndFollow(PPoint(20, 20), {PPoint(30, 25), PPoint(20, 20), PPoint(15, 20)});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].frame.LeftTop(), PPoint(200, 100));
    EXPECT_EQ(seen[1].frame.LeftTop(), PPoint(210, 105));
    EXPECT_EQ(seen[2].frame.LeftTop(), PPoint(210, 105)) << "the pointer did not move on screen";
    EXPECT_EQ(seen[3].frame.LeftTop(), PPoint(205, 105));
    EXPECT_EQ(seen[1].cursor, 6) << "the hand while moving";
    EXPECT_EQ(Win().CursorKind(), 0);
    EXPECT_EQ(Win().ScreenFrame().Width(), 100) << "moving keeps the size";
}

TEST_F(BackgroundPressTest, WhatTheGripAndTheFrameDraw) {
    struct Case {
        const char* what;
        uint32_t colour;
        int32_t mode;
        bool grip, movable, fixedSize;
        bool drawsAnything, drawsDots;
    };
    const Case cases[] = {
        {"invisible with a grip", 0, 1, true, false, false, false, false},
        {"movable and resizable", 0xff303030, 0, false, true, false, true, true},
        {"movable but fixed in size", 0xff303030, 0, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(100, 80);
        auto* b = Place(new UIBackground(c.colour, c.mode), PRect(0, 0, 100, 80));
        b->SetResizeGrip(c.grip);
        b->SetMovableFrame(c.movable);
        if (c.fixedSize) b->SetLimits(100, 100, 80, 80, 0, 0);
        Redraw(0xff123456);
        bool any = false;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) any = any || Pixel(x, y) != 0xff123456;
        EXPECT_EQ(any, c.drawsAnything);
        if (!c.movable) continue;
        // The lowest dot row sits 3 above the bottom; its first dot 3 left of the right edge.
        EXPECT_EQ(Pixel(97, 77) != 0xff303030, c.drawsDots);
        EXPECT_EQ(Pixel(50, 0) != 0xff303030, true) << "the bevel's top row";
    }
}

}  // namespace
