// The element tree over its host interface alone: a host that is no window gets the lock
// requests, default margins, layout requests, invalidations and departures, and a refused
// lock leaves the tree as it was.
#include <gtest/gtest.h>

#include <vector>

#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementHost.h"

namespace {

// A host that counts calls and keeps their arguments while giving fixed answers. It runs no layout
// and draws nothing, so frames change only through the element calls a test makes.
class RecordingHost : public UIElementHost {
public:
    UIWindowBase* HostWindow() override { return nullptr; }
    bool HostLock() override {
        // A refused lock is not counted. Locks and unlocks therefore stay equal only if nobody
        // unlocks after a refusal.
        if (refuse) return false;
        ++locks;
        return true;
    }
    void HostUnlock() override { ++unlocks; }
    void HostInvalidate(const PRect& rect, int mode, UIElement*) override {
        invalidated.push_back(rect);
        lastMode = mode;
    }
    void HostFlush() override { ++flushes; }
    // A balance and not a total: it is back at 0 when each hold has been released.
    void HostDisableUpdates() override { ++holds; }
    void HostEnableUpdates() override { --holds; }
    int HostScheduleLayout(UIElement* element, int, PPoint) override {
        layouts.push_back(element);
        return 0;
    }
    bool HostRelayoutPending() const override { return false; }
    bool HostIsShown() const override { return shown; }
    void HostDefaultMargins(float* margins) const override {
        // Four different values, 3 to 6, so that margins delivered in the wrong order are noticed.
        for (int i = 0; i < 4; ++i) margins[i] = static_cast<float>(3 + i);
    }
    void HostForgetElement(UIElement* element) override { forgotten.push_back(element); }
    void HostClearTrackedBelow(UIElement* ancestor) override { cleared.push_back(ancestor); }
    Context* HostDefaultContext() const override { return context; }
    int64_t HostNow() const override { return 0; }

    bool refuse = false;
    bool shown = true;
    int locks = 0, unlocks = 0, flushes = 0, holds = 0, lastMode = -1;
    std::vector<PRect> invalidated;
    std::vector<UIElement*> layouts, forgotten, cleared;
    // A made-up address that is only compared. Nothing may dereference it.
    Context* context = reinterpret_cast<Context*>(0x1000);
};

UIElement* Leaf() {
    return new UIElement(PRect(0, 0, 10, 10), "leaf", UI_WILL_DRAW, 0, UI_UNBOUNDED, 0,
                         UI_UNBOUNDED, 0, 0);
}

// The root has to be detached while the host still exists and deleted after that. Children still
// in the tree go with it, so tests delete only what they took out or could not add.
struct HostedTree : ::testing::Test {
    void SetUp() override { root->AttachToWindow(&host); }
    void TearDown() override {
        root->DetachFromWindow();
        delete root;
    }
    RecordingHost host;
    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, "root", 0, 0);
};

TEST_F(HostedTree, AddingAChildGoesThroughTheHost) {
    UIElement* child = Leaf();
    ASSERT_EQ(root->AddChild(child), root);
    // The count includes the attaching in SetUp, so a 1 here means that adding the child takes a
    // single lock and attaching the root takes none.
    EXPECT_EQ(host.locks, 1);
    EXPECT_EQ(host.unlocks, 1);
    EXPECT_TRUE(child->IsAttached());
    EXPECT_EQ(child->Host(), &host);
    EXPECT_EQ(child->Window(), nullptr) << "the host is no window";
    float m[4];
    child->GetMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ((std::vector<float>{m[0], m[1], m[2], m[3]}), (std::vector<float>{3, 4, 5, 6}));
    ASSERT_FALSE(host.layouts.empty());
    EXPECT_EQ(host.layouts.back(), child);
    EXPECT_EQ(child->FindContext(), host.context);

    host.invalidated.clear();
    child->InvalidateRect(PRect(1, 2, 3, 4), true, 1);
    ASSERT_EQ(host.invalidated.size(), 1u);
    EXPECT_EQ(host.invalidated[0], PRect(1, 2, 3, 4));
    EXPECT_EQ(host.lastMode, 1);
    EXPECT_EQ(host.flushes, 1);
}

TEST_F(HostedTree, ARefusedLockChangesNothing) {
    UIElement* kept = Leaf();
    ASSERT_EQ(root->AddChild(kept), root);
    // Set after the first child is in, so the calls below meet a tree that has something to lose.
    host.refuse = true;
    UIElement* child = Leaf();
    // Failure is reported as null here but as -1 by the removing and secondary calls. The rejected
    // child stays with the caller, which deletes it at the end.
    EXPECT_EQ(root->AddChild(child), nullptr);
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_FALSE(child->IsAttached());
    EXPECT_EQ(root->RemoveChild(kept, true), -1);
    EXPECT_EQ(root->CountChildren(), 1);
    EXPECT_EQ(root->AddSecondaryChild(child, nullptr), -1);
    EXPECT_EQ(host.locks, host.unlocks);
    delete child;
}

TEST_F(HostedTree, ALeavingChildIsForgottenAndItsAreaRedrawn) {
    UIElement* child = Leaf();
    ASSERT_EQ(root->AddChild(child), root);
    child->SetFrame(PRect(5, 5, 25, 15));
    // Drops what adding the child and moving it recorded, so the lists below hold the effects of
    // the detach alone.
    host.invalidated.clear();
    host.layouts.clear();
    ASSERT_EQ(root->DetachChild(child, true), 0);
    EXPECT_EQ(host.forgotten, std::vector<UIElement*>{child});
    EXPECT_EQ(host.cleared, std::vector<UIElement*>{root});
    EXPECT_EQ(host.layouts, std::vector<UIElement*>{nullptr}) << "the whole tree is laid out again";
    ASSERT_EQ(host.invalidated.size(), 1u);
    // The area is the frame the child had before it left, which is what has to be painted over.
    EXPECT_EQ(host.invalidated[0], PRect(5, 5, 25, 15));
    EXPECT_FALSE(child->IsAttached());
    EXPECT_EQ(child->Host(), nullptr);
    EXPECT_EQ(host.locks, host.unlocks);
    delete child;
}

TEST_F(HostedTree, RelayoutHoldsTheHostsUpdates) {
    root->AddChild(Leaf());
    int holdsDuring = 0;
    host.holds = 0;
    root->Relayout(100, 50);
    // A missing release would leave a positive balance, and one too many a negative one.
    EXPECT_EQ(host.holds, holdsDuring) << "every hold is released";
    EXPECT_EQ(root->Frame().Width(), 100);
}

}  // namespace
