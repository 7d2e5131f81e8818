// Rounded panels, speech bubbles with their arrows, the pop-up help bubble and the progress
// bar: what they draw, where the arrow points, and how the help bubble is placed and fades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {

using PanelTest = WidgetTest;

// Draws rounded panels, bubbles and progress bars into a small headless window and samples single
// pixels, or drives panels and help bubbles through mouse calls and a clock that the test moves.
// Looks are set through plain fields, so a Redraw follows a change before Pixel is read. Fades are
// stepped by Advance, which moves the time, and then RunAnimations, which applies it. The loop
// that moves a window runs inside MouseDown until the button is released, so its pointer positions
// come from a script or a replaced pause function.
uint32_t Alpha(uint32_t c) {
    return c >> 24;
}

TEST_F(PanelTest, RoundedPanelFillsAndCutsItsCorners) {
    Window(60, 40);
    auto* panel = Place(new UIRoundedBackground(0x80ff0000, 0), PRect(10, 10, 50, 30));
    Redraw(0xff000000);
    EXPECT_EQ(Pixel(30, 20), 0x80ff0000u) << "a translucent fill in mode 0 replaces the pixels";
    EXPECT_EQ(Alpha(Pixel(10, 10)), 0u) << "outside the corner disc";
    EXPECT_EQ(Alpha(Pixel(14, 14)), 255u) << "inside the corner disc the alpha becomes opaque";
    panel->cornerRadius = 0;
    Redraw(0xff000000);
    EXPECT_EQ(Pixel(10, 10), 0x80ff0000u) << "radius 0 keeps the corners";
    // The hole uses the same coordinates as the frame: measured from the panel's corner at (10,
    // 10) it would lie at x 30 to 35, away from the sampled pixel.
    panel->hole = PRect(20, 15, 25, 20);
    Redraw(0xff000000);
    EXPECT_EQ(Alpha(Pixel(22, 17)), 0u) << "the hole is transparent";
}

