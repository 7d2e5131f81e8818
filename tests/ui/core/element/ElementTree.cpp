// The element tree: adding and removing children, window attachment, hide counts,
// geometry rounding, invalidation, and the window lock's owner rule across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// Each test builds a small element tree, drives it through the public calls and compares what
// results: child order, frames, hide counts, dirty rectangles and return values. Probe elements
// append each callback to a log vector that the test owns, so both the set and the order of
// notifications can be compared exactly. Trees without a window are deleted by the test, and
// taking out the top element takes its children along; a root handed to a HeadlessWindow is left
// to that window. The threading tests bracket their changes with LockWindow and UnlockWindow and
// join their threads before the last checks.
constexpr uint32_t kHide = 0x48696465, kShow = 0x53686f77, kRemoved = 0x52656d6f;

// Records what the tree tells it.
class Probe : public UIElement {
public:
    // The log is borrowed, not owned, and the destructor still writes to it, so it has to outlive
    // the probe. Without a log the probe stays silent. The frame starts as 10 by 10 at the origin,
    // which the geometry tests rely on.
    explicit Probe(const char* name = nullptr, std::vector<std::string>* log = nullptr)
        : UIElement(PRect(0, 0, 10, 10), name, 0, 0, UI_UNBOUNDED, 0, UI_UNBOUNDED, 0, 0),
          log_(log) {}
    // This runs before the base class destructor, so Name() can still be asked for the log line.
    ~Probe() override { Log("deleted"); }
    void WindowAttached(UIWindowBase*) override { Log("attached"); }
    void WindowDetached() override { Log("detached"); }
    void AddedToParent() override { Log("added"); }
    void Notify(uint32_t code) override {
        // A code outside the three known ones is logged as "other" rather than dropped, so an
        // unexpected notification breaks the exact log comparisons.
        Log(code == kHide      ? "hide"
            : code == kShow    ? "show"
            : code == kRemoved ? "removed"
                               : "other");
    }

private:
    void Log(const char* what) {
        // Lines have the form name:event, with "?" for an unnamed probe, since building a
        // std::string from a null pointer is undefined.
        if (log_) log_->push_back(std::string(Name() ? Name() : "?") + ":" + what);
    }
    std::vector<std::string>* log_;
};

// The caller owns the group until it is added to a parent or given to a window as root.
UIElement* NewGroup() {
    return UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
}

// AddChild answers with the parent on success and null on refusal. A refusal must leave both trees
// unchanged, which the counts and the parent pointer confirm afterwards.
TEST(ElementTree, AddChildRefusesWhatCannotBeAdded) {
    UIElement* parent = NewGroup();
    UIElement* other = NewGroup();
    Probe* child = new Probe("c");
    EXPECT_EQ(parent->AddChild(child), parent);
    EXPECT_EQ(parent->AddChild(nullptr), nullptr);
    EXPECT_EQ(other->AddChild(child), nullptr) << "already has a parent";
    EXPECT_EQ(parent->AddChild(parent), nullptr) << "itself";
    EXPECT_EQ(other->AddChildSimple(child, 0), nullptr);
    EXPECT_EQ(parent->CountChildren(), 1);
    EXPECT_EQ(other->CountChildren(), 0);
    EXPECT_EQ(child->Parent(), parent);

    Probe* first = new Probe("first");
    // Index 0 inserts in front of "c". The index 99 in the next call lies past the end and
    // appends, so the order becomes first, c, last.
    parent->AddChild(first, 0);
    parent->AddChild(new Probe("last"), 99);
    EXPECT_EQ(parent->IndexOfChild(first), 0);
    EXPECT_STREQ(parent->ChildAt(2)->Name(), "last");
    EXPECT_EQ(parent->ChildAt(3), nullptr);
    EXPECT_EQ(parent->ChildAt(-1), nullptr);
    // The parent takes its three children with it. The other group never received one, so no probe
    // is deleted twice.
    delete parent;
    delete other;
}

