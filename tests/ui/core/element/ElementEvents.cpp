// What an element does with the events the window hands it: hooks in place of its own
// operations, motion and wheel passed up the tree, precise scrolling to linked scroll bars
// or as spaced-out wheel events, the notifications that run hooks, and drop codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messaging/PMessage.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// Records the operations that reach it as "name:operation ...".
class Probe : public UIElement {
public:
    // The log is shared and not owned. Tests declare it before the window, so it outlives the
    // tree.
    Probe(const char* name, std::vector<std::string>* log, PRect frame = PRect(0, 0, 10, 10))
        : UIElement(frame, name, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0), log_(log) {}
    // Buttons and clicks are logged as their sum, so 1 button and 2 clicks read "down3". The base
    // operation is not called, so a press ends here, unlike motion and wheel below.
    void MouseDown(PPoint, int buttons, int clicks, int) override {
        Log("down" + std::to_string(buttons + clicks));
    }
    void MouseUp(PPoint) override { Log("up"); }
    // Logs before calling the base, because the base may pass the event up the tree. That order
    // puts a child's entry ahead of its parent's.
    void MouseMoved(PPoint p, UITransitMode transit, PMessage* drag) override {
        Log("moved" + std::to_string(transit));
        UIElement::MouseMoved(p, transit, drag);
    }
    void MouseWheel(PPoint p, float delta, int modifiers) override {
        Log("wheel" + std::to_string(static_cast<int>(delta)));
        UIElement::MouseWheel(p, delta, modifiers);
    }
    // A probe made into a scroll bar consumes the event. Any other probe leaves it to the base,
    // which looks for linked bars and otherwise falls back to a wheel event.
    void PreciseScroll(PPoint p, float dx, float dy, int modifiers) override {
        if (scrolls_) {
            Log("scroll");
            return;
        }
        UIElement::PreciseScroll(p, dx, dy, modifiers);
    }
    // Logged so that a test can see which elements are measured again.
    void ComputeOwnSize() override {
        Log("measure");
        UIElement::ComputeOwnSize();
    }
    // A scroll bar takes precise scrolling itself.
    void MakeScrollbar() { scrolls_ = true; }

private:
    void Log(const std::string& what) { log_->push_back(std::string(Name()) + ":" + what); }
    std::vector<std::string>* log_;
    bool scrolls_ = false;
};

// A chain root > e1 > ... > eN, each a Probe, attached to the window.
std::vector<Probe*> Chain(HeadlessWindow& window, int depth, std::vector<std::string>* log) {
    // The index equals the depth, so chain[i] is the element named "e" plus i. The pointers are
    // borrowed from the tree and are good only as long as the window keeps it.
    std::vector<Probe*> chain;
    Probe* root = new Probe("e0", log, PRect(0, 0, 100, 100));
    window.SetRoot(root);
    chain.push_back(root);
    for (int i = 1; i <= depth; ++i) {
        Probe* e = new Probe(("e" + std::to_string(i)).c_str(), log, PRect(0, 0, 100, 100));
        chain.back()->AddChild(e);
        chain.push_back(e);
    }
    return chain;
}

using Log = std::vector<std::string>;

TEST(ElementEvents, HookSettersMarkTheElement) {
    struct Case {
        const char* what;
        void (*set)(UIElement*);
        // The flag the setter has to add, or 0 when it adds none.
        uint32_t flag;
    };
    const Case cases[] = {
        {"wheel", [](UIElement* e) { e->SetMouseWheelHook([](UIElement*, float, int) {}); },
         UI_REQUIRES_MOUSE_DOWN_EVENTS},
        {"down",
         [](UIElement* e) { e->SetMouseDownHook([](UIElement*, PPoint, int, int, int) {}); },
         UI_REQUIRES_MOUSE_DOWN_EVENTS},
        {"up", [](UIElement* e) { e->SetMouseUpHook([](UIElement*, PPoint) {}); },
         UI_REQUIRES_MOUSE_DOWN_EVENTS},
        {"help", [](UIElement* e) { e->SetHelpTextHook([](UIElement*, PPoint) {}); },
         UI_SHOW_HELP_TEXT},
        {"dropped", [](UIElement* e) { e->SetMessageDroppedHook([](UIElement*, PMessage*) {}); },
         0},
        {"attached", [](UIElement* e) { e->SetAttachedHook([](UIElement*) {}); }, 0},
        {"detached", [](UIElement* e) { e->SetDetachedHook([](UIElement*) {}); }, 0},
        {"scale", [](UIElement* e) { e->SetScaleChangedHook([](UIElement*) {}); }, 0},
    };
    for (const Case& c : cases) {
        // The element starts with one flag, so the check below also fails if a setter overwrites
        // the flags instead of adding to them.
        UIElement e(PRect(0, 0, 1, 1), nullptr, UI_WILL_DRAW, 0, 1, 0, 1, 0, 0);
        EXPECT_EQ(e.Hooks(), nullptr) << "no hook set before the first one";
        c.set(&e);
        EXPECT_NE(e.Hooks(), nullptr) << c.what;
        EXPECT_EQ(e.Flags(), UI_WILL_DRAW | c.flag) << c.what;
    }
}

