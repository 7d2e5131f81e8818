// Window redraw and layout: the dirty rectangle, update holds and guards, layout requests
// and their modes, immediate drawing, dimming and layer buffers, and window resizes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/PThread.h"
#include "tests/support/ui/ExpectRect.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIWindowGuards.h"

namespace {

// Fills its frame with one colour.
class Patch : public UIElement {
public:
    // The size serves as both the starting frame and the minimum, with no maximum. A layout may
    // therefore stretch a patch to any size, but its preferred size stays w x h.
    Patch(float w, float h, uint32_t colour)
        : UIElement(PRect(0, 0, w, h), nullptr, UI_WILL_DRAW, w, UI_UNBOUNDED, h, UI_UNBOUNDED, 0,
                    0),
          colour_(colour) {}
    void Render(PBufferWindow* b) override { b->FillRect(Frame(), 0, colour_); }

private:
    uint32_t colour_;
};

class Redraw : public ::testing::Test {
protected:
    // Each test starts from a window that is already laid out and drawn white, with no dirty area,
    // so whatever turns up in DirtyRects() was caused by the test itself. The 10 x 10 patch fills
    // all 300 x 200 pixels, because the layout gives the root the window's size.
    void SetUp() override {
        window.SetRoot(new Patch(10, 10, 0xffffffff));
        window.Draw();
        window.ClearDirtyRects();
    }
    // Whether the whole window was asked to be shown since the last call.
    bool WholeWindowFlushed() {
        bool whole = false;
        for (const PRect& r : window.Told().flushedRects)
            whole |= r.left == 0 && r.top == 0 && r.right == 300 && r.bottom == 200;
        flushedSeen = window.Told().flushedRects.size();
        return whole;
    }
    size_t flushedSeen = 0;
    HeadlessWindow window{300, 200};
};

TEST_F(Redraw, InvalidationKeepsOneRectangleInsideTheWindow) {
    window.Invalidate(PRect(10, 10, 10, 50), 0, nullptr);
    EXPECT_TRUE(window.DirtyRects().empty()) << "zero width";
    window.Invalidate(PRect(400, 10, 500, 50), 0, nullptr);
    EXPECT_TRUE(window.DirtyRects().empty()) << "outside";
    window.Invalidate(PRect(250, 150, 350, 260), 0, nullptr);
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    ExpectRect(window.DirtyRects()[0], 250, 150, 300, 200);
    window.ClearDirtyRects();
    window.Invalidate(PRect(0, 0, 10, 10), 0, nullptr);
    window.Invalidate(PRect(100, 100, 110, 110), 0, nullptr);
    ExpectRect(window.DirtyRects()[0], 0, 0, 110, 110);
    // The platform is told the merged rectangle too, not just the square added last.
    ExpectRect(window.Told().flushedRects.back(), 0, 0, 110, 110);
}

// Areas reported during a hold are not remembered. The end of the outermost hold makes up for that
// by marking the whole window dirty, so the 10 x 10 square below comes back as 300 x 200.
TEST_F(Redraw, UpdateHoldsDropAreasAndTheOutermostEndRedraws) {
    WholeWindowFlushed();
    {
        UIWindowUpdateHold outer(&window);
        {
            // The second argument makes the guard hold updates as well as the lock, so two holds
            // are open inside this block.
            UIWindowLockGuard inner(&window, true);
            EXPECT_TRUE(inner.Locked());
            window.Invalidate(PRect(0, 0, 10, 10), 0, nullptr);
            EXPECT_TRUE(window.DirtyRects().empty());
        }
        EXPECT_TRUE(window.DirtyRects().empty()) << "the inner end leaves the hold open";
        // The update hold doesn't take the window lock. Once the inner guard is gone, the caller
        // holds no level although updates are still held back.
        EXPECT_FALSE(window.IsLockedByCaller());
    }
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    ExpectRect(window.DirtyRects()[0], 0, 0, 300, 200);
    EXPECT_TRUE(WholeWindowFlushed());

    // Both helpers accept a null window, and their destructors run with it at the end of the test.
    // The lock guard reports that it isn't locked.
    UIWindowUpdateHold none(nullptr);
    UIWindowLockGuard noLock(nullptr, true);
    EXPECT_FALSE(noLock.Locked());
}

// Naming this thread as owner makes the guard on the other thread fail to lock. Its destructor
// must then skip the unlock, and the caller's single level must still be there afterwards.
TEST_F(Redraw, LockGuardUnlocksOnlyWhatItLocked) {
    window.SetLockOwner(CurrentThreadId());
    ASSERT_TRUE(window.LockWindow());
    std::thread([&] {
        UIWindowLockGuard guard(&window, false);
        EXPECT_FALSE(guard.Locked());
    }).join();
    EXPECT_TRUE(window.IsLockedByCaller()) << "the refused guard gave back nothing";
    window.UnlockWindow();
}

// The scoped lock takes only what the caller lacks and gives back only what it took; a
// closed window still lets its holder on, and refuses everyone else.
TEST_F(Redraw, ScopedLockTakesOnlyWhatTheCallerLacks) {
    {
        // A null window counts as held, because there is nothing to lock. This is the reverse of
        // UIWindowLockGuard, whose Locked() is false for null, so the two can't be swapped without
        // looking at the callers.
        UIWindowScopedLock none(nullptr);
        EXPECT_TRUE(none.Held());
    }
    {
        UIWindowScopedLock lock(&window);
        EXPECT_TRUE(lock.Held());
        EXPECT_TRUE(window.IsLockedByCaller());
    }
    EXPECT_FALSE(window.IsLockedByCaller()) << "what it took goes back";

    window.SetLockOwner(CurrentThreadId());
    ASSERT_TRUE(window.LockWindow());
    std::thread([&] {
        UIWindowScopedLock refused(&window);
        EXPECT_FALSE(refused.Held()) << "another thread's window";
    }).join();
    // After Quit the lock gives out no new levels, not even to its holder. The scoped lock below
    // still reports Held() because it sees that the caller has the window already and asks for
    // nothing more.
    window.Quit();
    {
        UIWindowScopedLock again(&window);
        EXPECT_TRUE(again.Held()) << "the holder of a closed window";
    }
    EXPECT_TRUE(window.IsLockedByCaller()) << "nothing of the caller's was given back";
    // The level taken by LockWindow above is still the caller's to return. The scoped lock in
    // between took none and so gave none back.
    window.UnlockWindow();
    std::thread([&] {
        UIWindowScopedLock closed(&window);
        EXPECT_FALSE(closed.Held()) << "a closed window";
    }).join();
}

// DisableUpdates and EnableUpdates differ from UIWindowUpdateHold at their end. Areas from the
// holding thread are dropped without a redraw, while a single area from another thread makes the
// end mark the whole window dirty.
TEST_F(Redraw, ARelayoutHoldRedrawsEverythingOnlyWhenAnotherThreadInvalidated) {
    window.DisableUpdates();
    window.Invalidate(PRect(0, 0, 5, 5), 0, nullptr);
    window.EnableUpdates();
    EXPECT_TRUE(window.DirtyRects().empty()) << "alone: no full redraw";

    window.DisableUpdates();
    // The join makes sure the other thread's area arrives while updates are still disabled. After
    // EnableUpdates it would be recorded as an ordinary 5 x 5 rectangle.
    std::thread([&] { window.Invalidate(PRect(0, 0, 5, 5), 0, nullptr); }).join();
    window.EnableUpdates();
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    ExpectRect(window.DirtyRects()[0], 0, 0, 300, 200);
}

// When several requests come in before a draw, the highest mode wins, whatever their order: 1 then
// 0 is carried out as 1, and 0 then 2 as 2. The size passed with a request matters only in mode 2,
// which is why (10, 10) and (20, 20) leave no trace in the results.
TEST_F(Redraw, LayoutModesAreNotDowngraded) {
    // A root whose preferred size is its minimum, 120 x 80.
    auto* root = new Patch(120, 80, 0xff000000);
    window.SetRoot(root);
    window.Draw();
    EXPECT_EQ(window.Bounds().Width(), 300) << "mode 0 keeps the root at the window's size";

    window.ScheduleLayout(nullptr, 1, PPoint(10, 10));
    window.ScheduleLayout(nullptr, 0, PPoint(20, 20));
    window.Draw();
    EXPECT_EQ(window.Bounds().Width(), 120) << "mode 1: the preferred size";
    EXPECT_EQ(window.Bounds().Height(), 80);

    window.ScheduleLayout(nullptr, 0, PPoint(20, 20));
    window.ScheduleLayout(nullptr, 2, PPoint(150, 90));
    window.Draw();
    EXPECT_EQ(window.Bounds().Width(), 150) << "mode 2: the size given";
    EXPECT_EQ(root->Frame().Height(), 90);
    // The window is 150 wide by now, yet the bitmap keeps the 300 pixels it started with. Code
    // that walks the bitmap can't take its width for the window's width.
    EXPECT_EQ(window.Bitmap()->width, 300) << "the bitmap grows, never shrinks";
    float minW, minH;
    window.GetSizeLimits(&minW, nullptr, &minH, nullptr);
    EXPECT_EQ(minW, 120);

    // The override works for each axis on its own: 200 replaces the root's 120, while 0 means no
    // override and leaves the root's 80 in force.
    window.SetMinimumWindowSize(200, 0);
    window.ScheduleLayout(nullptr, 0, PPoint());
    window.Draw();
    window.GetSizeLimits(&minW, nullptr, &minH, nullptr);
    EXPECT_EQ(minW, 200) << "the override replaces the root's minimum";
    EXPECT_EQ(minH, 80) << "0 leaves the root's own";
}

TEST_F(Redraw, ALayoutRequestInsideALayerSchedulesOnlyThatLayer) {
    UIElement* inside = new Patch(20, 20, 0xff00ff00);
    UIElement* group = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    group->AddChild(inside);
    layer_id id = window.AddLayer(group, PPoint(10, 10), 1, 0, 0, true, 0, 0);
    ASSERT_NE(id, 0);
    // Carries out whatever adding the layer has requested. Without this step RelayoutPending()
    // could be true already, and the check after ScheduleLayout would prove nothing.
    window.PerformPendingLayouts();
    ASSERT_FALSE(window.RelayoutPending());
    window.ScheduleLayout(inside, 0, PPoint());
    EXPECT_TRUE(window.RelayoutPending());
    // The request names an element inside the layer, so it is charged to that layer.
    // RelayoutPending() covers layers as well, while RootLayoutPending() speaks for the root
    // alone.
    EXPECT_FALSE(window.RootLayoutPending());
}

TEST_F(Redraw, ImmediateInvalidationsDrawAtOnceWhereThePlatformAllows) {
    auto* root = new Patch(10, 10, 0xff112233);
    window.SetRoot(root);
    window.Draw();
    // Wipes the pixels behind the window's back, without an invalidation. From here on a pixel
    // that isn't 0 shows that something was drawn.
    window.Bitmap()->FillRect(window.Bitmap()->Frame(), 0, 0);

    window.Invalidate(PRect(0, 0, 20, 20), 1, nullptr);
    EXPECT_EQ(window.PixelAt(5, 5), 0u) << "the headless window defers, as SDL does";
    EXPECT_EQ(window.DirtyRects().size(), 1u);
    window.ClearDirtyRects();

    // Drawing at once needs both this permission and mode 1 in the call. The calls before and
    // after this one each lack one of the two, and their areas wait as dirty rectangles.
    window.SetImmediateUpdates(true);
    window.Invalidate(PRect(0, 0, 20, 20), 0, nullptr);
    EXPECT_EQ(window.PixelAt(5, 5), 0u) << "mode 0 never draws at once";
    window.ClearDirtyRects();
    window.Invalidate(PRect(0, 0, 20, 20), 1, nullptr);
    EXPECT_EQ(window.PixelAt(5, 5), 0xff112233u);
    EXPECT_EQ(window.PixelAt(25, 5), 0u) << "only the area";
    // An area drawn at once is not queued as well, so a later Draw doesn't repeat it. It is passed
    // on as shown instead, with the exact rectangle of the call.
    EXPECT_TRUE(window.DirtyRects().empty());
    ASSERT_FALSE(window.Told().shownRects.empty());
    ExpectRect(window.Told().shownRects.back(), 0, 0, 20, 20);
}

TEST_F(Redraw, DimmingDarkensTheDirtyAreaAndInvisibleLayersAreNotDrawn) {
    // A dimming layer needs no element. At 0.5 it halves the white below it, 255 to about 128, and
    // the tolerance of 2 leaves room for rounding.
    window.AddLayer(nullptr, PPoint(), 0.5f, LAYER_DIMMING, 0, false, 0, 0);
    window.Invalidate(PRect(0, 0, 50, 50), 0, nullptr);
    window.Draw();
    uint32_t dimmed = window.PixelAt(10, 10);
    EXPECT_NEAR(static_cast<int>(dimmed & 0xff), 128, 2) << std::hex << dimmed;
    // Only 50 x 50 pixels were dirty, so this one keeps the white from SetUp. Dimming pixels
    // outside the dirty area would darken them again with each draw.
    EXPECT_EQ(window.PixelAt(60, 60), 0xffffffffu) << "outside the dirty area";

    auto* patch = new Patch(30, 30, 0xffff0000);
    // An opacity of 0 makes the layer invisible. It is then skipped entirely: afterRender isn't
    // called and no pixel buffer is allocated, even though the whole window is dirty.
    layer_id hidden = window.AddLayer(patch, PPoint(100, 100), 0, 0, 0, false, 0, 0);
    int drawn = 0;
    window.FindLayer(hidden)->afterRender = [&](layer_id) { ++drawn; };
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(window.FindLayer(hidden)->pixels.empty());
    // No Invalidate call stands between this and Draw, so showing the layer has to be enough to
    // get it rendered.
    window.ShowLayer(hidden);
    window.Draw();
    EXPECT_EQ(drawn, 1);
}

TEST_F(Redraw, LayerBuffersGrowWithRoomAndNeverShrink) {
    auto* patch = new Patch(100, 50, 0xff0000ff);
    patch->ResizeTo(100, 50, false);
    layer_id id = window.AddLayer(patch, PPoint(0, 0), 1, 0, 0, false, 0, 0);
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    layer_info* layer = window.FindLayer(id);
    // The buffer is allocated with ten spare pixels on each axis: 100 x 50 becomes 110 x 60, or
    // 6600 pixels.
    EXPECT_EQ(layer->pixels.size(), 110u * 60u);
    const uint32_t* block = layer->pixels.data();
    // 105 x 55 still fits into 110 x 60, so the buffer's address must not change. An unchanged
    // size alone would not rule out a new block.
    patch->ResizeTo(105, 55, false);
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    EXPECT_EQ(layer->pixels.data(), block) << "within the room: no new block";
    patch->ResizeTo(20, 20, false);
    window.Invalidate(window.Bounds(), 0, nullptr);
    window.Draw();
    EXPECT_EQ(layer->pixels.size(), 110u * 60u);
    // The content is now 20 x 20 in a buffer with room for 110 x 60. The right colour here shows
    // that the oversized buffer is still drawn correctly.
    EXPECT_EQ(window.PixelAt(10, 10), 0xff0000ffu);
}

TEST_F(Redraw, WindowResizesReallocateAndRelayoutWhenAsked) {
    auto* follower = new Patch(10, 10, 0xff00ff00);
    layer_id id = window.AddLayer(follower, PPoint(), 1, LAYER_FOLLOWS_WINDOW_SIZE, 0, false, 0, 0);
    // Clears the requests left by adding the layer, so that the checks after the first resize see
    // only what WindowResized does.
    window.PerformPendingLayouts();
    window.ClearDirtyRects();

    // With false only the bitmap follows the new size. The root stays 300 wide and nothing is
    // scheduled or marked dirty.
    window.WindowResized(400, 250, false);
    EXPECT_EQ(window.Bitmap()->width, 400);
    EXPECT_TRUE(window.DirtyRects().empty());
    EXPECT_FALSE(window.RelayoutPending());
    EXPECT_EQ(window.RootElement()->Frame().Width(), 300);

    // With true the root and the following layer's element get the new size inside the call,
    // before any Draw. The layer's own layout is still to come, which is why needsLayout is set
    // although the width is already 360.
    window.WindowResized(360, 240, true);
    EXPECT_EQ(window.RootElement()->Frame().Width(), 360);
    EXPECT_EQ(window.RootElement()->Frame().Height(), 240);
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    ExpectRect(window.DirtyRects()[0], 0, 0, 360, 240);
    EXPECT_EQ(window.FindLayer(id)->element->Frame().Width(), 360);
    EXPECT_TRUE(window.FindLayer(id)->needsLayout);
}

TEST(RedrawFit, AWindowThatMustFitItsDisplayShrinksItsRoot) {
    struct Case {
        uint32_t flags;
        float displayWidth, displayHeight;
        float width, height;
    };
    // Each axis is limited on its own: a 300 x 200 window on a 1000 x 150 display keeps its width
    // and loses 50 in height. Without the flag the display's size is ignored.
    const Case cases[] = {
        {UI_WINDOW_FIT_DISPLAY, 200, 100, 200, 100},
        {UI_WINDOW_FIT_DISPLAY, 1000, 150, 300, 150},
        {0, 200, 100, 300, 200},
    };
    for (const Case& c : cases) {
        HeadlessWindow window(300, 200, c.flags);
        // Set before the root's first layout, which happens in Draw and needs the display's size.
        // The lambda refers to c, which outlives the window made in the same pass of the loop.
        window.SetDisplayBoundsSource(
            [&](UIWindowBase*) { return PRect(0, 0, c.displayWidth, c.displayHeight); });
        window.SetRoot(UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0));
        window.Draw();
        EXPECT_EQ(window.RootElement()->Frame().Width(), c.width);
        EXPECT_EQ(window.RootElement()->Frame().Height(), c.height);
        EXPECT_EQ(window.Bounds().Width(), c.width);
    }
}

