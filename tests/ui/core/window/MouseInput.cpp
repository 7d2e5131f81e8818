// Mouse input of the window: click counting, the pressed and hovered elements, global
// listeners, modal layers taking presses, layer dragging, the element search, drop targets,
// the modal mouse loops on a fake clock, and a press that destroys its own window or finds
// it ending on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/attributes/Context.h"
#include "base/messaging/PMessage.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/SystemTime.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/input/InputState.h"

namespace {

// One record type serves all kinds of event. What a and b mean depends on the name: buttons and
// clicks for a press, the transit for a motion, the amounts for wheel and scroll.
struct Event {
    Event(std::string w, PPoint p = PPoint(), int32_t first = 0, int32_t second = 0,
          int32_t mods = 0)
        : what(std::move(w)), where(p), a(first), b(second), modifiers(mods) {}
    std::string what;
    PPoint where;
    int32_t a;  // buttons, transit
    int32_t b;  // clicks
    int32_t modifiers;
};

// Records what reaches it; presses run on the mouse-event worker.
class Probe : public UIElement {
public:
    Probe(PRect frame, uint32_t flags, const char* name = nullptr)
        : UIElement(frame, name, flags, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0) {}

    // Logs before running the hook, because the hook may destroy the window and this element with
    // it. Nothing of the object may be touched after fn returns.
    void MouseDown(PPoint p, int32_t buttons, int32_t clicks, int32_t modifiers) override {
        Log({"down", p, buttons, clicks, modifiers});
        if (onDown) {
            // Runs a local copy, so the callable and what it captured stay alive even if the call
            // destroys the element that holds onDown.
            auto fn = onDown;
            fn();
        }
    }
    void MouseUp(PPoint p) override { Log({"up", p}); }
    void MouseMoved(PPoint p, UITransitMode transit, PMessage*) override {
        Log({"moved", p, transit});
    }
    void MouseWheel(PPoint p, float delta, int32_t modifiers) override {
        // The amounts are cut to whole numbers to fit the record, so tests should send whole
        // deltas.
        Log({"wheel", p, static_cast<int32_t>(delta), 0, modifiers});
    }
    void PreciseScroll(PPoint p, float dx, float dy, int32_t modifiers) override {
        Log({"scroll", p, static_cast<int32_t>(dx), static_cast<int32_t>(dy), modifiers});
    }
    bool AcceptsMouseDownAt(PPoint) override { return accepts; }
    void GlobalMouseMoved(PPoint p, PMessage*) override { Log({"gmoved", p}); }
    void GlobalMouseDown(PPoint p, int32_t buttons, int32_t clicks, int32_t) override {
        Log({"gdown", p, buttons, clicks});
    }
    void GlobalMouseUp(PPoint p, int32_t, int32_t, int32_t) override { Log({"gup", p}); }
    // Other codes are ignored, so that further notifications do not disturb the exact name lists
    // the tests compare.
    void Notify(uint32_t code) override {
        if (code == FourCC("Drag")) Log({"drag"});
    }

    // Returns a copy made under the lock, since the worker may append while a test is reading.
    // Tests that need a complete list wait for the worker to settle first.
    std::vector<Event> Events() {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const Event& e : Events()) names.push_back(e.what);
        return names;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        events_.clear();
    }

    // Called on the worker without the lock. Like accepts it is not guarded, so a test sets it
    // before posting the event that uses it.
    std::function<void()> onDown;
    bool accepts = true;

private:
    void Log(Event e) {
        std::lock_guard<std::mutex> guard(lock_);
        events_.push_back(e);
    }
    std::mutex lock_;
    std::vector<Event> events_;
};

constexpr uint32_t kDown = UI_REQUIRES_MOUSE_DOWN_EVENTS;
constexpr uint32_t kMoved = UI_REQUIRES_MOUSE_MOVED_EVENTS;
using Names = std::vector<std::string>;

// A 200 x 200 window whose root holds element a (10..90) and element b (110..190) side by
// side in the top half.
class Mouse : public ::testing::Test {
protected:
    // The frames are set once more after SetRoot, so that the hit points used by the tests hold
    // whatever layout did to the tree. The held modifiers are cleared here and again in TearDown,
    // so none carry over from test to test.
    void SetUp() override {
        root = new Probe(PRect(0, 0, 200, 200), 0);
        a = new Probe(PRect(10, 10, 90, 90), kDown | kMoved, "a");
        b = new Probe(PRect(110, 10, 190, 90), kDown | kMoved, "b");
        root->AddChild(a);
        root->AddChild(b);
        window.SetRoot(root);
        root->SetFrame(PRect(0, 0, 200, 200));
        a->SetFrame(PRect(10, 10, 90, 90));
        b->SetFrame(PRect(110, 10, 190, 90));
        window.SetModifiers(0);
        window.ShowWindow();
    }
    void TearDown() override { window.SetModifiers(0); }
    // Waits until the worker has no event queued or running. It would not return while a handler
    // is blocked, which is why the lifetime tests further down post their events directly.
    void Settle() {
        while (!window.MouseEventsIdle()) SleepMicroseconds(500);
    }
    // Returns after the handlers have run, so the events can be read at once. The order of the
    // arguments differs from that of PostMouseDown, which takes the modifiers before clicks and
    // buttons.
    void Press(int x, int y, int clicks = 1, int buttons = 1, int modifiers = 0) {
        window.PostMouseDown(x, y, modifiers, clicks, buttons);
        Settle();
    }
    void Release(int x, int y) {
        window.PostMouseUp(x, y);
        Settle();
    }
    // Adds the layer at full opacity and then sets the frame by hand, so that its top left corner
    // is exactly at where and the coordinates in the tests can be relied on. The width and height
    // stay as they are.
    layer_id AddLayer(Probe* e, PPoint where, uint32_t flags) {
        layer_id id = window.AddLayer(e, where, 1, flags, 0x180 | 0x600, false, 0, 0);
        e->SetFrame(
            PRect(where.x, where.y, where.x + e->Frame().Width(), where.y + e->Frame().Height()));
        return id;
    }