TEST_F(PanelTest, RoundedPanelEdgesAndInvisibleColours) {
    UseTheme();
    Window(60, 40);
    struct Case {
        const char* what;
        uint32_t colour;
        int32_t mode, edgeStyle;
        bool drawsFill, drawsEdge;
    };
    const Case cases[] = {
        {"solid edge", 0xff204080, 0, 1, true, true},
        {"style 3 draws no edge", 0xff204080, 0, 3, true, false},
        {"a token resolving to transparent in blend mode draws nothing", 0x000100, 1, 1, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Root()->RemoveAllChildren(false, true);
        auto* panel = Place(new UIRoundedBackground(c.colour, c.mode), PRect(10, 10, 50, 30));
        panel->edgeStyle = c.edgeStyle;
        panel->edgeColour = 0xff00ff00;
        Redraw(0xff000000);
        EXPECT_EQ(Pixel(30, 20) != 0xff000000u, c.drawsFill);
        // Samples the middle of the top edge, away from the corners. 0xff00fe00 is the same green
        // after a blend that loses one step.
        EXPECT_EQ(Pixel(30, 10) == 0xff00ff00u || Pixel(30, 10) == 0xff00fe00u, c.drawsEdge);
    }
}

TEST_F(PanelTest, RoundedPanelPressesGoToHookMessageAndWindowMoves) {
    HeadlessWindow& w = Window(100, 80);
    auto* panel = Place(new UIRoundedBackground(0xff303030, 0), PRect(0, 0, 100, 80));
    PPoint hooked(-1, -1);
    panel->mouseDownHook = [&hooked](PPoint p, int32_t) { hooked = p; };
    panel->SetClickMessage(FourCC("pnlc"));
    EXPECT_NE(panel->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);
    panel->MouseDown(PPoint(5, 5), 1, 1, 0);
    EXPECT_EQ(hooked, PPoint(5, 5));
    EXPECT_TRUE(w.HasMessageWaiting(FourCC("pnlc")));
    // Code 0 takes the message away and with it the request for mouse-down events.
    panel->SetClickMessage(0);
    EXPECT_EQ(panel->Flags() & UI_REQUIRES_MOUSE_DOWN_EVENTS, 0u);

    panel->dragsWindow = true;
    // The window is 100 by 80, so the press is 15 pixels from the right edge and 10 from the
    // bottom, both under 16, and resizes. At x = 84 the distance is 16, and the same press moves
    // the window instead.
    panel->MouseDown(PPoint(85, 70), 1, 1, 0);
    EXPECT_EQ(w.Told().smoothResizes, 1) << "inside the last 16 pixels of both axes";
    w.SetPointer(PPoint(84, 70));
    w.SetButtons(1);
    // Window-relative: once the window has followed, the pointer is back where it pressed.
    ScriptPointer({{PPoint(94, 75), 1}, {PPoint(84, 70), 1}});
    panel->MouseDown(PPoint(84, 70), 1, 1, 0);
    EXPECT_EQ(w.Told().smoothResizes, 1) << "exactly 16 pixels from the right edge moves";
    // The first scripted position is 10 right of and 5 below the press, which gives the new
    // corner; the second is back at the press point and adds nothing.
    EXPECT_EQ(w.Frame().LeftTop(), PPoint(10, 5));
    EXPECT_EQ(pauses_, 3) << "polls until the button is released";
}

TEST_F(PanelTest, WindowMoveShowsTheHandAndCountsAsARunningDrag) {
    HeadlessWindow& w = Window(100, 80);
    auto* panel = Place(new UIRoundedBackground(0xff303030, 0), PRect(0, 0, 100, 80));
    panel->dragsWindow = true;
    w.SetPointer(PPoint(20, 20));
    // The button has to be down before MouseDown, as the loop runs on only while it is held.
    w.SetButtons(1);
    // What the window shows while the loop waits for the next poll.
    std::vector<std::pair<int32_t, int32_t>> during;
    SetWidgetLoopPause([&](UIWindowBase* window, int64_t) {
        during.emplace_back(window->CursorKind(), window->RunningWindowDrags());
        w.SetPointer(PPoint(30, 25));
        // The second pause releases the button and so ends the loop, which is why two entries are
        // expected. Without it MouseDown would not return.
        if (during.size() == 2) w.SetButtons(0);
    });
    panel->MouseDown(PPoint(20, 20), 1, 1, 0);
    using Shown = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(during, (Shown{{6, 1}, {6, 1}})) << "the hand, and one window drag running";
    EXPECT_EQ(w.CursorKind(), 0) << "the arrow after the release";
    EXPECT_EQ(w.RunningWindowDrags(), 0);
}

TEST_F(PanelTest, ArrowTipAlongEachSide) {
    struct Case {
        int32_t side;
        float position;
        PPoint tip;
    };
    // Frame 100 x 60, corner radius 6, arrow size 10: the usable length is side - 32.
    const Case cases[] = {
        {UIBubbleLayer::kTop, 0, PPoint(16, 0)},
        {UIBubbleLayer::kTop, 1, PPoint(84, 0)},
        {UIBubbleLayer::kTop, 0.5f, PPoint(50, 0)},
        {UIBubbleLayer::kBottom, 0.25f, PPoint(33, 60)},
        {UIBubbleLayer::kLeft, 0, PPoint(0, 16)},
        {UIBubbleLayer::kLeft, 1, PPoint(0, 44)},
        {UIBubbleLayer::kRight, 0.5f, PPoint(100, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.position);
        UIBubbleLayer bubble(0xff404040, 0);
        bubble.SetFrame(PRect(0, 0, 100, 60));
        bubble.SetArrow(c.side, c.position, 10);
        // Each end keeps the corner radius 6 and the arrow size 10 free. At the bottom 100 - 32 =
        // 68 and 16 + 0.25 * 68 = 33; on the left 60 - 32 = 28, so the tip runs from 16 to 44.
        EXPECT_EQ(bubble.GetArrowPoint(), c.tip);
    }
}

TEST_F(PanelTest, MovingTheArrowClampsAndKeepsToItsAxis) {
    struct Case {
        const char* what;
        int32_t side;
        PRect frame;
        float dx, dy, position;
    };
    // A move counts as a share of the usable length: 17 of 68 on top and 7 of 28 on the left both
    // add 0.25 to the starting 0.5. For the frame 30 wide, 30 - 32 leaves no length to share out,
    // and the position becomes 0.
    const Case cases[] = {
        {"top side follows dx", UIBubbleLayer::kTop, PRect(0, 0, 100, 60), 17, 0, 0.75f},
        {"beyond the end clamps to 1", UIBubbleLayer::kTop, PRect(0, 0, 100, 60), 500, 0, 1},
        {"beyond the start clamps to 0", UIBubbleLayer::kBottom, PRect(0, 0, 100, 60), -500, 0, 0},
        {"left side ignores dx", UIBubbleLayer::kLeft, PRect(0, 0, 100, 60), 17, 0, 0.5f},
        {"left side follows dy", UIBubbleLayer::kLeft, PRect(0, 0, 100, 60), 0, 7, 0.75f},
        {"top side ignores dy", UIBubbleLayer::kTop, PRect(0, 0, 100, 60), 0, 7, 0.5f},
        {"a bubble narrower than its corners and arrow", UIBubbleLayer::kTop, PRect(0, 0, 30, 60),
         5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIBubbleLayer bubble(0xff404040, 0);
        bubble.SetFrame(c.frame);
        bubble.SetArrow(c.side, 0.5f, 10);
        // Both calls are made in each case; the one for the other axis must leave the position
        // alone.
        bubble.MoveArrowBy(c.dx);
        bubble.MoveArrowByY(c.dy);
        EXPECT_FLOAT_EQ(bubble.ArrowPosition(), c.position);
    }
}

TEST_F(PanelTest, BubbleDrawsItsArrowOutsideTheBody) {
    Window(80, 60);
    auto* bubble = Place(new UIBubbleLayer(0xff2050a0, 0), PRect(10, 10, 70, 50));
    bubble->edgeStyle = 1;
    bubble->edgeWidth = 2;
    bubble->edgeColour = 0xffffffff;
    // The arrow takes 8 pixels off the top of the frame, so rows 10 to 17 hold the arrow and the
    // body starts at row 18.
    bubble->SetArrow(UIBubbleLayer::kTop, 0.5f, 8);
    Redraw(0xff000000);
    const PPoint tip = bubble->GetArrowPoint();
    // The arrow point is relative to the bubble, so the frame's left is added: tip.x is 30 and x
    // is 40.
    const float x = 10 + tip.x;
    EXPECT_EQ(Alpha(Pixel(12, 12)), 0u) << "the strip beside the arrow is transparent";
    EXPECT_EQ(Pixel(x, 17), 0xff2050a0u) << "the arrow's middle is filled";
    EXPECT_NE(Pixel(x - 6, 17), 0xff2050a0u) << "its slanted edge is drawn in the edge colour";
    EXPECT_EQ(Pixel(x, 18), 0xff2050a0u) << "the body's edge is interrupted under the arrow";
    EXPECT_NE(Pixel(20, 18), 0xff2050a0u) << "and continues beside it";

    bubble->SetArrow(UIBubbleLayer::kTop, 0.5f, 0);
    Redraw(0xff000000);
    // Row 10 now belongs to the body or its edge. 0xfffefefe is the white edge after a blend that
    // loses one step.
    EXPECT_EQ(Pixel(30, 10) == 0xff2050a0u || Pixel(30, 10) == 0xffffffffu ||
                  Pixel(30, 10) == 0xfffefefeu,
              true)
        << "size 0 does not shrink the body";
}

TEST_F(PanelTest, ColorRamp) {
    uint32_t ramp[5] = {};
    MakeColorRamp(ramp, 5, 0xff000000, 0xff804020);
    EXPECT_EQ(ramp[0], 0xff000000u);
    // Index 2 is halfway along the 4 steps, so each colour channel is halved: 0x80 to 0x40, 0x40
    // to 0x20, 0x20 to 0x10. Alpha is 0xff at both ends and stays so.
    EXPECT_EQ(ramp[2], 0xff402010u);
    EXPECT_EQ(ramp[4], 0xff804020u);
    uint32_t single = 0;
    // A single entry leaves no steps between the ends, and it takes the first colour.
    MakeColorRamp(&single, 1, 0x11223344, 0xffffffff);
    EXPECT_EQ(single, 0x11223344u);
    MakeColorRamp(nullptr, 3, 0, 0);
}

TEST_F(PanelTest, HelpBubbleIsKeptInsideTheWindow) {
    struct Case {
        const char* what;
        PPoint asked;
        bool clampedLeft, clampedTop, clampedRight, clampedBottom;
    };
    const Case cases[] = {
        {"inside", PPoint(20, 20), false, false, false, false},
        {"left of and above the window", PPoint(-30, -5), true, true, false, false},
        {"near the right and bottom edges", PPoint(190, 110), false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window(200, 120);
        HelpBubble bubble(&w, c.asked, "Help text", nullptr);
        ASSERT_NE(bubble.LayerId(), 0);
        const PRect f = bubble.Element()->Frame();
        const PPoint p = bubble.Position();
        if (c.clampedLeft) {
            EXPECT_EQ(p.x, 0);
        }
        if (c.clampedTop) {
            EXPECT_EQ(p.y, 0);
        }
        if (c.clampedRight) {
            // The bubble is moved and not cut, so its far edge ends on the window's.
            EXPECT_EQ(p.x + f.Width(), 200);
        }
        if (c.clampedBottom) {
            EXPECT_EQ(p.y + f.Height(), 120);
        }
        if (!c.clampedLeft && !c.clampedRight) {
            EXPECT_EQ(p.x, c.asked.x);
        }
    }
    HeadlessWindow& tiny = Window(20, 10);
    HelpBubble large(&tiny, PPoint(5, 5), "A help text wider than the window", nullptr);
    // Both limits cannot hold here, and the right edge wins over the left: a bubble 200 wide in
    // this window of 20 would start at 20 - 200 = -180.
    EXPECT_LT(large.Position().x, 0) << "a bubble larger than the window goes negative";
}

TEST_F(PanelTest, HelpBubbleFadesInToTheBackgroundsAlphaAndOut) {
    UseTheme();
    // Has to come before the bubble is made, which splits this colour: the alpha 0x80 becomes the
    // layer's final opacity, 128 / 255 or about 0.5, and the panel gets the opaque 0xff336699.
    UIColorManager::Current()->SetColor(0xfd0000, 0x80336699);
    HeadlessWindow& w = Window(200, 120);
    HelpBubble bubble(&w, PPoint(10, 10), "Help", nullptr);
    const int32_t id = bubble.LayerId();
    auto* panel = static_cast<UIRoundedBackground*>(bubble.Element());
    EXPECT_EQ(panel->colour >> 24, 0xffu) << "the panel is opaque";
    EXPECT_EQ(panel->secondColour, 0xff336699u);
    EXPECT_FLOAT_EQ(bubble.FinalOpacity(), 128.0f / 255);
    float opacity = -1;
    w.GetLayer(id, nullptr, &opacity, nullptr);
    EXPECT_EQ(opacity, 0);
    for (int i = 0; i < 30; ++i) Advance(UIWindowBase::kAnimationPeriod), w.RunAnimations();
    w.GetLayer(id, nullptr, &opacity, nullptr);
    EXPECT_NEAR(opacity, 128.0f / 255, 0.01);

    bubble.Close(false);
    // 100000 microseconds are a third of the fade, so the layer must still exist; the 20 periods
    // that follow cover the rest.
    Advance(100000);
    w.RunAnimations();
    EXPECT_TRUE(w.HasLayer(id)) << "still fading after 100 ms";
    for (int i = 0; i < 20; ++i) Advance(UIWindowBase::kAnimationPeriod), w.RunAnimations();
    EXPECT_FALSE(w.HasLayer(id)) << "closed when the 300 ms fade ends";
}

TEST_F(PanelTest, HelpBubbleWithoutThemeAndImmediateClose) {
    HeadlessWindow& w = Window(200, 120);
    HelpBubble bubble(&w, PPoint(10, 10), "Help", nullptr);
    auto* panel = static_cast<UIRoundedBackground*>(bubble.Element());
    // No theme is set up here, so the bubble falls back on this colour, and its alpha of 0xff goes
    // with the full opacity of 1.
    EXPECT_EQ(panel->secondColour, 0xff91ccea);
    EXPECT_FLOAT_EQ(bubble.FinalOpacity(), 1);
    EXPECT_EQ(static_cast<UIString*>(panel->ChildAt(0))->Color(), 0xff000000u);
    const int32_t id = bubble.LayerId();
    bubble.Close(true);
    EXPECT_FALSE(w.HasLayer(id));
    bubble.Close(false);

    auto* element = new UIElement(PRect(0, 0, 30, 12), nullptr, 0, 30, 30, 12, 12, 0, 0);
    HelpBubble withElement(&w, PPoint(0, 0), nullptr, element);
    EXPECT_EQ(withElement.Element()->ChildAt(0), element);
    HelpBubble empty(&w, PPoint(0, 0), nullptr, nullptr);
    EXPECT_EQ(empty.Element()->CountChildren(), 0);

    HelpBubble fading(&w, PPoint(50, 50), "Fading", nullptr);
    const int32_t fadingId = fading.LayerId();
    // Five periods stop partway through the fade-in, so the close below starts from an opacity
    // between 0 and 1.
    for (int i = 0; i < 5; ++i) Advance(UIWindowBase::kAnimationPeriod), w.RunAnimations();
    float reached = 0;
    w.GetLayer(fadingId, nullptr, &reached, nullptr);
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 1);
    fading.Close(false);
    Advance(UIWindowBase::kAnimationPeriod);
    w.RunAnimations();
    float next = 0;
    w.GetLayer(fadingId, nullptr, &next, nullptr);
    // A fade-out that began at full opacity could jump above the value reached.
    EXPECT_LT(next, reached) << "closing during the fade-in fades out from where it was";
    for (int i = 0; i < 20; ++i) Advance(UIWindowBase::kAnimationPeriod), w.RunAnimations();
    EXPECT_FALSE(w.HasLayer(fadingId));
}

TEST_F(PanelTest, ProgressBarShowsTheFractionUnclamped) {
    UseTheme();
    const uint32_t bar = 0xffff8000;
    struct Case {
        const char* what;
        float progress;
        bool quarter, threeQuarters;
    };
    const Case cases[] = {
        {"empty", 0, false, false},
        {"half", 0.5f, true, false},
        {"full", 1, true, true},
        {"above 1 is full", 1.5f, true, true},
        {"below 0 is empty", -0.5f, false, false},
        {"not a number is empty", std::numeric_limits<float>::quiet_NaN(), false, false},
        {"infinity is full", std::numeric_limits<float>::infinity(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window(120, 20);
        auto* p = Place(new UIProgressBar(bar), PRect(10, 5, 110, 15));
        p->SetProgress(c.progress);
        Redraw(0xff000000);
        auto isBar = [](uint32_t px) {
            return ((px >> 16) & 0xff) > 0xc0 && ((px >> 8) & 0xff) > 0x50 && (px & 0xff) < 0x40;
        };
        // The bar spans x 10 to 110, so x = 35 and x = 85 lie at a quarter and three quarters. A
        // progress of 0.5 fills up to x = 60 and reaches only the first.
        EXPECT_EQ(isBar(Pixel(35, 10)), c.quarter);
        EXPECT_EQ(isBar(Pixel(85, 10)), c.threeQuarters);
    }
    UIProgressBar measured(bar);
    measured.ComputeOwnSize();
    const float h = PFontEngine::ScaledSize(0.7f);
    EXPECT_FLOAT_EQ(measured.PrefH(), h);
    EXPECT_FLOAT_EQ(measured.MinW(), 16);
    EXPECT_EQ(measured.CornerRadius(), static_cast<int32_t>(std::floor(h / 2)));
}

TEST_F(PanelTest, Picture) {
    UseTheme();
    HeadlessWindow& w = Window(240, 150);
    auto* panel =
        Place(UIRoundedBackground::UIRoundedBackgroundWithGradient(0xff4a7fc0, 0xff1f4f8f, true),
              PRect(10, 10, 110, 60));
    panel->edgeStyle = 2;
    panel->edgeColour = 0x80ffffff;
    auto* bubble = Place(UIBubbleLayer::UIBubbleLayerTwoColors(0xff5a5a5a, 0xff3a3a3a, true, 0),
                         PRect(120, 10, 230, 70));
    bubble->edgeStyle = 1;
    bubble->edgeWidth = 1;
    bubble->edgeColour = 0xffa0a0a0;
    bubble->SetArrow(UIBubbleLayer::kTop, 0.3f, 8);
    auto* left = Place(new UIBubbleLayer(0xff2060a0, 0), PRect(120, 80, 230, 140));
    left->edgeStyle = 2;
    left->SetArrow(UIBubbleLayer::kLeft, 0.5f, 10);
    auto* progress = Place(new UIProgressBar(0xf10000), PRect(10, 80, 110, 90));
    // Measured first, because the frame set next takes its height from PrefH.
    progress->ComputeOwnSize();
    progress->SetFrame(PRect(10, 80, 110, 80 + progress->PrefH()));
    progress->SetProgress(0.6f);
    Redraw(0xff1e1e1e);
    HelpBubble help(&w, PPoint(10, 105), "Pop-up help", nullptr);
    // The bubble starts at opacity 0, so without these frames it would be missing from the
    // picture.
    for (int i = 0; i < 30; ++i) Advance(UIWindowBase::kAnimationPeriod), w.RunAnimations();
    w.Invalidate(w.Bounds(), 0, nullptr);
    w.Draw();
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "panels"));
}

}  // namespace
