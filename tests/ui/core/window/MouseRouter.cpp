// The mouse router on its own: its listener lists (adding, removing, forgetting a subtree),
// the hovered and pressed elements it forgets when they go, click counting and the pointer
// record that motion is filtered by.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/core/element/UIElement.h"
#include "ui/core/window/UIMouseRouter.h"

namespace {

// The elements share one 10 by 10 square at the origin, because these tests turn on identity and
// parentage and not on geometry. Returning a unique_ptr lets a test choose the moment an element
// dies, as the deletion test does with reset().
std::unique_ptr<UIElement> MakeElement() {
    return std::make_unique<UIElement>(PRect(0, 0, 10, 10), nullptr, 0, 0, UI_UNBOUNDED, 0,
                                       UI_UNBOUNDED, 0, 0);
}

using List = UIMouseRouter::ListenerList;
// The removal and forgetting tests loop over this array, so a list that is added to the router has
// to be added here to be covered by them.
constexpr List kAllLists[] = {UIMouseRouter::kMotionListeners, UIMouseRouter::kPressListeners,
                              UIMouseRouter::kReleaseListeners};

// parent > child > grandchild, and an unrelated element beside them.
struct Tree {
    // Each element is released from its unique_ptr first. The root alone goes back under an owner,
    // while child and grandchild are left to the element they were added to.
    Tree() {
        parent = MakeElement().release();
        child = MakeElement().release();
        grandchild = MakeElement().release();
        parent->AddChild(child);
        child->AddChild(grandchild);
        other = MakeElement();
        owner.reset(parent);
    }
    // The three raw pointers below are valid for as long as this owner holds the root.
    std::unique_ptr<UIElement> owner;
    UIElement* parent;
    UIElement* child;
    UIElement* grandchild;
    std::unique_ptr<UIElement> other;
};

TEST(MouseRouterListeners, AddPutsTheElementOnTheAskedListsOnly) {
    struct Case {
        bool press, motion, release;
    };
    // A flag set alone shows that it feeds its own list and neither of the others; if press and
    // motion were swapped, the first two rows would fail. The all-false row must leave the element
    // unlisted.
    const Case cases[] = {{true, false, false},
                          {false, true, false},
                          {false, false, true},
                          {true, true, true},
                          {false, false, false}};
    for (const Case& c : cases) {
        // The trace reads in the order press, motion, release, so the first row is labelled
        // truefalsefalse.
        SCOPED_TRACE(testing::Message() << c.press << c.motion << c.release);
        UIMouseRouter router;
        auto eh = MakeElement();
        UIElement& e = *eh;
        router.AddListener(&e, c.press, c.motion, c.release);
        EXPECT_EQ(router.IsListening(UIMouseRouter::kPressListeners, &e), c.press);
        EXPECT_EQ(router.IsListening(UIMouseRouter::kMotionListeners, &e), c.motion);
        EXPECT_EQ(router.IsListening(UIMouseRouter::kReleaseListeners, &e), c.release);
    }
}

TEST(MouseRouterListeners, NullIsIgnoredAndOrderIsKept) {
    UIMouseRouter router;
    auto ah = MakeElement();
    auto bh = MakeElement();
    UIElement& a = *ah;
    UIElement& b = *bh;
    // Null is offered to all three lists. Neither later call asks for motion, so a null that got
    // in would be the sole entry of the motion list, and it would stand ahead of a in the press
    // list.
    router.AddListener(nullptr, true, true, true);
    router.AddListener(&a, true, false, false);
    router.AddListener(&b, true, false, false);
    EXPECT_EQ(router.Listeners(UIMouseRouter::kPressListeners), (std::vector<UIElement*>{&a, &b}));
    EXPECT_TRUE(router.Listeners(UIMouseRouter::kMotionListeners).empty());
}

TEST(MouseRouterListeners, RemoveTakesEveryEntryOffEveryList) {
    UIMouseRouter router;
    auto ah = MakeElement();
    auto bh = MakeElement();
    UIElement& a = *ah;
    UIElement& b = *bh;
    // After these three calls the press list holds a, a, b. A removal that stopped at the first
    // match would leave one a behind, and the loop below would find it.
    router.AddListener(&a, true, true, true);
    router.AddListener(&a, true, false, false);  // listed twice
    router.AddListener(&b, true, true, true);
    router.RemoveListener(&a);
    for (List list : kAllLists) {
        EXPECT_FALSE(router.IsListening(list, &a));
        EXPECT_EQ(router.Listeners(list), std::vector<UIElement*>{&b});
    }
    router.RemoveListener(&a);  // not listed: nothing changes
    EXPECT_EQ(router.Listeners(UIMouseRouter::kPressListeners), std::vector<UIElement*>{&b});
}

TEST(MouseRouterListeners, ForgettingASubtreeKeepsWhatLiesOutsideIt) {
    struct Case {
        const char* what;
        // A pointer to member lets the table name an element before any tree exists; t.*c.forget
        // then picks that element from the fresh tree of each case.
        UIElement* Tree::*forget;
        bool parentStays, childStays, grandchildStays;
    };
    const Case cases[] = {
        {"the root takes all", &Tree::parent, false, false, false},
        {"a middle element takes itself and below", &Tree::child, true, false, false},
        {"a leaf takes itself", &Tree::grandchild, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        UIMouseRouter router;
        for (UIElement* e : {t.parent, t.child, t.grandchild, t.other.get()})
            router.AddListener(e, true, true, true);
        // Despite its name the call takes the given element as well: forgetting child drops child
        // and grandchild, and keeps parent and the unrelated element.
        router.ForgetListenersBelow(t.*c.forget);
        for (List list : kAllLists) {
            EXPECT_EQ(router.IsListening(list, t.parent), c.parentStays);
            EXPECT_EQ(router.IsListening(list, t.child), c.childStays);
            EXPECT_EQ(router.IsListening(list, t.grandchild), c.grandchildStays);
            EXPECT_TRUE(router.IsListening(list, t.other.get()));
        }
    }
    UIMouseRouter router;
    auto eh = MakeElement();
    UIElement& e = *eh;
    router.AddListener(&e, true, true, true);
    // Null has to be accepted without being followed into a tree. The lists are then emptied while
    // the element is still alive.
    router.ForgetListenersBelow(nullptr);
    router.ClearListeners();
    for (List list : kAllLists) EXPECT_TRUE(router.Listeners(list).empty());
}

TEST(MouseRouterTracked, ADeletedElementIsForgotten) {
    UIMouseRouter router;
    auto hovered = MakeElement();
    auto pressed = MakeElement();
    router.SetHover(hovered.get());
    router.SetPressed(pressed.get());
    EXPECT_EQ(router.Hover(), hovered.get());
    EXPECT_EQ(router.Pressed(), pressed.get());
    // reset() deletes the element without telling the router, so the hover pointer has to clear
    // itself. The pressed element is still reported afterwards, which shows that the two are
    // tracked separately.
    hovered.reset();
    EXPECT_EQ(router.Hover(), nullptr);
    EXPECT_EQ(router.Pressed(), pressed.get());
    pressed.reset();
    EXPECT_EQ(router.Pressed(), nullptr);
}

TEST(MouseRouterTracked, ForgettingAnElementOrItsSubtree) {
    struct Case {
        const char* what;
        UIElement* Tree::*tracked;
        UIElement* Tree::*forget;
        // With grandchild tracked and child forgotten, mode 0 keeps the pointer and mode 2 drops
        // it.
        int mode;  // 0: the element only, 1: it and below, 2: strictly below
        bool forgotten;
    };
    const Case cases[] = {
        {"the element itself", &Tree::child, &Tree::child, 0, true},
        {"not its descendant alone", &Tree::grandchild, &Tree::child, 0, false},
        {"a descendant with below", &Tree::grandchild, &Tree::parent, 1, true},
        {"itself with below", &Tree::child, &Tree::child, 1, true},
        {"not an ancestor", &Tree::parent, &Tree::child, 1, false},
        {"strictly below takes a descendant", &Tree::grandchild, &Tree::child, 2, true},
        {"strictly below keeps an ancestor", &Tree::parent, &Tree::child, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        UIMouseRouter router;
        // The same element is both hovered and pressed, so one row checks that both pointers
        // follow the same rule.
        router.SetHover(t.*c.tracked);
        router.SetPressed(t.*c.tracked);
        // Mode 2 has a method of its own; modes 0 and 1 differ just in the flag passed to
        // ForgetTracked.
        if (c.mode == 2)
            router.ForgetTrackedStrictlyBelow(t.*c.forget);
        else
            router.ForgetTracked(t.*c.forget, c.mode == 1);
        UIElement* expected = c.forgotten ? nullptr : t.*c.tracked;
        EXPECT_EQ(router.Hover(), expected);
        EXPECT_EQ(router.Pressed(), expected);
    }
    Tree t;
    UIMouseRouter router;
    // Hover lies inside the tree and pressed outside it, so clearing both cannot depend on a
    // shared subtree.
    router.SetHover(t.child);
    router.SetPressed(t.other.get());
    router.ClearTracked();
    EXPECT_EQ(router.Hover(), nullptr);
    EXPECT_EQ(router.Pressed(), nullptr);
}

TEST(MouseRouterClicks, APressFarFromTheLastStartsANewCount) {
    struct Case {
        const char* what;
        PPoint second;
        int clicks;
        int expected;
    };
    // The slop is measured on each axis: (105, 95) is 5 away in both and keeps its count, though
    // the diagonal is about 7. An offset of 5.5 in x alone, or 6 in y alone, restarts at 1.
    const Case cases[] = {
        {"same place keeps the count", PPoint(100, 100), 2, 2},
        {"within the slop keeps it", PPoint(105, 95), 3, 3},
        {"beyond the slop in x restarts", PPoint(105.5f, 100), 2, 1},
        {"beyond the slop in y restarts", PPoint(100, 94), 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIMouseRouter router;
        // The first press sets the reference point that the second one is compared with.
        EXPECT_EQ(router.CountPress(PPoint(100, 100), 1), 1);
        EXPECT_EQ(router.CountPress(c.second, c.clicks), c.expected);
        // The last press moves to the new point even when the count restarted, so a third press
        // would be measured from there.
        EXPECT_EQ(router.LastPress().x, c.second.x);
        EXPECT_EQ(router.LastPress().y, c.second.y);
    }
}

TEST(MouseRouterPointer, OnlyAMoveOrAForcedPassIsRecorded) {
    UIMouseRouter router;
    // A new router answers as if the pointer were already at (0, 0), so an unforced move there is
    // no move. The forced pass gets through with the same coordinates.
    EXPECT_FALSE(router.MovePointer(0, 0, false));
    EXPECT_TRUE(router.MovePointer(0, 0, true));
    EXPECT_TRUE(router.MovePointer(10, 20, false));
    EXPECT_FALSE(router.MovePointer(10, 20, false));
    EXPECT_EQ(router.PointerX(), 10);
    EXPECT_EQ(router.PointerY(), 20);
}

TEST(MouseRouterLoops, TrackingNestsAndTheSleepIsReplaceable) {
    UIMouseRouter router;
    // Tracking is a depth and not a flag: after two begins, one end still leaves depth 1.
    router.BeginTracking();
    router.BeginTracking();
    router.EndTracking();
    EXPECT_EQ(router.TrackingDepth(), 1);
    router.EndTracking();
    EXPECT_EQ(router.TrackingDepth(), 0);
    std::vector<bigtime_t> slept;
    // The replacement records each duration instead of waiting, so the test runs without delay and
    // can check that the values arrive unchanged and in order.
    router.SetSleepFunction([&](bigtime_t us) { slept.push_back(us); });
    router.Sleep(20000);
    router.Sleep(10);
    EXPECT_EQ(slept, (std::vector<bigtime_t>{20000, 10}));
}

}  // namespace