    // The elements are handed to the window through SetRoot and AddChild, and the fixture does not
    // delete them. The three pointers are only for looking at them.
    HeadlessWindow window{200, 200};
    Probe* root = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
};

// The second press claims two clicks each time, and the window lowers that to one when the pointer
// has gone too far. The limit holds for each axis by itself: (55, 45) is 5 away in both and still
// counts as a double click, though the straight distance is about 7.
TEST_F(Mouse, ClickCountHoldsOnlyWithinFivePixelsOfTheLastPress) {
    struct Case {
        PPoint second;
        int32_t clicks;
    };
    const Case cases[] = {
        {PPoint(53, 50), 2}, {PPoint(55, 45), 2}, {PPoint(57, 50), 1},
        {PPoint(50, 56), 1}, {PPoint(44, 50), 1},
    };
    for (const Case& c : cases) {
        a->Clear();
        Press(50, 50, 1);
        Release(50, 50);
        Press(static_cast<int>(c.second.x), static_cast<int>(c.second.y), 2);
        Release(50, 50);
        std::vector<Event> events = a->Events();
        // Down, up, down, up: the record at index 2 is the second press. The assertion stops the
        // test before an index could run past the end.
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[2].b, c.clicks) << c.second.x << "," << c.second.y;
    }
}

// Of the keys held now only 0x4 is added to the modifiers the event brings. In the fourth case 0x1
// joined with 0x4 gives 0x5 and the held 0x800 is dropped; in the fifth the held 0x1 is not added
// to the event's 0x2.
TEST_F(Mouse, PressCarriesButtonsAndModifiersWithAltHeldNow) {
    struct Case {
        int buttons;
        int platformModifiers;
        int heldKeys;
        int32_t buttonsSeen;
        int32_t modifiersSeen;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0},
        {2, 0, 0, 2, 0},
        {4, 0, 0, 2, 0},                      // middle button arrives as the right one
        {1, 0x1, 0x4 | 0x800, 1, 0x1 | 0x4},  // Alt held now counts
        {1, 0x2, 0x1, 1, 0x2},                // other held keys are the event's business
    };
    for (const Case& c : cases) {
        a->Clear();
        // Set before the press is posted, since the held keys are looked up while the event is
        // being handled and not taken from its arguments.
        window.SetModifiers(c.heldKeys);
        Press(20, 20, 1, c.buttons, c.platformModifiers);
        Release(20, 20);
        std::vector<Event> events = a->Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].a, c.buttonsSeen);
        EXPECT_EQ(events[0].modifiers, c.modifiersSeen);
    }
}

// Both calls return the element that received the event, or null if none did. The wheel event
// brings 0x1 and the held 0x4 makes it 0x5; the scroll brings none and arrives with 0x4.
TEST_F(Mouse, WheelAndScrollGetAltHeldNowAndGoToTheElementUnderThePointer) {
    window.SetModifiers(0x4);
    EXPECT_EQ(window.MouseWheelAt(150, 20, 0x1, 3), b);
    EXPECT_EQ(window.PreciseScrollAt(20, 20, 0, 2, -1), a);
    // Once a is disabled a wheel over it goes nowhere, which the single scroll record in its list
    // confirms below.
    a->SetEnabled(false);
    EXPECT_EQ(window.MouseWheelAt(20, 20, 0, 1), nullptr);
    std::vector<Event> bs = b->Events();
    ASSERT_EQ(bs.size(), 1u);
    EXPECT_EQ(bs[0].what, "wheel");
    EXPECT_EQ(bs[0].modifiers, 0x5);
    std::vector<Event> as = a->Events();
    ASSERT_EQ(as.size(), 1u);
    EXPECT_EQ(as[0].what, "scroll");
    EXPECT_EQ(as[0].a, 2);
    EXPECT_EQ(as[0].b, -1);
    EXPECT_EQ(as[0].modifiers, 0x4);
}

TEST_F(Mouse, ReleaseReachesThePressedElementOnceAndTheListenersAlways) {
    // The three switches after the element choose presses, motion and releases, in that order.
    // This listener hears presses and releases but no motion.
    window.RegisterGlobalMouseListener(b, true, false, true);
    Press(20, 20);
    EXPECT_EQ(window.PressedElement(), a);
    Release(150, 150);  // released elsewhere: still the pressed element's release
    EXPECT_EQ(window.PressedElement(), nullptr);
    // Nothing is pressed any more, so a gets no second release, while the listener still hears
    // this one. That is why its list ends in two releases.
    Release(20, 20);
    EXPECT_EQ(a->Names(), (Names{"down", "up"}));
    EXPECT_EQ(b->Names(), (Names{"gdown", "gup", "gup"}));
}