TEST(ElementTree, AddChildrenAppendsInOrderSkippingNulls) {
    struct Case {
        const char* what;
        int count;             // 3, 4, 5, 6, 7, 17 or 18 arguments
        // Bit i stands for argument i. For example 0x2a has bits 1, 3 and 5 set, so b, d and f are
        // null and a, c and e remain.
        uint32_t nullMask;     // arguments passed as null
        const char* expected;  // children's names after the two already there
    };
    const Case cases[] = {
        {"four", 4, 0, "x,y,a,b,c,d"},
        {"six", 6, 0, "x,y,a,b,c,d,e,f"},
        {"four, first and last null", 4, 0x9, "x,y,b,c"},
        {"six, every other null", 6, 0x2a, "x,y,a,c,e"},
        {"six, all null", 6, 0x3f, "x,y"},
        {"three", 3, 0, "x,y,a,b,c"},
        {"five, the middle null", 5, 0x4, "x,y,a,b,d,e"},
        {"seventeen", 17, 0, "x,y,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q"},
        {"seventeen, the last null", 17, 0x10000, "x,y,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p"},
        {"seven", 7, 0, "x,y,a,b,c,d,e,f,g"},
        {"seven, the first and the last null", 7, 0x41, "x,y,b,c,d,e,f"},
        {"eighteen", 18, 0, "x,y,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r"},
        {"eighteen, the fourteenth and fifteenth null", 18, 0x6000,
         "x,y,a,b,c,d,e,f,g,h,i,j,k,l,m,p,q,r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        UIElement* parent = NewGroup();
        // These two have no log, so the log holds only the events of the arguments. They also show
        // that new children go behind existing ones.
        parent->AddChild(new Probe("x"));
        parent->AddChild(new Probe("y"));
        const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                               "j", "k", "l", "m", "n", "o", "p", "q", "r"};
        // Starting from all nulls means a masked argument needs no further handling: its slot is
        // simply never filled.
        UIElement* args[18] = {};
        for (int i = 0; i < c.count; ++i)
            if (!(c.nullMask & (1u << i))) args[i] = new Probe(names[i], &log);
        UIElement* result = nullptr;
        switch (c.count) {
            case 3:
                result = parent->AddChildren3(args[0], args[1], args[2]);
                break;
            case 4:
                result = parent->AddChildren4(args[0], args[1], args[2], args[3]);
                break;
            case 5:
                result = parent->AddChildren5(args[0], args[1], args[2], args[3], args[4]);
                break;
            case 6:
                result = parent->AddChildren6(args[0], args[1], args[2], args[3], args[4], args[5]);
                break;
            case 7:
                result = parent->AddChildren7(args[0], args[1], args[2], args[3], args[4], args[5],
                                              args[6]);
                break;
            case 17:
                result = parent->AddChildren17(
                    args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8],
                    args[9], args[10], args[11], args[12], args[13], args[14], args[15], args[16]);
                break;
            // This branch serves the rows with 18 arguments. A row with a new count needs its own
            // case, or it would run through AddChildren18 with the unused slots null.
            default:
                result = parent->AddChildren18(args[0], args[1], args[2], args[3], args[4], args[5],
                                               args[6], args[7], args[8], args[9], args[10],
                                               args[11], args[12], args[13], args[14], args[15],
                                               args[16], args[17]);
                break;
        }
        // The group is returned even when all arguments were null, so the result does not tell
        // whether anything was added.
        EXPECT_EQ(result, parent);
        std::string order;
        for (UIElement* child : parent->Children())
            order += std::string(order.empty() ? "" : ",") + child->Name();
        EXPECT_EQ(order, c.expected);
        // Each went through AddChild: told it was added, in argument order.
        std::string added;
        // The parent has no window, so being added is the only event expected here; an "attached"
        // line would make the comparison fail.
        for (const std::string& line : log) added += line + ";";
        std::string expectedAdded;
        for (int i = 0; i < c.count; ++i)
            if (!(c.nullMask & (1u << i))) expectedAdded += std::string(names[i]) + ":added;";
        EXPECT_EQ(added, expectedAdded);
        // The probes log their deletion now. The log was declared before the parent and already
        // compared, so these extra lines land in a live vector and disturb nothing.
        delete parent;
    }
}

