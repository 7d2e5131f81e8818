// Bubbles, notifications and message panels: where bubbles sit, how long notifications and
// panels stay before they fade (on the fake clock), and which texts can change later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/icons/IconFactory.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIRoundedBackground.h"
#include "ui/widgets/UIString.h"

namespace {

using NotificationTest = WidgetTest;

UIBubbleLayer* BubbleOf(UIWindowBase& w, layer_id id) {
    // Gives null when the layer's element is not a bubble. Message panels are rounded backgrounds
    // fetched by their own cast, so this helper is meant for OpenBubble and ShowNotification.
    return dynamic_cast<UIBubbleLayer*>(w.GetLayer(id, nullptr, nullptr, nullptr));
}

float OpacityOf(UIWindowBase& w, layer_id id) {
    // The start value lies outside the range 0 to 1, so if GetLayer fills in nothing, the result
    // cannot pass for a real opacity.
    float opacity = -1;
    w.GetLayer(id, nullptr, &opacity, nullptr);
    return opacity;
}

// Steps the fake clock in 100 ms steps over the time given, running the animations.
class NotificationClock : public NotificationTest {
protected:
    // The last step is cut short so that the clock moves by exactly the time asked for: 250000
    // runs as 100000, 100000 and 50000. Going in steps lets a fade that begins when the display
    // time ends be picked up and run on, as it would be from frame to frame. A time of 0 does
    // nothing.
    void Run(HeadlessWindow& w, int64_t us) {
        for (int64_t t = 0; t < us; t += kStep) {
            Advance(std::min(kStep, us - t));
            w.RunAnimations();
        }
    }
    // The type matches the times passed to Run, because std::min needs both of its arguments to
    // have one type.
    static constexpr int64_t kStep = 100000;
};

TEST_F(NotificationClock, NotificationLifetimeGrowsWithTheTextLength) {
    struct Case {
        const char* what;
        size_t bytes;
        int64_t shown;
    };
    // The display time is 50 ms a byte with a floor of three seconds: 10 bytes would give 0.5 s
    // and are raised to 3 s, 60 bytes meet the floor exactly, and 100 bytes give 5 s.
    const Case cases[] = {
        {"ten bytes stay the shortest time", 10, 3000000},
        {"sixty bytes stay 50 ms per byte", 60, 3000000},
        {"a hundred bytes stay five seconds", 100, 5000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window(400, 300);
        // The final 0 asks for a time worked out from the text. Kind 0 puts an eight-byte mark
        // before the text, which must not count: at 108 bytes the fade would start 0.4 s later and
        // the half-way check below would fail.
        const layer_id id = w.ShowNotification(
            PPoint(100, 100), 1, PString(std::string(c.bytes, 'a').c_str()), 0, true, 0);
        ASSERT_NE(id, 0);
        Run(w, c.shown);
        EXPECT_EQ(OpacityOf(w, id), 1.0f) << "fully shown until the fade starts";
        Run(w, 500000);
        EXPECT_NEAR(OpacityOf(w, id), 0.5f, 0.01f) << "half way through the one-second fade";
        Run(w, 500000);
        EXPECT_FALSE(w.HasLayer(id)) << "closed at the end of the fade";
    }
    EXPECT_EQ(UIWindowBase::FeedbackDisplayTime(nullptr), 3000000);
}

TEST_F(NotificationClock, GivenDisplayTimeAndNoAutoClose) {
    HeadlessWindow& w = Window(400, 300);
    // An explicit time replaces the computed one, floor included: "Saved" alone would stay three
    // seconds, but here one second of display and one of fading end at exactly two. The second
    // bubble has auto close off, so its time of 0 must not be taken for "close now" or for the
    // computed time.
    const layer_id timed =
        w.ShowNotification(PPoint(100, 100), 1, PString("Saved"), 0, true, 1000000);
    const layer_id kept = w.ShowNotification(PPoint(100, 200), 1, PString("Saved"), 0, false, 0);
    Run(w, 2000000);
    EXPECT_FALSE(w.HasLayer(timed));
    Run(w, 10000000);
    EXPECT_TRUE(w.HasLayer(kept));
}

TEST_F(NotificationTest, KindsPrefixTheTextAndSetTheFill) {
    struct Case {
        int32_t kind;
        const char* shown;
        uint32_t fill;
    };
    // Kind 7 stands for any value outside the known ones and must behave like kind 2, with the
    // bare text and the default fill. The prefix becomes part of the label's text, so code that
    // reads the label back gets it too.
    const Case cases[] = {
        {0, "['chck']Done", 0xff2ba9ff}, {1, "['warn']Done", 0xffff6060},
        {2, "Done", 0xff2ba9ff},         {3, "[*2]['AI!!'][/*]\nDone", 0xff00a055},
        {7, "Done", 0xff2ba9ff},
    };
    HeadlessWindow& w = Window(400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const layer_id id =
            w.ShowNotification(PPoint(100, 100), 1, PString("Done"), c.kind, false, 0);
        UIBubbleLayer* bubble = BubbleOf(w, id);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->secondColour, c.fill);
        auto* label = dynamic_cast<UIString*>(bubble->ChildAt(0));
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->Text(), c.shown);
        EXPECT_EQ(w.GetLayerFlags(id), 0x496u);
    }
}