TEST_F(Mouse, LeavingTheWindowWhilePressedReleasesOnceAndTheLaterReleaseOnlyReachesListeners) {
    window.RegisterGlobalMouseListener(b, false, false, true);
    Press(20, 20);
    // The third argument is the buttons held. The first motion outside with a button down already
    // gives a its release, and the second finds nothing left to release.
    window.MouseMovedAt(-10, 20, 1, nullptr);
    window.MouseMovedAt(-20, 20, 1, nullptr);
    Release(-20, 20);
    Names seen;
    // The motions may reach a as well; they are left out because just the order and number of
    // press and release matter here.
    for (const std::string& n : a->Names())
        if (n != "moved") seen.push_back(n);
    EXPECT_EQ(seen, (Names{"down", "up"}));
    EXPECT_EQ(b->Names(), (Names{"gup"}));
}

// The transits seen are 2 on entering, 1 inside and 3 on leaving. For a that makes 2 at (20, 20),
// 1 at (30, 20), nothing for the repeat, 1 for the refresh and 3 when the pointer goes to b.
TEST_F(Mouse, HoverTransitsEnterInsideAndLeave) {
    window.MouseMovedAt(20, 20, 0, nullptr);
    window.MouseMovedAt(30, 20, 0, nullptr);
    window.MouseMovedAt(30, 20, 0, nullptr);  // unchanged: nothing
    window.RefreshHover();                    // a modifier key changed: once more
    window.MouseMovedAt(150, 20, 0, nullptr);
    window.MouseMovedAt(150, 150, 0, nullptr);
    std::vector<Event> as = a->Events();
    std::vector<int32_t> transits;
    for (const Event& e : as) transits.push_back(e.a);
    EXPECT_EQ(transits, (std::vector<int32_t>{2, 1, 1, 3}));
    std::vector<Event> bs = b->Events();
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_EQ(bs[0].a, 2);
    EXPECT_EQ(bs[1].a, 3);
    // At (150, 150) there is just the root, which does not ask for motion, so leaving b does not
    // make the root hovered.
    EXPECT_EQ(window.HoverElement(), nullptr);
}

// The listener on the root serves as a counter of the motions the window took notice of. With
// nothing hovered, 40 pixels outside still counts and 60 does not, so the margin ends somewhere
// between.
TEST_F(Mouse, MotionNearTheWindowCountsAndFarOutsideOnlyWhileSomethingIsHovered) {
    window.RegisterGlobalMouseListener(root, false, true, false);
    window.MouseMovedAt(-40, 20, 0, nullptr);
    window.MouseMovedAt(-60, 20, 0, nullptr);
    EXPECT_EQ(root->Names(), (Names{"gmoved"}));
    window.MouseMovedAt(20, 20, 0, nullptr);
    // The same point was ignored a moment ago. Dropping it now would leave a hovered for good,
    // since no later motion need come to correct it.
    window.MouseMovedAt(-60, 20, 0, nullptr);  // a is hovered: it hears that it was left
    EXPECT_EQ(root->Names(), (Names{"gmoved", "gmoved", "gmoved"}));
    std::vector<Event> as = a->Events();
    ASSERT_EQ(as.size(), 2u);
    EXPECT_EQ(as[1].a, 3);
}

TEST_F(Mouse, DisabledElementIsNotPressedAndAListenerRemovedWithItsElementIsNotCalled) {
    b->SetEnabled(false);
    Press(150, 20);
    Release(150, 20);
    EXPECT_TRUE(b->Names().empty());
    // Registers a for all three kinds, so that the press, the release and the motion after its
    // removal would each reach it if the window had kept the entry.
    window.RegisterGlobalMouseListener(a, true, true, true);
    root->RemoveChild(a, false);
    Press(150, 20);
    Release(150, 20);
    window.MouseMovedAt(5, 5, 0, nullptr);  // ASan: a is gone
}

