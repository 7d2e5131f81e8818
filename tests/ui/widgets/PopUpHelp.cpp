// Pop-up help: it shows after the pointer rested for the help delay (fake clock), in a
// bubble or the status label, goes away on motion and holds, and applies only to the
// elements the layers leave reachable.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/HelpBubble.h"
#include "ui/widgets/UIString.h"

namespace {

// Drives a headless window through the life of its help: choose a mode, rest the pointer, move the
// fake clock, poll the timer, then read the shown flag, the bubble and the layer count. The
// fixture places one element with help and one without, and sets a short delay. Help comes up
// either through the polled timer or through a direct ShowHelpText call; the timer path needs the
// clock moved first and PollHelpTimer called after. The delay belongs to the window class, not to
// one window, so teardown sets it again for later tests.
class HelpTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        UIWindowBase::SetHelpDelay(0);
        win = &Window(400, 300);
        win->ShowWindow();
        helped = Place(UIElement::UIElementLimits(UI_SHOW_HELP_TEXT, 0, 500, 0, 500, 0, 0),
                       PRect(50, 50, 250, 150));
        helped->SetHelpText("Gain of the oscillator");
        plain =
            Place(UIElement::UIElementLimits(0, 0, 500, 0, 500, 0, 0), PRect(260, 50, 390, 150));
    }
    void TearDown() override {
        // Kind 2 gives a delay of 1024, whatever kind a test such as DelaySettings left behind.
        UIWindowBase::SetHelpDelay(2);
        WidgetTest::TearDown();
    }
    // The pointer stops at p; the timer restarts as on motion.
    void RestAt(PPoint p) {
        // The position is set before the wait starts anew. No help shows from this alone: the
        // caller still has to advance the clock and poll.
        win->SetPointer(p);
        win->RestartHelpTimer();
    }
    HeadlessWindow* win = nullptr;
    // Carries the help flag and spans 50..250 across and 50..150 down, so (100, 80) lies on it.
    UIElement* helped = nullptr;
    // Carries no help flag and spans 260..390 across, so (300, 80) lies on it.
    UIElement* plain = nullptr;
};

TEST_F(HelpTest, BubbleAppearsAfterTheDelayBesideThePointer) {
    win->SetHelpMode(2, 7, nullptr);
    EXPECT_EQ(win->HelpValue(), 7u);
    RestAt(PPoint(100, 80));
    // The delay of 128 set by the fixture equals 128000 steps of the fake clock. At 127000 the
    // poll must do nothing; the next 1000 reach the limit exactly, which is enough.
    Advance(127000);
    EXPECT_FALSE(win->PollHelpTimer());
    EXPECT_FALSE(win->IsHelpShowing());
    Advance(1000);
    EXPECT_TRUE(win->PollHelpTimer());
    ASSERT_TRUE(win->IsHelpShowing());
    HelpBubble* bubble = win->OpenHelpBubble();
    ASSERT_NE(bubble, nullptr);
    // From the resting point (100, 80) this gives 100 + 16 = 116 and 80 + 16 = 96.
    EXPECT_EQ(bubble->Position(), PPoint(116, 96)) << "at the pointer + (16, 16)";
    EXPECT_EQ(win->HelpSourceElement(), helped);
    EXPECT_FALSE(win->PollHelpTimer()) << "the timer fires once";

    win->ShowHelpText("again", PPoint(10, 10), nullptr);
    EXPECT_EQ(win->OpenHelpBubble(), bubble) << "a second request opens no second bubble";
    EXPECT_EQ(win->CountLayers(), 1);
}