// Of the four arguments one has a parent, one is the group itself and one is null, so only "fresh"
// goes in. Unlike a single AddChild, the call still returns the group, and the skipped ones do not
// stop the rest.
TEST(ElementTree, AddChildrenLeavesAnElementThatHasAParentWhereItIs) {
    UIElement* parent = NewGroup();
    UIElement* other = NewGroup();
    Probe* owned = new Probe("owned");
    other->AddChild(owned);
    Probe* fresh = new Probe("fresh");
    EXPECT_EQ(parent->AddChildren4(owned, fresh, parent, nullptr), parent);
    EXPECT_EQ(owned->Parent(), other);
    EXPECT_EQ(parent->CountChildren(), 1);
    EXPECT_EQ(parent->ChildAt(0), fresh);
    delete parent;
    delete other;
}

TEST(ElementTree, AddChildrenOnAnAttachedGroupAttachesAndLaysOutEach) {
    HeadlessWindow window(200, 100);
    UIElement* root = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    window.SetRoot(root);
    UIElement* kids[6];
    // Six children of width 20 need 120 of the 200 pixels, so they fit side by side without being
    // squeezed.
    for (UIElement*& kid : kids) kid = UIElement::UIElementLimits(0, 20, 20, 10, 10, 0, 0);
    // The six additions are made under one hold of the lock, which is released before drawing.
    ASSERT_TRUE(window.LockWindow());
    EXPECT_EQ(root->AddChildren6(kids[0], kids[1], kids[2], kids[3], kids[4], kids[5]), root);
    window.UnlockWindow();
    ASSERT_TRUE(window.Draw());
    // Starting below zero lets the first child sit at 0 and still pass the strict comparison.
    float x = -1;
    for (UIElement* kid : kids) {
        EXPECT_TRUE(kid->IsAttached());
        EXPECT_EQ(kid->Frame().Width(), 20);
        EXPECT_GT(kid->Frame().left, x) << "placed left to right in argument order";
        x = kid->Frame().left;
    }
}

// Default margins reach an element when it joins a window's tree, but only if it has set none of
// its own.
TEST(ElementTree, AttachingGivesWindowAndDefaultMargins) {
    std::vector<std::string> log;  // outlives the window, whose tree logs when torn down
    HeadlessWindow window(100, 100);
    window.SetDefaultMargins(1, 2, 3, 4);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    EXPECT_TRUE(root->IsAttached());

    Probe* plain = new Probe("plain", &log);
    Probe* own = new Probe("own", &log);
    // Setting margins before the element is added marks them as its own. Zeros count as set: the
    // left margin stays 0 afterwards instead of becoming the default 1.
    own->SetMargins(0, 0, 0, 5);
    root->AddChild(plain);
    root->AddChild(own);
    float m[4];
    plain->GetMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[3], 4);
    own->GetMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[3], 5);
    EXPECT_EQ(plain->Window(), &window);
    // Each child hears that it was added before it hears that it was attached, and both come
    // before the next child's events.
    EXPECT_EQ(log, (std::vector<std::string>{"plain:added", "plain:attached", "own:added",
                                             "own:attached"}));
    EXPECT_FALSE(plain->IsHidden());
}

// A subtree added below a hidden parent has to carry the parent's count all the way down, here 2
// for the child and for the grandchild.
TEST(ElementTree, ChildUnderHiddenParentTakesItsHideCount) {
    std::vector<std::string> log;
    UIElement* parent = NewGroup();
    parent->SetHideCount(2);
    Probe* child = new Probe("c", &log);
    child->AddChild(new Probe("g", &log));
    // Adding "g" to "c" has already logged a line, which is dropped so that only the effects of
    // the next AddChild remain.
    log.clear();
    parent->AddChild(child);
    EXPECT_EQ(child->HideCount(), 2);
    EXPECT_EQ(child->ChildAt(0)->HideCount(), 2);
    // The grandchild is told once that it is hidden although its count rose by two, and it is told
    // before the child hears that it was added.
    EXPECT_EQ(log, (std::vector<std::string>{"g:hide", "c:added"})) << "one notification per step";
    // The count of 2 came from the parent, so the child is not hidden in its own right within it.
    EXPECT_FALSE(child->IsHiddenWithin());
    delete parent;
}