// Each case presses at (20, 20), over a and outside the dialog at 120 to 160. The flags decide two
// things independently: whether the dialog closes, and whether a still gets the press. Closing
// alone uses the press up; with the passing flag the layer closes and a is pressed as well.
TEST_F(Mouse, ModalLayersTakePressesOutsideThem) {
    struct Case {
        uint32_t flags;
        bool layerStays;
        bool rootElementPressed;
    };
    const Case cases[] = {
        {LAYER_MODAL, true, false},
        {LAYER_MODAL | LAYER_PRESS_OUTSIDE_PASSES, true, true},
        {LAYER_MODAL | LAYER_CLOSE_ON_PRESS_OUTSIDE, false, false},
        {LAYER_MODAL | LAYER_CLOSE_ON_PRESS_OUTSIDE | LAYER_PRESS_OUTSIDE_PASSES, false, true},
        {LAYER_MODAL | LAYER_CLOSE_ON_PRESS_OUTSIDE | LAYER_CLOSE_ALL_ON_PRESS_OUTSIDE, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        a->Clear();
        auto* dialog = new Probe(PRect(0, 0, 40, 40), kDown);
        layer_id id = AddLayer(dialog, PPoint(120, 120), c.flags);
        ASSERT_NE(id, 0);
        Press(20, 20);
        Release(20, 20);
        EXPECT_EQ(window.HasLayer(id), c.layerStays);
        EXPECT_EQ(!a->Events().empty(), c.rootElementPressed);
        // A layer that closed has no dialog to look at any more. One that stayed is closed by hand
        // at the end, so the next case starts without layers.
        if (window.HasLayer(id)) {
            Press(130, 130);  // inside, the dialog takes it
            Release(130, 130);
            EXPECT_EQ(dialog->Names(), (Names{"down", "up"}));
            window.CloseLayer(id, true, false);
        }
    }
}

// The flags are those of the case above in which the press closed the dialog and reached a. Here
// another layer lies lower in the list, so the dialog still closes but a gets nothing, although
// that other layer is nowhere near the pointer.
TEST_F(Mouse, PassingModalLayerOnlyLetsPressesThroughFromTheBottomOfTheList) {
    auto* under = new Probe(PRect(0, 0, 20, 20), 0);
    AddLayer(under, PPoint(170, 170), 0);
    auto* dialog = new Probe(PRect(0, 0, 40, 40), kDown);
    layer_id id = AddLayer(dialog, PPoint(120, 120),
                           LAYER_MODAL | LAYER_CLOSE_ON_PRESS_OUTSIDE | LAYER_PRESS_OUTSIDE_PASSES);
    Press(20, 20);
    Release(20, 20);
    EXPECT_FALSE(window.HasLayer(id));
    EXPECT_TRUE(a->Events().empty());
}

// The point (30, 30) lies over a as well as the popup. The press is used up by closing the layer
// and does not fall through to a behind it.
TEST_F(Mouse, PressInsideALayerThatClosesOnPressReachesNoElement) {
    auto* popup = new Probe(PRect(0, 0, 40, 40), kDown);
    layer_id id = AddLayer(popup, PPoint(20, 20), LAYER_CLOSE_ON_PRESS_INSIDE);
    Press(30, 30);
    Release(30, 30);
    EXPECT_FALSE(window.HasLayer(id));
    EXPECT_TRUE(a->Events().empty());
}

TEST_F(Mouse, LayerCoversTheRootAndRaisesWhenPressed) {
    auto* lower = new Probe(PRect(0, 0, 60, 60), kDown, "lower");
    auto* upper = new Probe(PRect(0, 0, 60, 60), 0, "upper");
    layer_id lowerId = AddLayer(lower, PPoint(20, 20), LAYER_RAISE_ON_PRESS);
    AddLayer(upper, PPoint(60, 60), 0);
    Press(100, 100);  // over upper, which takes no presses: nothing below either
    Release(100, 100);
    EXPECT_TRUE(a->Events().empty());
    EXPECT_TRUE(b->Events().empty());
    // This point is over lower alone. Being added first, lower was beneath upper, so finding its
    // id on top shows that the press raised it; it got the press as well.
    Press(30, 30);
    Release(30, 30);
    EXPECT_EQ(window.TopLayerID(), lowerId);
    EXPECT_EQ(lower->Names(), (Names{"down", "up"}));
}

// Replaces the modal loops' sleeping: each sleep advances a fake clock and plays the next
// scripted pointer state.
struct PointerScript {
    // The pointer state that takes effect at the end of one sleep, which the polling loop then
    // sees on its next look.
    struct Step {
        PPoint where;
        int32_t buttons;
    };
    PointerScript(HeadlessWindow* w, std::vector<Step> s) : window(w), steps(std::move(s)) {}
    HeadlessWindow* window;
    std::vector<Step> steps;
    // Index of the step to play next. Once the steps run out the pointer and buttons stay as they
    // were last set while the clock goes on, so an empty script means a still pointer with the
    // button held until a timeout.
    size_t next = 0;
    bigtime_t now = 0;
    std::vector<bigtime_t> sleeps;
    // The window's cursor kind at each sleep.
    std::vector<int32_t> cursors;

    // Both functions keep a pointer to this script, so it has to outlive every modal loop that
    // runs with them. Installing another script replaces them.
    void Install() {
        window->SetClock([this] { return now; });
        window->SetSleepFunction([this](bigtime_t us) {
            sleeps.push_back(us);
            // Taken before the next step is played, so each entry shows the cursor that resulted
            // from the pointer state of the step before.
            cursors.push_back(window->CursorKind());
            now += us;
            if (next < steps.size()) {
                window->SetPointer(steps[next].where);
                window->SetButtons(steps[next].buttons);
                ++next;
            }
        });
    }
    // Sets what a loop sees before its first sleep. The loops read the pointer and buttons by
    // polling, so this must be done before the press that starts one.
    void Start(PPoint where, int32_t buttons) {
        window->SetPointer(where);
        window->SetButtons(buttons);
    }
};

// Stands in as the context of a layer's element and collects the layer pointer from each layM
// message. The pointers are kept to be counted and compared, not followed.
class LayerMessages : public Context {
public:
    LayerMessages() : Context(nullptr, "layers", false) {
        SetMessageHandler([this](Context*, PMessage* m) {
            if (m->what == FourCC("layM")) layers.push_back(m->GetPointer("layer"));
            return true;
        });
    }
    std::vector<void*> layers;
};

TEST_F(Mouse, DraggingAnEmptyPartOfAMovableLayerMovesItAndReportsIt) {
    LayerMessages context;
    auto* panel = new Probe(PRect(0, 0, 60, 60), 0);
    panel->SetContext(&context);
    layer_id id = AddLayer(panel, PPoint(50, 50), LAYER_MOVABLE);
    // The press at (60, 60) is the origin of the drag. By the last step with the button down the
    // pointer has gone 15 right and 10 down, which takes the layer from (50, 50) to (65, 60).
    PointerScript script{&window, {{PPoint(70, 65), 1}, {PPoint(75, 70), 1}, {PPoint(75, 70), 0}}};
    script.Install();
    script.Start(PPoint(60, 60), 1);
    Press(60, 60);
    EXPECT_EQ(panel->Frame().left, 65);
    EXPECT_EQ(panel->Frame().top, 60);
    EXPECT_EQ(panel->Frame().Width(), 60);
    // The panel does not ask for presses, so the window takes the press for the drag. The element
    // sees no press or release, just the notification about the drag.
    EXPECT_EQ(panel->Names(), (Names{"drag"}));
    ASSERT_EQ(context.layers.size(), 1u);
    EXPECT_EQ(context.layers[0], window.FindLayer(id));
    // The tracking depth has to return to 0 when the loop ends, because hovering is suspended
    // while it is above that.
    EXPECT_EQ(window.TrackingDepth(), 0);
    EXPECT_TRUE(a->Events().empty());
    EXPECT_EQ(script.cursors, (std::vector<int32_t>{0, 6, 6})) << "the hand once the pointer moved";
    EXPECT_EQ(window.CursorKind(), 0) << "the arrow after the drag";
}

// The loop has to find out for itself that its layer has gone, because the button stays down and
// no release will end it. The panel is not looked at after the press, since it may have gone with
// the layer.
TEST_F(Mouse, LayerClosedWhileDraggedEndsTheDragWithoutReport) {
    LayerMessages context;
    auto* panel = new Probe(PRect(0, 0, 60, 60), 0);
    panel->SetContext(&context);
    layer_id id = AddLayer(panel, PPoint(50, 50), LAYER_MOVABLE);
    window.SetPointer(PPoint(60, 60));
    window.SetButtons(1);
    int sleeps = 0;
    // The first sleep moves the pointer so that a drag is under way; the second closes the layer
    // from within the loop.
    window.SetSleepFunction([&](bigtime_t) {
        if (++sleeps == 1)
            window.SetPointer(PPoint(70, 70));
        else
            window.CloseLayer(id, true, false);  // the button is still held
    });
    Press(60, 60);
    EXPECT_FALSE(window.HasLayer(id));
    EXPECT_TRUE(context.layers.empty());
    EXPECT_EQ(window.TrackingDepth(), 0);
    EXPECT_EQ(window.CursorKind(), 0) << "the hand goes with the layer";
}

TEST_F(Mouse, PressNearTheCornerOfAResizableLayerResizesIt) {
    LayerMessages context;
    auto* panel = new Probe(PRect(0, 0, 60, 60), 0);
    panel->SetContext(&context);
    // The limits allow 20 to 80 in both directions. The layer starts at 60 by 60, so the height
    // would become 90 and stops at 80, while the width of 75 fits.
    panel->SetLimits(20, 80, 20, 80, 0, 0);
    layer_id id = AddLayer(panel, PPoint(50, 50), LAYER_RESIZABLE);
    std::vector<layer_id> resized;
    window.SetLayerResizeHandler(id, [&](layer_id l) { resized.push_back(l); });
    // From 10 px inside the corner, 15 px right (to 75) and 30 px down (clamped to 80).
    PointerScript script{&window, {{PPoint(115, 130), 1}, {PPoint(115, 130), 0}}};
    script.Install();
    script.Start(PPoint(100, 100), 1);
    Press(100, 100);
    EXPECT_EQ(panel->Frame().left, 50);
    EXPECT_EQ(panel->Frame().Width(), 75);
    EXPECT_EQ(panel->Frame().Height(), 80);
    // The handler and the context are each told once about the whole drag, and the top left corner
    // stays where it was.
    EXPECT_EQ(resized, (std::vector<layer_id>{id}));
    EXPECT_EQ(context.layers.size(), 1u);
    EXPECT_EQ(script.cursors, (std::vector<int32_t>{3, 3})) << "four arrows from the press on";
    EXPECT_EQ(window.CursorKind(), 0);
}

// Checks the search directly, without posting events. The two switches select what is wanted: an
// element that takes motion, one that takes presses, or, with neither set, whatever lies at the
// point.
TEST_F(Mouse, ElementSearchRules) {
    // root
    //  ├ outer (stop search) ── inner (press)               at 0..40 x 100..140
    //  ├ asker (press, asks, refuses) ── nothing             at 50..90 x 100..140
    //  ├ deep (plain) ── deeper (press)                      at 100..140 x 100..140
    //  └ late (press), overlapping deep on the right half    at 120..140 x 100..140
    auto* outer = new Probe(PRect(0, 100, 40, 140), UI_STOP_MOUSE_DOWN_SEARCH, "outer");
    auto* inner = new Probe(PRect(10, 110, 30, 130), kDown, "inner");
    auto* asker = new Probe(PRect(50, 100, 90, 140), kDown | UI_ASK_ACCEPTS_MOUSE_DOWN, "asker");
    auto* deep =
        new Probe(PRect(100, 100, 140, 140), UI_SCROLLGROUP_BORDER_SPECIAL_HANDLING, "deep");
    auto* deeper = new Probe(PRect(100, 100, 120, 140), kDown, "deeper");
    auto* late = new Probe(PRect(120, 100, 140, 140), kDown, "late");
    outer->AddChild(inner);
    deep->AddChild(deeper);
    for (UIElement* e : {static_cast<UIElement*>(outer), static_cast<UIElement*>(asker),
                         static_cast<UIElement*>(deep), static_cast<UIElement*>(late)})
        root->AddChild(e);
    outer->SetFrame(PRect(0, 100, 40, 140));
    inner->SetFrame(PRect(10, 110, 30, 130));
    asker->SetFrame(PRect(50, 100, 90, 140));
    // The answer counts just for a press search, because asker has the flag that makes the window
    // ask first. The search without either switch still finds it.
    asker->accepts = false;
    deep->SetFrame(PRect(100, 100, 140, 140));
    deeper->SetFrame(PRect(100, 100, 120, 140));
    late->SetFrame(PRect(120, 100, 140, 140));

    struct Case {
        PPoint where;
        bool hover;
        bool press;
        UIElement* expected;
    };
    // The cases pair up to show one rule each. At (20, 120) a press finds inner and a hover finds
    // nothing; at (60, 120) a refusal ends the press search, while at (130, 120) deep, which has
    // no child there, leaves the way open to late.
    const Case cases[] = {
        {PPoint(20, 120), false, true, inner},    // inner has a stopping ancestor: it wins at once
        {PPoint(5, 105), false, true, nullptr},   // outer takes no presses itself
        {PPoint(60, 120), false, true, nullptr},  // asker refuses, and blocks later siblings
        {PPoint(60, 120), false, false, asker},   // a plain query does not ask
        {PPoint(110, 120), false, true, deeper},
        {PPoint(130, 120), false, true,
         late},  // deep yields nothing there but lets the search go on
        {PPoint(20, 20), true, false, a},
        {PPoint(20, 120), true, false, nullptr},  // nothing there wants motion
        {PPoint(95, 50), false, false, root},
        {PPoint(250, 50), false, false, nullptr},
    };
    for (const Case& c : cases) {
        UIElement* found = window.FindElementAt(c.where, c.hover, c.press);
        EXPECT_EQ(found, c.expected)
            << c.where.x << "," << c.where.y << " hover " << c.hover << " press " << c.press;
    }
    // Secondary children are searched after the children; clip rectangles cut frames.
    auto* floating = new Probe(PRect(150, 150, 190, 190), kDown, "floating");
    // A return of 0 means that the element was added. The lookups after it depend on that, so the
    // test stops here otherwise.
    ASSERT_EQ(root->AddSecondaryChild(floating, &window), 0);
    EXPECT_EQ(window.FindElementAt(PPoint(160, 160), false, true), floating);
    // The clip rectangle cuts b from 110..190 down to 110..150. So x 140 still hits it and x 170
    // does not, although its frame covers both.
    b->SetClipRect(PRect(110, 10, 150, 90));
    EXPECT_EQ(window.FindElementAt(PPoint(140, 20), false, true), b);
    EXPECT_EQ(window.FindElementAt(PPoint(170, 20), false, true), nullptr);
    root->RemoveSecondaryChild(floating, true);

    outer->SetFlags(kDown |
                    UI_STOP_MOUSE_DOWN_SEARCH);  // now outer stops the search before its child
    EXPECT_EQ(window.FindElementAt(PPoint(20, 120), false, true), outer);
    // Without the stop flag children go before their parent, so inner wins although outer now
    // takes presses too. Hiding inner then leaves outer as the answer.
    outer->SetFlags(kDown);
    EXPECT_EQ(window.FindElementAt(PPoint(20, 120), false, true), inner);
    inner->Hide();
    EXPECT_EQ(window.FindElementAt(PPoint(20, 120), false, true), outer);
}

TEST_F(Mouse, DropTargetIsTheDeepestAcceptingElementUnlessALayerCoversThePoint) {
    const uint32_t code = FourCC("PRST");
    a->AddAcceptedDragCode(code);
    root->AddAcceptedDragCode(code);
    // Starts as true so that the first check proves the call wrote false and did not merely leave
    // the variable alone.
    bool inLayer = true;
    EXPECT_EQ(window.DropTargetAt(PPoint(20, 20), code, &inLayer), a);
    EXPECT_FALSE(inLayer);
    EXPECT_EQ(window.DropTargetAt(PPoint(150, 150), code, &inLayer), root);
    EXPECT_EQ(window.DropTargetAt(PPoint(20, 20), FourCC("XXXX"), &inLayer), nullptr);
    // The layer covers the point over a but does not accept the code. The answer is null and not
    // a, and inLayer tells the caller that a layer was in the way.
    auto* cover = new Probe(PRect(0, 0, 40, 40), 0);
    AddLayer(cover, PPoint(0, 0), 0);
    EXPECT_EQ(window.DropTargetAt(PPoint(20, 20), code, &inLayer), nullptr);
    EXPECT_TRUE(inLayer);
    cover->AddAcceptedDragCode(code);
    EXPECT_EQ(window.DropTargetAt(PPoint(20, 20), code, &inLayer), cover);
    EXPECT_TRUE(inLayer);
}

TEST_F(Mouse, LongPressNeedsAStillPointerAndAHeldButtonForAllPolls) {
    struct Case {
        std::vector<PointerScript::Step> steps;
        bool expected;
        size_t sleeps;
    };
    const Case cases[] = {
        {{}, true, 150},
        {{{PPoint(50, 50), 1}, {PPoint(51, 50), 1}}, false, 2},
        {{{PPoint(50, 50), 1}, {PPoint(50, 50), 0}}, false, 2},
    };
    for (const Case& c : cases) {
        PointerScript script{&window, c.steps};
        script.Install();
        script.Start(PPoint(50, 50), 1);
        EXPECT_EQ(window.WaitForLongPress(), c.expected);
        EXPECT_EQ(script.sleeps.size(), c.sleeps);
        for (bigtime_t s : script.sleeps) EXPECT_EQ(s, 4000);
    }
}

// In the first case (55, 50) is 5 pixels from the start and not enough; (56, 50) is 6 and starts
// the drag. In the third, 3 pixels each way do not start it and the release then ends the wait
// with false. Without movement it starts after 1.2 seconds.
TEST_F(Mouse, DragStartsAfterSixPixelsOrTheTimeoutAndNotAfterARelease) {
    struct Case {
        std::vector<PointerScript::Step> steps;
        bool expected;
        bigtime_t atLeast;
    };
    const Case cases[] = {
        {{{PPoint(55, 50), 1}, {PPoint(56, 50), 1}}, true, 0},
        {{{PPoint(50, 44), 1}}, true, 0},
        {{{PPoint(53, 53), 1}, {PPoint(50, 50), 0}}, false, 0},
        {{}, true, 1200000},
    };
    for (const Case& c : cases) {
        PointerScript script{&window, c.steps};
        script.Install();
        script.Start(PPoint(50, 50), 1);
        EXPECT_EQ(window.WaitForDragStart(), c.expected);
        EXPECT_GE(script.now, c.atLeast);
        // The wait polls, so it may overshoot its limit a little. For the cases without a timeout
        // the same bound shows that they end within 20 milliseconds of fake time.
        EXPECT_LE(script.now, c.atLeast + 20000);
    }
}

// The callback returns the delay before its next call in microseconds. The 25000 asked for becomes
// 20000, two steps of 10000 with the rest dropped, so the second call comes at 20000. The release
// arrives during the wait after that, so there is no third.
TEST_F(Mouse, TrackMouseRepeatWaitsWholeStepsOfItsDelay) {
    PointerScript script{
        &window, {{PPoint(1, 1), 1}, {PPoint(2, 2), 1}, {PPoint(3, 3), 1}, {PPoint(4, 4), 0}}};
    script.Install();
    script.Start(PPoint(0, 0), 1);
    std::vector<bigtime_t> calls;
    window.TrackMouseRepeat([&](PPoint) {
        EXPECT_EQ(window.TrackingDepth(), 1);
        calls.push_back(script.now);
        return 25000;
    });
    EXPECT_EQ(calls, (std::vector<bigtime_t>{0, 20000}));
    EXPECT_EQ(window.TrackingDepth(), 0);
    // InModalLoop still answers true after the loop has ended and the depth is back at 0, so the
    // two cannot be used in place of each other.
    EXPECT_TRUE(window.InModalLoop());
}

TEST_F(Mouse, TrackMouseCallsOnMovementAndSuspendsHover) {
    PointerScript script{
        &window, {{PPoint(0, 0), 1}, {PPoint(5, 0), 1}, {PPoint(5, 0), 1}, {PPoint(5, 0), 0}}};
    for (bool onlyWhenMoved : {true, false}) {
        // Rewinds the steps for the second pass. The clock is left running on, which does not
        // matter because the expectations here do not look at the time.
        script.next = 0;
        script.Install();
        script.Start(PPoint(0, 0), 1);
        std::vector<float> xs;
        window.TrackMouse(
            [&](PPoint p) {
                xs.push_back(p.x);
                // The point lies over a, so outside a tracking loop this motion would make it
                // hovered. The empty event list checked below shows that it was ignored.
                window.MouseMovedAt(20, 20, 1, nullptr);  // tracked: no hover meanwhile
            },
            onlyWhenMoved);
        // The pointer is seen at 0, 0, 5 and 5 before the release. Calling on every poll gives all
        // four; calling on movement gives just the change from 0 to 5, and the starting position
        // does not count as one.
        EXPECT_EQ(xs, (onlyWhenMoved ? std::vector<float>{5} : std::vector<float>{0, 0, 5, 5}));
        EXPECT_TRUE(a->Events().empty());
    }
}

// The button is already down at the start, and that press must not count as the click. It is let
// go at (2, 2), and the fourth sleep brings the next press at (7, 8), with a different button,
// which is where the click is reported.
TEST_F(Mouse, WaitForClickWaitsForTheReleaseAndThenTheNextPress) {
    PointerScript script{
        &window, {{PPoint(1, 1), 1}, {PPoint(2, 2), 0}, {PPoint(3, 3), 0}, {PPoint(7, 8), 2}}};
    script.Install();
    script.Start(PPoint(0, 0), 1);
    PPoint where;
    window.WaitForClick(&where);
    EXPECT_EQ(where.x, 7);
    EXPECT_EQ(where.y, 8);
    EXPECT_EQ(script.sleeps.size(), 4u);
    EXPECT_EQ(window.TrackingDepth(), 0);
}

TEST(MouseWindowLifetime, PressThatEndsItsWindowReturnsWithoutTouchingIt) {
    // Deleted outright, or quit while its looper runs (which deletes it on the quitting
    // thread): either way the window's destructor runs on the mouse-event worker, inside
    // the press.
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        // Counted before the window exists, so that waiting to get back to this number covers
        // every thread it starts, its looper included.
        int before = CountProcessThreads();
        // One semaphore holds the press back until the test has queued the release; the other
        // tells the test that the window has been ended from inside the press.
        PSemaphore destroyed, released;
        auto* window = new HeadlessWindow(100, 100);
        // The watch is separate from the window and can be asked after the window is gone, when
        // its own pointer must not be used any more.
        const UIWindowWatcher watch(window);
        window->ShowWindow();
        auto* closer = new Probe(PRect(0, 0, 100, 100), kDown);
        window->SetRoot(closer);
        closer->SetFrame(PRect(0, 0, 100, 100));
        if (running) {
            window->SetInitialSize(100, 100);  // Run lays the root out at this size
            window->Run();
        }
        // The window pointer is captured by value, so the hook does not depend on the element it
        // is stored in, which goes away with the window while the hook is running.
        closer->onDown = [window, running, &destroyed, &released] {
            released.Acquire();
            if (running)
                window->Quit();
            else
                delete window;
            destroyed.Release(1);
        };
        window->PostMouseDown(10, 10, 0, 1, 1);
        window->PostMouseUp(10, 10);  // queued behind the press: dropped with the queue
        // Given only after the release has been posted. Otherwise the press could destroy the
        // window while this thread is still calling PostMouseUp on it.
        released.Release(1);
        destroyed.Acquire();
        // The worker returns from the press into the queue it still holds, then ends.
        while (CountProcessThreads() > before) SleepMicroseconds(1000);
        EXPECT_FALSE(watch.Alive());
    }
}

