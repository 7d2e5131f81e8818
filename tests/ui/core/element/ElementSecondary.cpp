// Secondary children: parented and attached like children, but outside layout and drawing,
// not owned, and never left holding a window or parent that went away.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

// Follows secondary children through adding, attaching, removal and the loss of their parent.
// Probe elements write each event they receive to a shared log as name and event, and the tests
// compare the whole log, so both the set of events and their order count. The fixture puts an
// empty root in a headless window before each test, which means that whatever is added to the root
// joins that window. Since a parent does not delete its secondary children, each test has to
// remove them with deletion or delete them itself.
constexpr uint32_t kRemoved = 0x52656d6f;

using Log = std::vector<std::string>;

// The log belongs to the caller and has to outlive the probe, because even the destructor writes
// to it. A null log makes the probe silent.
class Probe : public UIElement {
public:
    Probe(const char* name, Log* log)
        : UIElement(PRect(0, 0, 10, 10), name, 0, 0, 100, 0, 100, 0, 0), log_(log) {}
    // The base part still exists while this body runs, so the name can still be read. Children are
    // deleted later, by the base destructor, so a parent logs its deletion before they do.
    ~Probe() override { Add("deleted"); }
    void AddedToParent() override { Add("added"); }
    void WindowAttached(UIWindowBase*) override { Add("attached"); }
    void WindowDetached() override { Add("detached"); }
    // An unexpected code is logged as well, so it makes a log comparison fail instead of passing
    // unseen.
    void Notify(uint32_t code) override { Add(code == kRemoved ? "removed" : "other"); }

private:
    void Add(const char* what) {
        if (log_) log_->push_back(std::string(Name()) + ":" + what);
    }
    Log* log_;
};

UIElement* NewGroup(const char* name = nullptr) {
    return UIElement::UIElementGroup(UI_VERTICAL, name, 0, 0);
}

// A window with an empty root, and a log for the probes.
class ElementSecondary : public ::testing::Test {
protected:
    void SetUp() override { window.SetRoot(root); }

    // Declared before the window and so destroyed after it: a probe that logs while the window is
    // torn down still finds the log alive.
    Log log;
    HeadlessWindow window{100, 100};
    UIElement* root = NewGroup();
};

TEST_F(ElementSecondary, AddedOutsideLayoutButAttached) {
    Probe* s = new Probe("s", &log);
    s->AddChild(new Probe("inner", &log));
    // Drops the events from building the small tree, leaving those of the secondary add.
    log.clear();
    window.ClearDirtyRects();

    EXPECT_EQ(root->AddSecondaryChild(s, nullptr), 0);
    // The parent hears of the attachment before its child. The inner probe gets no added event
    // because its own parent did not change.
    EXPECT_EQ(log, (Log{"s:added", "s:attached", "inner:attached"}));
    EXPECT_EQ(s->Parent(), root);
    EXPECT_EQ(s->ChildAt(0)->Window(), &window);
    EXPECT_EQ(root->CountChildren(), 0) << "not a child: layout and drawing skip it";
    EXPECT_EQ(root->SecondaryChildren(), std::vector<UIElement*>{s});
    EXPECT_TRUE(window.DirtyRects().empty()) << "no invalidation";

    UIElement self(PRect(), nullptr, 0, 0, 1, 0, 1, 0, 0);
    // The refusals that follow return -1 and change nothing: a null element, one that already has
    // a parent, the element itself, and one meant for a different window.
    EXPECT_EQ(root->AddSecondaryChild(nullptr, nullptr), -1);
    EXPECT_EQ(root->AddSecondaryChild(s, nullptr), -1) << "already has a parent";
    EXPECT_EQ(self.AddSecondaryChild(&self, nullptr), -1);
    HeadlessWindow other(10, 10);
    Probe* foreign = new Probe("foreign", nullptr);
    EXPECT_EQ(root->AddSecondaryChild(foreign, &other), -1)
        << "an element of one window cannot hold one of another";
    EXPECT_EQ(foreign->Parent(), nullptr);
    delete foreign;
    EXPECT_EQ(root->RemoveSecondaryChild(s, true), 0);
}

TEST_F(ElementSecondary, DetachedParentNamesTheWindowToJoin) {
    UIElement* holder = NewGroup();
    Probe* s = new Probe("s", nullptr);
    // The holder has no window of its own to pass on, so the second argument supplies it.
    EXPECT_EQ(holder->AddSecondaryChild(s, &window), 0);
    EXPECT_EQ(s->Window(), &window);
    EXPECT_TRUE(s->IsAttached());
    EXPECT_EQ(holder->RemoveSecondaryChild(s, true), 0);
    delete holder;
}