TEST(ElementTree, HideAndShowCountAndInvalidateOnlyOnChange) {
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    Probe* e = new Probe("e");
    root->AddChild(e);
    // The frame lies inside the 100 by 100 window, so an invalidation of it leaves an area that is
    // not cut away.
    e->SetFrame(PRect(10, 10, 20, 20));
    struct Step {
        bool hide;
        int32_t count;
        bool invalidates;
    };
    // The count goes 0, 1, 2, 1, 0, -1. Only the steps between 0 and 1 change what is visible, so
    // only those two dirty the window. A surplus Show is counted below zero rather than clamped.
    const Step steps[] = {
        {true, 1, true}, {true, 2, false}, {false, 1, false}, {false, 0, true}, {false, -1, false}};
    for (const Step& s : steps) {
        // Clearing before each step ensures that a dirty rectangle found afterwards came from that
        // step alone.
        window.ClearDirtyRects();
        s.hide ? e->Hide() : e->Show();
        EXPECT_EQ(e->HideCount(), s.count);
        EXPECT_EQ(!window.DirtyRects().empty(), s.invalidates) << s.count;
        EXPECT_EQ(e->IsHidden(), s.count > 0);
    }
    UIElement detached(PRect(0, 0, 1, 1), nullptr, 0, 0, 1, 0, 1, 0, 0);
    EXPECT_TRUE(detached.IsHidden()) << "a detached element counts as hidden";
}

// RemoveChild, DetachChild and ReplaceChild return the index the child had, or -1 if it was not a
// child. The flag after the child decides whether it is deleted too; with false the caller becomes
// its owner.
TEST(ElementTree, RemovingClearsTrackedElementsAndNotifies) {
    std::vector<std::string> log;
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    Probe* a = new Probe("a", &log);
    Probe* b = new Probe("b", &log);
    Probe* inner = new Probe("inner", &log);
    b->AddChild(inner);
    root->AddChild(a);
    root->AddChild(b);
    // The hovered element sits below "b", not below "a". Removing "a" must clear it all the same,
    // because the clearing covers everything under the parent.
    window.SetHoverElement(inner);
    window.SetPressedElement(a);
    log.clear();

    EXPECT_EQ(root->RemoveChild(a, true), 0);
    EXPECT_EQ(window.HoverElement(), nullptr) << "tracked elements below the parent are cleared";
    EXPECT_EQ(window.PressedElement(), nullptr);
    // The order matters to handlers: the window is gone first, then the parent, and deletion comes
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"a:detached", "a:removed", "a:deleted"}));
    EXPECT_EQ(root->RemoveChild(a, false), -1) << "no longer a child";
    EXPECT_EQ(root->RemoveChild(nullptr, false), -1);

    log.clear();
    // With "a" gone, "b" has moved up to index 0. The subtree stays whole: both elements hear that
    // they were detached before either hears that it was removed.
    EXPECT_EQ(root->DetachChild(b, false), 0);
    EXPECT_EQ(b->Window(), nullptr);
    EXPECT_EQ(inner->Window(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b:detached", "inner:detached", "b:removed",
                                             "inner:removed"}));
    Probe* c = new Probe("c");
    root->AddChild(c);
    // The detached "b" takes the place of "c" at index 0, and its subtree is attached again with
    // it. Because the flag is false, "c" survives and has to be deleted here.
    EXPECT_EQ(root->ReplaceChild(c, b, false), 0);
    EXPECT_EQ(root->ChildAt(0), b);
    EXPECT_EQ(inner->Window(), &window);
    delete c;

    std::vector<UIElement*> moved;
    root->AddChild(new Probe("d"));
    // The vector receives "b" and "d", now without parent or window. They belong to the caller,
    // hence the delete in the loop, which also takes "inner" along with "b".
    EXPECT_TRUE(root->MoveAllChildrenTo(false, &moved));
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_EQ(root->CountChildren(), 0);
    for (UIElement* m : moved) {
        EXPECT_EQ(m->Parent(), nullptr);
        EXPECT_FALSE(m->IsAttached());
        delete m;
    }
}