// Shows the window with one element over the whole of it that takes presses.
Probe* ShowWithOnePressable(HeadlessWindow* window) {
    window->ShowWindow();
    auto* e = new Probe(PRect(0, 0, 100, 100), kDown);
    window->SetRoot(e);
    // The frame is set by hand after SetRoot so that the press at (10, 10) is sure to hit. The
    // returned pointer is good for as long as the window keeps its root.
    e->SetFrame(PRect(0, 0, 100, 100));
    return e;
}

// Two semaphores fix the order: the press is running before the deletion starts, and it is let go
// only after the deletion has begun. The destructor then has a press to wait for in every run.
TEST(MouseWindowLifetime, WindowDeletedElsewhereWaitsForTheRunningPress) {
    int before = CountProcessThreads();
    PSemaphore entered, gate;
    // Written by the mouse-event worker and read by the test thread, hence atomic. It is still
    // false while the press waits at the gate.
    std::atomic<bool> pressReturned{false};
    auto* window = new HeadlessWindow(100, 100);
    const UIWindowWatcher watch(window);
    Probe* e = ShowWithOnePressable(window);
    e->onDown = [&] {
        entered.Release(1);
        {
            // A press that waits lets the window go meanwhile, as every wait in element code does.
            UIWindowUnlockedWait unlocked;
            gate.Acquire();
        }
        pressReturned = true;
    };
    window->PostMouseDown(10, 10, 0, 1, 1);
    entered.Acquire();
    // The deletion needs a thread of its own, because it blocks until the press returns and this
    // thread has yet to open the gate.
    std::thread closer([window] { delete window; });
    // The destructor tells the watcher first, then waits for the press.
    while (watch.Alive()) SleepMicroseconds(1000);
    gate.Release(1);
    closer.join();
    // The join means that the destructor has finished. If the flag were still false here, the
    // window would have gone while its press was running.
    EXPECT_TRUE(pressReturned.load());
    while (CountProcessThreads() > before) SleepMicroseconds(1000);
}

