// The labels elements add come from the widgets, which install their makers as the library
// loads: this program names nothing of the widgets, yet AddString and AddLabeled work.
#include <gtest/gtest.h>

#include "tests/support/ui/FontEngine.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementLabelMakers.h"

namespace {

using LabelMakers = FontEngineTest;

TEST_F(LabelMakers, AreInstalledWithoutTheProgramNamingAWidget) {
    ASSERT_NE(ElementLabelMakers().addString, nullptr);
    ASSERT_NE(ElementLabelMakers().addLabeled, nullptr);

    UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, "root", 0, 0);
    EXPECT_NE(root->AddString("Volume"), nullptr);
    EXPECT_EQ(root->CountChildren(), 1);

    UIElement* control = new UIElement(PRect(0, 0, 20, 10), "control", 0, 0, 20, 0, 10, 0, 0);
    EXPECT_NE(root->AddLabeled("Pan", control, 40), nullptr);
    EXPECT_EQ(root->CountChildren(), 2);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Parent(), root) << "the control sits in the new label group";
    EXPECT_EQ(root->AddLabeled("Again", control, 40), nullptr)
        << "a control with a parent stays where it is";
    delete root;
}

}  // namespace