// The deep "x" hangs under the first child, so a plain depth-first search would meet it before the
// direct one. Expecting the direct child pins down that the group's own children are tried first.
TEST(ElementTree, FindChildByNamePrefersDirectChildren) {
    UIElement* root = NewGroup();
    UIElement* deep = new Probe("x");
    UIElement* holder = new Probe("holder");
    holder->AddChild(deep);
    root->AddChild(holder);
    UIElement* direct = new Probe("x");
    root->AddChild(direct);
    EXPECT_EQ(root->FindChildByName("x"), direct);
    EXPECT_EQ(root->FindChildByName(nullptr), nullptr);
    EXPECT_TRUE(root->HasDescendant(deep));
    EXPECT_FALSE(holder->HasDescendant(direct));
    delete root;
}

// Frames of parent and child share one coordinate space, so moving an element has to shift its
// whole subtree by the same distance.
TEST(ElementTree, MoveAndResizeRoundAndCarryChildren) {
    HeadlessWindow window(200, 200);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    UIElement* e = new Probe("e");
    UIElement* child = new Probe("child");
    child->SetFrame(PRect(2, 3, 5, 6));
    e->AddChild(child);
    root->AddChild(e);
    // Halves round up, so 10.5 becomes 11 while 3.49 becomes 3. The child moves by that rounded
    // distance, from (2, 3) to (13, 6).
    e->MoveTo(PPoint(10.5f, 3.49f), false);
    EXPECT_EQ(e->Frame().left, 11);
    EXPECT_EQ(e->Frame().top, 3);
    EXPECT_EQ(child->Frame().left, 13);
    EXPECT_EQ(child->Frame().top, 6);
    // A negative size leaves that dimension alone, so the width stays 10 and only the height
    // changes.
    e->ResizeTo(-1, 20, false);
    EXPECT_EQ(e->Frame().Width(), 10);
    EXPECT_EQ(e->Frame().Height(), 20);

    // Only drawing elements invalidate; what is dirty gathers into one rectangle.
    window.ClearDirtyRects();
    e->MoveTo(PPoint(12, 3), true);
    EXPECT_TRUE(window.DirtyRects().empty());
    e->SetFlags(UI_WILL_DRAW);
    // The old frame spans 12 to 22 and the new one 14 to 24, which gives one dirty rectangle from
    // 12 to 24.
    e->MoveTo(PPoint(14, 3), true);
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0].left, 12);
    EXPECT_EQ(window.DirtyRects()[0].right, 24);
    window.ClearDirtyRects();
    e->MoveTo(PPoint(100, 100), true);
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0].left, 14);
    EXPECT_EQ(window.DirtyRects()[0].right, 110) << "old and new frame in one rectangle";
}

