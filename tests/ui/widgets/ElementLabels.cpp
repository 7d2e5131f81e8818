// The helpers that add ready-made labels to an element, and what happens to the caller's
// control when the label cannot be added.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/ui/FontEngine.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {

using ElementLabels = FontEngineTest;

// Adds labels to a vertical group through AddString and AddLabeled, then checks where the new
// child lands and who holds the control. AddLabeled wraps the caller's control in a UILabelGroup
// and returns null when it cannot; the control then keeps the parent it had, or none. The second
// test gets its refusals by calling from a thread that does not own the window.
TEST_F(ElementLabels, AddStringAndAddLabeledAppend) {
    HeadlessWindow window(200, 100);
    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    window.SetRoot(root);
    root->AddChild(UIElement::UIElementLimits(0, 5, 5, 5, 5, 0, 0));

    UIString* label = root->AddString("Volume");
    ASSERT_NE(label, nullptr);
    // The spacer added first holds index 0, so the label lands at 1 and the labelled control at 2.
    EXPECT_EQ(root->ChildAt(1), label);
    EXPECT_STREQ(label->Text(), "Volume");
    EXPECT_EQ(label->Color(), 0xff0000u) << "the label colour token";
    EXPECT_GT(label->MinW(), 20) << "measured its text";
    // The window's calls reach the label's own mouse handling.
    int clicks = 0;
    label->clickHandler = [&](UIString*) { ++clicks; };
    label->DispatchMouseMoved(PPoint(1, 1), UI_TRANSIT_ENTERED, nullptr);
    EXPECT_TRUE(label->IsHovered());
    label->DispatchMouseDown(PPoint(1, 1), 1, 1, 0);
    EXPECT_EQ(clicks, 1);
    label->DispatchMouseMoved(PPoint(1, 1), UI_TRANSIT_EXITED, nullptr);
    EXPECT_FALSE(label->IsHovered());

    UIElement* control = UIElement::UIElementLimits(0, 60, UI_UNBOUNDED, 14, 14, 1, 0);
    UILabelGroup* labeled = root->AddLabeled("Pan", control, 70);
    ASSERT_NE(labeled, nullptr);
    EXPECT_EQ(root->ChildAt(2), labeled);
    EXPECT_EQ(labeled->GroupType(), UI_LABEL_GROUP);
    EXPECT_STREQ(labeled->Label(), "Pan");
    EXPECT_EQ(labeled->RequestedLabelWidth(), 70);
    EXPECT_EQ(control->Parent(), labeled);
    EXPECT_EQ(control->Window(), &window);

    EXPECT_EQ(root->AddLabeled("Again", control, 70), nullptr) << "the control already has a label";
    // Spacer, label and the first group: the refused call leaves no empty group behind.
    EXPECT_EQ(root->CountChildren(), 3);
}

// When the window refuses the lock nothing is added, and the control stays the caller's.
TEST_F(ElementLabels, RefusedAddGivesTheControlBack) {
    HeadlessWindow window(200, 100);
    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    window.SetRoot(root);
    window.SetOwnerThread(std::this_thread::get_id());
    UIElement* control = UIElement::UIElementLimits(0, 60, UI_UNBOUNDED, 14, 14, 1, 0);
    std::thread other([&] {
        EXPECT_EQ(root->AddString("Late"), nullptr);
        EXPECT_EQ(root->AddLabeled("Late", control, -2), nullptr);
    });
    // The lambda uses root and control by reference, and the checks below must see the state after
    // both refused calls, so the thread is joined first.
    other.join();
    EXPECT_EQ(root->CountChildren(), 0);
    EXPECT_EQ(control->Parent(), nullptr);
    EXPECT_NE(root->AddLabeled("Now", control, -2), nullptr) << "still whole and free to use";
}

}  // namespace
