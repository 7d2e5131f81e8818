// The window object: construction values, the base behaviours of its platform operations,
// the lock owner, and the close request of a window that hides instead of quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "tests/support/ui/HeadlessWindow.h"

namespace {

// A platform class that keeps the base's defaults where the base has some.
class DefaultsWindow : public HeadlessWindow {
public:
    // Calls the base class's versions explicitly, so that the test sees their answers and not
    // those of the headless window in between.
    DefaultsWindow() : HeadlessWindow(10, 10) {}
    bool CanUpdateImmediately(PRect r) override { return UIWindowBase::CanUpdateImmediately(r); }
    bool HasPlatformWindow() override { return UIWindowBase::HasPlatformWindow(); }
};

TEST(WindowBase, ConstructionPutsTheRequestedFrameInOrder) {
    struct Case {
        PRect given;
        PRect kept;
    };
    // Left and top are kept. A right or bottom edge that is not beyond them is moved to one past
    // them, so a frame from 50 to 5 becomes 50 to 51 and is never empty or reversed.
    const Case cases[] = {
        {PRect(10, 20, 110, 220), PRect(10, 20, 110, 220)},
        {PRect(10, 20, 10, 20), PRect(10, 20, 11, 21)},
        {PRect(50, 60, 5, 6), PRect(50, 60, 51, 61)},
    };
    for (const Case& c : cases) {
        HeadlessWindow window(4, 4, 0, "framed", c.given);
        PRect kept = window.RequestedFrame();
        EXPECT_EQ(kept.left, c.kept.left);
        EXPECT_EQ(kept.top, c.kept.top);
        EXPECT_EQ(kept.right, c.kept.right);
        EXPECT_EQ(kept.bottom, c.kept.bottom);
    }
}

TEST(WindowBase, BaseBehavioursOfThePlatformOperations) {
    DefaultsWindow window;
    EXPECT_TRUE(window.CanUpdateImmediately(PRect(0, 0, 5, 5)));
    EXPECT_FALSE(window.HasPlatformWindow());
    window.TextEditingEnding(true);  // nothing to end
    EXPECT_EQ(window.Look(), 0);
    EXPECT_FLOAT_EQ(window.DisplayScale(), 1);
}

TEST(WindowBase, KeyboardFocusReachesTheFocusHandler) {
    HeadlessWindow window(10, 10);
    std::vector<bool> seen;
    window.SetFocusHandler([&](UIWindowBase* w, bool focused) {
        EXPECT_EQ(w, &window);
        seen.push_back(focused);
    });
    // Both changes have to arrive, in order and with the window itself as the argument. The window
    // ends without the focus.
    window.SetKeyboardFocus(true, false);
    window.SetKeyboardFocus(false, false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.HasKeyboardFocus());
}

TEST(WindowBase, AlertsAnswerFromTheScriptThenFailWithoutABox) {
    HeadlessWindow window(10, 10);
    // Answers are used up in the order given. The fourth alert finds none left and returns -1, yet
    // it is still recorded, so the count is 4 and not 3.
    window.ScriptAlertAnswers({1, 0, 2});
    EXPECT_EQ(window.AlertYesNo("Save", "Save changes?"), 1);
    EXPECT_EQ(window.AlertOKCancel("Delete", "Delete it?"), 0);
    EXPECT_EQ(window.AlertYesNoCancel("Close", "Close?"), 2);
    EXPECT_EQ(window.AlertYesNo("Again", "No answer left"), -1);
    EXPECT_EQ(window.Told().alerts.size(), 4u);
}

TEST(WindowBase, LockOwnerRefusesOtherThreadsUntilCleared) {
    HeadlessWindow window(10, 10);
    window.SetLockOwner(CurrentThreadId());
    // Starts at -1, so a thread that stored nothing cannot be mistaken for one that was refused.
    std::atomic<int> result{-1};
    // A foreign thread is refused at once rather than made to wait. If it waited, this join would
    // never return, because the owner is the thread that joins.
    std::thread([&] { result = window.LockWindow() ? 1 : 0; }).join();
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(window.LockWindow());
    window.UnlockWindow();

    // Zero removes the owner, and then another thread can take the lock. It has to release it
    // itself before it ends.
    window.SetLockOwner(0);
    std::thread([&] {
        result = window.LockWindow() ? 1 : 0;
        if (result == 1)
            window.UnlockWindow();
    }).join();
    EXPECT_EQ(result, 1);
}

TEST(WindowBase, QuitDestroysThePlatformWindowAndCallsTheQuitHandlerOnce) {
    HeadlessWindow window(10, 10);
    int calls = 0;
    window.SetQuitHandler([&](UIWindowBase*) { ++calls; });
    window.Quit();
    // A second Quit has to be harmless: the handler has already run and must not run again. After
    // quitting, LockWindow fails, so callers have to check its result before they touch the
    // window.
    window.Quit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(window.Told().destroyed);
    EXPECT_FALSE(window.LockWindow());
}

}  // namespace