// Tree changes from a thread that may not lock the window are refused, the tree is left
// as it was, and no lock is released that the caller does not hold.
TEST(ElementTree, StructuralChangesNeedTheWindowLock) {
    HeadlessWindow window(100, 100);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    root->AddChild(new Probe("kept"));
    window.SetOwnerThread(std::this_thread::get_id());
    // The main thread keeps the lock while it joins the other one. A tree call that waited for the
    // lock instead of refusing would therefore hang the test.
    ASSERT_TRUE(window.LockWindow());

    std::thread other([&] {
        Probe* stray = new Probe("stray");
        EXPECT_EQ(root->AddChild(stray), nullptr);
        EXPECT_EQ(root->AddChildSimple(stray, 0), nullptr);
        EXPECT_EQ(stray->Parent(), nullptr);
        // The refused probe never got a parent, so it still belongs to this thread.
        delete stray;
        EXPECT_FALSE(root->RemoveAllChildren(true, true));
        std::vector<UIElement*> target;
        EXPECT_FALSE(root->MoveAllChildrenTo(true, &target));
        EXPECT_TRUE(target.empty());
        EXPECT_EQ(root->RemoveChild(root->ChildAt(0), false), -1);
        window.UnlockWindow();  // not held here: must not release the owner's lock
    });
    other.join();
    // The unlock on the other thread must have had no effect, or the owner would have lost its
    // lock here.
    EXPECT_TRUE(window.IsLockedByCaller());
    EXPECT_EQ(root->CountChildren(), 1);
    window.UnlockWindow();
    EXPECT_FALSE(window.IsLockedByCaller());

    window.Quit();
    // After Quit the lock is refused even to the owner thread, so callers have to check the result
    // before touching the tree.
    EXPECT_FALSE(window.LockWindow());
    // The children go with Quit; the root itself stays until the window is destroyed.
    ASSERT_NE(window.Root(), nullptr);
    EXPECT_EQ(window.Root()->CountChildren(), 0);
}

TEST(ElementTree, QuitReleasesAThreadWaitingForTheLock) {
    HeadlessWindow window(100, 100);
    window.SetRoot(NewGroup());
    ASSERT_TRUE(window.LockWindow());
    std::atomic<bool> started{false};
    // The value -1 means that the waiter has not got its answer yet, 0 that the lock was refused
    // and 1 that it was granted.
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        started = true;
        result = window.LockWindow() ? 1 : 0;
        if (result == 1) window.UnlockWindow();
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let it block on the lock
    // Quit has to come before the unlock. The other way round the waiter could take the freed lock
    // and report 1.
    window.Quit();
    window.UnlockWindow();
    waiter.join();
    EXPECT_EQ(result, 0);
}

// A second thread adds and removes children under the lock while the window renders.
TEST(ElementTree, TreeChangesUnderTheLockWhileRendering) {
    HeadlessWindow window(64, 64);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        for (int i = 0; i < 200; ++i) {
            // A refused lock ends the loop without an unlock, since nothing is held. The stop flag
            // is still set below, so the drawing loop cannot run forever.
            if (!window.LockWindow()) break;
            UIElement* e = new Probe("e");
            e->SetFlags(UI_WILL_DRAW);
            root->AddChild(e);
            // The sixth child pushes out the oldest one within the same hold of the lock, so the
            // count is never above 5 when the lock is released.
            if (root->CountChildren() > 5) root->RemoveChild(root->ChildAt(0), true);
            window.UnlockWindow();
        }
        stop = true;
    });
    while (!stop) {
        // The whole window is made dirty in each round, so every draw walks the tree that the
        // editor is changing.
        window.Invalidate(window.Bounds(), 0, nullptr);
        EXPECT_TRUE(window.Draw());
    }
    editor.join();
    EXPECT_LE(root->CountChildren(), 5);
}

#ifndef NDEBUG
// Debug builds stop a change of an attached tree by a thread without the window lock; a
// detached tree, and a locked window's, change freely.
TEST(ElementTreeDeathTest, AttachedTreeChangesOnlyUnderTheWindowLock) {
    // This style starts the test program afresh for each death check instead of continuing in a
    // bare fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HeadlessWindow window(64, 64);
    UIElement* root = NewGroup();
    window.SetRoot(root);
    UIElement* child = NewGroup();
    root->AddChild(child);
    // The call dies in a child process, so in this process the tree is untouched and the child is
    // still there for the locked UnlinkChild below.
    EXPECT_DEATH(root->UnlinkChild(child), "without its lock");
    EXPECT_DEATH(root->UnlinkAllChildren(), "without its lock");
    ASSERT_TRUE(window.LockWindow());
    root->UnlinkChild(child);
    window.UnlockWindow();
    UIElement* grandchild = NewGroup();
    // The unlinked child no longer belongs to a window, so it can be changed here without the
    // lock.
    child->AddChild(grandchild);
    child->UnlinkChild(grandchild);
    // Unlinking does not delete, so both elements belong to the test at this point.
    delete grandchild;
    delete child;
}
#endif

