// Window layers: stacking classes, placement hints, closing with handlers and linked
// layers, modal closing, hiding, groups, drawing above the root, and pop-ups that close
// before the element whose press opened them leaves the window.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// A plain element that fills its frame with one colour.
class Patch : public UIElement {
public:
    Patch(float w, float h, uint32_t colour, bool* deleted = nullptr)
        : UIElement(PRect(0, 0, w, h), nullptr, UI_WILL_DRAW, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0,
                    0),
          colour_(colour),
          deleted_(deleted) {}
    // The flag has to outlive the element; it is how a test sees that closing a layer deleted its
    // tree.
    ~Patch() override {
        if (deleted_) *deleted_ = true;
    }
    void Render(PBufferWindow* b) override { b->FillRect(Frame(), 0, colour_); }

private:
    uint32_t colour_;
    bool* deleted_;
};

// An element whose press opens a pop-up (a modal layer) and a plain layer, as a context
// menu's owner and a status display would.
class Opener : public UIElement {
public:
    Opener(PRect frame, bool* popUpDeleted)
        : UIElement(frame, nullptr, UI_REQUIRES_MOUSE_DOWN_EVENTS, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED,
                    0, 0),
          popUpDeleted_(popUpDeleted) {}
    // Both layers are added while the press is being handled. Just the first is modal, and that is
    // what ties it to this element as its pop-up; the plain one is there to show that a press
    // alone does not tie a layer. The flag is reset first, because a test may reuse it.
    void MouseDown(PPoint where, int, int, int) override {
        *popUpDeleted_ = false;
        popUp = Window()->AddLayer(new Patch(40, 40, 0xffff0000, popUpDeleted_), where, 1,
                                   LAYER_MODAL, 0, false, 0, 0);
        plain = Window()->AddLayer(new Patch(10, 10, 0xff00ff00), PPoint(), 1, 0, 0, false, 0, 0);
    }
    // Zero means no layer, both before a press and when the window refuses one.
    layer_id popUp = 0, plain = 0;

private:
    bool* popUpDeleted_;
};

class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        UIElement* root = new Patch(600, 400, 0xff000000);
        window.SetRoot(root);
        window.PerformPendingLayouts();
    }
    layer_id Add(UIElement* e, PPoint where = PPoint(), uint32_t flags = 0, uint32_t hint = 0,
                 layer_id linked = 0) {
        return window.AddLayer(e, where, 1, flags, hint, false, 0, linked);
    }
    HeadlessWindow window{600, 400};
};

TEST_F(Layers, StackingClasses) {
    layer_id a = Add(nullptr), b = Add(nullptr, {}, LAYER_CLASS_2),
             c = Add(nullptr, {}, LAYER_CLASS_1);
    layer_id d = Add(nullptr);
    std::vector<layer_id> order;
    for (int i = 0; i < window.CountLayers(); ++i) order.push_back(window.LayerAt(i)->id);
    // Listed from bottom to top. The class decides first and the age second: d, added last, lands
    // above a but below the class 1 layer c, and b stays on top although it was added second.
    EXPECT_EQ(order, (std::vector<layer_id>{a, d, c, b}));
    EXPECT_EQ(window.TopLayerID(), b);
    EXPECT_EQ(window.LayerAt(4), nullptr);
    EXPECT_FALSE(window.HasLayer(0));
}

