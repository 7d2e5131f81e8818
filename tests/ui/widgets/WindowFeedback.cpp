// The feedback bubble and panel built from the window's entries, bubbles that stay on their
// anchor when their layer is laid out again, and the window lock as a scoped lock.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

#include "tests/support/ui/SavePicture.h"
#include "tests/support/ui/WidgetTestKit.h"
#include "ui/widgets/UIBubbleLayer.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIString.h"

namespace {

using FeedbackTest = WidgetTest;

TEST_F(FeedbackTest, NothingToShowWithoutAVisibleEntry) {
    HeadlessWindow& w = Window();
    EXPECT_EQ(w.BuildFeedbackBubble(), nullptr) << "no entries";
    // As these tests use them, the first flag gives the entry a progress and the last makes it
    // visible. This entry has a progress but is not visible, and that is not enough for a bubble.
    w.AddFeedbackEntry("hidden", true, false, false);
    EXPECT_EQ(w.BuildFeedbackBubble(), nullptr) << "only a hidden entry";
    EXPECT_EQ(w.BuildFeedbackPanel(), nullptr);
}

TEST_F(FeedbackTest, ALinePerEntryAndABarPerProgress) {
    HeadlessWindow& w = Window();
    auto* loading = w.AddFeedbackEntry("Loading", true, false, true);
    // Not visible itself, but the visible entries cause a bubble to be built, and then this line
    // is included too.
    auto* hidden = w.AddFeedbackEntry("Hidden lines are listed too", false, false, false);
    auto* done = w.AddFeedbackEntry("Done", true, false, true);
    w.UpdateFeedbackEntry(loading, nullptr, 0.25f);
    // A negative value ends the progress, so this entry gets a line without a bar.
    w.UpdateFeedbackEntry(done, nullptr, -1);

    // The bubble is not added to a window here, so the test has to delete it.
    std::unique_ptr<UIBubbleLayer> bubble(w.BuildFeedbackBubble());
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(bubble->CountChildren(), 4)
        << "three lines and one bar: the finished entry lost its progress";
    // Each entry points at the widgets in the bubble itself, and an entry's bar comes directly
    // after its line.
    EXPECT_EQ(bubble->ChildAt(0), loading->string);
    EXPECT_EQ(bubble->ChildAt(1), loading->progressBar);
    EXPECT_EQ(bubble->ChildAt(2), hidden->string);
    EXPECT_EQ(bubble->ChildAt(3), done->string);
    EXPECT_EQ(hidden->progressBar, nullptr);
    EXPECT_EQ(done->progressBar, nullptr);
    EXPECT_STREQ(hidden->string->Text(), "Hidden lines are listed too");
    EXPECT_FLOAT_EQ(loading->progressBar->Progress(), 0.25f);
    EXPECT_EQ(bubble->secondColour, 0xff0070d3u) << "the info colour without a colour manager";
    EXPECT_EQ(bubble->cornerRadius, 8);
    float l, t, r, b;
    bubble->GetMargins(&l, &t, &r, &b);
    EXPECT_FLOAT_EQ(l, EmSize(0.5f));
    EXPECT_FLOAT_EQ(b, EmSize(0.5f));
    EXPECT_GT(bubble->PrefH(), 0) << "limits are computed";

    // A later build takes over the entries' labels; the first bubble's are no longer theirs.
    std::unique_ptr<UIBubbleLayer> panel(w.BuildFeedbackPanel());
    ASSERT_NE(panel, nullptr);
    // Compared with the panel, not the bubble, because the second build has redirected the entry
    // to its new label.
    EXPECT_EQ(panel->ChildAt(0), loading->string);
    // The radius is a whole number, so the fraction of 0.66 em is cut off.
    EXPECT_EQ(panel->cornerRadius, static_cast<int32_t>(EmSize(0.66f)));
    panel->GetMargins(&l, &t, &r, &b);
    EXPECT_FLOAT_EQ(t, EmSize(1));
    EXPECT_FLOAT_EQ(panel->Frame().Width(), panel->PrefW())
        << "the panel comes laid out at its preferred size";
    EXPECT_FLOAT_EQ(panel->Frame().Height(), panel->PrefH());
    // Compared with the bubble's preferred height because the bubble only has its limits computed
    // and has not been laid out.
    EXPECT_GT(panel->Frame().Height(), bubble->PrefH()) << "wider margins";
}

TEST_F(FeedbackTest, PictureOfTheFeedbackBubbleAndPanel) {
    UseTheme();
    HeadlessWindow& w = Window(360, 200);
    auto* loading = w.AddFeedbackEntry("Loading samples", true, false, true);
    w.UpdateFeedbackEntry(loading, nullptr, 0.6f);
    w.AddFeedbackEntry("Analysing partials", false, false, true);
    UIBubbleLayer* bubble = w.BuildFeedbackBubble();
    // The bubble has to be laid out by the caller before it is shown, unlike the panel, which
    // already comes at its preferred size.
    bubble->Relayout(-1, -1);
    ASSERT_NE(w.AddLayer(bubble, PPoint(10, 10), 1, 0, 0, false, 0, 0), 0);
    ASSERT_NE(w.AddLayer(w.BuildFeedbackPanel(), PPoint(180, 60), 1, 0, 0, false, 0, 0), 0);
    Redraw(0xff404040);
    EXPECT_TRUE(SavePicture(*w.Bitmap(), "feedback"));
    // The bar's filled part lies in the bubble, to the left of its empty part.
    const PRect bar = loading->progressBar->Frame();
    // With a progress of 0.6, the point at 20% of the width lies in the filled part and the one at
    // 90% in the empty part.
    EXPECT_NE(Pixel(bar.left + bar.Width() * 0.2f, bar.top + bar.Height() / 2),
              Pixel(bar.left + bar.Width() * 0.9f, bar.top + bar.Height() / 2));
}

// A bubble with one flexible child, added as a layer at (100, top) in a 600 x 400 window.
class AnchoredBubble : public WidgetTest {
protected:
    // Adds the bubble, lays it out at 120 x height and runs the pending layouts, so the caller
    // starts from a settled frame. It also stores the layer's id, which Grow needs; the caller
    // checks that it is not 0.
    UIBubbleLayer* AddBubble(int32_t side, float top, float height, uint32_t flags) {
        auto* bubble = new UIBubbleLayer(0xff336699, 0);
        bubble->SetGroupType(UI_VERTICAL);
        // Without margins the child's preferred height decides the bubble's, so Grow can ask for
        // an exact size through the child.
        bubble->SetMargins(0, 0, 0, 0);
        bubble->AddChild(UIElement::UIElementLimits(0, 20, UI_UNBOUNDED, 20, UI_UNBOUNDED, 1, 1));
        bubble->SetArrow(side, 0.5f, 10);
        id = window().AddLayer(bubble, PPoint(100, top), 1, flags, 0, false, 0, 0);
        bubble->Relayout(120, height);
        window().PerformPendingLayouts();
        return bubble;
    }
    // The content asks for the height and the layer is laid out again at its preferred size.
    void Grow(UIBubbleLayer* bubble, float height) {
        bubble->ChildAt(0)->SetPreferredSize(120, height);
        // The last argument requests the preferred size. The layout is only scheduled here, so it
        // must be run before the frame is checked.
        window().ScheduleLayerLayout(id, nullptr, true);
        window().PerformPendingLayouts();
    }
    // Fetches the 600 x 400 window on first use and keeps it until window_ is reset, so that all
    // steps of one case work on the same window.
    HeadlessWindow& window() {
        if (!window_) window_ = &Window(600, 400);
        return *window_;
    }
    layer_id id = 0;
    HeadlessWindow* window_ = nullptr;
};

TEST_F(AnchoredBubble, KeptInTheWindowWithItsTipOnTheAnchor) {
    const uint32_t anchored = LAYER_ANCHORED_BUBBLE,
                   shorten = LAYER_ANCHORED_BUBBLE | LAYER_SHORTEN_BUBBLE;
    struct Case {
        const char* what;
        int32_t side;
        uint32_t flags;
        // The layer's starting top and the height its content asks for afterwards; every case
        // starts 100 high.
        float top, grownHeight;
        float expectTop, expectHeight;
        // False only skips the comparison of the tip; it does not require the tip to move.
        bool tipStays;
    };
    // The window is 400 high. From top 250 a height of 200 would end at 450, so a side arrow's
    // bubble moves up to 400 - 200 = 200, and with shortening the top arrow's is cut to 400 - 250
    // = 150. From top 100 a height of 140 ends at 240 and needs no fitting.
    const Case cases[] = {
        {"left arrow, overflowing: moved up to the window's bottom", UIBubbleLayer::kLeft, anchored,
         250, 200, 200, 200, true},
        {"right arrow, overflowing: the same", UIBubbleLayer::kRight, anchored, 250, 200, 200, 200,
         true},
        {"left arrow, still inside: stays, the arrow slides back to the anchor",
         UIBubbleLayer::kLeft, anchored, 100, 140, 100, 140, true},
        {"top arrow with shortening: cut to the window's height", UIBubbleLayer::kTop, shorten, 250,
         200, 250, 150, false},
        {"top arrow without shortening: left as laid out", UIBubbleLayer::kTop, anchored, 250, 200,
         250, 200, false},
        {"not anchored: nothing is fitted", UIBubbleLayer::kLeft, 0, 250, 200, 250, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the next call to window() ask for the window anew, so a case does not go on with
        // the pointer kept from the one before.
        window_ = nullptr;
        UIBubbleLayer* bubble = AddBubble(c.side, c.top, 100, c.flags);
        ASSERT_NE(id, 0);
        // At its first height the bubble ends at 350 at the latest, so it must not have been moved
        // before it grows.
        ASSERT_FLOAT_EQ(bubble->Frame().top, c.top);
        // The arrow point is relative to the bubble, so the frame's top is added to get a position
        // in the window. This sum has to stay the same even when the bubble moves.
        const float anchorY = bubble->Frame().top + bubble->GetArrowPoint().y;
        Grow(bubble, c.grownHeight);
        EXPECT_FLOAT_EQ(bubble->Frame().top, c.expectTop);
        EXPECT_FLOAT_EQ(bubble->Frame().Height(), c.expectHeight);
        EXPECT_FLOAT_EQ(bubble->Frame().left, 100) << "only vertical changes";
        if (c.tipStays) {
            EXPECT_FLOAT_EQ(bubble->Frame().top + bubble->GetArrowPoint().y, anchorY);
        }
    }
}

TEST_F(AnchoredBubble, AnAnchoredLayerWithoutBubbleIsLaidOutPlainly) {
    UIElement* plain = UIElement::UIElementLimits(0, 20, UI_UNBOUNDED, 20, UI_UNBOUNDED, 1, 1);
    id = window().AddLayer(plain, PPoint(10, 300), 1, LAYER_ANCHORED_BUBBLE | LAYER_SHORTEN_BUBBLE,
                           0, false, 0, 0);
    ASSERT_NE(id, 0);
    // From top 300 this ends at 500, below the window's 400, so any fitting would show in the
    // checks.
    plain->ResizeTo(50, 200, false);
    // False keeps the size set just above, unlike Grow, which asks for the preferred one.
    window().ScheduleLayerLayout(id, nullptr, false);
    window().PerformPendingLayouts();
    EXPECT_FLOAT_EQ(plain->Frame().top, 300);
    EXPECT_FLOAT_EQ(plain->Frame().Height(), 200);
}

TEST(WindowMutex, ScopedLockFollowsTheOwnerRule) {
    HeadlessWindow w(10, 10);
    {
        std::unique_lock<UIWindowMutex> lock(w.WindowMutex(), std::try_to_lock);
        ASSERT_TRUE(lock.owns_lock());
        EXPECT_TRUE(w.IsLockedByCaller());
        // Both locks are let go at the end of the block, and only then is the window no longer
        // locked by this thread.
        std::unique_lock<UIWindowMutex> again(w.WindowMutex(), std::try_to_lock);
        EXPECT_TRUE(again.owns_lock()) << "recursive on the same thread";
    }
    EXPECT_FALSE(w.IsLockedByCaller()) << "released at the end of the scope";

    // The window is unlocked at this point, so the refusal below comes from the owner rule and not
    // from a lock that is held.
    w.SetOwnerThread(std::this_thread::get_id());
    // Starts as true so that the check passes only if the other thread has really been refused.
    bool otherGotIt = true;
    std::thread other([&] {
        std::unique_lock<UIWindowMutex> lock(w.WindowMutex(), std::try_to_lock);
        otherGotIt = lock.owns_lock();
    });
    // The join must come before the flag is read: it ends the other thread's access and makes its
    // result visible here.
    other.join();
    EXPECT_FALSE(otherGotIt) << "a thread other than the owner is refused";
    {
        // Held in a block of its own, so the owner has released the window before it quits.
        std::unique_lock<UIWindowMutex> lock(w.WindowMutex(), std::try_to_lock);
        EXPECT_TRUE(lock.owns_lock()) << "the owner gets it";
    }

    w.Quit();
    // This is still the owner thread, which got the lock a moment ago, so only the quitting can be
    // the cause of the refusal.
    std::unique_lock<UIWindowMutex> late(w.WindowMutex(), std::try_to_lock);
    EXPECT_FALSE(late.owns_lock()) << "refused once the window has quit";
}

}  // namespace