TEST(ElementTree, RedrawVisitsOnlyTheDirtyArea) {
    HeadlessWindow window(100, 100);
    UIElement* root = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    root->SetSpacing(0);
    window.SetRoot(root);
    for (int i = 0; i < 4; ++i) {
        UIElement* e = new Probe("cell");
        e->SetFlags(UI_WILL_DRAW);
        // Each cell is at least 10 wide with no upper limit. The four therefore share the 100
        // pixels at 25 each, which puts the last one at 75.
        e->SetLimits(10, -1, 10, -1, 0, 0);
        root->AddChild(e);
    }
    window.Invalidate(window.Bounds(), 0, nullptr);
    ASSERT_TRUE(window.Draw());
    EXPECT_EQ(window.RenderedElements(), 4);
    EXPECT_EQ(root->ChildAt(3)->Frame().left, 75);
    // The range from 30 to 40 lies wholly inside the second cell, which covers 25 to 50, so the
    // next draw should render just that one.
    window.Invalidate(PRect(30, 10, 40, 20), 0, nullptr);
    window.Invalidate(PRect(32, 12, 38, 18), 0, nullptr);
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0].left, 30) << "a rectangle inside the dirty one adds nothing";
    EXPECT_EQ(window.DirtyRects()[0].right, 40);
    ASSERT_TRUE(window.Draw());
    EXPECT_EQ(window.RenderedElements(), 1);
    EXPECT_TRUE(window.DirtyRects().empty());
}

// Invalidations while updates are held are dropped; the end of a hold redraws everything
// unless only the holding thread itself was busy.
TEST(ElementTree, UpdateHolds) {
    HeadlessWindow window(100, 100);
    window.SetRoot(NewGroup());
    // Whatever setting the root left dirty is cleared first, so that each later check sees only
    // its own rectangle.
    window.ClearDirtyRects();
    window.Invalidate(PRect(-50, -50, 10, 10), 0, nullptr);
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0].left, 0) << "cut to the window";
    window.ClearDirtyRects();
    // Left and right are equal, so the rectangle has height but no width.
    window.Invalidate(PRect(5, 5, 5, 9), 0, nullptr);
    EXPECT_TRUE(window.DirtyRects().empty()) << "no area";

    window.DisableUpdates();
    window.Invalidate(PRect(0, 0, 10, 10), 0, nullptr);
    EXPECT_TRUE(window.DirtyRects().empty()) << "dropped while held";
    window.EnableUpdates();
    EXPECT_TRUE(window.DirtyRects().empty()) << "only this thread was busy: no full redraw";

    window.DisableUpdates();
    std::thread other([&] { window.Invalidate(PRect(0, 0, 10, 10), 0, nullptr); });
    // Joining before updates are enabled again makes sure the other thread's rectangle arrived
    // during the hold.
    other.join();
    window.EnableUpdates();
    ASSERT_EQ(window.DirtyRects().size(), 1u);
    EXPECT_EQ(window.DirtyRects()[0].right, 100)
        << "another thread's area was dropped: all redrawn";

    window.ClearDirtyRects();
    // Two holds need two releases: the first leaves one in place, the second ends it. Nothing is
    // invalidated in between, so the final rectangle comes from the release itself.
    window.SetUpdatesEnabled(false, true);
    window.SetUpdatesEnabled(false, true);
    window.SetUpdatesEnabled(true, true);
    EXPECT_TRUE(window.DirtyRects().empty()) << "nested guards redraw once, at the outermost end";
    window.SetUpdatesEnabled(true, true);
    EXPECT_EQ(window.DirtyRects().size(), 1u);
}

}  // namespace