TEST_F(Layers, PlacementHints) {
    struct Case {
        const char* what;
        PPoint where;
        uint32_t hint;
        PPoint placed;
    };
    // Each layer is 200 by 100 in a 600 by 400 root. At x 500 it would end at 700, so it is moved
    // left to 400, while y 300 just fits. With the point as right edge, x is 500 - 200 = 300; as
    // bottom edge, y is 150 - 100 = 50.
    const Case cases[] = {
        {"kept inside the root", {500, 300}, 0, {400, 300}},
        {"may reach right of the root", {500, 300}, HINT_ALLOW_RIGHT_OF_ROOT, {500, 300}},
        {"point is the right edge", {500, 300}, HINT_POINT_IS_RIGHT, {300, 300}},
        {"negative x raised", {-20, 10}, 0, {0, 10}},
        {"negative x allowed", {-20, 10}, HINT_ALLOW_NEGATIVE_X, {-20, 10}},
        {"point is the bottom edge", {50, 150}, HINT_POINT_IS_BOTTOM, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer_id id = Add(new Patch(200, 100, 0xff00ff00), c.where, 0, c.hint);
        PPoint at;
        ASSERT_NE(window.GetLayer(id, &at, nullptr, nullptr), nullptr);
        EXPECT_EQ(at, c.placed);
        EXPECT_TRUE(window.GetLayer(id, nullptr, nullptr, nullptr)->IsAttached());
        window.CloseLayer(id, true, false);
    }
}

TEST_F(Layers, ClosingCallsHandlersAndActsOnLinkedLayers) {
    std::vector<layer_id> calls;
    bool deleted = false;
    layer_id plain = Add(new Patch(10, 10, 0, &deleted));
    window.SetLayerCloseHandler(plain, [&](layer_id id) { calls.push_back(id); });
    window.CloseLayer(plain, true, false);
    EXPECT_TRUE(calls.empty()) << "no notification asked";
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(window.HasLayer(plain));

    layer_id target = Add(nullptr);
    window.SetLayerCloseHandler(target, [&](layer_id id) { calls.push_back(id); });
    // This layer has no handler of its own. The call recorded below therefore comes from the
    // target's handler, which is given the id of the layer that closes.
    layer_id notifier = Add(nullptr, {}, LAYER_NOTIFY_LINKED_ON_CLOSE, 0, target);
    window.CloseLayer(notifier, true, true);
    EXPECT_EQ(calls, (std::vector<layer_id>{notifier}))
        << "the linked layer hears of the closing one";
    EXPECT_TRUE(window.HasLayer(target));

    calls.clear();
    layer_id closer = Add(nullptr, {}, LAYER_CLOSE_LINKED_ON_CLOSE, 0, target);
    window.SetLayerCloseHandler(closer, [&](layer_id id) { calls.push_back(id); });
    window.CloseLayer(closer, true, true);
    // The closing layer's handler is called first; then the linked layer closes too and its
    // handler gets its own id.
    EXPECT_EQ(calls, (std::vector<layer_id>{closer, target}));
    EXPECT_FALSE(window.HasLayer(target));
    window.CloseLayer(closer, true, true);  // already closed: nothing
}

TEST_F(Layers, ClosingForgetsTrackedElements) {
    UIElement* panel = new Patch(50, 50, 0);
    UIElement* inner = new Patch(5, 5, 0);
    panel->AddChild(inner);
    layer_id id = Add(panel);
    // One tracked element is a descendant and the other is the layer's own element, so the window
    // has to look through the whole tree when it forgets them.
    window.SetHoverElement(inner);
    window.SetPressedElement(panel);
    window.CloseLayer(id, true, true);
    EXPECT_EQ(window.HoverElement(), nullptr);
    EXPECT_EQ(window.PressedElement(), nullptr);
}

TEST_F(Layers, TopModalLayer) {
    struct Case {
        uint32_t flags;
        bool result, closed;
    };
    // The result tells whether a modal layer is still in the way. It is false after one was closed
    // and also when there was none, so the second column is needed to tell these apart.
    const Case cases[] = {
        {LAYER_MODAL | LAYER_CLOSE_ON_PRESS_OUTSIDE, false, true},
        {LAYER_MODAL, true, false},
        {0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        layer_id id = Add(new Patch(10, 10, 0), {}, c.flags);
        EXPECT_EQ(window.CloseTopModalLayer(), c.result);
        EXPECT_EQ(!window.HasLayer(id), c.closed);
        window.CloseLayer(id, true, false);
    }
}

// Channels of a blended pixel may be off by one from exact arithmetic.
void ExpectNear(uint32_t got, uint32_t want) {
    // Channels are compared one by one because a difference of one in red would be 65536 in the
    // packed value.
    for (int shift = 0; shift < 32; shift += 8) {
        int g = static_cast<int>((got >> shift) & 0xFF),
            w = static_cast<int>((want >> shift) & 0xFF);
        EXPECT_NEAR(g, w, 1) << std::hex << got << " vs " << want;
    }
}

TEST_F(Layers, LayersAreBlendedAtTheirOpacity) {
    layer_id id =
        window.AddLayer(new Patch(100, 100, 0xffff0000), PPoint(10, 10), 0.5f, 0, 0, false, 0, 0);
    layer_id grouped =
        window.AddLayer(new Patch(50, 50, 0xff0000ff), PPoint(200, 200), 1, 0, 0, false, 0x2, 0);
    auto draw = [&] {
        window.Invalidate(window.Bounds(), 0, nullptr);
        // A failed assertion leaves just this lambda; the test goes on after the call.
        ASSERT_TRUE(window.Draw());
    };
    draw();
    // Half of red 255 over black is about 127, or 0x7f.
    ExpectNear(window.PixelAt(50, 50), 0xff7f0000u);
    EXPECT_EQ(window.PixelAt(5, 5), 0xff000000u) << "outside the layer";
    EXPECT_EQ(window.PixelAt(220, 220), 0xff000000u) << "group not visible";
    window.SetLayerGroups(0x2);
    window.HideLayer(id);
    draw();
    EXPECT_EQ(window.PixelAt(50, 50), 0xff000000u);
    ExpectNear(window.PixelAt(220, 220), 0xff0000ffu);
    window.ShowLayer(id);
    float opacity = 0;
    window.GetLayer(id, nullptr, &opacity, nullptr);
    // The layer was added at 0.5, so showing it does not bring back the opacity it had before it
    // was hidden.
    EXPECT_EQ(opacity, 1) << "shown again fully opaque";
    window.ClearDirtyRects();
    window.SetLayerGroups(0x2);
    EXPECT_TRUE(window.DirtyRects().empty()) << "same groups: no redraw";

    // A dimming layer darkens what lies below it.
    layer_id dim = window.AddLayer(nullptr, PPoint(), 0.5f, LAYER_DIMMING, 0, false, 0, 0);
    draw();
    uint32_t dimmed = window.PixelAt(220, 220);
    // The bounds are loose on purpose of range alone: blue has to drop below 255 but stay above
    // 96, without fixing the exact amount.
    EXPECT_LT(dimmed & 0xFF, 0xFFu);
    EXPECT_GT(dimmed & 0xFF, 0x60u);
    window.CloseLayer(dim, true, false);
    window.CloseLayer(grouped, true, false);
}

TEST_F(Layers, LayoutRequestsInALayerLayOutThatLayer) {
    UIElement* panel = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    // Without spacing the heights simply add up, which the later check of 10 + 20 = 30 relies on.
    panel->SetSpacing(0);
    UIElement* grow = UIElement::UIElementLimits(0, 30, UI_UNBOUNDED, 10, 10, 0, 0);
    panel->AddChild(grow);
    // With the sixth argument true the panel is laid out as it is added, so its width is already
    // the child's minimum of 30 on the next line.
    layer_id id = window.AddLayer(panel, PPoint(100, 100), 1, 0, 0, true, 0, 0);
    EXPECT_EQ(panel->Frame().Width(), 30);
    EXPECT_FALSE(window.RootLayoutPending());

    panel->AddChild(UIElement::UIElementLimits(0, 50, UI_UNBOUNDED, 20, 20, 0, 0));
    EXPECT_TRUE(window.RelayoutPending());
    EXPECT_FALSE(window.RootLayoutPending()) << "the root stays as it is";
    // The layout is asked for by layer id, and the pending pass then widens the panel to the
    // larger minimum, 50, without moving it from x 100.
    window.ScheduleLayerLayout(id, nullptr, true);
    window.PerformPendingLayouts();
    EXPECT_EQ(panel->Frame().Width(), 50);
    EXPECT_EQ(panel->Frame().Height(), 30);
    EXPECT_EQ(panel->Frame().left, 100) << "laid out where it stands";
    EXPECT_FALSE(window.RelayoutPending());
}

TEST_F(Layers, UndrawnPartsShowWhatLiesBelowAndBuffersNeverShrink) {
    UIElement* panel =
        new UIElement(PRect(0, 0, 60, 60), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0);
    // The panel itself draws nothing. Of its 60 by 60 area just this 10 by 10 corner is painted,
    // so (105, 105) is green while (140, 140), still inside the panel, shows the root.
    UIElement* spot = new Patch(10, 10, 0xff00ff00);
    panel->AddChild(spot);
    layer_id id = window.AddLayer(panel, PPoint(100, 100), 1, 0, 0, false, 0, 0);
    window.Invalidate(window.Bounds(), 0, nullptr);
    ASSERT_TRUE(window.Draw());
    ExpectNear(window.PixelAt(105, 105), 0xff00ff00u);
    EXPECT_EQ(window.PixelAt(140, 140), 0xff000000u) << "the root shows through";
    size_t capacity = window.FindLayer(id)->pixels.size();
    // 60 * 60 = 3600 pixels are the least the buffer must hold. After the panel shrinks to 20 by
    // 20, the size has to be the same as before.
    EXPECT_GE(capacity, 3600u);
    panel->ResizeTo(20, 20, false);
    window.Invalidate(window.Bounds(), 0, nullptr);
    ASSERT_TRUE(window.Draw());
    EXPECT_EQ(window.FindLayer(id)->pixels.size(), capacity);
}

TEST_F(Layers, RefusedWhenTheLockIsNotOurs) {
    // The owner is set before the other thread starts, so that thread's attempt is sure to meet
    // the rule.
    window.SetOwnerThread(std::this_thread::get_id());
    std::thread other([&] {
        UIElement* e = new Patch(10, 10, 0);
        EXPECT_EQ(Add(e), 0) << "not the owner: the caller keeps the element";
        EXPECT_EQ(e->Window(), nullptr);
        delete e;
    });
    other.join();
    EXPECT_EQ(window.CountLayers(), 0);
    // After this even the owning thread is refused, and the element again stays with the caller.
    window.Quit();
    UIElement* e = new Patch(10, 10, 0);
    EXPECT_EQ(Add(e), 0) << "closed window";
    delete e;
}

TEST_F(Layers, APopUpClosesBeforeTheElementThatOpenedItLeavesTheWindow) {
    struct Case {
        const char* what;
        bool throughParent;
        bool deleteIt;
    };
    const Case cases[] = {
        {"the opener deleted", false, true},
        {"its group deleted", true, true},
        {"the opener taken out, kept alive", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIElement* group = new UIElement(PRect(0, 0, 200, 200), nullptr, 0, 0, UI_UNBOUNDED, 0,
                                         UI_UNBOUNDED, 0, 0);
        bool deleted = false;
        auto* opener = new Opener(PRect(10, 10, 60, 60), &deleted);
        ASSERT_TRUE(window.LockWindow());
        window.Root()->AddChild(group);
        group->AddChild(opener);
        // The frames are set by hand so that the press at (20, 20) is sure to fall inside the
        // opener, which spans 10 to 60.
        group->SetFrame(PRect(0, 0, 200, 200));
        opener->SetFrame(PRect(10, 10, 60, 60));
        window.UnlockWindow();
        window.ShowWindow();
        // The third value is 1 for the press and -1 for the release. The press opens the layers,
        // and the release ends it before the modal layer below is added.
        window.HandleMouseButton({20, 20, 1, 1, 0});
        window.HandleMouseButton({20, 20, -1, 1, 0});
        // The ids are copied now because in two of the cases the opener is deleted before they are
        // used.
        const layer_id popUp = opener->popUp, plain = opener->plain;
        ASSERT_TRUE(window.HasLayer(popUp));
        ASSERT_TRUE(window.LockWindow());
        // Also a pop-up that no press opened: nobody's, it stays.
        const layer_id unowned = Add(new Patch(5, 5, 0xff0000ff), PPoint(), LAYER_MODAL);
        // Three ways out of the window: with the parent, removed and deleted, or detached and
        // kept. The pop-up has to close in each.
        if (c.throughParent)
            window.Root()->RemoveChild(group, false);
        else if (c.deleteIt)
            group->RemoveChild(opener, false);
        else
            group->DetachChild(opener, false);
        // Checked with the lock still held, so the closing has to happen within the removal itself
        // and not in some later pass.
        EXPECT_FALSE(window.HasLayer(popUp));
        EXPECT_TRUE(deleted) << "the pop-up's tree went with it";
        if (!c.deleteIt) delete opener;
        EXPECT_TRUE(window.HasLayer(plain)) << "a layer that is not a pop-up stays";
        EXPECT_TRUE(window.HasLayer(unowned));
        window.CloseLayer(plain, true, false);
        window.CloseLayer(unowned, true, false);
        // When just the opener was taken out, the group is still in the root; removing it lets the
        // next case start afresh.
        if (!c.throughParent) window.Root()->RemoveChild(group, false);
        window.UnlockWindow();
    }
}

TEST_F(Layers, APopUpOpenedFromInsideAPopUpClosesWithIt) {
    // A menu whose entry opens a sub-menu.
    auto* menu =
        new UIElement(PRect(0, 0, 100, 100), nullptr, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0);
    bool subMenuDeleted = false;
    auto* entry = new Opener(PRect(0, 0, 50, 50), &subMenuDeleted);
    menu->AddChild(entry);
    // The menu is modal too, but no press opened it, so it closes here by its id alone.
    const layer_id menuLayer = Add(menu, PPoint(300, 200), LAYER_MODAL);
    window.ShowWindow();
    // Read after the layer was added, so the press lands 5 units inside the entry wherever the
    // layer put it.
    const PRect f = entry->Frame();
    const auto x = static_cast<int32_t>(f.left + 5), y = static_cast<int32_t>(f.top + 5);
    window.HandleMouseButton({x, y, 1, 1, 0});
    window.HandleMouseButton({x, y, -1, 1, 0});
    // The ids are taken before the menu closes, because the entry goes with the menu's tree.
    const layer_id subMenu = entry->popUp, plain = entry->plain;
    ASSERT_TRUE(window.HasLayer(subMenu));
    window.CloseLayer(menuLayer, true, true);
    EXPECT_FALSE(window.HasLayer(subMenu));
    EXPECT_TRUE(subMenuDeleted);
    EXPECT_TRUE(window.HasLayer(plain));
    window.CloseLayer(plain, true, false);
}

}  // namespace