TEST_F(ElementSecondary, RemovingNotifiesForgetsAndDeletesOnRequest) {
    Probe* s = new Probe("s", &log);
    Probe* inner = new Probe("inner", &log);
    s->AddChild(inner);
    root->AddSecondaryChild(s, nullptr);
    // Hover is on the inner probe and the press on the outer one, so forgetting must reach the
    // whole removed subtree and not just its top.
    window.SetHoverElement(inner);
    window.SetPressedElement(s);
    log.clear();

    // This one lives on the stack, so a delete of an unlisted element would be a serious error and
    // not just a wrong result.
    Probe stranger("stranger", nullptr);
    EXPECT_EQ(root->RemoveSecondaryChild(&stranger, true), -1)
        << "not listed: nothing happens, nothing deleted";
    EXPECT_EQ(root->RemoveSecondaryChild(nullptr, false), -1);

    EXPECT_EQ(root->RemoveSecondaryChild(s, false), 0);
    // Two passes over the subtree, parent first in both: every element is told of the removal
    // before the first one is detached.
    EXPECT_EQ(log, (Log{"s:removed", "inner:removed", "s:detached", "inner:detached"}));
    EXPECT_EQ(window.HoverElement(), nullptr) << "tracked elements inside are forgotten";
    EXPECT_EQ(window.PressedElement(), nullptr);
    EXPECT_EQ(s->Parent(), nullptr);
    EXPECT_EQ(inner->Window(), nullptr);
    EXPECT_TRUE(root->SecondaryChildren().empty());

    log.clear();
    root->AddSecondaryChild(s, nullptr);
    root->AddSecondaryChild(new Probe("t", &log), nullptr);
    log.clear();
    EXPECT_TRUE(root->RemoveAllSecondaryChildren(true));
    // One child is finished, deletion included, before the next is started.
    EXPECT_EQ(log, (Log{"s:removed", "inner:removed", "s:detached", "inner:detached", "s:deleted",
                        "inner:deleted", "t:removed", "t:detached", "t:deleted"}));
}

// The parent going away, by detaching or by deletion, leaves a secondary child without a
// window or parent pointer to dangle.
TEST_F(ElementSecondary, OutlivesItsParentSafely) {
    UIElement* holder = NewGroup("holder");
    root->AddChild(holder);
    Probe* s = new Probe("s", &log);
    holder->AddSecondaryChild(s, nullptr);
    log.clear();

    // Detaching takes away the window but not the link to the holder. There is no removed event,
    // and the probe stays in the holder's list, which is how it gets its window back below.
    EXPECT_EQ(root->DetachChild(holder, false), 0);
    EXPECT_EQ(log, (Log{"s:detached"}));
    EXPECT_EQ(s->Window(), nullptr);
    root->AddChild(holder);
    EXPECT_EQ(s->Window(), &window) << "and it comes back with its parent";

    window.SetHoverElement(s);
    // Secondary children count as descendants here, although CountChildren leaves them out.
    EXPECT_TRUE(root->HasDescendant(s));
    // Unlike detaching, this deletes the holder, so the probe must lose its parent pointer along
    // with its window.
    EXPECT_EQ(root->RemoveChild(holder, false), 0);
    EXPECT_EQ(window.HoverElement(), nullptr) << "the window forgets it with its parent";
    EXPECT_EQ(s->Parent(), nullptr) << "not deleted with its parent, and not pointing at it";
    EXPECT_EQ(s->Window(), nullptr);
    delete s;
}

// A refused lock ends the removal loop instead of spinning on a list that cannot shrink.
TEST_F(ElementSecondary, RefusedLockLeavesTheListAndReturns) {
    Probe* s = new Probe("s", nullptr);
    root->AddSecondaryChild(s, nullptr);
    // Makes the test's own thread the owner, so that calls from the second thread are refused the
    // lock.
    window.SetOwnerThread(std::this_thread::get_id());
    std::thread other([&] {
        EXPECT_FALSE(root->RemoveAllSecondaryChildren(true));
        // Deletion was requested but the removal is refused, so the probe must survive; its parent
        // is read after the join.
        EXPECT_EQ(root->RemoveSecondaryChild(s, true), -1);
        // Destroyed when the thread's function ends, so a refused add must not leave it in the
        // root's list.
        Probe late("late", nullptr);
        EXPECT_EQ(root->AddSecondaryChild(&late, nullptr), -1);
        EXPECT_EQ(late.Parent(), nullptr);
    });
    other.join();
    EXPECT_EQ(root->SecondaryChildren().size(), 1u);
    EXPECT_EQ(s->Parent(), root);
    EXPECT_TRUE(root->RemoveAllSecondaryChildren(true));
}

}  // namespace
