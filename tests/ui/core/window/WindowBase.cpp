// The window object: construction values, the base behaviours of its platform operations,
// the lock owner, and the close request of a window that hides instead of quitting.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/messaging/PMessage.h"
#include "base/threads/PThread.h"
#include "tests/support/ui/HeadlessWindow.h"

namespace {

// A leaf with fixed limits that counts its window attachments.
class Leaf : public UIElement {
public:
    Leaf(float minW, float maxW, float minH, float maxH)
        : UIElement(PRect(0, 0, 10, 10), nullptr, 0, minW, maxW, minH, maxH, 0, 0) {}
    // Layout rules put a leaf's own limits in order; a computed group can still end up with
    // a maximum below its minimum, which this stands for.
    void ComputeLimits() override {
        // The base computation has to run first: the forced values are set after it and so are the
        // ones that remain.
        UIElement::ComputeLimits();
        if (forced)
            SetCurrentLimits(forcedLimits[0], forcedLimits[1], forcedLimits[2], forcedLimits[3]);
    }
    void WindowAttached(UIWindowBase*) override { ++attached; }
    void WindowDetached() override { ++detached; }
    int attached = 0;
    int detached = 0;
    bool forced = false;
    float forcedLimits[4] = {};
};

// Runs on the window's looper thread after everything posted before it.
void WaitForLooper(UIWindowBase* window) {
    std::promise<void> reached;
    // Capturing by reference works because this function stays in its frame until the lambda has
    // set the promise. It needs a window whose looper is running, as the wait has no time limit.
    window->PostLambda([&] { reached.set_value(); });
    reached.get_future().wait();
}

// A platform class that keeps the platform interface's defaults where it has some.
class DefaultsWindow : public HeadlessWindow {
public:
    DefaultsWindow() : HeadlessWindow(10, 10) {}
    // The qualified call skips virtual dispatch and runs the interface's own version, whatever
    // HeadlessWindow does for the same operation.
    bool CanUpdateImmediately(PRect r) override {
        return UIPlatformWindow::CanUpdateImmediately(r);
    }
    bool HasPlatformWindow() override { return UIPlatformWindow::HasPlatformWindow(); }
};

TEST(WindowBase, ConstructionPutsTheRequestedFrameInOrder) {
    struct Case {
        PRect given;
        PRect kept;
    };
    // A frame with area is kept. An empty or reversed one keeps its left and top and gets a size
    // of one by one: (50, 60, 5, 6) has right below left and becomes (50, 60, 51, 61).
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

TEST(WindowBase, ANewWindowStartsWithABlackBackgroundRoot) {
    HeadlessWindow window(30, 20);
    ASSERT_NE(window.RootElement(), nullptr);
    EXPECT_EQ(window.RootElement()->Frame().Width(), 30);
    EXPECT_TRUE(window.RootElement()->IsAttached());
    window.Draw();
    // The last pixel of a 30 by 20 window, so the root has to cover the whole area to pass.
    EXPECT_EQ(window.PixelAt(29, 19), 0xff000000u);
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
    window.SetKeyboardFocus(true, false);
    window.SetKeyboardFocus(false, false);
    // Comparing the whole list also catches a repeated, missing or swapped call, which a check of
    // the last state would let through.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.HasKeyboardFocus());
}

TEST(WindowBase, AlertsAnswerFromTheScriptThenFailWithoutABox) {
    HeadlessWindow window(10, 10);
    // Answers are used up in order. Three answers serve four alerts, so the fourth gets -1, yet it
    // is still recorded and the count at the end is 4.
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
    std::atomic<int> result{-1};
    // Nobody holds the lock at this moment, so a refusal can come from the owner rule alone and
    // not from contention. The join makes the result final before it is read.
    std::thread([&] { result = window.LockWindow() ? 1 : 0; }).join();
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(window.LockWindow());
    window.UnlockWindow();

    // Zero stands for no owner; after it the same attempt from another thread succeeds.
    window.SetLockOwner(0);
    std::thread([&] {
        result = window.LockWindow() ? 1 : 0;
        // The lock has to be released on the thread that took it, before that thread ends.
        if (result == 1) window.UnlockWindow();
    }).join();
    EXPECT_EQ(result, 1);
}

TEST(WindowBase, QuitDestroysThePlatformWindowAndCallsTheQuitHandlerOnce) {
    HeadlessWindow window(10, 10);
    int calls = 0;
    window.SetQuitHandler([&](UIWindowBase*) { ++calls; });
    // This window was not run, so Quit leaves the object itself in place and the checks below may
    // still use it. The second call has to pass without reaching the handler again.
    window.Quit();
    window.Quit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(window.Told().destroyed);
    EXPECT_FALSE(window.LockWindow());
}

TEST(WindowBase, RunSizesTheRootWithinItsLimits) {
    struct Case {
        const char* what;
        float minW, maxW, minH, maxH;
        PPoint initialSize;
        PPoint initialPosition;
        float width, height;
        PPoint screen;
    };
    // With limits 120 to 400 and 80 to 300, a size of {900, 900} is cut to 400 by 300. {800, 0} is
    // dropped as a whole because one value is missing, giving the minimum 120 by 80, and position
    // {-1, 10} is dropped the same way. Where the maximum 150 lies below the minimum 200, the
    // width is 150.
    const Case cases[] = {
        {"preferred size is the minimum", 120, 400, 80, 300, {0, 0}, {-1, -1}, 120, 80, {0, 0}},
        {"a maximum below the minimum wins", 200, 150, 50, 60, {0, 0}, {-1, -1}, 150, 50, {0, 0}},
        {"an initial size needs both values",
         120,
         400,
         80,
         300,
         {800, 0},
         {-1, -1},
         120,
         80,
         {0, 0}},
        {"an initial size inside the limits",
         120,
         400,
         80,
         300,
         {250, 120},
         {-1, -1},
         250,
         120,
         {0, 0}},
        {"an initial size beyond the limits",
         120,
         400,
         80,
         300,
         {900, 900},
         {-1, -1},
         400,
         300,
         {0, 0}},
        {"an initial position needs both values",
         120,
         400,
         80,
         300,
         {0, 0},
         {-1, 10},
         120,
         80,
         {0, 0}},
        {"an initial position", 120, 400, 80, 300, {0, 0}, {30, 40}, 120, 80, {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A running window is ended by Quit, which deletes it.
        auto* window = new HeadlessWindow(10, 10);
        auto* root = new Leaf(0, UI_UNBOUNDED, 0, UI_UNBOUNDED);
        // The forced limits are in place before the window gets the leaf, so a limit computation
        // from here on picks them up.
        root->forced = true;
        root->forcedLimits[0] = c.minW;
        root->forcedLimits[1] = c.maxW;
        root->forcedLimits[2] = c.minH;
        root->forcedLimits[3] = c.maxH;
        window->SetRoot(root);
        // The size is added to the position because a rectangle holds edges. No position with size
        // {250, 120} gives (-1, -1, 249, 119), whose width is still 250; no size at all gives a
        // rectangle of zero width and height.
        window->SetInitialFrame(PRect(c.initialPosition.x, c.initialPosition.y,
                                      c.initialPosition.x + c.initialSize.x,
                                      c.initialPosition.y + c.initialSize.y));
        // A start returns a nonzero value, and zero tells that nothing was started.
        EXPECT_NE(window->Run(), 0u);
        EXPECT_EQ(window->Run(), 0u) << "already running";
        EXPECT_TRUE(window->LaidOut());
        EXPECT_EQ(window->Bounds().Width(), c.width);
        EXPECT_EQ(window->Bounds().Height(), c.height);
        EXPECT_EQ(window->RootElement()->Frame().Width(), c.width);
        EXPECT_EQ(window->Frame().left, c.screen.x);
        EXPECT_EQ(window->Frame().top, c.screen.y);
        float limits[4];
        window->GetSizeLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
        // The window reports the limits as they were computed, without putting them in order: in
        // the inverted case the minimum width still reads 200 although the window is 150 wide.
        EXPECT_EQ(limits[0], c.minW);
        EXPECT_EQ(limits[3], c.maxH);
        window->Quit();
    }
}

TEST(WindowBase, CloseRequestHidesAWindowThatAsksForItAndQuitsOthers) {
    auto* hiding = new HeadlessWindow(20, 20, UI_WINDOW_HIDE_ON_CLOSE);
    hiding->Show();
    EXPECT_FALSE(hiding->IsHidden());
    hiding->PostMessage(kWhatQuitRequest);
    WaitForLooper(hiding);  // still running: the lambda after the request runs
    EXPECT_TRUE(hiding->IsHidden());
    EXPECT_FALSE(hiding->HasQuit());
    hiding->ShowWindow();
    EXPECT_FALSE(hiding->IsHidden());
    // Hiding left the window running, so it still has to be ended here.
    hiding->Quit();

    auto* plain = new HeadlessWindow(20, 20);
    // The watcher has to be made while the window surely exists. Once the quit request is posted
    // the looper may delete the window at any moment, so from then on the test asks the watcher
    // and leaves the pointer alone.
    const UIWindowWatcher watch(plain);
    std::promise<void> quitting;
    // Set before the request is posted, otherwise the quit could go by unheard and the wait below
    // would not end.
    plain->SetQuitHandler([&](UIWindowBase*) { quitting.set_value(); });
    plain->Show();
    plain->PostMessage(kWhatQuitRequest);
    quitting.get_future().wait();
    // The looper deletes the window after its quit; the destructor tells the watcher.
    while (watch.Alive()) std::this_thread::yield();
}

TEST(WindowBase, QuitWhileTheLooperWaitsForTheLockHeldByTheQuitter) {
    auto* window = new HeadlessWindow(20, 20);
    window->SetRoot(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0));
    window->Run();
    // Holding the lock here is what makes the posted lambda block inside its own LockWindow call
    // if the looper gets to it before Quit.
    ASSERT_TRUE(window->LockWindow());
    std::atomic<int> lockResult{-1};
    window->PostLambda([&] {
        lockResult = window->LockWindow() ? 1 : 0;
        if (lockResult == 1) window->UnlockWindow();
    });
    // Quit is called with the lock held: the waiting looper is refused once the window is
    // closed, and the lock levels of the quitting thread go with the window.
    window->Quit();
    // Either 0, the lock was refused, or -1, the lambda had not stored a result, is accepted,
    // because the timing of the looper is open. A 1 would mean that it got the lock of a window
    // being quit.
    EXPECT_NE(lockResult.load(), 1);
}

TEST(WindowBase, SetRootElementTakesOverOrDetachesTheOldTree) {
    HeadlessWindow window(50, 40);
    auto* first = new Leaf(0, UI_UNBOUNDED, 0, UI_UNBOUNDED);
    auto* child = new Leaf(0, UI_UNBOUNDED, 0, UI_UNBOUNDED);
    // The flags, as the checks below bear out: the second argument hands the old root's children
    // to the new root, and the fourth makes the window follow the root's size instead of the
    // reverse. With the third false, as in the next two calls, the old root is left for the test
    // to delete.
    window.SetRootElement(first, false, true, false);
    ASSERT_TRUE(window.LockWindow());
    // The tree is attached by now, so it is changed under the window lock.
    first->AddChild(child);
    window.UnlockWindow();
    EXPECT_EQ(child->attached, 1);

    auto* second = new Leaf(0, UI_UNBOUNDED, 0, UI_UNBOUNDED);
    window.SetRootElement(second, true, false, false);
    EXPECT_EQ(window.RootElement(), second);
    // The child moves from first to second without leaving the window, which is why its detach
    // count stays at zero while first itself is detached.
    EXPECT_EQ(window.RootChildCount(), 1);
    EXPECT_EQ(window.RootChildAt(0), child);
    EXPECT_EQ(window.RootChildAt(1), nullptr);
    EXPECT_EQ(child->Parent(), second);
    EXPECT_EQ(child->detached, 0) << "taken over children stay attached";
    EXPECT_EQ(first->CountChildren(), 0);
    EXPECT_EQ(first->detached, 1);
    EXPECT_EQ(first->Window(), nullptr);
    EXPECT_EQ(second->Frame().Width(), 50) << "the root takes the window's size";
    EXPECT_EQ(second->PrefW(), 50);
    delete first;  // not deleted by the window

    auto* third = new Leaf(0, UI_UNBOUNDED, 0, UI_UNBOUNDED);
    // The frame is 75 - 5 = 70 wide and 65 - 5 = 60 high. The window takes that size, while the
    // root's own offset of 5 is dropped and its left edge becomes 0.
    third->SetFrame(PRect(5, 5, 75, 65));
    window.SetRootElement(third, false, false, true);
    // By now the child belongs to second, so it is detached along with that tree, for the first
    // time.
    EXPECT_EQ(child->detached, 1) << "the old tree is detached";
    EXPECT_EQ(third->Frame().left, 0);
    EXPECT_EQ(window.Bounds().Width(), 70) << "the window takes the root's size";
    EXPECT_EQ(window.Bounds().Height(), 60);
    delete second;
}

TEST(WindowBase, ContainsElementSearchesTheRootAndTheLayers) {
    HeadlessWindow window(50, 40);
    auto* root = new Leaf(0, UI_UNBOUNDED, 0, UI_UNBOUNDED);
    window.SetRoot(root);
    auto* inRoot = new Leaf(5, 5, 5, 5);
    ASSERT_TRUE(window.LockWindow());
    root->AddChild(inRoot);
    window.UnlockWindow();
    auto* layer = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* inLayer = new Leaf(5, 5, 5, 5);
    // The layer's tree is put together before the window knows it, so this child is added without
    // the lock, unlike the root's child above.
    layer->AddChild(inLayer);
    ASSERT_NE(window.AddLayer(layer, PPoint(), 1, 0, 0, true, 0, 0), 0);
    Leaf stray(1, 1, 1, 1);

    EXPECT_TRUE(window.ContainsElement(root));
    EXPECT_TRUE(window.ContainsElement(inRoot));
    EXPECT_TRUE(window.ContainsElement(inLayer));
    EXPECT_FALSE(window.ContainsElement(&stray));
    EXPECT_FALSE(window.ContainsElement(nullptr));
    // The element comes first and the tree to search second; each call here asks about the layer's
    // tree alone, not the root.
    EXPECT_TRUE(UIWindowBase::TreeContains(inLayer, layer));
    EXPECT_FALSE(UIWindowBase::TreeContains(inRoot, layer));
    window.Quit();
    EXPECT_FALSE(window.ContainsElement(root));
}

TEST(WindowBase, FloatNearlyEqualUsesARelativeTolerance) {
    struct Case {
        float a, b;
        bool equal;
    };
    // The allowed difference grows with the values: near 1 it lies between 0.0001 and 0.0003, near
    // 1000 between 0.1 and 0.3. It does not shrink to nothing at zero, where 0.0001 still passes
    // and 0.0002 does not.
    const Case cases[] = {
        {1.0001f, 1, true},    {1.0003f, 1, false},   {0.9999f, 1, true},    {0.9997f, 1, false},
        {0.0001f, 0, true},    {-0.0002f, 0, false},  {-0.0001f, 0, true},   {-1.0001f, -1, true},
        {-1.0003f, -1, false}, {-0.9997f, -1, false}, {1000.1f, 1000, true}, {1000.3f, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatNearlyEqual(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
}

TEST(WindowBase, SmallServices) {
    float v = 10;
    // One call goes a fifth of the way here: 10 + (20 - 10) / 5 = 12.
    SmoothTowards(&v, 20);
    EXPECT_FLOAT_EQ(v, 12);

    PMessage named(1);
    named.AddString("name", "Volume");
    EXPECT_STREQ(MessageName(&named), "Volume");
    PMessage unnamed(1);
    EXPECT_EQ(MessageName(&unnamed), nullptr);
    EXPECT_EQ(MessageName(nullptr), nullptr);

    HeadlessWindow window(100, 100);
    EXPECT_EQ(window.DisabledColor(0xff204060), 0x80204060u)
        << "default tint: the colour at half opacity";

    window.SetScale(2);
    window.MoveTo(PPoint(100, 50));
    // The window's position is scaled but the rectangle is not: left is 100 * 2 + 10 = 210, top is
    // 50 * 2 + 20 = 120, and the width stays 20. RectFromScreen has to undo exactly this.
    PRect onScreen = window.RectToScreen(PRect(10, 20, 30, 60));
    EXPECT_EQ(onScreen.left, 210);
    EXPECT_EQ(onScreen.top, 120);
    EXPECT_EQ(onScreen.Width(), 20);
    PRect back = window.RectFromScreen(onScreen);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.bottom, 60);

    // Here the size is scaled and the position is not: the width 100 becomes 200, so right is 7 +
    // 200 = 207, and the height 50 becomes 100, so bottom is 8 + 100 = 108.
    window.SetInitialFrame(PRect(7, 8, 107, 58));
    PRect initial = window.InitialFrame();
    EXPECT_EQ(initial.left, 7);
    EXPECT_EQ(initial.right, 207) << "the size is scaled";
    EXPECT_EQ(initial.bottom, 108);

    TimerManager* timers = window.GetTimerManager();
    EXPECT_NE(timers, nullptr);
    EXPECT_EQ(window.GetTimerManager(), timers);

    // Emptied first so that the one rectangle found below can come from the theme change alone.
    // Its right edge is 100, the unscaled width, although the scale is 2.
    window.ClearDirtyRects();
    window.ApplyTheme("Dark", false);
    ASSERT_EQ(window.DirtyRects().size(), 1u) << "a theme change redraws everything";
    EXPECT_EQ(window.DirtyRects()[0].right, 100);
}

TEST(WindowBase, FeedbackEntries) {
    HeadlessWindow window(10, 10);
    int changes = 0;
    window.SetFeedbackHandler([&](UIWindowBase*) { ++changes; });
    auto* first = window.AddFeedbackEntry("Loading", true, false, true);
    auto* second = window.AddFeedbackEntry(nullptr, false, true, false);
    window.AddFeedbackEntry("Third", false, false, true);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(second->text, "");
    EXPECT_TRUE(second->flag);

    window.UpdateFeedbackEntry(first, "Loading sounds", 0.25f);
    EXPECT_EQ(first->text, "Loading sounds");
    EXPECT_FLOAT_EQ(first->progress, 0.25f);
    // The progress is ignored for this entry, but the call still counts as a change; the three
    // updates take the counter from 3 to 6.
    window.UpdateFeedbackEntry(second, nullptr, 0.5f);
    EXPECT_FLOAT_EQ(second->progress, 0) << "an entry without progress keeps none";
    // A negative progress turns the display of progress off for the entry and is stored as given.
    window.UpdateFeedbackEntry(first, nullptr, -1);
    EXPECT_FALSE(first->hasProgress);
    EXPECT_FLOAT_EQ(first->progress, -1);
    EXPECT_EQ(changes, 6);

    UIWindowBase::FeedbackEntry stray;
    window.UpdateFeedbackEntry(&stray, "x", 1);
    window.RemoveFeedbackEntry(&stray);
    EXPECT_EQ(changes, 6) << "an entry that is not listed changes nothing";
    EXPECT_EQ(window.CountFeedbackEntries(), 3);

    // Removing an entry also removes those added after it, so the third goes too and one is left.
    window.RemoveFeedbackEntry(second);
    ASSERT_EQ(window.CountFeedbackEntries(), 1) << "the second of three leaves the first";
    EXPECT_EQ(window.FeedbackEntryAt(0), first);
    EXPECT_EQ(window.FeedbackEntryAt(1), nullptr);
    window.AddFeedbackEntry("again", false, false, true);
    // A null entry clears the whole list in one change. With the removal and the addition before
    // it, that takes the counter from 6 to 9.
    window.RemoveFeedbackEntry(nullptr);
    EXPECT_EQ(window.CountFeedbackEntries(), 0);
    EXPECT_EQ(changes, 9);
}

}  // namespace
