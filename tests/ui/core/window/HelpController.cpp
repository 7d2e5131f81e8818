// The help controller on its own (a second one on a headless window, besides the window's):
// its timer on the window's clock, hides that meet an opening bubble, bubbles left from an
// earlier mode, presses and the timer on two threads, and what reaches the widget hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ui/WidgetTestKit.h"
#include "ui/core/window/UIHelpController.h"
#include "ui/core/window/UIWindowWidgetHooks.h"

namespace {

// Gives each test a headless window with one element that has a help text, and a controller the
// test drives directly. Hooks and delay are shared beyond a single test, so TearDown puts both
// back.
class HelpControllerTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Kept before any test replaces the hooks. Tests copy it, change one hook and leave the
        // others working, and TearDown reinstalls it.
        own = UIWindowWidgetHooks::Current();
        win = &Window(400, 300);
        win->ShowWindow();
        // The area contains (100, 80), the point at which the tests below put the pointer when the
        // controller has to find this element.
        helped = Place(UIElement::UIElementLimits(UI_SHOW_HELP_TEXT, 0, 500, 0, 500, 0, 0),
                       PRect(50, 50, 250, 150));
        helped->SetHelpText("Gain");
        help = std::make_unique<UIHelpController>(*win);
    }
    void TearDown() override {
        // The controller was built on *win, so it goes before the base class takes down the
        // window.
        help.reset();
        UIWindowWidgetHooks::Replace(own);
        UIHelpController::SetDelay(2);
        WidgetTest::TearDown();
    }
    // Stand-in bubbles that only count: the controller hands its bubbles to the hooks and
    // never looks into them.
    void CountBubbles() {
        UIWindowWidgetHooks counting = own;
        counting.openHelpBubble = [this](UIWindowBase*, PPoint, const char*, UIElement*) {
            ++opened;
            auto token = std::make_shared<std::max_align_t>();
            // The pointer shares ownership of the token but is typed as a bubble. The controller
            // gets a non-null handle, and the last release frees only the token, without running a
            // HelpBubble destructor.
            return std::shared_ptr<HelpBubble>(token, reinterpret_cast<HelpBubble*>(token.get()));
        };
        counting.closeHelpBubble = [this](HelpBubble&, bool) { ++closed; };
        UIWindowWidgetHooks::Replace(counting);
    }

    UIWindowWidgetHooks own;
    HeadlessWindow* win = nullptr;
    UIElement* helped = nullptr;
    std::unique_ptr<UIHelpController> help;
    // Atomic because bubbles may be opened on the test's thread and closed on another.
    std::atomic<int> opened{0}, closed{0};
};