// Logs its drawing steps; fills its frame; may choose its children's clip while drawing.
class Logger : public UIElement {
public:
    // The minimum of 0 and the open maximum let a test give the element any frame. The log is
    // borrowed and shared by all loggers of a test, so the order of its lines is the order of
    // calls across the tree.
    Logger(const char* name, PRect frame, uint32_t flags, std::vector<std::string>* log)
        : UIElement(frame, name, flags, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0), log_(log) {}
    void Render(PBufferWindow* b) override {
        log_->push_back(std::string(Name()) + ":render");
        b->FillRect(Frame(), 0, colour);
        // The override is set while the element renders, because its children are drawn right
        // after that and the window clears it behind them. A default PRect isn't valid and means
        // that no override is wanted.
        if (childClip.IsValid()) Window()->SetChildClipOverride(childClip, nullptr);
    }
    void RenderOverlay(PBufferWindow*) override {
        log_->push_back(std::string(Name()) + ":overlay");
    }
    void ScaleChanged() override { log_->push_back(std::string(Name()) + ":scale"); }
    uint32_t colour = 0xff0000ff;
    PRect childClip;

private:
    std::vector<std::string>* log_;
};

class Walk : public ::testing::Test {
protected:
    // The order matters. The child joins a tree that already belongs to the window, so it is added
    // under the window lock. Its frame is set after the pending layouts, which could otherwise
    // replace it, and the log is emptied last so that tests see only their own lines.
    void SetUp() override {
        parent = new Logger("parent", PRect(0, 0, 100, 100), UI_WILL_DRAW, &log);
        parent->colour = 0xff000000;
        child = new Logger("child", PRect(0, 0, 100, 100), UI_WILL_DRAW, &log);
        child->colour = 0xffffffff;
        window.SetRoot(parent);
        ASSERT_TRUE(window.LockWindow());
        parent->AddChild(child);
        window.UnlockWindow();
        window.PerformPendingLayouts();
        child->SetFrame(PRect(0, 0, 100, 100));
        log.clear();
    }
    void DrawAll() {
        window.Invalidate(window.Bounds(), 0, nullptr);
        window.Draw();
    }
    // Declared before the window and therefore destroyed after it, so the log still exists while
    // the window is being torn down.
    std::vector<std::string> log;
    Logger* parent;
    Logger* child;
    HeadlessWindow window{100, 100};
};