TEST_F(NotificationTest, BubblePlacementNearTheWindowEdges) {
    struct Case {
        const char* what;
        PPoint point;
        int32_t side;
        PPoint tip;  // where the tip ends up
        bool bodyInside;
    };
    // Unlike modal panels, bubbles keep the side they were given; the body slides instead. A tip
    // at 380 can stay put, but one at 398 stops at 386, 14 px from the window edge, where the
    // arrow reaches the end of its range.
    const Case cases[] = {
        {"below the point, in the open", PPoint(200, 100), 1, PPoint(200, 100), true},
        {"above the window: the tip goes to y = 0", PPoint(200, -20), 1, PPoint(200, 0), true},
        {"near the right edge: the body slides left, the tip stays", PPoint(380, 100), 1,
         PPoint(380, 100), true},
        {"at the right edge: the tip goes as far as its range allows", PPoint(398, 100), 1,
         PPoint(386, 100), true},
        {"near the left edge: the body slides right, the tip stays", PPoint(15, 100), 3,
         PPoint(15, 100), true},
        {"right of the point near the bottom: moved up", PPoint(100, 295), 0, PPoint(100, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window(400, 300);
        const layer_id id =
            w.OpenBubble(c.point, c.side, PString("A bubble with some text"), nullptr, 0, nullptr);
        UIBubbleLayer* bubble = BubbleOf(w, id);
        ASSERT_NE(bubble, nullptr);
        const PRect f = bubble->Frame();
        const PPoint tip = f.LeftTop() + bubble->GetArrowPoint();
        EXPECT_EQ(bubble->ArrowSideValue(), c.side);
        // For a bubble at the side, a move up to fit the window is judged by the body's bottom
        // edge and the tip's x. The y in that table row is not compared.
        if (c.side == 0) {
            EXPECT_EQ(tip.x, c.tip.x);
            EXPECT_EQ(f.bottom, 300) << "the body moved up to fit";
        } else {
            EXPECT_EQ(tip, c.tip);
        }
        EXPECT_GE(f.left, 0);
        EXPECT_LE(f.right, 400);
        EXPECT_GE(f.top, 0);
    }
}

TEST_F(NotificationTest, BubbleTextChangesKeepItsCentre) {
    HeadlessWindow& w = Window(400, 300);
    const layer_id id = w.OpenBubble(PPoint(200, 100), 1, PString("Short"), nullptr, 0, nullptr);
    UIBubbleLayer* bubble = BubbleOf(w, id);
    // Copied before the text changes, because the bubble resizes itself in place. The longer text
    // must widen it equally to both sides, so its middle stays where it was within a pixel.
    const PRect before = bubble->Frame();
    w.SetBubbleText(id, "A much longer text than before");
    const PRect after = bubble->Frame();
    EXPECT_GT(after.Width(), before.Width());
    EXPECT_NEAR((after.left + after.right) / 2, (before.left + before.right) / 2, 1);
    EXPECT_STREQ(static_cast<UIString*>(bubble->ChildAt(0))->Text(),
                 "A much longer text than before");

    // A side bubble's first child is its column, and a caller's element is no label.
    UIElement* own = UIElement::UIElementLimits(0, 50, 50, 20, 20, 0, 0);
    const layer_id side = w.OpenBubble(PPoint(100, 100), 0, PString("Side"), nullptr, 0, nullptr);
    const layer_id element = w.OpenBubble(PPoint(100, 200), 1, PString(), own, 0, nullptr);
    // None of these three calls has a plain label to change, so SetBubbleText must check what the
    // first child is before treating it as one. The last id belongs to no layer and must be
    // ignored.
    w.SetBubbleText(side, "changed");
    w.SetBubbleText(element, "changed");
    w.SetBubbleText(12345678, "changed");
    EXPECT_EQ(BubbleOf(w, element)->ChildAt(0), own);
    EXPECT_EQ(own->Frame().Width(), 50);
}

TEST_F(NotificationClock, MessagePanelFadesInAndClosesAfterItsDisplayTime) {
    struct Case {
        const char* what;
        size_t textBytes, detailBytes;
        int64_t shown;
    };
    // The lengths of both texts are added and compared with one limit, so there are two display
    // times and nothing in between: 60 + 40 bytes stay three seconds, and a single byte more
    // doubles that.
    const Case cases[] = {
        {"100 bytes in all: three seconds", 60, 40, 3000000},
        {"101 bytes: six seconds", 61, 40, 6000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessWindow& w = Window(400, 300);
        const std::string text(c.textBytes, 'x'), detail(c.detailBytes, 'y');
        const layer_id id =
            w.ShowMessagePanel(0xff0070d3, 0, 0, text.c_str(), 0, 0, detail.c_str(), 0, 0, true);
        ASSERT_NE(id, 0);
        // The panel starts invisible and rises to 0.8, not to 1. The display time counts from the
        // end of the 300 ms fade-in, so for three seconds the fade-out starts 3.3 s after opening;
        // it takes 500 ms, is at 0.4 half way, and then removes the layer.
        EXPECT_EQ(OpacityOf(w, id), 0.0f);
        EXPECT_EQ(w.GetLayerFlags(id), 0x818u) << "presses pass through";
        Run(w, 300000);
        EXPECT_NEAR(OpacityOf(w, id), 0.8f, 0.001f) << "faded in";
        Run(w, c.shown);
        EXPECT_NEAR(OpacityOf(w, id), 0.8f, 0.001f) << "still shown";
        Run(w, 250000);
        EXPECT_NEAR(OpacityOf(w, id), 0.4f, 0.01f) << "half way through the fade-out";
        Run(w, 250000);
        EXPECT_FALSE(w.HasLayer(id));
    }
}

TEST_F(NotificationClock, MessagePanelTextsCanChangeAndFadeOutOnRequest) {
    HeadlessWindow& w = Window(400, 300);
    const layer_id id =
        w.ShowMessagePanel(0xff0070d3, 0, 0, "Loading", 0, 0, "step 1", 0, 0, false);
    auto* panel = dynamic_cast<UIRoundedBackground*>(w.GetLayer(id, nullptr, nullptr, nullptr));
    ASSERT_NE(panel, nullptr);
    const PRect f = panel->Frame();
    EXPECT_NEAR((f.left + f.right) / 2, 200, 1) << "centred";
    EXPECT_NEAR((f.top + f.bottom) / 2, 150, 1);
    w.SetMessageText(id, "Loaded");
    w.SetMessageDetail(id, "step 2");
    // The two lines are reached in different ways: the title is the panel's first child, while the
    // detail line is kept as the panel's user element. A change to the panel's structure has to
    // preserve both, or the two setters lose their targets.
    EXPECT_STREQ(static_cast<UIString*>(panel->ChildAt(0))->Text(), "Loaded");
    EXPECT_STREQ(static_cast<UIString*>(panel->UserElement())->Text(), "step 2");
    Run(w, 20000000);
    EXPECT_TRUE(w.HasLayer(id)) << "without auto close it stays";
    // A request starts the same fade-out that auto close would, even on a panel that was to stay.
    // The 600 ms allow for the whole fade and a little more.
    w.FadeOutMessage(id);
    Run(w, 600000);
    EXPECT_FALSE(w.HasLayer(id));
}

TEST_F(NotificationTest, MessageTextCallsLeaveOtherLayersAlone) {
    HeadlessWindow& w = Window(400, 300);
    // A layer whose element keeps a number and a foreign element in its user values.
    UIElement* other = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    other->AddChild(new UIString("keep", nullptr, 0xffffffff, true));
    other->SetUserData(0x1234);
    UIString outside("outside", nullptr, 0xffffffff, true);
    other->SetUserElement(&outside);
    const layer_id id = w.AddLayer(other, PPoint(10, 10), 1, 0, 0, false, 0, 0);
    w.SetMessageText(id, "changed");
    w.SetMessageDetail(id, "changed");
    w.SetMessageText(987654, "changed");
    w.FadeOutMessage(987654);
    EXPECT_STREQ(static_cast<UIString*>(other->ChildAt(0))->Text(), "keep");
    EXPECT_STREQ(outside.Text(), "outside");
}

TEST_F(NotificationTest, PressesCloseBubblesAndPassThroughMessagePanels) {
    HeadlessWindow& w = Window(400, 300);
    w.ShowWindow();
    int presses = 0;
    UIElement* below =
        Place(UIElement::UIElementLimits(0, 0, 500, 0, 500, 0, 0), PRect(0, 0, 400, 300));
    below->SetMouseDownHook([&](UIElement*, PPoint, int, int, int) { ++presses; });
    // Sends a full click, press and then release, through the window's event handling, so that the
    // choice of layer and the closing rules are exercised. The counter below counts presses, so
    // one click adds at most 1.
    auto press = [&](PPoint p) {
        w.HandleMouseButton(
            mouse_down_info{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), 1, 1, 0});
        w.HandleMouseButton(
            mouse_down_info{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), -1, 0, 0});
    };

    layer_id id = w.OpenBubble(PPoint(100, 100), 1, PString("Bubble"), nullptr, 0, nullptr);
    // A bubble lets the press that closes it continue to the element below, where a modal panel
    // would swallow it.
    press(PPoint(350, 250));
    EXPECT_FALSE(w.HasLayer(id)) << "a press outside closes the bubble";
    EXPECT_EQ(presses, 1) << "and reaches the element below";
    id = w.OpenBubble(PPoint(100, 100), 1, PString("Bubble"), nullptr, 0, nullptr);
    press(w.GetLayer(id, nullptr, nullptr, nullptr)->Frame().Center());
    EXPECT_FALSE(w.HasLayer(id)) << "a press inside closes it too";

    id = w.ShowMessagePanel(0xff0070d3, 0, 0, "Panel", 0, 0, nullptr, 0, 0, false);
    // Steps past the 300 ms fade-in so that the panel is fully shown when it is pressed. The count
    // is then reset, because the bubble presses above have already added to it. The point (200,
    // 150) is the window's middle, where the panel sits.
    Advance(400000);
    w.RunAnimations();
    presses = 0;
    press(PPoint(200, 150));
    EXPECT_EQ(presses, 1) << "the press went through the panel";
    EXPECT_TRUE(w.HasLayer(id));
}

TEST_F(NotificationTest, ErrorAndInfoMessagesNeedAWindow) {
    // Both static calls must accept a null window and do nothing; the info call reports that with
    // 0, the same value a refused layer gives.
    UIWindowBase::ShowErrorMessage(nullptr, "no window");
    EXPECT_EQ(UIWindowBase::ShowInfoMessage(nullptr, "Title", "detail", true), 0);
    HeadlessWindow& w = Window(400, 300);
    UIWindowBase::ShowErrorMessage(&w, "Audio device missing");
    // The error panel's id is not to hand here, so the panel is found by its position. The count
    // must be exactly 1 before LayerAt(0) can be taken for it.
    ASSERT_EQ(w.CountLayers(), 1);
    auto* error = dynamic_cast<UIRoundedBackground*>(w.LayerAt(0)->element);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->secondColour, 0xffed4b4bu) << "the error background without a colour manager";
    EXPECT_EQ(error->cornerRadius, 8);
    const layer_id info = UIWindowBase::ShowInfoMessage(&w, "Title", "detail", false);
    auto* panel = static_cast<UIRoundedBackground*>(w.GetLayer(info, nullptr, nullptr, nullptr));
    EXPECT_EQ(panel->secondColour, 0xff0070d3u);
    EXPECT_NE(panel->UserElement(), nullptr) << "the detail line";
}

TEST_F(NotificationTest, PictureOfANotification) {
    UseTheme();
    HeadlessWindow& w = Window(320, 240);
    w.ShowNotification(PPoint(90, 20), 1, PString("Preset saved"), 0, false, 0);
    w.ShowMessagePanel(0xff0070d3, 0, 0, "Sound loaded", 0, 0, "Warm Pad, 8 voices", 0, 0, false);
    // Without this step the message panel would be drawn at opacity 0 and be missing from the
    // picture; 400 ms take it past its fade-in.
    Advance(400000);
    w.RunAnimations();
    // The icon source is shared by all text layouts and is needed while drawing, because the
    // notification's text begins with an icon mark. It is taken out again straight after the
    // redraw so that later tests measure and draw text without it.
    InstallIconsInTextLayouts();
    Redraw(0xff404040);
    SetTextLayoutIconSource(nullptr);
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "notification"));
}

}  // namespace