TEST_F(HelpControllerTest, TheTimerRunsOutOnceAfterTheDelayOnTheWindowClock) {
    const struct {
        int32_t kind;
        int64_t delayUs;
    } cases[] = {{0, 128000}, {1, 512000}, {2, 1024000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        UIHelpController::SetDelay(c.kind);
        EXPECT_FALSE(help->TakeDueTimer()) << "stopped";
        help->RestartTimer();
        EXPECT_TRUE(help->TimerRunning());
        Advance(c.delayUs / 2);
        help->RestartTimer();  // the pointer moved again
        // For kind 0 the clock is now 64000 + 127999 = 191999 us past the first start, well over
        // the 128000 us delay, but one short of it counted from the restart. The next microsecond
        // makes the timer due.
        Advance(c.delayUs - 1);
        EXPECT_FALSE(help->TakeDueTimer()) << "the restart pushed it out";
        Advance(1);
        // Taking a due timer also stops it, so the same expiry cannot be acted on twice.
        EXPECT_TRUE(help->TakeDueTimer());
        EXPECT_FALSE(help->TimerRunning());
        EXPECT_FALSE(help->TakeDueTimer()) << "once";
    }
    help->RestartTimer();
    help->StopTimer();
    // Two seconds is longer than the longest delay in the table, so only the stop can explain why
    // nothing is due.
    Advance(2000000);
    EXPECT_FALSE(help->PollTimer());
}

TEST_F(HelpControllerTest, AHideWhileTheBubbleOpensClosesItAgain) {
    // A press on the mouse-event worker hides help while the UI thread is opening the bubble.
    UIWindowWidgetHooks hooks = own;
    hooks.openHelpBubble = [this](UIWindowBase* w, PPoint p, const char* text, UIElement* e) {
        auto bubble = own.openHelpBubble(w, p, text, e);
        // Runs after the bubble exists but before the controller has been handed it, so Hide has
        // no bubble to close yet. Calling it from inside the hook hits that moment every time,
        // without a second thread.
        help->Hide(false);
        return bubble;
    };
    UIWindowWidgetHooks::Replace(hooks);
    help->SetMode(UIHelpController::kModeBubbles, 0, nullptr);
    help->ShowText("help", PPoint(100, 80), nullptr);
    EXPECT_FALSE(help->Showing());
    EXPECT_EQ(help->Bubble(), nullptr);
    EXPECT_EQ(win->CountLayers(), 0) << "the bubble made meanwhile is closed at once";

    // With the hook above still in place every ShowText would hide its own bubble. This shows that
    // the earlier hide does not carry over to a later bubble.
    UIWindowWidgetHooks::Replace(own);
    help->ShowText("help", PPoint(100, 80), nullptr);
    EXPECT_NE(help->Bubble(), nullptr) << "the next one shows";
}

TEST_F(HelpControllerTest, ABubbleFromAnEarlierModeGoesWithTheHelp) {
    help->SetMode(UIHelpController::kModeBubbles, 0, nullptr);
    help->ShowText("help", PPoint(100, 80), nullptr);
    ASSERT_EQ(win->CountLayers(), 1);
    // The mode changes while the bubble is still open, so Hide has to go by the bubble it holds
    // and not by the current mode.
    help->SetMode(UIHelpController::kModeStatusLine, 0, nullptr);
    help->Hide(true);
    EXPECT_EQ(win->CountLayers(), 0);
    EXPECT_EQ(help->Bubble(), nullptr);
}

TEST_F(HelpControllerTest, PressesAndTheTimerOnTwoThreadsLeaveNoBubbleBehind) {
    // Installed before the second thread starts, so the hooks do not change while both threads use
    // them.
    CountBubbles();
    help->SetMode(UIHelpController::kModeBubbles, 0, nullptr);
    std::atomic<bool> running{true};
    std::thread presses([&] {
        while (running.load()) help->Hide(true);
    });
    for (int i = 0; i < 300; ++i) {
        help->ShowText("help", PPoint(100, 80), nullptr);
        help->PointerMoved(PPoint(100, 80));
    }
    running.store(false);
    presses.join();
    // The last ShowText may have opened a bubble after the other thread's final Hide. Without this
    // call the counts could differ by one.
    help->Hide(true);
    // Rules out a pass with zero on both sides.
    EXPECT_GT(opened.load(), 0);
    EXPECT_EQ(opened.load(), closed.load()) << "every bubble opened was closed once";
}

TEST_F(HelpControllerTest, TheStatusLabelGetsTheTextThroughItsHook) {
    std::vector<std::pair<UIString*, std::string>> told;
    UIWindowWidgetHooks hooks = own;
    hooks.setStatusText = [&](UIString* label, const char* text) {
        told.emplace_back(label, text);
    };
    UIWindowWidgetHooks::Replace(hooks);
    auto* label = reinterpret_cast<UIString*>(helped);  // only passed on, never used as a label
    help->SetMode(UIHelpController::kModeStatusLine, 5, label);
    EXPECT_EQ(help->Value(), 5u);
    // The pointer has to be over the element before the timer runs out, since the poll looks up
    // the help text from there.
    win->SetPointer(PPoint(100, 80));
    help->RestartTimer();
    // Delay() is in milliseconds and the window clock advances in microseconds, so 1024 becomes
    // 1024000.
    Advance(UIHelpController::Delay() * 1000);
    // Unlike TakeDueTimer, which only reports the expiry, PollTimer also carries out the check
    // that sends the text.
    EXPECT_TRUE(help->PollTimer());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, label);
    EXPECT_EQ(told[0].second, "Gain");
    EXPECT_EQ(help->Source(), helped);
    EXPECT_EQ(win->CountLayers(), 0);

    // The count is still 1 at the end, so hiding does not call the hook either.
    help->Hide(false);
    help->SetMode(UIHelpController::kModeStatusLine, 0, nullptr);
    help->ShowText("dropped", PPoint(0, 0), nullptr);
    EXPECT_EQ(told.size(), 1u) << "no label, no call";
}

TEST_F(HelpControllerTest, AnElementThatGoesIsForgotten) {
    help->SetMode(UIHelpController::kModeStatusLine, 0, nullptr);
    win->SetPointer(PPoint(100, 80));
    // Looks under the pointer at once, with no timer involved. The source is tracked even though
    // this mode was set without a label.
    help->Check();
    ASSERT_EQ(help->Source(), helped);
    help->ForgetElement(helped);
    EXPECT_EQ(help->Source(), nullptr);

    // The window's own controller hears of elements leaving the tree.
    win->SetHelpMode(UIHelpController::kModeStatusLine, 0, nullptr);
    win->HelpCheck();
    ASSERT_EQ(win->HelpSourceElement(), helped);
    // Nothing calls ForgetElement here, so the removal itself has to clear the window's source,
    // which would otherwise keep pointing at an element outside the tree.
    Root()->RemoveChild(helped, true);
    EXPECT_EQ(win->HelpSourceElement(), nullptr);
}

}  // namespace