TEST(ElementEvents, DispatchPrefersTheHooks) {
    Log log;
    HeadlessWindow window(100, 100);
    Probe* e = Chain(window, 1, &log)[1];
    e->DispatchMouseDown(PPoint(1, 1), 1, 2, 0);
    e->DispatchMouseUp(PPoint(1, 1));
    e->DispatchMouseWheel(PPoint(1, 1), 3, 0);
    // The wheel shows up twice because the base operation hands it to the parent; the press and
    // the release stay with e1.
    EXPECT_EQ(log, (Log{"e1:down3", "e1:up", "e1:wheel3", "e0:wheel3"}))
        << "no hooks: the operations";

    log.clear();
    // The three numbers are logged as a sum, 1 + 2 + 4 = 7 below, and a wrong point would add a
    // "?" to the entry.
    e->SetMouseDownHook([&](UIElement* self, PPoint p, int buttons, int clicks, int modifiers) {
        log.push_back(std::string(self->Name()) + ":hook-down" +
                      std::to_string(buttons + clicks + modifiers) +
                      (p == PPoint(1, 1) ? "" : "?"));
    });
    e->SetMouseUpHook([&](UIElement*, PPoint) { log.push_back("hook-up"); });
    e->SetMouseWheelHook([&](UIElement*, float delta, int) {
        log.push_back("hook-wheel" + std::to_string(int(delta)));
    });
    e->SetMouseWheelHook([&](UIElement*, float delta, int) {
        log.push_back("new-wheel" + std::to_string(int(delta)));
    });
    e->DispatchMouseDown(PPoint(1, 1), 1, 2, 4);
    e->DispatchMouseUp(PPoint(1, 1));
    e->DispatchMouseWheel(PPoint(1, 1), 3, 0);
    // No hook exists for this event, so the operation runs as before. It stops at e1, which lacks
    // the forwarding flag.
    e->DispatchMouseMoved(PPoint(1, 1), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_EQ(log, (Log{"e1:hook-down7", "hook-up", "new-wheel3", "e1:moved2"}))
        << "hooks replace the operations; a later hook replaces an earlier one";

    // A detached element gets no press from the base dispatch, but its hook still runs.
    log.clear();
    Probe loose("loose", &log);
    loose.DispatchMouseDown(PPoint(), 1, 1, 0);
    loose.DispatchMouseUp(PPoint());
    EXPECT_EQ(log, (Log{"loose:up"}));
}

TEST(ElementEvents, MotionIsForwardedToTheParentWhenAsked) {
    struct Case {
        uint32_t flags;
        UITransitMode transit;
        // The elements cover 0 to 100 and the window 200, so x = 50 is outside nothing in the
        // chain, while x = 150 has left the parent too.
        PPoint where;
        Log expected;
    };
    const Case cases[] = {
        {0, UI_TRANSIT_INSIDE, PPoint(5, 5), {"e2:moved1"}},
        {UI_FORWARD_MOUSE_MOVED_TO_PARENT,
         UI_TRANSIT_INSIDE,
         PPoint(5, 5),
         {"e2:moved1", "e1:moved1"}},
        {UI_FORWARD_MOUSE_MOVED_TO_PARENT,
         UI_TRANSIT_ENTERED,
         PPoint(5, 5),
         {"e2:moved2", "e1:moved2"}},
        // Leaving the child while still over the parent is motion inside the parent.
        {UI_FORWARD_MOUSE_MOVED_TO_PARENT,
         UI_TRANSIT_EXITED,
         PPoint(50, 50),
         {"e2:moved3", "e1:moved1"}},
        {UI_FORWARD_MOUSE_MOVED_TO_PARENT,
         UI_TRANSIT_EXITED,
         PPoint(150, 50),
         {"e2:moved3", "e1:moved3"}},
    };
    for (const Case& c : cases) {
        // A new log, window and chain for each case, so that flags set on e2 do not carry over.
        Log log;
        HeadlessWindow window(200, 200);
        std::vector<Probe*> chain = Chain(window, 2, &log);
        chain[2]->SetFlags(c.flags);  // e1 lacks the flag: the event stops there
        chain[2]->DispatchMouseMoved(c.where, c.transit, nullptr);
        EXPECT_EQ(log, c.expected) << c.transit << " at " << c.where.x;
    }
}

// Precise scrolling goes to the linked bars of the element or of its nearest ancestor
// that has any, looking five ancestors up.
TEST(ElementEvents, PreciseScrollFindsTheNearestLinkedBars) {
    struct Case {
        // The event starts at e6, so index 6 is the element itself and index 1 its fifth ancestor,
        // the last one searched. Bars linked at index 0 are one step too far: the event turns into
        // a wheel event that climbs from e6 to e0.
        int linkedAt;  // chain index of the element that links the bars
        bool horizontal, vertical;
        Log expected;
    };
    const Case cases[] = {
        {6, true, true, {"h:scroll", "v:scroll"}},
        {6, false, true, {"v:scroll"}},
        {6, true, false, {"h:scroll"}},
        {3, true, true, {"h:scroll", "v:scroll"}},
        {1, false, true, {"v:scroll"}},
        {0,
         true,
         true,
         {"e6:wheel2", "e5:wheel2", "e4:wheel2", "e3:wheel2", "e2:wheel2", "e1:wheel2",
          "e0:wheel2"}},
    };
    // Times are in microseconds. The time of the last wheel fallback is shared by the whole
    // process, so it outlives a case and a test; a start far from the other tests' times keeps
    // their fallbacks from blocking this one.
    bigtime_t now = 5'000'000'000'000;
    for (const Case& c : cases) {
        Log log;
        HeadlessWindow window(100, 100);
        window.SetClock([&] { return now; });
        now += 1'000'000;  // each case well after the last wheel fallback
        std::vector<Probe*> chain = Chain(window, 6, &log);
        Probe* h = new Probe("h", &log);
        Probe* v = new Probe("v", &log);
        h->MakeScrollbar();
        v->MakeScrollbar();
        chain[0]->AddChild(h);
        chain[0]->AddChild(v);
        // A null bar means none for that direction; the remaining one still gets the event. With
        // both present the horizontal bar is served first.
        chain[static_cast<size_t>(c.linkedAt)]->LinkScrollbars(c.horizontal ? h : nullptr,
                                                               c.vertical ? v : nullptr);
        // The two distances differ, so "wheel2" in the fallback case shows that the vertical one
        // becomes the wheel delta.
        chain[6]->DispatchPreciseScroll(PPoint(1, 1), 1, 2, 0);
        EXPECT_EQ(log, c.expected) << "linked at " << c.linkedAt;
    }
}

// Without linked bars precise scrolling becomes a wheel event, at most one per 12 ms for
// all elements of the process together.
TEST(ElementEvents, WheelFallbackIsSpacedAcrossElements) {
    Log log;
    HeadlessWindow window(100, 100);
    bigtime_t now = 0;
    window.SetClock([&] { return now; });
    std::vector<Probe*> chain = Chain(window, 2, &log);
    struct Step {
        bigtime_t at;
        int element;
        bool delivered;
    };
    // A refused event must not restart the wait. The step at 12'000 is delivered because 12 ms
    // have passed since t0, although the refused one came just 1 microsecond earlier. In the same
    // way 24'000 counts from the delivery at 12'000 and not from the refusal at 12'500.
    const bigtime_t t0 = 9'000'000'000'000;
    const Step steps[] = {
        {t0, 2, true},
        {t0 + 11'999, 1, false},  // 11.999 ms: too soon, also for another
                                  // element
        {t0 + 12'000, 1, true},
        {t0 + 12'500, 2, false},
        {t0 + 24'000, 2, true},
        {t0 - 50'000, 2, true},  // a clock behind the last fallback does not block scrolling
    };
    for (const Step& s : steps) {
        now = s.at;
        log.clear();
        chain[static_cast<size_t>(s.element)]->DispatchPreciseScroll(PPoint(), 0, 4, 0);
        Log expected;
        // A delivered event climbs from its target to the root, so e1 appears between them only
        // when the target is e2. A refused one leaves the log empty.
        if (s.delivered) expected.push_back("e" + std::to_string(s.element) + ":wheel4");
        if (s.delivered && s.element == 2) expected.push_back("e1:wheel4");
        if (s.delivered) expected.push_back("e0:wheel4");
        EXPECT_EQ(log, expected) << s.at - t0;
    }
}

// An element linked as a bar that does not scroll by itself must not hand the event back
// to the element that linked it.
TEST(ElementEvents, PlainElementLinkedAsBarDoesNotLoop) {
    Log log;
    HeadlessWindow window(100, 100);
    bigtime_t now = 7'000'000'000'000;
    window.SetClock([&] { return now; });
    std::vector<Probe*> chain = Chain(window, 1, &log);
    chain[0]->LinkScrollbars(nullptr, chain[1]);
    // The search from e1 reaches its parent's bar, which is e1 again. The expected result is a
    // single wheel event that climbs once, from e1 to e0.
    chain[1]->DispatchPreciseScroll(PPoint(), 0, 1, 0);
    EXPECT_EQ(log, (Log{"e1:wheel1", "e0:wheel1"}));
}

TEST(ElementEvents, BaseOperationsRunTheirHooks) {
    Log log;
    HeadlessWindow window(100, 100);
    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, "root", 0, 0);
    window.SetRoot(root);
    auto named = [&](const char* what) {
        // The hook keeps its own copy of the pointer, since the parameter is gone when the hook
        // runs, but refers to the test's log.
        return [&log, what](UIElement* e) { log.push_back(std::string(e->Name()) + ":" + what); };
    };
    Probe* leaf = new Probe("leaf", &log);
    leaf->SetAttachedHook(named("attached"));
    leaf->SetDetachedHook(named("detached"));
    leaf->SetScaleChangedHook(named("scaled"));
    UIElement* group = UIElement::UIElementGroup(UI_HORIZONTAL, "group", 0, 0);
    group->SetScaleChangedHook(named("scaled"));
    // The group is not in a window yet, so this does not run the attached hook. It runs when the
    // group joins the root on the next line, and so it is logged once.
    group->AddChild(leaf);
    root->AddChild(group);
    EXPECT_EQ(log, (Log{"leaf:attached"}));

    log.clear();
    root->PropagateScaleChanged();
    EXPECT_EQ(log, (Log{"leaf:measure", "leaf:scaled", "group:scaled"}))
        << "a leaf measures itself again; children before their parent; groups are not measured";

    log.clear();
    PMessage message(0x54455854);
    // Compares addresses, so the hook must be given the very message that was dropped.
    leaf->SetMessageDroppedHook(
        [&](UIElement*, PMessage* m) { log.push_back(m == &message ? "dropped" : "?"); });
    leaf->SetHelpTextHook([&](UIElement* e, PPoint p) {
        e->SetHelpText(p.x == 3 ? "three" : "other");
        log.push_back("help");
    });
    leaf->MessageDropped(PPoint(), &message);
    leaf->UpdateHelpText(PPoint(3, 0));
    EXPECT_STREQ(leaf->HelpText(), "three");
    // The leaf's detached hook runs although it is the leaf's parent that leaves. Afterwards the
    // group belongs to the test, which deletes it together with the leaf.
    EXPECT_EQ(root->DetachChild(group, false), 0);
    EXPECT_EQ(log, (Log{"dropped", "help", "leaf:detached"}));
    delete group;
}

TEST(ElementEvents, AcceptsUpToFourDropCodes) {
    UIElement e(PRect(0, 0, 1, 1), nullptr, 0, 0, 1, 0, 1, 0, 0);
    EXPECT_FALSE(e.AddAcceptedDragCode(0)) << "0 marks an empty slot";
    for (uint32_t code = 1; code <= 4; ++code) EXPECT_TRUE(e.AddAcceptedDragCode(code * 0x1000));
    EXPECT_FALSE(e.AddAcceptedDragCode(0x5000)) << "all four slots taken";
    struct Case {
        uint32_t code;
        bool accepted;
    };
    for (const Case& c :
         {Case{0x1000, true}, Case{0x4000, true}, Case{0x5000, false}, Case{0, false}})
        EXPECT_EQ(e.AcceptsDragCode(c.code), c.accepted) << c.code;
    // Slots count from 0 in the order the codes were added, so index 1 holds the second code. An
    // index outside 0 to 3 gives 0, the same as an empty slot.
    EXPECT_EQ(e.AcceptedDragCode(1), 0x2000u);
    EXPECT_EQ(e.AcceptedDragCode(4), 0u);
    EXPECT_EQ(e.AcceptedDragCode(-1), 0u);
}

}  // namespace