TEST_F(Walk, ClipRectangles) {
    struct Case {
        const char* what;
        PRect clip;
        int rendered;
        uint32_t inside, outside;  // pixels at (5, 5) and (50, 50)
    };
    // A default PRect means no clip, whereas a valid rectangle of zero width clips everything
    // away, so neither element is rendered. The count of 2 stands for parent and child.
    const Case cases[] = {
        {"no clip", PRect(), 2, 0xffffffff, 0xffffffff},
        {"a clip of zero width draws nothing of the tree", PRect(5, 5, 5, 40), 0, 0, 0},
        {"a clip limits the tree", PRect(0, 0, 20, 20), 2, 0xffffffff, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from zeroed pixels, so a 0 read back means that nothing was drawn
        // there, not that an earlier case left it.
        window.Bitmap()->FillRect(window.Bitmap()->Frame(), 0, 0);
        parent->SetClipRect(c.clip);
        DrawAll();
        EXPECT_EQ(window.RenderedElements(), c.rendered);
        EXPECT_EQ(window.PixelAt(5, 5), c.inside);
        EXPECT_EQ(window.PixelAt(50, 50), c.outside);
    }
}

TEST_F(Walk, OverlayComesAfterTheChildren) {
    // The overlay call depends on this flag. The child overrides RenderOverlay too but lacks the
    // flag, so no "child:overlay" line appears.
    parent->SetFlags(UI_WILL_DRAW | UI_RENDER_OVERLAY);
    DrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"parent:render", "child:render", "parent:overlay"}));
}

