// Universal controllers made from processor options: the choices, help and home they take
// from the option, when "No" and "Yes" make a check box, and re-reading the option.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/graph/TData.h"
#include "tests/ui/controls/selectors/ControllerTestKit.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

class OptionControllers : public ControllerTest {};

TEST_F(OptionControllers, OnlyNoThenYesMakesACheckBox) {
    struct Case {
        const char* first;
        const char* second;
        bool checkBox;
    };
    const Case cases[] = {
        {"No", "Yes", true},
        {"no", "yes", false},
        {"Yes", "No", false},
        {"No", "Yes ", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << "/" << k.second);
        TData<int32_t> option(1, "Smooth the edges", {{0, k.first}, {1, k.second}});
        std::unique_ptr<UIUniversalControllerT<int32_t>> c(
            UIUniversalControllerT<int32_t>::UIUniversalControllerTForOption(option));
        c->ComputeLimits();
        EXPECT_EQ(c->Representation(), k.checkBox ? kChoiceCheckBox : 6u);
        EXPECT_EQ(c->CheckBox() != nullptr, k.checkBox);
        EXPECT_EQ(c->ButtonGroup() != nullptr, !k.checkBox);
        ASSERT_EQ(c->Choices().CountItems(), 2);
        EXPECT_EQ(c->Choices().ItemAt(0)->label, PString(k.first));
        EXPECT_EQ(c->Choices().ItemAt(1)->value, 1);
        EXPECT_STREQ(c->HelpText(), "Smooth the edges");
        EXPECT_EQ(c->Spacing(), 0);
        EXPECT_EQ(c->GetValue(), 1) << "the option holds the value";
        if (k.checkBox) {
            EXPECT_EQ(c->CheckBox()->GetState(), 1);
        }
    }
}

// The int controller under its plain name takes the flags it is given; a check box made
// of "No" and "Yes" keeps carrying its label when the flags said so.
TEST_F(OptionControllers, ThePlainControllerKeepsItsFlags) {
    TData<int32_t> onOff(0, "", {{0, "No"}, {1, "Yes"}});
    TData<int32_t> mode(0, "", {{0, "Simple"}, {1, "Advanced"}});
    struct Case {
        TData<int32_t>* option;
        uint32_t flags, expected;
    };
    const Case cases[] = {
        {&onOff, kChoiceCheckBoxWithLabel, kChoiceCheckBox | kChoiceCheckBoxWithLabel},
        {&onOff, kChoiceMenuField, kChoiceCheckBox},
        {&mode, kChoiceMenuField, kChoiceMenuField},
        {&mode, 0x406, 0x406},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        std::unique_ptr<UIUniversalController> c(
            UIUniversalController::UIUniversalControllerForOption(*k.option, k.flags));
        EXPECT_EQ(c->Representation(), k.expected);
    }
}

TEST_F(OptionControllers, AChoiceIsWrittenIntoTheOption) {
    TData<float> ratio(0.5f, "Ratio presets", {{0.5f, "1/2"}, {1.0f, "1"}, {2.0f, "2"}});
    int told = 0;
    ratio.item.Subscribe([&](DataItem*) { ++told; });
    auto* c = Show(UIUniversalControllerT<float>::UIUniversalControllerTForOption(ratio), 400);
    ASSERT_EQ(c->ElementMode(), UIUniversalControllerT<float>::kButtons);
    EXPECT_EQ(ButtonAt(c, 0)->GetState(), 1);
    Click(ButtonAt(c, 2));
    EXPECT_EQ(ratio.Get(), 2.0f);
    EXPECT_EQ(told, 1) << "the option tells its subscribers";
}

// A panel re-reads its processor after a preset load: the option's new value reaches the
// owner's copy and the buttons; a controller without an option keeps what it shows.
TEST_F(OptionControllers, RefreshFromDescriptorShowsTheOptionsValue) {
    TData<int32_t> interpolation(0, "", {{0, "Simple"}, {1, "Advanced"}, {2, "Exact"}});
    auto* c = Show(UIUniversalControllerT<int32_t>::UIUniversalControllerTForOption(interpolation));
    int32_t copy = 0;
    c->BindValue(&copy);
    interpolation.Set(2);
    EXPECT_EQ(ButtonAt(c, 2)->GetState(), 0) << "not shown before the refresh";
    c->RefreshFromDescriptor();
    EXPECT_EQ(copy, 2);
    EXPECT_EQ(ButtonAt(c, 2)->GetState(), 1);
    EXPECT_EQ(ButtonAt(c, 0)->GetState(), 0);

    auto* plain = new UIUniversalController(kChoiceOneOf, kChoiceButtons);
    plain->AddItem("A", 0)->AddItem("B", 1);
    int32_t variable = 0;
    plain->BindValue(&variable);
    ShowBelow(plain, 300, 100);
    variable = 1;
    plain->RefreshFromDescriptor();
    EXPECT_EQ(ButtonAt(plain, 0)->GetState(), 1);
    EXPECT_EQ(ButtonAt(plain, 1)->GetState(), 0);
}

}  // namespace