// Kinds 0, 1 and 2 each have their own delay; 3 and -1 lie outside that range and get the same
// 1024 as kind 2.
TEST_F(HelpTest, DelaySettings) {
    const struct {
        int32_t kind;
        int64_t delay;
    } cases[] = {{0, 128}, {1, 512}, {2, 1024}, {3, 1024}, {-1, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        UIWindowBase::SetHelpDelay(c.kind);
        EXPECT_EQ(UIWindowBase::HelpDelay(), c.delay);
    }
}

TEST_F(HelpTest, StatusLineAndSilentModes) {
    // The window writes into this label later, through the pointer given to SetHelpMode, so the
    // label must live until another mode call replaces it, as happens below.
    UIString status("", nullptr, 0xffffffff, true);
    win->SetHelpMode(1, 0, &status);
    RestAt(PPoint(100, 80));
    Advance(200000);
    win->PollHelpTimer();
    EXPECT_STREQ(status.Text(), "Gain of the oscillator");
    // Mode 1 puts the text into the label and opens no layer.
    EXPECT_EQ(win->CountLayers(), 0);
    win->HideHelpBubble(false);
    EXPECT_FALSE(win->IsHelpShowing());
    EXPECT_STREQ(status.Text(), "Gain of the oscillator") << "the status line keeps its text";

    win->SetHelpMode(1, 0, nullptr);
    win->ShowHelpText("dropped", PPoint(0, 0), nullptr);
    EXPECT_TRUE(win->IsHelpShowing())
        << "without a label the text is dropped, but help counts as shown";
    win->HideHelpBubble(true);

    win->SetHelpMode(0, 0, nullptr);
    win->ShowHelpText("nothing", PPoint(0, 0), nullptr);
    // Mode 0 displays nothing, yet the shown flag is set. The flag alone therefore doesn't prove
    // that a bubble exists; the layer count has to be checked too.
    EXPECT_TRUE(win->IsHelpShowing());
    EXPECT_EQ(win->CountLayers(), 0);
}

TEST_F(HelpTest, HoldSuppressesAndFadesTheBubble) {
    win->SetHelpMode(2, 0, nullptr);
    win->ShowHelpText("help", PPoint(100, 80), nullptr);
    ASSERT_EQ(win->CountLayers(), 1);
    // The argument tells whether help is allowed: false starts the hold, true ends it.
    win->HoldHelp(false);
    EXPECT_FALSE(win->IsHelpShowing());
    // The window gives up the bubble at once, while its layer is only expected to be gone after
    // the fade time has passed and the animations have run.
    EXPECT_EQ(win->OpenHelpBubble(), nullptr);
    Advance(HelpBubble::kFadeTime);
    win->RunAnimations();
    EXPECT_EQ(win->CountLayers(), 0) << "faded out and closed";

    win->ShowHelpText("help", PPoint(100, 80), nullptr);
    EXPECT_FALSE(win->IsHelpShowing()) << "nothing while held";
    win->HoldHelp(true);
    win->ShowHelpText("help", PPoint(100, 80), nullptr);
    EXPECT_TRUE(win->IsHelpShowing());
}

TEST_F(HelpTest, MovingAwayClosesHelpAndKeepsItOffOnThatElement) {
    win->SetHelpMode(2, 0, nullptr);
    RestAt(PPoint(100, 80));
    Advance(200000);
    win->PollHelpTimer();
    ASSERT_TRUE(win->IsHelpShowing());
    // The pointer goes from x = 100 to 120 and then to 140. Both steps are 20 px long, but only
    // the second closes help, so the last step alone doesn't decide: what counts is the 40 px from
    // where the pointer rested.
    win->HelpPointerMoved(PPoint(120, 80));
    EXPECT_TRUE(win->IsHelpShowing()) << "20 px on the same element keeps it";
    win->HelpPointerMoved(PPoint(140, 80));
    EXPECT_FALSE(win->IsHelpShowing()) << "40 px away closes it";

    // A new rest at another point of the same element, with ample time, must still show nothing.
    RestAt(PPoint(140, 80));
    Advance(200000);
    win->PollHelpTimer();
    EXPECT_FALSE(win->IsHelpShowing()) << "not again on the element it was moved away from";

    // Another element's help clears that, and motion onto another element closes help.
    auto* other = Place(UIElement::UIElementLimits(UI_SHOW_HELP_TEXT, 0, 500, 0, 500, 0, 0),
                        PRect(50, 160, 250, 200));
    other->SetHelpText("Other");
    RestAt(PPoint(100, 180));
    Advance(200000);
    win->PollHelpTimer();
    EXPECT_TRUE(win->IsHelpShowing());
    // (100, 100) lies on the first element, so the pointer has changed elements here as well as
    // moved 80 px.
    win->HelpPointerMoved(PPoint(100, 100));
    EXPECT_FALSE(win->IsHelpShowing());
    RestAt(PPoint(100, 100));
    Advance(200000);
    win->PollHelpTimer();
    EXPECT_TRUE(win->IsHelpShowing()) << "the first element's help shows again";

    // A null element means that the pointer is over none.
    win->HelpHoverChanged(nullptr);
    EXPECT_FALSE(win->IsHelpShowing()) << "leaving every element closes help";
}

TEST_F(HelpTest, PointerMotionPressesAndWheelDriveTheHelp) {
    win->SetHelpMode(2, 0, nullptr);
    win->SetPointer(PPoint(100, 80));
    win->MouseMovedAt(100, 80, 0, nullptr);
    EXPECT_TRUE(win->HelpTimerRunning()) << "motion restarts the timer";
    Advance(128000);
    win->PollHelpTimer();
    ASSERT_TRUE(win->IsHelpShowing());
    win->MouseMovedAt(140, 80, 0, nullptr);
    EXPECT_FALSE(win->IsHelpShowing()) << "40 px of motion on the element closes its help";

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a press",
         [&] {
             // The press lands on the element without help, so a press closes help even away from
             // the element that shows it.
             win->HandleMouseButton(mouse_down_info{300, 100, 1, 1, 0});
         }},
        {"the wheel", [&] { win->MouseWheelAt(100, 80, 0, 1); }},
        {"leaving every element", [&] { win->MouseMovedAt(395, 290, 0, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A direct request needs no timer and works although motion has just closed help on this
        // element, so each case starts with help showing.
        win->ShowHelpText("help", PPoint(100, 80), nullptr);
        ASSERT_TRUE(win->IsHelpShowing());
        c.act();
        EXPECT_FALSE(win->IsHelpShowing());
    }

    // Earlier motion may have left the timer running; stopping it first makes the check below tell
    // whether this motion started it.
    win->StopHelpTimer();
    win->SetInModalLoop(true);
    win->MouseMovedAt(120, 90, 0, nullptr);
    EXPECT_FALSE(win->HelpTimerRunning()) << "a modal loop keeps the timer from restarting";
    win->SetInModalLoop(false);
}

// The platform reports the last position inside once the pointer has left the window, and
// no motion follows: leaving closes the bubble, and the timer the last motion started shows
// no help from that position.
TEST_F(HelpTest, LeavingTheWindowClosesHelpAndShowsNoneFromTheLastPosition) {
    win->SetHelpMode(2, 0, nullptr);
    win->SetPointer(PPoint(100, 80));
    win->MouseMovedAt(100, 80, 0, nullptr);
    Advance(128000);
    win->PollHelpTimer();
    ASSERT_TRUE(win->IsHelpShowing());
    ASSERT_EQ(win->CountLayers(), 1);
    win->PointerLeftWindow();
    EXPECT_FALSE(win->IsHelpShowing());
    Advance(HelpBubble::kFadeTime);
    win->RunAnimations();
    EXPECT_EQ(win->CountLayers(), 0) << "faded out and closed";

    // Left before the help came up.
    win->MouseMovedAt(110, 90, 0, nullptr);
    // Without a running timer the checks below would pass for the wrong reason, since no help
    // could come up anyway.
    ASSERT_TRUE(win->HelpTimerRunning());
    win->PointerLeftWindow();
    Advance(200000);
    win->PollHelpTimer();
    EXPECT_FALSE(win->IsHelpShowing());
    EXPECT_EQ(win->CountLayers(), 0);
}

TEST_F(HelpTest, WhichElementsLayersLeaveReachable) {
    EXPECT_EQ(win->HelpElementAt(PPoint(100, 80)), helped);
    EXPECT_EQ(win->HelpElementAt(PPoint(300, 80)), nullptr) << "no help text, no help";

    // A nested element with help wins over its parent.
    auto* inner = UIElement::UIElementLimits(UI_SHOW_HELP_TEXT, 0, 500, 0, 500, 0, 0);
    helped->AddChild(inner);
    // The frame uses the same coordinates as the probe points, not ones relative to the parent:
    // (70, 70) falls inside. No text is set on this element; the help flag alone makes it count.
    inner->SetFrame(PRect(60, 60, 100, 100));
    EXPECT_EQ(win->HelpElementAt(PPoint(70, 70)), inner);
    inner->Hide();
    EXPECT_EQ(win->HelpElementAt(PPoint(70, 70)), helped) << "hidden children are passed over";

    UIElement* cover = UIElement::UIElementLimits(0, 0, 500, 0, 500, 0, 0);
    cover->SetFrame(PRect(0, 0, 120, 100));
    // The layer spans 0..120 by 0..100, so it hides (100, 80) from the root but not (200, 120).
    const layer_id plainLayer = win->AddLayer(cover, PPoint(0, 0), 1, 0, 0, false, 0, 0);
    EXPECT_EQ(win->HelpElementAt(PPoint(100, 80)), nullptr)
        << "a layer without help covers the root";
    EXPECT_EQ(win->HelpElementAt(PPoint(200, 120)), helped)
        << "beside the layer the root still helps";
    // The plain layer has to go first, or it would itself explain why (100, 80) gets no help under
    // the modal one.
    win->CloseLayer(plainLayer, true, false);

    UIElement* modal = UIElement::UIElementLimits(UI_SHOW_HELP_TEXT, 0, 500, 0, 500, 0, 0);
    modal->SetHelpText("in the panel");
    modal->SetFrame(PRect(0, 0, 40, 40));
    // Placed at (300, 200), the 40 px panel contains (310, 210). The point (100, 80) lies far
    // outside it and still gets nothing, so a modal layer shuts off the whole root, not just the
    // part it covers.
    win->AddLayer(modal, PPoint(300, 200), 1, LAYER_MODAL, 0, false, 0, 0);
    EXPECT_EQ(win->HelpElementAt(PPoint(100, 80)), nullptr)
        << "with a modal layer the root gets no help";
    EXPECT_EQ(win->HelpElementAt(PPoint(310, 210)), modal);
    win->HideWindow();
    EXPECT_EQ(win->HelpElementAt(PPoint(310, 210)), nullptr) << "a hidden window has no help";
}

TEST_F(HelpTest, HelpElementIsShownOnceInPlaceOfText) {
    win->SetHelpMode(2, 0, nullptr);
    // Without text, the picture is the only help the element can offer.
    helped->SetHelpText(nullptr);
    auto* picture = UIElement::UIElementLimits(0, 30, 30, 20, 20, 0, 0);
    helped->SetHelpElement(picture);
    RestAt(PPoint(100, 80));
    Advance(200000);
    win->PollHelpTimer();
    ASSERT_NE(win->OpenHelpBubble(), nullptr);
    EXPECT_TRUE(win->OpenHelpBubble()->Element()->HasDescendant(picture));
    EXPECT_EQ(helped->HelpElement(), nullptr) << "the element forgets it once shown";
    // With true the layer is gone at once, with no clock time for a fade.
    win->HideHelpBubble(true);
    EXPECT_EQ(win->CountLayers(), 0);
}

TEST_F(HelpTest, PictureOfAHelpBubble) {
    UseTheme();
    win->SetHelpMode(2, 0, nullptr);
    RestAt(PPoint(100, 80));
    Advance(200000);
    win->PollHelpTimer();
    // A full fade time passes before drawing, so that the picture doesn't catch the bubble half
    // faded.
    Advance(HelpBubble::kFadeTime);
    win->RunAnimations();
    Redraw(0xff404040);
    EXPECT_TRUE(SavePicture(*win->Bitmap(), "help_bubble"));
}

}  // namespace