// The parent paints black and the child white over the same frame, so the colour at (50, 50) tells
// whether the child was allowed to draw there.
TEST_F(Walk, AChildClipOverrideHoldsForOneDrawing) {
    parent->SetFlags(UI_WILL_DRAW | UI_RESTRICT_CHILDREN_CLIPPING_RECT);
    parent->childClip = PRect(0, 0, 10, 10);
    DrawAll();
    EXPECT_EQ(window.PixelAt(5, 5), 0xffffffffu);
    EXPECT_EQ(window.PixelAt(50, 50), 0xff000000u) << "the child is drawn only inside the override";

    parent->childClip = PRect();
    DrawAll();
    EXPECT_EQ(window.PixelAt(50, 50), 0xffffffffu) << "the override was cleared after the children";

    parent->SetFlags(UI_WILL_DRAW);
    // Set from outside, with no element in the tree that restricts its children. The child must
    // then be drawn in full, as if no override existed.
    window.SetChildClipOverride(PRect(0, 0, 10, 10), nullptr);
    DrawAll();
    EXPECT_EQ(window.PixelAt(50, 50), 0xffffffffu)
        << "only elements that restrict their children use it";
}

TEST_F(Walk, LayerBuffersClipTheChildrenOfARestrictingElement) {
    auto* box = UIElement::UIElementGroup(UI_NOT_GROUP, nullptr, 0, 0);
    auto* restricting =
        new Logger("restricting", PRect(0, 0, 20, 20), UI_RESTRICT_CHILDREN_CLIPPING_RECT, &log);
    auto* wide = new Logger("wide", PRect(0, 0, 40, 40), UI_WILL_DRAW, &log);
    wide->colour = 0xffff0000;
    restricting->AddChild(wide);
    box->AddChild(restricting);
    box->SetFrame(PRect(0, 0, 40, 40));
    layer_id id = window.AddLayer(box, PPoint(50, 50), 1, 0, 0, false, 0, 0);
    ASSERT_NE(id, 0);
    // These frames are in window coordinates, with the layer's corner at (50, 50). The restricting
    // element ends at 70 and its child at 90, so (80, 80) lies inside the child but outside the
    // clip, and the white of the tree below must show through.
    restricting->SetFrame(PRect(50, 50, 70, 70));
    wide->SetFrame(PRect(50, 50, 90, 90));
    DrawAll();
    EXPECT_EQ(window.PixelAt(55, 55), 0xffff0000u);
    EXPECT_EQ(window.PixelAt(80, 80), 0xffffffffu)
        << "outside the restricting element: what lies below";
}

TEST_F(Walk, ScaleChangesReachChildrenFirstAndRedraw) {
    window.ClearDirtyRects();
    window.NotifyScaleChanged();
    // Children are told before their parent, so a parent that reacts to the new scale finds its
    // children already adjusted.
    EXPECT_EQ(log, (std::vector<std::string>{"child:scale", "parent:scale"}));
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    ExpectRect(window.DirtyRects()[0], 0, 0, 100, 100);
}

TEST_F(Walk, SecondaryChildrenBelongToTheTree) {
    auto* helper = new Logger("helper", PRect(0, 0, 5, 5), 0, &log);
    ASSERT_EQ(child->AddSecondaryChild(helper, nullptr), 0);
    // The element looked for comes first and the tree's top second; swapped, the answer is false.
    // The helper is found two levels down, through the child's secondary list, which the search
    // must follow as well as the ordinary children.
    EXPECT_TRUE(UIWindowBase::TreeContains(helper, parent));
    EXPECT_TRUE(window.ContainsElement(helper));
    EXPECT_FALSE(UIWindowBase::TreeContains(parent, helper));
    ASSERT_EQ(child->RemoveSecondaryChild(helper, true), 0);
}

}  // namespace
