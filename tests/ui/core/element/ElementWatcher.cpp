// Element watchers: they learn when the element they watch is deleted (and only then).
#include <gtest/gtest.h>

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

}  // namespace
