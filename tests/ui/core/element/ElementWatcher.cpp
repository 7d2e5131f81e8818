// Element watchers: they learn when the element they watch is deleted (and only then).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementWatcher.h"

namespace {

TEST(ElementWatcher, ForgetsTheElementWhenItIsDeleted) {
    auto* parent = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* child = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    parent->AddChild(child);
    const UIElementWatcher watchParent(parent), watchChild(child);
    UIElementWatcher copy = watchChild;
    EXPECT_EQ(watchChild.Get(), child);
    parent->DetachChild(child, false);
    EXPECT_TRUE(watchChild.Alive()) << "taken out, not deleted";
    parent->AddChild(child);
    delete parent;  // and its child with it
    EXPECT_FALSE(watchParent.Alive());
    EXPECT_FALSE(watchChild.Alive());
    EXPECT_EQ(copy.Get(), nullptr);
    UIElementWatcher none;
    EXPECT_FALSE(none.Alive());
    auto* other = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    copy.Reset(other);
    EXPECT_EQ(copy.Get(), other);
    delete other;
    EXPECT_FALSE(copy.Alive());
}

// A visit keeps the element from being destroyed meanwhile: the deletion on another thread
// waits until the visit is over; a visit after it does not run; a visit whose own work
// deletes the element does not wait for itself.
TEST(ElementWatcher, AVisitHoldsTheDeletionOffUntilItEnds) {
    auto* element = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    const UIElementWatcher watcher(element);
    std::atomic<bool> inside{false}, leave{false}, deleted{false};
    std::thread visitor([&] {
        EXPECT_TRUE(watcher.Visit([&](UIElement* visited) {
            inside.store(true);
            while (!leave.load()) std::this_thread::yield();
            EXPECT_FALSE(deleted.load());
            visited->SetFrame(PRect(0, 0, 10, 10));  // whole, under ASan
        }));
    });
    while (!inside.load()) std::this_thread::yield();
    std::thread deleter([&] {
        delete element;
        deleted.store(true);
    });
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_FALSE(deleted.load());
    leave.store(true);
    visitor.join();
    deleter.join();
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(watcher.Visit([](UIElement*) { ADD_FAILURE() << "visited a deleted element"; }));

    auto* own = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    const UIElementWatcher ownWatcher(own);
    EXPECT_TRUE(ownWatcher.Visit([](UIElement* visited) { delete visited; }));
    EXPECT_FALSE(ownWatcher.Alive());
}

}  // namespace