// Ends its mouse input before it quits, as a platform window's destructor does.
class InputFirstWindow : public HeadlessWindow {
public:
    InputFirstWindow() : HeadlessWindow(100, 100) {}
    // Runs before the base class destructor, so the mouse input ends while the window is otherwise
    // whole. Quit comes second and takes the window lock, which the press must have given back by
    // then.
    ~InputFirstWindow() override {
        EndMouseInput();
        Quit();
    }
};

TEST(MouseWindowLifetime, APressThatFindsItsWindowEndingElsewhereGivesItsLockBack) {
    // The press returns at once when it sees the window going, with the window lock still
    // held; the thread ending the window then quits it, which takes that lock.
    int before = CountProcessThreads();
    PSemaphore entered;
    auto* window = new InputFirstWindow();
    const UIWindowWatcher watch(window);
    Probe* e = ShowWithOnePressable(window);
    // Unlike the press in the test above, this one waits without letting the window go. It ends by
    // itself as soon as the watch reports the destruction.
    e->onDown = [&] {
        entered.Release(1);
        // Holding the lock, as element code does, until the destruction has begun.
        while (watch.Alive()) SleepMicroseconds(1000);
    };
    window->PostMouseDown(10, 10, 0, 1, 1);
    entered.Acquire();
    // Polled instead of joining right away, because a join has no time limit and would hang the
    // whole run if the deletion got stuck.
    std::atomic<bool> deleted{false};
    std::thread closer([window, &deleted] {
        delete window;
        deleted = true;
    });
    // Bounded only so that a failing run ends: the closer waited for good before.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!deleted.load() && std::chrono::steady_clock::now() < giveUp) SleepMicroseconds(1000);
    if (!deleted.load()) {
        // A std::thread that is destroyed while still joinable terminates the program, so the
        // stuck thread is let go before FAIL leaves the function.
        closer.detach();  // it would wait on for good
        FAIL() << "the window's quit still waits for the press's lock";
    }
    closer.join();
    while (CountProcessThreads() > before) SleepMicroseconds(1000);
}

// The window is quit but not yet destroyed, so its methods can still be called. Searches and the
// wheel answer null, posting answers -1, and a motion is accepted without effect.
TEST(MouseWindowLifetime, ClosedWindowAnswersNothingAndRefusesEvents) {
    HeadlessWindow window(100, 100);
    window.ShowWindow();
    auto* e = new Probe(PRect(0, 0, 100, 100), kDown | kMoved);
    window.SetRoot(e);
    e->SetFrame(PRect(0, 0, 100, 100));
    // Confirms that the element is found while the window is open, so that the null after Quit
    // comes from the closing and not from a point that hits nothing.
    EXPECT_EQ(window.FindElementAt(PPoint(10, 10), false, true), e);
    window.Quit();
    EXPECT_EQ(window.FindElementAt(PPoint(10, 10), false, true), nullptr);
    EXPECT_EQ(window.PostMouseDown(10, 10, 0, 1, 1), -1);
    EXPECT_EQ(window.PostMouseUp(10, 10), -1);
    window.MouseMovedAt(20, 20, 0, nullptr);
    EXPECT_EQ(window.MouseWheelAt(10, 10, 0, 1), nullptr);
}

}  // namespace
